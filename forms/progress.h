#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace forms {

// A modal box that shows how far a long walk over a list has come. It appears only for
// lists of more than about 500 rows, and only once the work has taken shownAfter
// milliseconds (a count that ends at once shows none), and goes when it goes out of scope.
// Call it with (row, rows) as the walk moves on. Its "Бас тарту" (or Esc) stops the walk:
// the next call throws reports::Stopped, which the command catches after the writer has
// undone its work.
class ProgressBox {
public:
    ProgressBox(QWidget* parent, const QString& label, int shownAfter = 0);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    void operator()(int row, int rows);

    static constexpr int kShownAbove = 500;

private:
    QWidget* parent_;
    QString label_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceUpdate_;
    QElapsedTimer sinceStart_;
    int shownAfter_;
    int nextRow_ = 0;
};

}  // namespace forms
