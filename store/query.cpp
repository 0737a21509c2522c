#include "store/query.h"

#include <sqlite3.h>

#include <algorithm>

#include "store/database.h"
#include "store/error.h"
#include "store/pagedresult.h"
#include "store/wholeresult.h"

namespace store {

namespace {

const QStringList kNoNames;

}  // namespace

// A walk under way: no step of the count meanwhile, each row walked the one a field is read
// from, and the cursor taken along where the result says so. The cursor goes back to the row
// the user chose, also when the sink stops the walk: the next command (an order, a delete) is
// about that dish, not the last one walked. After an error it is put back quietly; whoever
// shows it (reports::walkRows' quiet cursor) hears once, at the end.
class Query::Walk {
public:
    explicit Walk(Query& query) : query_(query), start_(query.current_), startEof_(query.eof_) {
        query_.counting_.stop();
    }
    ~Walk() {
        query_.walkRow_ = nullptr;
        if (!ended_) {
            query_.current_ = start_;
            query_.eof_ = startEof_;
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void at(int row, const QVariantList& values) {
        query_.walkRow_ = &values;
        if (query_.result_->cursorWalks()) {
            query_.moveTo(row);
            query_.eof_ = false;
        }
    }
    // The cursor back, then the count the walk learnt (which may move it with its row).
    void end() {
        query_.walkRow_ = nullptr;
        query_.moveTo(start_);
        query_.eof_ = startEof_;
        ended_ = true;
        query_.settle();
    }

private:
    Query& query_;
    int start_;
    bool startEof_;
    bool ended_ = false;
};

Query::Query(QObject* parent) : QObject(parent) {
    // The count of a result read on demand advances one step per turn of the event loop,
    // after what is waiting to be painted.
    counting_.setSingleShot(true);
    counting_.setInterval(0);
    connect(&counting_, &QTimer::timeout, this, &Query::countStep);
}

Query::~Query() = default;

void Query::setKeyset(const Keyset& keyset) {
    close();
    keyset_ = std::make_unique<Keyset>(keyset);
}

void Query::setDataFolder(const QString& dataFolder) {
    if (dataFolder != dataFolder_) {
        close();
    }
    dataFolder_ = dataFolder;
}

void Query::clearLines() {
    close();
    lines_.clear();
}

void Query::addLine(const Line& line) {
    close();
    lines_.append(line);
}

void Query::addLines(const QList<Line>& lines) {
    for (const Line& line : lines) {
        addLine(line);
    }
}

void Query::replaceLine(int n, const Line& line) {
    close();
    if (n < 0 || n >= lines_.size()) {
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(n));
    }
    lines_[n] = line;
}

QString Query::sql() const {
    QStringList texts;
    for (const Line& line : lines_) {
        texts.append(line.text);
    }
    return texts.join(QLatin1Char('\n'));
}

QVariantList Query::params() const {
    QVariantList all;
    for (const Line& line : lines_) {
        all.append(line.params);
    }
    return all;
}

void Query::setDateFields(const QStringList& names) {
    dateFields_.clear();
    for (const QString& name : names) {
        dateFields_.insert(name.toLower());
    }
}

bool Query::countKnown() const {
    return !result_ || result_->countKnown();
}

int Query::recordCount() const {
    return result_ ? result_->rowCount() : 0;
}

const QStringList& Query::fieldNames() const {
    return result_ ? result_->names() : kNoNames;
}

void Query::open() {
    if (result_) {
        return;
    }
    load();
}

void Query::close() {
    if (!result_) {
        return;
    }
    result_.reset();
    counting_.stop();
    current_ = -1;
    eof_ = true;
    emit reset();
    emit currentChanged(current_);
}

void Query::load() {
    for (const Line& line : lines_) {
        if (!line.refusal.isEmpty()) {
            throw AppError(line.refusal);
        }
    }
    if (keyset_) {
        result_ = std::make_unique<PagedResult>(dataFolder_, *keyset_, lines_.mid(1), dateFields_);
    } else {
        result_ = std::make_unique<WholeResult>(dataFolder_, sql(), params(), dateFields_);
    }
    current_ = recordCount() > 0 ? 0 : -1;
    eof_ = recordCount() == 0;
    emit reset();
    emit currentChanged(current_);
    if (!countKnown()) {
        counting_.start();
    }
}

void Query::countStep() {
    if (!result_ || walkRow_) {
        return;
    }
    try {
        result_->countStep();
    } catch (const AppError&) {
        // No command is running to show it: the count stays an estimate, and the next read
        // of a page, inside a command, meets the same error and says it.
        return;
    }
    settle();
    if (!countKnown()) {
        counting_.start();
    }
}

void Query::finishCount() {
    if (!result_) {
        return;
    }
    counting_.stop();
    result_->finishCount();
    settle();
}

bool Query::holdsMoreThan(int rows, const std::function<void(int, int)>& progress) {
    if (!result_) {
        return rows < 0;  // a closed query holds no rows
    }
    // A count stopped by the progress keeps what it counted.
    struct Settle {
        Query& query;
        ~Settle() { query.settle(); }
    } settled{*this};
    return result_->holdsMoreThan(rows, progress);
}

void Query::settle() {
    const Result::Change change = result_->change();
    if (change.delta == 0) {
        return;
    }
    emit rowsAboutToChange(change.first, change.delta);
    result_->takeChange();
    const int total = recordCount();
    if (current_ >= change.first) {
        current_ =
            std::clamp(current_ + change.delta, std::min(change.first, total - 1), total - 1);
    }
    emit rowsChanged(change.first, change.delta);
}

void Query::walk(const std::function<void(int, const QVariantList&)>& sink) {
    if (!result_) {
        return;
    }
    Walk along(*this);
    result_->walk([&](int r, const QVariantList& row) {
        along.at(r, row);
        sink(r, row);
    });
    along.end();
}

void Query::walkCells(const std::function<void(int, const RawCell*)>& sink) {
    if (!result_) {
        return;
    }
    Walk along(*this);
    result_->walkCells([&](int r, const RawCell* cells, const QVariantList& row) {
        along.at(r, row);
        sink(r, cells);
    });
    along.end();
}

int Query::execSQL() {
    close();
    auto db = connectionFor(dataFolder_);
    db->requireWritable();
    Statement statement(*db, sql());
    statement.bindAll(params());
    statement.run();
    return sqlite3_changes(db->handle());
}

int Query::fieldIndex(const QString& name) const {
    const QStringList& names = fieldNames();
    for (int c = 0; c < names.size(); ++c) {
        if (names[c].compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return -1;
}

void Query::first() {
    eof_ = recordCount() == 0;
    moveTo(recordCount() > 0 ? 0 : -1);
}

void Query::next() {
    if (result_) {
        settle();  // a walk past the counted rows corrects the estimate as it goes
    }
    if (current_ + 1 < recordCount()) {
        moveTo(current_ + 1);
    } else {
        eof_ = true;
    }
}

void Query::setCurrentRow(int row) {
    if (row >= 0 && row < recordCount() && row != current_) {
        eof_ = false;
        moveTo(row);
    }
}

void Query::moveTo(int row) {
    if (row == current_) {
        return;
    }
    current_ = row;
    if (quiet_ == 0) {
        emit currentChanged(current_);
    }
}

Field Query::fieldByName(const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0) {
        throw AppError(QStringLiteral("Field '%1' not found").arg(name));
    }
    if (walkRow_) {
        return Field(walkRow_->value(column));
    }
    if (current_ < 0) {
        return Field(QVariant());
    }
    return Field(cell(current_, column));
}

QVariant Query::cell(int row, int column) const {
    return result_ ? result_->value(row, column) : QVariant();
}

QVariant Query::value(int row, int column) {
    QVariant read = cell(row, column);
    // A walk counts as it goes: no step of the count runs while the grid paints during it.
    if (!walkRow_ && !counting_.isActive() && !countKnown()) {
        counting_.start();  // what the read learnt reaches the grid after this paint
    }
    return read;
}

void Query::rowValues(int row, QVariantList& out) const {
    out.clear();
    if (result_) {
        result_->values(row, out);
    }
}

std::optional<qint64> Query::rowKey(int row) const {
    return result_ ? result_->key(row) : std::nullopt;
}

}  // namespace store
