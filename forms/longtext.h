#pragma once

#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace forms {

// The toolkit lays out a paragraph or a line whole, in a time that grows faster than its
// length when no space breaks it: one word of 100 000 letters held a window for seconds, one of
// 2 000 000 for minutes. Text beyond these lengths is shown cut (the stored text stays whole).
inline constexpr qsizetype kShownLetters = 10000;  // a memo or an edit
inline constexpr qsizetype kCellLetters = 1000;    // a grid's cell, wider than any column

// The first limit characters of text (one fewer where a pair of UTF-16 halves would be split),
// or text itself when it is not longer.
QString shownPart(const QString& text, qsizetype limit);

// A read-only memo's text: a long one cut, with a line saying so.
QString shownDescription(const QString& text);

// Shows a field's text in an edit or a memo for changing. A text too long to change there is
// shown cut and the control made read-only, its tooltip saying why; the whole text is then
// answered, for the caller to save unchanged. Otherwise the control is editable and nothing
// is answered.
std::optional<QString> showForEditing(QLineEdit& edit, const QString& text);
std::optional<QString> showForEditing(QPlainTextEdit& memo, const QString& text);

}  // namespace forms
