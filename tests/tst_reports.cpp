/*
 * Checks the HTML table reports the program writes, byte by byte, along with the picture files
 * beside them and every way writing them can stop or fail. Each slot builds a menu or orders in a
 * Session's folder, triggers one of the main window's actions ("report", "save", "orders",
 * "print"), and then inspects the files on disk and what the session's answers recorded: messages,
 * opened paths, questions and the save dialog's title and filter. Expected files are constant
 * templates in which expected() replaces {DIR} with the program folder, and compareLines() reports
 * the first line where they differ. init() resets the default locale before every slot, and slots
 * that change the locale, PATH or the current folder put them back themselves.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "forms/gridsource.h"
#include "forms/picturebox.h"
#include "forms/progress.h"
#include "reports/cellbytes.h"
#include "reports/htmlreport.h"
#include "store/field.h"
#include "tests/support.h"
#include "ui/desktop.h"

namespace {

// The expected files, byte for byte: UTF-8 after its byte order mark, CR LF line ends;
// {DIR} stands for the program folder.
#define BOM "\xEF\xBB\xBF"

// The title row both dish reports share: №, the picture, then the four grid columns.
#define DISH_TITLE_ROW                                       \
    "<table border=1><tr><td><b>№</b></td>\r\n"            \
    "<td><b>Суреті</b></td>\r\n"                       \
    "<td><b>Атауы</b></td>\r\n"                         \
    "<td><b>Тобы</b></td>\r\n"                           \
    "<td><b>Бағасы</b></td>\r\n"                       \
    "<td><b>Дайын. уақыты (мин.)</b></td>\r\n" \
    "</tr>\r\n"

// F3's report for reportMenu(). Each picture's height is scaled to the fixed width of 200. The 2 x
// 2 red bitmap gives 200, the 3 x 1 blue one gives 200 * 1 / 3 = 66.7, rounded to 67, and a dish
// with no picture gives 0. Pictures are named by row number, not by dish code, and the characters
// <, &, > and " in names become entities.
const char kMenuReport[] = BOM
    "<html><body>\r\n"
    "<h3>Меню</h3>\r\n" DISH_TITLE_ROW
    "<tr><td>1</td>\r\n"
    "<td><img width=200 height=200 src=\"{DIR}/img/1.bmp\"\\></td>\r\n"
    "<td>Бесбармақ</td>\r\n"
    "<td>Ұлттық ет</td>\r\n"
    "<td>3500</td>\r\n"
    "<td>180</td>\r\n"
    "</tr>\r\n"
    "<tr><td>2</td>\r\n"
    "<td><img width=200 height=0 src=\"{DIR}/img/2.bmp\"\\></td>\r\n"
    "<td>Қуырдақ &lt;&amp;&gt; &quot;ыстық&quot;</td>\r\n"
    "<td>Ет</td>\r\n"
    "<td>2800</td>\r\n"
    "<td>60</td>\r\n"
    "</tr>\r\n"
    "<tr><td>3</td>\r\n"
    "<td><img width=200 height=67 src=\"{DIR}/img/3.bmp\"\\></td>\r\n"
    "<td>Шай</td>\r\n"
    "<td>Сусындар ☕</td>\r\n"
    "<td>100</td>\r\n"
    "<td>5</td>\r\n"
    "</tr>\r\n"
    "</table></body></html>\r\n";
// With no rows, the report still has the heading and the title row, and the table is closed
// straight after them.
const char kEmptyMenuReport[] = BOM
    "<html><body>\r\n"
    "<h3>Меню</h3>\r\n" DISH_TITLE_ROW "</table></body></html>\r\n";
// The ">=350" search sorted by price descending: 3500, 2800, 350. Picture paths are relative,
// under menu_files/ beside menu.html, instead of absolute under {DIR}/img.
const char kSavedReport[] = BOM
    "<html><body>\r\n"
    "<h3>Сұрау бойынша табылған нәтижелер</h3>\r\n" DISH_TITLE_ROW
    "<tr><td>1</td>\r\n"
    "<td><img width=200 height=200 src=\"menu_files/1.bmp\"\\></td>\r\n"
    "<td>Бесбармақ</td>\r\n"
    "<td>Ұлттық ет</td>\r\n"
    "<td>3500</td>\r\n"
    "<td>180</td>\r\n"
    "</tr>\r\n"
    "<tr><td>2</td>\r\n"
    "<td><img width=200 height=0 src=\"menu_files/2.bmp\"\\></td>\r\n"
    "<td>Қуырдақ &lt;&amp;&gt; &quot;ыстық&quot;</td>\r\n"
    "<td>Ет</td>\r\n"
    "<td>2800</td>\r\n"
    "<td>60</td>\r\n"
    "</tr>\r\n"
    "<tr><td>3</td>\r\n"
    "<td><img width=200 height=0 src=\"menu_files/3.bmp\"\\></td>\r\n"
    "<td>Таба нан</td>\r\n"
    "<td>Нан</td>\r\n"
    "<td>350</td>\r\n"
    "<td>0</td>\r\n"
    "</tr>\r\n"
    "</table></body></html>\r\n";
// The orders report after the date column is dragged to the front, so Уақыты follows №. Each sum
// is count times price: 2 * 3500 = 7000 and 3 * 2.5 = 7.5. With the Russian default locale these
// are written with a decimal comma, and ISO dates are written as dd.MM.yyyy.
const char kOrdersReport[] = BOM
    "<html><head><title>Тапсырыстар кестесі</title></head><body>\r\n"
    "<h3>Тапсырыстар кестесі</h3>\r\n"
    "<table border=1><tr><td><b>№</b></td>\r\n"
    "<td><b>Уақыты</b></td>\r\n"
    "<td><b>Официанттың аты-жөні</b></td>\r\n"
    "<td><b>Тапсырысы</b></td>\r\n"
    "<td><b>Саны</b></td>\r\n"
    "<td><b>Бағасы</b></td>\r\n"
    "<td><b>Сомасы</b></td>\r\n"
    "</tr>\r\n"
    "<tr><td>1</td>\r\n"
    "<td>15.05.2007</td>\r\n"
    "<td>Асан</td>\r\n"
    "<td>Бесбармақ</td>\r\n"
    "<td>2</td>\r\n"
    "<td>3500</td>\r\n"
    "<td>7000</td>\r\n"
    "</tr>\r\n"
    "<tr><td>2</td>\r\n"
    "<td>01.12.2026</td>\r\n"
    "<td>Әлия Ғалымқызы</td>\r\n"
    "<td>Шай</td>\r\n"
    "<td>3</td>\r\n"
    "<td>2,5</td>\r\n"
    "<td>7,5</td>\r\n"
    "</tr>\r\n"
    "</table></body></html>\r\n";

// Replaces {DIR} with the folder in the file-name encoding, so the template holds the same bytes
// the program writes for the absolute path.
QByteArray expected(const char* text, const QString& folder) {
    return QByteArray(text).replace("{DIR}", QFile::encodeName(folder));
}

// A file that cannot be opened reads as "<missing>", so it never compares equal to an existing
// empty file such as a picture-less dish's bitmap.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lines of two byte arrays side by side, so a failure shows where they part.
void compareLines(const QByteArray& actual, const QByteArray& wanted) {
    // Splitting on '\n' leaves each '\r' at the end of its line, so CR LF endings are compared
    // too. The hex form makes invisible bytes such as the byte order mark show up in the failure
    // output.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> b = wanted.split('\n');
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        QCOMPARE(a[i].toHex(' '), b[i].toHex(' '));
    }
    // Lines are compared before counts, so a failure names the first differing line rather than
    // only a size mismatch.
    QCOMPARE(a.size(), b.size());
}

// The reports' menu: names and groups with characters HTML escapes, pictures of odd sizes.
QList<Dish> reportMenu() {
    // Four dishes. Dishes 2 and 4 have no picture, and dish 2's name holds all four characters
    // that HTML escapes.
    return {
        {1, QStringLiteral("Бесбармақ"), QStringLiteral("Ұлттық ет"), 3500, 180,
         QStringLiteral("Ет"), sampleBitmap(2, 2, Qt::red)},
        {2, QStringLiteral("Қуырдақ <&> \"ыстық\""), QStringLiteral("Ет"), 2800, 60},
        {3, QStringLiteral("Шай"), QStringLiteral("Сусындар ☕"), 100, 5, QStringLiteral("Шай"),
         sampleBitmap(3, 1, Qt::blue)},
        {4, QStringLiteral("Таба нан"), QStringLiteral("Нан"), 350, 0},
    };
}

}  // namespace

// The HTML table reports: every byte of the three files, their pictures, and the ways
// writing them can fail.
class ReportsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each slot, so a locale set by one data row (valuesKeepOneItemPerLine) never
    // reaches the next. The Russian locale is what gives the templates their "2,5" and dd.MM.yyyy
    // forms.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void menuReport();
    void emptyMenuReport();
    void savedResultsOfASearchInSortOrder();
    void savedResultsNaming();
    void ordersReportFollowsDraggedColumns();
    void laterReportsOverwriteByNumber();
    void missingPictureFolderStopsTheReport();
    void reportFileThatCannotBeWritten();
    void closedListWritesNoReport();
    void picturePathsAreEncoded_data();
    void picturePathsAreEncoded();
    void valuesKeepOneItemPerLine_data();
    void valuesKeepOneItemPerLine();
    void cellBytesAsTheTextConversion_data();
    void cellBytesAsTheTextConversion();
    void stoppedReportKeepsTheOldFile_data();
    void stoppedReportKeepsTheOldFile();
    void progressFollowsTheCountLearnt();
    void savingAsksAboutTheFileItWrites();
    void outputTargets_data();
    void outputTargets();
    void pictureHeightKeepsItsShape_data();
    void pictureHeightKeepsItsShape();
    void reportThatNothingOpensIsSaidPlainly_data();
    void reportThatNothingOpensIsSaidPlainly();
    void xdgOpenFailuresReachTheProgram_data();
    void xdgOpenFailuresReachTheProgram();
    void reportKeepsTheCurrentRow_data();
    void reportKeepsTheCurrentRow();
    void savedMenuKeepsItsPictures_data();
    void savedMenuKeepsItsPictures();
};

void ReportsTest::menuReport() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    // F3 writes current.doc into the program folder and extracts each row's picture to img/N.bmp.
    w.main.action(QStringLiteral("report"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    const QString path = folder.path() + QStringLiteral("/current.doc");
    compareLines(readAll(path), expected(kMenuReport, folder.path()));
    // The written report is handed to the desktop to open, with the program folder as the second
    // argument.
    QCOMPARE(answers.opened, QStringList({path}));
    QCOMPARE(answers.openedFolder, folder.path());
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/1.bmp")), sampleBitmap(2, 2, Qt::red));
    // Dish 2 has no picture, yet its file still exists and is empty, as "<missing>" would fail
    // this compare.
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/2.bmp")), QByteArray());
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/3.bmp")), sampleBitmap(3, 1, Qt::blue));
    // The walk leaves the list on the dish that was current, and the window shows it.
    QCOMPARE(w.main.Query1->currentRow(), 0);
    QCOMPARE(control<QTableView>(w.main, "DBGrid1")->currentIndex().row(), 0);
    // The picture box still shows the current dish's picture after the walk.
    QVERIFY(!control<forms::PictureBox>(w.main, "DBImage1")->pixmap().isNull());
}

void ReportsTest::emptyMenuReport() {
    // With an empty list the report is still written and no message is shown.
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    w.main.action(QStringLiteral("report"))->trigger();
    QCOMPARE(readAll(folder.path() + QStringLiteral("/current.doc")),
             expected(kEmptyMenuReport, folder.path()));
    QVERIFY(answers.messages.isEmpty());
}

void ReportsTest::savedResultsOfASearchInSortOrder() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    // RadioButton2 with the ">=350" text filters by price, and BitBtn1 runs the search.
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral(">=350"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    w.main.DBGrid1TitleClick(2);  // price, descending
    // Drops whatever the search step recorded, so the empty check at the end concerns only the
    // save.
    answers.messages.clear();
    // The name is given without an extension; the program appends ".html" and names the picture
    // folder after it.
    answers.saveName = folder.path() + QStringLiteral("/menu");
    w.main.action(QStringLiteral("save"))->trigger();
    QCOMPARE(answers.saveTitle, QStringLiteral("Сақтау"));
    QCOMPARE(answers.saveFilter, QStringLiteral("Web-парақ (*.htm)"));
    compareLines(readAll(folder.path() + QStringLiteral("/menu.html")),
                 expected(kSavedReport, folder.path()));
    QVERIFY(answers.opened.isEmpty());  // saved results are not opened
    QVERIFY(answers.messages.isEmpty());
    // Status field 1 counts the three rows the search found: 3500, 2800 and 350.
    QCOMPARE(w.main.statusText(1), QStringLiteral("Табылған нәтиже: 3"));
}

void ReportsTest::savedResultsNaming() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    // An ".htm" name still gets ".html" appended. The file written is a.htm.html, and a.htm itself
    // is never created.
    answers.saveName = folder.path() + QStringLiteral("/a.htm");
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY(QFile::exists(folder.path() + QStringLiteral("/a.htm.html")));
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("/a.htm")));

    // An empty save name acts as a cancelled dialog. 1.bmp is removed first, so its absence
    // afterwards proves that no picture was written either.
    answers.saveName.clear();  // cancelled: nothing is written
    QFile::remove(folder.path() + QStringLiteral("/img/1.bmp"));
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("/img/1.bmp")));
    QVERIFY(answers.messages.isEmpty());
}

void ReportsTest::ordersReportFollowsDraggedColumns() {
    Session session;
    auto& [folder, answers, w] = session;
    addMenu(folder, reportMenu());
    folder.addOrder(1, QStringLiteral("Асан"), 2, 3500, QStringLiteral("2007-05-15"));
    folder.addOrder(3, QStringLiteral("Әлия Ғалымқызы"), 3, 2.5, QStringLiteral("2026-12-01"));
    // Order 77 names a dish code that does not exist, and the expected report has only the two
    // other orders.
    folder.addOrder(77, QStringLiteral("Жоқ тағам"), 1, 1, QStringLiteral("2026-12-01"));
    w.show();
    const QString elsewhere = QDir::currentPath();
    // The current folder is moved away and restored after the trigger, which shows the report's
    // place does not depend on it.
    QDir::setCurrent(QDir::tempPath());  // the report goes beside the program all the same
    whileModal(w.orders, [&] {
        // Logical section 5 is the date; moving it to visual position 0 is what puts Уақыты right
        // after № in kOrdersReport.
        control<QTableView>(w.orders, "DBGrid1")->horizontalHeader()->moveSection(5, 0);
        control<QPushButton>(w.orders, "BitBtn1")->click();
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    QDir::setCurrent(elsewhere);
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    const QString path = folder.path() + QStringLiteral("/current.xls");
    compareLines(readAll(path), expected(kOrdersReport, folder.path()));
    QCOMPARE(answers.opened, QStringList({path}));
}

void ReportsTest::laterReportsOverwriteByNumber() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    // After this sort, row 3 is Бесбармақ, so img/3.bmp receives its red bitmap.
    w.main.DBGrid1TitleClick(0);  // Қуырдақ, Шай, Бесбармақ
    w.main.action(QStringLiteral("report"))->trigger();
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/3.bmp")), sampleBitmap(2, 2, Qt::red));
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral(">=2800"));
    // With ">=2800" only two rows remain. Row 1 (Қуырдақ, no picture) empties img/1.bmp, and row 2
    // takes the red bitmap.
    control<QPushButton>(w.main, "BitBtn1")->click();  // Қуырдақ, Бесбармақ
    w.main.action(QStringLiteral("report"))->trigger();
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/1.bmp")), QByteArray());
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/2.bmp")), sampleBitmap(2, 2, Qt::red));
    // The third picture of the earlier report stays.
    QCOMPARE(readAll(folder.path() + QStringLiteral("/img/3.bmp")), sampleBitmap(2, 2, Qt::red));
}

void ReportsTest::missingPictureFolderStopsTheReport() {
    Session session;
    auto& [folder, answers, w] = session;
    addMenu(folder, reportMenu());
    // Without the img folder, the first picture cannot be created and the whole report stops.
    QVERIFY(QDir(folder.path() + QStringLiteral("/img")).removeRecursively());
    w.show();
    w.main.action(QStringLiteral("report"))->trigger();
    // Exactly one message is shown, with the path of the first picture that failed.
    QCOMPARE(answers.texts(),
             QStringList({QStringLiteral("Cannot create file \"%1/img/1.bmp\". No such file or "
                                         "directory.")
                              .arg(folder.path())}));
    QVERIFY(answers.opened.isEmpty());
    QVERIFY(!QDir(folder.path() + QStringLiteral("/img")).exists());  // not created
    // No half report: neither the file nor an unfinished copy of it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(w.main.Query1->currentRow(), 0);  // where it was before the walk
}

void ReportsTest::reportFileThatCannotBeWritten() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    // A folder where the file should be: the file may not be written.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.html")));
    answers.saveName = folder.path() + QStringLiteral("/taken");
    w.main.action(QStringLiteral("save"))->trigger();
    QCOMPARE(answers.lastText(),
             QStringLiteral("«%1/taken.html» — қалта, файл емес: оның орнына файл жазылмайды.")
                 .arg(folder.path()));
    // A folder that does not exist.
    answers.saveName = folder.path() + QStringLiteral("/no/such/folder/menu");
    w.main.action(QStringLiteral("save"))->trigger();
    QCOMPARE(answers.lastText(),
             QStringLiteral("Invalid filename: \"%1/no/such/folder/menu.html\" (No such file or "
                            "directory)")
                 .arg(folder.path()));
    // Each of the two failed saves added exactly one message.
    QCOMPARE(answers.messages.size(), 2);
    // Root ignores permission bits, so the read-only case is checked only for other users.
    if (::geteuid() != 0) {  // permissions do not hold back the superuser
        const QString locked = folder.path() + QStringLiteral("/locked.html");
        QFile(locked).open(QIODevice::WriteOnly);
        ::chmod(QFile::encodeName(locked).constData(), 0444);
        answers.saveName = folder.path() + QStringLiteral("/locked");
        // Answers yes to the replace question that the existing locked.html triggers.
        answers.answers = {true};  // replace it
        w.main.action(QStringLiteral("save"))->trigger();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("File access denied: \"%1\" (Permission denied)").arg(locked));
    }
}

void ReportsTest::closedListWritesNoReport() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("abc"));
    // A non-numeric filter makes the search fail.
    control<QPushButton>(w.main, "BitBtn1")->click();  // a failed search leaves the list closed
    // Clears the search's own message, so only the report's message is counted below.
    answers.messages.clear();
    w.main.action(QStringLiteral("report"))->trigger();
    QCOMPARE(answers.texts(),
             QStringList({QStringLiteral("Cannot perform this operation on a closed dataset.")}));
    QVERIFY(answers.opened.isEmpty());
    // A report that stops leaves no half file behind.
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("/current.doc")));
}

void ReportsTest::picturePathsAreEncoded_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QByteArray>("encoded");
    // Each folder name is paired with the bytes expected in the report's picture src.
    // Percent-encoded bytes are compared as given.
    QTest::newRow("Kazakh letters")
        << QStringLiteral("Мәзір") << QByteArray("%D0%9C%D3%99%D0%B7%D1%96%D1%80");
    QTest::newRow("quote and signs")
        << QStringLiteral("a \"b\" #1?&<>%") << QByteArray("a%20%22b%22%20%231%3F%26%3C%3E%25");
    // These characters are expected to pass through unencoded.
    QTest::newRow("plain ASCII") << QStringLiteral("menu-2_(x)+y") << QByteArray("menu-2_(x)+y");
}

void ReportsTest::picturePathsAreEncoded() {
    QFETCH(QString, folderName);
    QFETCH(QByteArray, encoded);
    // The program folder is created under the given name, so its path ends with folderName.
    Session session(true, folderName);
    auto& [folder, answers, w] = session;
    folder.addDish(1, QStringLiteral("Шай"), QStringLiteral("Сусын"), 100, 5);
    w.show();
    w.main.action(QStringLiteral("report"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // Chopping the name's UTF-8 length leaves the parent path plus its slash. The expected line
    // joins that parent with the encoded name, so only the last component is checked for encoding.
    const QByteArray root = QFile::encodeName(folder.path()).chopped(folderName.toUtf8().size());
    const QByteArray line =
        "<td><img width=200 height=0 src=\"" + root + encoded + "/img/1.bmp\"\\></td>";
    QVERIFY2(
        readAll(folder.path() + QStringLiteral("/current.doc")).contains("\r\n" + line + "\r\n"),
        line.constData());
    // The picture file itself is written under the real, unencoded folder name.
    QVERIFY(QFile::exists(folder.path() + QStringLiteral("/img/1.bmp")));
}

void ReportsTest::valuesKeepOneItemPerLine_data() {
    QTest::addColumn<QString>("waiter");
    QTest::addColumn<double>("price");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("lines");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // A waiter's name with LF and CR LF inside must be written as &#10; and &#13;&#10;, so each
    // cell stays on one line of the file.
    QTest::newRow("line breaks") << QStringLiteral("Асан\nНұрлан\r\nБек") << 2.0 << russian
                                 << QByteArray(
                                        "<td>Асан&#10;Нұрлан&#13;&#10;Бек</td>\r\n"
                                        "<td>Шай</td>\r\n<td>3</td>\r\n<td>2</td>\r\n"
                                        "<td>6</td>\r\n</tr>");
    // 0.1 x 3 is 0.30000000000000004 in binary; the cell shows what the user expects.
    QTest::newRow("0.1 + 0.2") << QStringLiteral("Асан") << 0.1 << russian
                               << QByteArray(
                                      "<td>Асан</td>\r\n<td>Шай</td>\r\n<td>3</td>\r\n"
                                      "<td>0,1</td>\r\n<td>0,3</td>\r\n</tr>");
    // A locale whose short date has two year digits still writes four.
    QTest::newRow("two-digit-year locale")
        << QStringLiteral("Асан") << 2.5 << QLocale(QLocale::English, QLocale::UnitedStates)
        << QByteArray("<tr><td>1</td>\r\n<td>5/15/2099</td>\r\n<td>Асан</td>\r\n");
}

void ReportsTest::valuesKeepOneItemPerLine() {
    QFETCH(QString, waiter);
    QFETCH(double, price);
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, lines);
    // Applies this row's locale for the order's numbers and dates; init() resets it before the
    // next slot.
    QLocale::setDefault(locale);
    // A single dish with code 3 is what the order below refers to.
    Session session({{3, QStringLiteral("Шай"), QStringLiteral("Сусын"), 100, 5}});
    auto& [folder, answers, w] = session;
    folder.addOrder(3, waiter, 3, price, QStringLiteral("2099-05-15"));
    whileModal(w.orders, [&] {
        // Brings the date to the front so the "two-digit-year" row can find it right after the №
        // cell.
        control<QTableView>(w.orders, "DBGrid1")->horizontalHeader()->moveSection(5, 0);
        control<QPushButton>(w.orders, "BitBtn1")->click();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    const QByteArray written = readAll(folder.path() + QStringLiteral("/current.xls"));
    QVERIFY2(written.contains(lines), written.constData());
    // Every '\n' must be part of a "\r\n", so no value may hold a bare line break.
    QCOMPARE(written.count("\r\n"), written.count('\n'));  // no bare line break inside a value
}

// The report writes cells from the base's bytes; each must come out as the text the grid
// shows, escaped: odd bytes, numbers and dates included.
void ReportsTest::cellBytesAsTheTextConversion_data() {
    // The kind is kept as an int in the table and cast back to store::RawCell::Kind by the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<double>("real");
    // Text rows carry their bytes in "stored" and leave "real" at zero.
    const auto text = [](const char* name, const QByteArray& bytes) {
        QTest::newRow(name) << int(store::RawCell::Text) << bytes << 0.0;
    };
    text("escapes", "a&b<c>\"d\"\r\n'e'");
    text("Kazakh and emoji", "Әлия ☕ \xF0\x9F\x8D\xB2");
    text("byte order mark and noncharacters", "\xEF\xBB\xBFx\xEF\xBF\xBF\xEF\xBF\xBE");
    text("a zero byte", QByteArray("a\0b", 3));
    text("cut sequence", "ab\xD3");
    text("lone continuation", "\x80<");
    text("overlong", "\xC0\xAF\xE0\x80\xAF");
    text("surrogate", "\xED\xA0\x80&");
    text("past U+10FFFF", "\xF4\x90\x80\x80");
    text("five-byte form", "\xF8\x88\x80\x80\x80");
    // Valid, impossible and oddly formatted date texts alike. Only those that isoDate() accepts
    // become dates in the expected value; the rest stay text.
    for (const char* date : {"2026-12-01", "2023-02-30", "2023-1-01", "2026-12-01 10:00", "<x>"}) {
        QTest::newRow(date) << int(store::RawCell::DateText) << QByteArray(date) << 0.0;
    }
    // Numbers including negative zero, huge and tiny values, and values near the 15–17 digit
    // limit. Each row is named by its 17-digit form so rows stay distinct.
    for (const double number : {0.0, -0.0, 7.0, -7.0, 2.5, -2.5, 0.1 + 0.2, 1e15, 1e20, 1.5e-7,
                                999999999999999.9, 1234567890123.125}) {
        QTest::newRow(qPrintable(QString::number(number, 'g', 17)))
            << int(store::RawCell::Real) << QByteArray() << number;
    }
}

void ReportsTest::cellBytesAsTheTextConversion() {
    QFETCH(int, kind);
    QFETCH(QByteArray, stored);
    QFETCH(double, real);
    store::RawCell cell;
    cell.kind = static_cast<store::RawCell::Kind>(kind);
    cell.text = stored;
    cell.real = real;
    // The expected value is built as the grid would show it: bytes decoded from UTF-8, a Real
    // taken from the double, and a DateText turned into a QDate only when isoDate() accepts it.
    QVariant value = QString::fromUtf8(stored);
    if (cell.kind == store::RawCell::Real) {
        value = real;
    } else if (cell.kind == store::RawCell::DateText &&
               store::isoDate(value.toString()).isValid()) {
        value = store::isoDate(value.toString());
    }
    reports::CellBytes bytes;
    // One CellBytes object writes the same cell twice into fresh strings, so the second pass goes
    // through whatever the writer kept from the first. Both passes must equal
    // htmlCellText(plainText(value)) as UTF-8.
    for (int twice = 0; twice < 2; ++twice) {  // the second from what the writer keeps
        std::string out;
        bytes.append(out, cell);
        QCOMPARE(QByteArray::fromStdString(out),
                 reports::htmlCellText(store::plainText(value)).toUtf8());
    }
}

void ReportsTest::stoppedReportKeepsTheOldFile_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    // Each action paired with the file it writes. "save" writes saved.html because the save name
    // below is "/saved".
    QTest::newRow("menu report") << QStringLiteral("report") << QStringLiteral("current.doc");
    QTest::newRow("saved results") << QStringLiteral("save") << QStringLiteral("saved.html");
    QTest::newRow("orders report") << QStringLiteral("orders") << QStringLiteral("current.xls");
}

void ReportsTest::stoppedReportKeepsTheOldFile() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    Session session;
    auto& [folder, answers, w] = session;
    // Enough rows that the walk runs long enough for the progress box to appear and be cancelled.
    folder.addManyOrders(1000);  // 2 000 dishes, 1 000 orders: long enough for the box
    w.show();
    const QString target = folder.path() + QLatin1Char('/') + file;
    QFile old(target);
    // The target already holds "old", which must survive the cancelled write unchanged.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    answers.saveName = folder.path() + QStringLiteral("/saved");
    // The save asks about replacing the existing saved.html; this answers yes so the write starts.
    answers.answers = {true};  // replace saved.html
    // The user presses Esc in the progress box as soon as it shows.
    bool stopped = false;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            QTest::keyClick(box, Qt::Key_Escape);
            stopped = true;
        }
    });
    // A zero-interval timer fires on every pass of the event loop, including the progress box's
    // modal loop. It presses Esc on the first QProgressDialog it finds active.
    esc.start(0);
    // The orders report is started from the orders window, which opens modally; this clicks its
    // report button and closes it.
    if (action == QLatin1String("orders")) {
        whileModal(w.orders, [&] {
            control<QPushButton>(w.orders, "BitBtn1")->click();
            w.orders.close();
        });
    }
    w.main.action(action)->trigger();
    QVERIFY(stopped);
    // A cancel by the user is not an error: no message may be shown.
    QVERIFY2(answers.texts().isEmpty(), qPrintable(answers.lastText()));
    QCOMPARE(readAll(target), QByteArray("old"));
    QVERIFY(answers.opened.isEmpty());
    // No unfinished copy left beside it.
    QCOMPARE(
        QDir(folder.path()).entryList({QStringLiteral(".*.??????")}, QDir::Files | QDir::Hidden),
        QStringList());
}

void ReportsTest::progressFollowsTheCountLearnt() {
    QWidget window;
    window.show();
    forms::ProgressBox progress(&window, QStringLiteral("Есеп жазылып жатыр..."));
    // The box is called as (value, maximum); the first maximum is 1 048 575.
    progress(600, 1'048'575);  // the count stopped at a spreadsheet's rows
    // Lets events run so the box can show before the maximum changes.
    QTest::qWait(60);
    progress(1'000'000, 10'000'000);  // the walk learnt the whole count
    auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    QVERIFY(box);
    // The box must adopt the larger maximum learnt later and the new value, not keep the first
    // maximum.
    QCOMPARE(box->maximum(), 10'000'000);
    QCOMPARE(box->value(), 1'000'000);
}

void ReportsTest::savingAsksAboutTheFileItWrites() {
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    const QString earlier = folder.path() + QStringLiteral("/menu.html");
    QVERIFY(writeFile(earlier, "kept"));
    // "menu" writes menu.html, which is there: asked about it, No keeps it and chooses again.
    answers.saveName = folder.path() + QStringLiteral("/menu");
    answers.answers = {false};
    w.main.action(QStringLiteral("save"))->trigger();
    // A question is recorded as kind|title|text. Declining keeps menu.html untouched and writes
    // nothing.
    QCOMPARE(answers.questions,
             QStringList({QStringLiteral("replace|Сақтау|%1 already exists.\nDo you want to "
                                         "replace it?")
                              .arg(earlier)}));
    QCOMPARE(readAll(earlier), QByteArray("kept"));
    answers.saveName = folder.path() + QStringLiteral("/menu");
    answers.answers = {true};
    w.main.action(QStringLiteral("save"))->trigger();
    // After a yes, menu.html holds a fresh report, starting with the byte order mark and the HTML
    // opening.
    QVERIFY(readAll(earlier).startsWith(BOM "<html><body>\r\n<h3>"));
    // "a.htm" is there but a.htm.html is not: nothing to ask.
    QVERIFY(writeFile(folder.path() + QStringLiteral("/a.htm"), {}));
    answers.questions.clear();
    answers.saveName = folder.path() + QStringLiteral("/a.htm");
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY(answers.questions.isEmpty());
    QVERIFY(QFile::exists(folder.path() + QStringLiteral("/a.htm.html")));
    QVERIFY(answers.messages.isEmpty());
}

// What stands where a report or picture goes: a link is replaced, never written through; a
// folder, a pipe or a full disk is said with the path, and nothing half-written is left.
void ReportsTest::outputTargets_data() {
    QTest::addColumn<QString>("target");  // in the program folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");  // the start of the message, or empty when written
    // A link to the database at the report's place must be replaced by a real file while the
    // database keeps its bytes. An empty "said" means success is expected.
    QTest::newRow("report as symbolic link to the base") << "current.doc"
                                                         << "symlink" << QString();
    QTest::newRow("report as hard link to the base") << "current.doc"
                                                     << "hardlink" << QString();
    QTest::newRow("picture as symbolic link to the base") << "img/1.bmp"
                                                          << "symlink" << QString();
    QTest::newRow("picture as hard link to the base") << "img/2.bmp"
                                                      << "hardlink" << QString();
    QTest::newRow("report as folder") << "current.doc"
                                      << "folder"
                                      << "«%1/current.doc» — қалта";
    // A named pipe is not a regular file, so the picture write must refuse with this message.
    QTest::newRow("picture as pipe") << "img/1.bmp"
                                     << "pipe"
                                     << "«%1/img/1.bmp» — кәдімгі файл емес";
    // The "full" row saves onto a 12 KiB tmpfs instead of the program folder.
    QTest::newRow("report on a full disk")
        << "current.doc"
        << "full"
        << "«%1/current.doc» жазылмады: дискіде бос орын қалмады";
}

void ReportsTest::outputTargets() {
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    Session session;
    auto& [folder, answers, w] = session;
    addMenu(folder, reportMenu());
    // The database file that the link rows point at; its bytes are compared before and after.
    const QString base = folder.dataFolder() + QStringLiteral("/orvelin.db");
    const QString path = folder.path() + u'/' + target;
    const QByteArray name = QFile::encodeName(path);
    QTemporaryDir mount;
    // Unmounts the tmpfs on every way out of the slot, including a skip or a failed check.
    const auto unmount = qScopeGuard([&] {
        if (kind == QLatin1String("full")) {
            QProcess::execute(QStringLiteral("umount"), {mount.path()});
        }
    });
    if (kind == QLatin1String("symlink")) {
        QVERIFY(QFile::link(base, path));
    } else if (kind == QLatin1String("hardlink")) {
        QCOMPARE(::link(QFile::encodeName(base).constData(), name.constData()), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (::geteuid() != 0 ||
               QProcess::execute(
                   QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=12k"), QStringLiteral("tmpfs"), mount.path()}) != 0) {
        QSKIP("a small full disk (tmpfs) needs the superuser");
    }
    if (kind == QLatin1String("full")) {
        // 290 more dishes make the saved report larger than 12 KiB.
        for (int code = 10; code < 300; ++code) {  // a report larger than the disk
            folder.addDish(code, QStringLiteral("Тағам %1").arg(code), QStringLiteral("Топ"), code,
                           5);
        }
    }
    w.show();
    const QByteArray baseBefore = readAll(base);
    if (kind == QLatin1String("full")) {
        answers.saveName = mount.path() + QStringLiteral("/menu");
        w.main.action(QStringLiteral("save"))->trigger();
        // The save writes menu.html on the mount, so the message's path is changed to match.
        said = said.arg(mount.path())
                   .replace(QStringLiteral("current.doc"), QStringLiteral("menu.html"));
        // The failed save leaves nothing at all on the full disk, not even a partial file.
        QCOMPARE(QDir(mount.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        w.main.action(QStringLiteral("report"))->trigger();
        said = said.arg(folder.path());
    }
    if (said.isEmpty()) {
        QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
        QFileInfo written(path);
        // Whatever stood at the path, a regular file must end up there, never a link that was
        // followed.
        QVERIFY(written.isFile() && !written.isSymLink());
        // The report must have content, but a picture may be empty, as img/2.bmp is for a dish
        // without a picture.
        QVERIFY(readAll(path).size() > 0 || target.startsWith(QLatin1String("img")));
    } else {
        QVERIFY2(answers.lastText().startsWith(said), qPrintable(answers.lastText()));
        QVERIFY(answers.opened.isEmpty());
    }
    // The database bytes are unchanged, so no write went through a symbolic or hard link.
    QCOMPARE(readAll(base), baseBefore);
    // No unfinished copy is left beside the target.
    for (const QString& dir : {folder.path(), folder.path() + QStringLiteral("/img")}) {
        QCOMPARE(QDir(dir).entryList({QStringLiteral(".*.??????")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
}

void ReportsTest::pictureHeightKeepsItsShape_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("attributes");
    // 400 x 300, so the expected height is 200 * 300 / 400 = 150 for both the usual and the
    // top-down form.
    QByteArray topDown = sampleBitmap(400, 300, Qt::red);
    topDown.replace(22, 4, QByteArray::fromHex("d4feffff"));  // height -300: top row first
    // The oldest bitmap header, with 16-bit sides: 4 x 2, 24 bits, rows padded to 12 bytes.
    const QByteArray core = QByteArray::fromHex(
                                "424d32000000000000001a0000000c0000000400020001"
                                "001800") +
                            QByteArray(24, '\x7f');
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(300, 100, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // 1024 x 768 scales to 200 * 768 / 1024 = 150.
    QTest::newRow("4:3 photo") << sampleBitmap(1024, 768, Qt::red)
                               << QByteArray("width=200 height=150");
    // 576 x 768 scales to 200 * 768 / 576 = 266.7, rounded to 267.
    QTest::newRow("portrait") << sampleBitmap(576, 768, Qt::red)
                              << QByteArray("width=200 height=267");
    QTest::newRow("top row first") << topDown << QByteArray("width=200 height=150");
    // The 4 x 2 picture scales to 200 * 2 / 4 = 100.
    QTest::newRow("oldest header") << core << QByteArray("width=200 height=100");
    // 300 x 100 scales to 200 * 100 / 300 = 66.7, rounded to 67, although the picture is a PNG
    // inside a .bmp name.
    QTest::newRow("PNG stored by another program") << png << QByteArray("width=200 height=67");
    QTest::newRow("no picture") << QByteArray() << QByteArray("width=200 height=0");
}

void ReportsTest::pictureHeightKeepsItsShape() {
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, attributes);
    Session session({{1, QStringLiteral("Шай"), QStringLiteral("Сусын"), 100, 5,
                      QStringLiteral("Шай"), picture}});
    auto& [folder, answers, w] = session;
    w.main.action(QStringLiteral("report"))->trigger();
    answers.saveName = folder.path() + QStringLiteral("/saved");
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // F3 points at the absolute img/1.bmp, while the saved list points at saved_files/1.bmp
    // relative to saved.html. n pairs each report with its src.
    const QByteArray src[] = {QFile::encodeName(folder.path()) + "/img/1.bmp", "saved_files/1.bmp"};
    int n = 0;
    for (const char* report : {"/current.doc", "/saved.html"}) {
        const QByteArray line =
            "\r\n<td><img " + attributes + " src=\"" + src[n++] + "\"\\></td>\r\n";
        QVERIFY2(readAll(folder.path() + QLatin1String(report)).contains(line), report);
    }
}

void ReportsTest::reportThatNothingOpensIsSaidPlainly_data() {
    QTest::addColumn<bool>("orders");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("package");
    QTest::newRow("menu report") << false << "current.doc"
                                 << "libreoffice-writer";
    QTest::newRow("orders report") << true << "current.xls"
                                   << "libreoffice-calc";
}

void ReportsTest::reportThatNothingOpensIsSaidPlainly() {
    QFETCH(bool, orders);
    QFETCH(QString, file);
    QFETCH(QString, package);
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    const QString path = folder.path() + QLatin1Char('/') + file;
    // This failure text is what opening the written report returns.
    answers.openFailure =
        QStringLiteral("xdg-open: no method available for opening '%1'").arg(path);
    if (orders) {
        // Only the report button is clicked here; the trigger below opens the orders window.
        whileModal(w.orders, [&] { control<QPushButton>(w.orders, "BitBtn1")->click(); });
        w.main.action(QStringLiteral("orders"))->trigger();
    } else {
        w.main.action(QStringLiteral("report"))->trigger();
    }
    // The open is still attempted with the report's path before the failure is reported.
    QCOMPARE(answers.opened, QStringList({path}));
    QCOMPARE(answers.messages.size(), 1);
    // A single warning names the written path, says that no program opens it, quotes the failure
    // and names the package to install.
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Warning);
    const QString text = answers.messages[0].text;
    // Where the report is, that no program is set to open it, why, and what would open it.
    for (const QString& part :
         {QStringLiteral("Есеп жазылды: ") + path, QStringLiteral("оны ашатын программа"),
          answers.openFailure, package + QStringLiteral(" пакетін орнатыңыз")}) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
}

void ReportsTest::xdgOpenFailuresReachTheProgram_data() {
    // The script body for an xdg-open found on PATH. An empty script means no xdg-open exists at
    // all.
    QTest::addColumn<QByteArray>("script");  // the xdg-open on the PATH; empty: none at all
    QTest::addColumn<QString>("reason");     // what the program is told; empty: nothing
    QTest::newRow("no xdg-open") << QByteArray() << "xdg-open could not be started: ";
    // The script writes two lines to stderr. The expected reason starts with the "no method" line,
    // not with the first line.
    QTest::newRow("no program for the kind")
        << QByteArray(
               "echo \"xdg-open: 882: firefox: not found\" >&2\n"
               "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3")
        << "xdg-open: no method available for opening '/x/current.doc'";
    // A nonzero exit with no output is reported by its exit code.
    QTest::newRow("the program fails silently")
        << QByteArray("exit 4") << "xdg-open exited with code 4";
    QTest::newRow("opened") << QByteArray("exit 0") << "";
}

void ReportsTest::xdgOpenFailuresReachTheProgram() {
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir bin;
    if (!script.isEmpty()) {
        const QString xdgOpen = bin.filePath(QStringLiteral("xdg-open"));
        // The script gets a shebang and owner read and execute permission.
        QVERIFY(writeFile(xdgOpen, "#!/bin/sh\n" + script + "\n"));
        QVERIFY(QFile::setPermissions(xdgOpen, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // The temporary folder comes first on PATH, so this xdg-open is the one found.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    if (script.isEmpty()) {
        // With no script, PATH holds only the empty temporary folder, so starting xdg-open itself
        // fails.
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    QStringList told;
    ui::desktop().openDocument(QStringLiteral("/x/current.doc"), QStringLiteral("/"),
                               [&](const QString& why) { told.append(why); });
    // The opener goes when xdg-open has ended.
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
    // Restores PATH before any check can return from the slot.
    qputenv("PATH", path);
    if (reason.isEmpty()) {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(reason), qPrintable(told[0]));
    }
}

// Every walk over a list puts its current row back where the user left it, scrolled into
// view, also a walk that stops on an error: the next command is about that dish.
void ReportsTest::reportKeepsTheCurrentRow_data() {
    QTest::addColumn<QString>("command");
    // true removes the img folder, so the menu report stops on its first picture.
    QTest::addColumn<bool>("stops");  // the img folder is missing: the menu report stops
    QTest::newRow("F3") << "report" << false;
    QTest::newRow("F3 stopping on an error") << "report" << true;
    QTest::newRow("Ctrl+S") << "save" << false;
    QTest::newRow("Ctrl+P") << "print" << false;
    QTest::newRow("orders report") << "orders" << false;
}

void ReportsTest::reportKeepsTheCurrentRow() {
    QFETCH(QString, command);
    QFETCH(bool, stops);
    // Printing needs a CUPS printer; without one the row skips or fails through REQUIRE_SERVICE.
    REQUIRE_SERVICE(
        command != QLatin1String("print") || !QPrinterInfo::availablePrinterNames().isEmpty(),
        "CUPS has no printer (tools/start-pdf-printer.sh makes one)");
    Session session;
    auto& [folder, answers, w] = session;
    QList<Dish> menu;
    // Codes 1 to 60, each with one order, placed at rows 0 to 59.
    for (int code = 1; code <= 60; ++code) {  // more rows than the grid shows
        menu.append({code, QStringLiteral("Тағам %1").arg(code, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Топ"), code, 5});
        folder.addOrder(code, QStringLiteral("Асан"), 1, code, QStringLiteral("2026-12-01"));
    }
    addMenu(folder, menu);
    if (stops) {
        QVERIFY(QDir(folder.path() + QStringLiteral("/img")).removeRecursively());
    }
    w.show();
    // Row 7 holds the dish with code 8, which the final check reads back.
    constexpr int chosen = 7;
    if (command == QLatin1String("orders")) {
        whileModal(w.orders, [&] {
            auto* grid = control<QTableView>(w.orders, "DBGrid1");
            w.orders.Query1.setCurrentRow(chosen);
            control<QPushButton>(w.orders, "BitBtn1")->click();
            QCOMPARE(w.orders.Query1.currentRow(), chosen);
            // The orders grid shows rows from DataSource1's offset, so the view row is the data
            // row minus that offset.
            QCOMPARE(grid->currentIndex().row(), chosen - w.orders.DataSource1->offset());
        });
        w.main.action(QStringLiteral("orders"))->trigger();
        QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
        return;
    }
    auto* grid = control<QTableView>(w.main, "DBGrid1");
    grid->selectRow(chosen);
    answers.saveName = folder.path() + QStringLiteral("/menu");
    // Printing goes to a PDF file in the program folder, so no real queue is needed.
    answers.printerChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.path() + QStringLiteral("/list.pdf"));
        return true;
    };
    w.main.action(command)->trigger();
    // Only the stopping row expects its one error message.
    QCOMPARE(answers.messages.size(), stops ? 1 : 0);
    QCOMPARE(w.main.Query1->currentRow(), chosen);
    QCOMPARE(grid->currentIndex().row(), chosen);
    // The current row must also be scrolled into the grid's visible area.
    QVERIFY(grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect()));
    // An order is taken for the chosen dish.
    QCOMPARE(w.main.field(QStringLiteral("Code")).asString(), QStringLiteral("8"));
}

// A saved list keeps its own pictures beside it, whatever stood at its folder's name, and no
// later report changes them.
void ReportsTest::savedMenuKeepsItsPictures_data() {
    QTest::addColumn<QString>("before");  // what stands at menu_files before the save
    // Empty: nothing stands at menu_files before the save.
    QTest::newRow("nothing") << "";
    QTest::newRow("an earlier save's folder, a link in it") << "folder";
    QTest::newRow("a link to another folder") << "link";
}

void ReportsTest::savedMenuKeepsItsPictures() {
    QFETCH(QString, before);
    Session session(reportMenu());
    auto& [folder, answers, w] = session;
    const QString pictures = folder.path() + QStringLiteral("/menu_files");
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("1.bmp"));
    // A file outside the program folder, which must keep its "not ours" text whatever the save
    // does.
    QVERIFY(writeFile(outside, "not ours"));
    if (before == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(pictures));
        // An earlier menu_files folder whose 1.bmp is a link to the outside file.
        QVERIFY(QFile::link(outside, pictures + QStringLiteral("/1.bmp")));
    } else if (before == QLatin1String("link")) {
        // menu_files itself is a link to the outside folder.
        QVERIFY(QFile::link(elsewhere.path(), pictures));
    }
    answers.saveName = folder.path() + QStringLiteral("/menu");
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    const QByteArray saved = readAll(folder.path() + QStringLiteral("/menu.html"));
    QVERIFY(saved.contains("src=\"menu_files/1.bmp\""));
    // Saving writes pictures only under menu_files; img/ is written by F3 alone.
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("/img/1.bmp")));  // F3's alone
    // Another sort, then F3 and another search saved elsewhere: the saved pictures stay.
    w.main.DBGrid1TitleClick(0);
    w.main.action(QStringLiteral("report"))->trigger();
    answers.saveName = folder.path() + QStringLiteral("/other");
    w.main.action(QStringLiteral("save"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // menu.html keeps its bytes after the later sort, F3 and other save.
    QCOMPARE(readAll(folder.path() + QStringLiteral("/menu.html")), saved);
    // menu_files ends as a real folder, not as the link that stood there.
    QVERIFY(QFileInfo(pictures).isDir() && !QFileInfo(pictures).isSymLink());
    QCOMPARE(readAll(pictures + QStringLiteral("/1.bmp")), sampleBitmap(2, 2, Qt::red));
    QCOMPARE(readAll(pictures + QStringLiteral("/2.bmp")), QByteArray());
    QCOMPARE(readAll(pictures + QStringLiteral("/3.bmp")), sampleBitmap(3, 1, Qt::blue));
    QCOMPARE(readAll(outside), QByteArray("not ours"));  // a link is replaced, never followed
    // The outside folder still holds only its own 1.bmp, so nothing was written through the link.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList({"1.bmp"}));
    // No unfinished folder is left beside the file.
    QCOMPARE(QDir(folder.path())
                 .entryList({QStringLiteral(".*_files.*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"
