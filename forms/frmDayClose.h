#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "store/dayclose.h"

namespace Ui {
class TFormDayClose;
}  // namespace Ui

namespace reports {
struct PaperDoc;
}

// Closing a day ("Есеп" ▸ "Күнді жабу…"): the day report of the chosen day as it would be
// printed; "Жабу" numbers it, keeps it for good and prints it; "Қайта басу" prints the day's
// stored report again as a copy. The layout comes from frmDayClose.ui.
class TFormDayClose : public QDialog {
    Q_OBJECT
public:
    explicit TFormDayClose(QWidget* parent);
    ~TFormDayClose() override;

    void FormShow();               // today at first; reads the day
    void DateTimePicker1Change();  // another day
    void BitBtn1Click();           // "Жабу"
    void BitBtn2Click();           // "Қайта басу"

    // What the preview shows: the report the closing would store, and the day's last one.
    const store::DayReport& shown() const { return shown_; }
    const std::optional<store::DayReport>& earlier() const { return earlier_; }
    // Characters a line of the preview holds (as on an 80 mm roll).
    static constexpr int PreviewCharacters = 42;

private:
    void reload();
    void print(const reports::PaperDoc& doc, const QString& jobName);

    bool shownBefore_ = false;
    store::DayReport shown_;
    std::optional<store::DayReport> earlier_;
    std::unique_ptr<Ui::TFormDayClose> ui;
};
