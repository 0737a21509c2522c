/*
 * Exercises the order-taking dialog and the orders view end to end by driving their real widgets,
 * which control<T>() looks up by object name, and then checking both the widgets and the rows in
 * the store. Each test builds a Session and unpacks it into the data folder, the recorder of
 * messages and questions, and the windows. Dialogs run modally, so the checks for one are handed
 * to whileModal before the menu action that opens it is triggered. Messages are compared as exact
 * strings, and init fixes the locale so numbers and dates format the same everywhere.
 */
#include <unistd.h>

#include <QAction>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "forms/gridsource.h"
#include "store/database.h"
#include "store/datafolder.h"
#include "tests/support.h"

namespace {

// The exact warning a refused quantity gives; several checks compare recorded messages against it
// verbatim, so any change to the dialog's wording must be mirrored here.
const QString kBadQuantity = QStringLiteral("Енгізген саныңыз дұрыс емес !!!");

// Reads the display text of one model column in model row order; a logical index is unaffected by
// header sections the user has dragged, so callers name the data column, not its on-screen
// position.
QStringList column(const QTableView* grid, int logical) {
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        values.append(grid->model()->index(row, logical).data().toString());
    }
    return values;
}

}  // namespace

// Taking an order for the current dish, and the orders view with its searches.
class OrdersTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot: the Russian default locale makes the comma the decimal
    // separator and shows dates as dd.MM.yyyy, which expected strings such as "5,00", "2,5" and
    // "15.05.2007" depend on.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void quantityIsCheckedOnEveryChange();
    void priceThatIsNoWholeNumber();
    void okRecordsExactlyOneLine();
    void eachShowingStartsAfresh();
    void noDishNoOrder();
    void viewJoinsOrdersWithTheirDishes();
    void viewSearchesByWaiterOrDish();
    void draggedColumnsLastForTheRun();
    void viewLoadsOncePerShowing();
    void ctrlEndShowsTheLastRowsAtOnce();
    void oneConnectionForTheWholeRun();
    void ordersAreForTheDishAsItIsNow_data();
    void ordersAreForTheDishAsItIsNow();
    void fullDiskIsSaidAndNothingIsLost();
    void waitersArePickedNotRetyped_data();
    void waitersArePickedNotRetyped();
};

// Each change to the quantity recomputes the sum as quantity times the price of 2200: "25" gives
// 55000 and "999" gives 2197800. A refused quantity warns once, empties the field and leaves the
// previous sum.
void OrdersTest::quantityIsCheckedOnEveryChange() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш тағамдары"), 2200, 75}});
    auto& [folder, answers, w] = session;
    // FormShow fills the dialog from the dish selected in the main grid: its group label, its
    // price, a zero sum and today's date.
    QVERIFY(w.order.FormShow());
    QCOMPARE(control<QLabel>(w.order, "Label6")->text(), QStringLiteral("Күріш тағамдары"));
    QCOMPARE(control<QLineEdit>(w.order, "Edit3")->text(), QStringLiteral("2200"));
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("0"));
    QCOMPARE(control<forms::DatePicker>(w.order, "dtp1")->date(), QDate::currentDate());

    // Typed key by key, "5,00" is never taken away: "5," is on its way to a quantity.
    for (const auto& [typed, sum] :
         {std::pair{"1", "2200"}, {"25", "55000"}, {"999", "2197800"}, {"5,00", "11000"}}) {
        // Clearing first makes each case start empty, so "5,00" is reached through "5" and "5,"
        // and ends as 5 × 2200 = 11000 with no warning.
        control<QLineEdit>(w.order, "Edit2")->clear();
        QTest::keyClicks(control<QLineEdit>(w.order, "Edit2"), QString::fromLatin1(typed));
        QCOMPARE(control<QLineEdit>(w.order, "Edit2")->text(), QString::fromLatin1(typed));
        QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QString::fromLatin1(sum));
    }
    QVERIFY(answers.messages.isEmpty());

    // "0" is below the range and "5,5" is not whole; each is set in one step after a valid "7", so
    // the sum 7 × 2200 = 15400 must survive the refusal.
    for (const char* typed : {"0", "5,5"}) {
        control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("7"));
        answers.messages.clear();
        control<QLineEdit>(w.order, "Edit2")->setText(QString::fromLatin1(typed));
        QCOMPARE(answers.texts(), QStringList({kBadQuantity}));
        QCOMPARE(answers.messages[0].kind, ui::MessageKind::Warning);
        QCOMPARE(control<QLineEdit>(w.order, "Edit2")->text(), QString());
        QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(),
                 QStringLiteral("15400"));  // from the 7
    }

    // Typing past three digits: the fourth is refused, the sum of 100 stays.
    control<QLineEdit>(w.order, "Edit2")->clear();
    answers.messages.clear();
    // The fourth key makes "1000", refused with the same warning; the sum still shows 100 × 2200 =
    // 220000 from the last accepted text.
    QTest::keyClicks(control<QLineEdit>(w.order, "Edit2"), QStringLiteral("1000"));
    QCOMPARE(answers.texts(), QStringList({kBadQuantity}));
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("220000"));

    // Deleting down to nothing gives no warning and keeps the last sum.
    QTest::keyClicks(control<QLineEdit>(w.order, "Edit2"), QStringLiteral("25"));
    answers.messages.clear();
    // The first Backspace leaves "2" (sum 2 × 2200 = 4400), the second leaves the field empty;
    // neither warns, and the empty field keeps 4400 rather than resetting it.
    QTest::keyClick(control<QLineEdit>(w.order, "Edit2"), Qt::Key_Backspace);
    QTest::keyClick(control<QLineEdit>(w.order, "Edit2"), Qt::Key_Backspace);
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("4400"));

    // OK with a quantity still unfinished: said, kept as typed, nothing recorded.
    control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
    // "5," passes the per-keystroke check as a quantity still being typed, so nothing is said
    // until OK checks it as a finished whole number.
    control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("5,"));
    QVERIFY(answers.messages.isEmpty());
    control<QPushButton>(w.order, "BitBtn1")->click();
    QCOMPARE(answers.texts(),
             QStringList({QStringLiteral(
                 "«Саны» өрісіне жазылған «5,» 1-ден 999-ға дейінгі бүтін сан емес.")}));
    QCOMPARE(control<QLineEdit>(w.order, "Edit2")->text(), QStringLiteral("5,"));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 0);
    w.order.reject();
}

void OrdersTest::priceThatIsNoWholeNumber() {
    Session session({{1, QStringLiteral("Су"), QStringLiteral("Сусын"), QVariant(), 1},
                     {2, QStringLiteral("Қымбат"), QStringLiteral("Арнайы"), 9000000000000LL, 1}});
    auto& [folder, answers, w] = session;
    // Selects a main-grid row by finding the dish name in the grid's first column; indexOf gives
    // -1 for a name not listed, so only menu names may be passed.
    const auto select = [&](const QString& name) {
        control<QTableView>(w.main, "DBGrid1")
            ->selectRow(static_cast<int>(w.gridColumn(0).indexOf(name)));
    };
    select(QStringLiteral("Су"));  // no price
    QVERIFY(w.order.FormShow());
    // A null price shows as an empty field, not as 0.
    QCOMPARE(control<QLineEdit>(w.order, "Edit3")->text(), QString());
    control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("3"));
    // The quantity is valid; the message is the failed conversion of the empty price, and the sum
    // stays at 0.
    QCOMPARE(answers.texts(), QStringList({QStringLiteral("'' is not a valid integer value.")}));
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("0"));
    control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
    control<QPushButton>(w.order, "BitBtn1")->click();  // nothing without a price
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 0);
    w.order.reject();

    // Sums past 32 bits are exact.
    select(QStringLiteral("Қымбат"));
    QVERIFY(w.order.FormShow());
    control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("999"));
    // 9000000000000 × 999 = 8991000000000000, shown exactly, with no exponent or rounding.
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("8991000000000000"));
    w.order.reject();
    // Past 64 bits the order is refused, not wrapped round.
    folder.db().exec(QStringLiteral("update goods set PS = 100000000000000000 where Code = 2"));
    w.main.reopenList();
    select(QStringLiteral("Қымбат"));
    answers.messages.clear();
    QVERIFY(w.order.FormShow());
    control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("999"));
    // 100000000000000000 × 999 is about 9.99e19, past the signed 64-bit maximum of about 9.22e18,
    // so the operands are reported instead of a sum and the sum field stays 0.
    QCOMPARE(answers.texts(),
             QStringList({QStringLiteral("Сома тым үлкен: 999 x 100000000000000000.")}));
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("0"));
    w.order.reject();
}

void OrdersTest::okRecordsExactlyOneLine() {
    Session session({{7, QStringLiteral("Манты"), QStringLiteral("Қамыр"), 2000, 50}});
    auto& [folder, answers, w] = session;
    // A name with an apostrophe, double quotes, a backslash and a percent sign; it must come back
    // from the store unchanged.
    const QString waiter = QStringLiteral("Д'Артаньян \"Бек\" \\ 100%");
    whileModal(w.order, [&] {
        control<QPushButton>(w.order, "BitBtn1")->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Алдымен барлық өрістерді толтырыңыз."));
        control<QLineEdit>(w.order, "Edit1")->setText(waiter);
        control<QPushButton>(w.order, "BitBtn1")->click();  // still no quantity
        // Both clicks with an empty field gave a message and neither wrote a row.
        QCOMPARE(answers.messages.size(), 2);
        QTest::keyClicks(control<QLineEdit>(w.order, "Edit2"), QStringLiteral("3"));
        control<forms::DatePicker>(w.order, "dtp1")->setDate(QDate(2007, 5, 15));
        control<QPushButton>(w.order, "BitBtn1")->click();
        QVERIFY(!w.order.isVisible());
    });
    // Opens the order dialog modally; the whileModal body above runs inside it, so the checks
    // after this line see the finished state.
    w.main.action(QStringLiteral("order"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 1);
    store::Statement row(folder.db(),
                         QStringLiteral("select code, fio, kvo, sena, summ, dt from orders"));
    QVERIFY(row.step());
    QCOMPARE(row.column(0).toInt(), 7);
    QCOMPARE(row.column(1).toString(), waiter);
    QCOMPARE(row.column(2).toInt(), 3);
    QCOMPARE(row.column(3).toDouble(), 2000.0);
    // Price and sum are read as doubles: 3 × 2000 = 6000.
    QCOMPARE(row.column(4).toDouble(), 6000.0);
    // The picker's 15 May 2007 is stored as ISO text, independent of the Russian display format.
    QCOMPARE(row.column(5).toString(), QStringLiteral("2007-05-15"));
    row.run();

    // Cancel records nothing.
    whileModal(w.order, [&] {
        control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
        control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("2"));
        // Cancel with both fields filled still closes without writing, so the count stays at the
        // earlier single row.
        control<QPushButton>(w.order, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("order"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 1);
}

void OrdersTest::eachShowingStartsAfresh() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75},
                     {2, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5}});
    auto& [folder, answers, w] = session;
    QVERIFY(w.order.FormShow());
    control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
    control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("4"));
    control<forms::DatePicker>(w.order, "dtp1")->setDate(QDate(2020, 1, 1));
    w.order.reject();
    // Row 1 is Шай, so its price 300 and group appear, showing the dish fields are re-read on each
    // showing while the typed fields are cleared.
    control<QTableView>(w.main, "DBGrid1")->selectRow(1);
    QVERIFY(w.order.FormShow());
    QCOMPARE(control<QLineEdit>(w.order, "Edit1")->text(), QString());
    QCOMPARE(control<QLineEdit>(w.order, "Edit2")->text(), QString());
    QCOMPARE(control<QLineEdit>(w.order, "Edit3")->text(), QStringLiteral("300"));
    QCOMPARE(control<QLineEdit>(w.order, "Edit4")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLabel>(w.order, "Label6")->text(), QStringLiteral("Сусын"));
    QCOMPARE(control<forms::DatePicker>(w.order, "dtp1")->date(), QDate::currentDate());
    w.order.reject();
}

void OrdersTest::noDishNoOrder() {
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    // With no dishes the action refuses with a warning and never shows the dialog, so no
    // whileModal body is needed.
    w.main.action(QStringLiteral("order"))->trigger();
    QCOMPARE(answers.texts(), QStringList({QStringLiteral("Алдымен тағамды таңдаңыз.")}));
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Warning);
    QVERIFY(!w.order.isVisible());
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 0);
}

// Only orders with a waiter and a dish still on the menu are listed: the empty-waiter order and
// the one for code 9 are left out.
void OrdersTest::viewJoinsOrdersWithTheirDishes() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75},
                     {2, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5}});
    auto& [folder, answers, w] = session;
    folder.addOrder(1, QStringLiteral("Асан"), 2, 2200, QStringLiteral("2007-05-15"));
    // A price of 2.5 checks non-integer money: shown as "2,5", and 3 × 2.5 = 7.5 as "7,5".
    folder.addOrder(2, QStringLiteral("Айгүл"), 3, 2.5, QStringLiteral("2026-12-01"));
    folder.addOrder(2, QString(), 1, 300, QStringLiteral("2026-12-01"));  // no waiter
    folder.addOrder(9, QStringLiteral("Бауыржан"), 1, 100, QStringLiteral("2026-12-01"));
    w.orders.FormShow();
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 0), QStringList({"Асан", "Айгүл"}));
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 1), QStringList({"Палау", "Шай"}));
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 3), QStringList({"2200", "2,5"}));
    // Sums are price times quantity: 2 × 2200 = 4400 for the first row.
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 4), QStringList({"4400", "7,5"}));
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 5),
             QStringList({"15.05.2007", "01.12.2026"}));
    const QStringList titles = [&] {
        QStringList all;
        for (int c = 0; c < 6; ++c) {
            all.append(control<QTableView>(w.orders, "DBGrid1")
                           ->model()
                           ->headerData(c, Qt::Horizontal)
                           .toString());
        }
        return all;
    }();
    QCOMPARE(titles, QStringList({"Официанттың аты-жөні", "Тапсырысы", "Саны", "Бағасы", "Сомасы",
                                  "Уақыты"}));

    // Deleting a dish hides its orders, which stay in the store.
    folder.db().exec(QStringLiteral("delete from goods where Code = 1"));
    // Calling FormShow again reloads the grid, so the deletion shows without reopening the window.
    w.orders.FormShow();
    QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 0), QStringList({"Айгүл"}));
    // All four orders remain in the table, including the three the view now hides.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 4);
    QVERIFY(answers.messages.isEmpty());
}

void OrdersTest::viewSearchesByWaiterOrDish() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Шай тағамдары"), 2200, 75},
                     {2, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5}});
    auto& [folder, answers, w] = session;
    folder.addOrder(1, QStringLiteral("Асан"), 1, 2200, QStringLiteral("2026-12-01"));
    // Lower-case twin of Асан: the "Ас" search must not find it.
    folder.addOrder(2, QStringLiteral("асан"), 1, 300, QStringLiteral("2026-12-01"));
    folder.addOrder(2, QStringLiteral("Жан 100%"), 1, 300, QStringLiteral("2026-12-01"));
    // Shares "100" with "Жан 100%"; the "100%" search leaves it out, so the percent sign is
    // matched as a character, not as a wildcard.
    folder.addOrder(2, QStringLiteral("Жан 1000"), 1, 300, QStringLiteral("2026-12-01"));
    // Chooses the search field by radio button, runs it with BitBtn2, and returns the column
    // searched on: 0 for waiter, 1 for dish.
    auto search = [&](bool byWaiter, const QString& text) {
        (byWaiter ? control<QRadioButton>(w.orders, "RadioButton2")
                  : control<QRadioButton>(w.orders, "RadioButton1"))
            ->setChecked(true);
        control<QLineEdit>(w.orders, "Edit1")->setText(text);
        control<QPushButton>(w.orders, "BitBtn2")->click();
        return column(control<QTableView>(w.orders, "DBGrid1"), byWaiter ? 0 : 1);
    };
    w.orders.FormShow();
    QCOMPARE(search(true, QStringLiteral("Ас")), QStringList({"Асан"}));
    QCOMPARE(search(true, QStringLiteral("100%")), QStringList({"Жан 100%"}));
    QCOMPARE(search(true, QString()).size(), 4);
    // The three orders for dish 2 match; Палау does not, though its group contains the word.
    QCOMPARE(search(false, QStringLiteral("Шай")), QStringList({"Шай", "Шай", "Шай"}));
    QCOMPARE(search(false, QStringLiteral("тағам")), QStringList());  // the group is not searched
    QCOMPARE(search(false, QStringLiteral("'")), QStringList());
    QVERIFY(answers.messages.isEmpty());

    // Enter searches; Esc does not close the view.
    whileModal(w.orders, [&] {
        // The last search was by dish, so RadioButton1 stays checked and Edit1 keeps "'", yet the
        // new showing lists all four orders unfiltered.
        QCOMPARE(control<QRadioButton>(w.orders, "RadioButton1")->isChecked(),
                 true);  // kept across showings
        QCOMPARE(control<QLineEdit>(w.orders, "Edit1")->text(), QStringLiteral("'"));
        QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 0).size(),
                 4);  // every showing reloads
        control<QLineEdit>(w.orders, "Edit1")->setText(QStringLiteral("Пал"));
        QTest::keyClick(control<QLineEdit>(w.orders, "Edit1"), Qt::Key_Return);
        QCOMPARE(column(control<QTableView>(w.orders, "DBGrid1"), 1), QStringList({"Палау"}));
        // Escape in the search field must leave the view open; close() is what ends the modal loop
        // here.
        QTest::keyClick(control<QLineEdit>(w.orders, "Edit1"), Qt::Key_Escape);
        QVERIFY(w.orders.isVisible());
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    QVERIFY(!w.orders.isVisible());
}

void OrdersTest::draggedColumnsLastForTheRun() {
    Session session({{1, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75}});
    auto& [folder, answers, w] = session;
    folder.addOrder(1, QStringLiteral("Асан"), 1, 2200, QStringLiteral("2026-12-01"));
    whileModal(w.orders, [&] {
        QHeaderView* titles = control<QTableView>(w.orders, "DBGrid1")->horizontalHeader();
        // moveSection takes visual indices: the date, logical 5, becomes visual 0, so on reopening
        // logicalIndex(0) must be 5.
        titles->moveSection(5, 0);  // the date first
        // resizeSection takes a logical index, so column 1 is widened regardless of the move.
        titles->resizeSection(1, 250);
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    whileModal(w.orders, [&] {
        QHeaderView* titles = control<QTableView>(w.orders, "DBGrid1")->horizontalHeader();
        QCOMPARE(titles->logicalIndex(0), 5);
        QCOMPARE(titles->sectionSize(1), 250);
        // With dt moved to the front, the grid order starts dt, fio, as the next two checks
        // expect.
        const QList<store::Column> order = w.orders.DataSource1->columnsInGridOrder();
        QCOMPARE(order.first().field, QStringLiteral("dt"));
        QCOMPARE(order[1].field, QStringLiteral("fio"));
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
}

void OrdersTest::viewLoadsOncePerShowing() {
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    // Dropped after the windows are shown, so the view first meets the missing table when it is
    // opened.
    folder.db().exec(QStringLiteral("drop table orders"));  // under the running program
    whileModal(w.orders, [&] {
        QCOMPARE(answers.texts(), QStringList({QStringLiteral("no such table: orders.")}));
        QCOMPARE(control<QTableView>(w.orders, "DBGrid1")->model()->rowCount(), 0);
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    // Still one message after the view closed: the error was reported once for the single showing.
    QCOMPARE(answers.messages.size(), 1);
}

// Ctrl+End on 200 000 orders shows the statement's last rows, read from the end before the
// count is known; Page Up reads on from there; learning the count leaves the grid on them.
// The grid holds only the rows it shows; its own scroll bar stands for the whole result.
void OrdersTest::ctrlEndShowsTheLastRowsAtOnce() {
    Session session;
    auto& [folder, answers, w] = session;
    // Enough rows that reading the whole result first would be noticeable; right after FormShow
    // the count is still unknown.
    folder.addManyOrders(200000);
    w.show();
    w.orders.show();
    w.orders.FormShow();
    QTableView* grid = control<QTableView>(w.orders, "DBGrid1");
    const store::Query& query = w.orders.Query1;
    QVERIFY(!query.countKnown());
    // The full result of the view's own statement, read separately as the reference for every
    // shown cell and for the final count.
    const QList<QVariantList> all = folder.statementRows(query.sql(), query.params(), {5});
    const int rows = static_cast<int>(all.size());
    const auto* bar = grid->findChild<QScrollBar*>(QStringLiteral("resultScrollBar"));
    QVERIFY(bar);
    // The grid's rows are the statement's from first on, and the current one is marked.
    auto shownFrom = [&](int first) {
        const QAbstractItemModel* model = grid->model();
        QVERIFY(model->rowCount() > 10);
        QCOMPARE(bar->value(), first + query.recordCount() - rows);
        QCOMPARE(grid->currentIndex().row(), query.currentRow() - bar->value());
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < 6; ++c) {
                QCOMPARE(model->index(r, c).data().toString(), store::plainText(all[first + r][c]));
            }
        }
    };
    // The number of rows the grid holds at once; the last screenful starts at rows - window.
    const int window = w.orders.DataSource1->windowRows();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End makes the last record current before the count is known; the current grid row is
    // then (recordCount - 1) - (recordCount - window) = window - 1, the bottom row.
    QCOMPARE(query.currentRow(), query.recordCount() - 1);
    QCOMPARE(bar->value(), bar->maximum());
    shownFrom(rows - window);
    QTest::keyClick(grid, Qt::Key_PageUp);
    QTest::keyClick(grid, Qt::Key_Up);
    // Page Up then Up leave the first shown row two earlier than at the end.
    shownFrom(rows - window - 2);
    // The count finishes in the background; up to 20 seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(query.countKnown(), 20000);
    QCOMPARE(query.recordCount(), rows);
    // Once the count is known, recordCount equals rows, so the bar value is exactly first and the
    // grid has stayed on the same rows.
    shownFrom(rows - window - 2);
    QCOMPARE(bar->maximum(), rows - window);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    shownFrom(0);
    QCOMPARE(grid->model()->rowCount(), window);  // no more rows than it shows
    // Reported whole: one table row per result row, the last one's cells as the store holds them.
    control<QPushButton>(w.orders, "BitBtn1")->click();
    QFile written(folder.path() + QStringLiteral("/current.xls"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    // split leaves an empty piece after the final newline, hence size() - 1; the total is 3 + 6 +
    // 1 lines before the rows, 8 per row, and 1 after.
    QCOMPARE(lines.size() - 1, 3 + 6 + 1 + rows * 8 + 1);
    for (const int column : {1, 2, 5}) {  // the dish, the quantity, the date
        // With eight lines per row and one line after them, the last row's cell c sits at size() -
        // 9 + c, which holds when each row has one line before its six cells.
        QCOMPARE(lines[lines.size() - 9 + column].trimmed(),
                 "<td>" + store::plainText(all.last()[column]).toUtf8() + "</td>");
    }
    w.orders.hide();
    QVERIFY(answers.messages.isEmpty());
}

void OrdersTest::oneConnectionForTheWholeRun() {
    Session session;
    auto& [folder, answers, w] = session;
    folder.addDish(1, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75);
    folder.addDish(2, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5);
    folder.addOrder(1, QStringLiteral("Асан"), 2, 3500, QStringLiteral("2026-12-01"));
    // Taken after the data is prepared, so only connections the windows open are counted.
    const int opensBefore = store::connectionsOpened();
    w.show();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("а"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    // Sorts the main grid by logical column 2, as a title click would.
    w.main.DBGrid1TitleClick(2);
    for (int row = 0; row < control<QTableView>(w.main, "DBGrid1")->model()->rowCount(); ++row) {
        control<QTableView>(w.main, "DBGrid1")
            ->selectRow(row);  // each dish's picture and description read
    }
    whileModal(w.orders, [&] {
        control<QPushButton>(w.orders, "BitBtn2")->click();
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    // Hiding the view must close its query.
    QVERIFY(!w.orders.Query1.isOpen());  // the hidden view lets its rows go
    // The editor is opened and cancelled only so its use of the store is counted.
    whileModal(w.editor, [&] { w.editor.reject(); });
    w.main.action(QStringLiteral("add"))->trigger();
    whileModal(w.order, [&] {
        control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Бек"));
        control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("1"));
        control<QPushButton>(w.order, "BitBtn1")->click();
    });
    w.main.action(QStringLiteral("order"))->trigger();
    QVERIFY2(answers.messages.size() == 1, qPrintable(answers.texts().join(u'|')));  // the count
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 2);
    // Search, sort, dish details, the orders view, the editor and the order dialog together opened
    // exactly one connection.
    QCOMPARE(store::connectionsOpened() - opensBefore, 1);
}

// Another copy of the program changes the menu while the order dialog is open: the order is
// written only for the dish the dialog showed, at the price the menu holds when it is written.
void OrdersTest::ordersAreForTheDishAsItIsNow_data() {
    QTest::addColumn<QString>("before");    // SQL run before the main window opens
    QTest::addColumn<QString>("during");    // SQL run by "another copy" while the dialog is open
    QTest::addColumn<QString>("said");      // the start of the message, empty for none
    QTest::addColumn<QString>("recorded");  // "sena summ" of the order written, if any
    const QString gone = QStringLiteral("Бұл тағам мәзірде енді жоқ");
    // Nothing changes: no message, and 2200 with 2 × 2200 = 4400 is recorded.
    QTest::newRow("unchanged") << ""
                               << ""
                               << ""
                               << "2200 4400";
    QTest::newRow("deleted") << ""
                             << "delete from goods where Code = 1" << gone << "";
    QTest::newRow("replaced under the same code")
        << ""
        << "update goods set Nm = 'Лағман' where Code = 1" << gone << "";
    // The raised price is reported and the sum recomputed; the second OK records 2500 and 2 × 2500
    // = 5000.
    QTest::newRow("price raised") << ""
                                  << "update goods set PS = 2500 where Code = 1"
                                  << "Тағамның бағасы өзгерді: бұрын 2200 еді, енді 2500. Сомасы "
                                     "қайта есептелді: 5000."
                                  << "2500 5000";
    // The name is replaced by raw bytes cast to text before the windows open; the order must still
    // be recorded with no message.
    QTest::newRow("name from an 8-bit base")
        << "update goods set Nm = cast(x'cff0eef1f2ee' as text) where Code = 1"
        << ""
        << ""
        << "2200 4400";
}

void OrdersTest::ordersAreForTheDishAsItIsNow() {
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QString, said);
    QFETCH(QString, recorded);
    Session session;
    auto& [folder, answers, w] = session;
    folder.addDish(1, QStringLiteral("Палау"), QStringLiteral("Күріш"), 2200, 75);
    if (!before.isEmpty()) {
        folder.db().exec(before);
    }
    w.show();
    whileModal(w.order, [&] {
        // Applied while the dialog is already showing the dish, standing for another copy of the
        // program.
        if (!during.isEmpty()) {
            folder.db().exec(during);
        }
        control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
        control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("2"));
        control<QPushButton>(w.order, "BitBtn1")->click();
        // A refused first OK must write nothing and keep the dialog open; the second click records
        // at the new price or, for a vanished dish, is refused again.
        if (!said.isEmpty()) {
            QVERIFY2(answers.lastText().startsWith(said), qPrintable(answers.lastText()));
            QVERIFY(w.order.isVisible());
            QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(), 0);
            control<QPushButton>(w.order, "BitBtn1")->click();  // OK again: at the price now shown
        }
        QCOMPARE(w.order.isVisible(), recorded.isEmpty());
    });
    w.main.action(QStringLiteral("order"))->trigger();
    // group_concat over no rows gives null, which converts to the empty string an empty "recorded"
    // expects; removing ".0" turns stored reals such as "2200.0 4400.0" into "2200 4400".
    QCOMPARE(folder.scalar(QStringLiteral("select group_concat(sena || ' ' || summ) from orders"))
                 .toString()
                 .remove(QStringLiteral(".0")),
             recorded);
}

void OrdersTest::fullDiskIsSaidAndNothingIsLost() {
    QTemporaryDir mount;
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                    QStringLiteral("-o"), QStringLiteral("size=2m"),
                                                    QStringLiteral("tmpfs"), mount.path()}) != 0) {
        QSKIP("a small full disk (tmpfs) needs the superuser");
    }
    // Unmounted however the test ends.
    const auto unmount = qScopeGuard([&] {
        store::forgetConnections();
        store::setProgramFolder(QString());
        QProcess::execute(QStringLiteral("umount"), {mount.path()});
    });
    QDir(mount.path()).mkpath(QStringLiteral("base"));
    store::Database::create(mount.path() + QStringLiteral("/base/orvelin.db"))
        ->exec(QStringLiteral("insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) values (1, "
                              "'Шай', 'Сусын', 4, 100, 5, 'Қара шай')"));
    const QString filler = mount.path() + QStringLiteral("/filler");
    {
        store::setProgramFolder(mount.path());
        ScriptedDesktop answers;
        Windows w;
        w.show();  // the program is running when the disk fills up
        {
            QFile fill(filler);  // the rest of the disk taken by another program
            QVERIFY(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Writes 4096-byte blocks until a write is short or a flush fails, leaving almost no
            // free space.
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        }
        int tries = 0;
        bool refused = false;
        // Each pass takes one order with a 300-character name so the store must grow; the
        // post-increment makes tries count attempts, at most 200.
        while (!refused && tries++ < 200) {  // until the log cannot grow
            whileModal(w.order, [&] {
                control<QLineEdit>(w.order, "Edit1")->setText(QString(300, QChar(0x04D9)));
                control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("1"));
                control<QPushButton>(w.order, "BitBtn1")->click();
                refused = w.order.isVisible();
            });
            w.main.action(QStringLiteral("order"))->trigger();
        }
        QVERIFY2(refused, qPrintable(answers.texts().join(u'|')));
        QVERIFY2(answers.lastText().contains(
                     QStringLiteral("%1/base/orvelin.db базасы тұрған дискіде бос "
                                    "орын қалмады; ештеңе жазылмады")
                         .arg(mount.path())),
                 qPrintable(answers.lastText()));
        // Only the last attempt was refused: three accepted orders then a refusal leave tries at 4
        // and recorded at 3.
        const int recorded = tries - 1;
        // Room again: the next order goes in, and every acknowledged one is there.
        QFile::remove(filler);
        whileModal(w.order, [&] {
            control<QLineEdit>(w.order, "Edit1")->setText(QStringLiteral("Асан"));
            control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("1"));
            control<QPushButton>(w.order, "BitBtn1")->click();
            QVERIFY(!w.order.isVisible());
        });
        w.main.action(QStringLiteral("order"))->trigger();
        // Counted through a fresh connection to the base folder on the tmpfs.
        auto db = store::connectionFor(mount.path() + QStringLiteral("/base"));
        store::Statement count(*db, QStringLiteral("select count(*) from orders"));
        QVERIFY(count.step());
        // Every acknowledged order plus the one taken after space was freed; none was lost while
        // the disk was full.
        QCOMPARE(count.column(0).toInt(), recorded + 1);
        count.run();
        store::forgetConnections();
    }
}

// The waiter's box offers the names of the orders, the most recent first, matching Kazakh
// letters typed as Russian ones; such a name, or an order dated past tomorrow, is asked about.
void OrdersTest::waitersArePickedNotRetyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QList<bool>>("said");  // the answers to the questions, in order
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("stored");  // empty: nothing written, the dialog stays
    const QString aigul = QStringLiteral("Айгүл");
    QTest::newRow("known name") << aigul << 0 << QList<bool>() << QStringList{aigul} << aigul;
    // Distinct names ordered by their latest order: Асан (12-05), Айгүл (12-01), then Нұрлан Қали
    // (11-20, ahead of its older 10-01 order); the lone "а" is stored as typed with no question.
    QTest::newRow("most recent first")
        << QStringLiteral("а") << 0 << QList<bool>()
        << QStringList{QStringLiteral("Асан"), aigul, QStringLiteral("Нұрлан Қали")}
        << QStringLiteral("а");
    QTest::newRow("Russian letters, Yes")
        << QStringLiteral("айгул") << 0 << QList<bool>{true} << QStringList{aigul} << aigul;
    // No to the question keeps the typed spelling instead of the offered one.
    QTest::newRow("Russian letters, No") << QStringLiteral("айгул") << 0 << QList<bool>{false}
                                         << QStringList{aigul} << QStringLiteral("айгул");
    QTest::newRow("case and two letters, Yes")
        << QStringLiteral("НУРЛАН кали") << 0 << QList<bool>{true}
        << QStringList{QStringLiteral("Нұрлан Қали")} << QStringLiteral("Нұрлан Қали");
    // One day ahead is taken with no question; two days ahead asks, and No keeps the dialog open
    // with nothing written.
    QTest::newRow("tomorrow") << QStringLiteral("Асан") << 1 << QList<bool>()
                              << QStringList{QStringLiteral("Асан")} << QStringLiteral("Асан");
    QTest::newRow("two days ahead, Yes")
        << QStringLiteral("Асан") << 2 << QList<bool>{true} << QStringList{QStringLiteral("Асан")}
        << QStringLiteral("Асан");
    QTest::newRow("two days ahead, No") << QStringLiteral("Асан") << 2 << QList<bool>{false}
                                        << QStringList{QStringLiteral("Асан")} << QString();
    QTest::newRow("near name and a late date")
        << QStringLiteral("асан") << 30 << QList<bool>{true, true}
        << QStringList{QStringLiteral("Асан")} << QStringLiteral("Асан");
}

void OrdersTest::waitersArePickedNotRetyped() {
    QFETCH(QString, typed);
    QFETCH(int, daysAhead);
    QFETCH(QList<bool>, said);
    QFETCH(QStringList, offered);
    QFETCH(QString, stored);
    Session session;
    auto& [folder, answers, w] = session;
    addMenu(folder, {{7, QStringLiteral("Манты"), QStringLiteral("Қамыр"), 2000, 50}});
    folder.addOrder(7, QStringLiteral("Нұрлан Қали"), 1, 2000, QStringLiteral("2026-11-20"));
    folder.addOrder(7, QStringLiteral("Айгүл"), 1, 2000, QStringLiteral("2026-12-01"));
    folder.addOrder(7, QStringLiteral("Асан"), 1, 2000, QStringLiteral("2026-12-05"));
    folder.addOrder(7, QStringLiteral("Нұрлан Қали"), 1, 2000, QStringLiteral("2026-10-01"));
    w.show();
    const QDate date = QDate::currentDate().addDays(daysAhead);
    whileModal(w.order, [&] {
        auto* waiter = control<QLineEdit>(w.order, "Edit1");
        // setCompletionPrefix filters the completer's model as typing would, so completionModel
        // lists what the user would be offered.
        waiter->completer()->setCompletionPrefix(typed);
        const QAbstractItemModel* completions = waiter->completer()->completionModel();
        QStringList names;
        for (int row = 0; row < completions->rowCount(); ++row) {
            names.append(completions->index(row, 0).data().toString());
        }
        QCOMPARE(names, offered);
        waiter->setText(typed);
        QTest::keyClicks(control<QLineEdit>(w.order, "Edit2"), QStringLiteral("2"));
        control<forms::DatePicker>(w.order, "dtp1")->setDate(date);
        // The scripted answers go, in order, to the questions the dialog asks; the size check
        // below shows exactly that many were asked.
        answers.answers = said;
        control<QPushButton>(w.order, "BitBtn1")->click();
        QCOMPARE(answers.questions.size(), said.size());
        QCOMPARE(w.order.isVisible(), stored.isEmpty());
    });
    w.main.action(QStringLiteral("order"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // The four seeded orders, plus one when something was stored.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from orders")).toInt(),
             stored.isEmpty() ? 4 : 5);
    if (!stored.isEmpty()) {
        // The new order is found by the date set in the dialog, stored as ISO text.
        QCOMPARE(folder.scalar(QStringLiteral("select fio from orders where dt = ?"),
                               {date.toString(Qt::ISODate)}),
                 QVariant(stored));
    }
}

QTEST_MAIN(OrdersTest)
#include "tst_orders.moc"
