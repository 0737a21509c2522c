/*
 * Reads the order lines of a date range from the base, grouped one way, and shows them as a
 * SummaryTable (one row per group, with a totals row kept last) beside a horizontal bar chart of
 * the sums. Every change of dates, grouping or quick range goes through reload(), which reads the
 * rows again, reapplies the chosen sort, widens the number columns and redraws the chart. A title
 * click only resorts and redraws. The sort column, its direction and the whole-history flag are
 * the state these handlers share. The four buttons write the same table as a report, a CSV file or
 * an .xlsx file, or print it.
 */
#include "forms/frmSummary.h"

#include "ui_frmSummary.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "forms/gridsource.h"
#include "forms/look.h"
#include "forms/openreport.h"
#include "forms/savename.h"
#include "reports/csvfile.h"
#include "reports/htmlreport.h"
#include "reports/paper.h"
#include "reports/xlsxfile.h"
#include "rules/summary.h"
#include "store/datafolder.h"
#include "store/error.h"
#include "store/field.h"
#include "ui/desktop.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// Titles of the key column, indexed in titles() by the grouping's value, in the same order as the
// five grouping radio buttons that grouping() turns into a grouping.
const char* const kKeyTitles[] = {"Күні", "Айы", "Даяшы", "Тағам", "Тобы"};

}  // namespace

// The table.

void SummaryTable::setRows(store::Grouping grouping, QList<store::SummaryRow> rows) {
    // The reset tells attached views to drop their indexes. The totals are worked out from the new
    // rows before the reset ends, so the view never reads groups and totals that disagree.
    beginResetModel();
    grouping_ = grouping;
    rows_ = std::move(rows);
    totals_ = rules::summary::totalsOf(rows_);
    endResetModel();
}

double SummaryTable::share(const store::SummaryRow& row) const {
    return rules::summary::share(row, totals_);
}

// Only rows_ is reordered. totals_ is a separate member, so the totals row stays last whatever the
// column.
void SummaryTable::sortBy(int column, bool descending) {
    beginResetModel();
    rules::summary::sortRows(rows_, grouping_, column, descending);
    endResetModel();
}

QString SummaryTable::keyText(const store::SummaryRow& row) const {
    return rules::summary::keyText(grouping_, row);
}

QStringList SummaryTable::titles() const {
    return {QString::fromUtf8(kKeyTitles[static_cast<int>(grouping_)]), QStringLiteral("Жолдар"),
            QStringLiteral("Саны"), QStringLiteral("Сомасы"), QStringLiteral("Үлесі, %")};
}

QStringList SummaryTable::cells(const store::SummaryRow& row, bool plain) const {
    // The totals row is recognised by address, so only totals_ itself counts. A copy with the same
    // values would be formatted as a group row.
    const bool isTotals = &row == &totals_;
    // The totals key is shown as stored, not passed through keyText() as the groups' keys are.
    QString key = isTotals ? row.key.toString() : keyText(row);
    if (plain && !isTotals &&
        (grouping_ == store::Grouping::Day || grouping_ == store::Grouping::Month)) {
        key = row.key.toString();  // ISO: every spreadsheet reads it as a date
    }
    // On screen, the share uses the default locale's decimal sign without digit grouping. The
    // plain form uses QString::number, which always writes a dot.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double percent = share(row);
    // A plain sum keeps up to 15 significant digits, so 1234.5 is written as "1234.5".
    return {key, QString::number(row.lines), QString::number(row.quantity),
            plain ? QString::number(row.sum, 'g', 15) : store::plainText(row.sum),
            plain ? QString::number(percent, 'f', 2) : locale.toString(percent, 'f', 2)};
}

QList<QStringList> SummaryTable::texts(bool plain) const {
    QList<QStringList> texts;
    // One entry per group plus one for the totals row, which is appended after the loop.
    texts.reserve(rows_.size() + 1);
    for (const store::SummaryRow& row : rows_) {
        texts.append(cells(row, plain));
    }
    texts.append(cells(totals_, plain));
    return texts;
}

int SummaryTable::rowCount(const QModelIndex& parent) const {
    // One more row than there are groups, for the totals. With no groups the grid still shows the
    // totals row alone.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size()) + 1;
}

int SummaryTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SummaryTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // The row just past the groups is the totals. With 3 groups, row 3 shows totals_.
    const bool isTotals = index.row() == rows_.size();
    const store::SummaryRow& row = isTotals ? totals_ : rows_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            // The whole row is formatted, then one cell is picked; value() gives an empty string
            // for a column past the five.
            return cells(row, false).value(index.column());
        case Qt::TextAlignmentRole:
            // Keys are left-aligned and numbers right-aligned.
            return index.column() == Key ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole:
            if (isTotals) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
    }
}

QVariant SummaryTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return titles().value(section);
    }
    if (orientation == Qt::Horizontal && role == Qt::ForegroundRole) {
        return QColor(128, 0, 0);  // maroon titles, as in every grid of the program
    }
    if (orientation == Qt::Horizontal && role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The window.

TFormSummary::TFormSummary(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormSummary>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    setModal(true);
    // The window's grid: the title row sorts; rows are whole and read-only.
    forms::styleGrid(ui->DBGrid1);
    ui->DBGrid1->setModel(&Table1);
    ui->DBGrid1->verticalHeader()->hide();
    QHeaderView* header = ui->DBGrid1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Starting widths only; widenNumberColumns() widens the number columns after each read.
    ui->DBGrid1->setColumnWidth(SummaryTable::Key, 220);
    for (int column = SummaryTable::Lines; column < SummaryTable::ColumnCount; ++column) {
        ui->DBGrid1->setColumnWidth(column, 80);
    }
    // Both panes of the splitter get the same stretch factor, so they share extra space equally.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 1);

    ui->Chart1->setRenderHint(QPainter::Antialiasing);
    ui->Chart1->setFocusPolicy(Qt::NoFocus);

    forms::tabStopOnCheckedButton(
        {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4, ui->RadioButton5});

    // Both pickers share one guarded call. The new date is dropped because reload() reads both
    // pickers itself.
    auto dateChanged = ui::guardedSlot(this, &TFormSummary::DateTimePicker1Change);
    connect(ui->DateTimePicker1, &QDateEdit::dateChanged, this,
            [dateChanged](QDate) { dateChanged(); });
    connect(ui->DateTimePicker2, &QDateEdit::dateChanged, this,
            [dateChanged](QDate) { dateChanged(); });
    for (QRadioButton* button : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                                 ui->RadioButton4, ui->RadioButton5}) {
        // toggled fires for the button that is unchecked as well as the one that is checked.
        // Reacting only to the checked one makes a switch reload once.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                ui::guarded([this] { RadioButtonClick(); });
            }
        });
    }
    const std::pair<QPushButton*, QuickRange> quick[] = {
        {ui->Button1, QuickRange::Today},     {ui->Button2, QuickRange::ThisWeek},
        {ui->Button3, QuickRange::ThisMonth}, {ui->Button4, QuickRange::LastMonth},
        {ui->Button5, QuickRange::ThisYear},  {ui->Button6, QuickRange::All}};
    for (const auto& [button, range] : quick) {
        connect(button, &QPushButton::clicked, this,
                [this, range = range] { ui::guarded([&] { QuickRangeClick(range); }); });
    }
    connect(header, &QHeaderView::sectionClicked, this,
            ui::guardedSlot(this, &TFormSummary::DBGrid1TitleClick));
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormSummary::BitBtn1Click));
    connect(ui->BitBtn2, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormSummary::BitBtn2Click));
    connect(ui->BitBtn3, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormSummary::BitBtn3Click));
    connect(ui->BitBtn4, &QPushButton::clicked, this,
            ui::guardedSlot(this, &TFormSummary::BitBtn4Click));
    // Ctrl+P does what the print button does, and F3 does what the report button does.
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, ui::guardedSlot(this, &TFormSummary::BitBtn4Click));
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, ui::guardedSlot(this, &TFormSummary::BitBtn1Click));
}

TFormSummary::~TFormSummary() = default;

// The checked button's index becomes the grouping. If none is checked, the result is Waiter.
store::Grouping TFormSummary::grouping() const {
    const QRadioButton* buttons[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                                     ui->RadioButton4, ui->RadioButton5};
    for (int i = 0; i < 5; ++i) {
        if (buttons[i]->isChecked()) {
            return static_cast<store::Grouping>(i);
        }
    }
    return store::Grouping::Waiter;
}

void TFormSummary::FormShow() {
    // Only the first showing sets this month. Later showings keep the dates the user left, but
    // still read the base again so that new orders appear.
    if (!shownBefore_) {
        shownBefore_ = true;
        const rules::summary::Range month =
            rules::summary::quickRange(QuickRange::ThisMonth, QDate::currentDate());
        setRange(month.first, month.last);
    }
    reload();
    ui->DBGrid1->setFocus();
}

void TFormSummary::setRange(const QDate& first, const QDate& last) {
    // The blockers stop the two setDate calls from reaching DateTimePicker1Change, which would
    // reload twice and clear wholeHistory_ before QuickRangeClick sets it.
    const QSignalBlocker quiet1(ui->DateTimePicker1);
    const QSignalBlocker quiet2(ui->DateTimePicker2);
    ui->DateTimePicker1->setDate(first);
    ui->DateTimePicker2->setDate(last);
}

void TFormSummary::DateTimePicker1Change() {
    // Any date typed or picked by hand ends whole-history mode, so the pickers' dates apply again.
    wholeHistory_ = false;
    reload();
}

void TFormSummary::RadioButtonClick() {
    sortColumn_ = -1;  // each grouping starts in its own order
    ui->DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    reload();
}

void TFormSummary::QuickRangeClick(QuickRange range) {
    // The range is worked out from today's date. For some choices it marks the whole history, in
    // which case reload() ignores the pickers.
    const rules::summary::Range days =
        rules::summary::quickRange(range, QDate::currentDate(), store::dataFolder());
    setRange(days.first, days.last);
    wholeHistory_ = days.wholeHistory;
    reload();
}

void TFormSummary::reload() {
    // In whole-history mode both bounds are null QDates instead of the pickers' dates.
    const QDate first = wholeHistory_ ? QDate() : ui->DateTimePicker1->date();
    const QDate last = wholeHistory_ ? QDate() : ui->DateTimePicker2->date();
    Table1.setRows(grouping(), store::readSummary(store::dataFolder(), grouping(), first, last));
    // setRows replaces the rows in the order the base read them, so the user's chosen sort has to
    // be applied again.
    if (sortColumn_ >= 0) {
        Table1.sortBy(sortColumn_, sortDescending_);
    }
    // Column widths depend on the new totals. The chart comes after the sort because its bars
    // follow the table's order.
    widenNumberColumns();
    redrawChart();
}

void TFormSummary::widenNumberColumns() {
    // The totals row holds the widest numbers: each number column is as wide as they are.
    const QStringList totals = Table1.cells(Table1.totals(), false);
    QFont bold = ui->DBGrid1->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Width is max(80, text width + 12) in the bold font the totals row uses. A total 95 px wide
    // gives a column of 107 px; one 40 px wide keeps 80.
    for (int column = SummaryTable::Lines; column < SummaryTable::ColumnCount; ++column) {
        ui->DBGrid1->setColumnWidth(
            column, std::max(80, metrics.horizontalAdvance(totals.value(column)) + 12));
    }
}

void TFormSummary::DBGrid1TitleClick(int column) {
    // A second click on the same title turns the order round; numbers start largest first.
    sortDescending_ = rules::summary::sortsDescending(column, sortColumn_, sortDescending_);
    sortColumn_ = column;
    // The base is not read again; only the rows and the chart follow the new order.
    ui->DBGrid1->horizontalHeader()->setSortIndicator(
        column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    ui->DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    Table1.sortBy(column, sortDescending_);
    redrawChart();
}

QList<std::pair<QString, double>> TFormSummary::bars() const {
    return rules::summary::bars(Table1.groupedBy(), Table1.groups());
}

void TFormSummary::redrawChart() {
    // A new chart each time: emptied of its series and axes, the old one kept the removed
    // axes' labels and grid on the screen once the window had been closed and opened again.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    // The bars in table order; the rest bar, when there is one, is the last of them.
    const auto shown = bars();
    // The bar of the groups past the chart's ("басқалары") may be cut at the axis' end,
    // lighter, with its sum written on it; the axis may count in thousands, millions or
    // billions (rules::summary::scaleOf).
    const rules::summary::Scale scale =
        rules::summary::scaleOf(shown, Table1.groupCount() > MaxBars);
    auto* series = new QHorizontalBarSeries;
    auto* set = new QBarSet(QStringLiteral("Сомасы"));
    set->setColor(QColor(192, 220, 192).darker(140));
    // Horizontal bars go up from the axis' start: the table's first row is added last, so
    // that it stands at the top.
    QStringList labels;
    // Names in a font small enough for every bar's row, else the chart shows only "...".
    QFont labelFont = font();
    // Each bar gets 80% of the chart's height divided by the number of bars. At 400 px and 20 bars
    // that is 16 px, so a font taller than 14 px is set to 13 px, never below 7 px.
    const double room =
        ui->Chart1->height() * 0.8 / static_cast<double>(std::max<qsizetype>(1, shown.size()));
    if (QFontMetricsF(labelFont).height() > room - 2) {
        labelFont.setPixelSize(std::max(7, static_cast<int>(room) - 3));
    }
    const QFontMetrics metrics(labelFont);
    for (auto bar = shown.crbegin(); bar != shown.crend(); ++bar) {
        // Categories must differ; a long name is shortened to what fits beside the bars.
        QString text = metrics.elidedText(bar->first.isEmpty() ? QStringLiteral(" ") : bar->first,
                                          Qt::ElideRight, 150);
        // A repeated label gets trailing spaces until it is unique; a second "A" becomes "A ".
        while (labels.contains(text)) {
            text += QLatin1Char(' ');
        }
        labels.append(text);
        *set << bar->second / scale.unitSize;
    }
    // Values are divided by the unit size, so the axis counts in the scale's unit.
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsFont(labelFont);
    categories->setTruncateLabels(false);  // shortened above to what fits, never to "..."
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%g"));
    if (!scale.unitName.isEmpty()) {
        // The unit as the axis' title: Qt Charts reads a label format as Latin-1.
        values->setTitleText(QStringLiteral("Сомасы,") + scale.unitName);
        values->setTitleFont(labelFont);
    }
    values->setMin(0);
    values->setLabelsFont(labelFont);
    values->setTickCount(4);
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(values);
    if (!shown.isEmpty()) {
        // The axis is fitted only when there are bars. A top of 0, as when every sum is zero,
        // becomes 1 so the axis still has a span. applyNiceNumbers may round the maximum, which is
        // why the cut bar reads values->max() afterwards.
        values->setRange(0, scale.top > 0 ? scale.top / scale.unitSize : 1);
        values->applyNiceNumbers();
    }
    // Drawn after the axis range is final, because the cut bar is stretched to the axis' maximum.
    if (scale.cutRest) {
        showCutBar(chart, series, scale.rest / scale.unitSize, scale.unitName, labelFont);
    }
    // QChartView::setChart releases the previous chart without deleting it, so it is deleted here
    // once the new one is in place.
    QChart* old = ui->Chart1->chart();
    ui->Chart1->setChart(chart);
    delete old;
}

QString TFormSummary::heading() const {
    const QRadioButton* buttons[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                                     ui->RadioButton4, ui->RadioButton5};
    // For example "<title>: <first day> – <last day>, <grouping>". BitBtn4Click strips the title
    // and ": " by position, so this form must start with the window title.
    return QStringLiteral("%1: %2 – %3, %4")
        .arg(windowTitle(), store::plainText(ui->DateTimePicker1->date()),
             store::plainText(ui->DateTimePicker2->date()),
             buttons[static_cast<int>(grouping())]->text().toLower());
}

// The chart's bottom bar (the rest) drawn to the axis' end, lighter, with its sum on it.
void TFormSummary::showCutBar(QChart* chart, QHorizontalBarSeries* series, double sum,
                              const QString& unit, const QFont& font) {
    auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    QBarSet* set = series->barSets().value(0);
    // Without the value axis or the bar set, nothing is changed or drawn.
    if (!values || !set) {
        return;
    }
    // Index 0 is the lowest bar, which is the last of bars() because the bars were added in
    // reverse. Its length is set to the axis' maximum.
    set->replace(0, values->max());
    // Selecting only that bar, with a lighter selection colour, makes it alone lighter than the
    // others.
    set->setSelectedColor(set->color().lighter(135));
    set->selectBar(0);
    // With no unit the sum is written with no decimals; counted in a unit, it has one decimal.
    const QString text =
        QLocale().toString(sum, 'f', unit.isEmpty() ? 0 : 1) + unit + QStringLiteral(" ⟫");
    auto* note = new QGraphicsSimpleTextItem(text, chart);
    note->setFont(font);
    note->setZValue(100);
    // The note sits 6 px inside the right end of the bar and is centred on it vertically.
    const auto place = [chart, series, values, note] {
        const QPointF end = chart->mapToPosition(QPointF(values->max(), 0), series);
        const QRectF box = note->boundingRect();
        note->setPos(end.x() - box.width() - 6, end.y() - box.height() / 2);
    };
    // Placing is repeated whenever the plot area changes, such as on a resize. With the chart as
    // context, the connection goes away when redrawChart deletes the chart.
    connect(chart, &QChart::plotAreaChanged, chart, place);
    place();
}

void TFormSummary::BitBtn1Click() {
    const QString folder = store::programFolder();
    const QString path = reports::summaryReportPath(folder);
    // The report gets the texts as the grid shows them, not the plain ones.
    reports::writeTable(path, windowTitle(), heading(), Table1.titles(), Table1.texts(false),
                        Table1.groupCount());
    forms::openReport(path, folder, QStringLiteral("libreoffice-calc"));
}

void TFormSummary::BitBtn2Click() {
    const QStringList target = forms::chooseSaveName(
        this, QStringLiteral("CSV ретінде сақтау"), QStringLiteral("CSV (*.csv)"),
        [](const QString& chosen) {
            return QStringList{forms::withSuffix(chosen, QStringLiteral(".csv"))};
        });
    // An empty list means no name was chosen, and nothing is written.
    if (target.isEmpty()) {
        return;
    }
    // Plain texts give numbers with a dot and days and months in ISO form.
    reports::writeCsv(target.first(), Table1.titles(), Table1.texts(true));
}

void TFormSummary::BitBtn3Click() {
    const QStringList target = forms::chooseSaveName(
        this, QStringLiteral("Excel ретінде сақтау"), QStringLiteral("Excel (*.xlsx)"),
        [](const QString& chosen) {
            return QStringList{forms::withSuffix(chosen, QStringLiteral(".xlsx"))};
        });
    if (target.isEmpty()) {
        return;
    }
    // Numbers as numbers and days as dates, so that no spreadsheet reads them otherwise.
    reports::XlsxTable table;
    table.sheet = windowTitle();
    table.heading = heading();
    table.titles = Table1.titles();
    const bool days = grouping() == store::Grouping::Day;
    auto rowOf = [&](const store::SummaryRow& row, bool totals) {
        // The totals key goes as stored. Day keys are parsed from ISO text into dates, and other
        // keys, months among them, go as keyText.
        const QVariant key = totals ? row.key
                             : days ? QVariant(QDate::fromString(row.key.toString(), Qt::ISODate))
                                    : QVariant(Table1.keyText(row));
        return QVariantList{key, row.lines, row.quantity, row.sum,
                            std::round(Table1.share(row) * 100) / 100};
    };
    for (int i = 0; i < Table1.groupCount(); ++i) {
        table.rows.append(rowOf(Table1.group(i), false));
    }
    table.rows.append(rowOf(Table1.totals(), true));
    // The totals row's index is the group count, so only that row is bold.
    table.boldRowsFrom = Table1.groupCount();
    table.twoDecimals = {SummaryTable::Share};
    reports::writeXlsx(target.first(), table);
}

void TFormSummary::BitBtn4Click() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // With no printer installed, the printer dialog is never opened.
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    const reports::PaperChoice before(printer);
    if (!ui::desktop().choosePrinter(this, printer)) {
        return;
    }
    before.follow(printer);
    reports::PaperDoc doc;
    doc.rows.append({reports::PaperRow::Title, windowTitle(), {}});
    // The heading without the window title and the ": " after it, since the title has its own row
    // above.
    doc.rows.append({reports::PaperRow::Line, heading().mid(windowTitle().size() + 2), {}});
    doc.rows.append({reports::PaperRow::Rule, {}, {}});
    const QList<QStringList> texts = Table1.texts(false);
    const QStringList titles = Table1.titles();
    // The first title heads the row labels, and the rest head the number cells.
    doc.rows.append({reports::PaperRow::Heading, titles.first(), titles.mid(1)});
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The last text row is the totals row, which is printed bold.
        const bool totals = i == texts.size() - 1;
        doc.rows.append({totals ? reports::PaperRow::Bold : reports::PaperRow::Line,
                         texts[i].first(), texts[i].mid(1)});
    }
    doc.rows.append({reports::PaperRow::Rule, {}, {}});
    // The printed chart gets the same bars as the screen, in table order.
    for (const auto& [label, sum] : bars()) {
        doc.bars.append({label, sum});
    }
    doc.barsTitle = QStringLiteral("Сомасы");
    reports::printDoc(printer, doc);
}
