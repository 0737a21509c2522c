#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

namespace store {
class Query;
}  // namespace store

namespace rules {

class CurrentDish;

// A dish as the editor's fields hold it.
struct DishFields {
    QString code;
    QString name;
    QString group;
    QString ds;
    QString price;
    QString minutes;
    QString description;
};

// Every saved dish carries this DS (the field the editor keeps hidden).
inline constexpr int SavedDs = 4;

// The editor's fields, in their tab order.
enum class DishField { Code, Name, Group, Ds, Price, Minutes, Description };

// A dish is saved only with every field filled but the price.
bool dishIsComplete(const DishFields& dish);
// The first required field left empty, in the tab order; none when every one is filled.
std::optional<DishField> firstEmptyField(const DishFields& dish);

// The numbers a dish is stored with, read as the owner writes them (rules/number.h): the code,
// the price (none when left empty) and the preparation time. A price or time below 0 is
// refused: a dish with a time of 0 is off the list, a negative one would vanish unseen.
struct DishNumbers {
    qint64 code = 0;
    std::optional<qint64> price;
    qint64 minutes = 0;
};
// The first field, in the tab order, whose text the dish cannot be stored with.
struct RefusedNumber {
    DishField field = DishField::Code;
    bool negative = false;  // a number, but below 0; else no whole number at all
};
std::variant<DishNumbers, RefusedNumber> readDishNumbers(const DishFields& dish);

// An empty field is stored as no value at all.
std::optional<QString> storedValue(const QString& text);

// The code of the dish the editor changes: the current dish's, when there is one and it has
// a code.
std::optional<qint64> dishToChange(const CurrentDish& current);

// The name of the dish Delete removes, to be confirmed by the user first: the current dish's,
// when there is one and it has a name. The menu's dishes are deleted by name, so a dish
// without one is never deleted from the list.
std::optional<QString> dishToDelete(const CurrentDish& current);

// Deletes the dish of that name through the list's query, then reads the list again with
// reload, whether the delete went or not: search and sort keep working after a failed delete,
// whose error is thrown on after the list is back. reload tells its own failure.
void deleteDish(store::Query& query, const QString& name, const std::function<void()>& reload);

}  // namespace rules
