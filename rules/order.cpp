/*
 * Checks the quantity typed for an order, works out the order's figures and writes the order.
 * checkQuantity grades the text while it is being typed, and orderFigures multiplies quantity by
 * price with an overflow check. takeOrder inserts the order; when execSQL returns 0, it reads the
 * dish again through the same query. A missing or different name then gives DishGone, and
 * otherwise PriceChanged with the stored PS.
 */
#include "rules/order.h"

#include <QRegularExpression>

#include "rules/number.h"
#include "store/error.h"
#include "store/field.h"
#include "store/query.h"
#include "store/statements.h"

namespace rules {

Quantity checkQuantity(const QString& typed) {
    if (typed.isEmpty()) {
        return Quantity::Empty;
    }
    if (const std::optional<qint64> number = readWholeNumber(typed)) {
        // "5" is Valid, while "0" and "1000" read as numbers but are Refused.
        return *number >= 1 && *number <= 999 ? Quantity::Valid : Quantity::Refused;
    }
    // What is still on its way to a quantity: spaces before it, or its whole part followed by
    // a separator and the zeros typed so far ("5,", "5,0", and "5,000" on its way to "5,0000").
    static const QRegularExpression unfinished(QStringLiteral("^\\s*(0*[1-9][0-9]{0,2}[,.]0*)?$"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return unfinished.match(typed).hasMatch() ? Quantity::Unfinished : Quantity::Refused;
}

std::optional<qint64> readQuantity(const QString& typed) {
    const std::optional<qint64> number = readWholeNumber(typed);
    if (!number || *number < 1 || *number > 999) {
        return std::nullopt;
    }
    return number;
}

OrderFigures orderFigures(const QString& quantity, const QString& price) {
    const qint64 each = store::toInteger(price);
    OrderFigures figures;
    const std::optional<qint64> read = readWholeNumber(quantity);
    // A quantity that does not read as a whole number falls back to store::toInteger. Example: "2"
    // at price "1500" gives quantity 2 and sum 3000, and a product past qint64 throws AppError
    // instead of wrapping.
    figures.quantity = read ? *read : store::toInteger(quantity);
    if (__builtin_mul_overflow(figures.quantity, each, &figures.sum)) {
        throw AppError(QStringLiteral("Сома тым үлкен: %1 x %2").arg(figures.quantity).arg(each));
    }
    return figures;
}

bool orderIsComplete(const QString& waiter, const QString& quantity) {
    return !waiter.isEmpty() && !quantity.isEmpty();
}

QVariant storedName(store::Query& query, qint64 code) {
    query.clearLines();
    query.addLine(store::statements::dishNow(code));
    query.open();
    // With no row for the code, the name is a null QVariant, which takeOrder reads as the dish
    // being gone.
    const QVariant name =
        query.recordCount() > 0 ? query.fieldByName(QStringLiteral("Nm")).value() : QVariant();
    query.close();
    return name;
}

OrderAnswer takeOrder(store::Query& query, const ShownDish& dish, const QString& waiter,
                      const OrderFigures& figures, const QDate& date) {
    query.clearLines();
    query.addLine(store::statements::insertOrder(dish.code, dish.name, dish.price, waiter,
                                                 figures.quantity, figures.sum, date));
    if (query.execSQL() != 0) {
        return {};
    }
    const QVariant name = storedName(query, dish.code);
    if (name.isNull() || name != dish.name) {
        return {OrderAnswer::Outcome::DishGone, store::Field(QVariant())};
    }
    // storedName closed the query but left the dishNow statement in it, so open runs that
    // statement again to read the dish's PS.
    query.open();
    const store::Field price = query.fieldByName(QStringLiteral("PS"));
    query.close();
    return {OrderAnswer::Outcome::PriceChanged, price};
}

}  // namespace rules
