#pragma once

#include <QDate>
#include <QString>
#include <functional>

// Copies of the base: taken while the program runs, checked before they are trusted, and
// written back into the base only while no copy of the program has it open.
//
// Each function opens connections of its own and closes them on every way out, so it may run
// on a worker thread while the windows use the program's connection. Failures throw
// StoreError or AppError with a Kazakh message naming the file.
namespace store {

// What a checked copy holds, shown before a restore.
struct CopySummary {
    qint64 dishes = 0;
    qint64 orderLines = 0;
    QDate lastOrderDay;    // null when the copy holds no order
    bool stopped = false;  // copyBase only: progress() asked to stop, and nothing was written
};

// Checks a copy as a base is checked before it is trusted: every row PRAGMA quick_check gives
// is "ok", the same check of the schema as a base gets (store/database.h, schemaProblem()),
// then counts what it holds. Reads only: the copy is never written.
CopySummary checkCopy(const QString& path);

// A consistent copy of a base, also while the program writes into it, through SQLite's
// backup API (one read transaction for every page) into a new file beside target, which is
// then checked as checkCopy() does and renamed over target: a link at target is replaced,
// never followed, and target is never half-written. progress(done, total) is called with
// pages after each step; returning false stops, removes the unfinished copy and answers a
// summary with stopped set. A base that is damaged or not the program's is said so, and
// target stays as it was.
CopySummary copyBase(const QString& base, const QString& target,
                     const std::function<bool(int, int)>& progress = {});

// Writes a checked copy into the base through SQLite, so that the base's -wal file stays
// consistent with it. Refused, with nothing changed, when the copy fails its check or while
// another process holds the base's lock (another copy of the program runs). The base it
// replaces is kept beside it as <base>.before-restore (the one kept by the restore before is
// replaced). The base may be missing (moved aside): it is made from the copy.
//
// Called by the running program itself, the program's own lock is taken over for the restore
// (it must be the only holder); the program's connection then sees the restored base, but its
// windows hold what they read before: call forgetConnections() and open them again.
CopySummary restoreBase(const QString& copy, const QString& base);

// The lock a running program holds on its base: flock() on the file <base>-lock beside it
// (made when missing; "-lock" so that nobody takes it for part of the base). The program takes
// it shared in connectionFor() (store/database.cpp), the first time it opens the data
// folder's base, and keeps it until it ends or forgetConnections(); so two copies of the
// program share the base as before, and a restore, which needs it exclusive, waits for none
// and is refused while any copy runs. flock() locks belong to the open file, not to the
// process: a second BaseLock in the same process is refused like another process's.
class BaseLock {
public:
    enum class Kind { Shared, Exclusive };
    // Tries once, without waiting.
    BaseLock(const QString& base, Kind kind);
    ~BaseLock();
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

    bool isHeld() const { return held_; }
    // Someone else holds the lock in a way that excludes this one (not said when the lock
    // file cannot be made at all, as in a read-only folder).
    bool isRefused() const { return refused_; }
    // Changes the kind of a held lock, without waiting; false (and the lock is then not held)
    // when another holder is in the way. flock() may let go of the old kind first.
    bool change(Kind kind);

private:
    int fd_ = -1;
    bool held_ = false;
    bool refused_ = false;
};

// Whether another copy of the program has the base open now (this process's own lock does not
// count).
bool baseInUse(const QString& base);

// The program's own shared lock on a base, taken by connectionFor() before it opens it (waiting
// up to 5 seconds for a restore to end, then refusing with a message that says so) and kept;
// releaseProgramLocks() lets them all go (forgetConnections() calls it).
void holdProgramLock(const QString& base);
void releaseProgramLocks();

// The file a restore keeps the replaced base in.
QString beforeRestorePath(const QString& base);

}  // namespace store
