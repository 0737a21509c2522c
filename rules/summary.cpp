/*
 * These are the summary window's calculations on the store's rows. keyText gives the label that
 * the table, the name sort and the chart bars all share. bars expects rows already in the table's
 * order. scaleOf must be told hasRest exactly when bars added the rest bar, which happens only
 * when there are more than MaxBars rows.
 */
#include "rules/summary.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

#include "store/field.h"

namespace rules::summary {

Range quickRange(QuickRange range, const QDate& today, const QString& dataFolder) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (range) {
        case QuickRange::Today:
            return {today, today};
        case QuickRange::ThisWeek: {
            // dayOfWeek runs from 1 (Monday) to 7 (Sunday). A Thursday (4) steps back 3 days; a
            // Sunday steps back 6 days.
            const QDate monday = today.addDays(1 - today.dayOfWeek());
            return {monday, monday.addDays(6)};
        }
        case QuickRange::ThisMonth:
            // The first of next month less one day gives the month's last day, so month lengths
            // and leap years need no table.
            return {monthStart, monthStart.addMonths(1).addDays(-1)};
        case QuickRange::LastMonth:
            // In January, addMonths(-1) crosses into the previous year's December.
            return {monthStart.addMonths(-1), monthStart.addDays(-1)};
        case QuickRange::ThisYear:
            return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
        case QuickRange::All:
            break;
    }
    // Only this case reads the base. A missing first or last order day falls back to today, and
    // the third field marks the whole history.
    const auto [first, last] = store::orderDates(dataFolder);
    return {first.isValid() ? first : today, last.isValid() ? last : today, true};
}

store::SummaryRow totalsOf(const QList<store::SummaryRow>& rows) {
    store::SummaryRow totals;
    totals.key = QStringLiteral("Жиыны");
    for (const store::SummaryRow& row : rows) {
        totals.lines += row.lines;
        totals.quantity += row.quantity;
        totals.sum += row.sum;
    }
    return totals;
}

double share(const store::SummaryRow& row, const store::SummaryRow& totals) {
    // The 100.0 makes the division floating: a sum of 250 out of 1000 gives 25.0.
    return totals.sum == 0 ? 0 : row.sum * 100.0 / totals.sum;
}

QString keyText(store::Grouping grouping, const store::SummaryRow& row) {
    // A nonzero deleted marks a deleted dish. Without a name, the label shows the number held in
    // deleted.
    if (row.deleted != 0) {
        const QString name = row.key.toString();
        return name.isEmpty() ? QStringLiteral("(өшірілген тағам %1)").arg(row.deleted)
                              : QStringLiteral("%1 (өшірілген)").arg(name);
    }
    switch (grouping) {
        case store::Grouping::Day:
            return store::plainText(QDate::fromString(row.key.toString(), Qt::ISODate));
        case store::Grouping::Month: {
            // A month key in YYYY-MM form becomes a full ISO day with "-01" appended. A key that
            // does not parse gives empty text.
            const QDate month =
                QDate::fromString(row.key.toString() + QStringLiteral("-01"), Qt::ISODate);
            return month.isValid()
                       ? QStringLiteral("%1 %2").arg(QLocale().standaloneMonthName(month.month()),
                                                     QString::number(month.year()))
                       : QString();
        }
        default:
            return row.key.toString();
    }
}

bool sortsDescending(int column, int sortedColumn, bool descending) {
    // A click on the column already sorted flips its order. A first click on any other column
    // sorts it descending, except Key, which starts ascending.
    return column == sortedColumn ? !descending : column != Key;
}

void sortRows(QList<store::SummaryRow>& rows, store::Grouping grouping, int column,
              bool descending) {
    auto order = [descending](const auto& a, const auto& b) { return descending ? b < a : a < b; };
    // Only day and month keys are ISO text that sorts correctly as plain text; every other key
    // goes through the collator.
    const bool names = grouping != store::Grouping::Day && grouping != store::Grouping::Month;
    if (column == Key && names) {
        // Sort keys once per row: comparing by the collator itself would be far slower.
        QCollator collator(QLocale(QLocale::Kazakh, QLocale::Kazakhstan));
        // Numeric mode compares runs of digits by value, so "2" sorts before "10".
        collator.setNumericMode(true);
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(static_cast<size_t>(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The sort key is built from the shown label, so a deleted dish sorts by its marked
            // name.
            keys.emplace_back(collator.sortKey(keyText(grouping, rows[i])), i);
        }
        // Sorting (key, index) pairs stably keeps rows with equal keys in their previous order, in
        // either direction.
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            const int c = a.first.compare(b.first);
            return descending ? c > 0 : c < 0;
        });
        QList<store::SummaryRow> sorted;
        sorted.reserve(rows.size());
        for (const auto& key : keys) {
            // Each row is moved out once; the moved-from list is replaced right after.
            sorted.append(std::move(rows[key.second]));
        }
        rows = std::move(sorted);
        return;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const store::SummaryRow& a, const store::SummaryRow& b) {
                         switch (column) {
                             case Key:  // ISO days and months sort as text
                                 return order(a.key.toString(), b.key.toString());
                             case Lines:
                                 return order(a.lines, b.lines);
                             case Quantity:
                                 return order(a.quantity, b.quantity);
                             default:
                                 return order(a.sum, b.sum);
                         }
                     });
}

QList<std::pair<QString, double>> bars(store::Grouping grouping,
                                       const QList<store::SummaryRow>& rows) {
    QList<std::pair<QString, double>> bars;
    const auto groups = rows.size();
    // With 40 groups, 30 are shown and the rest bar sums groups 30 to 39, giving 31 bars. With
    // exactly 31 groups, all are shown and there is no rest bar.
    const auto shown = groups > MaxBars ? MaxBars - 1 : groups;
    for (qsizetype i = 0; i < shown; ++i) {
        bars.append({keyText(grouping, rows[i]), rows[i].sum});
    }
    if (groups > shown) {
        double rest = 0;
        for (qsizetype i = shown; i < groups; ++i) {
            rest += rows[i].sum;
        }
        bars.append({QStringLiteral("басқалары"), rest});
    }
    return bars;
}

Scale scaleOf(const QList<std::pair<QString, double>>& bars, bool hasRest) {
    Scale scale;
    // The last bar is left out of the largest value when it is the rest bar.
    const auto others = bars.size() - (hasRest ? 1 : 0);
    for (qsizetype i = 0; i < others; ++i) {
        scale.top = std::max(scale.top, bars[i].second);
    }
    scale.rest = hasRest ? bars.last().second : 0;
    // With the largest other bar at 100, a rest of 200 exceeds 125 and is cut, so the axis stays
    // at 100. A rest of 120 is not cut and raises the top to 120. When every other bar is 0,
    // nothing is ever cut.
    scale.cutRest = hasRest && scale.top > 0 && scale.rest > scale.top * 1.25;
    if (!scale.cutRest) {
        scale.top = std::max(scale.top, scale.rest);
    }
    struct Unit {
        double from;
        double size;
        const char* name;
    };
    const Unit units[] = {{1e9, 1e9, " млрд"}, {1e6, 1e6, " млн"}, {1e5, 1e3, " мың"}, {0, 1, ""}};
    const double top = scale.top;
    // find_if skips the last unit, so when nothing matches it stops at that unit {0, 1, ""}, and
    // the dereference is always valid. A top of 250 000 counts in thousands; 99 999 stays plain.
    const Unit unit = *std::find_if(std::begin(units), std::end(units) - 1,
                                    [top](const Unit& u) { return top >= u.from; });
    scale.unitSize = unit.size;
    scale.unitName = QString::fromUtf8(unit.name);
    return scale;
}

}  // namespace rules::summary
