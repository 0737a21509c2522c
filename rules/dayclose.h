#pragma once

#include <QDate>
#include <QString>
#include <optional>

// When an order line may be voided, and what an order for a day already closed asks first.
namespace rules {

// A line is voided only with a reason: one line of text that is not blank.
bool reasonGiven(const QString& reason);

// The question put before an order is taken for (or a line voided from) a day whose report
// is stored already, naming that report; none when the day is still open.
std::optional<QString> closedDayQuestion(const QString& dataFolder, const QDate& day);

}  // namespace rules
