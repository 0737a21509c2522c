#pragma once

#include <QSet>

#include "store/result.h"
#include "store/resultrows.h"

namespace store {

// A result read whole at opening, its statement finished there (the dish list, where one
// compact read is faster than pages): the rows held in ResultRows.
class WholeResult : public Result {
public:
    // Runs the statement and reads every row; errors are the store's.
    WholeResult(const QString& dataFolder, const QString& sql, const QVariantList& params,
                const QSet<QString>& dateFields);

    const QStringList& names() const override { return names_; }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, int column) const override { return rows_.value(row, column); }
    void values(int row, QVariantList& out) const override { rows_.values(row, out); }

    bool cursorWalks() const override { return true; }
    void walk(const RowSink& sink) override;
    // The cells made plain text here: the result is held in memory and short.
    void walkCells(const CellSink& sink) override;

private:
    QStringList names_;
    ResultRows rows_;
};

}  // namespace store
