/*
 * Runs the daily copy on a worker thread and posts its result to the owner's thread; start joins
 * any earlier worker first, and stop_ is the flag the copy polls to end early.
 */
#include "forms/dailybackup.h"

#include <QStorageInfo>

namespace forms {

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup() {
    // Set before joining, so the copy's keep-going check turns false and the join returns soon.
    stop_ = true;
    wait();
}

void DailyBackup::wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DailyBackup::start(const QString& base, const QString& programFolder, const QDate& today) {
    // Assigning to a joinable std::thread terminates the program, so the previous worker is joined
    // first.
    wait();
    stop_ = false;
    running_ = true;
    worker_ = std::thread([this, base, programFolder, today] {
        const qint64 free = QStorageInfo(programFolder).bytesAvailable();
        rules::backups::DailyCopy result = rules::backups::makeDailyCopy(
            base, programFolder, today, free, [this] { return !stop_.load(); });
        running_ = false;
        // Delivered on the owner's thread; dropped if the owner goes first.
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
    });
}

}  // namespace forms
