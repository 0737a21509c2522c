/*
 * Registers a callback with the store for as long as an UpgradeBox lives, turning its (what, done,
 * total) reports into a ProgressBox. A new what drops any box and restarts the timer; reaching
 * total drops the box; a box appears only after 300 ms. A stop in the box answers false to the
 * store.
 */
#include "forms/upgradebox.h"

#include <QElapsedTimer>
#include <memory>

#include "forms/progress.h"
#include "reports/listwalk.h"
#include "store/database.h"

namespace forms {

namespace {

// The box of the object being made, shown once that object has taken a third of a second.
class UpgradeShown {
public:
    explicit UpgradeShown(QWidget* parent) : parent_(parent) {}

    bool operator()(const QString& what, qint64 done, qint64 total) {
        if (what != what_) {
            what_ = what;
            box_.reset();
            started_.start();
        }
        if (done >= total) {
            box_.reset();  // made
            return true;
        }
        if (started_.elapsed() < 300) {
            return true;
        }
        if (!box_) {
            box_ = std::make_unique<ProgressBox>(parent_, what);
        }
        constexpr qint64 kWhole = 1000;
        // Progress is scaled to thousandths to fit ProgressBox's int counts: 3 done of 12 gives 3
        // * 1000 / 12 = 250 of 1000.
        try {
            (*box_)(static_cast<int>(done * kWhole / total), static_cast<int>(kWhole));
        } catch (const reports::Stopped&) {
            box_.reset();
            return false;
        }
        return true;
    }

private:
    QWidget* parent_;
    QString what_;
    QElapsedTimer started_;
    std::unique_ptr<ProgressBox> box_;
};

}  // namespace

UpgradeBox::UpgradeBox(QWidget* parent) {
    store::setUpgradeProgress([shown = std::make_shared<UpgradeShown>(parent)](
                                  const QString& what, qint64 done, qint64 total) {
        return (*shown)(what, done, total);
    });
}

UpgradeBox::~UpgradeBox() {
    // Clears the callback, so the store stops reporting to this box's window once the box is
    // destroyed.
    store::setUpgradeProgress({});
}

}  // namespace forms
