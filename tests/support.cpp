/*
 * Provides a fake desktop and window helpers for tests. While a ScriptedDesktop exists it is the
 * program's desktop: it records every message, question and dialog, and answers from fields a test
 * sets beforehand. One-shot answers are cleared as they are taken. whileModal and Session share a
 * counter, so a Session whose awaited dialog never ran fails its test on destruction.
 */
#include "tests/support.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <utility>

#include "store/datafolder.h"

ScriptedDesktop::ScriptedDesktop() {
    ui::setDesktop(this);
}

ScriptedDesktop::~ScriptedDesktop() {
    ui::setDesktop(nullptr);
}

void ScriptedDesktop::message(ui::MessageKind kind, const QString& caption, const QString& text) {
    messages.append({kind, caption, text});
}

// The entry reads kind|caption|text, e.g. "confirm|Delete|Sure?". The prefix is picked from the
// array by the enum's integer value. Scripted answers are used front first, then answerRest for
// every later question.
bool ScriptedDesktop::ask(ui::Question kind, const QString& caption, const QString& text) {
    const char* const kinds[] = {"confirm|", "plain|", "replace|"};
    questions.append(QLatin1String(kinds[static_cast<int>(kind)]) + caption + QLatin1Char('|') +
                     text);
    return answers.isEmpty() ? answerRest : answers.takeFirst();
}

QString ScriptedDesktop::openPictureName(QWidget*, const QString& filter) {
    pictureFilter = filter;
    return pictureName;
}

QString ScriptedDesktop::openFileName(QWidget*, const QString&, const QString&) {
    // std::exchange hands out the answer and empties it, so only the next dialog gets it and later
    // ones get an empty name.
    return std::exchange(openName, QString());
}

QString ScriptedDesktop::saveFileName(QWidget*, const QString& title, const QString& filter) {
    saveTitle = title;
    saveFilter = filter;
    return std::exchange(saveName, QString());
}

// With no printerChoice set, no printer is chosen.
bool ScriptedDesktop::choosePrinter(QWidget*, QPrinter& printer) {
    return printerChoice ? printerChoice(printer) : false;
}

void ScriptedDesktop::openDocument(const QString& path, const QString& workingFolder,
                                   const std::function<void(const QString&)>& cannotOpen) {
    opened.append(path);
    openedFolder = workingFolder;
    // The path is recorded even when opening fails, and only then is cannotOpen called with the
    // reason.
    if (!openFailure.isEmpty()) {
        cannotOpen(openFailure);
    }
}

QString ScriptedDesktop::chooseFolder(QWidget*, const QString&) {
    return std::exchange(folderName, QString());
}

QString ScriptedDesktop::openFileIn(QWidget*, const QString&, const QString&,
                                    const QString& folder) {
    existingFolder = folder;
    return std::exchange(existingName, QString());
}

QStringList ScriptedDesktop::texts() const {
    QStringList all;
    for (const Message& m : messages) {
        all.append(m.text);
    }
    return all;
}

QList<QWidget*> controls(const QWidget& window, std::initializer_list<const char*> names) {
    QList<QWidget*> found;
    for (const char* name : names) {
        found.append(control<QWidget>(window, name));
    }
    return found;
}

// An empty folder leaves the program pointed where it is. Otherwise the connections held so far
// are dropped before the switch.
ProgramFolder::ProgramFolder(const QString& folder) {
    if (!folder.isEmpty()) {
        store::forgetConnections();
        store::setProgramFolder(folder);
    }
}

void Windows::show() {
    main.show();
    QApplication::setActiveWindow(&main);
    (void)QTest::qWaitForWindowExposed(&main);
}

QStringList Windows::gridColumn(int column) const {
    QStringList values;
    // Reads the DBGrid1 model's display text row by row, as the grid holds it now.
    const QAbstractItemModel* model = control<QTableView>(main, "DBGrid1")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        values.append(model->index(row, column).data().toString());
    }
    return values;
}

namespace {
// One count for the whole process: each whileModal adds one, and its timer takes one back when it
// runs.
int& pendingModalChecks() {
    static int pending = 0;
    return pending;
}
}  // namespace

Session::~Session() {
    // The count is reset to zero, so one missed dialog fails only the session it happened in.
    if (std::exchange(pendingModalChecks(), 0) != 0) {
        QTest::qFail("a dialog the test waited for never opened", __FILE__, __LINE__);
    }
}

void whileModal(QDialog& dialog, std::function<void()> check) {
    ++pendingModalChecks();
    // A zero-delay timer runs on the next event-loop pass, which for a modal dialog is inside its
    // exec. With the dialog as context, the timer is dropped if the dialog is destroyed first.
    // QVERIFY returns from the lambda on failure, and done(Rejected) lets exec return if check
    // left the dialog open.
    QTimer::singleShot(0, &dialog, [&dialog, check] {
        --pendingModalChecks();
        QVERIFY(dialog.isVisible());
        check();
        if (dialog.isVisible()) {
            dialog.done(QDialog::Rejected);
        }
    });
}
