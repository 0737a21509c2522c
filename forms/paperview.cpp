/*
 * Shows a reports::PaperDoc as a paper roll chars wide, centred between dark margins. setDoc
 * copies the document and measures its height by laying it out on a one-pixel image, then sets the
 * minimum size from that height. paintEvent lays it out again through the same area(), passing the
 * exposed rectangle, so measuring and painting agree.
 */
#include "forms/paperview.h"

#include <QPaintEvent>
#include <QPainter>

#include "reports/paper.h"

namespace forms {

PaperView::PaperView(QWidget* parent)
    : QWidget(parent), doc_(std::make_unique<reports::PaperDoc>()) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

PaperView::~PaperView() = default;

// The margin is one average character. The height of 1 << 24 leaves the layout all the length it
// needs. For example, a 600-pixel widget with 400-pixel paper starts the text at 100 plus the
// margin.
QRect PaperView::area() const {
    const int margin = fontMetrics().averageCharWidth();
    const int paper = reports::previewWidth(chars_, font());
    const int left = std::max(0, (width() - paper) / 2) + margin;
    return {left, margin, paper - 2 * margin, 1 << 24};
}

void PaperView::setDoc(const reports::PaperDoc& doc, int chars) {
    *doc_ = doc;
    chars_ = chars;
    // A painter on a one-pixel image, with the widget's font, measures without any visible
    // surface.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    painter.setFont(font());
    // This is the same call as paintEvent's, with false and no clip. Its answer plus a margin
    // above and below is the widget's height.
    height_ = reports::layOut(
                  painter, *doc_, area(), chars_, [] {}, false) +
              2 * fontMetrics().averageCharWidth();
    setMinimumSize(reports::previewWidth(chars_, font()), height_);
    updateGeometry();
    update();
}

QSize PaperView::sizeHint() const {
    return {reports::previewWidth(chars_, font()), height_};
}

void PaperView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int paper = reports::previewWidth(chars_, font());
    const int left = std::max(0, (width() - paper) / 2);
    // The dark strips fill either side of the paper.
    painter.fillRect(0, 0, left, height(), palette().dark());
    painter.fillRect(left + paper, 0, width() - left - paper, height(), palette().dark());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    const QRect clip = event->rect();
    // The exposed rectangle is passed so only the rows in view are drawn.
    reports::layOut(
        painter, *doc_, area(), chars_, [] {}, true, &clip);
}

}  // namespace forms
