/*
 * Keeps very long text out of the toolkit's layout by cutting it before it reaches a control.
 * shownPart does the cut. shownDescription adds a line giving the text's real length.
 * showForEditing shows the cut text in a line edit or memo, makes the control read-only and
 * returns the whole text for saving unchanged.
 */
#include "forms/longtext.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace forms {

namespace {

// The count in the user's locale, digit grouping included.
QString letters(qsizetype count) {
    return QLocale().toString(count);
}

QString tooLongToChange(qsizetype length) {
    return QStringLiteral(
               "Мәтін өте ұзын (%1 таңба): алғашқы %2 таңбасы ғана көрсетілген, оны "
               "бұл терезеде өзгертуге болмайды. Сақтағанда мәтін толық, өзгеріссіз "
               "қалады.")
        .arg(letters(length), letters(kShownLetters));
}

}  // namespace

// For example, with a limit of 1000 and a high surrogate at index 999, 999 characters are kept so
// the pair stays whole. A limit of 0 gives an empty string.
QString shownPart(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;
    }
    if (limit > 0 && text.at(limit - 1).isHighSurrogate()) {
        --limit;
    }
    return text.left(limit);
}

QString shownDescription(const QString& text) {
    if (text.size() <= kShownLetters) {
        return text;
    }
    return shownPart(text, kShownLetters) +
           QStringLiteral("…\n\n(Сипаттама өте ұзын: %1 таңбаның алғашқы %2 таңбасы көрсетілді.)")
               .arg(letters(text.size()), letters(kShownLetters));
}

// Exactly kShownLetters letters stays editable. For short text, setReadOnly(false) and the empty
// tooltip also undo a cut left from an earlier text in the same control. The cursor goes to 0 so
// the start is in view.
std::optional<QString> showForEditing(QLineEdit& edit, const QString& text) {
    const bool cut = text.size() > kShownLetters;
    edit.setText(shownPart(text, kShownLetters));
    edit.setReadOnly(cut);
    edit.setToolTip(cut ? tooLongToChange(text.size()) : QString());
    edit.setCursorPosition(0);
    return cut ? std::optional<QString>(text) : std::nullopt;
}

// Same rule as the line edit, without the cursor reset.
std::optional<QString> showForEditing(QPlainTextEdit& memo, const QString& text) {
    const bool cut = text.size() > kShownLetters;
    memo.setPlainText(shownPart(text, kShownLetters));
    memo.setReadOnly(cut);
    memo.setToolTip(cut ? tooLongToChange(text.size()) : QString());
    return cut ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace forms
