#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "store/field.h"

namespace store {
class Query;
}  // namespace store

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

// A dish as the order dialog showed it: an order is written only while the menu still holds it
// so.
struct ShownDish {
    qint64 code = 0;
    QVariant name;   // its stored bytes (storedName)
    QVariant price;  // as the dialog shows it
};
// The name (its stored bytes: a name from an old 8-bit base is no UTF-8 text) the dish of that
// code has in the menu now, read through query; null when the menu holds no such dish.
QVariant storedName(store::Query& query, qint64 code);

// Taking an order: written, at the dish's price in the menu as it is written, only for the dish
// as the dialog showed it, since another copy of the program may have changed, deleted or
// replaced it. Else nothing is written and the answer says why: the dish is gone (or has another
// name now), or its price changed, with the price it has now.
struct OrderAnswer {
    enum class Outcome { Written, PriceChanged, DishGone };
    Outcome outcome = Outcome::Written;
    store::Field price{QVariant()};  // PriceChanged: the price in the menu now
};
OrderAnswer takeOrder(store::Query& query, const ShownDish& dish, const QString& waiter,
                      const OrderFigures& figures, const QDate& date);

}  // namespace rules
