// The menu in and out of a sheet: the CSV reader, the column matching, the dry run, the
// round trip through the export, all or nothing, and bad files.
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "reports/menuexport.h"
#include "reports/tablefile.h"
#include "resources/picture.h"
#include "rules/menuimport.h"
#include "store/error.h"
#include "store/menuimport.h"
#include "tests/support.h"

using rules::menuimport::Field;
using rules::menuimport::Kind;

namespace {

// Flattens a read table into one string so a whole table fits one QCOMPARE: headings first, then
// each row, cells joined by '|' and records by " / "; headings {A,B} with one row {1,2} give "A|B
// / 1|2".
QString rowsText(const reports::ReadTable& table) {
    QStringList records{table.headings.join(u'|')};
    for (const QStringList& row : table.rows) {
        records.append(row.join(u'|'));
    }
    return records.join(QStringLiteral(" / "));
}

// A row of the dry run in a few words: its kind, then its changes or its reason.
QString summary(const rules::menuimport::Row& row) {
    // Indexed by the numeric value of row.kind, so this order has to match the enumerators of
    // Kind.
    static const char* const kinds[] = {"new", "changed", "unchanged", "refused"};
    QString text = QString::fromLatin1(kinds[static_cast<int>(row.kind)]);
    // Only a new row shows the code the planner gave it, as in "new 6".
    if (row.kind == Kind::New) {
        text += QStringLiteral(" %1").arg(row.dish.code);
    }
    // Each change adds " title:before>after" in the order the row lists them, as in "changed
    // Бағасы:3500>3700".
    for (const rules::menuimport::Change& change : row.changes) {
        text += QStringLiteral(" %1:%2>%3")
                    .arg(rules::menuimport::fieldTitle(change.field), change.before, change.after);
    }
    // The reason goes last, so dryRun can match just its start with startsWith.
    if (row.kind == Kind::Refused) {
        text += QStringLiteral(" ") + row.reason;
    }
    return text;
}

// Decoding and converting to one pixel format lets two pictures compare by pixels even when their
// stored bytes differ.
QImage picturePixels(const QByteArray& bitmap) {
    return QImage::fromData(bitmap).convertToFormat(QImage::Format_RGB32);
}

// Seven titles separated by ';', so readCsv picks ';'; the test bodies give each row the same
// seven fields in this order: code, name, group, price, minutes, description, picture.
const QString kHeading = QStringLiteral("Коды;Атауы;Тобы;Бағасы;Уақыты;Құрамы;Суреті\n");

}  // namespace

class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void csvReader_data();
    void csvReader();
    void spreadsheetThroughLibreOffice();
    void columnMatching_data();
    void columnMatching();
    void dryRun_data();
    void dryRun();
    void roundTripIntoAnEmptyBase();
    void aFailureInTheMiddleWritesNothing();
    void badInput_data();
    void badInput();
};

// Each row holds raw file bytes, the separator the reader must choose, and the table flattened as
// rowsText writes it.
void ImportTest::csvReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("rows");
    // The leading mark and the "\r\n" line ends must both be dropped from the cells.
    QTest::newRow("UTF-8 with a mark, ;") << QByteArray(
                                                 "\xEF\xBB\xBF"
                                                 "Атауы;Бағасы\r\nБорщ;500\r\n")
                                          << ";"
                                          << "Атауы|Бағасы / Борщ|500";
    // The last record is still read when the file ends without a line break.
    QTest::newRow("UTF-8, comma, no end of line") << QByteArray("Name,Price\nӘйран,300") << ","
                                                  << "Name|Price / Әйран|300";
    QTest::newRow("tab") << QByteArray("Атауы\tБағасы\nШай\t100\n") << "\t"
                         << "Атауы|Бағасы / Шай|100";
    // Bytes that are not UTF-8 are expected to decode to the Cyrillic text in the third column.
    QTest::newRow("Windows-1251")
        << QByteArray(
               "\xcd\xe0\xe7\xe2\xe0\xed\xe8\xe5;\xd6\xe5\xed\xe0\r\n\xc1\xee\xf0\xf9;500\r\n")
        << ";"
        << "Название|Цена / Борщ|500";
    // A doubled quote inside quotes becomes one quote, and a quoted ';', ',' or line break stays
    // inside its field.
    QTest::newRow("quotes, separators and line breaks inside")
        << QByteArray("Атауы;Құрамы\n\"Қазы; \"\"үй\"\"\";\"ет,\nмай\"\n") << ";"
        << "Атауы|Құрамы / Қазы; \"үй\"|ет,\nмай";
    // The data row holds commas but the heading only ';', and "күріш, ет" must stay one field.
    QTest::newRow("the heading decides the separator")
        << QByteArray("Атауы;Құрамы;Бағасы\nПлов;күріш, ет;1500\n") << ";"
        << "Атауы|Құрамы|Бағасы / Плов|күріш, ет|1500";
    // Blank lines are skipped, and the expected "1|2|" means a short row gets an empty cell for
    // each missing column.
    QTest::newRow("blank lines and short rows") << QByteArray("A;B;C\n\n1;2\n\n") << ";"
                                                << "A|B|C / 1|2|";
}

void ImportTest::csvReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QString, rows);
    const reports::ReadTable table = reports::readCsv(bytes);
    QCOMPARE(QString(table.separator), separator);
    QCOMPARE(rowsText(table), rows);
}

// Has LibreOffice turn a CSV into an ODS sheet, then reads that sheet back with readTableFile.
void ImportTest::spreadsheetThroughLibreOffice() {
    const QString office = reports::officeProgram();
    REQUIRE_SERVICE(!office.isEmpty(), "LibreOffice is not installed (libreoffice-calc-nogui)");
    // A sheet as Calc keeps it, made by Calc from a CSV with a quoted line break.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("мәзір.csv"));
    // "1 500" is quoted text with a space, and the second record has a line break inside quotes.
    writeFile(csv, QByteArray("Атауы,Бағасы\nҚуырдақ,\"1 500\"\nШай,\"ыстық\nкөк\"\n"));
    QProcess convert;
    // The profile path keeps LibreOffice's user settings inside the temporary folder; the filter
    // options give comma (44) as separator and double quote (34) as text delimiter.
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("p"),
                           QStringLiteral("--headless"),
                           QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,76,1"),
                           QStringLiteral("--convert-to"), QStringLiteral("ods"),
                           QStringLiteral("--outdir"), dir.path(), csv});
    // QVERIFY fails the test when the conversion takes longer than 180000 ms, i.e. three minutes.
    QVERIFY(convert.waitForFinished(180000));
    const reports::ReadTable table =
        reports::readTableFile(dir.filePath(QStringLiteral("мәзір.ods")));
    // The price stays the text "1 500" and the line break survives inside its cell.
    QCOMPARE(rowsText(table), QStringLiteral("Атауы|Бағасы / Қуырдақ|1 500 / Шай|ыстық\nкөк"));
}

void ImportTest::columnMatching_data() {
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<Field>>("fields");
    // The titles the program's own grid shows must map back to their fields.
    QTest::newRow("the grid's own titles")
        << QStringList{"Атауы", "Тобы", "Бағасы", "Дайын. уақыты (мин.)"}
        << QList<Field>{Field::Name, Field::Group, Field::Price, Field::Minutes};
    // Matching ignores letter case and a trailing colon.
    QTest::newRow("Russian, any case, colons")
        << QStringList{"КОД",      "Наименование:", "категория", "Цена", "Время приготовления",
                       "Описание", "Фото"}
        << QList<Field>{Field::Code,    Field::Name,        Field::Group,  Field::Price,
                        Field::Minutes, Field::Description, Field::Picture};
    // Spaces around a title are trimmed; a second "price" and an unknown title both become
    // Ignored, so the list keeps one entry per heading.
    QTest::newRow("English, a column twice, an unknown one")
        << QStringList{" Name ", "Price", "price", "Calories", "Picture"}
        << QList<Field>{Field::Name, Field::Price, Field::Ignored, Field::Ignored, Field::Picture};
}

void ImportTest::columnMatching() {
    QFETCH(QStringList, headings);
    QFETCH(QList<Field>, fields);
    QCOMPARE(rules::menuimport::matchColumns(headings), fields);
}

void ImportTest::dryRun_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");
    // The sample menu holds codes 1 to 5; pictures: ok.png beside the sheet, broken.jpg, fifo.
    QTest::newRow("new rows get the next free codes")
        << ";Манты;Ет тағамдары;1 500;40;Қамыр, ет;ok.png\n;Лағман;Ет тағамдары;1800;30;Кеспе;\n"
        << QStringList{"new 6", "new 7"};
    // A given code 20 is kept, and a row with no code gets 21, the next code past the highest, not
    // the free 6.
    QTest::newRow("a given code, and the next free past it")
        << "20;Манты;Ет;1500;40;Ет;\n;Лағман;Ет;1800;30;Кеспе;\n"
        << QStringList{"new 20", "new 21"};
    // Code 2 with equal fields is unchanged; a row without a code finds "Шай" by name in any case,
    // so "ШАЙ" is a changed name, not a new dish.
    QTest::newRow("unchanged, by code and by a name in other case")
        << "2;Қуырдақ;Ет тағамдары;2800;60;Қой етінен;\n;ШАЙ;Сусындар;100;5;Сипаттама;\n"
        << QStringList{"unchanged", "changed Атауы:Шай>ШАЙ"};
    // Only fields that differ are listed, each with its stored and its new value.
    QTest::newRow("changed fields, old and new")
        << "1;Бесбармақ;Ұлттық ет тағамдары;3700;180;Жылқы етінен;\n"
           "3;Бауырсақ;Нан өнімдері;90;25;Майға қуырылған;ok.png\n"
        << QStringList{"changed Бағасы:3500>3700",
                       "changed Дайын. уақыты (мин.):30>25 Суреті:(бар сурет)>ok.png"};
    // Each row breaks one rule: no name, a price with a decimal part, no minutes, a code that is
    // not a positive integer, no group.
    QTest::newRow("refused: name, price, time, code")
        << ";;Ет;100;10;Ет;\n;Манты;Ет;1500,50;40;Ет;\n;Манты2;Ет;1500;;Ет;\n"
           "x1;Манты3;Ет;1500;40;Ет;\n;Манты4;;1500;40;Ет;\n"
        << QStringList{"refused тағамның атауы жоқ", "refused «1500,50» бағасы бүтін сан емес",
                       "refused дайындалу уақыты жоқ", "refused «x1» коды оң бүтін сан емес",
                       "refused тобы жоқ"};
    // The %1 in these reasons is replaced by the sheet folder in dryRun.
    QTest::newRow("refused: pictures missing, unreadable, a pipe")
        << ";Манты;Ет;1500;40;Ет;none.png\n;Лағман;Ет;1800;30;Кеспе;broken.jpg\n"
           ";Плов;Ет;1900;30;Күріш;fifo\n"
        << QStringList{"refused суреті: «%1/none.png» файлы ашылмады: No such file or directory",
                       "refused суреті: «%1/broken.jpg» файлындағы сурет оқылмады",
                       "refused суреті: «%1/fifo» сурет ретінде ашылмайды: бұл — атаулы арна "
                       "(FIFO), кәдімгі файл емес"};
    QTest::newRow("a code or a name twice in the file")
        << "7;Манты;Ет;1500;40;Ет;\n7;Лағман;Ет;1800;30;Кеспе;\n;плов;Ет;1;1;К;\n;Плов;Ет;1;1;К;\n"
        << QStringList{"refused 7 коды файлда бірнеше рет бар (2, 3-жолдар)",
                       "refused 7 коды файлда бірнеше рет бар (2, 3-жолдар)",
                       "refused «плов» атауы файлда бірнеше рет бар (4, 5-жолдар)",
                       "refused «Плов» атауы файлда бірнеше рет бар (4, 5-жолдар)"};
}

// Builds the sample menu and a sheet folder holding a good picture, a broken one and a named pipe,
// plans the body, and compares row summaries.
void ImportTest::dryRun() {
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    TestFolder folder;
    addMenu(folder);
    QTemporaryDir sheet;
    QImage(4, 3, QImage::Format_RGB32).save(sheet.filePath(QStringLiteral("ok.png")));
    // Twelve bytes: a JPEG start marker followed by junk, so the file is there but its picture
    // cannot be decoded.
    writeFile(sheet.filePath(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF garbage", 12));
    // mkfifo makes a named pipe with owner read and write; the test stops if it cannot be created.
    QVERIFY(::mkfifo(QFile::encodeName(sheet.filePath(QStringLiteral("fifo"))).constData(), 0600) ==
            0);
    const reports::ReadTable table = reports::readCsv((kHeading + body).toUtf8());
    // The planner also takes each row's line in the file, used in the duplicate messages, and the
    // sheet folder, against which picture names like ok.png are resolved.
    rules::menuimport::Planner planner(table.headings, table.rows, table.lines,
                                       rules::menuimport::matchColumns(table.headings),
                                       sheet.path(), store::menuForImport(folder.dataFolder()),
                                       &resources::pictures::pictureProblem);
    // step is called until it returns false, driving the whole plan to its end.
    while (planner.step(1)) {
    }
    QStringList got;
    for (const rules::menuimport::Row& row : planner.rows()) {
        got.append(summary(row));
    }
    // got.value(i) yields an empty string past the end, so a missing row fails here with both
    // texts printed; a prefix match allows longer reasons.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString want =
            expected[i].contains(QLatin1String("%1")) ? expected[i].arg(sheet.path()) : expected[i];
        QVERIFY2(got.value(i).startsWith(want), qPrintable(got.value(i) + " <> " + want));
    }
    // Checked last, so extra rows also fail.
    QCOMPARE(got.size(), expected.size());
}

// Exports the sample menu, then imports the file twice into an empty base and checks that dishes
// and picture pixels come back the same.
void ImportTest::roundTripIntoAnEmptyBase() {
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("мәзір.csv"));
    QList<store::MenuDish> before;
    QMap<qint64, QImage> picturesBefore;
    {
        // Scoped so this session is destroyed before the empty one is made.
        Session session(sampleMenu());
        auto& [folder, answers, w] = session;
        // The save dialog's answer; the export is expected to write an .xlsx beside the given
        // name.
        answers.saveName = csv;
        w.main.ExportClick();
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("мәзір.xlsx"))));
        before = store::menuForImport(folder.dataFolder());
        store::walkMenuForExport(folder.dataFolder(),
                                 [&](const store::MenuDish& dish, const QByteArray& picture) {
                                     if (!picture.isEmpty()) {
                                         picturesBefore.insert(dish.code, picturePixels(picture));
                                     }
                                 });
    }
    // A session without a menu: the import goes into an empty base.
    Session session;
    auto& [folder, answers, w] = session;
    w.show();
    // The first pass must add every dish, and the second must find all of them unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        answers.openName = csv;
        // The callback is registered before ImportClick opens the dialog, and runs while that
        // dialog is shown.
        whileModal(w.import, [&] {
            // The dry run is finished before the counts are read.
            w.import.finishDryRun();
            const rules::menuimport::Planner* plan = w.import.planner();
            // The first pass adds every dish; the second finds nothing to change.
            QCOMPARE(plan->count(Kind::New), pass == 0 ? int(before.size()) : 0);
            QCOMPARE(plan->count(Kind::Unchanged), pass == 0 ? 0 : int(before.size()));
            w.import.BitBtn1Click();
        });
        w.main.ImportClick();
    }
    // Lists are compared index by index, so menuForImport must return dishes in the same order
    // both times.
    QList<store::MenuDish> after = store::menuForImport(folder.dataFolder());
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].code, before[i].code);
        QCOMPARE(after[i].name, before[i].name);
        QCOMPARE(after[i].group, before[i].group);
        QCOMPARE(after[i].price, before[i].price);
        QCOMPARE(after[i].minutes, before[i].minutes);
        QCOMPARE(after[i].description, before[i].description);
        QCOMPARE(after[i].hasPicture, before[i].hasPicture);
    }
    store::walkMenuForExport(
        folder.dataFolder(), [&](const store::MenuDish& dish, const QByteArray& picture) {
            if (!picture.isEmpty()) {
                QCOMPARE(picturePixels(picture), picturesBefore.value(dish.code));
            }
        });
    // Every imported dish must carry DS = 4.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods where DS = 4")).toInt(),
             int(before.size()));
}

// Twelve new dishes with pictures and a price change, then one picture removed after the dry run;
// applying must throw and leave the base as it was.
void ImportTest::aFailureInTheMiddleWritesNothing() {
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    QTemporaryDir sheet;
    QString body = kHeading;
    for (int i = 1; i <= 12; ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        // Reds of 20 to 240 make every picture different.
        image.fill(QColor(i * 20, 0, 0));
        image.save(sheet.filePath(QStringLiteral("%1.png").arg(i)));
        body += QStringLiteral(";Тағам %1;Топ;%1;10;Құрамы;%1.png\n").arg(i);
    }
    // Dish 1 goes from 3500 to 9999, so the rollback is checked on an update too.
    body += QStringLiteral("1;Бесбармақ;Ұлттық ет тағамдары;9999;180;Жылқы етінен;\n");
    const QString path = sheet.filePath(QStringLiteral("menu.csv"));
    writeFile(path, body.toUtf8());
    w.import.openSheet(path);
    w.import.finishDryRun();
    QCOMPARE(w.import.planner()->count(Kind::New), 12);
    // The ninth photo goes after the dry run: the rows before it were written already.
    QFile::remove(sheet.filePath(QStringLiteral("9.png")));
    QVERIFY_THROWS_EXCEPTION(AppError, w.import.BitBtn1Click());
    // Five dishes, the old price and two pictures are the sample menu's own.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 5);
    QCOMPARE(folder.scalar(QStringLiteral("select PS from goods where Code = 1")).toInt(), 3500);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from pictures")).toInt(), 2);
}

// Each row gives the sheet bytes, a size to stretch the file to, a special photo.jpg to create,
// and text the error must contain.
void ImportTest::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");  // a sparse file of this size instead
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << qint64(0) << QString() << "Файл бос";
    QTest::newRow("a heading alone")
        << QByteArray("Атауы;Бағасы\r\n") << qint64(0) << QString() << "тақырып жолы ғана бар";
    // The NUL bytes make the file binary.
    QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0\x14\0", 8) << qint64(0) << QString()
                            << "мәтін емес";
    // 100 * 1024 * 1024 = 104857600 bytes of zeros, made by resizing, so the size limit is met
    // before any reading.
    QTest::newRow("a 100 MB line")
        << QByteArray() << qint64(100) * 1024 * 1024 << QString() << "тым үлкен (100 МБ)";
    // The second line alone holds 2 MiB with no separator.
    QTest::newRow("a 2 MB line") << "Атауы\n" + QByteArray(2 * 1024 * 1024, 'a') << qint64(0)
                                 << QString() << "2-жолдағы жазба тым ұзын";
    // 200 copies of "A;" end with ';', giving 201 columns, the count the message reports.
    QTest::newRow("200 columns") << QByteArray("A;").repeated(200) + "\n1\n"
                                 << qint64(0) << QString() << "бағандар тым көп (201)";
    // The heading uses ';' while the data row uses ','.
    QTest::newRow("mixed separators") << QByteArray("Атауы;Тобы;Бағасы\nПлов,Ет,1500\n")
                                      << qint64(0) << QString() << "бөлгіштер аралас";
    // photo.jpg becomes a link to the program's database file, which is not a picture.
    QTest::newRow("a picture linked to the base") << QByteArray() << qint64(0) << "base"
                                                  << "пішімі танылмады";
    QTest::newRow("a picture that is a pipe") << QByteArray() << qint64(0) << "fifo"
                                              << "атаулы арна (FIFO)";
}

// A problem in the file itself throws AppError; a bad picture instead leaves one refused row, and
// applying then reports that nothing was done; either way five dishes remain.
void ImportTest::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, picture);
    QFETCH(QString, message);
    Session session(sampleMenu());
    auto& [folder, answers, w] = session;
    QTemporaryDir sheet;
    const QString path = sheet.filePath(QStringLiteral("menu.csv"));
    const QString photo = sheet.filePath(QStringLiteral("photo.jpg"));
    if (picture == QLatin1String("base")) {
        QVERIFY(QFile::link(folder.dataFolder() + QStringLiteral("/orvelin.db"), photo));
    } else if (picture == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(photo).constData(), 0600) == 0);
    }
    // Picture cases write a one-row sheet that names photo.jpg.
    if (!picture.isEmpty()) {
        bytes = (kHeading + QStringLiteral(";Манты;Ет;1500;40;Ет;photo.jpg\n")).toUtf8();
    }
    writeFile(path, bytes);
    // Growing the file adds zero bytes after what was written.
    if (size > 0) {
        QFile file(path);
        QVERIFY(file.resize(size));
    }
    QString said;
    try {
        w.import.openSheet(path);
        w.import.finishDryRun();
        // Only the picture cases reach this point, with exactly one refused row.
        QCOMPARE(w.import.planner()->count(Kind::Refused), 1);
        said = w.import.planner()->rows().first().reason;
        w.import.BitBtn1Click();
        QVERIFY(answers.lastText().contains(QStringLiteral("ештеңе жоқ")));
    } catch (const AppError& error) {
        // A thrown error's message stands in for the row's reason in the check below.
        said = error.message();
    }
    QVERIFY2(said.contains(message), qPrintable(said));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 5);
}

// Builds the main function that starts the application and runs every slot of ImportTest.
QTEST_MAIN(ImportTest)
#include "tst_import.moc"
