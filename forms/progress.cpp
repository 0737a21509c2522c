#include "forms/progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressDialog>

#include "reports/listwalk.h"

namespace forms {

namespace {

// The close box does not stop the work; "Бас тарту" and Esc do.
class SteadyProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            cancel();
            return;
        }
        QProgressDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

ProgressBox::ProgressBox(QWidget* parent, const QString& label, int shownAfter)
    : parent_(parent), label_(label), shownAfter_(shownAfter) {
    sinceStart_.start();
}

ProgressBox::~ProgressBox() = default;

void ProgressBox::operator()(int row, int rows) {
    if (rows <= kShownAbove || row < nextRow_) {
        return;
    }
    if (!dialog_ && sinceStart_.elapsed() < shownAfter_) {
        return;
    }
    if (!dialog_) {
        dialog_ = std::make_unique<SteadyProgressDialog>(label_, QString(), 0, rows, parent_);
        dialog_->setWindowTitle(QStringLiteral("orvelin"));
        dialog_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setCancelButtonText(QStringLiteral("Бас тарту"));
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setMinimumWidth(320);
        dialog_->show();
        sinceUpdate_.start();
    }
    // A hundredth of the walk, or a twentieth of a second, whichever comes later: the box
    // keeps moving without the walk paying for it.
    nextRow_ = row + std::max(1, rows / 100);
    // A walk of the orders learns their count as it goes (the count before a long report
    // stops at a spreadsheet's rows): the bar's end follows, or it would sit at 100% early.
    if (dialog_->maximum() != rows) {
        dialog_->setMaximum(rows);
    }
    if (row < rows && sinceUpdate_.isValid() && sinceUpdate_.elapsed() < 50 &&
        dialog_->value() > 0) {
        return;
    }
    sinceUpdate_.restart();
    dialog_->setValue(row);
    // The box is modal: the user's input reaches it alone, and "Бас тарту" with it.
    QApplication::processEvents();
    if (dialog_->wasCanceled()) {
        throw reports::Stopped();
    }
}

}  // namespace forms
