/*
 * Takes one order for the dish the main window has selected. FormShow must run before each
 * showing: it refuses when no dish is selected. It fills the price and group from currentDish,
 * points Query1 at the dish's data folder and records in shown_ the code, price and stored name
 * the order is bound to. Edit2Change recomputes the sum as the quantity is typed. BitBtn1Click
 * checks the fields, the quantity, the waiter's spelling, the date and a closed day, then hands
 * shown_ to rules::takeOrder. When takeOrder answers that the price changed, showNewPrice moves
 * shown_ and the boxes to the new price and leaves the dialog open for a second OK.
 */
#include "forms/frmTaps.h"

#include "ui_frmTaps.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "forms/datepicker.h"
#include "forms/look.h"
#include "forms/waitercompleter.h"
#include "rules/currentdish.h"
#include "rules/dayclose.h"
#include "rules/number.h"
#include "rules/order.h"
#include "rules/texts.h"
#include "rules/waiter.h"
#include "store/error.h"
#include "store/field.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// Greys a caption, marking the price and sum labels as the program's rather than the user's.
void makeGrey(QLabel* label) {
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    label->setPalette(grey);
}

// Only the colours change: a palette does not make the box read-only.
void makeGrey(QLineEdit* box) {
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, QColor(212, 208, 200));
    grey.setColor(QPalette::Text, QColor(80, 80, 80));
    box->setPalette(grey);
}

}  // namespace

TForm3::TForm3(QWidget* parent, rules::CurrentDish& currentDish)
    : QDialog(parent), currentDish_(currentDish), ui(std::make_unique<Ui::TForm3>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    forms::makeFixedDialog(*this);
    // Label6 shows the dish's group, filled from the Tys field in FormShow.
    QPalette green = ui->Label6->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    ui->Label6->setPalette(green);
    // The price and the sum are the program's to fill in.
    makeGrey(ui->Label3);
    makeGrey(ui->Label4);
    makeGrey(ui->Edit3);
    makeGrey(ui->Edit4);

    // The waiter is picked from the names already in the orders.
    waiters_ = new forms::WaiterCompleter(this);
    ui->Edit1->setCompleter(waiters_);

    connect(ui->Edit2, &QLineEdit::textChanged, this, ui::guardedSlot(this, &TForm3::Edit2Change));
    connect(ui->BitBtn1, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm3::BitBtn1Click));
    // Cancel only rejects: nothing is written.
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TForm3::reject);
}

TForm3::~TForm3() = default;

// A false answer tells the caller not to show the dialog. Edit4 starts at "0" because there is no
// quantity yet.
bool TForm3::FormShow() {
    if (!currentDish_.hasDish()) {
        ui::warning(QStringLiteral("Алдымен тағамды таңдаңыз."));
        return false;
    }
    ui->Edit1->clear();
    ui->Edit2->clear();
    ui->Edit3->setText(currentDish_.field(QStringLiteral("PS")).asString());
    ui->Edit4->setText(QStringLiteral("0"));
    ui->Label6->setText(currentDish_.field(QStringLiteral("Tys")).asString());
    ui->dtp1->setDate(QDate::currentDate());
    // Query1 reads the same base as the current dish, so the stored name and the waiter list come
    // from it.
    Query1.setDataFolder(currentDish_.dataFolder());
    // The order is taken for this dish at this price, or not at all.
    shown_.code = currentDish_.field(QStringLiteral("Code")).asInteger();
    shown_.price = currentDish_.field(QStringLiteral("PS")).value();
    shown_.name = rules::storedName(Query1, shown_.code);
    waiters_->setWaiters(rules::recentWaiters(Query1));
    ui->Edit1->setFocus();
    return true;
}

// Runs on each textChanged, programmatic ones included. In the Refused case, clear() fires it
// again with empty text, which returns at Empty. The sum is worked out from the price as shown in
// Edit3, which showNewPrice may have replaced.
void TForm3::Edit2Change() {
    const QString quantity = ui->Edit2->text();
    switch (rules::checkQuantity(quantity)) {
        case rules::Quantity::Empty:
        case rules::Quantity::Unfinished:  // kept as typed; the sum waits for a quantity
            return;
        case rules::Quantity::Refused:
            ui::warning(QStringLiteral("Енгізген саныңыз дұрыс емес !!!"));
            ui->Edit2->clear();
            return;
        case rules::Quantity::Valid:
            ui->Edit4->setText(
                QString::number(rules::orderFigures(quantity, ui->Edit3->text()).sum));
            return;
    }
}

// The checks run cheapest first: completeness, a readable quantity, the waiter and date questions,
// the closed day, then the write. Each early return leaves every field as typed.
void TForm3::BitBtn1Click() {
    if (!rules::orderIsComplete(ui->Edit1->text(), ui->Edit2->text())) {
        ui::information(QString::fromUtf8(rules::texts::FillEveryField));
        return;
    }
    // Edit2Change lets an unfinished quantity stand, so this is where one is finally refused.
    if (!rules::readQuantity(ui->Edit2->text())) {
        // Still unfinished ("5,"): said with the text as typed, which stays.
        ui->Edit2->setFocus();
        ui::warning(rules::refusedNumberText(QStringLiteral("Саны"), ui->Edit2->text(),
                                             rules::NumberFault::NotAnOrder));
        return;
    }
    if (!confirmWaiterAndDate()) {
        return;
    }
    // Figures come from Edit3, so after a price change they use the new price.
    const rules::OrderFigures figures = rules::orderFigures(ui->Edit2->text(), ui->Edit3->text());
    // --- A day already closed: asked first, naming its report (the report stays as it is).
    if (const auto closed = rules::closedDayQuestion(currentDish_.dataFolder(), ui->dtp1->date());
        closed && !ui::confirm(*closed)) {
        return;
    }
    // --- end of the closed day's question.
    const rules::OrderAnswer answer =
        rules::takeOrder(Query1, shown_, ui->Edit1->text(), figures, ui->dtp1->date());
    // Only Written closes the dialog as accepted. DishGone throws out of the slot, and
    // PriceChanged keeps the dialog open.
    switch (answer.outcome) {
        case rules::OrderAnswer::Outcome::Written:
            accept();
            return;
        case rules::OrderAnswer::Outcome::DishGone:
            throw AppError(
                QStringLiteral("Бұл тағам мәзірде енді жоқ: оны бағдарламаның басқа "
                               "көшірмесі өшірді не өзгертті. Тапсырыс жазылмады"));
        case rules::OrderAnswer::Outcome::PriceChanged:
            showNewPrice(answer.price);
            return;
    }
}

// The waiter question never refuses the order: Yes swaps in the known spelling, and No keeps the
// typed one. Only the date question can return false.
bool TForm3::confirmWaiterAndDate() {
    const QString typed = ui->Edit1->text();
    if (const std::optional<QString> known = rules::nearWaiter(typed, waiters_->waiters())) {
        if (ui::confirm(QStringLiteral("Бұрынғы тапсырыстарда «%1» деген официант бар. "
                                       "«%2» — сол ма?\nYes — «%1» деп жазылады; No — "
                                       "жазғаныңыз өзгермейді.")
                            .arg(*known, typed))) {
            ui->Edit1->setText(*known);
        }
    }
    const QDate today = QDate::currentDate();
    const QDate date = ui->dtp1->date();
    // For example, today the 10th and a date of the 13th give daysTo 3, so the question says 3
    // days later. No stops the order.
    if (rules::dateNeedsConfirmation(date, today)) {
        return ui::confirm(QStringLiteral("Тапсырыстың күні — %1, бүгіннен %2 күн кейін. "
                                          "Күн дұрыс па?")
                               .arg(QLocale().toString(date, store::shortDateFormat()))
                               .arg(today.daysTo(date)));
    }
    return true;
}

// before is read before Edit3 changes, so the message can show both prices. Edit2Change is called
// directly because setting Edit3 does not fire Edit2's textChanged. shown_.price moves too, so the
// next OK is taken at the new price.
void TForm3::showNewPrice(const store::Field& price) {
    const QString before = ui->Edit3->text();
    shown_.price = price.value();
    ui->Edit3->setText(price.asString());
    Edit2Change();
    ui::information(QStringLiteral("Тағамның бағасы өзгерді: бұрын %1 еді, енді %2. Сомасы қайта "
                                   "есептелді: %3. Тапсырыс әлі жазылған жоқ; жазу үшін OK "
                                   "батырмасын қайта басыңыз.")
                        .arg(before, price.asString(), ui->Edit4->text()));
}
