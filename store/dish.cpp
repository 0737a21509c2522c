/*
 * Reads and writes one dish of the menu on the data folder's shared connection, for DishTable.
 * find keeps the row it read in read_, and that row is the baseline of every update: write reads
 * the row again inside its write transaction and refuses when it differs. open must come before
 * any other call, and find before update. One write, in one transaction, stores the dish, takes
 * over the order lines of a new code, replaces the picture and makes the sort keys; read_ changes
 * only after the commit.
 */
#include "store/dish.h"

#include "store/collation.h"
#include "store/database.h"
#include "store/error.h"
#include "store/statements.h"

namespace store {

namespace {

// Only NULL is none; an empty text stays a value.
std::optional<QString> textOrNone(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

template <typename T>
QVariant valueOrNull(const std::optional<T>& value) {
    // None binds a null QVariant, so the column is written as NULL rather than as 0 or an empty
    // text.
    return value ? QVariant::fromValue(*value) : QVariant();
}

std::optional<Dish> readDish(Database& db, qint64 code) {
    Statement statement(db, statements::dishRecord());
    statement.bind(1, code);
    if (!statement.step()) {
        return std::nullopt;
    }
    Dish dish;
    dish.code = statement.columnInteger(0);
    dish.name = textOrNone(statement.column(1));
    dish.group = textOrNone(statement.column(2));
    // NULL is checked through column() first because a typed integer or real read of NULL gives 0,
    // which would turn none into a value.
    if (!statement.column(3).isNull()) {
        dish.ds = statement.columnReal(3);
    }
    if (!statement.column(4).isNull()) {
        dish.price = statement.columnInteger(4);
    }
    if (!statement.column(5).isNull()) {
        dish.time = statement.columnInteger(5);
    }
    dish.description = textOrNone(statement.column(6));
    dish.picture = statement.columnBlob(7);
    statement.run();
    return dish;
}

}  // namespace

// A second open is a no-op, even for another folder. db_ is set only after the probe succeeds, so
// a missing table leaves the table closed.
void DishTable::open(const QString& dataFolder) {
    if (db_) {
        return;
    }
    auto db = connectionFor(dataFolder);
    Statement probe(*db, statements::menuProbe());
    probe.run();
    db_ = std::move(db);
    read_.reset();
}

void DishTable::close() {
    read_.reset();
    db_.reset();
}

Database& DishTable::database() const {
    if (!db_) {
        throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    return *db_;
}

std::optional<Dish> DishTable::find(qint64 code) {
    // read_ is replaced even when nothing is found, so a find that misses makes a later update
    // refuse.
    read_ = readDish(database(), code);
    return read_;
}

LeftOrders DishTable::ordersTakenOver(qint64 code) const {
    Database& db = database();
    LeftOrders left;
    // The found dish's own code takes over nothing, so an empty result (0 lines) comes back
    // without a query.
    if (read_ && read_->code == code) {
        return left;
    }
    // The statement differs depending on whether the base has the table of deleted dishes' kept
    // names.
    Statement select(db, statements::ordersLeftAt(db.hasTable("goods_deleted")));
    select.bind(1, code);
    if (select.step()) {
        left.lines = select.columnInteger(0);
        left.first = QDate::fromString(select.column(1).toString(), Qt::ISODate);
        left.last = QDate::fromString(select.column(2).toString(), Qt::ISODate);
        left.name = textOrNone(select.column(3));
        select.run();
    }
    return left;
}

void DishTable::insert(const Dish& dish, qint64 agreedLines) {
    write(dish, agreedLines, true);
}

void DishTable::update(const Dish& dish, qint64 agreedLines) {
    if (!read_) {
        throw AppError(QStringLiteral("Cannot modify an empty dataset"));
    }
    write(dish, agreedLines, false);
}

void DishTable::write(const Dish& dish, qint64 agreedLines, bool inserting) {
    Database& db = database();
    db.requireWritable();
    Transaction transaction(db);
    // The comparison covers every field and the picture; any change by another copy, or a deleted
    // row, fails it.
    if (!inserting && readDish(db, read_->code) != read_) {
        throw AppError(
            QStringLiteral("Тағам осы терезеде ашылғаннан кейін оны бағдарламаның басқа "
                           "көшірмесі өзгертті не өшірді; ештеңе сақталмады. Cancel батырмасын "
                           "басып, тағамның қазіргі күйін көру үшін оны қайта ашыңыз"));
    }
    Statement row(db, inserting ? statements::insertDish() : statements::updateDish());
    row.bindAll({dish.code, valueOrNull(dish.name), valueOrNull(dish.group), valueOrNull(dish.ds),
                 valueOrNull(dish.price), valueOrNull(dish.time), valueOrNull(dish.description)});
    if (!inserting) {
        // Parameter 8 is the code as read, so a changed code updates the old row.
        row.bind(8, read_->code);
    }
    // The write yields a row when it wrote one; none means the row to change is gone.
    if (!row.step()) {
        throw AppError(QStringLiteral("Өзгертілетін тағам мәзірде енді жоқ"));
    }
    row.run();
    if (inserting || dish.code != read_->code) {
        takeOverOrders(dish.code, agreedLines, inserting);
    }
    // The picture row is always deleted and added again only when present, so an empty picture
    // removes the stored one.
    Statement drop(db, statements::deletePicture());
    drop.bind(1, dish.code);
    drop.run();
    if (!dish.picture.isEmpty()) {
        Statement add(db, statements::pictureRowInsert());
        add.bind(1, dish.code);
        add.bind(2, dish.picture);
        add.run();
    }
    makeDueSortKeys(db);
    transaction.commit();
    // Set after the commit, so a later update is checked against what was just written.
    read_ = dish;
}

// A code new to the dish: it takes over the lines left under the code, as agreed, and its own
// lines come along; the deleted dish's kept name goes.
void DishTable::takeOverOrders(qint64 code, qint64 agreedLines, bool inserting) {
    Database& db = database();
    Statement count(db, statements::ordersAt());
    count.bind(1, code);
    count.step();
    // Example: agreedLines 3 but 5 lines now under the code throws, and the caller's transaction
    // rolls back everything written so far.
    const qint64 lines = count.columnInteger(0);
    count.run();
    if (lines != agreedLines) {
        throw AppError(
            QStringLiteral(
                "%1 кодында өшірілген тағамның тапсырыстары осы терезеде сұралғаннан кейін өзгерді "
                "(%2 жол, енді %3); ештеңе сақталмады. OK батырмасын қайта басыңыз")
                .arg(code)
                .arg(agreedLines)
                .arg(lines));
    }
    if (!inserting) {
        // Only an update moves lines: the old code's lines go to the new code. A new dish has no
        // lines of its own.
        Statement move(db, statements::moveOrders());
        move.bindAll({code, read_->code});
        move.run();
    }
    if (db.hasTable("goods_deleted")) {
        Statement drop(db, statements::dropDeletedDish());
        drop.bind(1, code);
        drop.run();
    }
}

// No transaction: one statement; step yielding a row means a dish was deleted.
bool DishTable::remove(qint64 code) {
    Database& db = database();
    db.requireWritable();
    Statement remove(db, statements::deleteDishByCode());
    remove.bind(1, code);
    const bool removed = remove.step();
    remove.run();
    // Forgetting the removed dish makes a later update refuse instead of writing a row that is
    // gone.
    if (read_ && read_->code == code) {
        read_.reset();
    }
    return removed;
}

}  // namespace store
