#include "store/serverstatements.h"

#include "store/server.h"

namespace store::onserver {

namespace {

// LIKE's pattern for "holds text": its own wildcards and escape character taken as they are.
QString containing(const QString& text) {
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            pattern.append(QLatin1Char('\\'));
        }
        pattern.append(c);
    }
    return pattern + QLatin1Char('%');
}

QList<QVariantList> rowsOf(const ServerResult& result) {
    QList<QVariantList> rows;
    rows.reserve(result.rows());
    for (int row = 0; row < result.rows(); ++row) {
        QVariantList values;
        for (int column = 0; column < result.columns(); ++column) {
            values.append(result.value(row, column));
        }
        rows.append(values);
    }
    return rows;
}

}  // namespace

QString ordersPageStatement() {
    // The waiter's filter is always there, "%%" when empty: one prepared statement.
    return QStringLiteral(
        "SELECT o.id, o.fio, g.nm, o.kvo, o.sena, o.summ, o.dt FROM orders o JOIN goods g ON "
        "g.code = o.code WHERE o.id > $1 AND o.fio LIKE $2 ORDER BY o.id LIMIT $3");
}

QList<QVariantList> ordersPage(Server& server, qint64 after, int limit, const QString& waiterPart) {
    return rowsOf(server.run(ordersPageStatement(), {after, containing(waiterPart), limit}));
}

QString dishListStatement(bool search, int sortColumn, bool descending) {
    static const char* const orders[] = {"nm", "tys", "ps", "vozr"};
    // Equal names and groups in the order of their codes, the same way round, so that the
    // index on (name, code) or (group, code) gives the whole order without a sort.
    return QStringLiteral(
               "SELECT code, nm, tys, ps, vozr FROM goods WHERE %1 ORDER BY %2 %3, code %3")
        .arg(search ? QStringLiteral("upper(nm) LIKE upper($1)") : QStringLiteral("vozr > 0"),
             QLatin1String(orders[qBound(0, sortColumn, 3)]),
             descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

ServerResult dishList(Server& server, const QString& namePart, int sortColumn, bool descending) {
    const bool search = !namePart.isEmpty();
    return server.run(dishListStatement(search, sortColumn, descending),
                      search ? QVariantList{containing(namePart)} : QVariantList{});
}

QString recordOrderStatement() {
    return QStringLiteral(
        "INSERT INTO orders (till_key, code, fio, kvo, sena, summ, dt) SELECT $1, g.code, $2, "
        "$3, g.ps, $4, $5 FROM goods g WHERE g.code = $6 AND g.nm IS NOT DISTINCT FROM $7 AND "
        "g.ps IS NOT DISTINCT FROM $8 ON CONFLICT (till_key) DO NOTHING");
}

OrderOutcome recordOrder(Server& server, const QString& tillKey, qint64 code,
                         const QString& shownName, qint64 shownPrice, const QString& waiter,
                         qint64 quantity, qint64 sum, const QDate& day) {
    const ServerResult written = server.run(
        recordOrderStatement(), {tillKey, waiter, quantity, sum, day, code, shownName, shownPrice});
    if (written.affected() == 1) {
        return OrderOutcome::Recorded;
    }
    const ServerResult earlier =
        server.run(QStringLiteral("SELECT 1 FROM orders WHERE till_key = $1"), {tillKey});
    return earlier.rows() > 0 ? OrderOutcome::AlreadyRecorded : OrderOutcome::DishChanged;
}

QString summaryStatement(Grouping grouping) {
    // Dishes and groups summed per code first, then named: a deleted dish by the name kept for
    // it, with its code.
    const QString perCode = QStringLiteral(
        "FROM (SELECT code, count(*) n, sum(kvo) q, sum(summ) s FROM orders WHERE dt BETWEEN $1 "
        "AND $2 GROUP BY code) s LEFT JOIN goods g ON g.code = s.code LEFT JOIN goods_deleted d "
        "ON g.code IS NULL AND d.code = s.code ");
    // Days, and waiters within a day, come out of the date index already in order: they are
    // summed as it is read, and months and waiters summed from those groups.
    const auto perDay = [](const char* keys) {
        return QStringLiteral(
                   "(SELECT %1, count(*) n, sum(kvo) q, sum(summ) s FROM orders WHERE "
                   "dt BETWEEN $1 AND $2 GROUP BY %1) d ")
            .arg(QLatin1String(keys));
    };
    QString sql;
    switch (grouping) {
        case Grouping::Day:
            sql = QStringLiteral(
                "SELECT dt::text, 0, count(*), sum(kvo), sum(summ) FROM orders "
                "WHERE dt BETWEEN $1 AND $2 GROUP BY dt ORDER BY dt");
            break;
        case Grouping::Month:
            sql =
                QStringLiteral("SELECT to_char(dt, 'YYYY-MM') m, 0, sum(n), sum(q), sum(s) FROM ") +
                perDay("dt") + QStringLiteral("GROUP BY m ORDER BY m");
            break;
        case Grouping::Waiter:
            sql = QStringLiteral("SELECT fio, 0, sum(n), sum(q), sum(s) FROM ") +
                  perDay("dt, fio") + QStringLiteral("GROUP BY fio ORDER BY 5 DESC, 1");
            break;
        case Grouping::Dish:
            sql = QStringLiteral(
                      "SELECT coalesce(g.nm, d.nm), CASE WHEN g.code IS NULL THEN "
                      "s.code ELSE 0 END, s.n, s.q, s.s ") +
                  perCode + QStringLiteral("ORDER BY s.s DESC, s.code");
            break;
        case Grouping::Group:
            sql = QStringLiteral(
                      "SELECT CASE WHEN g.code IS NULL THEN d.tys ELSE g.tys END t, "
                      "CASE WHEN g.code IS NULL THEN s.code ELSE 0 END c, sum(s.n), "
                      "sum(s.q), sum(s.s) ") +
                  perCode + QStringLiteral("GROUP BY 1, 2 ORDER BY 5 DESC, 1, 2");
            break;
    }
    return sql;
}

QList<SummaryRow> summary(Server& server, Grouping grouping, const QDate& first,
                          const QDate& last) {
    // The groups of a year's lines are summed and sorted in memory rather than on disk; only
    // for this statement: with more memory to sort in, the server would rather sort the dish
    // list through ICU than read it from its index in order.
    ServerTransaction transaction(server);
    server.execute(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    const ServerResult result = server.run(summaryStatement(grouping), {first, last});
    transaction.commit();
    QList<SummaryRow> rows;
    rows.reserve(result.rows());
    for (int row = 0; row < result.rows(); ++row) {
        rows.append({result.value(row, 0), result.value(row, 1).toLongLong(),
                     result.value(row, 2).toLongLong(), result.value(row, 3).toLongLong(),
                     result.value(row, 4).toDouble()});
    }
    return rows;
}

}  // namespace store::onserver
