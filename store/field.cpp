/*
 * Turns stored values into the text the user sees and reads ISO dates and integer text back.
 * plainText chooses a form by the value's type. dateFieldText and Field::asString both go through
 * plainText, and asInteger falls back to toInteger on that same text.
 */
#include "store/field.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "store/error.h"

namespace store {

QString shortDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // The test is needed because replace changes every "yy": a format that already holds "yyyy"
    // would otherwise become "yyyyyyyy".
    if (!format.contains(QStringLiteral("yyyy"))) {
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    return format;
}

QString plainText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return QString();
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(value.toLongLong());
        case QMetaType::Double: {
            // Whole prices and sums, most of them, read as whole numbers: the same text, and
            // a report of millions of orders is not spent on rounding them.
            const double number = value.toDouble();
            // Only non-negative whole values below 1e15 print as integers. The signbit test sends
            // -0.0 to the locale path. Example: 250.0 gives "250", while -3.0 and 2.5 are
            // formatted by the locale.
            if (number >= 0 && number < 1e15 && number == std::trunc(number) &&
                !std::signbit(number)) {
                return QString::number(static_cast<qint64>(number));
            }
            // 15 significant digits hide the binary noise of sums: 0.1 + 0.2 is "0,3".
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            return locale.toString(value.toDouble(), 'g', 15);
        }
        case QMetaType::QDate:
            return QLocale().toString(value.toDate(), shortDateFormat());
        default:
            // Strings and other types give their own text, and a null value of any such type gives
            // empty text.
            return value.isNull() ? QString() : value.toString();
    }
}

QDate isoDate(const QString& text) {
    // Only the shape is checked here. QDate rejects out-of-range parts such as "2023-02-30" by
    // being invalid, so callers must test isValid.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return {};
    }
    for (qsizetype i = 0; i < 10; ++i) {
        if (i != 4 && i != 7 && (text[i] < u'0' || text[i] > u'9')) {
            return {};
        }
    }
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

QString dateFieldText(const QString& stored) {
    const QDate date = isoDate(stored);
    return date.isValid() ? plainText(date) : stored;
}

qint64 toInteger(const QString& text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    // Surrounding spaces are accepted, so " 42 " gives 42. The message quotes the text as it was
    // given, untrimmed.
    if (!ok || text.isEmpty()) {
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return number;
}

qint64 Field::asInteger() const {
    // Integer values are returned directly. Any other value is read back through its shown text,
    // so 3.0 gives "3" and then 3, while 2.5 is refused.
    if (value_.typeId() == QMetaType::LongLong || value_.typeId() == QMetaType::Int) {
        return value_.toLongLong();
    }
    return toInteger(asString());
}

}  // namespace store
