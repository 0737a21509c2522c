#pragma once

#include <QString>
#include <optional>

namespace rules {

// A whole number as people write it by hand or paste it from a spreadsheet: an optional minus
// sign, digits grouped in threes by plain, no-break or narrow no-break spaces ("1 500"), and
// a fraction of zeros after either decimal separator ("1500,00", "1500.0"). Spaces around it
// do not count. Anything else is no number: "1500,50", "12а", "1 500тг", "15 00", and a
// fraction of exactly three digits ("1,000"), which half the world reads as a thousand.
// Numbers past 64 bits are no number either.
std::optional<qint64> readWholeNumber(const QString& text);

// What the user is told when a field's text is refused as a number: the field named by its
// label, the text quoted as typed, and what the field takes instead.
enum class NumberFault {
    NotWhole,   // no whole number at all
    Negative,   // a number below 0 where counts and prices go
    NotAnOrder  // no quantity from 1 to 999
};
QString refusedNumberText(const QString& label, const QString& typed, NumberFault fault);

}  // namespace rules
