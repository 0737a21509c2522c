#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "rules/backups.h"

namespace forms {

// Today's copy of the base (rules/backups.h), made on a thread of its own once the main window
// shows, so that the window is never held: the copy reads the base through connections of its
// own, and the window's connection is not touched. What it came to comes back on the owner's
// thread, through finished.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    // Stops a copy under way (it leaves no part of itself) and waits for the thread.
    ~DailyBackup() override;
    DailyBackup(const DailyBackup&) = delete;
    DailyBackup& operator=(const DailyBackup&) = delete;

    void start(const QString& base, const QString& programFolder, const QDate& today);
    bool isRunning() const { return running_; }
    // Waits until the copy under way ends; its finished comes with the next events.
    void wait();

signals:
    void finished(const rules::backups::DailyCopy& result);

private:
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace forms
