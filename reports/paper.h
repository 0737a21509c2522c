#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFont;
class QImage;
class QPainter;
class QPrinter;
class QRect;

namespace reports {

// A printed report as rows of text, laid out by the page it goes on: on a sheet (A4 and the
// like) in the printer's default font across the printable area; on a roll 80 or 58 mm wide
// as one narrow column, the font sized so that 42 (or 32) characters fill the paper's width.
// Every letter is drawn by Qt, so a raster receipt printer prints Kazakh as any other.
struct PaperRow {
    enum Style { Title, Heading, Line, Bold, Rule, Note };
    Style style = Line;
    QString name;         // left, wrapped where it does not fit
    QStringList numbers;  // right-aligned in columns, the last one at the right edge
};

struct PaperBar {
    QString label;
    double value = 0;
};

struct PaperDoc {
    QList<PaperRow> rows;
    QList<PaperBar> bars;  // a bar chart under the rows (the sales summary's)
    QString barsTitle;
};

// How many characters of the default font a line of the paper holds: 42 on a roll 80 mm
// wide, 32 on one 58 mm wide, 0 on anything wider (a sheet: the font's own size).
int rollCharacters(double paperWidthMillimetres);

// Draws the document into the area, from its top; at the area's bottom, newPage() gives the
// next page (then the same area is drawn on again). chars as rollCharacters() says. Answers
// the height used on the last page. With draw off, it only measures.
// Where given, only the rows that meet the clip are drawn (a preview paints what shows).
int layOut(QPainter& painter, const PaperDoc& doc, const QRect& area, int chars,
           const std::function<void()>& newPage, bool draw = true, const QRect* clip = nullptr);

// The width of a preview of that many characters of the font, and its margin.
int previewWidth(int chars, const QFont& font);

// Prints the document on the printer chosen (its printable area, the paper's width).
void printDoc(QPrinter& printer, const PaperDoc& doc);

// What the print dialog is given and what comes of it: a printer chosen in the dialog whose
// paper the user left as it was takes that printer's own paper (a receipt printer its roll),
// not the previous printer's sheet.
class PaperChoice {
public:
    explicit PaperChoice(const QPrinter& printer);
    void follow(QPrinter& printer) const;

private:
    QString printerName_;
    QString pageSizeId_;
};

// The document as a roll of that many characters would print it, as one picture for the
// screen (a preview).
QImage previewDoc(const PaperDoc& doc, int chars, const QFont& font);

}  // namespace reports
