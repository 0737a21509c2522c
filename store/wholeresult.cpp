/*
 * Reads a statement's whole result into memory when constructed, then serves it from there. The
 * constructor binds the parameters, records each column's name and whether it is a date field, and
 * hands every cell to ResultRows by the type the store gives it. walk reads the rows back one at a
 * time, and walkCells builds on walk to turn each row's values into plain cells.
 */
#include "store/wholeresult.h"

#include <sqlite3.h>

#include <vector>

#include "store/database.h"
#include "store/field.h"

namespace store {

WholeResult::WholeResult(const QString& dataFolder, const QString& sql, const QVariantList& params,
                         const QSet<QString>& dateFields) {
    auto db = connectionFor(dataFolder);
    Statement statement(*db, sql);
    statement.bindAll(params);
    std::vector<bool> isDate;
    for (int c = 0; c < statement.columnCount(); ++c) {
        names_.append(statement.columnName(c));
        // Columns are matched by their lowercased name, so a name in dateFields that holds
        // capitals never matches.
        isDate.push_back(dateFields.contains(names_.last().toLower()));
    }
    const auto columns = static_cast<int>(names_.size());
    ResultRows rows(columns);
    while (statement.step()) {
        for (int c = 0; c < columns; ++c) {
            // Each cell of a row is added in column order, one per column, before endRow closes
            // the row; only text needs the column and its date flag.
            switch (statement.columnType(c)) {
                case SQLITE_INTEGER:
                    rows.addInteger(statement.columnInteger(c));
                    break;
                case SQLITE_FLOAT:
                    rows.addReal(statement.columnReal(c));
                    break;
                case SQLITE_TEXT:
                    rows.addText(c, statement.columnBytes(c), isDate[static_cast<size_t>(c)]);
                    break;
                case SQLITE_BLOB:
                    rows.addBlob(statement.columnBytes(c));
                    break;
                default:
                    rows.addNull();
            }
        }
        rows.endRow();
    }
    rows.endLoading();
    rows_ = std::move(rows);
}

void WholeResult::walk(const RowSink& sink) {
    QVariantList row;
    // One list is reused for every row, and values() refills it each time.
    for (int r = 0; r < rowCount(); ++r) {
        rows_.values(r, row);
        sink(r, row);
    }
}

void WholeResult::walkCells(const CellSink& sink) {
    const auto columns = static_cast<std::size_t>(names_.size());
    std::vector<RawCell> cells(columns);
    // Holds each column's UTF-8 bytes for the row being passed, so a text cell's bytes are kept
    // while the sink runs.
    std::vector<QByteArray> texts(columns);
    walk([&](int r, const QVariantList& row) {
        for (std::size_t c = 0; c < columns; ++c) {
            const QVariant& value = row[static_cast<qsizetype>(c)];
            RawCell& cell = cells[c];
            // Int and LongLong both become integers; any other non-null value, dates included,
            // becomes text through plainText.
            switch (value.typeId()) {
                case QMetaType::LongLong:
                case QMetaType::Int:
                    cell.kind = RawCell::Integer;
                    cell.integer = value.toLongLong();
                    break;
                case QMetaType::Double:
                    cell.kind = RawCell::Real;
                    cell.real = value.toDouble();
                    break;
                default:
                    if (value.isNull()) {
                        cell.kind = RawCell::Null;
                        break;
                    }
                    texts[c] = plainText(value).toUtf8();
                    cell.kind = RawCell::Text;
                    cell.text = texts[c];
            }
        }
        sink(r, cells.data(), row);
    });
}

}  // namespace store
