#include "store/pagedresult.h"

#include <sqlite3.h>

#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "store/database.h"
#include "store/field.h"
#include "store/query.h"

namespace store {

namespace {

constexpr qint64 kStepNanoseconds = 15'000'000;  // one count step: about a frame
constexpr int kWalkRows = 2048;                  // rows a report reads per statement

// The last mark whose row count is at most rows (there is always one: the mark of no rows).
template <typename Mark>
const Mark& markAtMost(const std::vector<Mark>& marks, int rows) {
    auto after = std::upper_bound(marks.begin(), marks.end(), rows,
                                  [](int r, const Mark& m) { return r < m.rows; });
    return *(after - 1);
}

template <typename Mark>
void addMark(std::vector<Mark>& marks, Mark mark) {
    auto at = std::lower_bound(marks.begin(), marks.end(), mark.rows,
                               [](const Mark& m, int r) { return m.rows < r; });
    if (at == marks.end() || at->rows != mark.rows) {
        marks.insert(at, mark);
    }
}

}  // namespace

// The keyset's statements with the filter's lines, each run over the folder's connection and
// finished before it answers: the bounds, the shape, a range of rows either way, a count.
class PagedResult::Statements {
public:
    Statements(QString dataFolder, const Keyset& keyset, const QList<Line>& filter)
        : dataFolder_(std::move(dataFolder)), bounds_(keyset.bounds) {
        QStringList filterTexts;
        for (const Line& line : filter) {
            filterTexts.append(line.text);
            filterParams_.append(line.params);
        }
        const QString where = filterTexts.join(QLatin1Char('\n'));
        for (const bool descending : {false, true}) {
            pageSql_[descending ? 1 : 0] =
                QStringList{keyset.keyedSelect, where, keyset.range,
                            descending ? keyset.descending : keyset.ascending}
                    .join(QLatin1Char('\n'));
        }
        countSql_ = QStringList{keyset.count, where, keyset.range}.join(QLatin1Char('\n'));
    }

    // The fields a page holds after its key, read once from the statement's shape.
    void readNames(const QSet<QString>& dateFields) {
        auto db = connectionFor(dataFolder_);
        Statement shape(*db, pageSql_[0]);
        for (int c = 1; c < shape.columnCount(); ++c) {
            names_.append(shape.columnName(c));
            isDate_.push_back(dateFields.contains(names_.last().toLower()));
        }
    }
    const QStringList& names() const { return names_; }

    // The smallest and largest key; of an empty table, a range with no key in it.
    std::pair<qint64, qint64> bounds() const {
        auto db = connectionFor(dataFolder_);
        Statement bounds(*db, bounds_);
        std::pair<qint64, qint64> found{1, 0};
        if (bounds.step() && bounds.columnType(1) != SQLITE_NULL) {
            found = {bounds.columnInteger(0), bounds.columnInteger(1)};
        }
        bounds.run();
        return found;
    }

    // Rows in (after, upTo], in key order or against it; keys and cells appended.
    int fetch(qint64 after, qint64 upTo, bool descending, int limit, int offset,
              std::vector<qint64>& keys, std::vector<QVariant>& cells) const {
        auto db = connectionFor(dataFolder_);
        Statement statement(*db, pageSql_[descending ? 1 : 0]);
        statement.bindAll(filterParams_ + QVariantList{after, upTo, limit, offset});
        const auto columns = static_cast<int>(names_.size());
        int rows = 0;
        while (statement.step()) {
            keys.push_back(statement.columnInteger(0));
            for (int c = 0; c < columns; ++c) {
                cells.push_back(cell(statement.columnType(c + 1), statement.column(c + 1), c));
            }
            ++rows;
        }
        return rows;
    }

    // The rows with keys in (after, upTo].
    qint64 count(qint64 after, qint64 upTo) const {
        auto db = connectionFor(dataFolder_);
        Statement count(*db, countSql_);
        count.bindAll(filterParams_ + QVariantList{after, upTo});
        const qint64 rows = count.step() ? count.columnInteger(0) : 0;
        count.run();
        return rows;
    }

    // Every row with a key in (after, upTo], in key order, in pieces of kWalkRows; the sink
    // takes each row's cells as the base holds them. After each piece, piece(key, rows so far)
    // hears where it ended.
    void walkCells(qint64 after, qint64 upTo, const std::function<void(const RawCell*)>& sink,
                   const std::function<void(qint64, int)>& piece) const {
        const auto columns = static_cast<int>(names_.size());
        std::vector<RawCell> cells(static_cast<std::size_t>(columns));
        auto db = connectionFor(dataFolder_);
        Statement statement(*db, pageSql_[0]);
        int n = 0;
        for (;;) {
            statement.bindAll(filterParams_ + QVariantList{after, upTo, kWalkRows, 0});
            int got = 0;
            while (statement.step()) {
                after = statement.columnInteger(0);
                for (int c = 0; c < columns; ++c) {
                    rawCell(statement, c, cells[static_cast<std::size_t>(c)]);
                }
                sink(cells.data());
                ++n;
                ++got;
            }
            if (got > 0) {
                piece(after, n);
            }
            if (got < kWalkRows) {
                return;
            }
        }
    }

private:
    QVariant cell(int type, const QVariant& value, int column) const {
        if (type == SQLITE_TEXT && isDate_[static_cast<std::size_t>(column)]) {
            const QDate date = isoDate(value.toString());
            if (date.isValid()) {
                return date;
            }
        }
        return value;
    }

    void rawCell(Statement& statement, int column, RawCell& cell) const {
        const int c = column + 1;  // after the key
        switch (statement.columnType(c)) {
            case SQLITE_INTEGER:
                cell.kind = RawCell::Integer;
                cell.integer = statement.columnInteger(c);
                break;
            case SQLITE_FLOAT:
                cell.kind = RawCell::Real;
                cell.real = statement.columnReal(c);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                cell.kind = statement.columnType(c) == SQLITE_TEXT &&
                                    isDate_[static_cast<std::size_t>(column)]
                                ? RawCell::DateText
                                : RawCell::Text;
                cell.text = statement.columnBytes(c);
                break;
            default:
                cell.kind = RawCell::Null;
        }
    }

    QString dataFolder_;
    QString bounds_;
    QString pageSql_[2];
    QString countSql_;
    QVariantList filterParams_;
    QStringList names_;
    std::vector<bool> isDate_;
};

PagedResult::PagedResult(const QString& dataFolder, const Keyset& keyset, const QList<Line>& filter,
                         const QSet<QString>& dateFields)
    : statements_(std::make_unique<Statements>(dataFolder, keyset, filter)) {
    std::tie(minKey_, maxKey_) = statements_->bounds();
    statements_->readNames(dateFields);
    head_ = {minKey_ - 1, 0, {{minKey_ - 1, 0}}};
    tail_ = {maxKey_ + 1, 0, {{maxKey_ + 1, 0}}};
    page(false, 0);
    total_ = settledTotal();
}

PagedResult::~PagedResult() = default;

const QStringList& PagedResult::names() const {
    return statements_->names();
}

int PagedResult::settledTotal() const {
    const qint64 known = static_cast<qint64>(head_.rows) + tail_.rows;
    if (exact()) {
        return static_cast<int>(std::min<qint64>(known, INT_MAX - 1));
    }
    // The uncounted keys hold rows as densely as the counted ones.
    const qint64 keysKnown = (head_.key - (minKey_ - 1)) + (maxKey_ - tail_.key + 1);
    const qint64 gap = tail_.key - 1 - head_.key;
    const double density =
        keysKnown > 0 ? static_cast<double>(known) / static_cast<double>(keysKnown) : 1.0;
    // At least two pages more, so that reading on from the start never reaches the rows
    // numbered from the end before the next settling; the count corrects it.
    const double estimate =
        static_cast<double>(known) +
        std::max(2.0 * kPageRows, std::round(density * static_cast<double>(gap)));
    return static_cast<int>(std::min(estimate, static_cast<double>(INT_MAX - 1)));
}

Result::Change PagedResult::change() const {
    return {std::clamp(head_.rows, 0, std::max(0, total_ - tail_.rows)), settledTotal() - total_};
}

const Page* PagedResult::keptPage(bool fromEnd, int number) const {
    const Page* kept = pages_.find(fromEnd, number);
    if (kept && kept->cut && exact()) {
        pages_.forget(fromEnd,
                      number);  // its other rows were the other side's; now they are its own
        return nullptr;
    }
    return kept;
}

const Page* PagedResult::page(bool fromEnd, int number, int cap) const {
    if (const Page* kept = keptPage(fromEnd, number)) {
        return kept;
    }
    Side& own = fromEnd ? tail_ : head_;
    const int start = number * kPageRows;
    const bool wasExact = exact();
    const Mark& from = markAtMost(own.marks, start);
    // From the nearest mark on, up to the rows the other side counted (all, once they met).
    const qint64 after = fromEnd ? (wasExact ? minKey_ - 1 : head_.key) : from.key;
    const qint64 upTo = fromEnd ? from.key - 1 : (wasExact ? maxKey_ : tail_.key - 1);
    Page fresh{fromEnd, number, 0, false, {}, {}};
    fresh.rows = statements_->fetch(after, upTo, fromEnd, kPageRows, start - from.rows, fresh.keys,
                                    fresh.cells);
    if (fresh.rows > 0) {
        addMark(own.marks, Mark{fresh.keys.back(), start + fresh.rows});
    }
    fresh.cut = !wasExact && fresh.rows < kPageRows;
    if (!wasExact && start <= own.rows && start + fresh.rows >= own.rows) {
        if (fresh.rows < kPageRows) {
            // Nothing more before the rows the other side counted: the two sides meet.
            own.rows = start + fresh.rows;
            own.key = fromEnd ? head_.key + 1 : tail_.key - 1;
        } else if (const int reach = std::min(start + fresh.rows, cap); reach > own.rows) {
            own.rows = reach;
            own.key = fresh.keys[static_cast<std::size_t>(reach - start - 1)];
        }
    }
    return &pages_.keep(std::move(fresh));
}

void PagedResult::countStep() {
    countKeys();
}

void PagedResult::countKeys() const {
    if (exact()) {
        return;
    }
    const qint64 end = std::min(tail_.key - 1, head_.key + stepKeys_);
    QElapsedTimer clock;
    clock.start();
    const qint64 rows = statements_->count(head_.key, end);
    head_.rows = static_cast<int>(std::min<qint64>(head_.rows + rows, INT_MAX / 2));
    head_.key = end;
    addMark(head_.marks, Mark{head_.key, head_.rows});
    // The next step covers as many keys as fit in the time slice at this step's pace.
    const qint64 spent = std::max<qint64>(clock.nsecsElapsed(), 100'000);
    const double scale =
        std::clamp(static_cast<double>(kStepNanoseconds) / static_cast<double>(spent), 0.25, 4.0);
    stepKeys_ = std::clamp<qint64>(static_cast<qint64>(static_cast<double>(stepKeys_) * scale),
                                   1000, 100'000'000);
}

void PagedResult::finishCount() {
    while (!exact()) {
        countKeys();
    }
}

bool PagedResult::holdsMoreThan(int rows, const std::function<void(int, int)>& progress) {
    if (maxKey_ - minKey_ < rows) {
        return false;  // no more keys than that, so no more rows
    }
    while (!exact() && head_.rows + tail_.rows <= rows) {
        countKeys();
        if (progress) {
            progress(std::min(head_.rows + tail_.rows, rows), rows);
        }
    }
    return head_.rows + tail_.rows > rows;
}

void PagedResult::countUpTo(int rows) const {
    while (!exact() && head_.rows < rows) {
        countKeys();
    }
}

QVariant PagedResult::value(int row, int column) const {
    if (column < 0 || column >= names().size()) {
        return QVariant();
    }
    const QVariant* cells = rowAt(row, nullptr);
    return cells ? cells[column] : QVariant();
}

void PagedResult::values(int row, QVariantList& out) const {
    out.clear();
    if (const QVariant* cells = rowAt(row, nullptr)) {
        out = QVariantList(cells, cells + names().size());
    }
}

std::optional<qint64> PagedResult::key(int row) const {
    qint64 found = 0;
    if (rowAt(row, &found) == nullptr) {
        return std::nullopt;
    }
    return found;
}

const QVariant* PagedResult::rowAt(int r, qint64* key) const {
    if (r < 0 || r >= total_) {
        return nullptr;
    }
    const auto columns = static_cast<int>(names().size());
    auto inPage = [&](const Page* p, int i) -> const QVariant* {
        if (i >= p->rows) {
            return nullptr;
        }
        if (key != nullptr) {
            *key = p->keys[static_cast<std::size_t>(i)];
        }
        return &p->cells[static_cast<std::size_t>(i * columns)];
    };
    // Rows from the start are numbered up to where those from the end begin, under the
    // total as the owner shows it; neither side's count passes into the other's rows.
    const int boundary = std::max(0, total_ - tail_.rows);
    auto fromHead = [&](int at) -> const QVariant* {
        return inPage(page(false, at / kPageRows, boundary), at % kPageRows);
    };
    auto fromTail = [&](int j) -> const QVariant* {
        const int cap = std::max(tail_.rows, total_ - std::min(head_.rows, boundary));
        return inPage(page(true, j / kPageRows, cap), j % kPageRows);
    };
    const int j = total_ - 1 - r;  // rows after this one
    if (countKnown()) {
        // The end's pages stand for the same rows once the total is the counted one.
        if (keptPage(true, j / kPageRows)) {
            return fromTail(j);
        }
        return fromHead(r);
    }
    if (r >= boundary) {
        return fromTail(j);
    }
    if (r / kPageRows * kPageRows <= head_.rows) {
        return fromHead(r);
    }
    if (!exact() && j / kPageRows * kPageRows <= tail_.rows) {
        return fromTail(j);
    }
    countUpTo(r / kPageRows * kPageRows);
    return fromHead(r);
}

void PagedResult::walk(const RowSink& sink) {
    const auto columns = static_cast<std::size_t>(names().size());
    std::vector<qint64> keys;
    std::vector<QVariant> cells;
    QVariantList row;
    qint64 after = minKey_ - 1;
    int n = 0;
    for (;;) {
        keys.clear();
        cells.clear();
        const int got = statements_->fetch(after, maxKey_, false, kWalkRows, 0, keys, cells);
        for (int i = 0; i < got; ++i) {
            const QVariant* first = &cells[static_cast<std::size_t>(i) * columns];
            row = QVariantList(first, first + columns);
            sink(n++, row);
        }
        if (got > 0) {
            after = keys.back();
            addMark(head_.marks, Mark{after, n});
        }
        if (got < kWalkRows) {
            break;
        }
    }
    countedWhole(n);
}

void PagedResult::walkCells(const CellSink& sink) {
    const QVariantList noRow;
    int n = 0;
    statements_->walkCells(
        minKey_ - 1, maxKey_, [&](const RawCell* cells) { sink(n++, cells, noRow); },
        [&](qint64 key, int rows) {
            addMark(head_.marks, Mark{key, rows});
        });
    countedWhole(n);
}

void PagedResult::countedWhole(int rows) const {
    // Now every row is counted from the start.
    head_.key = maxKey_;
    head_.rows = rows;
    tail_ = {maxKey_ + 1, 0, {{maxKey_ + 1, 0}}};
    pages_.forgetSide(true);
}

}  // namespace store
