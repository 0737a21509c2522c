#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace store {

class Database;

// One dish of the menu as the goods table holds it, its picture beside it. A column the store
// holds no value in is none here (an empty text is a value).
struct Dish {
    qint64 code = 0;                     // Code
    std::optional<QString> name;         // Nm
    std::optional<QString> group;        // Tys
    std::optional<double> ds;            // DS
    std::optional<qint64> price;         // PS
    std::optional<qint64> time;          // Vozr, in minutes
    std::optional<QString> description;  // Comm
    QByteArray picture;                  // Img, a Windows bitmap; empty when the dish has none

    bool operator==(const Dish&) const = default;
};

// The order lines a deleted dish left under a code, with their first and last day and the
// dish's name when it is kept.
struct LeftOrders {
    qint64 lines = 0;
    QDate first;
    QDate last;
    std::optional<QString> name;
};

// The menu's dishes one at a time, for the dish editor window: find a dish by its code, insert
// a new one, update the one found, remove one. Another running copy of the program may change
// the same dish meanwhile: an update is written only over the row as find read it, checked in
// the writing transaction. A dish keeps its history: a changed code takes the dish's order
// lines along, in the same transaction.
class DishTable {
public:
    // Reads the table once, so that a missing one is reported now, as opening a table does.
    void open(const QString& dataFolder);
    void close();

    // The dish with this code, none when there is none; an update writes over the row read.
    std::optional<Dish> find(qint64 code);

    // The lines a dish saved with this code would take over: those a deleted dish left under
    // it, when the code is not the found dish's own. None when a dish has it.
    LeftOrders ordersTakenOver(qint64 code) const;
    // Writes a new dish, or the found one changed. Taking over the lines of a deleted dish
    // must be agreed: their count, as ordersTakenOver gave it; other lines under the code
    // (another copy of the program deleted a dish meanwhile) leave everything unwritten.
    void insert(const Dish& dish, qint64 agreedLines = 0);
    void update(const Dish& dish, qint64 agreedLines = 0);
    // Deletes the dish with this code; its order lines stay, its name and group kept for them.
    // False when there was none.
    bool remove(qint64 code);

private:
    void write(const Dish& dish, qint64 agreedLines, bool inserting);
    void takeOverOrders(qint64 code, qint64 agreedLines, bool inserting);
    Database& database() const;

    std::shared_ptr<Database> db_;
    std::optional<Dish> read_;  // the row as find read it
};

}  // namespace store
