#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "store/backup.h"

// The copies of the base the program makes by itself: one on the first start of each day, in
// the folder backups/ beside the program (not "backup", the backup tool's name there), named
// by its day (orvelin-2026-12-13.db). The folder keeps the 7 newest of them and the 4 newest
// weekly copies besides: a week's copy is the first copy made in that week (Monday to Sunday),
// Monday's when the program ran on Monday. Other files in the folder are never touched.
namespace rules::backups {

inline constexpr int kDailyKept = 7;
inline constexpr int kWeeklyKept = 4;

// The daily copies' folder inside a program folder.
QString folderIn(const QString& programFolder);
// The name of a day's copy, and the day a file name stands for (null for any other name).
QString dailyName(const QDate& day);
QDate dayOfDailyName(const QString& fileName);
// The name of a copy made by the command, at that time (orvelin-2026-12-13-0915.db).
QString madeNowName(const QDateTime& when);

// Of the file names in the copies' folder, the daily copies to remove so that the folder keeps
// the 7 newest and the 4 newest weekly ones; names of no day are never among them.
QStringList toRemove(const QStringList& fileNames);

// What the daily copy came to, for the status bar.
struct DailyCopy {
    enum class Outcome { NotDue, Made, NoRoom, Failed, Stopped };
    Outcome outcome = Outcome::NotDue;
    QString path;         // the copy, when made
    QStringList removed;  // the older copies removed after it
    QString note;         // what the status bar says; empty when not due or stopped
    store::CopySummary summary;
};

// Makes today's copy of the base, unless the folder has it already: a checked copy through the
// store (store::copyBase), then the older copies beyond the ones kept are removed. Skipped when
// the disk has less free (freeBytes) than twice the base with its log. keepGoing is asked
// between steps of the copy; false stops it and leaves no part of it. Never throws: a failure
// is said in the note.
DailyCopy makeDailyCopy(const QString& base, const QString& programFolder, const QDate& today,
                        qint64 freeBytes, const std::function<bool()>& keepGoing = {});

// The disk room a copy of the base needs to be made (twice the base and its -wal file).
qint64 roomNeeded(const QString& base);

}  // namespace rules::backups
