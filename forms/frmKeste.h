#pragma once

#include <QDialog>
#include <memory>

#include "store/query.h"

namespace forms {
class GridSource;
}

namespace Ui {
class TForm4;
}  // namespace Ui

class TFormVoid;

// The recorded orders with the names of their dishes; searched by waiter (RadioButton2) or by
// dish (RadioButton1). The controls and their places come from frmKeste.ui.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent);
    ~TForm4() override;

    void FormShow();      // loads the full list
    void BitBtn2Click();  // search
    void BitBtn1Click();  // the orders report
    void VoidClick();  // Delete or "Сторно…" on the current line: voids it, with a reason

    TFormVoid* FormVoid;

    store::Query Query1;
    forms::GridSource* DataSource1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool mayWriteEveryRow();  // asks before a report longer than a spreadsheet shows

    std::unique_ptr<Ui::TForm4> ui;
};
