/*
 * Implements ui::Desktop, the program's single way to show messages, ask yes/no questions, choose
 * files, folders and printers, and open documents. desktop() returns a replacement installed with
 * setDesktop or, if none is installed, a SystemDesktop built once that uses Qt's non-native
 * dialogs and xdg-open. The picture chooser adds a preview pane to a QFileDialog and remembers the
 * last folder used during the run. keepDialogSettingsForThisRunOnly sends user-scope QSettings to
 * a temporary folder, so dialogs do not keep state from one run to the next.
 */
#include "ui/desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>

#include "ui/fixedwindow.h"
#include "ui/messages.h"

namespace ui {

// An empty start folder leaves the dialog to choose its own.
QString Desktop::openFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

namespace {

// The folder of the last picture chosen in this run; the user's pictures before that.
QString& pictureFolder() {
    // Built once, on first use. If the user's Pictures folder does not exist, home is used.
    static QString folder = [] {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return QDir(pictures).exists() ? pictures : QDir::homePath();
    }();
    return folder;
}

// A small upright picture of a file for the chooser's preview, or none. Only a regular file
// is read (a named pipe would hold the dialog), and a large photo is decoded small.
QPixmap previewOf(const QString& path, const QSize& room) {
    if (!QFileInfo(path).isFile()) {
        return QPixmap();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // reader.size() is the stored size. When the file says it should be turned a quarter turn,
    // width and height are swapped to get the upright size.
    QSize size = reader.size();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        size.transpose();
    }
    // An invalid size, such as from an unreadable header, leaves the image to decode at full size.
    if (size.isValid() && (size.width() > room.width() || size.height() > room.height())) {
        QSize scaled = size.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // setScaledSize applies before the turn, so the upright fit is swapped back. For example,
        // stored 4000×3000 shown upright is 3000×4000; that fits a 200×200 room as 150×200, so
        // 200×150 is decoded.
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
            scaled.transpose();
        }
        reader.setScaledSize(scaled);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return QPixmap();
    }
    // Scales again in case the reader ignored the size it was asked for. boundedTo keeps a small
    // picture from being enlarged.
    return QPixmap::fromImage(
        image.scaled(room.boundedTo(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A picture chooser with a preview of the selected file beside the file list, wide enough
// for every column of the list.
QString choosePictureWithPreview(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilter(filter);
    dialog.setDirectory(pictureFolder());
    // Owned by the dialog and deleted with it.
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // This relies on the non-native dialog using a grid layout. The preview goes into a new
        // column on the right, spanning every row below the first.
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    }
    // "treeView" is the object name of the list in Qt's own dialog. If it is not found, the column
    // widths stay as they are.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < list->header()->count(); ++column) {
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    dialog.resize(900, 520);
    // The preview is the context object, so the connection ends when the label is destroyed.
    QObject::connect(
        &dialog, &QFileDialog::currentChanged, preview,
        [preview](const QString& path) { preview->setPixmap(previewOf(path, preview->size())); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    QString chosen = dialog.selectedFiles().first();
    // Only an accepted choice moves the start folder of the next chooser.
    pictureFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

// Message boxes are fixed dialogs too, and wide enough that the window manager shows their
// caption whole beside its buttons.
void prepareBox(QMessageBox& box) {
    makeFixedWindow(box);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // The title bar's own font is the window manager's; leave room for a wider one, the
    // window's icon and three buttons.
    const int captionWidth =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // An empty bottom row spanning all columns, which forces at least this width and adds no
        // height.
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

class SystemDesktop : public Desktop {
public:
    void message(MessageKind kind, const QString& caption, const QString& text) override {
        const QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                                       : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                        : QMessageBox::Critical;
        // The parent is whatever window is active, and may be null.
        QMessageBox box(icon, caption, text, QMessageBox::Ok, activeWindow());
        prepareBox(box);
        box.exec();
    }

    bool ask(Question kind, const QString& caption, const QString& text) override {
        const QMessageBox::Icon icon = kind == Question::Confirm   ? QMessageBox::Question
                                       : kind == Question::Replace ? QMessageBox::Warning
                                                                   : QMessageBox::NoIcon;
        QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, activeWindow());
        // For Replace the default is No, so pressing Enter does not replace anything. Escape
        // answers No for every kind of question.
        box.setDefaultButton(kind == Question::Replace ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        prepareBox(box);
        return box.exec() == QMessageBox::Yes;
    }

    QString openPictureName(QWidget* parent, const QString& filter) override {
        return choosePictureWithPreview(parent, filter);
    }

    QString saveFileName(QWidget* parent, const QString& title, const QString& filter) override {
        // The dialog itself never asks about overwriting an existing file.
        return QFileDialog::getSaveFileName(
            parent, title, QString(), filter, nullptr,
            QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    }

    bool choosePrinter(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
        // The list is printed whole: the dialog's page range has nothing to choose from, so
        // it is not offered (the toolkit shows it whatever the options say).
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* range = dialog.findChild<QGroupBox*>(QStringLiteral("gbPrintRange"))) {
                range->hide();
            }
        });
        return dialog.exec() == QDialog::Accepted;
    }

    void openDocument(const QString& path, const QString& workingFolder,
                      const std::function<void(const QString&)>& cannotOpen) override {
        // Parented to the application rather than the caller, so it survives the caller's window.
        // Each ending handler deletes it with deleteLater.
        auto* opener = new QProcess(QCoreApplication::instance());
        opener->setProgram(QStringLiteral("xdg-open"));
        opener->setArguments({path});
        opener->setWorkingDirectory(workingFolder);
        opener->setStandardInputFile(QProcess::nullDevice());
        opener->setStandardOutputFile(QProcess::nullDevice());
        // xdg-open's complaint goes to a file, not a pipe: an application it runs in the
        // foreground inherits the same stderr and may outlive this program.
        auto* complaint = new QTemporaryFile(opener);
        if (complaint->open()) {
            opener->setStandardErrorFile(complaint->fileName());
        }
        QObject::connect(
            opener, &QProcess::finished, opener,
            [opener, complaint, cannotOpen](int code, QProcess::ExitStatus status) {
                // deleteLater waits for the event loop, so the complaint file can still be read in
                // the rest of this handler.
                opener->deleteLater();
                if (status == QProcess::NormalExit && code == 0) {
                    return;
                }
                // Its verdict is the last line; the lines before are the programs it tried.
                const QStringList lines = QString::fromLocal8Bit(complaint->readAll())
                                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                // Example: if xdg-open printed the programs it tried and then a final error line,
                // only that final line is reported.
                QString reason = lines.isEmpty() ? QString() : lines.last().trimmed();
                if (reason.isEmpty()) {
                    reason =
                        status == QProcess::NormalExit
                            ? QStringLiteral("xdg-open exited with code %1").arg(code)
                            : QStringLiteral("xdg-open stopped: %1").arg(opener->errorString());
                }
                cannotOpen(reason);
            });
        QObject::connect(
            opener, &QProcess::errorOccurred, opener,
            [opener, cannotOpen](QProcess::ProcessError error) {
                // After other errors the process still emits finished, and that handler reports
                // them. FailedToStart is followed by no finished signal, so it is reported here.
                if (error != QProcess::FailedToStart) {
                    return;  // finished says how it ended
                }
                opener->deleteLater();
                cannotOpen(
                    QStringLiteral("xdg-open could not be started: %1").arg(opener->errorString()));
            });
        opener->start();
    }

    QString chooseFolder(QWidget* parent, const QString& title) override {
        return QFileDialog::getExistingDirectory(
            parent, title, QDir::homePath(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }

    QString openFileIn(QWidget* parent, const QString& title, const QString& filter,
                       const QString& folder) override {
        return QFileDialog::getOpenFileName(parent, title, folder, filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    }

private:
    // May be null when no window of the program is active; the box then has no parent.
    static QWidget* activeWindow() { return QApplication::activeWindow(); }
};

// Returned by reference so setDesktop can write the same pointer that desktop() reads.
Desktop*& installed() {
    static Desktop* current = nullptr;
    return current;
}

}  // namespace

// The pointer is read on every call, so setDesktop takes effect at once. setDesktop(nullptr)
// brings back the system desktop.
Desktop& desktop() {
    static SystemDesktop system;
    Desktop* current = installed();
    return current ? *current : system;
}

void setDesktop(Desktop* replacement) {
    installed() = replacement;
}

void keepDialogSettingsForThisRunOnly() {
    // Static, so the folder lasts until the program exits and is removed then. If it could not be
    // created, the settings paths stay as they were.
    static QTemporaryDir folder;
    if (folder.isValid()) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, folder.path());
        }
    }
}

}  // namespace ui
