/*
 * Runs the main window of the dish list. It builds the grid, memo, picture, status panels, menus
 * and toolbar, and routes each command to a handler through ui::guardedSlot or ui::guarded. The
 * list lives in Query1, whose lines FormShow, searches and title clicks rebuild from the
 * store::DishList kept in dishList_. Each change of current row reloads that dish's description
 * and picture. The other dialogs come in through setDialogs, setSummary, setImport and
 * setDayClose, and must be set before their commands run. Window placement follows the frame size
 * as the window manager reports it, and FormResize lays out the controls from mainLayoutFor.
 */
#include "forms/frmMain.h"

#include "ui_frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTableView>
#include <QToolBar>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "forms/dailybackup.h"
#include "forms/frmAbout.h"
#include "forms/frmAdd.h"
#include "forms/frmDayClose.h"
#include "forms/frmImport.h"
#include "forms/frmKeste.h"
#include "forms/frmSummary.h"
#include "forms/frmTaps.h"
#include "forms/gridsource.h"
#include "forms/longtext.h"
#include "forms/look.h"
#include "forms/openreport.h"
#include "forms/picturebox.h"
#include "forms/progress.h"
#include "forms/savename.h"
#include "forms/upgradebox.h"
#include "reports/htmlreport.h"
#include "reports/menuexport.h"
#include "reports/printlist.h"
#include "resources/artwork.h"
#include "resources/picture.h"
#include "rules/backups.h"
#include "rules/dish.h"
#include "rules/search.h"
#include "rules/texts.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/datafolder.h"
#include "store/dishdetails.h"
#include "store/error.h"
#include "store/field.h"
#include "store/lists.h"
#include "ui/desktop.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// Shown when readSearch gives no search for the chosen field and the typed text.
const QString kEnterTextFirst = QStringLiteral("Алдымен сөзді енгізіңіз.");

// Halves go away from zero, as the layout rules ask.
int roundHalfAway(double value) {
    // std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

}  // namespace

// W and H are the outer size, frame included, as FormResize passes them. For 800×600 this gives a
// grid 765 wide and 275 high, name columns of (765-200)/2 = 282.5, rounded to 283, the picture and
// memo at y 400, and status panels of 790/3 = 263.33, rounded to 263. Small windows give negative
// sizes, which FormResize clamps to 0.
MainLayout mainLayoutFor(int W, int H) {
    MainLayout layout{};
    layout.gridWidth = W - 35;
    // FormResize gives this width to both the name column and the group column.
    layout.nameColumnWidth = roundHalfAway((layout.gridWidth - 200) / 2.0);
    layout.priceColumnWidth = 57;
    layout.timeColumnWidth = 101;
    layout.gridHeight = H - 325;
    layout.pictureTop = H - 200;
    layout.panelWidth = roundHalfAway((W - 10) / 3.0);
    return layout;
}

TForm1::TForm1() : ui(std::make_unique<Ui::TForm1>()) {
    forms::useDesktopFaces();
    ui->setupUi(this);
    // The designed size includes the frame; placeOnFirstShow takes the frame off.
    designedSize_ = size();
    // Drawn once for the whole program: every dialog and message box shows it too.
    QApplication::setWindowIcon(resources::artwork::applicationIcon());
    // Created before finishControls, which binds the grid to this query and connects its
    // currentChanged signal.
    Query1 = new store::Query(this);
    DailyBackup1 = new forms::DailyBackup(this);
    connect(DailyBackup1, &forms::DailyBackup::finished, this,
            [this](const rules::backups::DailyCopy& result) {
                // An empty note leaves the status bar as it is; otherwise the note shows for 10000
                // ms.
                if (!result.note.isEmpty()) {
                    StatusBar1->showMessage(result.note, 10000);
                }
            });
    finishControls();
    buildCommands();
    upgradeBox_ = std::make_unique<forms::UpgradeBox>(this);
}

// Suppose the designed size is 800×600 and the frame is 10×30. The client becomes 790×570, so the
// outer window is the designed size again. That outer rectangle is centred on the primary screen's
// available area, and move() places the frame's corner there. placedSize_ records the client size
// so that followFrame can tell later whether the user has resized. Without a primary screen, the
// position is left alone.
void TForm1::placeOnFirstShow() {
    // The designed size includes the frame. A window manager tells the frame only after the
    // window is mapped, so this runs again when the frame becomes known, until the user
    // resizes the window.
    placedFrame_ = frameGeometry().size() - size();
    resize(designedSize_ - placedFrame_);
    placedSize_ = size();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect outer(QPoint(), designedSize_);
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
}

// Called from event() once the window is shown. It does nothing while the frame size is the one
// already placed for.
void TForm1::followFrame() {
    const QSize frame = frameGeometry().size() - size();
    if (frame == placedFrame_) {
        return;
    }
    // If the client still has the size placeOnFirstShow gave it, the user has not resized, so the
    // window is sized and centred again for the new frame. Otherwise only the new frame is
    // recorded.
    if (size() == placedSize_) {
        placeOnFirstShow();
    } else {
        placedFrame_ = frame;
    }
    // FormResize works from the outer size, so a changed frame changes the layout even when the
    // client size did not.
    ui::guarded([this] { FormResize(); });
}

TForm1::~TForm1() = default;

// Stored as plain pointers. The Click handlers dereference them, so each must be set before its
// command can run.
void TForm1::setDialogs(TForm2* editor, TForm3* order, TForm4* orders, TForm7* about) {
    Form2 = editor;
    Form3 = order;
    Form4 = orders;
    Form7 = about;
}

void TForm1::setSummary(TFormSummary* summary) {
    FormSummary = summary;
}

void TForm1::setImport(TFormImport* import) {
    FormImport = import;
}

void TForm1::setDayClose(TFormDayClose* dayClose) {
    FormDayClose = dayClose;
}

// What the layout file cannot say: the glyph, the grid's columns and look, the memo's
// colours, the status panels and the shortcut filter.
void TForm1::finishControls() {
    // Builds the controls that finishControls adds to the layout file's widgets.
    ui->BitBtn1->setIcon(resources::artwork::searchIcon());
    forms::styleGrid(ui->DBGrid1);
    // Fixed sections: the column widths come only from FormResize, and the user cannot drag them.
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->DBGrid1->horizontalHeader()->setSectionsClickable(false);
    ui->DBGrid1->horizontalHeader()->setSectionsMovable(false);
    // Clickable sections would draw as pressed buttons and sort by themselves; the titles stay
    // flat, and a title click is read from the mouse events of the title row instead
    // (titleMouseEvent).
    ui->DBGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    // FormResize sets the widths for the window's size.
    DataSource1 = forms::showInGrid(ui->DBGrid1, *Query1,
                                    {{"Nm", "Атауы", 232},
                                     {"Tys", "Тобы", 215},
                                     {"PS", "Бағасы", 57},
                                     {"Vozr", "Дайын. уақыты (мин.)", 101}},
                                    this);

    // The memo takes the button face as its background and draws black text, so the description
    // sits on the window's colour instead of an edit field's.
    QPalette face = ui->DBMemo1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Text, Qt::black);
    ui->DBMemo1->setPalette(face);

    // The window's own status bar ignores its panels' widths, so that they never hold the
    // window wider than the user makes it.
    StatusBar1 = statusBar();
    // The status bar is held at 19 px high.
    StatusBar1->setFixedHeight(19);
    // Initial panel texts. FormShow rewrites panel 0, a search rewrites panel 1, and the radio
    // buttons rewrite panel 2.
    const QString designed[] = {QStringLiteral("Барлық мәліметтер: 150"),
                                QStringLiteral("Сұрау бойынша табылды: 0"),
                                QStringLiteral("Таңдау өрісі: аты бойынша")};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(designed[i], StatusBar1);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        // Initial widths. FormResize later gives all three panels a third of the window width.
        StatusPanels[i]->setFixedWidth(i == 2 ? 50 : 150);
        StatusBar1->addWidget(StatusPanels[i]);
    }

    forms::tabStopOnCheckedButton({ui->RadioButton1, ui->RadioButton2, ui->RadioButton3});
    ui->DBGrid1->setFocus();

    // Menu shortcuts win over the focused control (Ctrl+Delete in the search box deletes the
    // dish, not a word).
    for (QWidget* control : {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->DBGrid1),
                             static_cast<QWidget*>(ui->DBMemo1)}) {
        // The search box, grid and memo all pass ShortcutOverride through eventFilter. There, a
        // key that matches any enabled action is turned back to the window's action.
        control->installEventFilter(this);
    }

    connect(ui->BitBtn1, &QPushButton::clicked, this, ui::guardedSlot(this, &TForm1::BitBtn1Click));
    connect(ui->RadioButton1, &QRadioButton::clicked, this,
            ui::guardedSlot(this, &TForm1::RadioButton1Click));
    connect(ui->RadioButton2, &QRadioButton::clicked, this,
            ui::guardedSlot(this, &TForm1::RadioButton2Click));
    connect(ui->RadioButton3, &QRadioButton::clicked, this,
            ui::guardedSlot(this, &TForm1::RadioButton3Click));
    // Any change of Query1's current row refreshes the memo and the picture.
    connect(Query1, &store::Query::currentChanged, this,
            ui::guardedSlot(this, &TForm1::DataSource1DataChange));
}

// Each table row gives an object name, text, shortcut, tooltip hint, toolIcon image index and
// handler. A null hint leaves no tooltip. A null handler is the exit command, which calls close(),
// so leaving still goes through closeEvent and its question.
void TForm1::buildCommands() {
    struct CommandInfo {
        const char* name;
        const char* text;
        QKeySequence shortcut;
        const char* hint;
        int image;
        void (TForm1::*handler)();
    };
    const CommandInfo commandTable[] = {
        {"save", "Сақтау", QKeySequence(Qt::CTRL | Qt::Key_S), "Сақтау", 14, &TForm1::SaveClick},
        {"print", "Баспаға шығару", QKeySequence(Qt::CTRL | Qt::Key_P), "Баспаға шығару", 12,
         &TForm1::PrintClick},
        {"exit", "Шығу", QKeySequence(Qt::ALT | Qt::Key_F4), nullptr, 13, nullptr},
        {"orders", "Тапсырыстар", QKeySequence(Qt::CTRL | Qt::Key_K), "Тапсырыстар кестесі", 10,
         &TForm1::OrdersClick},
        {"add", rules::texts::AddDish, QKeySequence(Qt::CTRL | Qt::Key_A), rules::texts::AddDish, 7,
         &TForm1::AddClick},
        {"change", rules::texts::ChangeDish, QKeySequence(Qt::CTRL | Qt::Key_Insert),
         rules::texts::ChangeDish, 2, &TForm1::ChangeClick},
        {"delete", "Тағамды өшіру", QKeySequence(Qt::CTRL | Qt::Key_Delete), "Мәліметті өшіру", 1,
         &TForm1::DeleteClick},
        {"order", "Тапсырыс беру", QKeySequence(Qt::CTRL | Qt::Key_T), "Тапсырыс беру", 4,
         &TForm1::TakeOrderClick},
        {"report", "Менюді шығару", QKeySequence(Qt::Key_F3), "Веб-парақ түріндегі есеп", 6,
         &TForm1::MenuReportClick},
        {"about", "Программа туралы ...", QKeySequence(Qt::Key_F1), "Программа туралы ...", 0,
         &TForm1::AboutClick},
    };
    QMap<QString, QAction*> byName;
    for (const CommandInfo& info : commandTable) {
        auto* action = new QAction(resources::artwork::toolIcon(info.image),
                                   QString::fromUtf8(info.text), this);
        action->setObjectName(QString::fromLatin1(info.name));
        action->setShortcut(info.shortcut);
        // WindowShortcut makes the shortcut work anywhere in this window. eventFilter also makes
        // it win over the focused control.
        action->setShortcutContext(Qt::WindowShortcut);
        if (info.hint) {
            action->setToolTip(QString::fromUtf8(info.hint));
        }
        if (info.handler) {
            connect(action, &QAction::triggered, this, ui::guardedSlot(this, info.handler));
        } else {
            connect(action, &QAction::triggered, this, &QWidget::close);
        }
        // Added to the window itself, so the shortcut is live wherever the action is placed.
        addAction(action);
        // actions_ is the list that eventFilter and action(name) search. Every command built in
        // this file is appended to it.
        actions_.append(action);
        // byName lives only for this call. The menu and toolbar lists below place the commands by
        // these same names.
        byName.insert(action->objectName(), action);
    }

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(byName["save"]);
    file->addAction(byName["print"]);
    file->addSeparator();
    // The menu in and out of a sheet: menu commands of their own, with no toolbar button.
    const std::pair<const char*, const char*> sheetCommands[] = {
        {"import", "Мәзірді кестеден алу..."}, {"export", "Мәзірді кестеге шығару..."}};
    for (const auto& [name, text] : sheetCommands) {
        const bool in = std::strcmp(name, "import") == 0;
        auto* command = new QAction(QString::fromUtf8(text), this);
        command->setObjectName(QString::fromLatin1(name));
        command->setShortcut(QKeySequence(Qt::CTRL | (in ? Qt::Key_I : Qt::Key_E)));
        command->setShortcutContext(Qt::WindowShortcut);
        connect(command, &QAction::triggered, this,
                ui::guardedSlot(this, in ? &TForm1::ImportClick : &TForm1::ExportClick));
        addAction(command);
        actions_.append(command);
        file->addAction(command);
    }
    // Backup and restore sit between the sheet commands and the exit command.
    addBackupCommands(file);
    file->addSeparator();
    file->addAction(byName["exit"]);
    QMenu* dataMenu = menuBar()->addMenu(QStringLiteral("Мәліметтер"));
    dataMenu->addAction(byName["orders"]);
    dataMenu->addSeparator();
    dataMenu->addAction(byName["add"]);
    dataMenu->addAction(byName["change"]);
    dataMenu->addAction(byName["delete"]);
    menuBar()->addMenu(QStringLiteral("Сервис"))->addAction(byName["order"]);
    QMenu* reportMenu = menuBar()->addMenu(QStringLiteral("Есеп"));
    reportMenu->addAction(byName["report"]);
    // The sales summary: a menu command of its own, with no toolbar button.
    auto* summary = new QAction(QStringLiteral("Сатылым қорытындысы"), this);
    summary->setObjectName(QStringLiteral("summary"));
    // Ctrl+R opens the sales summary.
    summary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    summary->setShortcutContext(Qt::WindowShortcut);
    connect(summary, &QAction::triggered, this, ui::guardedSlot(this, &TForm1::SummaryClick));
    addAction(summary);
    actions_.append(summary);
    reportMenu->addAction(summary);
    // Closing the day: a menu command of its own, after the sales summary.
    auto* dayClose = new QAction(QStringLiteral("Күнді жабу…"), this);
    dayClose->setObjectName(QStringLiteral("dayClose"));
    // Ctrl+D opens the day close.
    dayClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    dayClose->setShortcutContext(Qt::WindowShortcut);
    connect(dayClose, &QAction::triggered, this, ui::guardedSlot(this, &TForm1::DayCloseClick));
    addAction(dayClose);
    actions_.append(dayClose);
    reportMenu->addAction(dayClose);
    menuBar()->addMenu(QStringLiteral("Көмек"))->addAction(byName["about"]);

    // A nullptr entry becomes a separator. The summary, day close, import, export, backup and
    // restore commands have no button.
    const char* const toolbar[] = {"save",  "print",  nullptr,  "orders", nullptr,
                                   "add",   "change", "delete", nullptr,  "order",
                                   nullptr, "report", nullptr,  "about"};
    for (const char* name : toolbar) {
        if (name) {
            QAction* command = byName[QString::fromLatin1(name)];
            ui->ToolBar1->addAction(command);
            // The button shows only its image; a screen reader says its hint.
            ui->ToolBar1->widgetForAction(command)->setAccessibleName(command->toolTip());
        } else {
            ui->ToolBar1->addSeparator();
        }
    }
}

// The copies of the base: menu commands of their own, with no toolbar button or shortcut.
void TForm1::addBackupCommands(QMenu* file) {
    // commands[i] and texts[i] pair up by index. With no shortcut, these commands are never
    // matched in eventFilter.
    const std::pair<const char*, void (TForm1::*)()> commands[] = {
        {"backup", &TForm1::BackupClick}, {"restore", &TForm1::RestoreClick}};
    const char* const texts[] = {"Сақтық көшірме жасау…", "Көшірмеден қалпына келтіру…"};
    for (int i = 0; i < 2; ++i) {
        auto* command = new QAction(QString::fromUtf8(texts[i]), this);
        command->setObjectName(QString::fromLatin1(commands[i].first));
        connect(command, &QAction::triggered, this, ui::guardedSlot(this, commands[i].second));
        addAction(command);
        actions_.append(command);
        file->addAction(command);
    }
}

// Searches actions_ in order of creation and returns the first action with this object name, or
// nullptr if there is none.
QAction* TForm1::action(const QString& name) const {
    for (QAction* action : actions_) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shown_ makes placement, the first load and the daily backup happen once; later show events
    // only reach the base class.
    if (!shown_) {
        shown_ = true;
        placeOnFirstShow();
        // If loading fails here, Query1 stays closed, and startDailyBackup below copies nothing.
        // FormShow must therefore run before it.
        ui::guarded([this] { FormShow(); });
        startDailyBackup();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ui::guarded([this] { FormResize(); });
}

bool TForm1::event(QEvent* event) {
    // The base class handles the event first; the frame check then runs on moves, resizes,
    // activation and repaints, since a window manager can report the frame late.
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (shown_) {
                followFrame();
            }
            break;
        default:
            break;
    }
    return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool close = false;
    // If the user answers no, or FormCloseQuery throws, close stays false and the window remains
    // open.
    ui::guarded([&] { close = FormCloseQuery(); });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Masking out KeypadModifier lets keypad Enter count as plain. Shift+Enter or Ctrl+Enter still
    // falls through to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter runs the search from any control except the memo.
    if (enter && plain && focusWidget() != ui->DBMemo1) {
        ui::guarded([this] { BitBtn1Click(); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Ignoring a ShortcutOverride and filtering it out means the control does not take the key, so
    // Qt delivers it as the matching action's shortcut. Disabled actions leave the key to the
    // control.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : actions_) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    // Title row events are read here and then passed on; none is consumed.
    if (watched == ui->DBGrid1->horizontalHeader()->viewport()) {
        titleMouseEvent(event);
    }
    return QMainWindow::eventFilter(watched, event);
}

// A title click is a left-button press on a title and its release on the same title; a
// double click delivers its second press as a double-click event, so it counts twice.
void TForm1::titleMouseEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease) {
        return;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return;
    }
    const QHeaderView* titles = ui->DBGrid1->horizontalHeader();
    const QPoint at = mouse->position().toPoint();
    // A point outside the title row's viewport counts as no title (-1), so pressing on a title and
    // releasing outside it does nothing.
    const int column = titles->viewport()->rect().contains(at) ? titles->logicalIndexAt(at) : -1;
    // A press or a double-click records the title under the pointer.
    if (type != QEvent::MouseButtonRelease) {
        pressedTitle_ = column;
        return;
    }
    // Resetting to -1 means a release without a fresh press can never fire. A press on column 2
    // released on column 3 gives nothing; a double click on column 2 gives two clicks, flipping
    // the sort direction twice.
    const int pressed = std::exchange(pressedTitle_, -1);
    if (column >= 0 && column == pressed) {
        ui::guarded([&] { DBGrid1TitleClick(column); });
    }
}

// panel must be 0, 1 or 2, the indexes of StatusPanels.
void TForm1::setStatus(int panel, const QString& text) {
    StatusPanels[panel]->setText(text);
}

QString TForm1::statusText(int panel) const {
    return StatusPanels[panel]->text();
}

void TForm1::FormShow() {
    Query1->setDataFolder(store::dataFolder());
    // Resets the list to its default description: no search and the default sort. Any earlier
    // search or sort is dropped.
    dishList_ = {};
    Query1->clearLines();
    Query1->addLines(store::dishListLines(dishList_));
    Query1->open();
    // Panel 0 shows the total number of dishes in the opened list.
    setStatus(0, QStringLiteral("Барлығы: %1").arg(Query1->recordCount()));
    // What opening the base had to leave undone (a full disk, an upgrade without room).
    if (const QString note = store::takeOpeningNote(store::dataFolder()); !note.isEmpty()) {
        ui::warning(note);
    }
}

// On the first start of a day, once the list is open: a base the program could not open is
// not copied.
void TForm1::startDailyBackup() {
    // Passes the base file, the program folder and today's date; DailyBackup1 reports its note
    // through finished.
    if (Query1->isOpen()) {
        DailyBackup1->start(store::databasePath(Query1->dataFolder()), store::programFolder(),
                            QDate::currentDate());
    }
}

void TForm1::FormResize() {
    const QSize outer = frameGeometry().size();
    // Uses the outer size with its frame, matching what mainLayoutFor expects.
    const MainLayout layout = mainLayoutFor(outer.width(), outer.height());
    // The toolbar spans the client width at a fixed 29 px height.
    ui->ToolBar1->setGeometry(0, 0, ui->client->width(), 29);
    // Clamped at 0: with H = 300, the layout gives a grid height of -25, and the grid gets 0.
    ui->DBGrid1->resize(std::max(0, layout.gridWidth), std::max(0, layout.gridHeight));
    ui->DBGrid1->setColumnWidth(0, std::max(0, layout.nameColumnWidth));
    ui->DBGrid1->setColumnWidth(1, std::max(0, layout.nameColumnWidth));
    ui->DBGrid1->setColumnWidth(2, layout.priceColumnWidth);
    ui->DBGrid1->setColumnWidth(3, layout.timeColumnWidth);
    // The picture and memo keep their x position; only their top follows the window height.
    ui->DBImage1->move(ui->DBImage1->x(), layout.pictureTop);
    ui->DBMemo1->move(ui->DBMemo1->x(), layout.pictureTop);
    for (QLabel* panel : StatusPanels) {
        panel->setFixedWidth(std::max(0, layout.panelWidth));
    }
    // A taller grid scrolls back as far as it can; a shorter one would leave the current
    // dish below its edge.
    if (DataSource1) {
        DataSource1->showCurrentRow();
    }
}

bool TForm1::FormCloseQuery() {
    return ui::yesNo(QStringLiteral("Орвелин мәліметтер қоры"),
                     QStringLiteral("Программадан шығасыз ба?"));
}

void TForm1::DataSource1DataChange() {
    store::DishDetails details;
    // When the list is closed or has no current row, default details clear the memo and the
    // picture.
    if (Query1->isOpen() && Query1->currentRow() >= 0) {
        details = store::readDishDetails(Query1->dataFolder(),
                                         Query1->fieldByName(QStringLiteral("Code")).value());
    }
    ui->DBMemo1->setPlainText(forms::shownDescription(details.description));
    ui->DBImage1->showPicture(resources::pictures::pictureFromBytes(details.picture));
}

void TForm1::RadioButton1Click() {
    setStatus(2, QStringLiteral("Таңдау өрісі: аты бойынша"));
}

void TForm1::RadioButton2Click() {
    setStatus(2, QStringLiteral("Таңдау өрісі: бағасы бойынша"));
}

void TForm1::RadioButton3Click() {
    setStatus(2, QStringLiteral("Таңдау өрісі: жасы бойынша"));
}

void TForm1::BitBtn1Click() {
    // RadioButton1 searches by name and RadioButton2 by price; anything else searches by time.
    const rules::SearchField field = ui->RadioButton1->isChecked()   ? rules::SearchField::Name
                                     : ui->RadioButton2->isChecked() ? rules::SearchField::Price
                                                                     : rules::SearchField::Time;
    const std::optional<store::DishSearch> search = rules::readSearch(field, ui->Edit1->text());
    if (!search) {
        ui::information(kEnterTextFirst);
        return;
    }
    // A refused search keeps the list closed, and every sort repeats the refusal, until the
    // next search or reload replaces it.
    store::DishList list = dishList_;
    list.search = *search;
    showDishList(list);
    // Read after showDishList, so this is the number found. It goes to both the message box and
    // panel 1.
    const int found = Query1->recordCount();
    ui::information(QStringLiteral("Сіздің сұрауыңыз бойынша %1 нәтиже табылды !!!").arg(found));
    setStatus(1, QStringLiteral("Табылған нәтиже: %1").arg(found));
}

void TForm1::DBGrid1TitleClick(int column) {
    // Each title click flips the direction whatever the column. A click on column 0 and then one
    // on column 1 sorts column 1 the other way round from column 0. The current search is kept.
    sortDescending_ = !sortDescending_;
    store::DishList list = dishList_;
    list.sortColumn = column;
    list.descending = sortDescending_;
    showDishList(list);
}

void TForm1::showDishList(const store::DishList& list) {
    // The lines are built before anything changes. If building them throws, dishList_ and the
    // shown list stay as they were.
    const QList<store::Line> lines = store::dishListLines(list);  // a column past the grid's throws
    dishList_ = list;
    Query1->clearLines();
    Query1->addLines(lines);
    Query1->open();
}

void TForm1::DeleteClick() {
    // Gives the current dish's name, or nothing, in which case nothing is deleted.
    const std::optional<QString> name = rules::dishToDelete(*this);
    if (!name) {
        return;
    }
    // The dish asked about is named, so that a wrong current row shows before anything goes.
    const QString question = QStringLiteral("Таңдағаныңызды өшіресіз бе?\n%1 (коды %2)")
                                 .arg(*name, field(QStringLiteral("Code")).asString());
    if (!ui::confirm(question)) {
        return;
    }
    // After the delete, the callback reloads through FormShow, which also drops any search and
    // sort.
    rules::deleteDish(*Query1, *name, [this] { ui::guarded([this] { FormShow(); }); });
}

bool TForm1::hasDish() const {
    return Query1->isOpen() && Query1->currentRow() >= 0;
}

store::Field TForm1::field(const QString& name) const {
    return Query1->fieldByName(name);
}

QString TForm1::dataFolder() const {
    return Query1->dataFolder();
}

// Clears no lines, so the list opens again from the lines set by the last FormShow or
// showDishList.
void TForm1::reopenList() {
    Query1->close();
    Query1->open();
}

void TForm1::showDish(qint64 code) {
    // The dish list is held whole in memory: a walk over its codes costs a millisecond at
    // 100 000 dishes.
    const int column = Query1->fieldIndex(QStringLiteral("Code"));
    // A closed list, or one without a Code column, leaves the current row alone.
    if (!Query1->isOpen() || column < 0) {
        return;
    }
    // The first row whose non-null code matches becomes current. An unknown code changes nothing.
    for (int row = 0; row < Query1->recordCount(); ++row) {
        const QVariant value = Query1->value(row, column);
        if (!value.isNull() && value.toLongLong() == code) {
            Query1->setCurrentRow(row);
            return;
        }
    }
}

void TForm1::AddClick() {
    // Mode is set before the form's FormShow runs, so the form opens as Add or as Change.
    Form2->Mode = TForm2::InsertMode;
    ui::showModalIfReady(*Form2, [this] { return Form2->FormShow(); });
}

void TForm1::ChangeClick() {
    // Change needs a current dish; Add does not.
    if (!hasDish()) {
        ui::warning(QString::fromUtf8(rules::texts::NoDishToChange));
        return;
    }
    Form2->Mode = TForm2::EditMode;
    ui::showModalIfReady(*Form2, [this] { return Form2->FormShow(); });
}

void TForm1::TakeOrderClick() {
    ui::showModal(*Form3, [this] { return Form3->FormShow(); });
}

void TForm1::OrdersClick() {
    // This form's FormShow has no result, so the callback reports true itself.
    ui::showModal(*Form4, [this] {
        Form4->FormShow();
        return true;
    });
}

void TForm1::SummaryClick() {
    ui::showModal(*FormSummary, [this] {
        FormSummary->FormShow();
        return true;
    });
}

void TForm1::ImportClick() {
    ui::showModalIfReady(*FormImport, [this] { return FormImport->FormShow(); });
}

void TForm1::ExportClick() {
    // One name gives both files: <name>.csv with its pictures in <name>_pictures/, for the
    // import and any spreadsheet, and <name>.xlsx with the pictures in their rows.
    const QStringList files = forms::chooseSaveName(
        this, QStringLiteral("Мәзірді кестеге шығару"), QStringLiteral("CSV және XLSX (*.csv)"),
        [](const QString& chosen) {
            const QFileInfo info(chosen);
            const QString suffix = info.suffix().toLower();
            // The suffix is compared case-insensitively. menu.xlsx and MENU.CSV both give the base
            // menu and MENU. menu.txt is kept whole, giving menu.txt.csv and menu.txt.xlsx.
            // completeBaseName keeps inner dots, so a.b.csv gives a.b.
            const QString base = suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx")
                                     ? info.dir().filePath(info.completeBaseName())
                                     : chosen;
            return QStringList{base + QStringLiteral(".csv"), base + QStringLiteral(".xlsx")};
        });
    if (files.isEmpty()) {
        return;
    }
    const QString& csv = files[0];
    const QString& xlsx = files[1];
    const QString folder = store::dataFolder();
    {
        // Each progress box is closed at the end of its block, before the next one opens. If the
        // CSV export throws, the XLSX file and the final message are skipped.
        forms::ProgressBox progress(this, QStringLiteral("Мәзір CSV-ге жазылып жатыр..."));
        reports::exportMenuCsv(csv, folder, std::ref(progress));
    }
    {
        forms::ProgressBox progress(this, QStringLiteral("Мәзір XLSX-ке жазылып жатыр..."));
        reports::exportMenuXlsx(xlsx, folder, std::ref(progress));
    }
    ui::information(QStringLiteral("Мәзір жазылды: %1 (суреттері %2 бумасында) және %3.")
                        .arg(QDir::toNativeSeparators(csv), reports::pictureFolderFor(csv),
                             QDir::toNativeSeparators(xlsx)));
}

void TForm1::DayCloseClick() {
    ui::showModal(*FormDayClose, [this] {
        FormDayClose->FormShow();
        return true;
    });
}

void TForm1::AboutClick() {
    Form7->exec();
}

void TForm1::SaveClick() {
    // Always ".html" after the name as chosen, even one that already ends in ".htm"; the
    // question is about that file, the one that will be written. No chooses again.
    const QStringList chosen = forms::chooseSaveName(
        this, QStringLiteral("Сақтау"), QStringLiteral("Web-парақ (*.htm)"),
        [](const QString& name) { return QStringList{name + QStringLiteral(".html")}; });
    if (chosen.isEmpty()) {
        return;
    }
    const QString& target = chosen.first();
    try {
        forms::ProgressBox progress(this, QStringLiteral("Нәтижелер жазылып жатыр..."));
        // The columns are written in the grid's order.
        reports::writeReport(reports::ReportKind::Saved, target, *Query1,
                             DataSource1->columnsInGridOrder(), store::programFolder(),
                             std::ref(progress));
    } catch (const reports::Stopped&) {
        // the file chosen stays as it was
    }
}

void TForm1::MenuReportClick() {
    const QString folder = store::programFolder();
    // The menu report always goes to the same path in the program folder, replacing the one
    // before.
    const QString path = reports::menuReportPath(folder);
    try {
        forms::ProgressBox progress(this, QStringLiteral("Меню жазылып жатыр..."));
        reports::writeReport(reports::ReportKind::Menu, path, *Query1,
                             DataSource1->columnsInGridOrder(), folder, std::ref(progress));
    } catch (const reports::Stopped&) {
        return;  // the report before it stays
    }
    // The report is opened only when it was written in full.
    forms::openReport(path, folder, QStringLiteral("libreoffice-writer"));
}

void TForm1::PrintClick() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // With no printer installed at all, the error comes before any dialog.
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("orvelin"));
    if (!ui::desktop().choosePrinter(this, printer)) {
        return;
    }
    // The text starts at the corner of what the chosen printer can print.
    reports::usePrintableArea(printer);
    try {
        forms::ProgressBox progress(this, QStringLiteral("Баспаға шығарылып жатыр..."));
        reports::printList(printer, *Query1, DataSource1->columnsInGridOrder(), std::ref(progress));
    } catch (const reports::Stopped&) {
        // the print job is cancelled
    }
}

namespace {

QString copyContents(const store::CopySummary& summary) {
    // Counts and dates follow the current locale. An invalid lastOrderDay means the copy has no
    // orders, and a fixed text shows instead of a date.
    return QStringLiteral("Тағамдар: %1\nТапсырыс жолдары: %2\nСоңғы тапсырыс күні: %3")
        .arg(QLocale().toString(summary.dishes), QLocale().toString(summary.orderLines),
             summary.lastOrderDay.isValid()
                 ? QLocale().toString(summary.lastOrderDay, store::shortDateFormat())
                 : QStringLiteral("тапсырыс жоқ"));
}

}  // namespace

void TForm1::BackupClick() {
    const QString title = QStringLiteral("Сақтық көшірме жасау");
    const QString folder = ui::desktop().chooseFolder(this, title);
    if (folder.isEmpty()) {
        return;
    }
    const QString base = store::databasePath(store::dataFolder());
    // The copy is named from the current time inside the chosen folder; mayReplace asks first if
    // that file already exists.
    const QString target =
        QDir(folder).filePath(rules::backups::madeNowName(QDateTime::currentDateTime()));
    if (!ui::mayReplace(target, title)) {
        return;
    }
    // Half of roomNeeded is required. With 300 MB needed by roomNeeded, 150 MB must be free. With
    // 100 MB free, the error shows 100.0 and 150.0, at 1048576 bytes per MB. A negative
    // bytesAvailable means the space is unknown, and the check is skipped.
    const qint64 needed = rules::backups::roomNeeded(base) / 2;
    if (const qint64 free = QStorageInfo(folder).bytesAvailable(); free >= 0 && free < needed) {
        throw AppError(QStringLiteral("Сақтық көшірме жасалмады: %1 бумасында %2 МБ бос орын бар, "
                                      "көшірмеге шамамен %3 МБ керек")
                           .arg(folder, QLocale().toString(double(free) / 1048576.0, 'f', 1),
                                QLocale().toString(double(needed) / 1048576.0, 'f', 1)));
    }
    store::CopySummary summary;
    {
        forms::ProgressBox progress(this, QStringLiteral("Сақтық көшірме жасалып жатыр..."));
        // The callback always returns true, so the copy is never stopped from here. The progress
        // box closes before the summary is shown.
        summary = store::copyBase(base, target, [&](int done, int total) {
            progress(done, total);
            return true;
        });
    }
    ui::information(QStringLiteral("Сақтық көшірме жасалды және тексерілді:\n%1\n\n%2")
                        .arg(QDir::toNativeSeparators(target), copyContents(summary)));
}

void TForm1::RestoreClick() {
    const QString title = QStringLiteral("Көшірмеден қалпына келтіру");
    // Refused while the daily copy is being made.
    if (DailyBackup1->isRunning()) {
        ui::warning(
            QStringLiteral("Бүгінгі сақтық көшірме әлі жасалып жатыр; ол біткен соң "
                           "қайталап көріңіз."));
        return;
    }
    const QString copy = ui::desktop().openFileIn(
        this, title, QStringLiteral("Базаның көшірмелері (*.db);;Барлық файлдар (*)"),
        rules::backups::folderIn(store::programFolder()));
    if (copy.isEmpty()) {
        return;
    }
    const QString base = store::databasePath(store::dataFolder());
    // The chosen copy is checked and summarised before the base is touched.
    const store::CopySummary summary = store::checkCopy(copy);
    const QString inUse =
        QStringLiteral(
            "База қалпына келтірілмеді: %1 базасын бағдарламаның басқа данасы ашып отыр. "
            "Бағдарламаның басқа терезелерін жауып, қайталап көріңіз; база өзгерген жоқ")
            .arg(base);
    // Thrown before the confirmation, so nothing has been closed yet.
    if (store::baseInUse(base)) {
        throw AppError(inUse);
    }
    const QDateTime made = QFileInfo(copy).lastModified();
    if (!ui::confirm(
            QStringLiteral("Көшірме: %1\nЖасалған уақыты: %2 %3\n\n%4\n\nБазадағы барлық "
                           "мәлімет осы көшірмедегімен алмастырылады; қазіргі база %5 файлында "
                           "сақталады. Қалпына келтіресіз бе?")
                .arg(QDir::toNativeSeparators(copy),
                     QLocale().toString(made.date(), store::shortDateFormat()),
                     QLocale().toString(made.time(), QStringLiteral("HH:mm")),
                     copyContents(summary), store::beforeRestorePath(base)))) {
        return;
    }
    // The program's own connection and lock go first; the list opens the restored base anew.
    Query1->close();
    store::forgetConnections();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the normal cursor whether restoreBase returns or throws.
        const auto arrow = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        store::restoreBase(copy, base);
    } catch (...) {
        // Reopens the list after a failed restore. It is guarded so that a second failure here
        // does not hide the first, which is rethrown.
        ui::guarded([this] { FormShow(); });
        throw;
    }
    // Reopens the list on the restored base, which also drops any search and sort.
    FormShow();
    ui::information(QStringLiteral("База көшірмеден қалпына келтірілді. Алдыңғы база %1 "
                                   "файлында сақталды.")
                        .arg(store::beforeRestorePath(base)));
}
