#pragma once

#include <QList>
#include <QSet>
#include <climits>
#include <memory>
#include <vector>

#include "store/keyset.h"
#include "store/pagecache.h"
#include "store/result.h"

namespace store {

struct Line;

// A long result read on demand. The grid asks for the rows it shows; they come in pages of
// kPageRows by keyset (each page its own short statement: "after the last key I have, in key
// order, limit n"), and the last kCachedPages pages used are kept. Memory and the time to
// the first screen therefore do not grow with the history, and no read transaction stays
// open between pages, so a checkpoint or another copy's insert never waits for the view.
//
// The result is fixed at opening to the keys up to the largest one then: a row another copy
// writes later never shows, and none shows twice. Row numbers are counted from both ends:
// from the start as pages are read and as the count advances in short steps on the event
// loop (a range of keys per step), and from the end for Ctrl+End and the scroll thumb at the
// bottom, which read pages against key order from the largest key. Until the two meet, the
// middle is an estimate from the density of the rows counted so far; the owner learns of
// the corrected total through change() and takeChange(), never during a paint. A row in the
// uncounted middle (the thumb dragged there before the count is done) is counted up to first.
// Checkpoints (a key and how many rows lie up to it) let any counted row's page be read
// with a short offset from the nearest one.
class PagedResult : public Result {
public:
    static constexpr int kPageRows = 128;
    static constexpr int kCachedPages = 32;

    // Reads the bounds and the first page; errors are the store's.
    PagedResult(const QString& dataFolder, const Keyset& keyset, const QList<Line>& filter,
                const QSet<QString>& dateFields);
    ~PagedResult() override;

    const QStringList& names() const override;
    int rowCount() const override { return total_; }
    // Reading a row no kept page holds reads its page from the store; none when the row is
    // not there (the base changed under the view, or the estimate was too large).
    QVariant value(int row, int column) const override;
    void values(int row, QVariantList& out) const override;
    std::optional<qint64> key(int row) const override;

    bool countKnown() const override { return exact() && total_ == settledTotal(); }
    // Counts the next range of keys, about a time slice's worth.
    void countStep() override;
    void finishCount() override;
    // The change lands at the start of the uncounted middle.
    Change change() const override;
    void takeChange() override { total_ = settledTotal(); }
    // Counts no further than needed to tell; the rows counted from the end count too.
    bool holdsMoreThan(int rows, const std::function<void(int, int)>& progress) override;

    // Every row in large pieces, none of them kept; learns the exact count on the way.
    bool cursorWalks() const override { return false; }
    void walk(const RowSink& sink) override;
    void walkCells(const CellSink& sink) override;

private:
    class Statements;  // the keyset's statements, over the store's connection
    struct Mark {
        qint64 key;
        int rows;
    };
    // What is counted from one end: every row with a key up to key (from the start) or from
    // key on (from the end), rows of them; marks in the order of their rows.
    struct Side {
        qint64 key = 0;
        int rows = 0;
        std::vector<Mark> marks;
    };

    bool exact() const { return head_.key >= tail_.key - 1; }
    int settledTotal() const;
    const QVariant* rowAt(int r, qint64* key) const;
    const Page* keptPage(bool fromEnd, int number) const;
    // A page counted from the start or from the end; what it teaches about the count reaches
    // at most cap rows from its side.
    const Page* page(bool fromEnd, int number, int cap = INT_MAX) const;
    void countUpTo(int rows) const;
    void countKeys() const;  // one step of the count
    void countedWhole(int rows) const;

    std::unique_ptr<Statements> statements_;
    qint64 minKey_ = 0;
    qint64 maxKey_ = 0;
    int total_ = 0;
    // What is read and counted of the fixed result, filled by the const reads: the result
    // never changes after opening, so it stays true; only total_, what the owner shows,
    // changes through takeChange().
    mutable PageCache pages_{kCachedPages};
    mutable Side head_;
    mutable Side tail_;
    mutable qint64 stepKeys_ = 20000;
};

}  // namespace store
