#pragma once

#include <QDialog>
#include <memory>

#include "rules/order.h"
#include "store/query.h"

namespace rules {
class CurrentDish;
}  // namespace rules

namespace forms {
class WaiterCompleter;
}  // namespace forms

namespace Ui {
class TForm3;
}  // namespace Ui

// Takes one order line for the main window's current dish, read through currentDish. The
// controls and their places come from frmTaps.ui: Edit1 the waiter, Edit2 the quantity, Edit3
// the price, Edit4 the sum, dtp1 the date, Label6 the dish's group.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(QWidget* parent, rules::CurrentDish& currentDish);
    ~TForm3() override;

    // Resets every field; false (after a warning) when no dish is selected.
    bool FormShow();
    void Edit2Change();   // the quantity check, on every change
    void BitBtn1Click();  // OK

    store::Query Query1;

private:
    // The dish's price changed since the dialog showed it: the dialog shows the new one and
    // the sum at it, and says so; the order is not written yet.
    void showNewPrice(const store::Field& price);
    // Asks about a waiter typed nearly as a known one (Yes takes the known spelling) and about
    // a date past tomorrow; false when the order is not to be written yet.
    bool confirmWaiterAndDate();

    rules::CurrentDish& currentDish_;
    rules::ShownDish shown_;
    forms::WaiterCompleter* waiters_ = nullptr;
    std::unique_ptr<Ui::TForm3> ui;
};
