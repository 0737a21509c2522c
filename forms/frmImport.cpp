/*
 * Reads a menu sheet, lets the user map each column to a dish field, and shows a dry run planned
 * by a Planner in passes of kRowsAPass rows, driven by a zero-interval timer, while
 * ImportPlanTable grows as rows become ready. Writing takes the new and changed rows, decodes
 * their pictures in batches on the global thread pool while the window's thread writes the
 * previous batch through one MenuImportWriter, and commits only after every row is written.
 * Afterwards the main list is reopened and the dry run restarted against the updated menu. Refused
 * rows can be saved as CSV with their reasons.
 */
#include "forms/frmImport.h"

#include "ui_frmImport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include "forms/gridsource.h"
#include "forms/savename.h"
#include "reports/csvfile.h"
#include "reports/tablefile.h"
#include "resources/picture.h"
#include "rules/currentdish.h"
#include "store/error.h"
#include "store/menuimport.h"
#include "ui/desktop.h"
#include "ui/guard.h"
#include "ui/messages.h"

using rules::menuimport::Field;
using rules::menuimport::Kind;

namespace {

// The pictures of a few rows decoded at once on every core, as the dish editor decodes a
// chosen picture, while the window's thread writes the rows before them: the store is written
// from the window's thread alone.
struct Decoded {
    // The decoded picture's bytes; stays empty when the row has no picture path or decoding threw.
    QByteArray bitmap;
    // The exception text when decoding threw; any non-empty value aborts the whole write.
    QString error;
};

struct DecodingBatch {
    // One entry per given path, in the same order, so entry i belongs to the batch's i-th row.
    QList<Decoded> results;
    // Released once by every started task, whether it succeeded or failed.
    QSemaphore done;
    // Tasks actually started; empty paths start none, so waiting acquires exactly this many
    // permits.
    int started = 0;
};

std::unique_ptr<DecodingBatch> startDecoding(const QStringList& paths) {
    auto batch = std::make_unique<DecodingBatch>();
    // Sized before any task starts, and never resized while tasks run; each task writes only its
    // own entry.
    batch->results.resize(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A row without a picture gets no task and keeps an empty bitmap.
        if (paths[i].isEmpty()) {
            continue;
        }
        ++batch->started;
        // A raw pointer is enough because DecodingWait waits for every task before it deletes the
        // batch.
        DecodingBatch* into = batch.get();
        QThreadPool::globalInstance()->start([into, path = paths[i], i] {
            try {
                into->results[i].bitmap =
                    resources::pictures::bitmapBytes(resources::pictures::loadPicture(path));
            } catch (const std::exception& error) {
                into->results[i].error = QString::fromUtf8(error.what());
            }
            // Released on both outcomes, so a waiter never blocks forever on a failed decode.
            into->done.release();
        });
    }
    return batch;
}

// Waits for a batch's pictures; a batch given up on is waited for all the same, so that no
// decoding outlives it.
struct DecodingWait {
    void operator()(DecodingBatch* batch) const {
        // Blocks until every started task has released; once the write loop has waited and set
        // started to 0, this returns at once.
        batch->done.acquire(batch->started);
        delete batch;
    }
};
using Decoding = std::unique_ptr<DecodingBatch, DecodingWait>;

}  // namespace

// The dry run's table.

void ImportPlanTable::reset(const rules::menuimport::Planner* planner) {
    // The model is reset around the planner swap, then catchUp shows whatever that planner has
    // already planned; with nullptr the table stays empty.
    beginResetModel();
    planner_ = planner;
    shown_ = 0;
    endResetModel();
    catchUp();
}

void ImportPlanTable::catchUp() {
    if (!planner_) {
        return;
    }
    const int ready = planner_->planned();
    // Rows are only ever appended: with 250 shown and 500 planned, rows 250 to 499 are inserted.
    if (ready > shown_) {
        beginInsertRows({}, shown_, ready - 1);
        shown_ = ready;
        endInsertRows();
    }
}

QString ImportPlanTable::kindText(Kind kind) {
    switch (kind) {
        case Kind::New:
            return QStringLiteral("жаңа");
        case Kind::Changed:
            return QStringLiteral("өзгереді");
        case Kind::Unchanged:
            return QStringLiteral("өзгермейді");
        case Kind::Refused:
            return QStringLiteral("алынбайды");
    }
    // Fallback for a value outside the enum.
    return {};
}

QString ImportPlanTable::whatText(const rules::menuimport::Row& row) {
    if (row.kind == Kind::Refused) {
        return row.reason;
    }
    QStringList parts;
    for (const rules::menuimport::Change& change : row.changes) {
        // Whitespace is collapsed, empty text shows as "(бос)", and anything over 40 characters
        // becomes 39 plus an ellipsis, so a 55-character value shows as 40 characters.
        const auto shown = [](const QString& text) {
            const QString line = text.simplified();
            return line.isEmpty()     ? QStringLiteral("(бос)")
                   : line.size() > 40 ? line.left(39) + QChar(0x2026)
                                      : line;
        };
        parts.append(QStringLiteral("%1: %2 → %3")
                         .arg(rules::menuimport::fieldTitle(change.field), shown(change.before),
                              shown(change.after)));
    }
    // The picture's file name is listed only for new dishes.
    if (row.kind == Kind::New && !row.picturePath.isEmpty()) {
        parts.append(QStringLiteral("суреті: %1").arg(QFileInfo(row.picturePath).fileName()));
    }
    // A dish with zero or negative minutes gets an extra note.
    if (row.dish.minutes.toLongLong() <= 0) {
        parts.append(QStringLiteral("уақыты 0: тізімде көрінбейді"));
    }
    return parts.join(QStringLiteral("; "));
}

int ImportPlanTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int ImportPlanTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPlanTable::data(const QModelIndex& index, int role) const {
    // Rows planned but not yet inserted by catchUp are treated as absent, so the view never sees
    // more rows than it was told about.
    if (!planner_ || index.row() >= shown_) {
        return {};
    }
    const rules::menuimport::Row& row = planner_->rows()[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
            case LineColumn:
                return row.line;
            case ResultColumn:
                return kindText(row.kind);
            case CodeColumn:
                // Refused rows leave the code cell blank.
                return row.kind == Kind::Refused ? QVariant() : QVariant(row.dish.code);
            case NameColumn:
                return row.dish.name;
            case WhatColumn:
                return whatText(row);
            default:
                return {};
        }
    }
    if (role == Qt::ForegroundRole && index.column() == ResultColumn) {
        switch (row.kind) {
            case Kind::New:
                return QColor(0, 110, 0);
            case Kind::Changed:
                return QColor(0, 70, 160);
            case Kind::Refused:
                return QColor(170, 0, 0);
            case Kind::Unchanged:
                return QColor(90, 90, 90);
        }
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == LineColumn || index.column() == CodeColumn)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ImportPlanTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // Titles are in Column order, indexed by section.
    static const char* const titles[] = {"Жол", "Нәтиже", "Коды", "Атауы",
                                         "Не өзгереді / неге алынбайды"};
    return QString::fromUtf8(titles[section]);
}

// The window.

TFormImport::TFormImport(QWidget* parent, rules::CurrentDish& main)
    : QDialog(parent), main_(main), ui(std::make_unique<Ui::TFormImport>()) {
    ui->setupUi(this);
    setModal(true);
    forms::styleGrid(ui->DBGrid1);
    ui->DBGrid1->setModel(&Table1);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->setColumnWidth(ImportPlanTable::LineColumn, 50);
    ui->DBGrid1->setColumnWidth(ImportPlanTable::ResultColumn, 90);
    ui->DBGrid1->setColumnWidth(ImportPlanTable::CodeColumn, 60);
    ui->DBGrid1->setColumnWidth(ImportPlanTable::NameColumn, 220);
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->ColumnGrid->verticalHeader()->hide();
    ui->ColumnGrid->setRowCount(1);
    ui->ProgressBar1->hide();
    // The dry run goes on a pass at a time while the window is drawn between passes.
    dryRunTimer_.setInterval(0);
    connect(&dryRunTimer_, &QTimer::timeout, this, [this] {
        if (!planner_ || planner_->finished()) {
            dryRunTimer_.stop();
            return;
        }
        // Planning is skipped while a write runs; processEvents in the write loop could otherwise
        // change the planner under it.
        if (!writing_) {
            ui::guarded([this] { planSome(); });
        }
    });
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormImport::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormImport::BitBtn2Click));
    connect(ui->BitBtn3, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormImport::BitBtn3Click));
}

TFormImport::~TFormImport() = default;

bool TFormImport::FormShow() {
    const QString path = ui::desktop().openFileName(
        parentWidget(), QStringLiteral("Мәзірді кестеден алу"),
        QStringLiteral("Кестелер (*.csv *.txt *.ods *.xlsx *.xls);;Барлық файлдар (*)"));
    if (path.isEmpty()) {
        return false;
    }
    openSheet(path);
    return true;
}

void TFormImport::openSheet(const QString& path) {
    // Cleared first, so if reading throws the window shows no dry run instead of one for the
    // previous sheet.
    planner_.reset();
    Table1.reset(nullptr);
    reports::ReadTable table = reports::readTableFile(path);
    path_ = path;
    headings_ = table.headings;
    rows_ = std::move(table.rows);
    lines_ = std::move(table.lines);
    // One guessed field per heading, so columns_ and headings_ always have the same size.
    columns_ = rules::menuimport::matchColumns(headings_);
    ui->FileLabel->setText(
        QStringLiteral("%1 (%2 жол%3)")
            .arg(path)
            .arg(rows_.size())
            .arg(table.windows1251 ? QStringLiteral(", Windows-1251") : QString()));
    showColumns();
    startDryRun();
}

void TFormImport::showColumns() {
    QTableWidget* grid = ui->ColumnGrid;
    grid->clear();
    grid->setColumnCount(static_cast<int>(headings_.size()));
    grid->setHorizontalHeaderLabels(headings_);
    for (int c = 0; c < headings_.size(); ++c) {
        auto* combo = new QComboBox(grid);
        for (int f = 0; f < rules::menuimport::kFieldCount; ++f) {
            combo->addItem(rules::menuimport::fieldTitle(static_cast<Field>(f)));
        }
        // The combo's index is the Field value itself, because items were added in Field order
        // from 0.
        combo->setCurrentIndex(static_cast<int>(columns_[c]));
        combo->setAccessibleName(headings_[c]);
        connect(combo, &QComboBox::activated, this,
                [this, c](int field) { ui::guarded([&] { ColumnGridChange(c, field); }); });
        grid->setCellWidget(0, c, combo);
        grid->setColumnWidth(c, 150);
    }
}

void TFormImport::ColumnGridChange(int column, int field) {
    // A field goes to one column: the column that had it before gives it up.
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        // Field 0 may sit in any number of columns. Choosing field 2 for column 3 while column 1
        // holds 2 resets column 1 to Ignored.
        if (c != column && field != 0 && static_cast<int>(columns_[c]) == field) {
            columns_[c] = Field::Ignored;
        }
    }
    columns_[column] = static_cast<Field>(field);
    // Every combo is refreshed, since a column other than the changed one may have lost its field.
    for (int c = 0; c < columns_.size(); ++c) {
        if (auto* combo = qobject_cast<QComboBox*>(ui->ColumnGrid->cellWidget(0, c))) {
            combo->setCurrentIndex(static_cast<int>(columns_[c]));
        }
    }
    startDryRun();
}

void TFormImport::startDryRun() {
    const QString sheetFolder = QFileInfo(path_).absolutePath();
    // Built on the current headings, rows, mapping and the menu as it is now stored; Table1 is
    // pointed at it immediately afterwards.
    planner_ = std::make_unique<rules::menuimport::Planner>(
        headings_, rows_, lines_, columns_, sheetFolder, store::menuForImport(main_.dataFolder()),
        &resources::pictures::pictureProblem);
    Table1.reset(planner_.get());
    const QStringList ignored = planner_->ignoredHeadings();
    ui->IgnoredLabel->setText(
        ignored.isEmpty()
            ? QStringLiteral("Кестенің барлық бағаны алынады.")
            : QStringLiteral("Алынбайтын бағандар: %1").arg(ignored.join(QStringLiteral(", "))));
    showCounts();
    // The rest is planned a pass at a time, the window drawn between passes.
    planSome();
    if (!planner_->finished()) {
        dryRunTimer_.start();
    }
}

void TFormImport::planSome() {
    if (!planner_) {
        return;
    }
    planner_->step(kRowsAPass);
    Table1.catchUp();
    showCounts();
}

void TFormImport::finishDryRun() {
    // Finishes pass after pass with no repaint in between.
    while (planner_ && !planner_->finished()) {
        planSome();
    }
}

void TFormImport::showCounts() {
    if (!planner_) {
        ui->CountsLabel->clear();
        return;
    }
    // The table's count equals planner_->planned(), because planSome calls catchUp before this.
    const int planned = Table1.rowCount();
    QString text = QStringLiteral("Жаңа: %1   Өзгереді: %2   Өзгермейді: %3   Алынбайды: %4")
                       .arg(planner_->count(Kind::New))
                       .arg(planner_->count(Kind::Changed))
                       .arg(planner_->count(Kind::Unchanged))
                       .arg(planner_->count(Kind::Refused));
    if (!planner_->finished()) {
        text += QStringLiteral("   (%1 жолдың %2 қаралды...)").arg(rows_.size()).arg(planned);
    }
    ui->CountsLabel->setText(text);
    ui->BitBtn1->setEnabled(!writing_);
    // Saving refused rows needs at least one refused row.
    ui->BitBtn2->setEnabled(!writing_ && planner_->count(Kind::Refused) > 0);
}

void TFormImport::setWriting(bool writing) {
    writing_ = writing;
    // Every switch clears stop_, so a Stop from an earlier write cannot end the next one.
    stop_ = false;
    ui->ProgressBar1->setVisible(writing);
    ui->ColumnGrid->setEnabled(!writing);
    ui->BitBtn1->setEnabled(!writing);
    ui->BitBtn2->setEnabled(!writing && planner_ && planner_->count(Kind::Refused) > 0);
    ui->BitBtn3->setText(writing ? QStringLiteral("Тоқтату") : QStringLiteral("Болдырмау"));
}

void TFormImport::BitBtn1Click() {
    if (writing_ || !planner_) {
        return;
    }
    // The whole sheet must be planned before the due rows are collected.
    finishDryRun();
    QList<const rules::menuimport::Row*> due;
    for (const rules::menuimport::Row& row : planner_->rows()) {
        if (row.kind == Kind::New || row.kind == Kind::Changed) {
            // Pointers into planner_->rows(); the planner is neither replaced nor stepped while
            // writing_ is set.
            due.append(&row);
        }
    }
    if (due.isEmpty()) {
        ui::information(
            QStringLiteral("Мәзірге жазатын ештеңе жоқ: кестеде жаңа не өзгерген "
                           "тағам жоқ."));
        return;
    }
    setWriting(true);
    // The window is usable again whatever ends the writing: done, stopped or failed.
    struct Done {
        TFormImport* form;
        ~Done() {
            if (form->writing_) {
                form->setWriting(false);
            }
        }
    } done{this};
    ui->ProgressBar1->setRange(0, static_cast<int>(due.size()));
    ui->ProgressBar1->setValue(0);
    {
        store::MenuImportWriter writer(main_.dataFolder());
        // Twice the pool's thread count, but at least 4: with 8 threads, 16 rows make a batch.
        const qsizetype batch = std::max(2, QThreadPool::globalInstance()->maxThreadCount()) * 2;
        const auto decode = [&](qsizetype first) {
            QStringList paths;
            for (qsizetype i = first; i < std::min(due.size(), first + batch); ++i) {
                paths.append(due[i]->picturePath);
            }
            return Decoding(startDecoding(paths).release());
        };
        // The first batch is decoded ahead; inside the loop, each next batch starts decoding
        // before the current one is written.
        Decoding next = decode(0);
        for (qsizetype first = 0; first < due.size(); first += batch) {
            const qsizetype end = std::min<qsizetype>(due.size(), first + batch);
            Decoding current = std::move(next);
            // Waits for this batch; started is set to 0 so DecodingWait does not wait for the same
            // permits again.
            current->done.acquire(std::exchange(current->started, 0));
            if (end < due.size()) {
                next = decode(end);
            }
            for (qsizetype i = first; i < end; ++i) {
                const Decoded& picture = current->results[i - first];
                if (!picture.error.isEmpty()) {
                    // Nothing is committed then; unwinding destroys both Decodings, which wait for
                    // any decoding still running.
                    throw AppError(QStringLiteral("%1-жолдың суреті оқылмады, мәзірге ештеңе "
                                                  "жазылмады: %2")
                                       .arg(due[i]->line)
                                       .arg(picture.error));
                }
                // The second argument tells an insert for a new dish from an update of an existing
                // one.
                writer.write(due[i]->dish, due[i]->kind == Kind::New, picture.bitmap);
            }
            ui->ProgressBar1->setValue(static_cast<int>(end));
            // Lets the progress bar repaint and lets Stop, Esc or the close box set stop_, which
            // is checked after each batch.
            QCoreApplication::processEvents();
            if (stop_) {
                // Returning before commit leaves the writer uncommitted; the pending next batch is
                // waited for as it is destroyed.
                setWriting(false);
                ui::information(QStringLiteral("Енгізу тоқтатылды: мәзірге ештеңе жазылмады."));
                return;
            }
        }
        // Reached only after every due row has been written.
        writer.commit();
    }
    // Counted before startDryRun replaces the planner, which would then show every written row as
    // unchanged.
    const int added = planner_->count(Kind::New);
    const int changed = planner_->count(Kind::Changed);
    setWriting(false);
    main_.reopenList();
    // The sheet against the menu as it is now: every row written shows as unchanged.
    startDryRun();
    QStringList said;
    if (added > 0) {
        said.append(QStringLiteral("%1 жаңа тағам қосылды").arg(added));
    }
    if (changed > 0) {
        said.append(QStringLiteral("%1 тағам өзгертілді").arg(changed));
    }
    // due was not empty, so at least one of added or changed is above zero and the joined text is
    // never empty.
    ui::information(QStringLiteral("Мәзір жаңартылды: %1.").arg(said.join(QStringLiteral(", "))));
}

void TFormImport::BitBtn2Click() {
    if (!planner_) {
        return;
    }
    finishDryRun();
    const QStringList chosen = forms::chooseSaveName(
        this, QStringLiteral("Қабылданбаған жолдар"), QStringLiteral("CSV (*.csv)"),
        [](const QString& name) {
            // A name given without an extension gets ".csv".
            return QStringList{QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".csv")
                                                                  : name};
        });
    if (chosen.isEmpty()) {
        return;
    }
    const QString& target = chosen.first();
    QStringList titles = headings_;
    titles.append(QStringLiteral("Неге алынбады"));
    QList<QStringList> refused;
    for (const rules::menuimport::Row& row : planner_->rows()) {
        if (row.kind == Kind::Refused) {
            // Each refused row's cells followed by its reason, matching the titles: the sheet's
            // headings plus one reason column.
            refused.append(row.cells + QStringList{row.reason});
        }
    }
    reports::writeCsv(target, titles, refused);
}

void TFormImport::BitBtn3Click() {
    if (writing_) {
        // While writing, the button only asks the loop to stop; the loop notices after the current
        // batch.
        stop_ = true;
        return;
    }
    reject();
}

void TFormImport::reject() {
    // Esc and the close box likewise only request a stop, so the dialog stays open until the write
    // loop ends.
    if (writing_) {
        stop_ = true;
        return;
    }
    // Dropping the planner and emptying the table means a closed window keeps none of the sheet's
    // rows.
    planner_.reset();
    Table1.reset(nullptr);
    QDialog::reject();
}
