/*
 * Checks the sales summary window against the store's data. It fills a test program folder with
 * dishes and orders, shows the summary in each grouping, and compares each group's lines, quantity
 * and sum with a plain SQL group by over the orders. It also checks the window's sort order,
 * totals row, shares and chart bars, and that a typed date range includes both its edges. A last
 * test has the window export a CSV and an HTML report for a waiter whose name holds quotes and a
 * comma, and checks their exact bytes.
 */
#include <QAction>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QtTest>
#include <map>
#include <tuple>

#include "tests/support.h"

namespace {

using Totals = std::tuple<qint64, qint64, double>;  // lines, quantity, sum

// A deleted dish: its kept name, or its code when none is kept; by group, its kept group.
const QString kDeleted = QStringLiteral("'(өшірілген тағам ' || o.code || ')'");
// A SQL expression, not a string: if goods_deleted has no row for the code, it gives the
// code-based label; otherwise the kept name with a suffix.
const QString kDeletedName =
    QStringLiteral("iif(d.Code is null, %1, d.Nm || ' (өшірілген)')").arg(kDeleted);
const QString kDeletedGroup = QStringLiteral("iif(d.Code is null, %1, d.Tys)").arg(kDeleted);

// The same grouping as a plain group by over the orders, keyed as the window keys its rows.
const char* const kPlainKeys[] = {"o.dt", "substr(o.dt, 1, 7)", "o.fio",
                                  "iif(g.Code is null, %1, g.Nm)",
                                  "iif(g.Code is null, %2, g.Tys)"};

// Builds the expected groups in SQL. The key expression is chosen by grouping index (0 day, 1
// month, 2 waiter, 3 dish, 4 group), with the deleted-dish expressions put in place of %1 and %2.
// The left joins keep orders whose code has no dish in either table.
std::map<QString, Totals> plainGroupBy(TestFolder& folder, int grouping, const QString& where) {
    // Each placeholder is replaced by text, not by arg(), because the expressions put in place of
    // them contain % characters of their own.
    const QString key = QString::fromLatin1(kPlainKeys[grouping])
                            .replace(QStringLiteral("%1"), kDeletedName)
                            .replace(QStringLiteral("%2"), kDeletedGroup);
    store::Statement select(folder.db(),
                            QStringLiteral("select %1 k, count(*), sum(o.kvo), sum(o.summ) from "
                                           "orders o left join goods g on g.Code = o.code left "
                                           "join goods_deleted d on d.Code = o.code %2 "
                                           "group by k")
                                .arg(key, where));
    std::map<QString, Totals> groups;
    // "group by k" makes each key unique, so each assignment fills a new map entry.
    while (select.step()) {
        groups[select.column(0).toString()] = {select.columnInteger(1), select.columnInteger(2),
                                               select.columnReal(3)};
    }
    return groups;
}

// Reads the window's groups into the same shape as plainGroupBy, so the two maps can be compared
// key by key.
std::map<QString, Totals> windowGroups(const SummaryTable& table) {
    std::map<QString, Totals> groups;
    for (int i = 0; i < table.groupCount(); ++i) {
        const store::SummaryRow& row = table.group(i);
        // A deleted dish is keyed by the label the window shows for it. That label is what the SQL
        // side groups on, while the raw key would be the dish code.
        const QString key = row.deleted != 0 ? table.keyText(row) : row.key.toString();
        // Dishes of one name (two deleted at once) are summed under it, as a group by does.
        auto& [lines, quantity, sum] = groups[key];
        // operator[] creates a zero-filled tuple on first use, so += is correct for the first row
        // of a key as well as for later ones.
        lines += row.lines;
        quantity += row.quantity;
        sum += row.sum;
    }
    return groups;
}

// Counts must match exactly. Sums may differ in their last bits because they are added in a
// different order, so they are compared within 1e-6.
void compareTotals(const Totals& got, const Totals& want, const QString& key) {
    QVERIFY2(std::get<0>(got) == std::get<0>(want) && std::get<1>(got) == std::get<1>(want) &&
                 qAbs(std::get<2>(got) - std::get<2>(want)) < 1e-6,
             qPrintable(key));
}

// Types a date into a picker as a user does: Tab into it, then the digits and separators.
void typeDate(forms::DatePicker* picker, const QDate& date) {
    // Key clicks reach only the focus widget of the active window, so the picker's window is made
    // active before focus is set.
    QApplication::setActiveWindow(picker->window());
    picker->setFocus(Qt::TabFocusReason);
    // The text is written in the picker's own display format, so its separators follow the locale
    // set in init().
    QTest::keyClicks(picker, date.toString(picker->displayFormat()));
    QCOMPARE(picker->date(), date);
}

// The order of the array must match store::Grouping, which the test checks after the click. The
// index must be between 0 and 4.
QRadioButton* groupingButton(TFormSummary& form, int grouping) {
    QRadioButton* buttons[] = {
        control<QRadioButton>(form, "RadioButton1"), control<QRadioButton>(form, "RadioButton2"),
        control<QRadioButton>(form, "RadioButton3"), control<QRadioButton>(form, "RadioButton4"),
        control<QRadioButton>(form, "RadioButton5")};
    return buttons[grouping];
}

}  // namespace

// The sales summary: its sums against the store's own group by, its range, its files.
class SummaryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void everyGroupingSumsAsAPlainGroupBy_data();
    void everyGroupingSumsAsAPlainGroupBy();
    void rangeEdgesAreIncluded_data();
    void rangeEdgesAreIncluded();
    void filesQuoteAWaiterWithCommaAndQuotes();
};

void SummaryTest::everyGroupingSumsAsAPlainGroupBy_data() {
    QTest::addColumn<int>("grouping");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("longMenu");  // more dishes sold than are looked up one by one
    const char* const names[] = {"day", "month", "waiter", "dish", "group"};
    // Ten rows, one per grouping for each range. The two long-menu rows below bring the total to
    // twelve.
    for (int grouping = 0; grouping < 5; ++grouping) {
        QTest::addRow("%s, typed range", names[grouping]) << grouping << false << false;
        QTest::addRow("%s, all", names[grouping]) << grouping << true << false;
    }
    QTest::addRow("dish, long menu") << 3 << true << true;
    QTest::addRow("group, long menu") << 4 << true << true;
}

void SummaryTest::everyGroupingSumsAsAPlainGroupBy() {
    QFETCH(int, grouping);
    QFETCH(bool, all);
    QFETCH(bool, longMenu);
    Session session;
    auto& [folder, answers, w] = session;
    // Dishes 1-12 in three groups; orders also for codes 13-15, whose dishes are gone, by
    // waiters one of whom has no name, some without a date.
    const QString groups[] = {QStringLiteral("Сорпалар"), QStringLiteral("Ұлттық тағамдар"),
                              QStringLiteral("Сусындар")};
    // code % 3 assigns the groups: codes 3, 6, 9 and 12 go to groups[0]; 1, 4, 7 and 10 to
    // groups[1]; the rest to groups[2].
    for (int code = 1; code <= 12; ++code) {
        folder.addDish(code, QStringLiteral("Тағам %1").arg(code), groups[code % 3], 100 * code,
                       10);
    }
    const QString waiters[] = {QStringLiteral("Асан"), QStringLiteral("Әсел"),
                               QStringLiteral("Ұлжан"), QString()};
    // The fixed seed makes the 600 orders the same on every run, so a failure can be repeated.
    QRandomGenerator random(21);
    for (int i = 0; i < 600; ++i) {
        const QDate day = QDate(2025, 1, 1).addDays(random.bounded(365));
        // Codes 1 to 15 (13 to 15 have no dish), waiter index 0 to 3 (3 is the empty name),
        // quantity 1 to 5, price 50.25 times 1 to 40, and a day somewhere in 2025.
        folder.addOrder(1 + random.bounded(15), waiters[random.bounded(4)], 1 + random.bounded(5),
                        50.25 * (1 + random.bounded(40)), day.toString(Qt::ISODate));
    }
    if (longMenu) {
        // Dishes 101-6100 in seven groups, and orders over codes up to 6600: the last 500 gone.
        folder.db().exec(QStringLiteral(
            "with recursive n(i) as (select 101 union all select i + 1 from n where i < 6100) "
            "insert into goods (Code, Nm, Tys, DS, PS, Vozr) "
            "select i, 'Тағам ' || i, 'Топ ' || (i % 7), 4, 100 + i % 50, 10 from n"));
        // The code is 1 + (i*7919) % 6600, because * and % bind left to right. For i = 1 that is 1
        // + 1319 = 1320. Codes therefore range over 1 to 6600, and 13 to 100 and 6101 to 6600 have
        // no dish.
        folder.db().exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
            "insert into orders (code, fio, kvo, sena, summ, dt) "
            "select 1 + i * 7919 % 6600, 'Асан', 1 + i % 5, 10.5, 10.5 * (1 + i % 5), "
            "date('2025-01-01', '+' || (i % 365) || ' days') from n"));
    }
    // Every fiftieth order loses its date. The typed range drops such orders, because between is
    // never true for null; "all" keeps them.
    folder.db().exec(QStringLiteral("update orders set dt = null where rowid % 50 = 0"));
    // Two dishes of one name deleted at once: each keeps its name and group.
    folder.db().exec(QStringLiteral("update goods set Nm = 'Қуырдақ' where Code in (4, 8)"));
    // Both renamed dishes are deleted in one statement, which is the "deleted at once" case that
    // windowGroups merges under one name.
    folder.db().exec(QStringLiteral("delete from goods where (nm='Қуырдақ')"));
    const QDate first(2025, 3, 10);
    const QDate last(2025, 4, 20);
    // Dates are stored as ISO text, so between compares them as strings, and that matches date
    // order.
    const QString where =
        all ? QString() : QStringLiteral("where o.dt between '2025-03-10' and '2025-04-20'");

    w.show();
    w.summary.FormShow();
    // The grouping is chosen before the range is set.
    groupingButton(w.summary, grouping)->click();
    if (all) {
        control<QPushButton>(w.summary, "Button6")->click();
        // min(dt) ignores the null dates, so the "all" button is expected to start the range at
        // the earliest dated order.
        QCOMPARE(control<forms::DatePicker>(w.summary, "DateTimePicker1")->date(),
                 QDate::fromString(
                     folder.scalar(QStringLiteral("select min(dt) from orders")).toString(),
                     Qt::ISODate));
    } else {
        control<forms::DatePicker>(w.summary, "DateTimePicker1")->setDate(first);
        control<forms::DatePicker>(w.summary, "DateTimePicker2")->setDate(last);
    }
    QCOMPARE(w.summary.grouping(), static_cast<store::Grouping>(grouping));
    // The window must not have shown any message to the user.
    QVERIFY(answers.messages.isEmpty());

    const auto want = plainGroupBy(folder, grouping, where);
    const auto got = windowGroups(w.summary.Table1);
    // Equal sizes plus every expected key being found means both sides have the same set of keys.
    QCOMPARE(got.size(), want.size());
    for (const auto& [key, totals] : want) {
        QVERIFY2(got.count(key) == 1, qPrintable(key));
        compareTotals(got.at(key), totals, key);
    }
    // Days and months in date order, the others by sum, largest first.
    const SummaryTable& table1 = w.summary.Table1;
    for (int i = 1; i < table1.groupCount(); ++i) {
        const store::SummaryRow& a = table1.group(i - 1);
        const store::SummaryRow& b = table1.group(i);
        // For days and months the test uses a strict < on the ISO keys. This also proves no day or
        // month appears twice.
        QVERIFY(grouping <= 1 ? a.key.toString() < b.key.toString() : a.sum >= b.sum);
    }
    // The totals row is the orders table's, not the orders view's join.
    store::Statement table(
        folder.db(),
        QStringLiteral("select count(*), sum(o.kvo), sum(o.summ) from orders o ") + where);
    QVERIFY(table.step());
    const store::SummaryRow& totals = w.summary.Table1.totals();
    compareTotals({totals.lines, totals.quantity, totals.sum},
                  {table.columnInteger(0), table.columnInteger(1), table.columnReal(2)},
                  QStringLiteral("totals"));
    table.run();

    // The shares, as the grid shows them, add up to 100 within their rounding; the chart
    // shows every sum, in at most 31 bars.
    const QAbstractItemModel* grid = control<QTableView>(w.summary, "DBGrid1")->model();
    double shares = 0;
    // Every row but the last, which is the totals row.
    for (int row = 0; row < grid->rowCount() - 1; ++row) {
        shares += QLocale().toDouble(grid->index(row, SummaryTable::Share).data().toString());
    }
    // Each share is rounded to two decimals, so each can be off by up to 0.005. For example, 40
    // groups allow a total between 99.8 and 100.2.
    QVERIFY2(qAbs(shares - 100) <= 0.005 * (grid->rowCount() - 1) + 1e-9,
             qPrintable(QString::number(shares)));
    const auto bars = w.summary.bars();
    QVERIFY(bars.size() <= TFormSummary::MaxBars);
    // Exactly MaxBars bars appear only when there are more groups than that. The check at the end
    // shows that the bars still add up to the full total.
    QCOMPARE(bars.size() == TFormSummary::MaxBars, grid->rowCount() - 1 > TFormSummary::MaxBars);
    double charted = 0;
    for (const auto& bar : bars) {
        charted += bar.second;
    }
    QVERIFY(qAbs(charted - totals.sum) < 1e-6);
}

void SummaryTest::rangeEdgesAreIncluded_data() {
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Powers of two make each expected quantity show which days were counted: 6 = 2 + 4 means the
    // two edges only, and 15 means all four days.
    QTest::addColumn<qint64>("quantity");  // the orders' quantities are 1, 2, 4, 8 by day
    QTest::newRow("both edges") << QDate(2025, 3, 10) << QDate(2025, 4, 20) << qint64(6);
    QTest::newRow("one day, the first") << QDate(2025, 3, 10) << QDate(2025, 3, 10) << qint64(2);
    QTest::newRow("one day, the last") << QDate(2025, 4, 20) << QDate(2025, 4, 20) << qint64(4);
    QTest::newRow("a day wider") << QDate(2025, 3, 9) << QDate(2025, 4, 21) << qint64(15);
    QTest::newRow("after them") << QDate(2025, 4, 22) << QDate(2025, 5, 1) << qint64(0);
    QTest::newRow("turned round") << QDate(2025, 4, 20) << QDate(2025, 3, 10) << qint64(0);
}

void SummaryTest::rangeEdgesAreIncluded() {
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(qint64, quantity);
    // A session with a single dish, so every order below is for it.
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш тағамдары"), 2200, 75}});
    auto& [folder, answers, w] = session;
    const char* const days[] = {"2025-03-09", "2025-03-10", "2025-04-20", "2025-04-21"};
    for (int i = 0; i < 4; ++i) {
        folder.addOrder(1, QStringLiteral("Асан"), qint64(1) << i, 2200,
                        QString::fromLatin1(days[i]));
    }
    w.summary.show();
    w.summary.FormShow();
    // The dates are typed, not set, so the check covers the range the window reads from user
    // input.
    typeDate(control<forms::DatePicker>(w.summary, "DateTimePicker1"), first);
    typeDate(control<forms::DatePicker>(w.summary, "DateTimePicker2"), last);
    QCOMPARE(w.summary.Table1.totals().quantity, quantity);
}

void SummaryTest::filesQuoteAWaiterWithCommaAndQuotes() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш тағамдары"), 1250, 75}});
    auto& [folder, answers, w] = session;
    // The name holds double quotes, a comma and an apostrophe, which are the characters CSV and
    // HTML must escape.
    const QString waiter = QStringLiteral("\"Бек\", O'Neil");
    // Dated today: the window's opening range is expected to cover today, since row 0 holds this
    // order.
    folder.addOrder(1, waiter, 3, 1250.5, QDate::currentDate().toString(Qt::ISODate));
    // Sets up the steps that run while the summary is shown modally. That happens once the action
    // at the end triggers it.
    whileModal(w.summary, [&] {
        QCOMPARE(w.summary.windowTitle(), QStringLiteral("Сатылым қорытындысы"));
        QCOMPARE(w.summary.grouping(), store::Grouping::Waiter);
        // The grid shows the user's decimal comma; CSV writes a plain dot.
        QCOMPARE(control<QTableView>(w.summary, "DBGrid1")
                     ->model()
                     ->index(0, SummaryTable::Sum)
                     .data()
                     .toString(),
                 QStringLiteral("3751,5"));
        // This becomes the answer to the save dialog, so the export writes out.csv without asking
        // the user.
        answers.saveName = folder.path() + QStringLiteral("/out");
        control<QPushButton>(w.summary, "BitBtn2")->click();
        // The summary is made active again after the export, so that F3 reaches its focus widget.
        QApplication::setActiveWindow(&w.summary);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    });
    w.main.action(QStringLiteral("summary"))->trigger();
    QVERIFY(answers.messages.isEmpty());

    QFile csv(folder.path() + QStringLiteral("/out.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // A UTF-8 byte order mark, CRLF line ends and a dot decimal. Fields that contain a comma are
    // quoted, and quotes inside them are doubled.
    QCOMPARE(csv.readAll(), QStringLiteral("\uFEFFДаяшы,Жолдар,Саны,Сомасы,\"Үлесі, %\"\r\n"
                                           "\"\"\"Бек\"\", O'Neil\",1,3,3751.5,100.00\r\n"
                                           "Жиыны,1,3,3751.5,100.00\r\n")
                                .toUtf8());
    const QString xls = folder.path() + QStringLiteral("/summary.xls");
    QCOMPARE(answers.opened, QStringList{xls});
    QFile report(xls);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<html>"));
    const QString html = QString::fromUtf8(bytes);
    QVERIFY(
        html.startsWith(QStringLiteral("<html><head><title>Сатылым қорытындысы</title></head>"
                                       "<body>\r\n<h3>Сатылым қорытындысы: ")));
    QVERIFY(html.contains(QStringLiteral(", даяшы бойынша</h3>")));
    // In HTML the double quotes become &quot; and the apostrophe stays as it is. The sum keeps the
    // locale's comma.
    QVERIFY(html.contains(
        QStringLiteral("\r\n<td>&quot;Бек&quot;, "
                       "O'Neil</td>\r\n<td>1</td>\r\n<td>3</td>\r\n<td>3751,5</td>\r\n")));
}

QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
