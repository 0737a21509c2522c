/*
 * Tests the closing of a day in three ways. Day figures read by the store are checked against
 * plain SQL over random orders, and report numbers are checked to rise while stored reports stay
 * fixed. An order line is voided from the orders window, both alone and while another copy changes
 * that line, and the roll report is printed through a CUPS PDF queue. Helpers build days of random
 * orders with some lines voided through store::voidOrder, find the PDF that cups-pdf writes for a
 * job, and capture the output of command-line tools. The print test first requires the PDF-Roll80
 * queue and then checks the printed file's page size and text.
 */
#include <pwd.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include "forms/frmVoid.h"
#include "reports/dayreport.h"
#include "store/dayclose.h"
#include "store/error.h"
#include "store/summary.h"
#include "tests/support.h"

namespace {

// The day whose figures are read. The random orders also fall on the day before and the day after,
// so any figure that leaks in from a neighbouring day makes the comparisons fail.
const QString kDay = QStringLiteral("2026-12-11");

// Voids the order line of that rowid as the orders view shows it.
void voidRow(TestFolder& folder, qint64 rowid, const QString& reason) {
    // The line is joined to goods for the dish name. A rowid whose code has no dish therefore
    // yields no row, which is why callers pick rowids whose code is in goods.
    const QList<QVariantList> line = folder.statementRows(
        QStringLiteral("select o.fio, g.Nm, o.kvo, o.sena, o.summ, o.dt from orders o, goods g "
                       "where o.rowid = ? and g.Code = o.code"),
        {rowid}, {5});
    const QVariantList& l = line.first();
    // The fields follow the select's order: rowid, waiter, dish name, quantity, price, sum and the
    // date taken as a QDate.
    store::voidOrder(folder.dataFolder(), {rowid, l[0], l[1], l[2], l[3], l[4], l[5].toDate()},
                     reason, QDateTime::currentDateTime());
}

// Orders over three days around kDay for three waiters, some of them voided, as the store
// voids them: at random, from a seed the failure message names.
void randomDayWithVoids(TestFolder& folder, quint32 seed) {
    // The menu comes first, because voidRow needs each line's dish name from goods.
    addMenu(folder);
    QRandomGenerator random(seed);
    // The empty waiter checks that a line with no name still gets its own row in the per-waiter
    // figures; the sum check compares it through coalesce(fio, '').
    const QStringList waiters{QStringLiteral("Әлия"), QStringLiteral("Гауһар"), QString()};
    const QStringList days{QStringLiteral("2026-12-10"), kDay, QStringLiteral("2026-12-12")};
    // Each price is a multiple of 50 plus a quarter step, so sums carry fractions. For example,
    // bounded(1, 40) = 3 and bounded(4) = 2 give 3 × 50 + 0.5 = 150.5.
    for (int i = 0; i < 300; ++i) {
        // Codes 1 to 6: the sample menu's five dishes and one that is not on it.
        folder.addOrder(random.bounded(1, 7), waiters[random.bounded(3)], random.bounded(1, 20),
                        random.bounded(1, 40) * 50 + 0.25 * random.bounded(4),
                        days[random.bounded(3)]);
    }
    // Thirty voids are made. Each picks a random line whose code is on the menu, because code 6
    // would not join in voidRow.
    for (int i = 0; i < 30; ++i) {
        voidRow(folder,
                folder
                    .scalar(QStringLiteral("select rowid from orders o where code in (select "
                                           "Code from goods) order by random() limit 1"))
                    .toLongLong(),
                QStringLiteral("себебі %1").arg(i));
    }
}

// The cups-pdf file of a job, once it is written.
QString cupsPdf(const QString& job) {
    // cups-pdf writes into PDF under the effective user's home directory, read from the password
    // entry. Files carry the job name as a prefix, hence the glob job*.pdf.
    const QDir out(QString::fromLocal8Bit(getpwuid(geteuid())->pw_dir) + QStringLiteral("/PDF"));
    const QStringList found = out.entryList({job + QStringLiteral("*.pdf")}, QDir::Files);
    // An empty string means the file is not there yet; the callers poll for it with
    // QTRY_VERIFY_WITH_TIMEOUT.
    return found.isEmpty() ? QString() : out.filePath(found.first());
}

// Waits up to a minute and returns only standard output. A tool that fails or cannot start
// therefore shows as empty text, which the callers' checks then reject.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class DayCloseTest : public QObject {
    Q_OBJECT

private slots:
    void figuresEqualPlainSql();
    void numbersGrowAndReportsStay();
    void voidedLineLeavesTheViewAndTheSummary_data();
    void voidedLineLeavesTheViewAndTheSummary();
    void rollPrintThroughCups();
};

void DayCloseTest::figuresEqualPlainSql() {
    // The seed is random on each run, and why carries it into the failure message, so a failing
    // day can be rebuilt by passing the same seed to randomDayWithVoids.
    const quint32 seed = QRandomGenerator::global()->generate();
    TestFolder folder;
    randomDayWithVoids(folder, seed);
    const store::DayFigures f =
        store::readDayFigures(folder.dataFolder(), QDate::fromString(kDay, Qt::ISODate));
    const QString why = QStringLiteral("seed %1").arg(seed);
    // Every query here has kDay as its only bound parameter.
    auto sql = [&](const QString& text) { return folder.scalar(text, {kDay}); };
    QCOMPARE(f.lines, sql(QStringLiteral("select count(*) from orders where dt = ?")).toLongLong());
    QCOMPARE(f.quantity,
             sql(QStringLiteral("select sum(kvo) from orders where dt = ?")).toLongLong());
    QCOMPARE(f.sum, sql(QStringLiteral("select sum(summ) from orders where dt = ?")).toDouble());
    // Each list adds up to the totals, and each row is what a plain group by gives.
    for (const QList<store::DayRow>* rows : {&f.waiters, &f.groups, &f.dishes}) {
        // Every line of the day falls in exactly one row of each grouping, so the line counts of
        // each list must add up to f.lines.
        qint64 lines = 0;
        for (const store::DayRow& row : *rows) {
            lines += row.lines;
        }
        QVERIFY2(lines == f.lines, qPrintable(why));
    }
    // A waiter row's key is the name with null read as an empty string, the same way coalesce
    // reads it in the query.
    for (const store::DayRow& row : f.waiters) {
        QCOMPARE(row.sum, folder
                              .scalar(QStringLiteral("select sum(summ) from orders where dt = ? "
                                                     "and coalesce(fio, '') = ?"),
                                      {kDay, row.key})
                              .toDouble());
    }
    // A dish row matches lines whose code equals row.deleted or belongs to a dish named row.key.
    // Lines of code 6, which has no dish, are still matched this way.
    for (const store::DayRow& row : f.dishes) {
        QCOMPARE(row.quantity,
                 folder
                     .scalar(QStringLiteral("select sum(kvo) from orders o where dt = ? and "
                                            "(o.code = ? or o.code in (select Code from goods "
                                            "where Nm = ?))"),
                             {kDay, row.deleted, row.key})
                     .toLongLong());
    }
    // Voided lines come from the voided table, counted and summed for kDay alone; total() gives
    // 0.0 rather than null for a day without voids.
    QCOMPARE(f.voided.size(),
             sql(QStringLiteral("select count(*) from voided where dt = ?")).toLongLong());
    QCOMPARE(f.voidedSum(),
             sql(QStringLiteral("select total(summ) from voided where dt = ?")).toDouble());
}

// Closes kDay, then the day before, then kDay again. Each closing takes the next number, each
// number must exceed the last, and reusing a number must throw AppError.
void DayCloseTest::numbersGrowAndReportsStay() {
    TestFolder folder;
    randomDayWithVoids(folder, 7);
    const QString data = folder.dataFolder();
    QList<store::DayReport> closed;
    for (const QString& iso : {kDay, QStringLiteral("2026-12-10"), kDay}) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        const qint64 number = store::nextReportNumber(data);
        closed.append(store::closeDay(data, store::readDayFigures(data, day), number,
                                      QDateTime::currentDateTime(), 0));
        // The first closing has no earlier number to compare with.
        QVERIFY(closed.size() == 1 || closed.last().number > closed[closed.size() - 2].number);
        // A number taken is refused to a second closing.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 store::closeDay(data, store::readDayFigures(data, day), number,
                                                 QDateTime::currentDateTime(), 0));
    }
    // Later orders and voids, and a hand that tries to change a report, leave them as stored.
    folder.addOrder(1, QStringLiteral("Әлия"), 5, 100, kDay);
    // An order added and a line voided after the closings change the live figures of kDay but must
    // not touch the reports already stored.
    voidRow(folder, folder.scalar(QStringLiteral("select max(rowid) from orders")).toLongLong(),
            QStringLiteral("қате"));
    // Both a direct update and a direct delete on day_reports throw StoreError, so the base itself
    // refuses to change a closed report.
    QVERIFY_THROWS_EXCEPTION(
        StoreError, folder.db().exec(QStringLiteral("update day_reports set figures = '{}'")));
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             folder.db().exec(QStringLiteral("delete from day_reports")));
    // Each report read back by its number holds exactly the figures it had when it was closed.
    for (const store::DayReport& report : closed) {
        const auto again = store::reportNumbered(data, report.number);
        QVERIFY(again.has_value());
        QVERIFY(again->figures == report.figures);
    }
    // The second closing of kDay is the latest one, so lastReportOf returns that number.
    QCOMPARE(store::lastReportOf(data, QDate::fromString(kDay, Qt::ISODate))->number,
             closed.last().number);
    // The live figures now differ from the last report because of the order and void added after
    // it.
    QVERIFY(!(store::readDayFigures(data, QDate::fromString(kDay, Qt::ISODate)) ==
              closed.last().figures));
}

void DayCloseTest::voidedLineLeavesTheViewAndTheSummary_data() {
    // meanwhile is SQL run on the test's own connection while the void dialog is open; an empty
    // string runs nothing.
    QTest::addColumn<QString>("meanwhile");  // what another copy does while the dialog is open
    QTest::addColumn<bool>("voided");
    // Only the untouched line is voided. Changed or deleted lines are refused with a second
    // message, and nothing is written to voided.
    QTest::newRow("alone") << QString() << true;
    QTest::newRow("another copy changed it")
        << QStringLiteral("update orders set kvo = 7 where fio = 'Гауһар'") << false;
    QTest::newRow("another copy voided it")
        << QStringLiteral("delete from orders where fio = 'Гауһар'") << false;
}

void DayCloseTest::voidedLineLeavesTheViewAndTheSummary() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, voided);
    Session session;
    auto& [folder, answers, w] = session;
    addMenu(folder);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    folder.addOrder(1, QStringLiteral("Әлия"), 2, 1000, today);
    folder.addOrder(2, QStringLiteral("Гауһар"), 3, 500, today);
    folder.addOrder(3, QStringLiteral("Әлия"), 1, 700, today);
    w.show();
    w.orders.FormShow();
    w.orders.show();
    auto* grid = control<QTableView>(w.orders, "DBGrid1");
    int row = 0;
    // Finds the grid row of the only line for Гауһар, whose quantity is 3 at price 500.
    while (grid->model()->index(row, 0).data().toString() != QStringLiteral("Гауһар")) {
        ++row;
    }
    grid->setCurrentIndex(grid->model()->index(row, 1));
    grid->setFocus();
    whileModal(*w.orders.FormVoid, [&] {
        auto* reason = control<QLineEdit>(*w.orders.FormVoid, "Edit1");
        QCOMPARE(w.orders.FormVoid->focusWidget(), reason);
        // With no reason typed, the first click is refused with one message and the dialog stays
        // open.
        control<QPushButton>(*w.orders.FormVoid, "BitBtn1")->click();  // no reason: refused
        QCOMPARE(answers.messages.size(), 1);
        reason->setText(QStringLiteral("Қате енгізілді"));
        if (!meanwhile.isEmpty()) {
            // The change lands after the dialog has shown the line but before OK, so the store
            // meets a line that differs from it or is gone.
            folder.db().exec(meanwhile);
        }
        control<QPushButton>(*w.orders.FormVoid, "BitBtn1")->click();
    });
    // Delete on the grid opens the void dialog, and the callback above then runs in it.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(answers.messages.size(), voided ? 1 : 2);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from voided")).toInt(), voided ? 1 : 0);
    // Neither the view nor the summary counts a voided line.
    const int left = folder.scalar(QStringLiteral("select count(*) from orders")).toInt();
    QCOMPARE(grid->model()->rowCount(), left);
    // Two lines are left after a void or after the other copy's delete, and three when the other
    // copy only changed the quantity.
    QCOMPARE(left, voided ? 2 : meanwhile.startsWith(QLatin1String("delete")) ? 2 : 3);
    const auto summary = store::readSummary(folder.dataFolder(), store::Grouping::Waiter,
                                            QDate::currentDate(), QDate::currentDate());
    double sum = 0;
    for (const auto& waiter : summary) {
        sum += waiter.sum;
    }
    // The per-waiter summary for today must add up to exactly what remains in orders.
    QCOMPARE(sum, folder.scalar(QStringLiteral("select sum(summ) from orders")).toDouble());
    if (voided) {
        // After the void the remaining lines are 2 × 1000 from the first order and 1 × 700 from
        // the third, so 2000 + 700 = 2700.
        QCOMPARE(sum, 2700.0);
    }
}

void DayCloseTest::rollPrintThroughCups() {
    // The test needs a CUPS queue named PDF-Roll80.
    REQUIRE_SERVICE(!QPrinterInfo::printerInfo(QStringLiteral("PDF-Roll80")).isNull(),
                    "CUPS has no queue PDF-Roll80 (tools/start-pdf-printer.sh makes it)");
    Session session;
    auto& [folder, answers, w] = session;
    folder.addDish(1, QStringLiteral("Қуырдақ"), QStringLiteral("Ұлттық тағамдар"), 2800, 40);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Ninety lines with quantities cycling 1, 2, 3 make the report longer than one page of the
    // roll.
    for (int i = 0; i < 90; ++i) {  // more than one page of the roll
        folder.addOrder(1, QStringLiteral("Гауһар Әбілқызы %1").arg(i), 1 + i % 3, 2800, today);
    }
    // A long reason is needed so it must wrap on the narrow roll.
    voidRow(folder, folder.scalar(QStringLiteral("select max(rowid) from orders")).toLongLong(),
            QStringLiteral("Қонақ өзгертті, ұнамады: үстелге әкелінген ет суығып қалды, оңайын "
                           "сұрады"));
    w.show();
    // The job name holds the process id and the current milliseconds, so cupsPdf matches only this
    // run's file.
    const QString job = QStringLiteral("orvelin-roll-%1-%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QDateTime::currentMSecsSinceEpoch());
    // printerChoice sets the queue and the document name on the printer the program passes in;
    // returning true accepts the print.
    answers.printerChoice = [&](QPrinter& printer) {
        printer.setPrinterName(QStringLiteral("PDF-Roll80"));
        printer.setDocName(job);
        return true;
    };
    w.dayClose.FormShow();
    // BitBtn1 closes the day and prints. An empty message list means both succeeded.
    control<QPushButton>(w.dayClose, "BitBtn1")->click();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // cups-pdf writes its file after the job leaves the program, so the test polls for up to
    // ninety seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!cupsPdf(job).isEmpty(), 90000);
    const QString pdf = cupsPdf(job);
    // The file may still be growing. pdfinfo is retried until it reports a page count.
    QTRY_VERIFY_WITH_TIMEOUT(
        run(QStringLiteral("pdfinfo"), {pdf}).contains(QLatin1String("Pages:")), 30000);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // The file is removed before the checks, so a failure does not leave it in the PDF folder.
    QFile::remove(pdf);
    // 80 mm is 226.8 points; the report runs on to further pages of the roll.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +22[67](\\.\\d+)? x"))),
             qPrintable(info));
    // A report of one page would mean it had been cut to a single roll page.
    QVERIFY2(!info.contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))), qPrintable(info));
    // cups-pdf's file keeps the shapes of the letters, not the letters themselves (it goes
    // through PostScript): the words are read from the same report on Qt's own PDF printer,
    // with the roll's page.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("roll.pdf")));
    // An 80 × 297 mm page gives Qt's PDF the same width as the roll queue.
    printer.setPageSize(QPageSize(QSizeF(80, 297), QPageSize::Millimeter));
    const auto stored = store::lastReportOf(folder.dataFolder(), QDate::currentDate());
    QVERIFY(stored.has_value());
    reports::printDoc(printer, reports::dayReportDoc({*stored, true, nullptr, false}));
    const QString text =
        run(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Z-есеп №1")), qPrintable(text));
    // Each letter that is special to the Kazakh alphabet must come out of pdftotext as text.
    for (const QChar letter : QStringLiteral("әғқңөұүһі")) {
        QVERIFY2(text.contains(letter), qPrintable(QString(letter) + QStringLiteral(": ") + text));
    }
}

QTEST_MAIN(DayCloseTest)
#include "tst_dayclose.moc"
