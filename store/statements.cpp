#include "store/statements.h"

#include "store/error.h"
#include "store/sqlfunctions.h"

namespace store::statements {

namespace {

// The comma join has no condition of its own. The where line from ordersByWaiter or ordersByDish
// supplies o.code=g.code, so this text must always be followed by one of them.
const QString kOrdersSelect = QStringLiteral(
    "select o.fio fio, g.nm nm, o.kvo kvo, o.sena sena, o.summ summ, o.dt dt from orders o,goods "
    "g");

}  // namespace

// Wraps the text in % and puts a backslash before %, _ and \. For example, 5%_a becomes %5\%\_a%.
// It matches only with escape '\', as every caller here writes it. The reserve is only a lower
// bound, because each escape adds a character.
QString likeContains(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(QLatin1Char('%'));
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            escaped.append(QLatin1Char('\\'));
        }
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    return escaped;
}

// The left join keeps dishes that have no sortkeys row; their NmKey and TysKey are then null,
// which sortOrder's coalesce covers. The line after where must be a filter.
QList<store::Line> dishList(const store::DishList& list) {
    return {{QStringLiteral("select code, nm, tys, ps, vozr"), {}},
            {QStringLiteral("from goods left join sortkeys using (code)"), {}},
            {QStringLiteral("where"), {}},
            dishFilter(list.search),
            sortOrder(list.sortColumn, list.descending)};
}

// Timed and Name return early; Price and Time fall through to build a comparison. For example,
// Price with op < and number 500 gives (ps<?) bound to 500.
store::Line dishFilter(const store::DishSearch& search) {
    using Field = store::DishSearch::Field;
    switch (search.field) {
        case Field::Timed:
            return {QStringLiteral("(vozr>0)"), {}};
        case Field::Name:
            return nameFilter(search.text);
        case Field::Price:
        case Field::Time:
            break;
    }
    const QString column =
        search.field == Field::Price ? QStringLiteral("ps") : QStringLiteral("vozr");
    // With a refusal, the text keeps a placeholder but binds no value, and the refusal travels as
    // the line's third member.
    if (!search.refusal.isEmpty()) {
        // A refused line, which the store never sends.
        return {QStringLiteral("(%1=?)").arg(column), {}, search.refusal};
    }
    return {QStringLiteral("(%1%2?)").arg(column, search.op), {search.number}};
}

// likeContains runs after the upper-casing, so the escape backslashes it adds never pass through
// upperUtf8.
store::Line nameFilter(const QString& searchText) {
    // Upper-cased by the same function as the names it is compared with.
    const QByteArray utf8 = searchText.toUtf8();
    const QString upper =
        QString::fromUtf8(store::upperUtf8({utf8.constData(), static_cast<size_t>(utf8.size())}));
    return {QStringLiteral(R"((upper(nm) like ? escape '\'))"), {likeContains(upper)}};
}

// Names and groups sort by their stored key, or by kazakh_key computed on the spot when the left
// join found none. A column outside 0 to 3 throws instead of being clamped; for example, 4 gives
// List index out of bounds (4).
store::Line sortOrder(int column, bool descending) {
    static const char* const orders[] = {"coalesce(NmKey, kazakh_key(nm))",
                                         "coalesce(TysKey, kazakh_key(tys))", "ps", "vozr"};
    if (column < 0 || column > 3) {
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(column));
    }
    return {QStringLiteral("order by %1 %2")
                .arg(QLatin1String(orders[column]),
                     descending ? QStringLiteral("desc") : QStringLiteral("asc")),
            {}};
}

// Matches by name, so every dish with an equal name is deleted.
store::Line deleteDish(const QString& name) {
    return {QStringLiteral("delete from goods where (nm=?)"), {name}};
}

// The price written is g.PS as it is read now; the price passed in only has to match it. The name
// is compared as its stored bytes. is makes a null equal a null. When the dish changed or is gone,
// the select yields no row and nothing is inserted. Values bind in text order: waiter, quantity,
// sum, date, then code, name and price.
store::Line insertOrder(qint64 code, const QVariant& name, const QVariant& price,
                        const QString& waiter, qint64 quantity, qint64 sum, const QDate& date) {
    // Only for the dish as the dialog showed it, and at its price in the menu as the order is
    // written: another copy of the program may have changed, deleted or replaced it since.
    return {
        QStringLiteral("insert into orders (code,fio,kvo,sena,summ,dt) select g.Code,?,?,g.PS,?,? "
                       "from goods g where g.Code = ? and cast(g.Nm as blob) is ? and g.PS is ?"),
        {waiter, quantity, sum, date, code, name, price}};
}

store::Line dishNow(qint64 code) {
    // The name as its stored bytes: a name from an old 8-bit base is no UTF-8 text.
    return {QStringLiteral("select cast(Nm as blob) Nm, PS from goods where Code = ?"), {code}};
}

// Looks only at the last lines orders by date, drops empty names, and gives one row per waiter:
// the most recent first, and names in order on ties.
store::Line recentWaiters(int lines) {
    return {QStringLiteral("select fio from (select fio, dt from orders order by dt desc limit ?) "
                           "where fio <> '' group by fio order by max(dt) desc, fio"),
            {lines}};
}

// The left join gives a null Img for a dish without a picture, rather than dropping the dish.
QString dishRecord() {
    return QStringLiteral(
        "select g.Code, g.Nm, g.Tys, g.DS, g.PS, g.Vozr, g.Comm, p.Img from goods g left join "
        "pictures p on p.Code = g.Code where g.Code = ?");
}

QString menuProbe() {
    return QStringLiteral("select 1 from goods limit 1");
}

// returning Code yields a row only when the insert was done.
QString insertDish() {
    return QStringLiteral(
        "insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) values (?, ?, ?, ?, ?, ?, ?) "
        "returning Code");
}

// The first ? is the new code and the last is the one matched, so the code itself can change. No
// dish at that code means no row is returned.
QString updateDish() {
    return QStringLiteral(
        "update goods set Code = ?, Nm = ?, Tys = ?, DS = ?, PS = ?, Vozr = ?, Comm = ? where "
        "Code = ? returning Code");
}

QString deletePicture() {
    return QStringLiteral("delete from pictures where Code = ?");
}

QString dishDetails() {
    return QStringLiteral(
        "select g.Comm, p.Img from goods g left join pictures p on p.Code = g.Code where g.Code "
        "= ?");
}

QString foreignKeysOn() {
    return QStringLiteral("PRAGMA foreign_keys = ON");
}

QString journalToWal() {
    return QStringLiteral("PRAGMA journal_mode = WAL");
}

QString fullSync() {
    return QStringLiteral("PRAGMA synchronous = FULL");
}

// IMMEDIATE takes the write lock at BEGIN, so a busy base fails there rather than partway through
// the writes.
QString beginWrite() {
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString commit() {
    return QStringLiteral("COMMIT");
}

QString rollback() {
    return QStringLiteral("ROLLBACK");
}

QString schemaObjects() {
    return QStringLiteral("select type, name, tbl_name, sql from sqlite_schema");
}

QString tableColumns() {
    return QStringLiteral("select name from pragma_table_info(?)");
}

// DELETE mode leaves no write-ahead log beside the file.
QString standAloneJournal() {
    return QStringLiteral("PRAGMA journal_mode = DELETE");
}

QString quickCheck() {
    return QStringLiteral("PRAGMA quick_check");
}

QString beginRead() {
    return QStringLiteral("BEGIN");
}

// Inside the deferred transaction opened by beginRead, this first read is what takes the snapshot,
// so the reads that follow see the base as it was at this point.
QString startRead() {
    return QStringLiteral("select count(*) from sqlite_schema");
}

QString endRead() {
    return QStringLiteral("COMMIT");
}

QString copyCounts() {
    return QStringLiteral(
        "select (select count(*) from goods), (select count(*) from orders), "
        "(select max(dt) from orders)");
}

QString dishRowInsert() {
    return QStringLiteral(
        "insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) "
        "values (?, ?, ?, 4, ?, ?, ?)");
}

QString pictureRowInsert() {
    return QStringLiteral("insert into pictures (Code, Img) values (?, ?)");
}

QString orderRowInsert() {
    return QStringLiteral(
        "insert into orders (code, fio, kvo, sena, summ, dt) "
        "values (?, ?, ?, ?, ?, ?)");
}

QString sortKeysVersion() {
    return QStringLiteral("select Version from sortkeys_version where Collation = ?");
}

QString sortKeyTablesPresent() {
    return QStringLiteral(
        "select count(*) from sqlite_schema where type = 'table' and name in ('sortkeys', "
        "'sortkeys_version')");
}

// or ignore keeps a code that is already queued from being queued twice.
QStringList remakeAllSortKeys() {
    return {QStringLiteral("delete from sortkeys"),
            QStringLiteral("insert or ignore into sortkeys_due (Code) select Code from goods")};
}

QString storeSortKeysVersion() {
    return QStringLiteral(
        "insert or replace into sortkeys_version (Collation, Version) values (?, ?)");
}

QString sortKeysDue() {
    return QStringLiteral("select exists (select 1 from sortkeys_due)");
}

// Writes main.sortkeys by name, so the temp table from sortKeysOfThisRunOnly does not catch these
// rows.
QString makeDueSortKeys() {
    return QStringLiteral(
        "insert or replace into main.sortkeys (Code, NmKey, TysKey) select g.Code, "
        "kazakh_key(g.Nm), kazakh_key(g.Tys) from sortkeys_due d join goods g on g.Code = d.Code");
}

QString clearDueSortKeys() {
    return QStringLiteral("delete from sortkeys_due");
}

// A temp table is found before main for unqualified names, so dishList reads this table for the
// rest of the run.
QString sortKeysOfThisRunOnly() {
    return QStringLiteral(
        "create temp table sortkeys (Code INTEGER PRIMARY KEY, NmKey BLOB, TysKey BLOB)");
}

store::Line ordersSelect() {
    return {kOrdersSelect, {}};
}

// Pages orders by rowid: a range by rowid, pages forward and backward, a count, and the lowest and
// highest rowid. A page is found from its key instead of by counting rows.
const store::Keyset& ordersKeyset() {
    static const store::Keyset keyset{
        QStringLiteral("select o.rowid, o.fio fio, g.nm nm, o.kvo kvo, o.sena sena, o.summ summ, "
                       "o.dt dt from orders o,goods g"),
        QStringLiteral("and (o.rowid>? and o.rowid<=?)"),
        QStringLiteral("order by o.rowid limit ? offset ?"),
        QStringLiteral("order by o.rowid desc limit ? offset ?"),
        QStringLiteral("select count(*) from orders o,goods g"),
        // Two subqueries: each is one step down the table's tree, where min and max together
        // would scan it.
        QStringLiteral("select (select min(rowid) from orders), (select max(rowid) from orders)")};
    return keyset;
}

// With empty text the pattern is %%, which matches every line except one whose fio is null, since
// LIKE on null is not true.
QList<store::Line> orders() {
    return {ordersSelect(), ordersByWaiter(QString())};
}

store::Line ordersByWaiter(const QString& searchText) {
    return {QStringLiteral(R"(where (o.fio like ? escape '\') and (o.code=g.code))"),
            {likeContains(searchText)}};
}

store::Line ordersByDish(const QString& searchText) {
    return {QStringLiteral(R"(where (g.nm like ? escape '\') and (o.code=g.code))"),
            {likeContains(searchText)}};
}

// Each query gives five columns: a label, a code or null, a count, the quantity and the sum. For
// Month, the label is the first seven characters of the day text, its year and month. Only Day and
// Month have an order by in the text.
QString summary(store::Grouping grouping, bool ranged) {
    // The order-date index holds every column read here, in the order (dt, fio, code): days,
    // and waiters within a day, come out of it already grouped, and months and waiters are
    // summed from those day groups, so that only dishes and groups need a sort of the lines.
    // Days and months come in date order; the others in the order of their keys.
    const QString range = ranged ? QStringLiteral("where dt between ?1 and ?2\n") : QString();
    const QString perDay =
        QStringLiteral("(select dt, fio, count(*) n, sum(kvo) q, sum(summ) s from orders\n");
    // An order whose dish is gone keeps its code. "+code": the lines are read from the date
    // index and sorted, which over every line is ten times faster than walking the code index
    // with a look-up in the table for each line.
    const QString perCode =
        QStringLiteral("(select code, count(*) n, sum(kvo) q, sum(summ) s from orders\n") + range +
        QStringLiteral("group by +code) s left join goods g on g.Code = s.code\n");
    switch (grouping) {
        case store::Grouping::Day:
            return QStringLiteral("select dt, null, count(*), sum(kvo), sum(summ) from orders\n") +
                   range + QStringLiteral("group by dt\norder by dt");
        case store::Grouping::Month:
            return QStringLiteral(
                       "select substr(dt, 1, 7) m, null, sum(n), sum(q), sum(s) from\n") +
                   perDay + range + QStringLiteral("group by dt)\ngroup by m\norder by m");
        case store::Grouping::Waiter:
            return QStringLiteral("select fio, null, sum(n), sum(q), sum(s) from\n") + perDay +
                   range + QStringLiteral("group by dt, fio)\ngroup by fio");
        case store::Grouping::Dish:
            return QStringLiteral(
                       "select g.Nm, iif(g.Code is null, s.code, null), s.n, s.q, s.s from\n") +
                   perCode;
        // A line whose dish is gone keeps a null group and its own code, so each gone code stays a
        // separate row. Lines for dishes still present are summed per group, with a null code.
        case store::Grouping::Group:
            return QStringLiteral(
                       "select iif(g.Code is null, null, g.Tys) t, iif(g.Code is null, s.code, "
                       "null) c, sum(s.n), sum(s.q), sum(s.s) from\n") +
                   perCode + QStringLiteral("group by t, c");
    }
    // Reached only for a Grouping value outside the ones handled above.
    return QString();
}

QString summaryLines(bool ranged) {
    return QStringLiteral("select code, kvo, summ from orders") +
           (ranged ? QStringLiteral("\nwhere dt between ?1 and ?2") : QString());
}

QString lastDishCode() {
    return QStringLiteral("select max(Code) from goods");
}

QString dishNameAndGroup() {
    return QStringLiteral("select Code, Nm, Tys from goods where Code = ?1");
}

QString dishesNamesAndGroups() {
    return QStringLiteral(
        "select Code, Nm, Tys from goods where Code between ?1 and ?2 order by Code");
}

QString orderDates() {
    return QStringLiteral("select min(dt), max(dt) from orders");
}

// if not exists makes the call harmless when the index is already there. The index holds every
// column that summary reads.
QString orderDateIndex() {
    return QStringLiteral(
        "create index if not exists orders_dt on orders (dt, fio, code, kvo, summ)");
}

// The count is 0 and the dates are null when a dish still has this code, because the not exists
// clause then holds for no line.
QString ordersLeftAt(bool named) {
    return QStringLiteral(
               "select count(*), min(o.dt), max(o.dt), %1 from orders o where o.code = "
               "?1 and not exists (select 1 from goods g where g.Code = ?1)")
        .arg(named ? QStringLiteral("(select d.Nm from goods_deleted d where d.Code = ?1)")
                   : QStringLiteral("null"));
}

QString ordersAt() {
    return QStringLiteral("select count(*) from orders where code = ?");
}

// ?1 is the new code and ?2 is the old one.
QString moveOrders() {
    return QStringLiteral("update orders set code = ?1 where code = ?2");
}

QString dropDeletedDish() {
    return QStringLiteral("delete from goods_deleted where Code = ?");
}

QString deletedDishNameAndGroup() {
    return QStringLiteral("select Code, Nm, Tys from goods_deleted where Code = ?1");
}

// Estimates the bytes an upgrade would add. For a missing orders_dt index: the order count times
// the average length of up to 1000 sampled lines, plus 24. For a missing sortkeys table: the dish
// count times three times the average name and group length, plus 24. A part already present
// counts 0.
QString upgradeSize() {
    return QStringLiteral(
        "select case when exists (select 1 from sqlite_schema where type = 'index' and name = "
        "'orders_dt') then 0 else (select count(*) from orders) * (select coalesce(avg(length(dt) "
        "+ length(fio) + length(code) + length(kvo) + length(summ)), 0) + 24 from (select dt, "
        "fio, code, kvo, summ from orders limit 1000)) end + case when exists (select 1 from "
        "sqlite_schema where type = 'table' and name = 'sortkeys') then 0 else (select count(*) "
        "from goods) * (select coalesce(avg(3 * (length(Nm) + length(Tys))), 0) + 24 from "
        "(select Nm, Tys from goods limit 1000)) end");
}

QString upgradeRows() {
    return QStringLiteral(
        "select (select coalesce(max(rowid), 0) from orders), (select count(*) from goods)");
}

// A key is suspect when it is longer than 256 and also longer than 8 times its text's bytes plus
// 64. For example, a 10-byte name with a 300-byte key is suspect, since 300 > 144. It is also
// suspect when any of up to 64 keys, starting at a random code, differs from kazakh_key now.
QString sortKeysSuspect() {
    return QStringLiteral(
        "select exists (select 1 from sortkeys k join goods g using (Code) where "
        "(length(k.NmKey) > 256 or length(k.TysKey) > 256) and (length(k.NmKey) > 8 * "
        "length(cast(g.Nm as blob)) + 64 or length(k.TysKey) > 8 * length(cast(g.Tys as blob)) "
        "+ 64)) or exists (select 1 from (select k.NmKey, k.TysKey, "
        "g.Nm, g.Tys from sortkeys k join goods g using (Code) where k.Code >= (select min(Code) "
        "+ abs(random() % (max(Code) - min(Code) + 1)) from sortkeys) order by k.Code limit 64) "
        "where NmKey is not kazakh_key(Nm) or TysKey is not kazakh_key(Tys))");
}

QString truncateLog() {
    return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace store::statements

// Voiding order lines and closing days.
namespace store::statements {

// Copies the line only when every field still equals what ?2 to ?7 carry and its dish still
// exists; otherwise no row is copied. ?8 is the reason and ?9 the moment of voiding.
// voidOrderDelete then removes the line by rowid.
QString voidOrderCopy() {
    return QStringLiteral(
        "insert into voided (code,nm,fio,kvo,sena,summ,dt,reason,at) "
        "select o.code,g.Nm,o.fio,o.kvo,o.sena,o.summ,o.dt,?8,?9 from orders o, goods g "
        "where o.rowid = ?1 and g.Code = o.code and o.fio is ?2 and g.Nm is ?3 and o.kvo is ?4 "
        "and o.sena is ?5 and o.summ is ?6 and o.dt is ?7");
}

QString voidOrderDelete() {
    return QStringLiteral("delete from orders where rowid = ?");
}

// coalesce makes a day with no orders give 0, 0, 0 instead of nulls.
QString dayTotals() {
    return QStringLiteral(
        "select count(*), coalesce(sum(kvo),0), coalesce(sum(summ),0) from orders where dt = ?");
}

QString dayByWaiter() {
    return QStringLiteral(
        "select fio, count(*), sum(kvo), sum(summ) from orders where dt = ? group by fio");
}

// The fourth column is 1 when the dish still exists. When it does not, name and group are null and
// the code stays in the first column.
QString dayByDish() {
    return QStringLiteral(
        "select d.code, g.Nm, g.Tys, g.Code is not null, d.n, d.q, d.s from "
        "(select code, count(*) n, sum(kvo) q, sum(summ) s from orders where dt = ? group by "
        "code) d left join goods g on g.Code = d.code");
}

QString dayVoided() {
    return QStringLiteral(
        "select nm, code, kvo, summ, fio, reason, at from voided where dt = ? order by at, rowid");
}

// Reads the AUTOINCREMENT counter, so the first report gets 1. A number taken by a deleted report
// is not handed out again.
QString nextReportNumber() {
    return QStringLiteral(
        "select coalesce((select seq from sqlite_sequence where name = 'day_reports'), 0) + 1");
}

QString lastReportOfDay() {
    return QStringLiteral(
        "select number, day, closed_at, figures from day_reports where day = ? order by number "
        "desc limit 1");
}

QString reportByNumber() {
    return QStringLiteral(
        "select number, day, closed_at, figures from day_reports where number = ?");
}

// Inserts only when ?1 is still the next number, so a report numbered before another one was
// stored writes no row.
QString storeReport() {
    return QStringLiteral(
        "insert into day_reports (number,day,closed_at,figures) select ?1,?2,?3,?4 where ?1 = "
        "coalesce((select seq from sqlite_sequence where name = 'day_reports'), 0) + 1");
}

QString deleteDishByCode() {
    return QStringLiteral("delete from goods where Code = ? returning Code");
}

QString schemaVersion() {
    return QStringLiteral("pragma user_version");
}

QString setSchemaVersion(qint64 steps) {
    return QStringLiteral("pragma user_version = %1").arg(steps);
}

}  // namespace store::statements

namespace store {

QList<Line> dishListLines(const DishList& list) {
    return statements::dishList(list);
}

// None gives the unfiltered list, built as a waiter filter with empty text.
QList<Line> ordersListLines(OrdersSearch search, const QString& text) {
    switch (search) {
        case OrdersSearch::Waiter:
            return {statements::ordersSelect(), statements::ordersByWaiter(text)};
        case OrdersSearch::Dish:
            return {statements::ordersSelect(), statements::ordersByDish(text)};
        case OrdersSearch::None:
            break;
    }
    return statements::orders();
}

const Keyset& ordersListKeyset() {
    return statements::ordersKeyset();
}

}  // namespace store
