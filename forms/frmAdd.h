#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

#include "rules/dish.h"
#include "store/dish.h"

namespace rules {
class CurrentDish;
}  // namespace rules

namespace Ui {
class TForm2;
}  // namespace Ui

// The dish editor: adds a new dish or changes the main window's current one, read through
// currentDish, picture included. The controls and their places come from frmAdd.ui: DBEdit1
// Code, DBEdit2 Nm, DBEdit3 Tys, DBEdit4 DS (hidden), DBEdit5 PS, DBEdit6 Vozr, DBMemo1 Comm,
// DBImage1 Img.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    static constexpr quint8 InsertMode = 4;
    static constexpr quint8 EditMode = 6;

    TForm2(QWidget* parent, rules::CurrentDish& currentDish);
    ~TForm2() override;

    // Prepares the pending row; false (after a warning) when there is no dish to change.
    bool FormShow();
    void BitBtn1Click();     // choose a picture
    void BitBtn2Click();     // OK
    void reject() override;  // Cancel, Esc and the close box

    void setPicture(const QImage& picture);

    quint8 Mode = InsertMode;
    store::DishTable Table1;

private:
    void showRow(const std::optional<store::Dish>& dish);
    rules::DishFields typedDish() const;
    QWidget* fieldWidget(rules::DishField field) const;
    store::Dish typedRow(const rules::DishNumbers& numbers) const;
    // Whether the lines a deleted dish left under the code are to count for the dish saved.
    static QString takeOverQuestion(qint64 code, const store::LeftOrders& left,
                                    const QString& name);

    rules::CurrentDish& currentDish_;
    QImage picture_;
    QByteArray storedPicture_;  // the row's picture as stored, while it is the one shown
    // The row's name, group and description as stored, when too long to change here.
    std::optional<QString> keptName_;
    std::optional<QString> keptGroup_;
    std::optional<QString> keptDescription_;
    std::unique_ptr<Ui::TForm2> ui;
};
