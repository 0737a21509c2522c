/*
 * Edits one dish as a dataset with the states Inactive, Browse, Insert and Edit, its fields
 * addressed by the names in fieldNames. open moves to Browse, locate loads a row into row_ and
 * current_, insert and edit switch mode, setField changes row_, and post writes it and returns to
 * Browse; cancel drops the changes. In Edit, post first compares the store's row with the asRead_
 * snapshot taken by edit. Everything post writes shares one transaction, and a throw anywhere
 * rolls it all back.
 */
#include "store/disheditor.h"

#include <sqlite3.h>

#include "store/collation.h"
#include "store/database.h"
#include "store/error.h"
#include "store/statements.h"

namespace store {

// The order is that of dishRecord's columns and of the values insertDish and updateDish bind; Img
// is last because post binds only the first seven.
const QStringList& DishEditor::fieldNames() {
    static const QStringList names = {QStringLiteral("Code"), QStringLiteral("Nm"),
                                      QStringLiteral("Tys"),  QStringLiteral("DS"),
                                      QStringLiteral("PS"),   QStringLiteral("Vozr"),
                                      QStringLiteral("Comm"), QStringLiteral("Img")};
    return names;
}

void DishEditor::open() {
    if (state_ != State::Inactive) {
        return;
    }
    // The connection is kept for the dataset's life, shared with every other user of the data
    // folder.
    db_ = connectionFor(dataFolder_);
    // Reading the table once here reports a missing table now, as opening a table does.
    Statement probe(*db_, statements::menuProbe());
    probe.run();
    current_.reset();
    row_.clear();
    state_ = State::Browse;
}

void DishEditor::close() {
    state_ = State::Inactive;
    current_.reset();
    row_.clear();
    db_.reset();
}

void DishEditor::requireOpen() const {
    if (state_ == State::Inactive) {
        throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

// An empty map means no dish has the code; locate and cancel rely on that.
QMap<QString, QVariant> DishEditor::readRow(qint64 code) const {
    Statement statement(*db_, statements::dishRecord());
    statement.bind(1, code);
    QMap<QString, QVariant> row;
    if (statement.step()) {
        for (int c = 0; c < fieldNames().size(); ++c) {
            row.insert(fieldNames()[c], statement.column(c));
        }
        statement.run();
    }
    return row;
}

// A code not found leaves the current dish and its row as they were.
bool DishEditor::locate(qint64 code) {
    requireOpen();
    QMap<QString, QVariant> row = readRow(code);
    if (row.isEmpty()) {
        return false;
    }
    current_ = code;
    row_ = std::move(row);
    return true;
}

// Names match whatever their case; a known field not in the row gives an invalid QVariant, an
// unknown name throws.
QVariant DishEditor::fieldByName(const QString& name) const {
    for (const QString& field : fieldNames()) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            return row_.value(field);
        }
    }
    throw AppError(QStringLiteral("Field '%1' not found").arg(name));
}

// current_ is kept, so cancel can load the located dish again.
void DishEditor::insert() {
    requireOpen();
    row_.clear();
    state_ = State::Insert;
}

void DishEditor::edit() {
    requireOpen();
    if (!current_) {
        throw AppError(QStringLiteral("Cannot modify an empty dataset"));
    }
    // The snapshot comes from the store now, not from row_, so the check in post sees any change
    // made since edit.
    asRead_ = readRow(*current_);
    state_ = State::Edit;
}

void DishEditor::setField(const QString& name, const QVariant& value) {
    if (state_ != State::Insert && state_ != State::Edit) {
        throw AppError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    for (const QString& field : fieldNames()) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            row_.insert(field, value);
            return;
        }
    }
    throw AppError(QStringLiteral("Field '%1' not found").arg(name));
}

DishEditor::LeftOrders DishEditor::ordersTakenOver(qint64 code) const {
    requireOpen();
    LeftOrders left;
    if (state_ == State::Edit && current_ && *current_ == code) {
        return left;
    }
    // The statement differs depending on whether the base has the table of deleted dishes' kept
    // names.
    Statement select(*db_, statements::ordersLeftAt(db_->hasTable("goods_deleted")));
    select.bind(1, code);
    if (select.step()) {
        left.lines = select.columnInteger(0);
        left.first = QDate::fromString(select.column(1).toString(), Qt::ISODate);
        left.last = QDate::fromString(select.column(2).toString(), Qt::ISODate);
        left.name = select.column(3);
        select.run();
    }
    return left;
}

void DishEditor::post(qint64 agreedLines) {
    if (state_ != State::Insert && state_ != State::Edit) {
        throw AppError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    QVariantList values;
    // A field never set gives an invalid QVariant, which binds as NULL.
    for (int c = 0; c < 7; ++c) {
        values.append(row_.value(fieldNames()[c]));
    }
    db_->requireWritable();
    Transaction transaction(*db_);
    if (state_ == State::Edit && readRow(*current_) != asRead_) {
        throw AppError(
            QStringLiteral("Тағам осы терезеде ашылғаннан кейін оны бағдарламаның басқа "
                           "көшірмесі өзгертті не өшірді; ештеңе сақталмады. Cancel батырмасын "
                           "басып, тағамның қазіргі күйін көру үшін оны қайта ашыңыз"));
    }
    Statement write(*db_,
                    state_ == State::Insert ? statements::insertDish() : statements::updateDish());
    write.bindAll(values);
    if (state_ == State::Edit) {
        // Parameter 8 is the located code, so a changed code updates the old row.
        write.bind(8, *current_);
    }
    // The code as the store took it: "12" typed becomes 12. The code is the table's key, for
    // which SQLite says only "datatype mismatch": the message names the field.
    bool written = false;
    try {
        written = write.step();
    } catch (const StoreError& error) {
        // Masking with 0xFF turns an extended result code into its primary code, so every mismatch
        // variant gets the message naming the field.
        if ((error.code() & 0xFF) == SQLITE_MISMATCH) {
            throw StoreError(error.code(),
                             QStringLiteral("'%1' тағам коды бола алмайды: код (Code) бүтін "
                                            "сан болуы керек")
                                 .arg(row_.value(QStringLiteral("Code")).toString()));
        }
        throw;
    }
    if (!written) {
        throw AppError(QStringLiteral("Өзгертілетін тағам мәзірде енді жоқ"));
    }
    // The code is read back from the write's row rather than from row_, so later steps use the
    // integer the store holds.
    const qint64 code = write.column(0).toLongLong();
    write.run();
    // Taking over lines is needed only for a new dish or a changed code.
    if (state_ == State::Insert || code != *current_) {
        takeOverOrders(code, agreedLines);
    }
    Statement drop(*db_, statements::deletePicture());
    drop.bind(1, code);
    drop.run();
    const QByteArray picture = row_.value(QStringLiteral("Img")).toByteArray();
    if (!picture.isEmpty()) {
        Statement add(*db_, statements::pictureRowInsert());
        add.bind(1, code);
        add.bind(2, picture);
        add.run();
    }
    makeDueSortKeys(*db_);
    transaction.commit();
    current_ = code;
    state_ = State::Browse;
}

// A code new to the dish: it takes over the lines left under the code, as agreed, and its own
// lines come along; the deleted dish's kept name goes.
void DishEditor::takeOverOrders(qint64 code, qint64 agreedLines) {
    // The count must equal agreedLines; otherwise the throw rolls back the caller's transaction,
    // with the dish row already written.
    Statement count(*db_, statements::ordersAt());
    count.bind(1, code);
    count.step();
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
    // Only an edit moves lines, from the located code to the new one.
    if (state_ == State::Edit) {
        Statement move(*db_, statements::moveOrders());
        move.bindAll({code, *current_});
        move.run();
    }
    if (db_->hasTable("goods_deleted")) {
        Statement drop(*db_, statements::dropDeletedDish());
        drop.bind(1, code);
        drop.run();
    }
}

// Outside Insert and Edit nothing changes. row_ is read again from the store, or left empty when
// no dish was located.
void DishEditor::cancel() {
    if (state_ == State::Insert || state_ == State::Edit) {
        state_ = State::Browse;
        row_ = current_ ? readRow(*current_) : QMap<QString, QVariant>();
    }
}

}  // namespace store
