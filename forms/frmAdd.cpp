#include "forms/frmAdd.h"

#include "ui_frmAdd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "forms/longtext.h"
#include "forms/look.h"
#include "forms/picturebox.h"
#include "resources/picture.h"
#include "rules/currentdish.h"
#include "rules/dish.h"
#include "rules/number.h"
#include "rules/texts.h"
#include "store/datafolder.h"
#include "store/field.h"
#include "ui/desktop.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// The hidden DS edit takes only what can be part of a number. The code, price and time keep
// every character typed or pasted: "1 500,00" stays as written, and OK reads it or names the
// field (an edit that dropped the comma as it was typed made 150000 of it).
void acceptNumberCharacters(QLineEdit* edit) {
    static const QRegularExpression anyNumber(QStringLiteral("[0-9+\\-.,eE]*"));
    edit->setValidator(new QRegularExpressionValidator(anyNumber, edit));
}

// A field as its label names it: "Сатылым бағасы" for the price.
QString labelOf(const QWidget* field) {
    for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>()) {
        if (label->buddy() == field) {
            QString text = label->text().remove(QLatin1Char('&')).trimmed();
            if (text.endsWith(QLatin1Char(':'))) {
                text.chop(1);
            }
            return text;
        }
    }
    return field->objectName();
}

}  // namespace

TForm2::TForm2(QWidget* parent, rules::CurrentDish& currentDish)
    : QDialog(parent), currentDish_(currentDish), ui(std::make_unique<Ui::TForm2>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    forms::makeFixedDialog(*this);
    acceptNumberCharacters(ui->DBEdit4);
    // OK is the default button; a focused button takes Enter itself, as every button of a
    // dialog is auto-default.
    connect(ui->BitBtn1, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm2::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm2::BitBtn2Click));
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TForm2::reject);
}

TForm2::~TForm2() = default;

bool TForm2::FormShow() {
    Table1.close();
    Table1.setDataFolder(store::dataFolder());
    Table1.open();
    if (Mode == InsertMode) {
        Table1.insert();
    } else {
        // The dish to change is the main window's current one, found by its code.
        const std::optional<qint64> code = rules::dishToChange(currentDish_);
        if (!code || !Table1.locate(*code)) {
            Table1.close();
            ui::warning(QString::fromUtf8(rules::texts::NoDishToChange));
            return false;
        }
        Table1.edit();
    }
    showRow();
    const bool adding = Mode == InsertMode;
    setWindowTitle(QString::fromUtf8(adding ? rules::texts::AddDish : rules::texts::ChangeDish));
    ui->BitBtn2->setText(adding ? QStringLiteral("Қосу") : QStringLiteral("Өзгерту"));
    ui->DBEdit4->setText(QString::number(rules::SavedDs));
    ui->DBEdit1->setFocus();
    return true;
}

void TForm2::showRow() {
    auto text = [this](const char* field) {
        return store::plainText(Table1.fieldByName(QString::fromLatin1(field)));
    };
    ui->DBEdit1->setText(text("Code"));
    // A name, group or description too long to change here is shown cut and saved as it was.
    keptName_ = forms::showForEditing(*ui->DBEdit2, text("Nm"));
    keptGroup_ = forms::showForEditing(*ui->DBEdit3, text("Tys"));
    ui->DBEdit4->setText(text("DS"));
    ui->DBEdit5->setText(text("PS"));
    ui->DBEdit6->setText(text("Vozr"));
    keptDescription_ = forms::showForEditing(*ui->DBMemo1, text("Comm"));
    const QByteArray stored = Table1.fieldByName(QStringLiteral("Img")).toByteArray();
    setPicture(resources::pictures::pictureFromBytes(stored));
    // Saved again byte for byte unless another picture is chosen: a stored picture is never
    // converted (an 8-bit bitmap would triple), and a large old one costs no encoding.
    storedPicture_ = stored;
}

void TForm2::setPicture(const QImage& picture) {
    picture_ = picture;
    storedPicture_.clear();
    ui->DBImage1->showPicture(picture);
}

void TForm2::BitBtn1Click() {
    const QString name = ui::desktop().openPictureName(this, resources::pictures::chooserFilter());
    if (name.isEmpty()) {
        return;
    }
    setPicture(resources::pictures::loadPicture(name));
}

rules::DishFields TForm2::typedDish() const {
    return {ui->DBEdit1->text(),
            keptName_.value_or(ui->DBEdit2->text()),
            keptGroup_.value_or(ui->DBEdit3->text()),
            ui->DBEdit4->text(),
            ui->DBEdit5->text(),
            ui->DBEdit6->text(),
            keptDescription_.value_or(ui->DBMemo1->toPlainText())};
}

QWidget* TForm2::fieldWidget(rules::DishField field) const {
    QWidget* const widgets[] = {ui->DBEdit1, ui->DBEdit2, ui->DBEdit3, ui->DBEdit4,
                                ui->DBEdit5, ui->DBEdit6, ui->DBMemo1};
    return widgets[static_cast<int>(field)];
}

void TForm2::writeRow(const rules::DishNumbers& numbers) {
    const rules::DishFields dish = typedDish();
    Table1.setField(QStringLiteral("Code"), numbers.code);
    Table1.setField(QStringLiteral("Nm"), rules::storedValue(dish.name));
    Table1.setField(QStringLiteral("Tys"), rules::storedValue(dish.group));
    Table1.setField(QStringLiteral("DS"), rules::storedValue(dish.ds));
    Table1.setField(QStringLiteral("PS"), numbers.price ? QVariant(*numbers.price) : QVariant());
    Table1.setField(QStringLiteral("Vozr"), numbers.minutes);
    Table1.setField(QStringLiteral("Comm"), rules::storedValue(dish.description));
    const QByteArray bitmap =
        storedPicture_.isEmpty() ? resources::pictures::bitmapBytes(picture_) : storedPicture_;
    Table1.setField(QStringLiteral("Img"), bitmap.isEmpty() ? QVariant() : QVariant(bitmap));
}

void TForm2::BitBtn2Click() {
    const rules::DishFields dish = typedDish();
    if (const std::optional<rules::DishField> empty = rules::firstEmptyField(dish)) {
        ui::information(QString::fromUtf8(rules::texts::FillEveryField));
        fieldWidget(*empty)->setFocus();
        return;
    }
    // Numbers are read before anything is written; a refused one is named, and the dialog
    // keeps everything as typed.
    const std::variant<rules::DishNumbers, rules::RefusedNumber> read =
        rules::readDishNumbers(dish);
    if (const auto* refused = std::get_if<rules::RefusedNumber>(&read)) {
        auto* field = static_cast<QLineEdit*>(fieldWidget(refused->field));
        ui::warning(rules::refusedNumberText(
            labelOf(field), field->text(),
            refused->negative ? rules::NumberFault::Negative : rules::NumberFault::NotWhole));
        field->setFocus();
        return;
    }
    const rules::DishNumbers& numbers = std::get<rules::DishNumbers>(read);
    // A code that still holds a deleted dish's order lines: they count for this dish only if
    // the owner says so.
    const store::DishEditor::LeftOrders left = Table1.ordersTakenOver(numbers.code);
    if (left.lines > 0 && !ui::confirm(takeOverQuestion(numbers.code, left, dish.name))) {
        ui->DBEdit1->setFocus();
        return;
    }
    writeRow(numbers);
    Table1.post(left.lines);
    Table1.close();
    // The dish is saved: the dialog closes even if the list cannot be read again (after a
    // refused search, say), so that a second OK cannot try to save it twice.
    accept();
    currentDish_.reopenList();
    currentDish_.showDish(numbers.code);
}

QString TForm2::takeOverQuestion(qint64 code, const store::DishEditor::LeftOrders& left,
                                 const QString& name) {
    const QString whose =
        left.name.isNull() || left.name.toString().isEmpty()
            ? QStringLiteral("%1 кодында өшірілген тағамның").arg(code)
            : QStringLiteral("%1 коды бұрын өшірілген «%2» тағамына тиесілі болған; оның")
                  .arg(code)
                  .arg(left.name.toString());
    const QString days = left.first == left.last
                             ? store::plainText(left.first)
                             : QStringLiteral("%1 – %2").arg(store::plainText(left.first),
                                                             store::plainText(left.last));
    return QStringLiteral(
               "%1 %2 тапсырыс жолы қалған (%3).\nБұл тапсырыстар «%4» тағамына "
               "есептелсін бе?\n«No» басылса, ештеңе сақталмайды: басқа код "
               "жазуға болады.")
        .arg(whose)
        .arg(left.lines)
        .arg(days, name);
}

void TForm2::reject() {
    // Esc and the close box reach here outside any command: the guard shows a store error,
    // and the dialog closes all the same.
    ui::guarded([this] {
        Table1.cancel();
        Table1.close();
    });
    QDialog::reject();
}
