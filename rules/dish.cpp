/*
 * Checks and reads the dish editor's fields, and picks the current dish to change or delete. The
 * texts are first tested for empty required fields, then read into numbers with readWholeNumber,
 * and the first refusal in tab order stands for the whole dish. deleteDish runs its statement
 * through the list's query and reloads the list afterwards.
 */
#include "rules/dish.h"

#include "rules/currentdish.h"
#include "rules/number.h"
#include "store/query.h"
#include "store/statements.h"

namespace rules {

bool dishIsComplete(const DishFields& dish) {
    return !firstEmptyField(dish);
}

std::optional<DishField> firstEmptyField(const DishFields& dish) {
    // Price is left out of this list because it alone may be empty; the pointers keep the scan in
    // tab order.
    const std::pair<DishField, const QString*> required[] = {
        {DishField::Code, &dish.code},       {DishField::Name, &dish.name},
        {DishField::Group, &dish.group},     {DishField::Ds, &dish.ds},
        {DishField::Minutes, &dish.minutes}, {DishField::Description, &dish.description}};
    for (const auto& [field, text] : required) {
        if (text->isEmpty()) {
            return field;
        }
    }
    return std::nullopt;
}

std::variant<DishNumbers, RefusedNumber> readDishNumbers(const DishFields& dish) {
    DishNumbers numbers;
    // The code takes any whole number, 0 and negatives included; only the price and the time must
    // be 0 or more.
    const std::optional<qint64> code = readWholeNumber(dish.code);
    if (!code) {
        return RefusedNumber{DishField::Code, false};
    }
    numbers.code = *code;
    // Price and time: a whole number, not below 0; the price may be left empty.
    const auto readCount = [](const QString& text,
                              DishField field) -> std::variant<qint64, RefusedNumber> {
        const std::optional<qint64> number = readWholeNumber(text);
        if (!number || *number < 0) {
            // negative is true only when the text read as a number: "-5" gives {Price, true},
            // while "5 руб" gives {Price, false}.
            return RefusedNumber{field, number.has_value()};
        }
        return *number;
    };
    if (!dish.price.isEmpty()) {
        const auto price = readCount(dish.price, DishField::Price);
        if (const auto* refused = std::get_if<RefusedNumber>(&price)) {
            return *refused;
        }
        numbers.price = std::get<qint64>(price);
    }
    // The time is always read, so an empty time is refused as no whole number.
    const auto minutes = readCount(dish.minutes, DishField::Minutes);
    if (const auto* refused = std::get_if<RefusedNumber>(&minutes)) {
        return *refused;
    }
    numbers.minutes = std::get<qint64>(minutes);
    return numbers;
}

std::optional<QString> storedValue(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> dishToChange(const CurrentDish& current) {
    if (!current.hasDish()) {
        return std::nullopt;
    }
    const store::Field code = current.field(QStringLiteral("Code"));
    if (code.isNull()) {
        return std::nullopt;
    }
    return code.asInteger();
}

std::optional<QString> dishToDelete(const CurrentDish& current) {
    if (!current.hasDish()) {
        return std::nullopt;
    }
    const QString name = current.field(QStringLiteral("Nm")).asString();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

void deleteDish(store::Query& query, const QString& name, const std::function<void()>& reload) {
    try {
        query.clearLines();
        query.addLine(store::statements::deleteDish(name));
        query.execSQL();
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

}  // namespace rules
