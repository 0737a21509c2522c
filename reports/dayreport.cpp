/*
 * Builds the day report as a list of styled paper rows, and names a day's waiter, group or dish
 * rows. Numbers go through plainText and counts through QString::number; times show the locale's
 * short date and a 24-hour clock. When an earlier report of the day is given, its totals are
 * compared with this one's and the differences are printed with a sign.
 */
#include "reports/dayreport.h"

#include <QLocale>

#include "store/field.h"

namespace reports {

namespace {

QString number(double value) {
    return store::plainText(QVariant(value));
}

QString count(qint64 value) {
    return QString::number(value);
}

QString signedCount(qint64 value) {
    // Only positive values get a "+": 5 gives "+5", 0 gives "0", and -2 keeps its own "-2".
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

QString signedNumber(double value) {
    return value > 0 ? QStringLiteral("+") + number(value) : number(value);
}

QString timeText(const QDateTime& at) {
    // The date follows the user's locale and short date format; the time is always 24-hour, so
    // 14:05 prints as "14:05" whatever the locale.
    return QLocale().toString(at.date(), store::shortDateFormat()) + QLatin1Char(' ') +
           at.time().toString(QStringLiteral("HH:mm"));
}

}  // namespace

QString dayRowName(const store::DayRow& row, bool waiter) {
    // A non-zero deleted takes precedence over the key: the row is named by that number even if a
    // key is set.
    if (row.deleted != 0) {
        return QStringLiteral("(өшірілген тағам %1)").arg(row.deleted);
    }
    // An empty key gets a placeholder, worded for a waiter or for a group or dish according to the
    // flag.
    if (row.key.isEmpty()) {
        return waiter ? QStringLiteral("(аты-жөні жоқ)") : QStringLiteral("(тобы жоқ)");
    }
    return row.key;
}

PaperDoc dayReportDoc(const DayReportText& text) {
    const store::DayFigures& f = text.report.figures;
    PaperDoc doc;
    // Rows are appended in call order, which is their printed order; numbers default to none for
    // titles and headings.
    auto add = [&](PaperRow::Style style, const QString& name, const QStringList& numbers = {}) {
        doc.rows.append({style, name, numbers});
    };
    add(PaperRow::Title, QStringLiteral("Z-есеп №%1").arg(text.report.number));
    if (text.copy) {
        add(PaperRow::Title, QStringLiteral("КӨШІРМЕ"));
    }
    add(PaperRow::Line, QStringLiteral("Күні:"), {store::plainText(f.day)});
    add(PaperRow::Line, QStringLiteral("Жабылды:"),
        {text.closed ? timeText(text.report.closedAt) : QStringLiteral("әлі жабылған жоқ")});
    add(PaperRow::Rule, {});
    add(PaperRow::Heading, QStringLiteral("Жиыны"));
    add(PaperRow::Line, QStringLiteral("Тапсырыс жолдары"), {count(f.lines)});
    add(PaperRow::Line, QStringLiteral("Саны"), {count(f.quantity)});
    add(PaperRow::Bold, QStringLiteral("Сомасы"), {number(f.sum)});

    add(PaperRow::Heading, QStringLiteral("Даяшылар бойынша"),
        {QStringLiteral("Жол"), QStringLiteral("Сомасы")});
    for (const store::DayRow& row : f.waiters) {
        add(PaperRow::Line, dayRowName(row, true), {count(row.lines), number(row.sum)});
    }
    add(PaperRow::Heading, QStringLiteral("Топтар бойынша"),
        {QStringLiteral("Саны"), QStringLiteral("Сомасы")});
    for (const store::DayRow& row : f.groups) {
        add(PaperRow::Line, dayRowName(row, false), {count(row.quantity), number(row.sum)});
    }
    add(PaperRow::Heading, QStringLiteral("Тағамдар бойынша"),
        {QStringLiteral("Саны"), QStringLiteral("Сомасы")});
    for (const store::DayRow& row : f.dishes) {
        add(PaperRow::Line, dayRowName(row, false), {count(row.quantity), number(row.sum)});
    }
    add(PaperRow::Heading, QStringLiteral("Сторно"));
    // Voided lines are counted from the list itself, and their total comes from voidedSum.
    add(PaperRow::Line, QStringLiteral("Жолдар"), {count(f.voided.size())});
    add(PaperRow::Bold, QStringLiteral("Сомасы"), {number(f.voidedSum())});
    for (const store::VoidedRow& row : f.voided) {
        add(PaperRow::Line,
            row.dish.isEmpty() ? QStringLiteral("(тағам %1)").arg(row.code) : row.dish,
            {count(row.quantity), number(row.sum)});
        // Each voided line is followed by a note naming its waiter, time and reason.
        add(PaperRow::Note,
            QStringLiteral("  %1, %2: %3").arg(row.waiter, timeText(row.at), row.reason));
    }
    if (text.earlier != nullptr) {
        const store::DayFigures& e = text.earlier->figures;
        add(PaperRow::Rule, {});
        add(PaperRow::Heading, QStringLiteral("Бұл күн бұрын жабылған: Z-есеп №%1, %2")
                                   .arg(text.earlier->number)
                                   .arg(timeText(text.earlier->closedAt)));
        // Equality is judged on four totals alone: lines, quantity, sum and the number of voided
        // lines.
        if (e.lines == f.lines && e.quantity == f.quantity && e.sum == f.sum &&
            e.voided.size() == f.voided.size()) {
            add(PaperRow::Line, QStringLiteral("Содан бері өзгеріс жоқ"));
        } else {
            add(PaperRow::Line, QStringLiteral("Содан бергі өзгеріс:"));
            add(PaperRow::Line, QStringLiteral("Тапсырыс жолдары"),
                {signedCount(f.lines - e.lines)});
            add(PaperRow::Line, QStringLiteral("Саны"), {signedCount(f.quantity - e.quantity)});
            add(PaperRow::Line, QStringLiteral("Сомасы"), {signedNumber(f.sum - e.sum)});
            add(PaperRow::Line, QStringLiteral("Сторно жолдары"),
                {signedCount(f.voided.size() - e.voided.size())});
        }
    }
    // The closing rule ends every report, with or without the earlier part.
    add(PaperRow::Rule, {});
    return doc;
}

}  // namespace reports
