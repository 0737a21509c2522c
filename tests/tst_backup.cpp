#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QtTest>

#include "store/backup.h"
#include "store/database.h"
#include "store/datafolder.h"
#include "store/error.h"
#include "store/query.h"
#include "store/statements.h"
#include "tests/fixture.h"

// Copies of the base, through the backup tool as the owner runs it and through the store as the
// program's windows do: checked before they are trusted, never restored under a running
// program; and bases on disks without room.
class BackupTest : public QObject {
    Q_OBJECT

private slots:
    void unsoundCopiesAreRefused_data();
    void unsoundCopiesAreRefused();
    void noRestoreUnderARunningProgram();
    void disksWithoutRoom_data();
    void disksWithoutRoom();
};

namespace {

void execute(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QCOMPARE(message, QString());
    QCOMPARE(rc, SQLITE_OK);
}

qint64 orderLines(const QString& path) {
    auto db = store::Database::inspect(path);
    store::Statement count(*db, QStringLiteral("select count(*) from orders"));
    return count.step() ? count.columnInteger(0) : -1;
}

// Changes bytes of a file in place: at a page's offset, or past its end.
void patch(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray bigEndian(quint32 value) {
    return QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
}

// Damages a copy as a disk or a torn file copy does: the orders' leaf page with its last row's
// rowid made smaller than the one before it, or one page more than any table uses.
void damage(const QString& path, const QString& how) {
    constexpr int kPage = 4096;
    if (how == QLatin1String("stray page")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto pages = static_cast<quint32>(file.size() / kPage);
        file.close();
        patch(path, qint64(pages) * kPage, QByteArray(kPage, '\0'));
        patch(path, 28, bigEndian(pages + 1));  // the header's page count
        return;
    }
    qint64 root = 0;
    {
        auto db = store::Database::inspect(path);
        store::Statement page(
            *db, QStringLiteral("select rootpage from sqlite_schema where name = 'orders'"));
        QVERIFY(page.step());
        root = page.columnInteger(0);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((root - 1) * kPage));
    const QByteArray leaf = file.read(kPage);
    QCOMPARE(int(leaf[0]), 0x0D);  // one leaf holds the few rows
    const int cells = (uchar(leaf[3]) << 8) | uchar(leaf[4]);
    const int last = (uchar(leaf[8 + 2 * (cells - 1)]) << 8) | uchar(leaf[9 + 2 * (cells - 1)]);
    file.close();
    patch(path, (root - 1) * kPage + last + 1, QByteArray(1, '\1'));  // after the size: the rowid
}

}  // namespace

void BackupTest::unsoundCopiesAreRefused_data() {
    QTest::addColumn<QString>("damage");  // bytes changed, or else statements run on the copy
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");
    QTest::newRow("damaged") << "rowid" << QString() << "out of order";
    QTest::newRow("a stray page") << "stray page" << QString() << "never used";
    QTest::newRow("another program's file")
        << QString()
        << "drop table pictures; drop table orders; drop table goods; create table notes (x)"
        << "онда бағдарлама жасамаған «notes» кестесі бар";
    QTest::newRow("a trigger that eats orders")
        << QString() << "create trigger eat after insert on orders begin delete from orders; end"
        << "онда бағдарлама жасамаған «eat» триггері (orders кестесінде) бар";
}

// Neither the backup tool's copy nor its restore trusts what is unsound: the run fails, says
// why in Kazakh, and no file is replaced.
void BackupTest::unsoundCopiesAreRefused() {
    QFETCH(QString, damage);
    QFETCH(QString, sql);
    QFETCH(QString, said);
    TestFolder folder;
    addMenu(folder);
    for (int day = 1; day <= 5; ++day) {
        folder.addOrder(1, QStringLiteral("Асан"), 1, 100, QStringLiteral("2026-12-0%1").arg(day));
    }
    const QString base = store::databasePath(folder.dataFolder());
    const QString copy = folder.path() + QStringLiteral("/copy.db");
    QCOMPARE(store::copyBase(base, copy).orderLines, 5);
    if (sql.isEmpty()) {
        ::damage(copy, damage);
    } else {
        execute(copy, sql);
    }
    folder.addOrder(1, QStringLiteral("Асан"), 1, 100, QStringLiteral("2026-12-10"));

    const ToolRun restore = runBackupTool({QStringLiteral("--restore"), copy, base});
    QVERIFY2(restore.exitCode == 1 && restore.said.contains(said) &&
                 restore.said.contains(QStringLiteral("База өзгерген жоқ")),
             qPrintable(restore.said));
    QCOMPARE(orderLines(base), 6);
    QVERIFY(!QFile::exists(store::beforeRestorePath(base)));

    const QString again = folder.path() + QStringLiteral("/again.db");
    const ToolRun backup = runBackupTool({copy, again});
    QVERIFY2(backup.exitCode == 1 && backup.said.contains(said) &&
                 backup.said.contains(QStringLiteral("сақтық көшірмесі жасалмады")),
             qPrintable(backup.said));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("copy.db")});
}

// The program holds its base's lock from its first open (flock() on orvelin.db-lock, which
// another process sees): the tool's restore is refused while it runs and goes through once it
// has closed; the program's own restore takes its lock over.
void BackupTest::noRestoreUnderARunningProgram() {
    TestFolder folder;
    addMenu(folder);
    const QString base = store::databasePath(folder.dataFolder());
    const QString copy = folder.path() + QStringLiteral("/copy.db");
    store::copyBase(base, copy);
    folder.addOrder(1, QStringLiteral("Асан"), 1, 100, QStringLiteral("2026-12-10"));

    store::connectionFor(folder.dataFolder());  // as the program does when its window opens
    const ToolRun refused = runBackupTool({QStringLiteral("--restore"), copy, base});
    QVERIFY2(refused.exitCode == 1 && refused.said.contains(QStringLiteral("бағдарламаны жауып")),
             qPrintable(refused.said));
    QCOMPARE(orderLines(base), 1);
    QVERIFY(!store::baseInUse(base));  // this process's own lock does not count

    store::forgetConnections();  // the program ends
    const ToolRun restored = runBackupTool({QStringLiteral("--restore"), copy, base});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.said));
    QCOMPARE(orderLines(base), 0);
    QCOMPARE(orderLines(store::beforeRestorePath(base)), 1);

    folder.addOrder(1, QStringLiteral("Асан"), 1, 100, QStringLiteral("2026-12-11"));
    folder.addOrder(1, QStringLiteral("Асан"), 1, 100, QStringLiteral("2026-12-12"));
    store::connectionFor(folder.dataFolder());
    QCOMPARE(store::restoreBase(copy, base).dishes, 5);
    QCOMPARE(orderLines(base), 0);
    QCOMPARE(orderLines(store::beforeRestorePath(base)), 2);  // the one kept before is replaced
}

void BackupTest::disksWithoutRoom_data() {
    QTest::addColumn<bool>("older");  // made before the sort keys and the orders' date index
    QTest::addColumn<QString>("note");
    QTest::newRow("a full disk") << false << "дискіде бос орын қалмады, сондықтан база тек оқуға";
    QTest::newRow("an upgrade without room") << true << "МБ бос орын керек";
}

// A base on a disk with no room is read as a read-only base is; an older base whose upgrade
// would not fit is opened as it is, and the user is told how much room it needs. Both on a
// small tmpfs (the test runs as root, as CI does).
void BackupTest::disksWithoutRoom() {
    QFETCH(bool, older);
    QFETCH(QString, note);
    QTemporaryDir disk;
    REQUIRE_SERVICE(
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=32m"), QStringLiteral("tmpfs"), disk.path()}) == 0,
        "a small tmpfs cannot be mounted (it needs root, as the test runs in CI)");
    const auto unmount = qScopeGuard([&] {
        store::forgetConnections();
        QProcess::execute(QStringLiteral("umount"), {disk.path()});
    });
    TestFolder source;
    if (older) {
        source.addManyOrders(80000);  // its date index alone takes more than the room left
        makeOlder(source.db());
    } else {
        addMenu(source);
    }
    const int listed =
        source.scalar(QStringLiteral("select count(*) from goods where Vozr > 0")).toInt();
    const QString dataFolder = disk.path() + QStringLiteral("/base");
    const QString base = store::databasePath(dataFolder);
    QVERIFY(QDir().mkpath(dataFolder));
    store::copyBase(store::databasePath(source.dataFolder()), base);
    if (!older) {
        store::Database::open(base);  // left in WAL mode, as the program leaves it
    }
    const auto schema = [&] {
        auto db = store::Database::inspect(base);
        store::Statement objects(
            *db, QStringLiteral("select group_concat(name) from sqlite_schema order by name"));
        return objects.step() ? objects.column(0).toString() : QString();
    };
    const QString objectsBefore = schema();
    QFile fill(disk.path() + QStringLiteral("/fill"));
    QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const qint64 leave = older ? 1536 * 1024 : 0;
    for (const int size : {65536, 4096, 512, 1}) {
        const QByteArray block(size, 'x');
        while (QStorageInfo(disk.path()).bytesAvailable() - size >= leave &&
               fill.write(block) == size) {
        }
    }
    fill.close();

    store::setProgramFolder(disk.path());
    store::Query query;
    query.setDataFolder(dataFolder);
    query.addLines(store::statements::dishList());
    query.open();
    QCOMPARE(query.recordCount(), listed);
    const QString said = store::takeOpeningNote(dataFolder);
    QVERIFY2(said.contains(note), qPrintable(said));
    if (!older) {
        QVERIFY(!store::connectionFor(dataFolder)->isWritable());
    }
    QCOMPARE(schema(), objectsBefore);
    QVERIFY(QFileInfo(base + QStringLiteral("-wal")).size() < 64 * 1024);
}

QTEST_GUILESS_MAIN(BackupTest)
#include "tst_backup.moc"
