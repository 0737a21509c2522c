#pragma once

#include <QString>
#include <optional>

#include "reports/paper.h"
#include "store/dayclose.h"

namespace reports {

// The day report ("Z-есеп"): the heading with its number, the day and when it was closed;
// the totals; by waiter, by group and by dish; the voided lines; and, for a day closed
// before, the earlier report's number and what changed since. A report printed again says
// that it is a copy.
struct DayReportText {
    const store::DayReport& report;
    bool closed = false;                        // false: a preview of a closing to come
    const store::DayReport* earlier = nullptr;  // the day's last report before this one
    bool copy = false;
};
PaperDoc dayReportDoc(const DayReportText& text);

// A waiter, dish or group of the day as the report names it.
QString dayRowName(const store::DayRow& row, bool waiter);

}  // namespace reports
