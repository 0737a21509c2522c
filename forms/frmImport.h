#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <memory>

#include "rules/menuimport.h"

namespace rules {
class CurrentDish;
}  // namespace rules

// The dry run's table: each row of the sheet planned so far, with what it would do.
class ImportPlanTable : public QAbstractTableModel {
public:
    enum Column { LineColumn, ResultColumn, CodeColumn, NameColumn, WhatColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void reset(const rules::menuimport::Planner* planner);
    // Shows the rows planned since the last call.
    void catchUp();

    static QString kindText(rules::menuimport::Kind kind);
    static QString whatText(const rules::menuimport::Row& row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const rules::menuimport::Planner* planner_ = nullptr;
    int shown_ = 0;
};

namespace Ui {
class TFormImport;
}  // namespace Ui

// The menu import: an owner's sheet (CSV, or .ods/.xlsx through LibreOffice) read, its columns
// matched to the dish's fields, and a dry run of every row shown before "Енгізу" writes the
// new and changed dishes in one transaction. The controls and layout come from frmImport.ui.
class TFormImport : public QDialog {
    Q_OBJECT
public:
    TFormImport(QWidget* parent, rules::CurrentDish& main);
    ~TFormImport() override;

    // Asks for the sheet and reads it; false when the user cancels.
    bool FormShow();
    // Reads the sheet and starts its dry run.
    void openSheet(const QString& path);
    void ColumnGridChange(int column, int field);  // another field chosen for a column
    void finishDryRun();                           // plans the rows left at once
    void BitBtn1Click();                           // "Енгізу"
    void BitBtn2Click();                           // the refused rows saved as CSV
    void BitBtn3Click();                           // stops the writing, or closes

    const rules::menuimport::Planner* planner() const { return planner_.get(); }
    ImportPlanTable Table1;
    // How many dry-run rows one pass plans before the window is drawn again.
    static constexpr int kRowsAPass = 250;

protected:
    void reject() override;

private:
    void startDryRun();
    void planSome();
    void showColumns();
    void showCounts();
    void setWriting(bool writing);

    rules::CurrentDish& main_;
    QString path_;
    QStringList headings_;
    QList<QStringList> rows_;
    QList<int> lines_;
    QList<rules::menuimport::Field> columns_;
    std::unique_ptr<rules::menuimport::Planner> planner_;
    QTimer dryRunTimer_;
    bool writing_ = false;
    bool stop_ = false;
    std::unique_ptr<Ui::TFormImport> ui;
};
