/*
 * Reads the menu for import and export and writes imported dishes back. menuForImport reads all
 * dishes in one statement. walkMenuForExport first collects codes in name order, then reads each
 * dish with its picture blob in a statement of its own. MenuImportWriter opens its transaction on
 * a connection checked as writable in the constructor. write calls go inside that transaction,
 * commit makes the due sort keys and then commits, and the destructor releases the transaction.
 */
#include "store/menuimport.h"

#include <sqlite3.h>

#include "store/collation.h"
#include "store/database.h"
#include "store/error.h"

namespace store {

namespace {

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Columns must come in this order in both selects: code, name, group, price, minutes, description,
// picture flag and source. The export select adds the blob as column 8, which is read separately.
MenuDish dishFrom(const Statement& row) {
    MenuDish dish;
    dish.code = row.column(0).toLongLong();
    dish.name = text(row.column(1));
    dish.group = text(row.column(2));
    dish.price = row.column(3);
    dish.minutes = row.column(4);
    dish.description = text(row.column(5));
    dish.hasPicture = row.column(6).toLongLong() != 0;
    dish.pictureSource = text(row.column(7));
    return dish;
}

// The trailing space lets the order clause be appended. menuForImport edits this text by plain
// replacement, so the join and column text must stay equal to the strings replaced there.
const char* const kDishes =
    "select g.Code, g.Nm, g.Tys, g.PS, g.Vozr, g.Comm, p.Code is not null, s.Source from goods g "
    "left join pictures p on p.Code = g.Code left join picturesources s on s.Code = g.Code ";

}  // namespace

QList<MenuDish> menuForImport(const QString& dataFolder) {
    const std::shared_ptr<Database> db = connectionFor(dataFolder);
    // A base written by an older program lacks the sources' table: then no picture has one.
    Statement has(*db, QStringLiteral("select count(*) from sqlite_schema where type = 'table' "
                                      "and name = 'picturesources'"));
    has.step();
    const bool sources = has.column(0).toLongLong() > 0;
    has.run();
    QString sql = QString::fromLatin1(kDishes) + QStringLiteral("order by g.Code");
    // Without the table, the source column becomes null and its join is dropped. Column 7 stays in
    // place, so dishFrom reads the same positions.
    if (!sources) {
        sql.replace(QStringLiteral("s.Source"), QStringLiteral("null"));
        sql.replace(QStringLiteral("left join picturesources s on s.Code = g.Code "), QString());
    }
    Statement rows(*db, sql);
    QList<MenuDish> menu;
    while (rows.step()) {
        menu.append(dishFrom(rows));
    }
    return menu;
}

void walkMenuForExport(const QString& dataFolder,
                       const std::function<void(const MenuDish&, const QByteArray&)>& visit) {
    const std::shared_ptr<Database> db = connectionFor(dataFolder);
    // The codes in the alphabet's order first: the pictures are then read one by one, so
    // that no read stays open while the caller writes its files.
    QList<qint64> codes;
    {
        // Dishes with no stored NmKey get kazakh_key of their name instead, and ties are broken by
        // code.
        Statement order(*db, QStringLiteral("select g.Code from goods g left join sortkeys k "
                                            "using (Code) order by coalesce(k.NmKey, "
                                            "kazakh_key(g.Nm)), g.Code"));
        while (order.step()) {
            codes.append(order.column(0).toLongLong());
        }
    }
    for (const qint64 code : codes) {
        Statement row(*db, QStringLiteral("select g.Code, g.Nm, g.Tys, g.PS, g.Vozr, g.Comm, "
                                          "p.Code is not null, null, p.Img from goods g left join "
                                          "pictures p on p.Code = g.Code where g.Code = ?"));
        row.bind(1, code);
        // A dish removed between the two reads is skipped.
        if (!row.step()) {
            continue;
        }
        const MenuDish dish = dishFrom(row);
        const QByteArray picture = row.columnBlob(8);
        // The row statement is finished before visit runs, so the caller's work happens with no
        // read pending.
        row.run();
        visit(dish, picture);
    }
}

MenuImportWriter::MenuImportWriter(const QString& dataFolder) : db_(connectionFor(dataFolder)) {
    db_->requireWritable();
    transaction_ = std::make_unique<Transaction>(*db_);
}

MenuImportWriter::~MenuImportWriter() {
    transaction_.reset();
}

void MenuImportWriter::write(const MenuDish& dish, bool isNew, const QByteArray& picture) {
    // Empty texts are stored as null, while price and minutes pass through unchanged. Both
    // statements list Code last, so these five fill parameters 1 to 5 and the code fills parameter
    // 6.
    const QVariantList values = {
        dish.name.isEmpty() ? QVariant() : QVariant(dish.name),
        dish.group.isEmpty() ? QVariant() : QVariant(dish.group), dish.price, dish.minutes,
        dish.description.isEmpty() ? QVariant() : QVariant(dish.description)};
    Statement write(*db_, isNew
                              ? QStringLiteral("insert into goods (Nm, Tys, DS, PS, Vozr, Comm, "
                                               "Code) values (?, ?, 4, ?, ?, ?, ?)")
                              : QStringLiteral("update goods set Nm = ?, Tys = ?, DS = 4, PS = ?, "
                                               "Vozr = ?, Comm = ? where Code = ?"));
    write.bindAll(values);
    write.bind(6, dish.code);
    write.run();
    // Exactly one row must change. An update that matched no row means the dish is gone, so an
    // AppError is thrown and nothing of the transaction is committed.
    if (sqlite3_changes(db_->handle()) != 1) {
        throw AppError(QStringLiteral("%1 коды бар тағам мәзірде енді жоқ: оны бағдарламаның басқа "
                                      "көшірмесі өшірді; ештеңе жазылмады")
                           .arg(dish.code));
    }
    if (picture.isEmpty()) {
        return;
    }
    // The old picture row is deleted first, so each code keeps a single picture.
    Statement drop(*db_, QStringLiteral("delete from pictures where Code = ?"));
    drop.bind(1, dish.code);
    drop.run();
    Statement add(*db_, QStringLiteral("insert into pictures (Code, Img) values (?, ?)"));
    add.bind(1, dish.code);
    add.bind(2, picture);
    add.run();
    if (!dish.pictureSource.isEmpty()) {
        Statement source(*db_,
                         QStringLiteral("insert into picturesources (Code, Source) values (?, ?)"));
        source.bind(1, dish.code);
        source.bind(2, dish.pictureSource);
        source.run();
    }
}

void MenuImportWriter::commit() {
    // Sort keys are made before committing, so they land in the same transaction as the dishes.
    makeDueSortKeys(*db_);
    transaction_->commit();
}

}  // namespace store
