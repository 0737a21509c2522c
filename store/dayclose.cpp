/*
 * Counts one day's order lines from the store and keeps closed days as numbered reports, and moves
 * voided lines out of the orders. figuresOf is the only reader of a day's figures. readDayFigures
 * hands its result to the window, and closeDay runs it again inside the write transaction and
 * refuses when the result no longer equals what was shown, so both runs must build and sort the
 * lists the same way. DayFigures::toJson and fromJson turn figures into the compact JSON held in a
 * report and back; the report's "earlier" number rides in the same JSON object. Tables that older
 * bases lack are probed first and read as empty.
 */
#include "store/dayclose.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

#include "store/database.h"
#include "store/error.h"
#include "store/statements.h"

namespace store {

namespace {

// A base made before lines could be voided and days closed, opened for reading only, lacks
// their tables: it has no voided lines and no reports.
bool hasTable(Database& db, const char* table, const char* column) {
    // sqlite3_table_column_metadata gives SQLITE_OK only when the column exists in the main
    // schema; any other result, whether a missing table or a missing column, counts as absent.
    return sqlite3_table_column_metadata(db.handle(), "main", table, column, nullptr, nullptr,
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A NULL cell gives a null QString; any other cell's bytes are read as UTF-8, so a number stored
// in a text column comes back as its text.
QString text(const Statement& select, int column) {
    return select.columnType(column) == SQLITE_NULL ? QString()
                                                    : QString::fromUtf8(select.columnBytes(column));
}

// Larger sum first; on equal sums a smaller deleted code comes first (named rows, with 0, before
// codes), then the smaller key. For example, two rows of sum 50 with deleted 0 and keys "A" and
// "B" come out "A", "B". Stable sort keeps query order when all three are equal. The order must be
// fixed because closeDay compares whole lists.
void largestFirst(QList<DayRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const DayRow& a, const DayRow& b) {
        if (a.sum != b.sum) {
            return a.sum > b.sum;
        }
        return a.deleted != b.deleted ? a.deleted < b.deleted : a.key < b.key;
    });
}

// The key names written here are the ones rowsOf reads back; renaming one breaks reading stored
// reports.
QJsonArray rowsJson(const QList<DayRow>& rows) {
    QJsonArray array;
    for (const DayRow& row : rows) {
        array.append(QJsonObject{{"key", row.key},
                                 {"deleted", row.deleted},
                                 {"lines", row.lines},
                                 {"quantity", row.quantity},
                                 {"sum", row.sum}});
    }
    return array;
}

// A missing or wrongly typed value reads as its default (empty text, 0, 0.0), and a value that is
// not an array gives an empty list.
QList<DayRow> rowsOf(const QJsonValue& value) {
    QList<DayRow> rows;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject row = item.toObject();
        rows.append({row["key"].toString(), row["deleted"].toInteger(), row["lines"].toInteger(),
                     row["quantity"].toInteger(), row["sum"].toDouble()});
    }
    return rows;
}

// Only the first row is read: column 0 is the number, 2 the closing time as ISO text, 3 the
// figures JSON. The same JSON is parsed twice: fromJson ignores "earlier", which closeDay stored
// next to the figures.
std::optional<DayReport> reportOf(Statement& select) {
    if (!select.step()) {
        return std::nullopt;
    }
    DayReport report;
    report.number = select.columnInteger(0);
    report.closedAt = QDateTime::fromString(text(select, 2), Qt::ISODate);
    const QByteArray json = select.columnBytes(3).toByteArray();
    report.figures = DayFigures::fromJson(json);
    report.earlier = QJsonDocument::fromJson(json).object()["earlier"].toInteger();
    // Steps through any rows left, so the statement has ended before it is handed back to the
    // connection.
    select.run();
    return report;
}

// Seconds precision with no zone, the form read back with Qt::ISODate; milliseconds are dropped.
QString timeText(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace

// Zero when nothing was voided.
qint64 DayFigures::voidedQuantity() const {
    qint64 total = 0;
    for (const VoidedRow& row : voided) {
        total += row.quantity;
    }
    return total;
}

double DayFigures::voidedSum() const {
    double total = 0;
    for (const VoidedRow& row : voided) {
        total += row.sum;
    }
    return total;
}

// Keys here and in fromJson must stay the same; the day is an ISO date and each voided time goes
// through timeText.
QByteArray DayFigures::toJson() const {
    QJsonArray voidedRows;
    for (const VoidedRow& row : voided) {
        voidedRows.append(QJsonObject{{"dish", row.dish},
                                      {"code", row.code},
                                      {"quantity", row.quantity},
                                      {"sum", row.sum},
                                      {"waiter", row.waiter},
                                      {"reason", row.reason},
                                      {"at", timeText(row.at)}});
    }
    const QJsonObject figures{{"day", day.toString(Qt::ISODate)},
                              {"lines", lines},
                              {"quantity", quantity},
                              {"sum", sum},
                              {"waiters", rowsJson(waiters)},
                              {"groups", rowsJson(groups)},
                              {"dishes", rowsJson(dishes)},
                              {"voided", voidedRows}};
    return QJsonDocument(figures).toJson(QJsonDocument::Compact);
}

DayFigures DayFigures::fromJson(const QByteArray& json) {
    // Text that is not a JSON object gives an empty object, so every field takes its default and
    // the day is invalid.
    const QJsonObject figures = QJsonDocument::fromJson(json).object();
    DayFigures read;
    read.day = QDate::fromString(figures["day"].toString(), Qt::ISODate);
    read.lines = figures["lines"].toInteger();
    read.quantity = figures["quantity"].toInteger();
    read.sum = figures["sum"].toDouble();
    read.waiters = rowsOf(figures["waiters"]);
    read.groups = rowsOf(figures["groups"]);
    read.dishes = rowsOf(figures["dishes"]);
    for (const QJsonValue& item : figures["voided"].toArray()) {
        const QJsonObject row = item.toObject();
        read.voided.append({row["dish"].toString(), row["code"].toInteger(),
                            row["quantity"].toInteger(), row["sum"].toDouble(),
                            row["waiter"].toString(), row["reason"].toString(),
                            QDateTime::fromString(row["at"].toString(), Qt::ISODate)});
    }
    return read;
}

namespace {

// Each statement sits in its own block so that it is handed back before the next one is prepared.
DayFigures figuresOf(Database& db, const QDate& day) {
    DayFigures figures;
    figures.day = day;
    {
        Statement totals(db, statements::dayTotals());
        totals.bind(1, day);
        // An aggregate yields one row; no row leaves the totals at zero.
        if (totals.step()) {
            figures.lines = totals.columnInteger(0);
            figures.quantity = totals.columnInteger(1);
            figures.sum = totals.columnReal(2);
            totals.run();
        }
    }
    {
        Statement waiters(db, statements::dayByWaiter());
        waiters.bind(1, day);
        // Columns: 0 the waiter, 1 lines, 2 quantity, 3 sum; a waiter row never has a deleted
        // code.
        while (waiters.step()) {
            figures.waiters.append({text(waiters, 0), 0, waiters.columnInteger(1),
                                    waiters.columnInteger(2), waiters.columnReal(3)});
        }
    }
    {
        // Groups are summed from the dishes, in the order of their codes; a dish no longer on
        // the menu stands alone, under its code, in both lists.
        std::map<QString, DayRow> groups;
        Statement dishes(db, statements::dayByDish());
        dishes.bind(1, day);
        // Columns: 0 code, 1 name, 2 group, 3 nonzero when the dish is still on the menu, 4 lines,
        // 5 quantity, 6 sum. A dish no longer there gets an empty key and its code in deleted.
        while (dishes.step()) {
            const bool known = dishes.columnInteger(3) != 0;
            const qint64 code = dishes.columnInteger(0);
            const DayRow dish{known ? text(dishes, 1) : QString(), known ? 0 : code,
                              dishes.columnInteger(4), dishes.columnInteger(5),
                              dishes.columnReal(6)};
            figures.dishes.append(dish);
            if (!known) {
                figures.groups.append(dish);
                continue;
            }
            // Dishes with the same group text add into one row: dishes of 2 lines, sum 10 and 1
            // line, sum 5 in one group give 3 lines, sum 15. The map orders groups by name before
            // they are sorted below.
            DayRow& group = groups[text(dishes, 2)];
            group.key = text(dishes, 2);
            group.lines += dish.lines;
            group.quantity += dish.quantity;
            group.sum += dish.sum;
        }
        for (const auto& group : groups) {
            figures.groups.append(group.second);
        }
    }
    // Without the voided table the day simply has no voided lines.
    if (hasTable(db, "voided", "reason")) {
        Statement voided(db, statements::dayVoided());
        voided.bind(1, day);
        while (voided.step()) {
            figures.voided.append({text(voided, 0), voided.columnInteger(1),
                                   voided.columnInteger(2), voided.columnReal(3), text(voided, 4),
                                   text(voided, 5),
                                   QDateTime::fromString(text(voided, 6), Qt::ISODate)});
        }
    }
    // The voided lines keep the query's order; only these three lists are re-sorted.
    largestFirst(figures.waiters);
    largestFirst(figures.groups);
    largestFirst(figures.dishes);
    return figures;
}

}  // namespace

DayFigures readDayFigures(const QString& dataFolder, const QDate& day) {
    const auto db = connectionFor(dataFolder);
    return figuresOf(*db, day);
}

// A base with no report table starts numbering at 1, as does an empty result.
qint64 nextReportNumber(const QString& dataFolder) {
    const auto db = connectionFor(dataFolder);
    if (!hasTable(*db, "day_reports", "figures")) {
        return 1;
    }
    Statement select(*db, statements::nextReportNumber());
    const qint64 number = select.step() ? select.columnInteger(0) : 1;
    select.run();
    return number;
}

// A base with no report table has no reports, so none is returned rather than an error.
std::optional<DayReport> lastReportOf(const QString& dataFolder, const QDate& day) {
    const auto db = connectionFor(dataFolder);
    if (!hasTable(*db, "day_reports", "figures")) {
        return std::nullopt;
    }
    Statement select(*db, statements::lastReportOfDay());
    select.bind(1, day);
    return reportOf(select);
}

std::optional<DayReport> reportNumbered(const QString& dataFolder, qint64 number) {
    const auto db = connectionFor(dataFolder);
    if (!hasTable(*db, "day_reports", "figures")) {
        return std::nullopt;
    }
    Statement select(*db, statements::reportByNumber());
    select.bind(1, number);
    return reportOf(select);
}

// requireWritable refuses a damaged or read-only file before anything else. BEGIN IMMEDIATE takes
// the write lock before the figures are counted again, so no other copy can add a line between the
// check and the insert.
DayReport closeDay(const QString& dataFolder, const DayFigures& shown, qint64 number,
                   const QDateTime& closedAt, qint64 earlier) {
    const auto db = connectionFor(dataFolder);
    db->requireWritable();
    Transaction transaction(*db);
    // Any difference from the figures shown, even one voided line, throws; the transaction's
    // destructor rolls back, so nothing is stored.
    if (!(figuresOf(*db, shown.day) == shown)) {
        throw AppError(QStringLiteral(
            "Осы күннің тапсырыстары терезе ашылғаннан бері өзгерді (бағдарламаның басқа "
            "көшірмесі жазды). Есеп жаңартылды; қарап шығып, қайта жабыңыз"));
    }
    // The report returned holds the figures shown, which equal what was just counted.
    const DayReport report{number, closedAt, shown, earlier};
    QJsonObject stored = QJsonDocument::fromJson(shown.toJson()).object();
    stored["earlier"] = earlier;
    {
        Statement insert(*db, statements::storeReport());
        insert.bindAll({number, shown.day, timeText(closedAt),
                        QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))});
        insert.run();
    }
    // The insert must have added exactly one row; otherwise the number is already held and the
    // throw rolls back.
    if (sqlite3_changes(db->handle()) != 1) {
        throw AppError(
            QStringLiteral(
                "Z-есеп №%1 нөмірін бағдарламаның басқа көшірмесі алып қойды. Есеп жаңартылды; "
                "қайта жабыңыз")
                .arg(number));
    }
    transaction.commit();
    return report;
}

// The copy binds the row id and every value shown, so the line is copied only while it still holds
// them; copy and delete share one transaction, so a line never ends up in both tables or in
// neither.
void voidOrder(const QString& dataFolder, const ShownOrder& line, const QString& reason,
               const QDateTime& at) {
    const auto db = connectionFor(dataFolder);
    db->requireWritable();
    Transaction transaction(*db);
    {
        Statement copy(*db, statements::voidOrderCopy());
        copy.bindAll({line.rowid, line.waiter, line.dish, line.quantity, line.price, line.sum,
                      line.day, reason, timeText(at)});
        copy.run();
    }
    // No row copied means the line changed or is gone; throwing rolls back before anything is
    // deleted.
    if (sqlite3_changes(db->handle()) != 1) {
        throw AppError(QStringLiteral(
            "Бұл тапсырыс жолы өзгерді не жойылды (бағдарламаның басқа көшірмесі): сторно "
            "жасалмады. Тізім жаңартылды"));
    }
    {
        Statement remove(*db, statements::voidOrderDelete());
        remove.bind(1, line.rowid);
        remove.run();
    }
    transaction.commit();
}

}  // namespace store
