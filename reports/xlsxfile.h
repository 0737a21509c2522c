#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace reports {

// A table as an Excel workbook (.xlsx) of one sheet: a heading line, the titles, then the
// rows. Numbers (qint64, double) are written as numbers, days (QDate) as dates shown in the
// day.month.year form, anything else as text; each column as wide as its widest cell.
// Written to a new file beside the target and renamed over it.
struct XlsxTable {
    QString sheet;
    QString heading;
    QStringList titles;
    QList<QVariantList> rows;
    int boldRowsFrom = -1;   // rows from this one on are bold (a totals row)
    QList<int> twoDecimals;  // columns shown with two decimals (shares in per cent)
};
void writeXlsx(const QString& filePath, const XlsxTable& table);

}  // namespace reports
