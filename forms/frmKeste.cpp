#include "forms/frmKeste.h"

#include "ui_frmKeste.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <functional>

#include "forms/frmVoid.h"
#include "forms/gridsource.h"
#include "forms/look.h"
#include "forms/openreport.h"
#include "forms/progress.h"
#include "reports/htmlreport.h"
#include "resources/artwork.h"
#include "store/datafolder.h"
#include "store/lists.h"
#include "ui/guard.h"
#include "ui/messages.h"

TForm4::TForm4(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm4>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    forms::makeFixedDialog(*this);
    Query1.setDateFields({QStringLiteral("dt")});
    Query1.setKeyset(store::ordersListKeyset());  // years of orders: read as they are shown

    forms::styleGrid(ui->DBGrid1);
    QPalette money = ui->DBGrid1->palette();
    money.setColor(QPalette::Base, QColor(192, 220, 192));
    ui->DBGrid1->setPalette(money);
    DataSource1 = forms::showInGrid(ui->DBGrid1, Query1,
                                    {{"fio", "Официанттың аты-жөні", 193},
                                     {"nm", "Тапсырысы", 172},
                                     {"kvo", "Саны", 64},
                                     {"sena", "Бағасы", 64},
                                     {"summ", "Сомасы", 64},
                                     {"dt", "Уақыты", 68}},
                                    this);
    DataSource1->attachWindowed(ui->DBGrid1);
    // The user may widen and reorder the columns here; the report follows their order.
    QHeaderView* titles = ui->DBGrid1->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(false);
    ui->BitBtn2->setIcon(resources::artwork::searchIcon());

    forms::tabStopOnCheckedButton({ui->RadioButton1, ui->RadioButton2});

    connect(ui->BitBtn1, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm4::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm4::BitBtn2Click));

    // Voiding the current line: Delete in the grid (eventFilter), or its context menu.
    FormVoid = new TFormVoid(this);
    auto* voidLine = new QAction(QStringLiteral("Сторно…\tDelete"), ui->DBGrid1);
    voidLine->setObjectName(QStringLiteral("voidLine"));
    ui->DBGrid1->addAction(voidLine);
    ui->DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->DBGrid1->installEventFilter(this);
    connect(voidLine, &QAction::triggered, this, ui::guardedSlot(this, &TForm4::VoidClick));
}

TForm4::~TForm4() = default;

void TForm4::keyPressEvent(QKeyEvent* event) {
    // The view has no Cancel: Esc does nothing; the close box and Alt+F4 close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            ui::guarded([this] { VoidClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::hideEvent(QHideEvent* event) {
    // Every showing reads the list anew; a hidden view holds none of its rows meanwhile.
    Query1.close();
    QDialog::hideEvent(event);
}

void TForm4::FormShow() {
    Query1.setDataFolder(store::dataFolder());
    Query1.clearLines();
    Query1.addLines(store::ordersListLines());
    Query1.open();
    ui->DBGrid1->setFocus();
}

void TForm4::BitBtn2Click() {
    const QString text = ui->Edit1->text();
    Query1.clearLines();
    Query1.addLines(store::ordersListLines(
        ui->RadioButton2->isChecked() ? store::OrdersSearch::Waiter : store::OrdersSearch::Dish,
        text));
    Query1.open();
}

void TForm4::BitBtn1Click() {
    const QString folder = store::programFolder();
    const QString path = reports::ordersReportPath(folder);
    try {
        if (!mayWriteEveryRow()) {
            return;
        }
        forms::ProgressBox progress(this, QStringLiteral("Есеп жазылып жатыр..."));
        reports::writeReport(reports::ReportKind::Orders, path, Query1,
                             DataSource1->columnsInGridOrder(), folder, std::ref(progress));
    } catch (const reports::Stopped&) {
        return;  // the report before it stays
    }
    forms::openReport(path, folder, QStringLiteral("libreoffice-calc"));
}

void TForm4::VoidClick() {
    const int row = ui->DBGrid1->currentIndex().row();
    const std::optional<qint64> key = row >= 0 ? Query1.rowKey(row) : std::nullopt;
    if (!key) {
        return;
    }
    auto cell = [&](const char* name) {
        return Query1.value(row, Query1.fieldIndex(QString::fromLatin1(name)));
    };
    const store::ShownOrder line{*key,         cell("fio"),  cell("nm"),         cell("kvo"),
                                 cell("sena"), cell("summ"), cell("dt").toDate()};
    const int column = ui->DBGrid1->currentIndex().column();
    const auto reread = [&] {
        // The list read again as it was asked for, on the same place.
        Query1.close();
        Query1.open();
        const int rows = Query1.recordCount();
        if (rows > 0) {
            ui->DBGrid1->setCurrentIndex(
                ui->DBGrid1->model()->index(std::min(row, rows - 1), std::max(0, column)));
        }
    };
    FormVoid->FormShow(Query1.dataFolder(), line);
    if (FormVoid->exec() == QDialog::Accepted || FormVoid->failed()) {
        reread();
    }
}

// A spreadsheet shows 1 048 576 rows, the report's heading and column titles among them:
// the user hears of the rest before a report longer than that is written. The orders are
// counted only as far as needed to tell (not at all when the view has counted them, or when
// there are fewer keys), in a box that shows how far the count is and can stop it; the total
// is the view's count once it has counted them all, its estimate (said as such) until then.
bool TForm4::mayWriteEveryRow() {
    const int sheetRows = static_cast<int>(reports::kSpreadsheetRows) - 2;
    if (!Query1.isOpen()) {
        return true;  // the writer says what is wrong
    }
    bool more = false;
    {
        forms::ProgressBox counting(this, QStringLiteral("Тапсырыс жолдары саналып жатыр..."), 300);
        more = Query1.holdsMoreThan(sheetRows, std::ref(counting));
    }
    if (!more) {
        return true;
    }
    const QLocale locale;
    const QString rows = locale.toString(Query1.recordCount());
    return ui::confirm(
        QStringLiteral("Есепте %1 тапсырыс жолы болады. Электрондық кесте (LibreOffice Calc, "
                       "Excel) тақырыбымен қоса алғашқы %2 жолды ғана көрсетеді: қалған "
                       "жолдар онда көрінбейді. Есепті бәрібір жазу керек пе?")
            .arg(Query1.countKnown() ? rows : QStringLiteral("шамамен ") + rows,
                 locale.toString(reports::kSpreadsheetRows)));
}
