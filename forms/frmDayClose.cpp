/*
 * Previews the chosen day's report as it would print, closes the day by storing and printing that
 * report, and reprints the day's stored report as a copy. reload reads the day's figures, the next
 * report number and the day's last stored report for the picker's date into shown_ and earlier_,
 * then redraws the preview. Closing hands shown_'s figures, number and earlier-report number to
 * store::closeDay, rereads, and prints what was stored. Both buttons print through print, which
 * requires an installed printer and lets the user pick one.
 */
#include "forms/frmDayClose.h"

#include "ui_frmDayClose.h"

#include <QDateTime>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "forms/look.h"
#include "forms/paperview.h"
#include "reports/dayreport.h"
#include "reports/paper.h"
#include "store/datafolder.h"
#include "store/error.h"
#include "store/field.h"
#include "ui/desktop.h"
#include "ui/guard.h"
#include "ui/messages.h"

TFormDayClose::TFormDayClose(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormDayClose>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    setModal(true);
    ui->Preview1->setBackgroundRole(QPalette::Dark);
    auto dayChanged = ui::guardedSlot(this, &TFormDayClose::DateTimePicker1Change);
    connect(ui->DateTimePicker1, &QDateEdit::dateChanged, this,
            [dayChanged](QDate) { dayChanged(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormDayClose::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormDayClose::BitBtn2Click));
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFormDayClose::reject);
}

TFormDayClose::~TFormDayClose() = default;

void TFormDayClose::FormShow() {
    if (!shownBefore_) {
        shownBefore_ = true;
        // Blocking the picker's signals stops setDate from firing a reload ahead of the one below;
        // only the first showing sets today, so later showings keep the date last chosen.
        const QSignalBlocker quiet(ui->DateTimePicker1);
        ui->DateTimePicker1->setDate(QDate::currentDate());
    }
    reload();
    ui->DateTimePicker1->setFocus();
}

void TFormDayClose::DateTimePicker1Change() {
    reload();
}

void TFormDayClose::reload() {
    const QString folder = store::dataFolder();
    const QDate day = ui->DateTimePicker1->date();
    // Started from empty so nothing from the previously shown day survives into the new report.
    shown_ = store::DayReport();
    earlier_ = store::lastReportOf(folder, day);
    shown_.figures = store::readDayFigures(folder, day);
    shown_.number = store::nextReportNumber(folder);
    // 0 stands for "this day has no earlier report".
    shown_.earlier = earlier_ ? earlier_->number : 0;
    const reports::PaperDoc doc =
        reports::dayReportDoc({shown_, false, earlier_ ? &*earlier_ : nullptr, false});
    ui->Image1->setDoc(doc, PreviewCharacters);
    // Reprinting is possible only when the day already has a stored report.
    ui->BitBtn2->setEnabled(earlier_.has_value());
}

void TFormDayClose::print(const reports::PaperDoc& doc, const QString& jobName) {
    // With no printer installed at all, the error comes before any dialog opens.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    }
    // The system's default printer is chosen at first.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    const reports::PaperChoice before(printer);
    if (!ui::desktop().choosePrinter(this, printer)) {
        // Cancelling prints nothing; when closing, the day has already been stored by then.
        return;
    }
    before.follow(printer);
    reports::printDoc(printer, doc);
}

void TFormDayClose::BitBtn1Click() {
    const QString folder = store::dataFolder();
    const store::DayReport stored = [&] {
        try {
            return store::closeDay(folder, shown_.figures, shown_.number,
                                   QDateTime::currentDateTime().toTimeSpec(Qt::LocalTime),
                                   shown_.earlier);
        } catch (...) {
            reload();  // what another copy changed meanwhile is shown at once
            throw;
        }
    }();
    // Copied before reload, which replaces earlier_ with the report just stored; the printout is
    // compared with the report that was the day's last before this closing.
    const std::optional<store::DayReport> before = earlier_;
    reload();
    print(reports::dayReportDoc({stored, true, before ? &*before : nullptr, false}),
          QStringLiteral("Z-есеп №%1").arg(stored.number));
}

void TFormDayClose::BitBtn2Click() {
    if (!earlier_) {
        ui::information(QStringLiteral("Бұл күн әлі жабылған жоқ."));
        return;
    }
    // The copy is compared with the report whose number the stored one kept; 0 means it had none,
    // so no lookup is made.
    const std::optional<store::DayReport> before =
        earlier_->earlier != 0 ? store::reportNumbered(store::dataFolder(), earlier_->earlier)
                               : std::nullopt;
    print(reports::dayReportDoc({*earlier_, true, before ? &*before : nullptr, true}),
          QStringLiteral("Z-есеп №%1 көшірме").arg(earlier_->number));
}
