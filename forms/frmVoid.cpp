/*
 * Voids one order line after asking why. FormShow must run first: it keeps the data folder and the
 * line, shows the line's values as text and empties the reason box. BitBtn1Click needs a non-blank
 * reason and asks about a closed day. It then calls store::voidOrder. Any exception from it sets
 * failed_, rejects the dialog and is rethrown, so after exec the caller can tell a failure from
 * Cancel through failed().
 */
#include "forms/frmVoid.h"

#include "ui_frmVoid.h"

#include <QDateTime>
#include <QPushButton>

#include "forms/look.h"
#include "rules/dayclose.h"
#include "store/field.h"
#include "ui/guard.h"
#include "ui/messages.h"

TFormVoid::TFormVoid(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormVoid>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    // Modal, so the orders view cannot move off the line while the dialog is open.
    setModal(true);
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormVoid::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFormVoid::reject);
}

TFormVoid::~TFormVoid() = default;

void TFormVoid::FormShow(const QString& dataFolder, const store::ShownOrder& line) {
    dataFolder_ = dataFolder;
    // Reset on each showing, so failed() describes only this showing's OK.
    failed_ = false;
    line_ = line;
    ui->Value1->setText(store::plainText(line.dish));
    ui->Value2->setText(store::plainText(line.quantity));
    ui->Value3->setText(store::plainText(line.sum));
    ui->Value4->setText(store::plainText(line.waiter));
    ui->Value5->setText(store::plainText(QVariant(line.day)));
    ui->Edit1->clear();
    ui->Edit1->setFocus();
}

void TFormVoid::BitBtn1Click() {
    // Trimmed first, so a reason of spaces alone counts as none.
    const QString reason = ui->Edit1->text().trimmed();
    if (!rules::reasonGiven(reason)) {
        ui::information(QStringLiteral("Сторно себебін жазыңыз."));
        ui->Edit1->setFocus();
        return;
    }
    if (const auto question = rules::closedDayQuestion(dataFolder_, line_.day);
        question && !ui::confirm(*question)) {
        return;
    }
    // reject() runs before the rethrow, so the dialog is already closed when the exception leaves
    // the slot.
    try {
        store::voidOrder(dataFolder_, line_, reason, QDateTime::currentDateTime());
    } catch (...) {
        // A base that may not be written, or a line changed meanwhile: the dialog closes and
        // the view reads its list again.
        failed_ = true;
        reject();
        throw;
    }
    accept();
}
