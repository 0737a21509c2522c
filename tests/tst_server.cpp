#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "store/error.h"
#include "store/server.h"
#include "store/servercopy.h"
#include "store/serverschema.h"
#include "store/serverstatements.h"
#include "tests/fixture.h"

// The store's side on a PostgreSQL server, against the throwaway cluster the test command
// starts (tools/start-postgres.sh): the connection, what it does when the server goes away,
// and the server base's schema and its check.
class ServerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void connectionStrings_data();
    void connectionStrings();
    void serverRestartedBetweenStatements();
    void serverLostDuringAStatement_data();
    void serverLostDuringAStatement();
    void silentServerGivesUpWithinTheTimeout();
    void foreignServerBasesAreRefused_data();
    void foreignServerBasesAreRefused();
    void baseMovedToServerAndBack();
    void ordersAreRecordedOnce_data();
    void ordersAreRecordedOnce();
    void listsInKazakhOrder();
    void summaryAsTheFileGivesIt();
};

namespace {

QString clusterConnInfo() {
    return qEnvironmentVariable("ORVELIN_TEST_PG");
}

// An empty database of its own on the test cluster, dropped when it goes.
class ScratchDatabase {
public:
    ScratchDatabase() : name_(QStringLiteral("orvelin_t%1_%2").arg(::getpid()).arg(++made_)) {
        store::Server(clusterConnInfo()).execute(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~ScratchDatabase() {
        try {
            store::Server(clusterConnInfo())
                .execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const AppError&) {
        }
    }
    QString connInfo() const { return clusterConnInfo() + QStringLiteral(" dbname=") + name_; }

private:
    QString name_;
    static inline int made_ = 0;
};

// Every row of every table the program keeps, as SQLite holds it.
QList<QVariantList> everyRow(const QString& path) {
    auto db = store::Database::inspect(path);
    QList<QVariantList> rows;
    for (const char* table : {"goods", "pictures", "picturesources", "orders", "goods_deleted",
                              "voided", "day_reports", "sqlite_sequence"}) {
        // The order lines and voided lines are in the order of their keys, which a copy keeps.
        const bool keyed = qstrcmp(table, "orders") == 0 || qstrcmp(table, "voided") == 0;
        store::Statement read(
            *db, QStringLiteral("SELECT '%1', %2 * FROM %1 ORDER BY 2")
                     .arg(QLatin1String(table), keyed ? QStringLiteral("rowid,") : QString()));
        while (read.step()) {
            QVariantList row;
            for (int column = 0; column < read.columnCount(); ++column) {
                row.append(read.column(column));
            }
            rows.append(row);
        }
    }
    return rows;
}

void restartCluster(const QString& how) {
    QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVELIN_TEST_PG_CTL"), {how}), 0);
}

}  // namespace

// The cluster the test command makes. Without it the server tests cannot run: in CI (where
// the test command should have made it) that fails, elsewhere it skips.
void ServerTest::init() {
    QString missing;
    if (clusterConnInfo().isEmpty()) {
        missing = QStringLiteral("ORVELIN_TEST_PG is not set");
    } else {
        try {
            store::Server(clusterConnInfo()).connect();
        } catch (const AppError& error) {
            missing = error.message();
        }
    }
    const QByteArray why =
        ("no PostgreSQL test cluster (eval \"$(bash tools/start-postgres.sh)\" starts one): " +
         missing)
            .toUtf8();
    REQUIRE_SERVICE(missing.isEmpty(), why.constData());
}

// A connection string is taken from base/server.conf as the owner writes it, in either of
// libpq's forms; one with a password in it is refused, and so is one libpq cannot read.
void ServerTest::connectionStrings_data() {
    QTest::addColumn<QString>("conf");
    QTest::addColumn<QString>("named");  // the server as messages name it, or the refusal
    QTest::newRow("key=value after a comment")
        << QStringLiteral(
               "# the bar's till\n\nhost=db.cafe.kz port=5433 dbname=orvelin user=till\n")
        << QStringLiteral("db.cafe.kz:5433/orvelin");
    QTest::newRow("URI") << QStringLiteral("postgresql://till@10.0.0.5/cafe?sslmode=verify-full")
                         << QStringLiteral("10.0.0.5:5432/cafe");
    QTest::newRow("password") << QStringLiteral("host=db dbname=cafe user=till password=secret")
                              << QStringLiteral("~/.pgpass");
    QTest::newRow("URI with a password")
        << QStringLiteral("postgresql://till:secret@db/cafe") << QStringLiteral("~/.pgpass");
    QTest::newRow("malformed") << QStringLiteral("host=db dbname")
                               << QStringLiteral("қате жазылған");
    QTest::newRow("only comments") << QStringLiteral("# host=db\n") << QStringLiteral("жолы жоқ");
}

void ServerTest::connectionStrings() {
    QFETCH(QString, conf);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.conf"));
    QVERIFY(writeFile(path, conf.toUtf8()));
    QString said;
    try {
        said = store::Server(store::Server::readConnInfo(path)).name();
    } catch (const AppError& error) {
        said = error.message();
        QVERIFY2(!said.contains(QLatin1String("secret")), qPrintable(said));
    }
    QVERIFY2(said.contains(named), qPrintable(said));
}

// A server restarted while the program waits between two commands: the next command notices
// the dead connection before it sends anything, connects again and prepares its statement
// again, and the user sees nothing of it.
void ServerTest::serverRestartedBetweenStatements() {
    store::Server server(clusterConnInfo());
    const QString sql = QStringLiteral("SELECT $1::bigint * 2");
    QCOMPARE(server.run(sql, {21}).value(0, 0), QVariant(qint64(42)));
    restartCluster(QStringLiteral("restart-immediate"));
    QCOMPARE(server.run(sql, {50}).value(0, 0), QVariant(qint64(100)));
    QCOMPARE(server.connectionsMade(), 2);
}

// A connection lost while a statement runs, or inside a transaction, is said, naming the
// server; the statement is not sent again (the server may have done it), and the next command
// connects again and works.
void ServerTest::serverLostDuringAStatement_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("a statement running") << false;
    QTest::newRow("between two statements of a transaction") << true;
}

void ServerTest::serverLostDuringAStatement() {
    QFETCH(bool, inTransaction);
    ScratchDatabase base;
    store::Server server(base.connInfo());
    server.execute(QStringLiteral("CREATE TABLE t (n bigint)"));
    QString said;
    bool lost = false;
    QProcess restart;
    try {
        if (inTransaction) {
            store::ServerTransaction transaction(server);
            server.run(QStringLiteral("INSERT INTO t VALUES (1)"));
            restartCluster(QStringLiteral("restart-immediate"));
            server.run(QStringLiteral("INSERT INTO t VALUES (2)"));
            transaction.commit();
        } else {
            restart.start(
                QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("sleep 0.5; exec \"$0\" restart-immediate"),
                 qEnvironmentVariable("ORVELIN_TEST_PG_CTL")});
            server.run(QStringLiteral("INSERT INTO t SELECT 1 FROM pg_sleep(10)"));
        }
    } catch (const store::ServerError& error) {
        said = error.message();
        lost = error.connectionLost();
    }
    restart.waitForFinished();
    QVERIFY2(lost, qPrintable(said));
    QVERIFY2(said.contains(server.name()) && said.contains(QStringLiteral("байланыс үзілді")),
             qPrintable(said));
    QCOMPARE(server.run(QStringLiteral("SELECT count(*) FROM t")).value(0, 0), QVariant(qint64(0)));
}

// A server that takes the connection and then says nothing (a machine hung, a firewall that
// drops the packets) is given up on after the connect timeout, 5 seconds where the string sets
// none, and the message names it.
void ServerTest::silentServerGivesUpWithinTheTimeout() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    QCOMPARE(::listen(listener, 4), 0);
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString port = QString::number(ntohs(address.sin_port));

    store::Server server(QStringLiteral("host=127.0.0.1 port=%1 dbname=cafe user=till").arg(port));
    QElapsedTimer timer;
    timer.start();
    QString said;
    try {
        server.connect();
    } catch (const store::ServerError& error) {
        said = error.message();
    }
    QVERIFY2(timer.elapsed() >= 4000 && timer.elapsed() < 8000,
             qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(said.contains(
                 QStringLiteral("«127.0.0.1:%1/cafe» серверіне қосылу мүмкін болмады").arg(port)),
             qPrintable(said));
}

// The schema the program makes passes its check; a base changed behind the program's back is
// refused before anything is written, naming the server and what is wrong.
void ServerTest::foreignServerBasesAreRefused_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    QTest::newRow("as made") << QString() << QString();
    QTest::newRow("a trigger of someone else's")
        << QStringLiteral(
               "CREATE FUNCTION spy() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
               "RETURN NULL; END$$; CREATE TRIGGER spy AFTER INSERT ON orders FOR EACH "
               "ROW EXECUTE FUNCTION spy()")
        << QStringLiteral("бағдарлама жасамаған «spy» триггері (orders кестесінде)");
    QTest::newRow("the program's trigger function changed")
        << QStringLiteral(
               "CREATE OR REPLACE FUNCTION goods_deleted_keep() RETURNS trigger "
               "LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$")
        << QStringLiteral(
               "«goods_deleted_keep» триггері (goods кестесінде) бағдарлама жасағандай емес");
    QTest::newRow("the program's trigger disabled")
        << QStringLiteral("ALTER TABLE goods DISABLE TRIGGER goods_deleted_keep")
        << QStringLiteral("өшірілген");
    QTest::newRow("the program's trigger dropped")
        << QStringLiteral("DROP TRIGGER day_reports_kept ON day_reports")
        << QStringLiteral("«day_reports_kept» триггері (day_reports кестесінде) жоқ");
    QTest::newRow("a rule") << QStringLiteral(
                                   "CREATE RULE copy_them AS ON INSERT TO orders DO ALSO "
                                   "NOTIFY orders")
                            << QStringLiteral("«copy_them» ережесі (rule, orders кестесінде)");
    QTest::newRow("a column gone") << QStringLiteral("ALTER TABLE goods DROP COLUMN comm")
                                   << QStringLiteral("goods кестесінде comm бағаны жоқ");
    QTest::newRow("a column added")
        << QStringLiteral("ALTER TABLE orders ADD COLUMN tip bigint NOT NULL")
        << QStringLiteral("бағдарлама жасамаған tip бағаны");
    QTest::newRow("names in another order")
        << QStringLiteral("ALTER TABLE goods ALTER COLUMN nm TYPE text COLLATE \"C\"")
        << QStringLiteral("goods кестесінің nm бағаны");
    QTest::newRow("a view in a table's place")
        << QStringLiteral("DROP TABLE voided; CREATE VIEW voided AS SELECT * FROM orders")
        << QStringLiteral("«voided» кәдімгі кесте емес");
    QTest::newRow("a table missing")
        << QStringLiteral("DROP TABLE day_reports") << QStringLiteral("day_reports кестесі жоқ");
}

void ServerTest::foreignServerBasesAreRefused() {
    QFETCH(QString, change);
    QFETCH(QString, named);
    ScratchDatabase base;
    store::Server server(base.connInfo());
    QVERIFY(!store::serverDatabaseNotEmpty(server));
    store::makeServerSchema(server);
    QVERIFY(store::serverDatabaseNotEmpty(server));
    if (!change.isEmpty()) {
        server.execute(change);
    }
    QString said;
    try {
        store::checkServerSchema(server);
    } catch (const store::ServerError& error) {
        said = error.message();
    }
    if (named.isEmpty()) {
        QCOMPARE(said, QString());
        return;
    }
    QVERIFY2(said.contains(named) && said.contains(server.name()), qPrintable(said));
}

// A base moved to a server and back with the backup tool is the same base: every row of every
// table, every byte of every picture, the order lines' keys, texts with the characters a copy
// could take for its own (tabs, line breaks, backslashes), empty texts and missing values apart.
// A database that is not empty is refused, and nothing is written into it.
void ServerTest::baseMovedToServerAndBack() {
    TestFolder folder;
    folder.addManyOrders(3000);
    addMenu(folder, {{5001, QStringLiteral("Қуырдақ\t«үй»\\n"), QStringLiteral("Ыстық\nтағамдар"),
                      1500, 20, QString(), sampleBitmap(20, 10, Qt::red)},
                     {5002, QString(), QStringLiteral(""), 0, -1, QStringLiteral("\\N"),
                      sampleBitmap(8, 8, Qt::blue)}});
    folder.addOrder(5001, QStringLiteral("Әсел\tҚ."), 3, 1499.99, QStringLiteral("2026-12-13"));
    folder.db().exec(QStringLiteral(
        "DELETE FROM goods WHERE Code = 7; "
        "INSERT INTO picturesources VALUES (5001, '/home/cafe/меню/қуырдақ.jpg|1234|5'); "
        "INSERT INTO voided (code, nm, fio, kvo, sena, summ, dt, reason, at) VALUES (5, 'Тағам "
        "5', 'Даяшы 1', 2, 0.1, 0.2, '2026-12-13', 'қате енгізілді', '2026-12-13T12:00:00'); "
        "INSERT INTO day_reports (day, closed_at, figures) VALUES ('2026-12-12', "
        "'2026-12-12T23:00:00', '{\"sum\": 1.5}')"));
    const QString base = folder.dataFolder() + QStringLiteral("/orvelin.db");

    ScratchDatabase server;
    const ToolRun to = runBackupTool({QStringLiteral("--to-server"), base, server.connInfo()});
    QVERIFY2(to.exitCode == 0, qPrintable(to.said));
    QVERIFY2(to.said.contains(QStringLiteral("2001 тағам, 3001 тапсырыс жолы")),
             qPrintable(to.said));
    const ToolRun again = runBackupTool({QStringLiteral("--to-server"), base, server.connInfo()});
    QVERIFY2(again.exitCode == 1 && again.said.contains(QStringLiteral("бос емес")),
             qPrintable(again.said));

    QTemporaryDir dir;
    const QString back = dir.filePath(QStringLiteral("back.db"));
    const ToolRun from = runBackupTool({QStringLiteral("--from-server"), server.connInfo(), back});
    QVERIFY2(from.exitCode == 0, qPrintable(from.said));
    const QList<QVariantList> before = everyRow(base);
    const QList<QVariantList> after = everyRow(back);
    QCOMPARE(after.size(), before.size());
    for (qsizetype row = 0; row < before.size(); ++row) {
        QCOMPARE(after.at(row), before.at(row));
    }
}

// An order is written for the dish as the till showed it, at the menu's price, and once: the
// same till key sent again (its first answer lost) writes nothing more.
void ServerTest::ordersAreRecordedOnce_data() {
    QTest::addColumn<QString>("meanwhile");  // what another till did after this one showed the dish
    QTest::addColumn<int>("outcome");
    QTest::newRow("nothing") << QString() << int(store::onserver::OrderOutcome::Recorded);
    QTest::newRow("price changed") << QStringLiteral("UPDATE goods SET ps = 1600")
                                   << int(store::onserver::OrderOutcome::DishChanged);
    QTest::newRow("renamed") << QStringLiteral("UPDATE goods SET nm = 'Бешбармақ'")
                             << int(store::onserver::OrderOutcome::DishChanged);
    QTest::newRow("deleted") << QStringLiteral("DELETE FROM goods")
                             << int(store::onserver::OrderOutcome::DishChanged);
}

void ServerTest::ordersAreRecordedOnce() {
    QFETCH(QString, meanwhile);
    QFETCH(int, outcome);
    ScratchDatabase base;
    store::Server server(base.connInfo());
    store::makeServerSchema(server);
    server.execute(
        QStringLiteral("INSERT INTO goods (code, nm, tys, ps, vozr) VALUES (7, "
                       "'Қуырдақ', 'Ыстық', 1500, 20)"));
    if (!meanwhile.isEmpty()) {
        server.execute(meanwhile);
    }
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto send = [&] {
        return int(store::onserver::recordOrder(server, key, 7, QStringLiteral("Қуырдақ"), 1500,
                                                QStringLiteral("Әсел"), 2, 3000,
                                                QDate(2026, 12, 13)));
    };
    QCOMPARE(send(), outcome);
    const bool recorded = outcome == int(store::onserver::OrderOutcome::Recorded);
    QCOMPARE(send(), recorded ? int(store::onserver::OrderOutcome::AlreadyRecorded) : outcome);
    QCOMPARE(server.run(QStringLiteral("SELECT count(*), max(sena) FROM orders")).value(0, 1),
             recorded ? QVariant(1500.0) : QVariant());
}

// Names sort in the Kazakh alphabet (Ә after А, Ө after О, Ұ after У), a name search finds
// Kazakh letters in either case, and the orders view pages by key without a line twice.
void ServerTest::listsInKazakhOrder() {
    ScratchDatabase base;
    store::Server server(base.connInfo());
    store::makeServerSchema(server);
    server.execute(QStringLiteral(
        "INSERT INTO goods (code, nm, tys, ps, vozr) VALUES (1, 'Ұлпа', 'Т', 5, 1), (2, 'Әсел', "
        "'Т', 4, 1), (3, 'Бал', 'Т', 3, 1), (4, 'Апорт', 'Т', 2, 1), (5, 'Өрік', 'Т', 1, 1), (6, "
        "'Уыз', 'Т', 1, 0); INSERT INTO orders (code, fio, kvo, sena, summ, dt) SELECT 1 + i % "
        "5, 'Даяшы ' || i % 2, 1, 1, 1, '2026-01-01' FROM generate_series(1, 7) i"));
    QStringList names;
    const store::ServerResult dishes = store::onserver::dishList(server, {}, 0, false);
    for (int row = 0; row < dishes.rows(); ++row) {
        names.append(dishes.value(row, 1).toString());
    }
    QCOMPARE(names.join(u' '), QStringLiteral("Апорт Әсел Бал Өрік Ұлпа"));
    const auto found = store::onserver::dishList(server, QStringLiteral("әС"), 0, false);
    QCOMPARE(found.rows(), 1);
    QCOMPARE(found.value(0, 1).toString(), QStringLiteral("Әсел"));
    QList<qint64> keys;
    for (qint64 after = 0;;) {
        const auto page = store::onserver::ordersPage(server, after, 2, QStringLiteral("шы 1"));
        if (page.isEmpty()) {
            break;
        }
        for (const QVariantList& line : page) {
            keys.append(line.at(0).toLongLong());
        }
        after = keys.last();
    }
    QCOMPARE(keys, (QList<qint64>{1, 3, 5, 7}));
}

// The summary on the server is the file's summary of the same base, group for group.
void ServerTest::summaryAsTheFileGivesIt() {
    TestFolder folder;
    folder.addManyOrders(3000);
    folder.db().exec(QStringLiteral("DELETE FROM goods WHERE Code IN (7, 8)"));
    ScratchDatabase base;
    store::copyToServer(folder.dataFolder() + QStringLiteral("/orvelin.db"), base.connInfo());
    store::Server server(base.connInfo());
    const QDate first(2017, 3, 1);
    const QDate last(2020, 2, 29);
    for (const store::Grouping grouping :
         {store::Grouping::Day, store::Grouping::Month, store::Grouping::Waiter,
          store::Grouping::Dish, store::Grouping::Group}) {
        const auto file = store::readSummary(folder.dataFolder(), grouping, first, last);
        const auto there = store::onserver::summary(server, grouping, first, last);
        QCOMPARE(there.size(), file.size());
        for (qsizetype row = 0; row < file.size(); ++row) {
            const QString at = QStringLiteral("grouping %1, row %2").arg(int(grouping)).arg(row);
            QVERIFY2(there.at(row).key.toString() == file.at(row).key.toString(), qPrintable(at));
            QVERIFY2(there.at(row).deleted == file.at(row).deleted, qPrintable(at));
            QVERIFY2(there.at(row).lines == file.at(row).lines, qPrintable(at));
            QVERIFY2(there.at(row).quantity == file.at(row).quantity, qPrintable(at));
            QVERIFY2(qFuzzyCompare(there.at(row).sum, file.at(row).sum), qPrintable(at));
        }
    }
}

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
