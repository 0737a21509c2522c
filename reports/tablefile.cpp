/*
 * Reads a table from a CSV file, or from a spreadsheet through LibreOffice, into headings, rows
 * and each row's line in the file. readTableFile checks the file with readRegularFile, then sends
 * the file's bytes to readCsv. Spreadsheets are first converted to CSV by a headless office run in
 * a temporary folder. readCsv decodes the bytes as UTF-8 without a BOM, or else as Windows-1251.
 * It then guesses the separator from the heading line, splits fields with quoting, and checks or
 * pads each row against the heading's field count. Every problem is refused with an AppError that
 * names the file or the line.
 */
#include "reports/tablefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>

#include "store/error.h"

namespace reports {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

// Windows-1251's upper half; the lower half is ASCII.
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Bytes below 0x80 map to themselves, and 0xC0 to 0xFF map to the contiguous run from U+0410, so
// 0xC5 gives U+0415. Only 0x80 to 0xBF need the table.
QString fromCp1251(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *out++ = QChar(b);
        } else if (b >= 0xC0) {
            *out++ = QChar(char16_t(0x0410 + (b - 0xC0)));
        } else {
            *out++ = QChar(kCp1251[b - 0x80]);
        }
    }
    return text;
}

// The separator the heading line holds most of, outside quotes; ';' on a tie.
QChar findSeparator(const QString& text) {
    int semicolons = 0;
    int commas = 0;
    int tabs = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && (c == u'\n' || c == u'\r')) {
            break;
        } else if (!inQuotes) {
            semicolons += c == u';';
            commas += c == u',';
            tabs += c == u'\t';
        }
    }
    if (tabs > semicolons && tabs > commas) {
        return u'\t';
    }
    return commas > semicolons ? u',' : u';';
}

[[noreturn]] void refuse(const QString& text) {
    throw AppError(text);
}

// Only a regular file is opened, and never so that the program could wait on it.
QByteArray readRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat comes first so that a pipe or device is refused before open, which could wait on it.
    if (::stat(name.constData(), &info) != 0) {
        refuse(QStringLiteral("%1 файлы ашылмады: %2").arg(quoted(path), qt_error_string(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(
            QStringLiteral("%1 кесте ретінде ашылмайды: бұл кәдімгі файл емес").arg(quoted(path)));
    }
    // st_size is a byte count, while the message shows whole megabytes rounded down.
    if (info.st_size > kLargestTableFile) {
        refuse(QStringLiteral("%1 файлы тым үлкен (%2 МБ): программа %3 МБ-қа дейінгі кестені "
                              "ғана оқиды")
                   .arg(quoted(path))
                   .arg(info.st_size / (1024 * 1024))
                   .arg(kLargestTableFile / (1024 * 1024)));
    }
    // O_NONBLOCK keeps the open from waiting if the path names something else by now, and fstat
    // then checks what was actually opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refuse(QStringLiteral("%1 файлы ашылмады: %2").arg(quoted(path), qt_error_string(errno)));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse(
            QStringLiteral("%1 кесте ретінде ашылмайды: бұл кәдімгі файл емес").arg(quoted(path)));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(QStringLiteral("%1 файлы ашылмады: %2").arg(quoted(path), file.errorString()));
    }
    // Reading one byte past the limit catches a file that has grown since it was checked.
    QByteArray bytes = file.read(kLargestTableFile + 1);
    if (bytes.size() > kLargestTableFile) {
        refuse(QStringLiteral("%1 файлы тым үлкен: программа %2 МБ-қа дейінгі кестені ғана оқиды")
                   .arg(quoted(path))
                   .arg(kLargestTableFile / (1024 * 1024)));
    }
    return bytes;
}

}  // namespace

ReadTable readCsv(const QByteArray& bytes) {
    // A file of only whitespace, or only a UTF-8 BOM, counts as empty.
    if (bytes.trimmed().isEmpty() || bytes == "\xEF\xBB\xBF") {
        refuse(QStringLiteral("Файл бос: онда бірде-бір жол жоқ"));
    }
    // A NUL byte is taken as binary content, not text.
    if (bytes.contains('\0')) {
        refuse(
            QStringLiteral("Бұл файл мәтін емес (екілік деректер бар): кестені CSV етіп "
                           "сақтаңыз"));
    }
    ReadTable table;
    QString text;
    // Stateless decoding means hasError covers the whole body. On any invalid sequence, the whole
    // body is decoded again as Windows-1251 and the flag is set.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    text = utf8.decode(body);
    if (utf8.hasError()) {
        text = fromCp1251(body.toByteArray());
        table.windows1251 = true;
    }
    table.separator = findSeparator(text);

    QList<QStringList> records;
    QList<int> lines;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    int line = 1;
    int recordLine = 1;
    qsizetype recordStart = 0;
    // Unquoted fields are trimmed; quoted ones keep their spaces, so " x " inside quotes stays as
    // it is.
    const auto endField = [&] {
        record.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    // A blank line is one empty field and is skipped. Line counting still advances, so later
    // records keep their true line numbers.
    const auto endRecord = [&](qsizetype at) {
        endField();
        const bool blank = record.size() == 1 && record.first().isEmpty();
        if (!blank) {
            records.append(record);
            lines.append(recordLine);
        }
        record.clear();
        recordStart = at;
        recordLine = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Counted in characters from the record's start, including quoted line breaks.
        if (i - recordStart > kLongestRecord) {
            refuse(QStringLiteral("%1-жолдағы жазба тым ұзын (1 МБ-тан артық): файл кесте емес "
                                  "болуы мүмкін")
                       .arg(recordLine));
        }
        if (inQuotes) {
            if (c == u'"') {
                // A doubled quote inside quotes is a literal quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n') {
                    // Line breaks inside quotes are counted so that later records report their
                    // file lines.
                    ++line;
                }
                field.append(c);
            }
            continue;
        }
        // A quote opens quoting only at a field's start, not counting spaces; in x"y the quote is
        // plain text.
        if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            inQuotes = true;
            wasQuoted = true;
        } else if (c == table.separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one break, and a lone CR as one break too.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            ++line;
            endRecord(i + 1);
        } else {
            field.append(c);
        }
    }
    if (inQuotes) {
        refuse(QStringLiteral("%1-жолда басталған тырнақшалы өріс файлдың соңына дейін жабылмады")
                   .arg(recordLine));
    }
    // Ends a last record that has no final line break. wasQuoted catches a final "" field that is
    // empty.
    if (!field.isEmpty() || wasQuoted || !record.isEmpty()) {
        endRecord(text.size());
    }
    if (records.isEmpty()) {
        refuse(QStringLiteral("Файл бос: онда бірде-бір жол жоқ"));
    }
    // The heading's line number is removed as well, so lines[r] stays the line of rows[r].
    table.headings = records.takeFirst();
    lines.removeFirst();
    if (table.headings.size() > kMostColumns) {
        refuse(QStringLiteral("Кестеде бағандар тым көп (%1): программа %2 бағанға дейін оқиды; "
                              "керегі жоқ бағандарды өшіріп сақтаңыз")
                   .arg(table.headings.size())
                   .arg(kMostColumns));
    }
    if (records.isEmpty()) {
        refuse(QStringLiteral("Кестеде тақырып жолы ғана бар: алатын тағам жоқ"));
    }
    for (qsizetype r = 0; r < records.size(); ++r) {
        QStringList& fields = records[r];
        // Trailing empty fields beyond the heading are dropped: "a;b;" under two headings keeps a
        // and b.
        while (fields.size() > table.headings.size() && fields.last().isEmpty()) {
            fields.removeLast();
        }
        if (fields.size() > table.headings.size()) {
            refuse(QStringLiteral("%1-жолда өріс тақырыптағыдан көп (%2, тақырыпта %3): файлда "
                                  "бөлгіштер аралас болуы мүмкін; кестені бір бөлгішпен "
                                  "(«%4») қайта сақтаңыз")
                       .arg(lines[r])
                       .arg(fields.size())
                       .arg(table.headings.size())
                       .arg(table.separator == u'\t' ? QStringLiteral("Tab")
                                                     : QString(table.separator)));
        }
        // A record that is one field holding another separator: the sheet was saved with
        // the heading and the rows separated differently.
        if (fields.size() == 1 && table.headings.size() > 1) {
            for (const QChar other : {u';', u',', u'\t'}) {
                if (other != table.separator && fields.first().contains(other)) {
                    refuse(QStringLiteral("%1-жолдың бөлгіші («%2») тақырып жолынікі («%3») емес: "
                                          "файлда бөлгіштер аралас; кестені бір бөлгішпен қайта "
                                          "сақтаңыз")
                               .arg(lines[r])
                               .arg(other == u'\t' ? QStringLiteral("Tab") : QString(other))
                               .arg(table.separator == u'\t' ? QStringLiteral("Tab")
                                                             : QString(table.separator)));
                }
            }
        }
        // Short rows are padded, so every row has exactly as many fields as the heading.
        while (fields.size() < table.headings.size()) {
            fields.append(QString());
        }
    }
    table.rows = std::move(records);
    table.lines = std::move(lines);
    return table;
}

QString officeProgram() {
    // Searched on PATH in this order; an empty answer means neither was found.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

ReadTable readTableFile(const QString& path) {
    // The suffix is lowercased, so "Menu.XLSX" is a sheet; any other suffix is read as CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool sheet = suffix == QLatin1String("ods") || suffix == QLatin1String("xlsx") ||
                       suffix == QLatin1String("xls") || suffix == QLatin1String("fods");
    if (!sheet) {
        return readCsv(readRegularFile(path));
    }
    // The bytes are dropped here; only the checks matter.
    readRegularFile(path);  // the same checks before another program reads it
    const QString office = officeProgram();
    if (office.isEmpty()) {
        refuse(QStringLiteral("%1 — электрондық кесте. Оны оқу үшін LibreOffice Calc керек: "
                              "«libreoffice-calc» бумасын орнатыңыз, не кестені Calc-та немесе "
                              "Excel-де CSV етіп сақтап, соны алыңыз")
                   .arg(quoted(path)));
    }
    // The folder is removed with its contents, the converted file and the profile included, when
    // it goes out of scope.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        refuse(QStringLiteral("Уақытша бума жасалмады: %1").arg(folder.errorString()));
    }
    QProcess convert;
    // Merged channels let readAll return the program's messages from either stream.
    convert.setProcessChannelMode(QProcess::MergedChannels);
    // A profile of its own: a LibreOffice already open on the desktop would take the job and
    // answer nothing.
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
                   QStringLiteral("--outdir"), folder.path(), path});
    // 180000 ms is the 3 minutes the message names. After kill, the second wait collects the ended
    // process.
    if (!convert.waitForFinished(180000)) {
        convert.kill();
        convert.waitForFinished();
        refuse(QStringLiteral("LibreOffice %1 кестесін CSV-ге 3 минутта айналдырмады")
                   .arg(quoted(path)));
    }
    const QString csv =
        QDir(folder.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    // The converted file is looked for under the input's base name. If it is missing, the
    // program's own output is shown.
    if (!QFileInfo::exists(csv)) {
        refuse(QStringLiteral("LibreOffice %1 кестесін оқи алмады: %2")
                   .arg(quoted(path), QString::fromLocal8Bit(convert.readAll()).trimmed()));
    }
    // The converted file gets the same checks and parsing as a CSV the user chose.
    return readCsv(readRegularFile(csv));
}

}  // namespace reports
