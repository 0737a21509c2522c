/*
 * Two checks for orders: a void's reason must hold more than spaces, and an order for a day that
 * already has a stored report gets a question first.
 */
#include "rules/dayclose.h"

#include <QLocale>

#include "store/dayclose.h"
#include "store/field.h"

namespace rules {

bool reasonGiven(const QString& reason) {
    return !reason.trimmed().isEmpty();
}

std::optional<QString> closedDayQuestion(const QString& dataFolder, const QDate& day) {
    // No stored report for the day means the day is still open, so no question is asked.
    const std::optional<store::DayReport> report = store::lastReportOf(dataFolder, day);
    if (!report) {
        return std::nullopt;
    }
    return QStringLiteral(
               "%1 күні жабылған: Z-есеп №%2 (%3 жабылды). Бұл күнге жазылған өзгеріс сол "
               "есепте болмайды. Бәрібір жазасыз ба?")
        .arg(store::plainText(day), QString::number(report->number),
             QLocale().toString(report->closedAt, QLocale::ShortFormat));
}

}  // namespace rules
