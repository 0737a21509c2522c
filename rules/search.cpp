/*
 * Turns the search box's text into the dish list's search. A name search passes the text through.
 * A price or time search is split by one pattern into an operator and a number, or else carries a
 * refusal.
 */
#include "rules/search.h"

#include <QRegularExpression>

namespace rules {

std::optional<store::DishSearch> readSearch(SearchField field, const QString& text) {
    using Field = store::DishSearch::Field;
    store::DishSearch search;
    if (field == SearchField::Name) {
        search.field = Field::Name;
        search.text = text;
        return search;
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    search.field = field == SearchField::Price ? Field::Price : Field::Time;
    // Capture 1 is the operator, with the two-letter ones tried first. Capture 2 is the number,
    // and its 18 whole digits keep it within qint64. For "<> 12,5" the search gets "<>" and 12.5.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(<=|>=|<>|<|>|=)?\s*([+-]?\d{1,18}(?:[.,]\d+)?)\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        search.refusal = QStringLiteral(
                             "'%1' бойынша іздеуге болмайды: сан жазыңыз, оның алдына <, >, "
                             "=, <=, >= не <> белгісін қоюға болады")
                             .arg(text);
        return search;
    }
    search.op = match.captured(1).isEmpty() ? QStringLiteral("=") : match.captured(1);
    QString number = match.captured(2);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.contains(QLatin1Char('.'))) {
        search.number = number.toDouble();
    } else {
        search.number = number.toLongLong();
    }
    return search;
}

}  // namespace rules
