/*
 * Reads whole numbers that are typed by hand or pasted, and words the message for a refused one.
 * readWholeNumber trims the text, takes one optional minus, and reads the digit groups while
 * checking their sizes. After that it accepts only a separator followed by zeros.
 * refusedNumberText joins the quoted label and text with the sentence for the fault.
 */
#include "rules/number.h"

namespace rules {

namespace {

bool isGroupSpace(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isMinus(QChar c) {
    return c == u'-' || c == QChar(0x2212);
}

}  // namespace

std::optional<qint64> readWholeNumber(const QString& text) {
    const QString typed = text.trimmed();
    qsizetype at = 0;
    const bool negative = at < typed.size() && isMinus(typed[at]);
    if (negative) {
        ++at;
    }
    // The whole part: a first group of digits, then groups of exactly three after a space;
    // without spaces, any number of digits.
    qint64 value = 0;
    qsizetype digits = 0;       // in the whole part
    qsizetype groupDigits = 0;  // in the group being read
    bool grouped = false;
    for (; at < typed.size(); ++at) {
        const QChar c = typed[at];
        // Only the ASCII digits 0-9 pass: the digits of other scripts are isDigit but lie above
        // '9'.
        if (c.isDigit() && c.unicode() <= u'9') {
            const int digit = c.unicode() - u'0';
            // Overflow is checked as each digit is added, so a text past the qint64 range is
            // refused instead of wrapping. A negative number is built from its positive value, so
            // the lowest qint64 cannot be read.
            if (__builtin_mul_overflow(value, 10, &value) ||
                __builtin_add_overflow(value, digit, &value)) {
                return std::nullopt;
            }
            ++digits;
            ++groupDigits;
            continue;
        }
        if (isGroupSpace(c)) {
            // A space closes the group before it. The first group may hold 1 to 3 digits and every
            // later group exactly 3, so "1 500" reads as 1500, while "1500 000" and two spaces in
            // a row are refused.
            const bool firstGroupOk = !grouped && groupDigits >= 1 && groupDigits <= 3;
            const bool laterGroupOk = grouped && groupDigits == 3;
            if (!firstGroupOk && !laterGroupOk) {
                return std::nullopt;
            }
            grouped = true;
            groupDigits = 0;
            continue;
        }
        break;
    }
    // A last group shorter than three digits is refused: "15 00" ends with a group of 2.
    if (digits == 0 || (grouped && groupDigits != 3)) {
        return std::nullopt;
    }
    if (at < typed.size()) {
        // Only a separator followed by zeros may follow the whole part.
        if (typed[at] != u',' && typed[at] != u'.') {
            return std::nullopt;
        }
        const QString fraction = typed.mid(at + 1);
        // An empty fraction ("1500,") is refused here as well.
        if (fraction.isEmpty() || fraction.size() == 3) {
            return std::nullopt;
        }
        for (const QChar c : fraction) {
            if (c != u'0') {
                return std::nullopt;
            }
        }
    }
    return negative ? -value : value;
}

QString refusedNumberText(const QString& label, const QString& typed, NumberFault fault) {
    const QString field = QStringLiteral("«%1» өрісіне жазылған «%2»").arg(label, typed);
    switch (fault) {
        case NumberFault::Negative:
            return field + QStringLiteral(" теріс сан. Бұл өріске 0 не одан үлкен сан жазыңыз.");
        case NumberFault::NotAnOrder:
            return field + QStringLiteral(" 1-ден 999-ға дейінгі бүтін сан емес.");
        case NumberFault::NotWhole:
            break;
    }
    // NotWhole, and any value outside the enum, ends with examples of accepted forms.
    return field + QStringLiteral(
                       " бүтін сан емес. Бүтін санды былай жазуға болады: 1500, 1 500 немесе 1500,00.");
}

}  // namespace rules
