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
    Table1.open(store::dataFolder());
    std::optional<store::Dish> dish;
    if (Mode != InsertMode) {
        // The dish to change is the main window's current one, found by its code.
        const std::optional<qint64> code = rules::dishToChange(currentDish_);
        dish = code ? Table1.find(*code) : std::nullopt;
        if (!dish) {
            Table1.close();
            ui::warning(QString::fromUtf8(rules::texts::NoDishToChange));
            return false;
        }
    }
    showRow(dish);
    const bool adding = Mode == InsertMode;
    setWindowTitle(QString::fromUtf8(adding ? rules::texts::AddDish : rules::texts::ChangeDish));
    ui->BitBtn2->setText(adding ? QStringLiteral("Қосу") : QStringLiteral("Өзгерту"));
    ui->DBEdit4->setText(QString::number(rules::SavedDs));
    ui->DBEdit1->setFocus();
    return true;
}

void TForm2::showRow(const std::optional<store::Dish>& dish) {
    // A new dish shows every field empty; a value the store holds none in shows empty.
    const auto text = [&dish](auto field) {
        const auto& value = dish ? field(*dish) : decltype(field(*dish)){};
        return value ? store::plainText(QVariant::fromValue(*value)) : QString();
    };
    ui->DBEdit1->setText(dish ? QString::number(dish->code) : QString());
    // A name, group or description too long to change here is shown cut and saved as it was.
    keptName_ = forms::showForEditing(*ui->DBEdit2, text([](auto& d) { return d.name; }));
    keptGroup_ = forms::showForEditing(*ui->DBEdit3, text([](auto& d) { return d.group; }));
    ui->DBEdit4->setText(text([](auto& d) { return d.ds; }));
    ui->DBEdit5->setText(text([](auto& d) { return d.price; }));
    ui->DBEdit6->setText(text([](auto& d) { return d.time; }));
    keptDescription_ =
        forms::showForEditing(*ui->DBMemo1, text([](auto& d) { return d.description; }));
    const QByteArray stored = dish ? dish->picture : QByteArray();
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

store::Dish TForm2::typedRow(const rules::DishNumbers& numbers) const {
    const rules::DishFields dish = typedDish();
    store::Dish row;
    row.code = numbers.code;
    row.name = rules::storedValue(dish.name);
    row.group = rules::storedValue(dish.group);
    // The hidden DS field holds the number every save writes.
    bool isNumber = false;
    const double ds = dish.ds.toDouble(&isNumber);
    row.ds = isNumber ? std::optional<double>(ds) : std::nullopt;
    row.price = numbers.price;
    row.time = numbers.minutes;
    row.description = rules::storedValue(dish.description);
    row.picture =
        storedPicture_.isEmpty() ? resources::pictures::bitmapBytes(picture_) : storedPicture_;
    return row;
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
    const store::LeftOrders left = Table1.ordersTakenOver(numbers.code);
    if (left.lines > 0 && !ui::confirm(takeOverQuestion(numbers.code, left, dish.name))) {
        ui->DBEdit1->setFocus();
        return;
    }
    if (Mode == InsertMode) {
        Table1.insert(typedRow(numbers), left.lines);
    } else {
        Table1.update(typedRow(numbers), left.lines);
    }
    Table1.close();
    // The dish is saved: the dialog closes even if the list cannot be read again (after a
    // refused search, say), so that a second OK cannot try to save it twice.
    accept();
    currentDish_.reopenList();
    currentDish_.showDish(numbers.code);
}

QString TForm2::takeOverQuestion(qint64 code, const store::LeftOrders& left, const QString& name) {
    const QString whose =
        !left.name || left.name->isEmpty()
            ? QStringLiteral("%1 кодында өшірілген тағамның").arg(code)
            : QStringLiteral("%1 коды бұрын өшірілген «%2» тағамына тиесілі болған; оның")
                  .arg(code)
                  .arg(*left.name);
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
    // Esc and the close box: nothing is written.
    Table1.close();
    QDialog::reject();
}
