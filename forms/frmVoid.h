#pragma once

#include <QDialog>
#include <memory>

#include "store/dayclose.h"

namespace Ui {
class TFormVoid;
}  // namespace Ui

// Voiding one order line ("Сторно"): shows the line the orders view stands on and asks why;
// OK moves it from the orders into the voided lines. The layout comes from frmVoid.ui.
class TFormVoid : public QDialog {
    Q_OBJECT
public:
    explicit TFormVoid(QWidget* parent);
    ~TFormVoid() override;

    // Shows the line; the reason box empty and focused.
    void FormShow(const QString& dataFolder, const store::ShownOrder& line);
    void BitBtn1Click();  // OK: voids the line, given a reason
    // The last OK failed (the base is read-only, or the line changed meanwhile).
    bool failed() const { return failed_; }

private:
    QString dataFolder_;
    store::ShownOrder line_;
    bool failed_ = false;
    std::unique_ptr<Ui::TFormVoid> ui;
};
