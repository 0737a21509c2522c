/*
 * Names, prunes and makes the program's own copies of the base. dayOfDailyName is the only test
 * toRemove applies, so copies with a time in their name, .part leftovers and other files are never
 * chosen for removal. makeDailyCopy first checks that today's copy is missing and that the disk
 * has room. It then creates the folder, clears stale leftovers and copies through store::copyBase.
 * Only after a finished copy does it prune the folder.
 */
#include "rules/backups.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>

#include "store/error.h"

namespace rules::backups {

namespace {

const QString kPrefix = QStringLiteral("orvelin-");
const QString kSuffix = QStringLiteral(".db");

// Shows megabytes with one decimal in the user's locale: 1 572 864 bytes gives 1.5, or 1,5 in some
// locales.
QString megabytes(qint64 bytes) {
    return QLocale().toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Leftovers of a copy broken off (the program killed while it copied) are removed once they are
// an hour old: a copy still being written by another running copy of the program is younger.
void removeLeftovers(const QDir& folder) {
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& part :
         folder.entryInfoList({kPrefix + QStringLiteral("*.db.*.part")}, QDir::Files)) {
        if (part.lastModified() < hourAgo) {
            QFile::remove(part.filePath());
        }
    }
}

}  // namespace

QString folderIn(const QString& programFolder) {
    return programFolder + QStringLiteral("/backups");
}

QString dailyName(const QDate& day) {
    return kPrefix + day.toString(Qt::ISODate) + kSuffix;
}

QDate dayOfDailyName(const QString& fileName) {
    // Only exact daily names match. A day such as the 30th of February fits the pattern but gives
    // an invalid QDate, so it counts as no day.
    static const QRegularExpression pattern(
        QStringLiteral("^orvelin-(\\d{4}-\\d{2}-\\d{2})\\.db$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? QDate::fromString(match.captured(1), Qt::ISODate) : QDate();
}

QString madeNowName(const QDateTime& when) {
    return kPrefix + when.toString(QStringLiteral("yyyy-MM-dd-HHmm")) + kSuffix;
}

QStringList toRemove(const QStringList& fileNames) {
    std::map<QDate, QString, std::greater<>> byDay;  // newest first
    for (const QString& name : fileNames) {
        if (const QDate day = dayOfDailyName(name); day.isValid()) {
            byDay[day] = name;
        }
    }
    std::set<QDate> kept;
    std::map<std::pair<int, int>, QDate, std::greater<>> firstOfWeek;  // (year, week), newest first
    for (const auto& [day, name] : byDay) {
        if (kept.size() < kDailyKept) {
            kept.insert(day);
        }
        // weekNumber gives the ISO week and the year that week belongs to. So a Friday the 1st of
        // January falls in the last week of the year before and shares that week's entry.
        int year = 0;
        const int week = day.weekNumber(&year);
        firstOfWeek[{year, week}] = day;  // the days come newest first: the earliest stays
    }
    int weeks = 0;
    for (const auto& [week, day] : firstOfWeek) {
        // The comparison is made before the count grows, so weeks 0 to 3 are kept and the loop
        // stops at the fifth. A week whose copy is already among the 7 newest still takes one of
        // the four places.
        if (weeks++ == kWeeklyKept) {
            break;
        }
        kept.insert(day);
    }
    QStringList removed;
    for (const auto& [day, name] : byDay) {
        if (kept.count(day) == 0) {
            removed.prepend(name);  // oldest first
        }
    }
    return removed;
}

qint64 roomNeeded(const QString& base) {
    // A missing -wal file counts as 0 bytes. A 100 MB base with a 10 MB log needs 220 MB.
    return 2 * (QFileInfo(base).size() + QFileInfo(base + QStringLiteral("-wal")).size());
}

DailyCopy makeDailyCopy(const QString& base, const QString& programFolder, const QDate& today,
                        qint64 freeBytes, const std::function<bool()>& keepGoing) {
    DailyCopy result;
    const QDir folder(folderIn(programFolder));
    const QString target = folder.filePath(dailyName(today));
    // An existing copy leaves the outcome at NotDue, with an empty note.
    if (QFileInfo::exists(target)) {
        return result;  // made by an earlier start today
    }
    const QString failed = QStringLiteral("Бүгінгі сақтық көшірме жасалмады: %1");
    if (const qint64 needed = roomNeeded(base); freeBytes < needed) {
        result.outcome = DailyCopy::Outcome::NoRoom;
        // The first arg inserts a text that holds %1 and %2. The second arg call then fills them
        // with the two sizes.
        result.note = failed
                          .arg(QStringLiteral("дискіде %1 МБ бос орын бар, ал базаның екі "
                                              "еселенген көлеміндей %2 МБ керек"))
                          .arg(megabytes(freeBytes), megabytes(needed));
        return result;
    }
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        result.outcome = DailyCopy::Outcome::Failed;
        result.note = failed.arg(QStringLiteral("%1 бумасы жасалмады").arg(folder.path()));
        return result;
    }
    removeLeftovers(folder);
    try {
        result.summary =
            store::copyBase(base, target, [&](int, int) { return !keepGoing || keepGoing(); });
    } catch (const AppError& error) {
        result.outcome = DailyCopy::Outcome::Failed;
        result.note = failed.arg(error.message());
        return result;
    }
    if (result.summary.stopped) {
        result.outcome = DailyCopy::Outcome::Stopped;
        return result;
    }
    result.outcome = DailyCopy::Outcome::Made;
    result.path = target;
    // Every file with the prefix is passed in, but toRemove returns only daily names. A copy that
    // fails to be removed is left in place and is not listed.
    for (const QString& name :
         toRemove(folder.entryList({kPrefix + QStringLiteral("*")}, QDir::Files))) {
        // Today's copy stays, even under copies dated later (a clock put back).
        if (name != dailyName(today) && QFile::remove(folder.filePath(name))) {
            result.removed.append(name);
        }
    }
    result.note = QStringLiteral("Бүгінгі сақтық көшірме жасалды: %1").arg(target);
    return result;
}

}  // namespace rules::backups
