#include "store/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "store/database.h"
#include "store/error.h"
#include "store/statements.h"

namespace store {

namespace {

// What is wrong with a file offered as a base or a copy, said after its name ("... файлы
// бүлінген"); empty when it is a whole base of the program.
struct Inspection {
    CopySummary summary;
    QString problem;
};

// Told from the file's entry alone: opening the file itself and closing it again would let go
// of the locks every SQLite connection of this process holds on it (POSIX locks belong to the
// process), and another process could then take the base's log for its own to delete. What
// is no SQLite file SQLite itself says, before it writes anything.
QString notABase(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) {
        return QStringLiteral("табылмады");
    }
    if (!file.isFile()) {
        return QStringLiteral("файл емес");
    }
    if (file.size() == 0) {
        return QStringLiteral("бос (0 байт)");
    }
    return {};
}

// SQLite's error, with what the user understands of it.
QString sqliteProblem(int rc, const QString& message) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
            return QStringLiteral("SQLite базасы емес");
        case SQLITE_FULL:
            return QStringLiteral("көшірме жазылатын дискіде бос орын жетпеді");
        default:
            return message;
    }
}

// The rows of PRAGMA quick_check that are not "ok", the first few, or SQLite's error.
QString damage(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    const QByteArray sql = statements::quickCheck().toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &check, nullptr);
    QStringList rows;
    while (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        const QString row =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        if (row != QLatin1String("ok") && rows.size() < 3) {
            rows.append(row);
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE && rows.isEmpty()) {
        rows.append(sqliteProblem(rc, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    return rows.join(QStringLiteral("; "));
}

Inspection inspect(const QString& path) {
    Inspection result;
    if (QString problem = notABase(path); !problem.isEmpty()) {
        result.problem = problem;
        return result;
    }
    try {
        auto db = Database::inspect(path);
        if (const QString damaged = damage(db->handle()); !damaged.isEmpty()) {
            result.problem =
                damaged == sqliteProblem(SQLITE_NOTADB, {})
                    ? damaged
                    : QStringLiteral("бүлінген (SQLite тексерісі: «%1»)").arg(damaged.left(300));
            return result;
        }
        if (const auto problem = schemaProblem(*db)) {
            result.problem = QStringLiteral("бағдарламаның базасы емес: %1").arg(problem->what);
            return result;
        }
        Statement counts(*db, statements::copyCounts());
        counts.step();
        result.summary.dishes = counts.columnInteger(0);
        result.summary.orderLines = counts.columnInteger(1);
        result.summary.lastOrderDay = QDate::fromString(counts.column(2).toString(), Qt::ISODate);
        counts.run();
    } catch (const StoreError& error) {
        result.problem = (error.code() & 0xFF) == SQLITE_NOTADB
                             ? QStringLiteral("SQLite базасы емес")
                             : QStringLiteral("оқылмады (%1)").arg(error.message());
    }
    return result;
}

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, SqliteClose>;

Handle openRaw(const QString& path, int flags, QString* error) {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &opened,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Handle db(opened);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

QString errorOf(sqlite3* db, int rc) {
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Copies every page of source into destination, in steps of pages with progress between them
// (one step of all pages without one). Answers SQLite's result code; SQLITE_DONE when whole,
// SQLITE_INTERRUPT when progress asked to stop.
int copyPages(sqlite3* source, sqlite3* destination,
              const std::function<bool(int, int)>& progress) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        return sqlite3_errcode(destination);
    }
    const int step = progress ? 256 : -1;
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, step);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(100);
        }
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(backup);
            if (!progress(total - sqlite3_backup_remaining(backup), total)) {
                rc = SQLITE_INTERRUPT;
            }
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE && finished != SQLITE_OK) {
        return finished;
    }
    return rc;
}

// A whole file, the folder entry that names it included, on the disk before it is trusted.
void syncFolderOf(const QString& path) {
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Copies base into a new file beside target through SQLite's backup API, checks it when asked
// (into *checked), then renames it over target. Answers an empty text when done, else what went
// wrong; *stopped when progress asked to stop. The new file goes on every way out but the last.
QString copyThroughSqlite(const QString& base, const QString& target,
                          const std::function<bool(int, int)>& progress, bool* stopped,
                          Inspection* checked = nullptr) {
    QString error;
    const Handle source = openRaw(base, SQLITE_OPEN_READONLY, &error);
    if (!source) {
        return error;
    }
    // One read transaction for every step: a writer's commits in between are not seen, and
    // the copy is of one moment (without it, each step would start again after a commit).
    sqlite3_exec(source.get(), statements::beginRead().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(source.get(), statements::startRead().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    QTemporaryFile part(target + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) {
        return part.errorString();
    }
    part.close();  // made new, never a link: SQLite writes the copy into it
    {
        const Handle copy = openRaw(part.fileName(), SQLITE_OPEN_READWRITE, &error);
        if (!copy) {
            return error;
        }
        const int rc = copyPages(source.get(), copy.get(), progress);
        if (rc == SQLITE_INTERRUPT) {
            *stopped = true;
            return {};
        }
        if (rc != SQLITE_DONE) {
            return sqliteProblem(
                sqlite3_extended_errcode(copy.get()) == SQLITE_FULL ? SQLITE_FULL : rc,
                errorOf(copy.get(), rc));
        }
        // The copy stands alone: one file, no -wal beside it.
        char* message = nullptr;
        if (sqlite3_exec(copy.get(), statements::standAloneJournal().toUtf8().constData(), nullptr,
                         nullptr, &message) != SQLITE_OK) {
            error = QString::fromUtf8(message ? message : "journal");
            sqlite3_free(message);
            return error;
        }
    }
    sqlite3_exec(source.get(), statements::endRead().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    const int file = ::open(QFile::encodeName(part.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        ::fsync(file);
        ::close(file);
    }
    if (checked) {
        *checked = inspect(part.fileName());
        if (!checked->problem.isEmpty()) {
            return QStringLiteral("база %1").arg(checked->problem);
        }
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    part.setAutoRemove(false);
    syncFolderOf(target);
    return {};
}

std::mutex& locksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<QString, std::unique_ptr<BaseLock>>& programLocks() {
    static std::map<QString, std::unique_ptr<BaseLock>> locks;
    return locks;
}

QString lockPath(const QString& base) {
    return base + QStringLiteral("-lock");
}

[[noreturn]] void refuseRestore(const QString& copy, const QString& base, const QString& why) {
    throw AppError(QStringLiteral("%1 көшірмесі %2 базасына қалпына келтірілмеді: %3. База "
                                  "өзгерген жоқ")
                       .arg(copy, base, why));
}

}  // namespace

BaseLock::BaseLock(const QString& base, Kind kind) {
    const QByteArray name = QFile::encodeName(lockPath(base));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // a read-only folder
    }
    if (fd_ < 0) {
        return;
    }
    change(kind);
}

BaseLock::~BaseLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // lets the lock go
    }
}

bool BaseLock::change(Kind kind) {
    if (fd_ < 0) {
        return false;
    }
    held_ = ::flock(fd_, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
    refused_ = !held_ && errno == EWOULDBLOCK;
    return held_;
}

bool baseInUse(const QString& base) {
    {
        // This process's own lock does not count: made exclusive for a moment, it says whether
        // another holder is there.
        const std::lock_guard guard(locksMutex());
        if (auto found = programLocks().find(base); found != programLocks().end()) {
            const bool alone = found->second->change(BaseLock::Kind::Exclusive);
            found->second->change(BaseLock::Kind::Shared);
            return !alone && found->second->isHeld();
        }
    }
    return BaseLock(base, BaseLock::Kind::Exclusive).isRefused();
}

void holdProgramLock(const QString& base) {
    const std::lock_guard guard(locksMutex());
    auto& locks = programLocks();
    if (locks.count(base) != 0) {
        return;
    }
    for (int attempt = 0;; ++attempt) {
        auto lock = std::make_unique<BaseLock>(base, BaseLock::Kind::Shared);
        if (lock->isHeld()) {
            locks[base] = std::move(lock);
            return;
        }
        if (!lock->isRefused()) {
            return;  // no lock file can be made here (a read-only folder): tried again next time
        }
        if (attempt == 50) {
            throw StoreError(SQLITE_BUSY,
                             QStringLiteral("%1 базасына сақтық көшірме қалпына келтіріліп "
                                            "жатыр; ол біткен соң қайталап көріңіз")
                                 .arg(base));
        }
        QThread::msleep(100);
    }
}

void releaseProgramLocks() {
    const std::lock_guard guard(locksMutex());
    programLocks().clear();
}

QString beforeRestorePath(const QString& base) {
    return base + QStringLiteral(".before-restore");
}

CopySummary checkCopy(const QString& path) {
    const Inspection inspection = inspect(path);
    if (!inspection.problem.isEmpty()) {
        throw AppError(QStringLiteral("%1 файлы %2").arg(path, inspection.problem));
    }
    return inspection.summary;
}

CopySummary copyBase(const QString& base, const QString& target,
                     const std::function<bool(int, int)>& progress) {
    const auto refuse = [&](const QString& why) {
        throw AppError(QStringLiteral("%1 базасының сақтық көшірмесі жасалмады: %2. %3 "
                                      "өзгерген жоқ")
                           .arg(base, why, target));
    };
    if (const QString problem = notABase(base); !problem.isEmpty()) {
        refuse(QStringLiteral("база %1").arg(problem));
    }
    bool stopped = false;
    Inspection inspection;
    if (const QString error = copyThroughSqlite(base, target, progress, &stopped, &inspection);
        !error.isEmpty()) {
        refuse(error);
    }
    inspection.summary.stopped = stopped;
    return inspection.summary;
}

CopySummary restoreBase(const QString& copy, const QString& base) {
    const Inspection inspection = inspect(copy);
    if (!inspection.problem.isEmpty()) {
        refuseRestore(copy, base, QStringLiteral("көшірме %1").arg(inspection.problem));
    }
    const QString inUse = QStringLiteral(
        "базаны бағдарлама ашып отыр (оның бір данасы әлі жұмыс істеп тұр); бағдарламаны "
        "жауып, қайталап көріңіз");
    // The program's own lock, when this is the program, is made exclusive for the restore;
    // otherwise a lock of this restore's own.
    std::unique_lock guard(locksMutex());
    BaseLock* own = nullptr;
    if (auto found = programLocks().find(base); found != programLocks().end()) {
        own = found->second.get();
    }
    std::unique_ptr<BaseLock> mine;
    if (own) {
        if (!own->change(BaseLock::Kind::Exclusive)) {
            own->change(BaseLock::Kind::Shared);
            refuseRestore(copy, base, inUse);
        }
    } else {
        guard.unlock();
        mine = std::make_unique<BaseLock>(base, BaseLock::Kind::Exclusive);
        if (!mine->isHeld()) {
            refuseRestore(copy, base,
                          mine->isRefused()
                              ? inUse
                              : QStringLiteral("%1 құлып файлы жасалмады").arg(lockPath(base)));
        }
    }
    struct Relock {
        BaseLock* lock;
        ~Relock() {
            if (lock) {
                lock->change(BaseLock::Kind::Shared);
            }
        }
    } relock{own};

    // The base as it was, kept until the next restore: through SQLite where it can be read
    // (its -wal included), as its bytes where it cannot.
    if (QFileInfo::exists(base)) {
        const QString kept = beforeRestorePath(base);
        bool stopped = false;
        if (!notABase(base).isEmpty() || !copyThroughSqlite(base, kept, {}, &stopped).isEmpty()) {
            QFile::remove(kept);
            if (!QFile::copy(base, kept)) {
                refuseRestore(copy, base,
                              QStringLiteral("ауыстырылатын база %1 файлына сақталмады").arg(kept));
            }
        }
    }
    QString error;
    const Handle source = openRaw(copy, SQLITE_OPEN_READONLY, &error);
    const Handle target =
        source ? openRaw(base, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error) : nullptr;
    if (!source || !target) {
        refuseRestore(copy, base, error);
    }
    if (const int rc = copyPages(source.get(), target.get(), {}); rc != SQLITE_DONE) {
        throw AppError(
            QStringLiteral("%1 көшірмесі %2 базасына жазылмады: %3. Ауыстырылатын база %4 "
                           "файлында. Бағдарламаны жауып, %2 файлын -wal және -shm "
                           "файлдарымен бірге басқа жерге жылжытыңыз да, қалпына келтіруді "
                           "қайталаңыз: база көшірмеден жаңадан жасалады")
                .arg(copy, base, errorOf(target.get(), rc), beforeRestorePath(base)));
    }
    return inspection.summary;
}

}  // namespace store
