// The store's statements on a PostgreSQL server against psql running the same statements
// (PREPARE … AS the store's own text, then EXECUTE with the same values), over a server base
// of ten million orders and 100 000 dishes made by "backup --to-server" from the bench's
// orders10m base. Prints a table of the same form as bench_suite's: medians of five runs after
// one to warm the server's cache.
//   bench_server CONNINFO
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "measure.h"
#include "store/server.h"
#include "store/serverstatements.h"

namespace {

struct Row {
    QString work;
    double program;    // ms, or MB
    double reference;  // psql's ms; 0: an absolute target
    double target;     // the ratio, or the absolute limit
    const char* unit;
};

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double ours(const std::function<void()>& work) {
    work();
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        times.push_back(milliseconds(work));
    }
    return median(times);
}

QString literal(const QVariant& value) {
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QDate) {
        QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                          : value.toString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
    return value.toString();
}

QString execute(const QVariantList& values) {
    QStringList literals;
    for (const QVariant& value : values) {
        literals.append(literal(value));
    }
    return values.isEmpty() ? QStringLiteral("EXECUTE q;\n")
                            : QStringLiteral("EXECUTE q(%1);\n").arg(literals.join(u','));
}

// psql's own \timing of the statement, run six times (the first to warm up): the median of
// the last five.
double psqlMedian(const QString& conninfo, const QString& sql, const QVariantList& values) {
    QString script = QStringLiteral("PREPARE q AS %1;\n").arg(sql) + execute(values) +
                     QStringLiteral("\\timing on\n");
    for (int i = 0; i < 5; ++i) {
        script += execute(values);
    }
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"),
                QStringLiteral("/dev/null"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), conninfo});
    psql.write(script.toUtf8());
    psql.closeWriteChannel();
    psql.waitForFinished(-1);
    std::vector<double> times;
    static const QRegularExpression time(QStringLiteral(R"(Time: ([0-9.]+) ms)"));
    for (auto match = time.globalMatch(QString::fromUtf8(psql.readAllStandardOutput()));
         match.hasNext();) {
        times.push_back(match.next().captured(1).toDouble());
    }
    if (times.size() != 5) {
        std::fprintf(stderr, "psql: %s\n", psql.readAllStandardError().constData());
        return 0;
    }
    return median(times);
}

void print(const std::vector<Row>& rows) {
    std::printf(
        "| work on the server (10 000 000 orders, 100 000 dishes) | program | psql | ratio | "
        "target | |\n|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        const QByteArray work = r.work.toUtf8();
        if (r.reference == 0) {
            std::printf("| %s | %.3g %s | | | <= %g %s | %s |\n", work.constData(), r.program,
                        r.unit, r.target, r.unit, r.program <= r.target ? "pass" : "FAIL");
        } else {
            const double ratio = r.program / r.reference;
            std::printf("| %s | %.1f ms | %.1f ms | %.2fx | <= %gx | %s |\n", work.constData(),
                        r.program, r.reference, ratio, r.target,
                        ratio <= r.target ? "pass" : "FAIL");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_server CONNINFO\n");
        return 2;
    }
    const QString conninfo = QString::fromLocal8Bit(argv[1]);
    namespace on = store::onserver;
    std::vector<Row> rows;
    try {
        // The orders view's first screen on a new connection: connecting, preparing, the page.
        const double firstScreen = milliseconds([&] {
            store::Server server(conninfo);
            on::ordersPage(server, 0, 40);
        });
        rows.push_back({QStringLiteral("orders view, first screen (new connection)"), firstScreen,
                        0, 50, "ms"});
        rows.push_back({QStringLiteral("orders view, first screen, peak memory"), peakMegabytes(),
                        0, 60, "MB"});

        store::Server server(conninfo);
        const auto compare = [&](const QString& work, const QString& sql,
                                 const QVariantList& values, double target,
                                 const std::function<void()>& run) {
            rows.push_back({work, ours(run), psqlMedian(conninfo, sql, values), target, ""});
        };
        // The dish list as the server sends it; the grid makes values of the rows it shows.
        compare(QStringLiteral("dish list in Kazakh order"), on::dishListStatement(false, 0, false),
                {}, 1.2, [&] { on::dishList(server, {}, 0, false); });
        compare(QStringLiteral("dish list, name search \"ал\""),
                on::dishListStatement(true, 0, false), {QStringLiteral("%ал%")}, 1.2,
                [&] { on::dishList(server, QStringLiteral("ал"), 0, false); });
        compare(QStringLiteral("dish list sorted by group, descending"),
                on::dishListStatement(false, 1, true), {}, 1.2,
                [&] { on::dishList(server, {}, 1, true); });

        const QDate last(2025, 12, 28);
        const QDate monthStart(last.year(), last.month(), 1);
        const QDate yearStart = last.addDays(1).addYears(-1);
        const char* const groupings[] = {"day", "month", "waiter", "dish", "group"};
        for (int g = 0; g < 5; ++g) {
            const auto grouping = static_cast<store::Grouping>(g);
            for (const auto& [span, from, limit] : {std::tuple{"a month", monthStart, 100.0},
                                                    std::tuple{"a year", yearStart, 500.0}}) {
                rows.push_back({QStringLiteral("summary by %1, %2")
                                    .arg(QLatin1String(groupings[g]), QLatin1String(span)),
                                ours([&] { on::summary(server, grouping, from, last); }), 0, limit,
                                "ms"});
            }
        }

        // 1 000 orders, each in a transaction of its own, against psql sending the same insert
        // 1 000 times; each on a connection of its own. The orders are real (for dishes of the
        // menu, at their prices), dated after the bench's range: each run adds 2 000 lines.
        const store::ServerResult menu = on::dishList(server, {}, 2, false);
        QStringList keys;
        for (int i = 0; i < 2000; ++i) {
            keys.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
        const auto values = [&menu](const QString& key, int i) {
            const int dish = i % 100;
            return QVariantList{key,
                                QStringLiteral("Бенч"),
                                2,
                                menu.value(dish, 3).toLongLong() * 2,
                                QDate(2026, 12, 13),
                                menu.value(dish, 0),
                                menu.value(dish, 1),
                                menu.value(dish, 3)};
        };
        const double program = milliseconds([&] {
            store::Server till(conninfo);
            for (int i = 0; i < 1000; ++i) {
                const QVariantList v = values(keys.at(i), i);
                if (on::recordOrder(till, v[0].toString(), v[5].toLongLong(), v[6].toString(),
                                    v[7].toLongLong(), v[1].toString(), v[2].toLongLong(),
                                    v[3].toLongLong(),
                                    v[4].toDate()) != on::OrderOutcome::Recorded) {
                    throw AppError(QStringLiteral("an order of the bench was not recorded"));
                }
            }
        });
        QString script = QStringLiteral("PREPARE q AS %1;\n").arg(on::recordOrderStatement());
        for (int i = 1000; i < 2000; ++i) {
            script += execute(values(keys.at(i), i));
        }
        const double reference = milliseconds([&] {
            QProcess psql;
            psql.start(QStringLiteral("psql"),
                       {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"),
                        QStringLiteral("/dev/null"), conninfo});
            psql.write(script.toUtf8());
            psql.closeWriteChannel();
            psql.waitForFinished(-1);
        });
        rows.push_back({QStringLiteral("recording 1 000 orders, a transaction each"), program,
                        reference, 1.2, ""});
    } catch (const AppError& error) {
        std::fprintf(stderr, "bench_server: %s\n", error.what());
        return 1;
    }
    print(rows);
    return 0;
}
