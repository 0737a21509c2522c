#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <optional>

#include "store/database.h"
#include "store/datafolder.h"
#include "tests/support.h"

namespace {
int kills = 30;

// Runs the harness on a program folder from this first code and kills it (SIGKILL) after this
// many milliseconds: what it had acknowledged, one line a record; none when it did not start
// or ended by itself.
std::optional<QStringList> killHarness(const QString& programFolder, qint64 firstCode, quint32 ms) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_harness"),
              {programFolder, QString::number(firstCode)});
    if (!run.waitForStarted()) {
        return std::nullopt;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
    ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
    if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::CrashExit) {
        qWarning("%s", run.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool isWhole(store::Database& db) {
    store::Statement check(db, QStringLiteral("PRAGMA integrity_check"));
    return check.step() && check.column(0).toString() == QLatin1String("ok");
}

}  // namespace

// Crash safety: the harness records orders and dishes through the program's dialogs and is
// killed (SIGKILL) at random moments. After each kill the base is whole and holds every
// record the program had acknowledged.
class CrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomLosesNothingAcknowledged();
    void killedUpgradeIsFinishedOnTheNextStart();
};

void CrashTest::killedAtRandomLosesNothingAcknowledged() {
    TestFolder folder;
    folder.addDish(1, QStringLiteral("Шай"), QStringLiteral("Сусын"), 100, 5);
    QRandomGenerator random(20261209);
    int acknowledged = 0;
    int lost = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const std::optional<QStringList> lines =
            killHarness(folder.path(), 1000 + kill * 100000, 150 + random.bounded(400));
        QVERIFY(lines);
        store::forgetConnections();
        auto db = store::Database::open(store::databasePath(folder.dataFolder()));
        QVERIFY(isWhole(*db));
        // What the base holds, read once per kill.
        QSet<QString> waiters;
        QSet<qint64> dishes;
        store::Statement orders(*db, QStringLiteral("select fio from orders"));
        while (orders.step()) {
            waiters.insert(orders.column(0).toString());
        }
        store::Statement goods(*db, QStringLiteral("select Code from goods"));
        while (goods.step()) {
            dishes.insert(goods.column(0).toLongLong());
        }
        for (const QString& line : *lines) {
            const QStringList parts = line.split(u' ');
            if (parts.size() != 2) {
                continue;  // cut off by the kill: not acknowledged in full
            }
            ++acknowledged;
            const bool present = parts[0] == QLatin1String("dish")
                                     ? dishes.contains(parts[1].toLongLong())
                                     : waiters.contains(QStringLiteral("Даяшы ") + parts[1]);
            lost += present ? 0 : 1;
        }
    }
    qInfo("%d kills, %d acknowledged records, %d lost", kills, acknowledged, lost);
    QVERIFY(acknowledged > kills);  // the harness really worked between the kills
    QCOMPARE(lost, 0);
}

namespace {

bool upgraded(store::Database& db) {
    store::Statement made(db, QStringLiteral("select count(*) from sqlite_schema where name in "
                                             "('orders_dt', 'sortkeys', 'goods_sortkeys_delete')"));
    return made.step() && made.columnInteger(0) == 3;
}

}  // namespace

// The first open of an older base, killed at random moments while it makes what the program
// adds: the next open finishes it, and the base stays whole with every order it held.
void CrashTest::killedUpgradeIsFinishedOnTheNextStart() {
    TestFolder folder;
    folder.addManyOrders(300000);
    const QString ordersHeld = QStringLiteral(
        "select count(*) || ' ' || total(summ) || ' ' || max(dt) from orders where rowid <= "
        "300000");
    const QString before = folder.scalar(ordersHeld).toString();
    const QString path = store::databasePath(folder.dataFolder());
    // How long the upgrade takes here: the kills fall before, during and just after it.
    makeOlder(folder.db());
    QElapsedTimer timer;
    timer.start();
    store::forgetConnections();
    QVERIFY(upgraded(*store::Database::open(path)));
    const int upgradeMs = static_cast<int>(timer.elapsed());
    QRandomGenerator random(20261213);
    int midway = 0;
    const int upgradeKills = kills * 2 / 3;  // twenty in the test command's run
    for (int kill = 0; kill < upgradeKills; ++kill) {
        makeOlder(folder.db());
        store::forgetConnections();
        QVERIFY(killHarness(folder.path(), 1000000 + kill * 100000,
                            100 + random.bounded(upgradeMs + 300)));
        midway += upgraded(*store::Database::inspect(path)) ? 0 : 1;
        auto db = store::Database::open(path);
        QVERIFY(upgraded(*db));
        QVERIFY(isWhole(*db));
        store::Statement held(*db, ordersHeld);
        QVERIFY(held.step());
        QCOMPARE(held.column(0).toString(), before);
    }
    qInfo("%d kills, %d in the middle of the upgrade (it takes %d ms)", upgradeKills, midway,
          upgradeMs);
    QVERIFY(midway > 0);
}

int main(int argc, char** argv) {
    // "tst_crash 500" kills five hundred times; the test command's run kills thirty.
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0) {
        kills = QByteArray(argv[1]).toInt();
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    QCoreApplication app(argc, argv);
    CrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
