#pragma once

#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

#include "store/column.h"
#include "store/error.h"
#include "store/query.h"

namespace reports {

// Told, row by row, how far a walk over a list has come: (row, rows). It may stop the walk
// by throwing Stopped, after which the writers leave no trace: a report's unfinished file is
// removed and the old one kept, a print job is cancelled.
using Progress = std::function<void(int, int)>;

// The user stopped the work; the command ends without a word.
struct Stopped {};

// The list's field of each column (-1 where the list lacks it); a closed list is an error.
inline QList<int> fieldsToWalk(const store::Query& list, const QList<store::Column>& columns) {
    if (!list.isOpen()) {
        throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    QList<int> fields;
    for (const store::Column& column : columns) {
        fields.append(list.fieldIndex(column.field));
    }
    return fields;
}

// Walks a window's list from its first row to its last, handing the sink each row's number
// (from 1) and its cells as plain text, in the order of the given columns. A list read on
// demand is walked in pieces, never held whole; its progress counts against the estimate
// until the walk has counted it. The walk leaves the list on the row that was current before
// it, also when the sink stops it with an error; whoever shows the current row hears of it
// once, at the end (and scrolls it into view). A closed list is an error.
template <typename RowSink>
void walkRows(store::Query& list, const QList<store::Column>& columns, RowSink&& sink,
              const Progress& progress = {}) {
    const QList<int> fields = fieldsToWalk(list, columns);
    store::Query::QuietCursor quiet(list);
    QStringList cells;
    list.walk([&](int row, const QVariantList& values) {
        cells.clear();
        for (int field : fields) {
            cells.append(field < 0 ? QString() : store::plainText(values.value(field)));
        }
        sink(row + 1, cells);
        if (progress) {
            progress(row + 1, std::max(row + 1, list.recordCount()));
        }
    });
}

// The same walk with each row's cells as the base holds them (see store::RawCell), in the
// order of the given columns; a column the list lacks is a null cell.
template <typename CellSink>
void walkCells(store::Query& list, const QList<store::Column>& columns, CellSink&& sink,
               const Progress& progress = {}) {
    const QList<int> fields = fieldsToWalk(list, columns);
    store::Query::QuietCursor quiet(list);
    std::vector<store::RawCell> cells(static_cast<std::size_t>(fields.size()));
    list.walkCells([&](int row, const store::RawCell* values) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            cells[static_cast<std::size_t>(i)] =
                fields[i] < 0 ? store::RawCell{} : values[fields[i]];
        }
        sink(row + 1, cells);
        if (progress) {
            progress(row + 1, std::max(row + 1, list.recordCount()));
        }
    });
}

}  // namespace reports
