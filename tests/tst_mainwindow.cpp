/*
 * Drives the main window as a user would and checks what it shows and asks. Each test builds a
 * Session and unpacks it into the data folder, the scripted desktop and the windows. The scripted
 * desktop stands in for message boxes and questions: it records every box and question text, and
 * takes replies queued in answers.answers. Widgets are found by object name through control<T>,
 * and the list is read back through gridColumn. Data-driven tests run once per row of their _data
 * slot, and the damaged-base cases also corrupt files on disk before the window shows.
 */
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "forms/dailybackup.h"
#include "forms/picturebox.h"
#include "rules/backups.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/datafolder.h"
#include "store/statements.h"
#include "tests/support.h"
#include "ui/messages.h"

// The main window as a user meets it: start-up, the layout rules, searching, sorting,
// deleting, and the question before the program ends.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startShowsTheMenuSortedByName();
    void emptyMenu();
    // QtTest runs every private slot as a test; a slot with a matching _data slot runs once per
    // row added there, each row's values read back with QFETCH.
    void missingOrDamagedBaseStillShowsTheWindow_data();
    void missingOrDamagedBaseStillShowsTheWindow();
    void layoutFollowsTheWindowSize();
    void closingAsksFirst();
    void dailyCopyAndRestoreFromTheMenu();
    void errorBoxEndsInAFullStop_data();
    void errorBoxEndsInAFullStop();
    void commandsAndToolbar();
    void searchByName();
    void searchByPriceAndTime();
    void emptyOrBadSearchText();
    void titleClicksSort();
    void searchAndSortKeepEachOther();
    void deleteAsksAndTakesEveryDishOfThatName();
    void failedDeleteKeepsTheListWorking();
    void keysReachTheirCommands();
    void damagedBaseIsSaidAndNeverWritten();
    void readOnlyBaseIsReadAndNeverWritten();
    void currentDishStaysInView_data();
    void currentDishStaysInView();
};

// Also checks that the picture and description follow the current row as it moves.
void MainWindowTest::startShowsTheMenuSortedByName() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(w.main.windowTitle(), QStringLiteral("Орвелин - мәліметтер қоры"));
    // The Kazakh alphabet's order: Қ comes right after К, long before Ш.
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Бауырсақ"), QStringLiteral("Бесбармақ"),
                                           QStringLiteral("Қуырдақ"), QStringLiteral("Шай")}));
    // Column 2 holds the prices, still in name order, so the first price is Бауырсақ's and the
    // last is Шай's.
    QCOMPARE(w.gridColumn(2), QStringList({"90", "3500", "2800", "100"}));
    // Panel 0 counts the dishes listed; panel 1 starts at zero because no search has run yet.
    QCOMPARE(w.main.statusText(0), QStringLiteral("Барлығы: 4"));
    QCOMPARE(w.main.statusText(1), QStringLiteral("Сұрау бойынша табылды: 0"));

    // The first dish's picture and description, then those of whichever row becomes current.
    QCOMPARE(control<QPlainTextEdit>(w.main, "DBMemo1")->toPlainText(),
             QStringLiteral("Майға қуырылған"));
    // The first row is current as soon as the window shows, so its picture is loaded without any
    // selection.
    QCOMPARE(control<forms::PictureBox>(w.main, "DBImage1")->pixmap().size(), QSize(8, 8));
    control<QTableView>(w.main, "DBGrid1")->selectRow(1);
    // Selecting a grid row moves Query1 with it, which is what the description and picture are
    // read from.
    QCOMPARE(w.main.Query1->fieldByName(QStringLiteral("Code")).asInteger(), 1);
    QCOMPARE(control<QPlainTextEdit>(w.main, "DBMemo1")->toPlainText(),
             QStringLiteral("Жылқы етінен"));
    QCOMPARE(control<forms::PictureBox>(w.main, "DBImage1")->pixmap().size(), QSize(20, 10));
    control<QTableView>(w.main, "DBGrid1")->selectRow(2);
    QCOMPARE(control<QPlainTextEdit>(w.main, "DBMemo1")->toPlainText(),
             QStringLiteral("Қой етінен"));
    // A dish without a picture leaves the picture box empty rather than showing the previous one.
    QVERIFY(control<forms::PictureBox>(w.main, "DBImage1")->pixmap().isNull());
    // Accepts no focused widget at all as well as focus on the grid.
    QVERIFY(control<QTableView>(w.main, "DBGrid1")->hasFocus() || !QApplication::focusWidget());
}

void MainWindowTest::emptyMenu() {
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    QCOMPARE(control<QTableView>(w.main, "DBGrid1")->model()->rowCount(), 0);
    QCOMPARE(w.main.statusText(0), QStringLiteral("Барлығы: 0"));
    QVERIFY(answers.messages.isEmpty());
}

// Each row names a way to spoil the base and a piece of the one error text that must result.
void MainWindowTest::missingOrDamagedBaseStillShowsTheWindow_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("no base folder") << "folder"
                                    << "unable to open database file: ";
    QTest::newRow("garbage file") << "garbage"
                                  << "file is not a database: /";
    // The empty file must keep its zero size, which the end of the test checks.
    QTest::newRow("empty file, never rewritten") << "empty"
                                                 << "Базаның файлы бос (0 байт): ";
    QTest::newRow("no dish table") << "table"
                                   << "базасы ашылмады: онда goods кестесі жоқ.";
}

// Whatever the damage, the window still shows, exactly one error is reported, and the list stays
// empty.
void MainWindowTest::missingOrDamagedBaseStillShowsTheWindow() {
    QFETCH(QString, damage);
    QFETCH(QString, message);
    // Only the no-table case passes true to the Session.
    Session session(damage == QLatin1String("table"));
    auto& [folder, answers, w] = session;
    if (damage == QLatin1String("table")) {
        // Both tables are dropped through the folder's own connection, before the window opens the
        // base.
        folder.db().exec(QStringLiteral("drop table pictures; drop table goods"));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(writeFile(store::databasePath(folder.dataFolder()), {}));
    } else if (damage == QLatin1String("garbage")) {
        // The embedded \0 would cut a C-string copy short; sizeof counts every byte, including the
        // final null, so the whole array goes into the file.
        static const char garbage[] = "SQLite format 2\0 this is no database";
        QVERIFY(writeFile(store::databasePath(folder.dataFolder()),
                          QByteArray(garbage, sizeof garbage)));
    }
    w.show();
    QVERIFY(w.main.isVisible());
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Error);
    QCOMPARE(answers.messages[0].caption, QStringLiteral("orvelin"));
    // On failure the actual text is printed, so a changed wording is easy to spot.
    QVERIFY2(answers.lastText().contains(message), qPrintable(answers.lastText()));
    QVERIFY(answers.lastText().endsWith(QLatin1Char('.')));
    QCOMPARE(control<QTableView>(w.main, "DBGrid1")->model()->rowCount(), 0);
    QCOMPARE(w.main.statusText(0), QStringLiteral("Барлық мәліметтер: 150"));
    // The commands that need a dish say so instead of failing.
    w.main.action(QStringLiteral("change"))->trigger();
    QCOMPARE(answers.lastText(), QStringLiteral("Өзгертетін тағам табылмады."));
    // Delete with no dish also reports itself, which is why the message count reaches two.
    w.main.action(QStringLiteral("delete"))->trigger();
    QCOMPARE(answers.messages.size(), 2);
    if (damage == QLatin1String("empty")) {
        QCOMPARE(QFileInfo(store::databasePath(folder.dataFolder())).size(), 0);
    }
}

void MainWindowTest::layoutFollowsTheWindowSize() {
    // The expected widths match half of (width - 235), with halves rounded away from zero: 695
    // gives 460 / 2 = 230, 696 gives 461 / 2 = 230.5 → 231, and 234 gives -1 / 2 = -0.5 → -1.
    QCOMPARE(mainLayoutFor(695, 480).nameColumnWidth, 230);
    QCOMPARE(mainLayoutFor(696, 480).nameColumnWidth, 231);
    QCOMPARE(mainLayoutFor(236, 480).nameColumnWidth, 1);  // (201 - 200) / 2 rounds up
    QCOMPARE(mainLayoutFor(234, 480).nameColumnWidth, -1);
    QCOMPARE(mainLayoutFor(695, 480).panelWidth, 228);  // 685 / 3 = 228.33
    QCOMPARE(mainLayoutFor(696, 480).panelWidth, 229);  // 686 / 3 = 228.67

    // Second half: a real window at the two outer widths must place its controls by the same
    // rules.
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    // resize sets the client width, so the frame's extra width is taken off to land on an outer
    // width of exactly 695 or 696.
    const int frame = w.main.frameGeometry().width() - w.main.width();
    for (int width : {695, 696}) {
        w.main.resize(width - frame, 500);
        // The window manager may apply the resize late, so the outer width is polled until it
        // matches.
        QTRY_COMPARE(w.main.frameGeometry().width(), width);
        const int W = w.main.frameGeometry().width();
        const int H = w.main.frameGeometry().height();
        const int nameWidth = width == 695 ? 230 : 231;
        QCOMPARE(control<QTableView>(w.main, "DBGrid1")->columnWidth(0), nameWidth);
        QCOMPARE(control<QTableView>(w.main, "DBGrid1")->columnWidth(1), nameWidth);
        // The price and time columns keep fixed widths; only the two text columns follow the
        // window.
        QCOMPARE(control<QTableView>(w.main, "DBGrid1")->columnWidth(2), 57);
        QCOMPARE(control<QTableView>(w.main, "DBGrid1")->columnWidth(3), 101);
        QCOMPARE(control<QTableView>(w.main, "DBGrid1")->geometry(),
                 QRect(8, 112, W - 35, H - 325));
        QCOMPARE(control<forms::PictureBox>(w.main, "DBImage1")->geometry(),
                 QRect(8, H - 200, 281, 121));
        QCOMPARE(control<QPlainTextEdit>(w.main, "DBMemo1")->geometry(),
                 QRect(312, H - 200, 361, 121));
        // The third status panel gets a third of the outer width less 10, rounded to the nearest
        // pixel.
        QCOMPARE(w.main.StatusPanels[2]->width(), qRound((W - 10) / 3.0));
        QCOMPARE(control<QLineEdit>(w.main, "Edit1")->geometry(), QRect(8, 56, 321, 21));
    }
    // Too small a window: nothing breaks, sizes stop at zero.
    w.main.resize(200, 300);
    // Polled, because the shrink may reach the layout after an event loop pass.
    QTRY_COMPARE(control<QTableView>(w.main, "DBGrid1")->height(), 0);
}

// A refused close must leave the window, the search text and the list exactly as they were.
void MainWindowTest::closingAsksFirst() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("нан"));
    // One scripted "no" for the close question.
    answers.answers = {false};
    QVERIFY(!w.main.close());
    // A question is recorded as kind|caption|text.
    QCOMPARE(
        answers.questions,
        QStringList({QStringLiteral("plain|Орвелин мәліметтер қоры|Программадан шығасыз ба?")}));
    QVERIFY(w.main.isVisible());
    QCOMPARE(control<QLineEdit>(w.main, "Edit1")->text(), QStringLiteral("нан"));
    QCOMPARE(control<QTableView>(w.main, "DBGrid1")->model()->rowCount(), 4);

    answers.answers = {true};
    // The exit command goes through the same question, so a "yes" hides the window and the
    // question count reaches two.
    w.main.action(QStringLiteral("exit"))->trigger();
    QVERIFY(!w.main.isVisible());
    QCOMPARE(answers.questions.size(), 2);
}

// A full stop is added unless the text already ends in a full stop, "!", a space, ")" or "-";
// colons, slashes and letters get one, and empty text becomes just ".".
void MainWindowTest::errorBoxEndsInAFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "no such table: goods"
                           << "no such table: goods.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("space") << "trailing "
                           << "trailing ";
    QTest::newRow("closing bracket") << "(x)"
                                     << "(x)";
    QTest::newRow("hyphen") << "a -"
                            << "a -";
    QTest::newRow("colon is after the full stop") << "reason:"
                                                  << "reason:.";
    QTest::newRow("slash") << "a/b/"
                           << "a/b/.";
    QTest::newRow("cyrillic") << "қате"
                              << "қате.";
    QTest::newRow("empty") << ""
                           << ".";
}

void MainWindowTest::errorBoxEndsInAFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // A scripted desktop made on its own catches the box that ui::errorBox shows, with no window
    // at all.
    ScriptedDesktop answers;
    ui::errorBox(text);
    QCOMPARE(answers.lastText(), shown);
    QCOMPARE(answers.messages[0].caption, QStringLiteral("orvelin"));
}

// Checks the menu bar titles in order, every named command's text, key, icon and hint, and the
// toolbar's order with separators.
void MainWindowTest::commandsAndToolbar() {
    Session session;
    auto& [folder, answers, w] = session;
    const QStringList menus = [&] {
        QStringList titles;
        for (QAction* menu : w.main.menuBar()->actions()) {
            titles.append(menu->text());
        }
        return titles;
    }();
    QCOMPARE(menus, QStringList({"Файл", "Мәліметтер", "Сервис", "Есеп", "Көмек"}));
    // A null hint means the tooltip is not compared; only exit uses that.
    struct Expected {
        const char* name;
        const char* text;
        QKeySequence key;
        const char* hint;
    };
    const Expected expected[] = {
        {"save", "Сақтау", QKeySequence("Ctrl+S"), "Сақтау"},
        {"print", "Баспаға шығару", QKeySequence("Ctrl+P"), "Баспаға шығару"},
        {"exit", "Шығу", QKeySequence("Alt+F4"), nullptr},
        {"orders", "Тапсырыстар", QKeySequence("Ctrl+K"), "Тапсырыстар кестесі"},
        {"add", "Жаңадан қосу", QKeySequence("Ctrl+A"), "Жаңадан қосу"},
        {"change", "Мәліметті өзгерту", QKeySequence("Ctrl+Ins"), "Мәліметті өзгерту"},
        {"delete", "Тағамды өшіру", QKeySequence("Ctrl+Del"), "Мәліметті өшіру"},
        {"order", "Тапсырыс беру", QKeySequence("Ctrl+T"), "Тапсырыс беру"},
        {"report", "Менюді шығару", QKeySequence("F3"), "Веб-парақ түріндегі есеп"},
        {"about", "Программа туралы ...", QKeySequence("F1"), "Программа туралы ..."},
    };
    for (const Expected& e : expected) {
        QAction* action = w.main.action(QString::fromLatin1(e.name));
        QVERIFY2(action, e.name);
        QCOMPARE(action->text(), QString::fromUtf8(e.text));
        QCOMPARE(action->shortcut(), e.key);
        // Every command must be enabled and carry an icon, whether or not it is on the toolbar.
        QVERIFY(action->isEnabled());
        QVERIFY(!action->icon().isNull());
        if (e.hint) {
            QCOMPARE(action->toolTip(), QString::fromUtf8(e.hint));
        }
    }
    QStringList toolbar;
    for (QAction* action : control<QToolBar>(w.main, "ToolBar1")->actions()) {
        // Separators are written as "|" so the whole toolbar compares as one list; exit is not on
        // it.
        toolbar.append(action->isSeparator() ? QStringLiteral("|") : action->objectName());
    }
    QCOMPARE(toolbar, QStringList({"save", "print", "|", "orders", "|", "add", "change", "delete",
                                   "|", "order", "|", "report", "|", "about"}));
}

void MainWindowTest::searchByName() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;

    // Empty text: every dish with a name, the one with time 0 included.
    control<QPushButton>(w.main, "BitBtn1")->click();
    // Five rows while the total stays four: an empty name search also lists the dish with time 0,
    // which the normal list hides.
    QCOMPARE(w.gridColumn(0).size(), 5);
    QCOMPARE(answers.lastText(), QStringLiteral("Сіздің сұрауыңыз бойынша 5 нәтиже табылды !!!"));
    QCOMPARE(answers.messages.last().kind, ui::MessageKind::Information);
    // After a search, panel 1 reports the found count under a different wording than at start-up.
    QCOMPARE(w.main.statusText(1), QStringLiteral("Табылған нәтиже: 5"));
    QCOMPARE(w.main.statusText(0), QStringLiteral("Барлығы: 4"));

    // Lower-case Kazakh text finds the capitalised name.
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("қуыр"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Қуырдақ")}));
    // Upper-case text finds a lower-case word in the middle of a name, so matching ignores case
    // both ways.
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("НАН"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Таба нан")}));
    // A "%" matches only a literal percent sign and finds nothing, instead of acting as a wildcard
    // for every name.
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("%"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    QCOMPARE(w.gridColumn(0), QStringList());
    QCOMPARE(answers.lastText(), QStringLiteral("Сіздің сұрауыңыз бойынша 0 нәтиже табылды !!!"));
}

// The radio buttons choose the searched field, and panel 2 names it after each click.
void MainWindowTest::searchByPriceAndTime() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    control<QRadioButton>(w.main, "RadioButton2")->click();
    QCOMPARE(w.main.statusText(2), QStringLiteral("Таңдау өрісі: бағасы бойынша"));
    // Types the text, presses the search button and returns the names then listed.
    auto search = [&](const QString& text) {
        control<QLineEdit>(w.main, "Edit1")->setText(text);
        control<QPushButton>(w.main, "BitBtn1")->click();
        return w.gridColumn(0);
    };
    // What each text finds is tst_rules' (searches); here each field's button reaches the list.
    QCOMPARE(search(QStringLiteral(">=2800")).size(), 2);
    QCOMPARE(w.main.statusText(1), QStringLiteral("Табылған нәтиже: 2"));

    control<QRadioButton>(w.main, "RadioButton3")->click();
    QCOMPARE(w.main.statusText(2), QStringLiteral("Таңдау өрісі: жасы бойынша"));
    // On the time field, "<=0" finds just the time-0 dish the normal list leaves out.
    QCOMPARE(search(QStringLiteral("<=0")), QStringList({QStringLiteral("Таба нан")}));
    control<QRadioButton>(w.main, "RadioButton1")->click();
    QCOMPARE(w.main.statusText(2), QStringLiteral("Таңдау өрісі: аты бойынша"));
}

// An empty text is only refused with a prompt; a text that is not a comparison closes the list.
void MainWindowTest::emptyOrBadSearchText() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    control<QRadioButton>(w.main, "RadioButton3")->click();
    // Empty text is searched on the time field, where it is refused rather than listing everything
    // as it does for names.
    const QStringList shownBefore = w.gridColumn(0);
    control<QPushButton>(w.main, "BitBtn1")->click();
    QCOMPARE(answers.texts(), QStringList({QStringLiteral("Алдымен сөзді енгізіңіз.")}));
    // The refusal leaves the list, the open query and panel 1 untouched.
    QCOMPARE(w.gridColumn(0), shownBefore);
    QVERIFY(w.main.Query1->isOpen());
    QCOMPARE(w.gridColumn(0).size(), 4);
    QCOMPARE(w.main.statusText(1), QStringLiteral("Сұрау бойынша табылды: 0"));

    // Not a comparison (which texts are is tst_rules'): a clear error, the list closed, no
    // count box, panel 1 as it was.
    control<QRadioButton>(w.main, "RadioButton2")->click();
    // Old boxes are cleared so the count below holds only what the bad text produced.
    answers.messages.clear();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("<5 or 1=1"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Error);
    // The error quotes the refused text first.
    QVERIFY(answers.lastText().startsWith(QStringLiteral("'<5 or 1=1'")));
    QVERIFY(!w.main.Query1->isOpen());
    QCOMPARE(w.gridColumn(0).size(), 0);
    QCOMPARE(w.main.statusText(1), QStringLiteral("Сұрау бойынша табылды: 0"));
    // A title click after the refusal shows it again and keeps the list closed.
    answers.messages.clear();
    // The title is clicked with the mouse, at 10 pixels into the price section, the way a user
    // would click it.
    QHeaderView* titles = control<QTableView>(w.main, "DBGrid1")->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(titles->sectionViewportPosition(2) + 10, titles->height() / 2));
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(answers.lastText().startsWith(QStringLiteral("'<5 or 1=1'")));
    QVERIFY(!w.main.Query1->isOpen());
    QCOMPARE(w.gridColumn(0).size(), 0);
    // The next good search fills the list again.
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral(">1000"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    // Only 3500 and 2800 are above 1000, so the good search reopens the list with two rows.
    QCOMPARE(w.gridColumn(0).size(), 2);
}

// One sort direction flag is shared by every column and flips on each click; the list starts
// ascending by name.
void MainWindowTest::titleClicksSort() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    QHeaderView* titles = control<QTableView>(w.main, "DBGrid1")->horizontalHeader();
    // Clicks 10 pixels into the section, which stays inside even narrow columns.
    auto clickTitle = [&](int column) {
        const QPoint centre(titles->sectionViewportPosition(column) + 10, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    const QStringList byName = {QStringLiteral("Бауырсақ"), QStringLiteral("Бесбармақ"),
                                QStringLiteral("Қуырдақ"), QStringLiteral("Шай")};
    QStringList reversed = byName;
    std::reverse(reversed.begin(), reversed.end());

    // The first click flips ascending to descending, which on the name column is the start-up
    // order reversed.
    clickTitle(0);
    QCOMPARE(w.gridColumn(0), reversed);
    clickTitle(0);
    QCOMPARE(w.gridColumn(0), byName);
    clickTitle(0);
    // Four clicks so far: descending, ascending, descending, then ascending on the price column.
    clickTitle(2);  // the flag is shared: name descending, then price ascending
    QCOMPARE(w.gridColumn(2), QStringList({"90", "100", "2800", "3500"}));

    // A double click is two clicks: the direction comes back to what it was.
    const QPoint centre(titles->sectionViewportPosition(3) + 10, titles->height() / 2);
    // As the desktop delivers one: press, release, double-click press, release.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Press and release, then a double-click press and a release: two clicks, so the flag goes
    // descending and back to ascending.
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(w.gridColumn(3), QStringList({"5", "30", "60", "180"}));
    // One more flip: the group column descending, which sets this name order.
    clickTitle(1);
    const QStringList byGroupDescending = {QStringLiteral("Бесбармақ"), QStringLiteral("Шай"),
                                           QStringLiteral("Бауырсақ"), QStringLiteral("Қуырдақ")};
    QCOMPARE(w.gridColumn(0), byGroupDescending);

    // Only a press and a release on the same title is a click: dragging into the grid's
    // body, or onto another title, sorts nothing.
    const QPoint onName(titles->sectionViewportPosition(0) + 10, titles->height() / 2);
    const QPoint onPrice(titles->sectionViewportPosition(2) + 10, titles->height() / 2);
    // One release lands below the titles in the grid's body and one on the price title; neither
    // may sort.
    for (const QPoint release : {QPoint(onName.x(), titles->height() + 40), onPrice}) {
        QTest::mousePress(titles->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(w.gridColumn(0), byGroupDescending);
    }
    // A release with no press before it must not count as a click either.
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, Qt::NoModifier, onName);  // no press
    QCOMPARE(w.gridColumn(0), byGroupDescending);
    QVERIFY(answers.messages.isEmpty());
    // Sorting raises no boxes and leaves the found count alone.
    QCOMPARE(w.main.statusText(1), QStringLiteral("Сұрау бойынша табылды: 0"));
}

// A sort is kept through later searches, and a search is kept through later sorts.
void MainWindowTest::searchAndSortKeepEachOther() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("<=2800"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    // Called directly; the flag flips from the start-up ascending to descending, so the found
    // prices come out highest first.
    w.main.DBGrid1TitleClick(2);  // price descending, search kept
    QCOMPARE(w.gridColumn(2), QStringList({"2800", "100", "100", "90"}));
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("100"));
    control<QPushButton>(w.main, "BitBtn1")->click();  // search keeps the sort
    QCOMPARE(w.gridColumn(0).size(), 2);
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral(">=100"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    // Still descending by price, so the new search kept the sort chosen before it.
    QCOMPARE(w.gridColumn(2), QStringList({"3500", "2800", "100", "100"}));
}

// Confirmed delete removes every dish with the current dish's name, not just the current row, and
// then drops any search.
void MainWindowTest::deleteAsksAndTakesEveryDishOfThatName() {
    Session session;
    auto& [folder, answers, w] = session;
    // With the three dishes added here the goods table holds 8 rows, the count checked below.
    addMenu(folder);
    folder.addDish(6, QStringLiteral("Шай"), QStringLiteral("Сусындар"), 150, 5);
    // A name with both kinds of quote, and below one with "%", check that names are matched
    // exactly.
    folder.addDish(7, QStringLiteral("Қыз'дың \"шайы\""), QStringLiteral("Сусындар"), 150, 5);
    folder.addDish(8, QStringLiteral("Шай%"), QStringLiteral("Сусындар"), 150, 5);
    w.show();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("ша"));
    control<QPushButton>(w.main, "BitBtn1")->click();  // a search, which the delete drops
    const QString foundStatus = w.main.statusText(1);
    control<QTableView>(w.main, "DBGrid1")
        ->selectRow(static_cast<int>(w.gridColumn(0).indexOf(QStringLiteral("Шай"))));

    answers.answers = {false};
    w.main.action(QStringLiteral("delete"))->trigger();
    QCOMPARE(answers.questions.last(),
             QStringLiteral("confirm|Confirm|Таңдағаныңызды өшіресіз бе?\nШай (коды 5)"));
    // A "no" deletes nothing: still 8 rows.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 8);

    answers.answers = {true};
    w.main.action(QStringLiteral("delete"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods where Nm = 'Шай'")).toInt(),
             0);
    // Both "Шай" rows are gone: 8 - 2 = 6.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 6);
    // The search is dropped: the whole menu is listed, the dish with time 0 not.
    QCOMPARE(w.gridColumn(0).size(), 5);
    QVERIFY(!w.gridColumn(0).contains(QStringLiteral("Таба нан")));
    QCOMPARE(w.main.statusText(0), QStringLiteral("Барлығы: 5"));
    // Panel 1 keeps the search's found text even though the search was dropped.
    QCOMPARE(w.main.statusText(1), foundStatus);

    // Quotes in a name delete exactly that dish.
    control<QTableView>(w.main, "DBGrid1")
        ->selectRow(static_cast<int>(w.gridColumn(0).indexOf(QStringLiteral("Қыз'дың \"шайы\""))));
    answers.answers = {true};
    w.main.action(QStringLiteral("delete"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 5);
    // The "%" in a name is taken literally: deleting the quoted name leaves "Шай%".
    QVERIFY(w.gridColumn(0).contains(QStringLiteral("Шай%")));
    // Deletes show no box of their own.
    QCOMPARE(answers.messages.size(), 1);  // only the search's count box
}

// A delete refused by the base shows the base's reason and leaves the list showing and sortable.
void MainWindowTest::failedDeleteKeepsTheListWorking() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    // Made under the running program: a base that opens with it is refused.
    folder.db().exec(
        QStringLiteral("create trigger keep before delete on goods begin select "
                       "raise(abort, 'the menu is locked'); end"));
    // The shared flag goes from ascending to descending, by price.
    w.main.DBGrid1TitleClick(2);
    answers.answers = {true};
    w.main.action(QStringLiteral("delete"))->trigger();
    // The trigger's reason is shown with a full stop added.
    QCOMPARE(answers.lastText(), QStringLiteral("the menu is locked."));
    // Nothing is deleted: the sample's five rows are all still there, four of them listed.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 5);
    QCOMPARE(w.gridColumn(0).size(), 4);
    // The flag flips back to ascending, so the list returns to name order.
    w.main.DBGrid1TitleClick(0);  // sorting works again
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Бауырсақ"), QStringLiteral("Бесбармақ"),
                                           QStringLiteral("Қуырдақ"), QStringLiteral("Шай")}));
    QCOMPARE(answers.messages.size(), 1);
}

// Keys are sent to the widget with focus, so the window must be active first.
void MainWindowTest::keysReachTheirCommands() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    w.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));

    // Enter in the search box searches; in the description box it does not.
    control<QLineEdit>(w.main, "Edit1")->setFocus();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("бе"));
    QTest::keyClick(control<QLineEdit>(w.main, "Edit1"), Qt::Key_Return);
    // Only Бесбармақ contains "бе"; Бауырсақ starts with "Ба".
    QCOMPARE(answers.lastText(), QStringLiteral("Сіздің сұрауыңыз бойынша 1 нәтиже табылды !!!"));
    control<QPlainTextEdit>(w.main, "DBMemo1")->setFocus();
    QTest::keyClick(control<QPlainTextEdit>(w.main, "DBMemo1"), Qt::Key_Return);
    // Enter in the description adds no box; the count is still the one from the search.
    QCOMPARE(answers.messages.size(), 1);
    control<QLineEdit>(w.main, "Edit1")->setFocus();  // Enter on the number pad searches too
    QTest::keyClick(control<QLineEdit>(w.main, "Edit1"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(answers.messages.size(), 2);
    // The keypad search's box is dropped so the delete check starts from one message.
    answers.messages.removeLast();

    // Ctrl+Delete in the search box deletes the dish, not a word of the text.
    control<QLineEdit>(w.main, "Edit1")->setFocus();
    answers.answers = {false};
    QTest::keyClick(control<QLineEdit>(w.main, "Edit1"), Qt::Key_Delete, Qt::ControlModifier);
    // Ctrl+Del in the search box asked the delete question, and the scripted "no" kept the dish.
    QCOMPARE(answers.questions.size(), 1);
    // The text is whole, so the key never reached the line edit as a word delete.
    QCOMPARE(control<QLineEdit>(w.main, "Edit1")->text(), QStringLiteral("бе"));
}

// A base with a corrupt page is reported when the window shows, and later writes are refused
// without touching the file or its log.
void MainWindowTest::damagedBaseIsSaidAndNeverWritten() {
    Session session;
    auto& [folder, answers, w] = session;
    // Three thousand extra rows make the file many pages long, and the checkpoint moves everything
    // out of the log into the main file, so the bytes on disk are the whole base.
    folder.db().exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
        "insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) select i, 'Тағам ' || i, 'Топ', "
        "4, i, 5, 'Сипаттама' from n; PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString base = store::databasePath(folder.dataFolder());
    {
        QFile file(base);  // a page in the middle of the menu, overwritten
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Fills one 4096-byte block well inside the file with 0xFF bytes.
        file.seek(19 * 4096);
        file.write(QByteArray(4096, '\xFF'));
    }
    // Reads the whole base file, used to compare its bytes before and after the writing attempt.
    auto bytes = [&] {
        QFile file(base);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray damaged = bytes();
    w.show();
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(answers.lastText().contains(
                 QStringLiteral("базасының файлы бүлінген; оны сақтық көшірмеден")),
             qPrintable(answers.lastText()));
    // The message also names the damaged file's path.
    QVERIFY(answers.lastText().contains(base));
    // Writing commands are refused from then on, and say why.
    whileModal(w.editor, [&] {
        control<QLineEdit>(w.editor, "DBEdit1")->setText(QStringLiteral("9999"));
        control<QLineEdit>(w.editor, "DBEdit2")->setText(QStringLiteral("Жаңа"));
        control<QLineEdit>(w.editor, "DBEdit3")->setText(QStringLiteral("Топ"));
        control<QLineEdit>(w.editor, "DBEdit6")->setText(QStringLiteral("5"));
        control<QPlainTextEdit>(w.editor, "DBMemo1")->setPlainText(QStringLiteral("Сипаттама"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    QVERIFY2(answers.lastText().startsWith(QStringLiteral("%1 базасының файлы бүлінген, сондықтан "
                                                          "оған ештеңе жазылмайды")
                                               .arg(base)),
             qPrintable(answers.lastText()));
    // The file is byte for byte as it was after the damage, and the log stays empty.
    QVERIFY(bytes() == damaged);
    QCOMPARE(QFileInfo(base + QStringLiteral("-wal")).size(), 0);
}

// Skipped unless run as the superuser, since it mounts a disk of its own.
void MainWindowTest::readOnlyBaseIsReadAndNeverWritten() {
    // A base on a disk mounted read-only, without the -shm file its log would need.
    QTemporaryDir mount;
    // True when the mount command exits with status 0.
    auto run = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    };
    if (::geteuid() != 0 ||
        !run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
              QStringLiteral("size=8m"), QStringLiteral("tmpfs"), mount.path()})) {
        QSKIP("mounting a read-only disk needs the superuser");
    }
    // Unmounted however the test ends.
    const auto unmount = qScopeGuard([&] {
        store::forgetConnections();
        store::setProgramFolder(QString());
        QProcess::execute(QStringLiteral("umount"), {mount.path()});
    });
    // The base is created under the mounted disk while it can still be written, then the disk is
    // remounted read-only.
    const QString base = mount.path() + QStringLiteral("/base/orvelin.db");
    QDir(mount.path()).mkpath(QStringLiteral("base"));
    {
        auto db = store::Database::create(base);
        db->exec(
            QStringLiteral("insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) values "
                           "(1, 'Шай', 'Сусын', 4, 100, 5, 'Қара шай'), (2, 'Палау', "
                           "'Күріш', 4, 2200, 75, 'Қой етімен'), (3, 'Қазы', 'Ет', 4, 900, 30, "
                           "'Жылқы етінен'); insert into orders values "
                           "(1, 'Асан', 2, 100, 200, '2026-12-01')"));
        // Sort keys made by another ICU, in the wrong order: a base that cannot be written
        // sorts with keys of its own.
        db->exec(QStringLiteral(
            "delete from sortkeys_due; insert into sortkeys values (1, x'01', x'01'), (2, x'02', "
            "x'02'), (3, x'03', x'03'); update sortkeys_version set Version = '1.0'"));
    }
    // From here no file on the disk can be created or changed, the log's files included.
    QVERIFY(run({QStringLiteral("-o"), QStringLiteral("remount,ro"), mount.path()}));
    {
        store::setProgramFolder(mount.path());
        ScriptedDesktop answers;
        Windows w;
        // A read-only base opens with no message at all.
        w.show();
        QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
        // Listed in true alphabetical order, not in the order of the stored keys, which would put
        // Шай first.
        QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Қазы"), QStringLiteral("Палау"),
                                               QStringLiteral("Шай")}));
        QCOMPARE(control<QPlainTextEdit>(w.main, "DBMemo1")->toPlainText(),
                 QStringLiteral("Жылқы етінен"));
        // The orders window is checked while open and then closed, so trigger() below returns.
        whileModal(w.orders, [&] {
            QCOMPARE(control<QTableView>(w.orders, "DBGrid1")->model()->rowCount(), 1);
            w.orders.close();
        });
        w.main.action(QStringLiteral("orders"))->trigger();
        answers.answers = {true};
        w.main.action(QStringLiteral("delete"))->trigger();
        // Only the refusal appears: nothing was said when the window opened.
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY2(
            answers.lastText().startsWith(QStringLiteral("%1 базасы тек оқуға ашылды").arg(base)),
            qPrintable(answers.lastText()));
        store::forgetConnections();
    }
}

// Each row changes the list in one way; afterwards the current dish must still be in the grid's
// view.
void MainWindowTest::currentDishStaysInView_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fromLast");  // Ctrl+End first; otherwise the first dish is current
    QTest::newRow("maximised and restored") << "resize" << true;
    QTest::newRow("sorted") << "sort" << true;
    QTest::newRow("searched") << "search" << true;
    QTest::newRow("changed in the editor") << "edit" << true;
    QTest::newRow("walked by the menu report") << "report" << false;
}

void MainWindowTest::currentDishStaysInView() {
    QFETCH(QString, change);
    QFETCH(bool, fromLast);
    Session session;
    auto& [folder, answers, w] = session;
    // Names are zero-padded, so "Тағам 01" to "Тағам 60" sort by text in the same order as their
    // codes.
    for (int code = 1; code <= 60; ++code) {
        folder.addDish(code, QStringLiteral("Тағам %1").arg(code, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Топ"), 100 + code, 5);
    }
    w.show();
    QTableView* grid = control<QTableView>(w.main, "DBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, fromLast ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+End makes the last of the 60 rows current (row 59); Ctrl+Home makes the first current.
    QCOMPARE(w.main.Query1->currentRow(), fromLast ? 59 : 0);
    const QSize restored = w.main.size();
    if (change == QLatin1String("resize")) {
        // A window tall enough for every row leaves nothing to scroll, so the view returns to the
        // top.
        w.main.resize(restored.width() + 400, 1600);  // every row fits: the grid scrolls back
        QTRY_COMPARE(grid->verticalScrollBar()->maximum(), 0);
        w.main.resize(restored);
        // Back at the old size the grid can scroll again, and must bring the current row back into
        // view.
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
    } else if (change == QLatin1String("sort")) {
        w.main.DBGrid1TitleClick(0);
    } else if (change == QLatin1String("search")) {
        control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("Тағам"));
        control<QPushButton>(w.main, "BitBtn1")->click();
    } else if (change == QLatin1String("edit")) {
        // The editor opened by the change command is closed at once through its button.
        whileModal(w.editor, [&] { control<QPushButton>(w.editor, "BitBtn2")->click(); });
        w.main.action(QStringLiteral("change"))->trigger();
    } else {
        w.main.action(QStringLiteral("report"))->trigger();
    }
    // The dish the picture, the description and every command are about is in view.
    const int current = w.main.Query1->currentRow();
    // The grid's current index and the query's current row must agree, or the commands would act
    // on a dish the user does not see.
    QCOMPARE(grid->currentIndex().row(), current);
    const QRect row = grid->visualRect(grid->currentIndex());
    // The whole row must lie inside the viewport; on failure the row and its position are printed.
    QVERIFY2(row.top() >= 0 && row.bottom() < grid->viewport()->height(),
             qPrintable(QStringLiteral("row %1 at %2..%3 of %4")
                            .arg(current)
                            .arg(row.top())
                            .arg(row.bottom())
                            .arg(grid->viewport()->height())));
}

// The window's side of the copies: today's copy made after the window shows, a restore from
// the menu refused while another copy of the program holds the base, and done when alone, the
// list then showing the copy's menu.
void MainWindowTest::dailyCopyAndRestoreFromTheMenu() {
    // The sample base is listed first; copied keeps that list to compare with after the restore.
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    const QStringList copied = w.gridColumn(0);
    const qint64 dishes = folder.scalar(QStringLiteral("select count(*) from goods")).toLongLong();
    // The daily copy is made in the background after the window shows, so the test waits for it
    // before reading the copy.
    w.main.DailyBackup1->wait();
    const QString daily = rules::backups::folderIn(folder.path()) + QLatin1Char('/') +
                          rules::backups::dailyName(QDate::currentDate());
    QCOMPARE(store::checkCopy(daily).dishes, dishes);
    // A dish added after the copy, shown by FormShow, tells the live base from the copy: dishes +
    // 1 rows against dishes.
    folder.addDish(99, QStringLiteral("Кейін қосылған"), QStringLiteral("Топ"), 100, 5);
    w.main.FormShow();
    const QString base = store::databasePath(folder.dataFolder());
    {
        // A shared lock held the way another running copy of the program would hold it, released
        // when the block ends.
        const store::BaseLock otherProgram(base, store::BaseLock::Kind::Shared);
        QVERIFY(otherProgram.isHeld());
        // The file the restore dialog will return.
        answers.existingName = daily;
        w.main.action(QStringLiteral("restore"))->trigger();
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages[0].kind, ui::MessageKind::Error);
        QVERIFY2(answers.lastText().contains(QStringLiteral("басқа данасы ашып отыр")),
                 qPrintable(answers.lastText()));
        // Refused before any question is asked, and the list still shows the added dish.
        QVERIFY(answers.questions.isEmpty());
        QCOMPARE(w.gridColumn(0).size(), copied.size() + 1);
    }
    // The restore dialog opened in the backup folder.
    QCOMPARE(answers.existingFolder, rules::backups::folderIn(folder.path()));
    answers.messages.clear();
    answers.existingName = daily;
    answers.answers = {true};
    w.main.action(QStringLiteral("restore"))->trigger();
    QCOMPARE(answers.questions.size(), 1);
    // The question states how many dishes the copy holds.
    QVERIFY2(answers.questions[0].contains(QStringLiteral("Тағамдар: %1").arg(dishes)),
             qPrintable(answers.questions[0]));
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Information);
    // The list shows the copy's menu, without the added dish.
    QCOMPARE(w.gridColumn(0), copied);
    // The base as it was before the restore is kept, the added dish included.
    QCOMPARE(store::checkCopy(store::beforeRestorePath(base)).dishes, dishes + 1);
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
