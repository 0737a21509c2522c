/*
 * Checks the program's rules without any window: search parsing, order quantities and sums,
 * reading typed numbers, when a dish or order may be saved, which dish is changed or deleted,
 * daily copies, and the summary's ranges, bars, axis and sorting. Each `_data` slot declares
 * columns and adds rows, and QtTest runs the slot of the same name once per row, which reads the
 * row back with QFETCH. Cases that need a base build one with TestFolder or in a QTemporaryDir,
 * and the rest call the rules directly. FakeDish stands in for the main window's current row.
 * errorOf turns a thrown AppError into its message so that refusals can be compared as text.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "rules/backups.h"
#include "rules/currentdish.h"
#include "rules/dish.h"
#include "rules/number.h"
#include "rules/order.h"
#include "rules/search.h"
#include "rules/summary.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/datafolder.h"
#include "store/error.h"
#include "store/query.h"
#include "store/statements.h"
#include "tests/fixture.h"

namespace {

// The current dish a dialog would see, without a window.
class FakeDish : public rules::CurrentDish {
public:
    // Holds fixed answers for the current row. field returns the code only for the name "Code" and
    // returns the name value for every other field name.
    FakeDish(bool hasDish, QVariant code, QVariant name)
        : hasDish_(hasDish), code_(std::move(code)), name_(std::move(name)) {}
    bool hasDish() const override { return hasDish_; }
    store::Field field(const QString& name) const override {
        return store::Field(name == QStringLiteral("Code") ? code_ : name_);
    }
    // The window actions do nothing here, and there is no data folder.
    QString dataFolder() const override { return {}; }
    void reopenList() override {}
    void showDish(qint64) override {}

private:
    // Fixed when the fake is made and never changed afterwards.
    bool hasDish_;
    QVariant code_;
    QVariant name_;
};

// The error text a call throws, or "" when it throws none.
template <typename F>
QString errorOf(F&& call) {
    // Only AppError is caught, so any other exception still escapes and fails the test. A call
    // that throws nothing gives an empty QString, which compares equal to the `{}` used for "no
    // error".
    try {
        call();
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

// These declarations let QTest::addColumn and QFETCH hold the enum and struct types as row values.
Q_DECLARE_METATYPE(rules::SearchField)
Q_DECLARE_METATYPE(rules::Quantity)
Q_DECLARE_METATYPE(rules::backups::DailyCopy::Outcome)
Q_DECLARE_METATYPE(rules::summary::QuickRange)
Q_DECLARE_METATYPE(store::Grouping)
Q_DECLARE_METATYPE(rules::OrderAnswer::Outcome)

// The program's rules, asked as the windows ask them, with no window.
class RulesTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs each `name_data` slot with `name` and runs `name` once for every row the data
    // slot adds.
    void searches_data();
    void searches();
    void orderQuantitiesAndSums_data();
    void orderQuantitiesAndSums();
    void typedNumbers_data();
    void typedNumbers();
    void saveRules_data();
    void saveRules();
    void changeAndDeleteDecisions_data();
    void changeAndDeleteDecisions();
    void dailyCopies_data();
    void dailyCopies();
    void summaryRanges_data();
    void summaryRanges();
    void summaryBars_data();
    void summaryBars();
    void summaryAxis_data();
    void summaryAxis();
    void summarySort_data();
    void summarySort();
    void takingAnOrder_data();
    void takingAnOrder();
};

// The dish list searched, on one menu (code: price, minutes): 1: 100, 5; 2: 250, 7; 3: 300, 20;
// 4: -5, 0; 5: 2, 2; 6: the largest price a search takes, 1; 7 Палау: 2200, 75; 8 Шай: 300, 5;
// 9 Манты: 1800, 40. found: the codes, "?" when the window asks for a text, "!" when refused.
void RulesTest::searches_data() {
    // The order of the columns must match the order of the values streamed into each newRow.
    QTest::addColumn<rules::SearchField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    using F = rules::SearchField;
    // The literals are converted from UTF-8 so that Cyrillic texts compare as the user would type
    // them.
    const auto row = [](const char* name, F field, const char* text, const char* found) {
        QTest::newRow(name) << field << QString::fromUtf8(text) << QString::fromUtf8(found);
    };
    row("name, no text: every dish", F::Name, "", "1 2 3 4 5 6 7 8 9");
    row("name, part", F::Name, "ла", "7");
    row("name, other case", F::Name, "АЙ", "8");
    // On the Name field a comparison sign is just text, and no dish name contains "<50", so
    // nothing is found.
    row("name, a comparison is a name", F::Name, "<50", "");
    row("price, no text", F::Price, "", "?");
    row("time, no text", F::Time, "", "?");
    // A bare number means equality: dishes 3 and 8 both cost 300.
    row("price, a number", F::Price, "300", "3 8");
    // ">=" includes the bound, so dish 9 at exactly 1800 is found together with dishes 6 and 7.
    row("price, at least", F::Price, ">=1800", "6 7 9");
    row("price, less", F::Price, "<100", "4 5");
    row("price, at most, spaced", F::Price, "<= 250 ", "1 2 4 5");
    // The comma is a decimal separator: "<2,5" means below 2.5, so the prices -5 and 2 match. Row
    // 120 also finds dish 6, whose time is 1.
    row("price, decimal comma", F::Price, "<2,5", "4 5");
    row("price, negative", F::Price, "<-1", "4");
    // Compared as a whole number: as a double it would be 123456789012345680.
    row("price, eighteen digits", F::Price, "=123456789012345678", "6");
    // 75 is only dish 7's time and no dish's price, so the Price field finds nothing.
    row("price is not time", F::Price, "75", "");
    row("time, at most", F::Time, "<=40", "1 2 3 4 5 6 8 9");
    row("time, not equal", F::Time, "<>5", "2 3 4 5 6 7 9");
    row("time, equals", F::Time, "=7", "2");
    row("time, decimal comma", F::Time, "<2,5", "4 5 6");
    row("time is not price", F::Time, "300", "");
    // For these rows readSearch still returns a search. The refusal only appears when the list is
    // opened.
    row("price, words", F::Price, "арзан", "!");
    row("price, injection", F::Price, "<5 or 1=1", "!");
    row("price, a statement", F::Price, "1); drop table goods; --", "!");
    row("price, operator only", F::Price, "<", "!");
    row("price, two operators", F::Price, "<<5", "!");
    // Twenty-two digits do not fit in 64 bits, so the text is refused instead of being rounded.
    row("price, too long a number", F::Price, "1234567890123456789012", "!");
    // A lone space is not empty text, so it is refused rather than treated as "?" like the empty
    // rows above.
    row("time, a space is a text", F::Time, " ", "!");
}

// Each search as the dish list runs it.
void RulesTest::searches() {
    QFETCH(rules::SearchField, field);
    QFETCH(QString, text);
    QFETCH(QString, found);
    TestFolder folder;
    // Listed in code order. The loop below gives them codes 1 to 9.
    const std::tuple<const char*, qint64, qint64> dishes[] = {
        {"Тағам 1", 100, 5}, {"Тағам 2", 250, 7}, {"Тағам 3", 300, 20},
        {"Тағам 4", -5, 0},  {"Тағам 5", 2, 2},   {"Тағам 6", 123456789012345678, 1},
        {"Палау", 2200, 75}, {"Шай", 300, 5},     {"Манты", 1800, 40}};
    // The C++20 init-statement keeps the running code local to the loop.
    for (qint64 code = 1; const auto& [name, price, minutes] : dishes) {
        folder.addDish(code++, QString::fromUtf8(name), QStringLiteral("Топ"), price, minutes);
    }

    // An empty optional means the window must ask for a text. This must happen exactly for the "?"
    // rows.
    const std::optional<store::DishSearch> search = rules::readSearch(field, text);
    QCOMPARE(!search, found == QStringLiteral("?"));
    if (!search) {
        return;
    }
    store::Query list;
    list.setDataFolder(folder.dataFolder());
    list.addLines(store::dishListLines({*search, 0, false}));
    // Opening runs inside errorOf so that a refusal becomes its message instead of ending the
    // test.
    const QString refusal = errorOf([&] { list.open(); });
    if (found == QStringLiteral("!")) {
        // A refusal must start with the typed text in single quotes and must mention "<=".
        QVERIFY2(refusal.startsWith(QLatin1Char('\'') + text + QLatin1Char('\'')),
                 qPrintable(refusal));
        QVERIFY(refusal.contains(QStringLiteral("<=")));
        // A refused search must leave the list closed.
        QVERIFY(!list.isOpen());
        return;
    }
    QCOMPARE(refusal, QString());
    // Each code has one digit, so sorting them as text gives numeric order. Two-digit codes would
    // put "10" before "2".
    QStringList codes;  // of one digit: sorted as texts
    // walk visits each row, and the code is read from the current row by its field name.
    list.walk([&](int, const QVariantList&) {
        codes.append(list.fieldByName(QStringLiteral("Code")).asString());
    });
    codes.sort();
    QCOMPARE(codes.join(QLatin1Char(' ')), found);
}

void RulesTest::orderQuantitiesAndSums_data() {
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<rules::Quantity>("check");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<QString>("error");  // of the sum
    using Q = rules::Quantity;
    const auto row = [](const char* name, const char* quantity, const char* price, Q check,
                        qint64 sum, const QString& error) {
        QTest::newRow(name) << QString::fromUtf8(quantity) << QString::fromUtf8(price) << check
                            << sum << error;
    };
    // Builds the overflow message with the quantity and the price exactly as typed.
    const auto tooLarge = [](const char* quantity, const char* price) {
        return QStringLiteral("Сома тым үлкен: %1 x %2")
            .arg(QString::fromUtf8(quantity), QString::fromUtf8(price));
    };
    // Builds the message for a text that is not a whole number.
    const auto notWhole = [](const char* text) {
        return QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text));
    };
    row("one", "1", "2200", Q::Valid, 2200, {});
    // 999 × 2200 = 2197800.
    row("most", "999", "2200", Q::Valid, 2197800, {});
    // 999 × 9000000000000 = 8991000000000000, which needs 64 bits.
    row("past 32 bits", "999", "9000000000000", Q::Valid, 8991000000000000, {});
    row("largest sum", "1", "9223372036854775807", Q::Valid, 9223372036854775807, {});
    // 2 × 4611686018427387903 = 9223372036854775806, one below the largest qint64. Doubling 2^62
    // in the next row gives 2^63, which overflows.
    row("just below 2^63", "2", "4611686018427387903", Q::Valid, 9223372036854775806, {});
    row("2^63", "2", "4611686018427387904", Q::Valid, 0, tooLarge("2", "4611686018427387904"));
    row("past 64 bits", "999", "100000000000000000", Q::Valid, 0,
        tooLarge("999", "100000000000000000"));
    // 3 × -2^62 is below -2^63, so a negative product overflows too.
    row("below -2^63", "3", "-4611686018427387904", Q::Valid, 0,
        tooLarge("3", "-4611686018427387904"));
    row("no price", "3", "", Q::Valid, 0, notWhole(""));
    row("a price with cents", "3", "2,5", Q::Valid, 0, notWhole("2,5"));
    // Both texts are bad here, but the error names the price, so the price is read before the
    // quantity.
    row("the price is read first", "", "x", Q::Empty, 0, notWhole("x"));
    row("empty", "", "10", Q::Empty, 0, notWhole(""));
    // checkQuantity and orderFigures are independent. Zero, 1000 and signed quantities are refused
    // by the check, yet orderFigures still computes a sum from them, for example 1000 × 10 = 10000
    // and -3 × 10 = -30.
    row("zero", "0", "10", Q::Refused, 0, {});
    row("leading zero", "05", "10", Q::Valid, 50, {});
    row("four digits", "1000", "10", Q::Refused, 10000, {});
    row("letters", "2a", "10", Q::Refused, 0, notWhole("2a"));
    row("minus", "-3", "10", Q::Refused, -30, {});
    row("plus", "+3", "10", Q::Refused, 30, {});
    // A leading space is accepted: 3 × 10 = 30.
    row("spaces", " 3", "10", Q::Valid, 30, {});
    // A zero fraction counts as whole: "5,00" × 10 = 50.
    row("zero fraction", "5,00", "10", Q::Valid, 50, {});
    // "5," is a number still being typed. The check marks it Unfinished, while orderFigures
    // refuses it.
    row("a fraction on its way", "5,", "10", Q::Unfinished, 0, notWhole("5,"));
    row("a fraction not whole", "5,5", "10", Q::Refused, 0, notWhole("5,5"));
    // A space separates groups only when three digits follow it, so "1 5" is not a number.
    row("a group past 999", "1 5", "10", Q::Refused, 0, notWhole("1 5"));
    // Digits from other scripts are refused by both calls.
    row("other digits", "٣", "10", Q::Refused, 0, notWhole("٣"));
}

// The quantity's check on every change, and the sum the order is written with.
void RulesTest::orderQuantitiesAndSums() {
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(rules::Quantity, check);
    QFETCH(qint64, sum);
    QFETCH(QString, error);
    QCOMPARE(rules::checkQuantity(quantity), check);
    // figured starts at 0, so a call that throws leaves 0, which matches the sum of 0 in every
    // error row.
    qint64 figured = 0;
    QCOMPARE(errorOf([&] { figured = rules::orderFigures(quantity, price).sum; }), error);
    QCOMPARE(figured, sum);
}

void RulesTest::typedNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("read");  // the number, or no value for a refusal
    // An invalid QVariant marks a refused text.
    const QVariant no;
    // The rows are a struct so that typed texts can be built with fromUtf8. Spaces, no-break
    // spaces and narrow no-break spaces group digits in threes. A zero fraction and the Unicode
    // minus sign are accepted. Groups that are not of three digits, real fractions, letters, an
    // ambiguous "1,000" and values past 64 bits are refused.
    const struct {
        const char* name;
        QString typed;
        QVariant read;
    } rows[] = {
        {"plain", "1500", 1500},
        {"zero fraction, comma", "1500,00", 1500},
        {"zero fraction, point", "1500.0", 1500},
        {"thousands space", "1 500", 1500},
        {"no-break spaces", QString::fromUtf8("1\u00a0500\u00a0000"), 1500000},
        {"narrow no-break space, fraction", QString::fromUtf8("12\u202f345,00"), 12345},
        {"spaces around", "  42 ", 42},
        {"negative", "-5", -5},
        {"minus sign", QString::fromUtf8("\u22125"), -5},
        {"zero", "0", 0},
        {"a real fraction", "1500,50", no},
        {"a letter", QString::fromUtf8("12\u0430"), no},
        {"a currency", QString::fromUtf8("1 500,50\u0442\u0433"), no},
        {"groups not of three", "15 00", no},
        {"a trailing space group", "1 50", no},
        {"three zeros may be a thousand", "1,000", no},
        {"separator alone", "1500,", no},
        {"empty", "", no},
        {"a sign alone", "-", no},
        {"past 64 bits", "99999999999999999999", no},
        {"two separators", "1,0,0", no},
    };
    // The row names are literals, so the pointers stay valid for newRow.
    for (const auto& row : rows) {
        QTest::newRow(row.name) << row.typed << row.read;
    }
}

void RulesTest::typedNumbers() {
    QFETCH(QString, typed);
    QFETCH(QVariant, read);
    const std::optional<qint64> number = rules::readWholeNumber(typed);
    QCOMPARE(number.has_value(), read.isValid());
    if (number) {
        // The expected int converts to qint64 here, so 1500 compares equal to the qint64 1500.
        QCOMPARE(*number, read.toLongLong());
    }
}

void RulesTest::saveRules_data() {
    // -1 leaves every field filled.
    QTest::addColumn<int>("empty");  // the field left empty, -1 for none
    QTest::addColumn<bool>("saved");
    // Indexes 0 to 6 follow the order in which DishFields is built below.
    const char* const fields[] = {"code", "name", "group", "DS", "price", "time", "description"};
    QTest::newRow("every field") << -1 << true;
    for (int field = 0; field < 7; ++field) {
        // Only an empty price (index 4) still lets the dish be saved. Every other field is
        // required.
        QTest::addRow("no %s", fields[field]) << field << (field == 4);
    }
}

// When the editor saves a dish and the order dialog takes an order, and what an empty field
// is stored as.
void RulesTest::saveRules() {
    QFETCH(int, empty);
    QFETCH(bool, saved);
    // The description is one space, which counts as filled. Clearing it makes the dish incomplete.
    QStringList texts = {"41", "Сорпа", "Сорпалар", "4", "900", "90", " "};
    if (empty >= 0) {
        texts[empty].clear();
    }
    const rules::DishFields dish{texts[0], texts[1], texts[2], texts[3],
                                 texts[4], texts[5], texts[6]};
    QCOMPARE(rules::dishIsComplete(dish), saved);
    // An emptied field is stored as no value; a space is kept as typed.
    if (empty >= 0) {
        // An emptied field is stored as no value at all.
        QVERIFY(!rules::storedValue(texts[empty]));
    }
    QCOMPARE(rules::storedValue(QStringLiteral(" ")), std::optional(QStringLiteral(" ")));
    // The order's two fields the user must fill, with the same texts.
    QCOMPARE(rules::orderIsComplete(texts[1], texts[4]), empty != 1 && empty != 4);
}

void RulesTest::changeAndDeleteDecisions_data() {
    QTest::addColumn<bool>("hasDish");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("name");
    // value_or(-1) below maps "nothing to change" to -1.
    QTest::addColumn<qint64>("changed");    // the code the editor changes, -1 for none
    QTest::addColumn<QVariant>("deleted");  // the name Delete asks about, null for none
    const QVariant none;
    // Without a current dish, nothing is changed or deleted, whatever the row holds.
    QTest::newRow("no dish") << false << QVariant(7) << QVariant("Палау") << -1LL << none;
    QTest::newRow("a dish") << true << QVariant(7) << QVariant("Палау") << 7LL << QVariant("Палау");
    // A code held as the text "12" is read as 12.
    QTest::newRow("code as text") << true << QVariant("12") << QVariant("Шай") << 12LL
                                  << QVariant("Шай");
    // With no code there is nothing to change, but Delete still asks about the dish by its name.
    QTest::newRow("no code") << true << none << QVariant("Шай") << -1LL << QVariant("Шай");
    // A null or empty name gives Delete nothing to ask about, while the code is still offered for
    // change.
    QTest::newRow("no name") << true << QVariant(8) << none << 8LL << none;
    QTest::newRow("empty name") << true << QVariant(8) << QVariant("") << 8LL << none;
}

// Which dish the editor changes and Delete offers to delete, from the main window's
// current row.
void RulesTest::changeAndDeleteDecisions() {
    QFETCH(bool, hasDish);
    QFETCH(QVariant, code);
    QFETCH(QVariant, name);
    QFETCH(qint64, changed);
    QFETCH(QVariant, deleted);
    const FakeDish dish(hasDish, code, name);
    QCOMPARE(rules::dishToChange(dish).value_or(-1), changed);
    const std::optional<QString> remove = rules::dishToDelete(dish);
    // The optional name is mapped to a QVariant so that a null QVariant stands for "none".
    QCOMPARE(remove ? QVariant(*remove) : QVariant(), deleted);
}

// Runs with a QCoreApplication, so no window is created. The moc include is needed because
// RulesTest is declared with Q_OBJECT in this .cpp.
QTEST_GUILESS_MAIN(RulesTest)
#include "tst_rules.moc"

void RulesTest::dailyCopies_data() {
    using O = rules::backups::DailyCopy::Outcome;
    // Day names are ISO dates. Any name with a dot is used as the file name unchanged.
    QTest::addColumn<QStringList>("before");  // the copies' folder: days, or other names
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<O>("outcome");
    QTest::addColumn<QStringList>("after");
    // Lists every day from first to last, both included.
    const auto days = [](const QDate& first, const QDate& last) {
        QStringList names;
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            names.append(day.toString(Qt::ISODate));
        }
        return names;
    };
    // 2^40 bytes counts as ample room.
    const qint64 plenty = qint64(1) << 40;
    // With no copies folder yet, the copy is made and the folder is created.
    QTest::newRow("first start of the day, no folder yet")
        << QStringList{} << QDate(2026, 12, 13) << plenty << O::Made << QStringList{"2026-12-13"};
    // A copy for today already exists, so nothing is made or removed, and the note is the only
    // empty one.
    QTest::newRow("a later start the same day") << QStringList{"2026-12-13"} << QDate(2026, 12, 13)
                                                << plenty << O::NotDue << QStringList{"2026-12-13"};
    // Sunday the 13th: its week began on Monday the 7th.
    QTest::newRow("six weeks of daily copies: 7 days and 3 earlier Mondays")
        << days(QDate(2026, 11, 1), QDate(2026, 12, 12)) + QStringList{"notes.txt"}
        << QDate(2026, 12, 13) << plenty << O::Made
        << QStringList{"2026-11-16", "2026-11-23", "2026-11-30"} +
               days(QDate(2026, 12, 7), QDate(2026, 12, 13)) + QStringList{"notes.txt"};
    // A week without a copy does not count; a week's copy is its first, Monday's or not.
    QTest::newRow("missed days and a missed week")
        << QStringList{"2026-11-03", "2026-11-05", "2026-11-10",
                       "2026-11-12", "2026-11-17", "2026-11-19"} +
               days(QDate(2026, 12, 1), QDate(2026, 12, 8))
        << QDate(2026, 12, 9) << plenty << O::Made
        << QStringList{"2026-11-10", "2026-11-17", "2026-12-01"} +
               days(QDate(2026, 12, 3), QDate(2026, 12, 9));
    // With only 4096 bytes free the copy is refused, and the old copies are left untouched.
    QTest::newRow("less room than twice the base: nothing made, nothing removed")
        << days(QDate(2026, 11, 1), QDate(2026, 11, 30)) << QDate(2026, 12, 13) << qint64(4096)
        << O::NoRoom << days(QDate(2026, 11, 1), QDate(2026, 11, 30));
}

// Today's copy as the main window makes it after it shows, with the day and the disk's free
// room given, over a copies' folder already holding files of those names.
void RulesTest::dailyCopies() {
    using rules::backups::DailyCopy;
    QFETCH(QStringList, before);
    QFETCH(QDate, today);
    QFETCH(qint64, free);
    QFETCH(DailyCopy::Outcome, outcome);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("base")));
    // The base file sits in its own "base" folder inside the temporary directory.
    const QString base = store::databasePath(dir.path() + QStringLiteral("/base"));
    // Two dishes are inserted so that checkCopy can later show that the copy holds the base's
    // data.
    store::Database::create(base)->exec(
        QStringLiteral("insert into goods (Code, Nm, Tys, DS, PS, Vozr) values (1, 'Шай', "
                       "'Сусын', 4, 300, 5), (2, 'Палау', 'Күріш', 4, 2200, 75)"));
    const QDir folder(rules::backups::folderIn(dir.path()));
    // Day names get the copies' file pattern, and any name containing a dot is kept as it is.
    const auto fileName = [](const QString& name) {
        return name.contains(QLatin1Char('.')) ? name : QStringLiteral("orvelin-%1.db").arg(name);
    };
    for (const QString& name : before) {
        // The folder is made only when there is a file to put in it, which is why the first row
        // starts with no folder.
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // The files are empty. Only their names matter when copies are kept or removed.
        QFile file(folder.filePath(fileName(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The free room is passed in instead of being read from the disk, so the NoRoom case can be
    // forced.
    const DailyCopy made = rules::backups::makeDailyCopy(base, dir.path(), today, free);
    QCOMPARE(made.outcome, outcome);
    // Every outcome except NotDue carries a note.
    QCOMPARE(made.note.isEmpty(), outcome == DailyCopy::Outcome::NotDue);
    QStringList expected;
    for (const QString& name : after) {
        expected.append(fileName(name));
    }
    expected.sort();
    // The folder's files, sorted by name, must be exactly the expected names. QDir::Files leaves
    // out folders.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    if (outcome == DailyCopy::Outcome::Made) {
        // A made copy is named by dailyName(today) and must be a readable base with both dishes.
        QCOMPARE(made.path, folder.filePath(rules::backups::dailyName(today)));
        QCOMPARE(store::checkCopy(made.path).dishes, 2);
    }
}

void RulesTest::summaryRanges_data() {
    QTest::addColumn<rules::summary::QuickRange>("range");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    using R = rules::summary::QuickRange;
    const auto row = [](const char* name, R range, const char* today, const char* first,
                        const char* last) {
        const auto day = [](const char* iso) { return QDate::fromString(iso, Qt::ISODate); };
        QTest::newRow(name) << range << day(today) << day(first) << day(last);
    };
    // Weeks run from Monday to Sunday, so a week may cross the end of the year.
    row("week, on a Monday", R::ThisWeek, "2024-02-26", "2024-02-26", "2024-03-03");
    row("week, on a Sunday", R::ThisWeek, "2024-03-03", "2024-02-26", "2024-03-03");
    row("week over the year's end", R::ThisWeek, "2025-01-01", "2024-12-30", "2025-01-05");
    row("month, leap February", R::ThisMonth, "2024-02-10", "2024-02-01", "2024-02-29");
    row("month, February", R::ThisMonth, "2023-02-28", "2023-02-01", "2023-02-28");
    row("month, the year's last day", R::ThisMonth, "2024-12-31", "2024-12-01", "2024-12-31");
    // The last month from the 31st is the whole previous month, not today minus one month.
    row("last month from March 31", R::LastMonth, "2024-03-31", "2024-02-01", "2024-02-29");
    row("last month from January", R::LastMonth, "2025-01-01", "2024-12-01", "2024-12-31");
    row("year, leap", R::ThisYear, "2024-02-29", "2024-01-01", "2024-12-31");
}

// The days a quick range covers, from the day it is asked on; no base is read.
void RulesTest::summaryRanges() {
    QFETCH(rules::summary::QuickRange, range);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // A quick range always has both ends set, so it never covers the whole history.
    const rules::summary::Range days = rules::summary::quickRange(range, today);
    QCOMPARE(days.first, first);
    QCOMPARE(days.last, last);
    QVERIFY(!days.wholeHistory);
}

void RulesTest::summaryBars_data() {
    QTest::addColumn<int>("groups");  // of sums 1, 2, 3, ...
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<double>("lastSum");
    QTest::newRow("30") << 30 << "30" << 30.0;
    QTest::newRow("31: every one") << 31 << "31" << 31.0;
    // With 32 groups, the 31st bar joins groups 31 and 32: 31 + 32 = 63.
    QTest::newRow("32: the last two as one") << 32 << "басқалары" << 63.0;
}

// At most 31 bars: past them, 30 groups and one of the rest.
void RulesTest::summaryBars() {
    QFETCH(int, groups);
    QFETCH(QString, lastLabel);
    QFETCH(double, lastSum);
    QList<store::SummaryRow> rows;
    for (int i = 1; i <= groups; ++i) {
        // Each group's sum equals its number, so a merged bar's sum shows which groups it holds.
        rows.append({QString::number(i), 0, 1, 1, static_cast<double>(i)});
    }
    const auto bars = rules::summary::bars(store::Grouping::Waiter, rows);
    // No more than 31 bars, however many groups there are.
    QCOMPARE(bars.size(), std::min(groups, 31));
    QCOMPARE(bars.first().first, QStringLiteral("1"));
    QCOMPARE(bars.last().first, lastLabel);
    QCOMPARE(bars.last().second, lastSum);
}

void RulesTest::summaryAxis_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("rest");  // the bar of the rest; 0 for none
    QTest::addColumn<double>("top");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("cut");
    // The unit keeps the axis under 100000 units: 99999 needs no unit, and 100000 is shown in
    // thousands.
    QTest::newRow("five digits") << 99999.0 << 0.0 << 99999.0 << "" << false;
    QTest::newRow("six digits: thousands") << 100000.0 << 0.0 << 100000.0 << " мың" << false;
    QTest::newRow("below a million") << 999999.0 << 0.0 << 999999.0 << " мың" << false;
    QTest::newRow("millions") << 1e6 << 0.0 << 1e6 << " млн" << false;
    QTest::newRow("billions") << 1e9 << 0.0 << 1e9 << " млрд" << false;
    // A rest bar up to 1.25 times the largest other bar is shown whole and sets the top: 100 ×
    // 1.25 = 125. At 126 it is cut and the top stays at 100.
    QTest::newRow("rest at 1.25 times: whole") << 100.0 << 125.0 << 125.0 << "" << false;
    QTest::newRow("rest past it: cut") << 100.0 << 126.0 << 100.0 << "" << true;
    // A cut rest is ignored when the unit is chosen.
    QTest::newRow("a cut rest sets no unit") << 99999.0 << 5e6 << 99999.0 << "" << true;
    QTest::newRow("the rest sets the unit") << 99999.0 << 100000.0 << 100000.0 << " мың" << false;
    // When every other bar is 0, the rest is shown whole and its 50 becomes the top.
    QTest::newRow("others all 0: whole") << 0.0 << 50.0 << 50.0 << "" << false;
}

// The value axis' end and unit, and when the bar of the rest is cut at it.
void RulesTest::summaryAxis() {
    QFETCH(double, largest);
    QFETCH(double, rest);
    QFETCH(double, top);
    QFETCH(QString, unit);
    QFETCH(bool, cut);
    // Two ordinary bars, half the largest and the largest, followed by the bar of the rest when
    // there is one.
    QList<std::pair<QString, double>> bars = {{"a", largest / 2}, {"b", largest}};
    if (rest > 0) {
        bars.append({"басқалары", rest});
    }
    // The second argument tells scaleOf that the last bar is the rest.
    const rules::summary::Scale scale = rules::summary::scaleOf(bars, rest > 0);
    QCOMPARE(scale.top, top);
    QCOMPARE(scale.unitName, unit);
    QCOMPARE(scale.cutRest, cut);
    // Whatever the case, the top measured in the chosen unit stays below 100000.
    QVERIFY(scale.top / scale.unitSize < 100000);
}

void RulesTest::summarySort_data() {
    QTest::addColumn<store::Grouping>("grouping");
    QTest::addColumn<QStringList>("keys");  // with sums 1, 2, 3, ...
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");  // on the column's title
    QTest::addColumn<QStringList>("sorted");
    using G = store::Grouping;
    using C = rules::summary::Column;
    // Names sort by the Kazakh alphabet, with letters such as Қ and Ө in their own places, and
    // digits compare as numbers, so "Тағам 2" comes before "Тағам 10".
    const QStringList names = {"Өрік", "Тағам 10", "Ас", "Қымыз", "Тағам 2", "Бал"};
    QTest::newRow("names, Kazakh alphabet")
        << G::Dish << names << int(C::Key) << 1
        << QStringList{"Ас", "Бал", "Қымыз", "Өрік", "Тағам 2", "Тағам 10"};
    // A second click on the same column turns the order round.
    QTest::newRow("names, turned round")
        << G::Group << names << int(C::Key) << 2
        << QStringList{"Тағам 10", "Тағам 2", "Өрік", "Қымыз", "Бал", "Ас"};
    // The sums are 1 to 6 in list order, so sorting by largest sum gives the list reversed.
    QTest::newRow("sum, largest first")
        << G::Waiter << names << int(C::Sum) << 1
        << QStringList{"Бал", "Тағам 2", "Қымыз", "Ас", "Тағам 10", "Өрік"};
    // The first click on Share sorts largest first and the second smallest first, which gives back
    // the list order.
    QTest::newRow("share, smallest on a second click")
        << G::Waiter << names << int(C::Share) << 2 << names;
    // Month keys sort by date.
    QTest::newRow("months by date")
        << G::Month << QStringList{"2024-10", "2024-02", "2023-12"} << int(C::Key) << 1
        << QStringList{"2023-12", "2024-02", "2024-10"};
}

// The groups' order after clicks on a column's title.
void RulesTest::summarySort() {
    QFETCH(store::Grouping, grouping);
    QFETCH(QStringList, keys);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, sorted);
    QList<store::SummaryRow> rows;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        rows.append({keys[i], 0, 1, 1, static_cast<double>(i + 1)});
    }
    // -1 means no column is sorted yet. The first click on a column sets its starting direction.
    int sortedColumn = -1;
    bool descending = false;
    for (int i = 0; i < clicks; ++i) {
        // The previous column and direction are fed back on each click, as the window would keep
        // them.
        descending = rules::summary::sortsDescending(column, sortedColumn, descending);
        sortedColumn = column;
        rules::summary::sortRows(rows, grouping, column, descending);
    }
    QStringList order;
    for (const store::SummaryRow& row : rows) {
        order.append(row.key.toString());
    }
    QCOMPARE(order, sorted);
}

void RulesTest::takingAnOrder_data() {
    QTest::addColumn<QVariant>("shownName");
    QTest::addColumn<QVariant>("shownPrice");
    QTest::addColumn<rules::OrderAnswer::Outcome>("outcome");
    QTest::addColumn<QString>("priceNow");
    using O = rules::OrderAnswer::Outcome;
    // The shown name is held as UTF-8 bytes. The "renamed" row gives different bytes.
    const QVariant name(QStringLiteral("Палау").toUtf8());
    QTest::newRow("written") << name << QVariant(2200) << O::Written << "";
    // A different shown price is answered with PriceChanged and the menu's current price of 2200.
    QTest::newRow("price changed") << name << QVariant(2000) << O::PriceChanged << "2200";
    // A shown name that no longer matches dish 7 counts as the dish being gone.
    QTest::newRow("renamed") << QVariant(QByteArray("Plov")) << QVariant(2200) << O::DishGone << "";
}

// An order for dish 7 as the dialog showed it, against the menu as it is: 7 Палау at 2200.
void RulesTest::takingAnOrder() {
    QFETCH(QVariant, shownName);
    QFETCH(QVariant, shownPrice);
    QFETCH(rules::OrderAnswer::Outcome, outcome);
    QFETCH(QString, priceNow);
    TestFolder folder;
    folder.addDish(7, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75);
    store::Query query;
    query.setDataFolder(folder.dataFolder());
    const rules::ShownDish shown{7, shownName, shownPrice};
    const rules::OrderAnswer answer =
        rules::takeOrder(query, shown, QStringLiteral("Айгүл"), {2, 4400}, QDate(2024, 2, 29));
    QCOMPARE(answer.outcome, outcome);
    // The current price is set only when it differs from the shown one, and is empty otherwise.
    QCOMPARE(answer.price.asString(), priceNow);
    const bool written = outcome == rules::OrderAnswer::Outcome::Written;
    // Only a Written answer adds a row to orders. Every other outcome leaves the table empty.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), written ? 1 : 0);
}
