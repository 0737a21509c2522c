#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

#include "store/summary.h"

// The sales summary's decisions, apart from its window: which days a quick range covers, the
// totals and shares, the order of the groups, the bars the chart draws and the unit its axis
// counts in.
namespace rules::summary {

// The window's quick ranges, each from the day it is asked on.
enum class QuickRange { Today, ThisWeek, ThisMonth, LastMonth, ThisYear, All };

// The days a summary covers, both included. A whole history also counts the order lines
// without a date; its days are then only what the window shows.
struct Range {
    QDate first;
    QDate last;
    bool wholeHistory = false;
};
// A week starts on Monday. "All" runs from the first to the last day with orders of the base
// in dataFolder (today for either when there are none); the others never read the base.
Range quickRange(QuickRange range, const QDate& today, const QString& dataFolder = {});

// The table's columns.
enum Column { Key, Lines, Quantity, Sum, Share, ColumnCount };

// The totals row ("Жиыны") of the groups.
store::SummaryRow totalsOf(const QList<store::SummaryRow>& rows);
// A group's share of the totals' sum, in percent; 0 when the sum is 0.
double share(const store::SummaryRow& row, const store::SummaryRow& totals);

// A group's key as the table shows it: a day in the short date form, a month by its name and
// year, a deleted dish marked as such, any other key as it is.
QString keyText(store::Grouping grouping, const store::SummaryRow& row);

// Whether a click on a column's title sorts it downwards: a second click on the same title
// turns the order round; numbers start largest first, keys from the start.
bool sortsDescending(int column, int sortedColumn, bool descending);
// Sorts the groups by a column, stably. Keys that are names go by the Kazakh alphabet, days
// and months by date; the share goes with the sum.
void sortRows(QList<store::SummaryRow>& rows, store::Grouping grouping, int column,
              bool descending);

// The chart draws at most this many bars: past it, the first MaxBars - 1 groups in the table's
// order and one bar ("басқалары") summing the rest.
inline constexpr int MaxBars = 31;
// The chart's bars, (label, sum), in the table's order.
QList<std::pair<QString, double>> bars(store::Grouping grouping,
                                       const QList<store::SummaryRow>& rows);

// How the chart's value axis counts: its end, its unit, and whether the bar of the rest is cut
// at the axis' end. The rest may sum to many times any other bar: past 1.25 times the largest
// other, the axis is made for the others alone. Sums of six digits and more would print the
// axis' labels into one another, so the axis counts in thousands from 100 000, in millions and
// in billions, as its largest sum needs.
struct Scale {
    double top = 0;  // the largest sum the axis shows, before the unit
    double unitSize = 1;
    QString unitName;  // " мың", " млн", " млрд", or empty
    bool cutRest = false;
    double rest = 0;  // the bar of the rest's sum, when there is one
};
Scale scaleOf(const QList<std::pair<QString, double>>& bars, bool hasRest);

}  // namespace rules::summary
