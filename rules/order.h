#pragma once

#include <QString>
#include <optional>

namespace rules {

// A quantity as typed into the order dialog, checked on every change: nothing to do while the
// box is empty; valid as a whole number from 1 to 999 read as the owner writes it
// (rules/number.h: "12", "5,00"); unfinished while more typing can still make it one ("5,",
// a space), so the text is never taken away under the fingers; anything else is refused.
enum class Quantity { Empty, Valid, Unfinished, Refused };
Quantity checkQuantity(const QString& typed);
// The quantity an order is taken with: a whole number from 1 to 999, else none.
std::optional<qint64> readQuantity(const QString& typed);

// The quantity and the sum an order line is written with, read from the dialog's texts (the
// quantity as the owner writes it, or else as the store reads a whole number). The price is
// read first: a text that is no whole number is the store's error for that text; a
// sum past 64 bits is refused with the figures, never wrapped round.
struct OrderFigures {
    qint64 quantity = 0;
    qint64 sum = 0;
};
OrderFigures orderFigures(const QString& quantity, const QString& price);

// An order is taken only with a waiter and a quantity.
bool orderIsComplete(const QString& waiter, const QString& quantity);

}  // namespace rules
