#include "store/servercopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <set>

#include "store/collation.h"
#include "store/database.h"
#include "store/error.h"
#include "store/server.h"
#include "store/serverschema.h"

namespace store {

namespace {

// One table as the copy carries it: its columns in the file and on the server, in the same
// places, the key it is copied in the order of first. The file's rowid keys of orders and
// voided lines are the server's identity keys.
struct CarriedTable {
    const char* name;
    const char* fileColumns;
    const char* serverColumns;
    const char* identity;  // the server's identity column, numbered on from the copy's last
};

// Parents before the tables that refer to them.
const CarriedTable carried[] = {
    {"goods", "Code, Nm, Tys, DS, PS, Vozr, Comm", "code, nm, tys, ds, ps, vozr, comm", nullptr},
    {"pictures", "Code, Img", "code, img", nullptr},
    {"picturesources", "Code, Source", "code, source", nullptr},
    {"orders", "rowid, code, fio, kvo, sena, summ, dt", "id, code, fio, kvo, sena, summ, dt", "id"},
    {"goods_deleted", "Code, Nm, Tys", "code, nm, tys", nullptr},
    {"voided", "rowid, code, nm, fio, kvo, sena, summ, dt, reason, at",
     "id, code, nm, fio, kvo, sena, summ, dt, reason, at", "id"},
    {"day_reports", "number, day, closed_at, figures", "number, day, closed_at, figures", "number"},
};

// What the file keeps that the server has no use for: the sort keys (the server's collation
// sorts) and SQLite's own bookkeeping.
const std::set<QString> leftBehind = {
    QStringLiteral("sortkeys"),         QStringLiteral("sortkeys_due"),
    QStringLiteral("sortkeys_version"), QStringLiteral("sqlite_sequence"),
    QStringLiteral("sqlite_stat1"),     QStringLiteral("sqlite_stat4"),
};

QString firstColumn(const char* columns) {
    return QString::fromLatin1(columns).section(QLatin1Char(','), 0, 0);
}

qint64 fileCount(Database& db, const CarriedTable& table) {
    Statement count(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table.name)));
    count.step();
    const qint64 rows = count.columnInteger(0);
    count.run();
    return rows;
}

qint64 serverCount(Server& server, const CarriedTable& table) {
    return server.run(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table.name)))
        .value(0, 0)
        .toLongLong();
}

[[noreturn]] void countsDiffer(const QString& server, const CarriedTable& table, qint64 file,
                               qint64 there) {
    throw AppError(QStringLiteral("%1 кестесінің жолдары сәйкес емес: файлда %2, «%3» серверінде "
                                  "%4; көшірме жасалмады")
                       .arg(QLatin1String(table.name))
                       .arg(file)
                       .arg(server)
                       .arg(there));
}

}  // namespace

CopySummary copyToServer(const QString& base, const QString& conninfo) {
    const CopySummary summary = checkCopy(base);
    auto db = Database::inspect(base);
    // One read transaction for every table: the copy is of one moment of the file.
    db->exec(QStringLiteral("BEGIN"));
    Statement tables(*db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    while (tables.step()) {
        const QString name = tables.column(0).toString();
        bool known = leftBehind.count(name.toLower()) != 0;
        for (const CarriedTable& table : carried) {
            known = known || name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0;
        }
        if (!known) {
            throw AppError(QStringLiteral("%1 базасындағы «%2» кестесін серверге көшіру бұл "
                                          "бағдарламада жоқ; серверге ештеңе жазылмады")
                               .arg(base, name));
        }
    }

    Server server(conninfo);
    if (const auto there = serverDatabaseNotEmpty(server)) {
        throw AppError(QStringLiteral("«%1» базасы бос емес: %2. База тек бос серверлік базаға "
                                      "көшіріледі; серверге ештеңе жазылмады")
                           .arg(server.name(), *there));
    }
    ServerTransaction transaction(server);
    const QString indexes = makeServerSchema(server, true);
    for (const CarriedTable& table : carried) {
        if (!db->hasTable(table.name)) {
            continue;  // an older base, only ever read, that has not got it yet
        }
        const qint64 rows = fileCount(*db, table);
        Statement read(*db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(QLatin1String(table.fileColumns), QLatin1String(table.name),
                                     firstColumn(table.fileColumns)));
        const int columns =
            static_cast<int>(QString::fromLatin1(table.fileColumns).count(u',')) + 1;
        const qint64 copied =
            server.copyIn(QStringLiteral("COPY %1 (%2) FROM STDIN")
                              .arg(QLatin1String(table.name), QLatin1String(table.serverColumns)),
                          [&read, columns](QVariantList& row) {
                              if (!read.step()) {
                                  return false;
                              }
                              for (int column = 0; column < columns; ++column) {
                                  row.append(read.column(column));
                              }
                              return true;
                          });
        if (copied != rows || serverCount(server, table) != rows) {
            countsDiffer(server.name(), table, rows, serverCount(server, table));
        }
        if (table.identity) {
            // New lines on the server are numbered on from the last one copied.
            server.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                      "coalesce(max(%2), 0) + 1, false) FROM %1")
                           .arg(QLatin1String(table.name), QLatin1String(table.identity)));
        }
    }
    server.execute(indexes);
    checkServerSchema(server);
    transaction.commit();
    db->exec(QStringLiteral("COMMIT"));
    // The planner's figures and the visibility map the summary's index-only reads need. The
    // copy is committed by now: a failure here (a role without the right to vacuum is only
    // warned) leaves it to the server's autovacuum, and the copy is still said to be made.
    try {
        server.execute(QStringLiteral("VACUUM (ANALYZE) goods, pictures, orders"));
    } catch (const AppError&) {
    }
    return summary;
}

CopySummary copyFromServer(const QString& conninfo, const QString& target) {
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        throw AppError(QStringLiteral("%1 бар: серверден көшірмеге жаңа атау беріңіз").arg(target));
    }
    Server server(conninfo);
    const QString part = target + QStringLiteral(".from-server");
    QFile::remove(part);
    auto removePart = [&part] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            QFile::remove(part + QLatin1String(suffix));
        }
    };
    try {
        auto db = Database::create(part);
        // One snapshot of the server for every table.
        ServerTransaction snapshot(server);
        server.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        checkServerSchema(server);
        Transaction write(*db);
        for (const CarriedTable& table : carried) {
            const int columns =
                static_cast<int>(QString::fromLatin1(table.fileColumns).count(u',')) + 1;
            QStringList marks;
            for (int column = 0; column < columns; ++column) {
                marks.append(QStringLiteral("?"));
            }
            Statement insert(*db,
                             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(QLatin1String(table.name), QLatin1String(table.fileColumns),
                                      marks.join(QLatin1Char(','))));
            qint64 rows = 0;
            server.eachRow(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(QLatin1String(table.serverColumns), QLatin1String(table.name),
                                    firstColumn(table.serverColumns)),
                           [&insert, &rows, columns](const ServerResult& row) {
                               for (int column = 0; column < columns; ++column) {
                                   insert.bind(column + 1, row.value(0, column));
                               }
                               insert.run();
                               ++rows;
                           });
            const qint64 there = serverCount(server, table);
            if (fileCount(*db, table) != rows || rows != there) {
                countsDiffer(server.name(), table, fileCount(*db, table), there);
            }
        }
        write.commit();
        makeDueSortKeys(*db);
        db.reset();
    } catch (...) {
        removePart();
        throw;
    }
    CopySummary summary;
    try {
        summary = checkCopy(part);
    } catch (...) {
        removePart();
        throw;
    }
    if (!QFile::rename(part, target)) {
        removePart();
        throw AppError(QStringLiteral("%1 файлы жазылмады (оның қалтасына жазу мүмкін емес не "
                                      "сол атаумен файл пайда болды)")
                           .arg(target));
    }
    return summary;
}

}  // namespace store
