#pragma once

#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "store/rawcell.h"

namespace store {

// What a query's open yields, behind the query's cursor: the fields, the rows by number and
// what is known of their count. WholeResult holds every row from the start; PagedResult reads
// them on demand and learns its count in steps. Neither keeps a read transaction open.
class Result {
public:
    // The row number (from 0) and its values; with the cells as the base holds them, also the
    // row's values where the result has them at hand (a result read whole), else none.
    using RowSink = std::function<void(int, const QVariantList&)>;
    using CellSink = std::function<void(int, const RawCell*, const QVariantList&)>;

    // A change of the row count: delta rows come (or go, when negative) at row first.
    struct Change {
        int first = 0;
        int delta = 0;
    };

    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    virtual ~Result() = default;

    virtual const QStringList& names() const = 0;
    // The row count as the query shows it.
    virtual int rowCount() const = 0;
    // A cell, null when the row or the column is not there.
    virtual QVariant value(int row, int column) const = 0;
    // Every cell of a row, in one pass; none when the row is not there.
    virtual void values(int row, QVariantList& out) const = 0;
    // The key a result read on demand pages by, of a row that is there.
    virtual std::optional<qint64> key(int /*row*/) const { return std::nullopt; }

    // A result held whole knows its count from the start; these are for one that does not.
    virtual bool countKnown() const { return true; }
    virtual void countStep() {}
    virtual void finishCount() {}
    // What the rows known so far tell of the count against rowCount(); takeChange() makes
    // rowCount() the count they tell.
    virtual Change change() const { return {}; }
    virtual void takeChange() {}
    // Whether the result holds more than rows rows; progress hears (rows counted, rows) after
    // each step of a count, and may stop it by throwing.
    virtual bool holdsMoreThan(int rows, const std::function<void(int, int)>& progress) {
        (void)progress;
        return rowCount() > rows;
    }

    // Whether a walk takes the query's cursor along, row by row: a result held whole, where
    // every row number is for good.
    virtual bool cursorWalks() const = 0;
    // Every row from the first to the last.
    virtual void walk(const RowSink& sink) = 0;
    virtual void walkCells(const CellSink& sink) = 0;
};

}  // namespace store
