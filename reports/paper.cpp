/*
 * Lays out a PaperDoc of styled rows, plus an optional bar chart, for a receipt roll, a printed
 * sheet or an on-screen preview image. layOut is the routine all three share. It fits a base font
 * to a character count and sizes right-aligned number columns across all rows. It then walks the
 * rows, placing each name beside or above its numbers, calls newPage when the next row would pass
 * the area's bottom, and returns the height used. printDoc chooses roll or sheet from the paper
 * width and draws straight to the printer, while previewDoc runs layOut twice, once to measure and
 * once to draw. PaperChoice remembers a printer and page size so that a later change of printer
 * can take that printer's own paper.
 */
#include "reports/paper.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "reports/printlist.h"
#include "store/error.h"

namespace reports {

namespace {

// Breaks inside a word as well as between words, for a name with a word wider than its room.
constexpr auto kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// The font a row is drawn in, from the document's base font.
QFont styled(const QFont& base, PaperRow::Style style) {
    // Title rows are a quarter larger and bold; headings and bold rows are bold at the base size;
    // every other style keeps the base font.
    QFont font = base;
    if (style == PaperRow::Title) {
        font.setPointSizeF(base.pointSizeF() * 1.25);
        font.setBold(true);
    } else if (style == PaperRow::Heading || style == PaperRow::Bold) {
        font.setBold(true);
    }
    return font;
}

// A base font whose average character fills width / chars.
QFont fitted(QFont font, QPaintDevice* device, int width, int chars) {
    // With no character count (a sheet), the font stays as the painter has it.
    if (chars <= 0) {
        return font;
    }
    font.setPointSizeF(10);
    // The width of typical text of the report, letters and digits, per character.
    const QString sample = QStringLiteral("Сомасы 1234567890 Қазақ тағамдары әғқңөұүһі");
    const double perChar =
        QFontMetricsF(font, device).horizontalAdvance(sample) / static_cast<double>(sample.size());
    // Scales the 10-point size so that chars average characters span the width; for example, width
    // 400, chars 32 and 10 units per character at 10 points give 10 × 400 / 320 = 12.5 points.
    font.setPointSizeF(10.0 * static_cast<double>(width) / (perChar * static_cast<double>(chars)));
    return font;
}

}  // namespace

// Characters per line on a roll: up to 65 mm gives 32, up to 100 mm gives 42, and anything wider
// gives 0, which the callers take to mean a sheet.
int rollCharacters(double paperWidthMillimetres) {
    if (paperWidthMillimetres <= 65.0) {
        return 32;
    }
    return paperWidthMillimetres <= 100.0 ? 42 : 0;
}

// Returns the height used on the last page in device units, rounded up. With drawAll off it only
// measures; with a clip it stops at the first row that starts below the clip.
int layOut(QPainter& painter, const PaperDoc& doc, const QRect& area, int chars,
           const std::function<void()>& newPage, bool drawAll, const QRect* clip) {
    // Every style's font is derived from this base, which is fitted to chars across the area.
    const QFont base = fitted(painter.font(), painter.device(), area.width(), chars);
    const QFontMetricsF metrics(base, painter.device());
    const double gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 1.5;
    // The numbers' columns, counted from the right: each as wide as its widest number. Digits
    // are about equally wide, so of the plain rows only the longest texts are measured; the
    // headings' titles always are.
    std::vector<qsizetype> longest;
    // First pass: the character count of the longest number in each column. Columns are counted
    // from the right, so a row with fewer numbers lines up with the last columns.
    for (const PaperRow& row : doc.rows) {
        for (qsizetype i = 0; i < row.numbers.size(); ++i) {
            const auto fromRight = static_cast<std::size_t>(row.numbers.size() - 1 - i);
            if (longest.size() <= fromRight) {
                longest.resize(fromRight + 1, 0);
            }
            longest[fromRight] = std::max(longest[fromRight], row.numbers[i].size());
        }
    }
    std::vector<double> widths(longest.size(), 0);
    for (const PaperRow& row : doc.rows) {
        const bool plainRow = row.style == PaperRow::Line;
        for (qsizetype i = 0; i < row.numbers.size(); ++i) {
            const auto fromRight = static_cast<std::size_t>(row.numbers.size() - 1 - i);
            // A plain row's number more than one character shorter than its column's longest
            // cannot set the width, so it is not measured. With a longest of 7, a 5-character
            // number is skipped and a 6-character one is measured.
            if (plainRow && row.numbers[i].size() + 1 < longest[fromRight]) {
                continue;
            }
            const QFontMetricsF m(styled(base, row.style), painter.device());
            widths[fromRight] = std::max(widths[fromRight], m.horizontalAdvance(row.numbers[i]));
        }
    }
    double y = area.top();
    const double bottom = area.bottom();
    // Starts a new page when the next height would pass the bottom, unless y is already at the
    // top, so a row taller than a page is drawn once instead of breaking pages without end.
    auto room = [&](double height) {
        if (y + height > bottom && y > area.top()) {
            newPage();
            y = area.top();
        }
    };
    const double left = area.left();
    const double width = area.width();
    // Each style's font and measures, made once.
    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> measures;
    // One font and one set of metrics per style, from Title to Note, made once and looked up below
    // by the style's value.
    for (int style = PaperRow::Title; style <= PaperRow::Note; ++style) {
        fonts.push_back(styled(base, static_cast<PaperRow::Style>(style)));
        measures.emplace_back(fonts.back(), painter.device());
    }
    for (const PaperRow& row : doc.rows) {
        const QFont& font = fonts[static_cast<std::size_t>(row.style)];
        const QFontMetricsF& m = measures[static_cast<std::size_t>(row.style)];
        const double line = m.height();
        // Rows go from top to bottom, so once y is past the clip nothing later can show; the
        // returned height is then only what has been reached so far.
        if (drawAll && clip != nullptr && y > clip->bottom()) {
            return static_cast<int>(std::ceil(y - area.top()));  // the rest is out of sight
        }
        // Drawn unless a clip leaves the row out (a row is at most a few lines high).
        const bool draw = drawAll && (clip == nullptr ||
                                      (y + 6 * line >= clip->top() && y - line <= clip->bottom()));
        if (draw) {
            painter.setFont(font);
        }
        // A rule takes 0.6 of a line and is drawn across the full width at its middle, with a pen
        // at least one unit wide.
        if (row.style == PaperRow::Rule) {
            room(line * 0.6);
            if (draw) {
                QPen pen(Qt::black);
                pen.setWidthF(std::max(1.0, line / 14));
                painter.setPen(pen);
                painter.drawLine(QPointF(left, y + line * 0.3),
                                 QPointF(left + width, y + line * 0.3));
            }
            y += line * 0.6;
            continue;
        }
        if (row.style == PaperRow::Heading) {
            // Headings get 0.4 of a line of space above them.
            y += line * 0.4;
        }
        double numbersWidth = 0;
        // A row with n numbers fills the rightmost n columns, so its numbers' room is the sum of
        // the first n widths counted from the right, each with a gap.
        for (qsizetype i = 0; i < row.numbers.size(); ++i) {
            numbersWidth += widths[static_cast<std::size_t>(i)] + gap;
        }
        // The name beside the numbers; where they leave it too little room, on lines of its
        // own above them. A heading stands beside its numbers only on one line; a name is
        // wrapped beside them only between words.
        auto wordsFit = [&](double across) {
            for (const QString& word : row.name.split(QLatin1Char(' '))) {
                if (m.horizontalAdvance(word) > across) {
                    return false;
                }
            }
            return true;
        };
        const double besideWidth = width - numbersWidth;
        // Most names take one line beside their numbers: measured once, drawn at a point.
        const double nameAdvance = m.horizontalAdvance(row.name);
        // Take a width of 300. Numbers taking 120 leave 180, above the 105 that 35% requires, so a
        // 150-wide name sits on one line. Numbers taking 220 leave 80, so the name goes on
        // full-width lines above them. A title is never drawn at a point, because it is centred.
        const bool oneLine = besideWidth >= width * 0.35 && nameAdvance <= besideWidth &&
                             row.style != PaperRow::Title;
        // Without numbers the name has the whole width; otherwise it wraps beside them only if
        // every word fits that room.
        const bool beside = oneLine || row.numbers.isEmpty() ||
                            (besideWidth >= width * 0.35 && row.style != PaperRow::Heading &&
                             wordsFit(besideWidth));
        const double nameWidth = beside ? besideWidth : width;
        // Breaking inside words is used only when some word is wider than the name's room.
        const int align = (row.style == PaperRow::Title ? Qt::AlignHCenter : Qt::AlignLeft) |
                          (oneLine || wordsFit(nameWidth) ? Qt::TextWordWrap : kWrap);
        const double nameHeight =
            row.name.isEmpty() ? 0
            : oneLine
                ? line
                : std::max(line,
                           m.boundingRect(QRectF(0, 0, nameWidth, 1e6), align, row.name).height());
        // Beside its numbers a row is as tall as its name, at least one line; above them, it is
        // the name's height plus one line for the numbers.
        const double height =
            beside ? std::max(line, nameHeight) : nameHeight + (row.numbers.isEmpty() ? 0 : line);
        room(height);
        if (draw) {
            painter.setPen(Qt::black);
            if (oneLine) {
                painter.drawText(QPointF(left, y + m.ascent()), row.name);
            } else if (!row.name.isEmpty()) {
                painter.drawText(QRectF(left, y, nameWidth, nameHeight), align, row.name);
            }
            // The numbers on the name's last line, or on a line under it, right-aligned.
            const double numbersTop =
                beside ? y + std::max(line, nameHeight) - line : y + nameHeight;
            double right = left + width;
            // Drawn from the rightmost number leftwards, each right-aligned in its column,
            // stepping left by that column's width and a gap.
            for (qsizetype i = row.numbers.size() - 1; i >= 0; --i) {
                const double w = widths[static_cast<std::size_t>(row.numbers.size() - 1 - i)];
                painter.drawText(
                    QPointF(right - m.horizontalAdvance(row.numbers[i]), numbersTop + m.ascent()),
                    row.numbers[i]);
                right -= w + gap;
            }
        }
        y += height;
    }
    const bool draw = drawAll;
    // The bar chart follows the rows in the base font, half a line below them; the clip is not
    // applied to it.
    if (!doc.bars.isEmpty()) {
        painter.setFont(base);
        const double line = metrics.height();
        y += line * 0.5;
        if (!doc.barsTitle.isEmpty()) {
            room(line);
            if (draw) {
                QFont bold = base;
                bold.setBold(true);
                painter.setFont(bold);
                painter.drawText(QRectF(left, y, width, line), Qt::AlignLeft, doc.barsTitle);
                painter.setFont(base);
            }
            y += line;
        }
        double top = 0;
        double valueWidth = 0;
        for (const PaperBar& bar : doc.bars) {
            // The largest value sets the full bar length; top starts at 0, so when no value is
            // positive every bar has zero length.
            top = std::max(top, bar.value);
        }
        QLocale locale;
        auto valueText = [&](double v) { return locale.toString(v, 'f', 0); };
        for (const PaperBar& bar : doc.bars) {
            valueWidth = std::max(valueWidth, metrics.horizontalAdvance(valueText(bar.value)));
        }
        // Labels take 35% of the width and are cut with an ellipsis. The bars get what is left
        // after the widest value and two gaps, at least one unit.
        const double labelWidth = width * 0.35;
        const double barRoom = std::max(1.0, width - labelWidth - valueWidth - 2 * gap);
        for (const PaperBar& bar : doc.bars) {
            room(line);
            if (draw) {
                painter.setPen(Qt::black);
                painter.drawText(QRectF(left, y, labelWidth - gap, line),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(bar.label, Qt::ElideRight, labelWidth - gap));
                // Length is in proportion to the largest value, with negatives drawn as zero; with
                // top 200 and 160 units of room, a value of 50 gives 40.
                const double length = top > 0 ? barRoom * std::max(0.0, bar.value) / top : 0;
                painter.fillRect(QRectF(left + labelWidth, y + line * 0.15, length, line * 0.7),
                                 QColor(110, 150, 110));
                painter.drawText(QRectF(left + labelWidth + length + gap, y, valueWidth, line),
                                 Qt::AlignLeft | Qt::AlignVCenter, valueText(bar.value));
            }
            y += line;
        }
    }
    return static_cast<int>(std::ceil(y - area.top()));
}

void printDoc(QPrinter& printer, const PaperDoc& doc) {
    usePrintableArea(printer);
    // The full page width, margins included, decides between roll and sheet.
    const double paperWidth = printer.pageLayout().fullRect(QPageLayout::Millimeter).width();
    const int chars = rollCharacters(paperWidth);
    if (chars == 0) {
        // A sheet: margins of 15 mm, or what the printer cannot print where that is more.
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Point);
        const QMarginsF least = layout.minimumMargins();
        // 15 mm in points: 15 / 25.4 × 72 ≈ 42.5.
        const double margin = 15.0 / 25.4 * 72.0;
        layout.setMargins(QMarginsF(std::max(margin, least.left()), std::max(margin, least.top()),
                                    std::max(margin, least.right()),
                                    std::max(margin, least.bottom())));
        printer.setPageLayout(layout);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw AppError(QStringLiteral("Принтер баспа тапсырмасын бастай алмады"));
    }
    // A sheet prints at 10 points; on a roll, layOut fits the font to the character count instead.
    if (chars == 0) {
        QFont font = painter.font();
        font.setPointSizeF(10);
        painter.setFont(font);
    }
    // The printer's page in device units, so layOut breaks pages at its bottom.
    const QRect area(0, 0, printer.width(), printer.height());
    layOut(painter, doc, area, chars, [&] { printer.newPage(); });
    if (!painter.end()) {
        throw AppError(QStringLiteral("Баспа тапсырмасы аяқталмады"));
    }
}

// Remembers the printer and the page size in use when constructed.
PaperChoice::PaperChoice(const QPrinter& printer)
    : printerName_(printer.printerName()), pageSizeId_(printer.pageLayout().pageSize().key()) {}

void PaperChoice::follow(QPrinter& printer) const {
    // Nothing changes for the same printer, or when the page size differs from the remembered one,
    // meaning it was chosen since. Only a different printer still on the old size takes its own
    // default size.
    if (printer.printerName() == printerName_ ||
        printer.pageLayout().pageSize().key() != pageSizeId_) {
        return;
    }
    const QPrinterInfo chosen(printer);
    const QPageSize own = chosen.defaultPageSize();
    if (own.isValid()) {
        printer.setPageSize(own);
    }
}

// The same width previewDoc gives its image, so a view can be sized before the image is made.
int previewWidth(int chars, const QFont& font) {
    return static_cast<int>(QFontMetricsF(font).averageCharWidth() * (chars + 2) * 1.1);
}

QImage previewDoc(const PaperDoc& doc, int chars, const QFont& font) {
    // As wide as that many characters of the screen's font, with a margin of one.
    const QFontMetricsF metrics(font);
    // The width of chars + 2 average characters, widened by a tenth; for example, 7-unit
    // characters and 32 chars give 7 × 34 × 1.1 ≈ 261.
    const int width = static_cast<int>(metrics.averageCharWidth() * (chars + 2) * 1.1);
    const int margin = static_cast<int>(metrics.averageCharWidth() * 1.1);
    // A one-pixel image gives a painter with the same font metrics, for a pass that measures
    // without drawing.
    QImage measure(1, 1, QImage::Format_RGB32);
    int height = 0;
    {
        QPainter painter(&measure);
        painter.setFont(font);
        // A height of 2^24 puts the bottom beyond any realistic document, so the empty newPage is
        // not reached and the whole document counts as one page.
        height = layOut(
            painter, doc, QRect(margin, margin, width - 2 * margin, 1 << 24), chars, [] {}, false);
    }
    // The measured height plus a margin above and below.
    QImage image(width, height + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    // The second pass lays out the same rows on the real image and draws them.
    layOut(painter, doc, QRect(margin, margin, width - 2 * margin, 1 << 24), chars, [] {});
    return image;
}

}  // namespace reports
