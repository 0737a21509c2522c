#pragma once

#include <QWidget>
#include <memory>

namespace reports {
struct PaperDoc;
}  // namespace reports

namespace forms {

// A printed report as a roll of that many characters shows it on the screen. Only the rows
// in view are drawn, so a day of thousands of dishes shows at once.
class PaperView : public QWidget {
    Q_OBJECT
public:
    explicit PaperView(QWidget* parent = nullptr);
    ~PaperView() override;
    void setDoc(const reports::PaperDoc& doc, int chars);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect area() const;

    std::unique_ptr<reports::PaperDoc> doc_;
    int chars_ = 42;
    int height_ = 0;
};

}  // namespace forms
