#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace reports {

// A table read from a spreadsheet: its heading line and the records under it, every record
// as long as the heading.
struct ReadTable {
    QStringList headings;
    QList<QStringList> rows;
    QList<int> lines;  // the file's line on which each record starts (the heading is line 1)
    QChar separator;
    bool windows1251 = false;  // the bytes were not UTF-8
};

// The bounds of what is read: a larger file, a longer record or more columns are refused
// with a message that names the bound.
inline constexpr qint64 kLargestTableFile = 64 * 1024 * 1024;
inline constexpr qsizetype kLongestRecord = 1024 * 1024;
inline constexpr int kMostColumns = 64;

// Reads comma-separated values as spreadsheets save them: UTF-8 with or without a byte order
// mark, or Windows-1251 when the bytes are not UTF-8; fields separated by ';', ',' or a tab,
// whichever the heading line holds most of outside quotes; quoted fields with doubled quotes
// and line breaks inside. A file that is empty, binary, holds a heading alone, or whose
// records hold more fields than the heading (separators mixed) is refused with a clear text.
ReadTable readCsv(const QByteArray& bytes);

// Reads a table file: a .csv (or .txt) itself; an .ods, .xlsx or .xls after LibreOffice,
// run headless, has converted it to CSV in a temporary folder. Only a regular file is opened.
ReadTable readTableFile(const QString& path);

// The office program on the search path ("soffice" or "libreoffice"), or empty.
QString officeProgram();

}  // namespace reports
