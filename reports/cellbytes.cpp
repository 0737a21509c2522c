/*
 * Writes a cell's HTML text as UTF-8 bytes, by the cell's kind: integers through to_chars, valid
 * UTF-8 text escaped byte by byte, and other reals and dates through the QString conversion with
 * per-value caches. Text that fails the UTF-8 check or starts with a byte order mark falls back to
 * the QString route. The caches live in the CellBytes object, so reusing one object across a
 * report reuses them.
 */
#include "reports/cellbytes.h"

#include <QString>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <cstring>

#include "reports/htmlreport.h"
#include "store/field.h"

namespace reports {

namespace {

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (of a non-ASCII lead byte), or 0.
std::size_t sequenceLength(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    // Two-byte leads start at 0xC2, since 0xC0 and 0xC1 could only encode ASCII in overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && continuation(p[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2])) {
            return 0;
        }
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F)) {
            return 0;  // overlong, or a surrogate
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
            return 0;
        }
        if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F)) {
            return 0;  // overlong, or past U+10FFFF
        }
        return 4;
    }
    // Continuation bytes used as leads, 0xC0, 0xC1 and anything above 0xF4 end here as invalid.
    return 0;
}

const char* entity(unsigned char byte) {
    switch (byte) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\r':
            return "&#13;";
        case '\n':
            return "&#10;";
        default:
            return nullptr;
    }
}

// Appends valid UTF-8 text escaped; answers false, with out as it was, for anything else
// and for text that starts with a byte order mark, which the conversion to a QString drops.
bool appendEscaped(std::string& out, QByteArrayView text) {
    if (text.startsWith("\xEF\xBB\xBF")) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto size = static_cast<std::size_t>(text.size());
    const std::size_t mark = out.size();
    std::size_t run = 0;  // start of the bytes not yet appended
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = p[i];
        if (byte < 0x80) {
            if (const char* replacement = entity(byte)) {
                // Flushes the plain run before the entity: in "a<b" the run "a" goes out, then
                // "&lt;", and the run restarts after the "<".
                out.append(text.data() + run, i - run);
                out.append(replacement);
                run = ++i;
            } else {
                ++i;
            }
            continue;
        }
        const std::size_t length = sequenceLength(p + i, size - i);
        if (length == 0) {
            // Undoes the partial escapes of this text, so the caller's fallback appends the whole
            // cell only once.
            out.resize(mark);
            return false;
        }
        i += length;
    }
    // The tail after the last entity; for text with none, the whole text in one append.
    out.append(text.data() + run, size - run);
    return true;
}

void appendQString(std::string& out, const QString& text) {
    const QByteArray bytes = htmlCellText(text).toUtf8();
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

void CellBytes::appendNumber(std::string& out, qint64 number) {
    // 24 bytes hold the longest qint64, which is 20 characters with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void CellBytes::append(std::string& out, const store::RawCell& cell) {
    switch (cell.kind) {
        case store::RawCell::Null:
            return;
        case store::RawCell::Integer:
            appendNumber(out, cell.integer);
            return;
        case store::RawCell::Real:
            appendReal(out, cell.real);
            return;
        case store::RawCell::Text:
            if (!appendEscaped(out, cell.text)) {
                appendQString(out, QString::fromUtf8(cell.text));
            }
            return;
        case store::RawCell::DateText:
            appendDate(out, cell.text);
            return;
    }
}

void CellBytes::appendReal(std::string& out, double number) {
    // The whole numbers plainText writes as integers.
    if (number >= 0 && number < 1e15 && number == std::trunc(number) && !std::signbit(number)) {
        appendNumber(out, static_cast<qint64>(number));
        return;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    // The multiplied bit pattern shifted right by 54 keeps its top 10 bits, an index from 0 to
    // 1023 into reals_; a different value landing in the same slot replaces it.
    RealSlot& slot = reals_[(bits * 0x9E3779B97F4A7C15ULL) >> 54];
    if (!slot.used || slot.bits != bits) {
        const QByteArray html = htmlCellText(store::plainText(number)).toUtf8();
        slot.html.assign(html.constData(), static_cast<std::size_t>(html.size()));
        slot.bits = bits;
        slot.used = true;
    }
    out.append(slot.html);
}

void CellBytes::appendDate(std::string& out, QByteArrayView stored) {
    const auto size = static_cast<std::size_t>(stored.size());
    const auto convert = [&] {
        const QByteArray html =
            htmlCellText(store::dateFieldText(QString::fromUtf8(stored))).toUtf8();
        return std::string(html.constData(), static_cast<std::size_t>(html.size()));
    };
    // Longer texts would not fit a slot's 16 bytes, so they are converted each time.
    if (size > kLongestKeptDate) {
        out.append(convert());
        return;
    }
    std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a over the stored bytes
    for (const char byte : stored) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
    if (dates_.empty()) {
        dates_.resize(kDateSlots);
    }
    // Linear probing from the hashed slot; the loop ends because datesKept_ never passes half of
    // the 8192 slots, so an empty slot is always met.
    for (std::size_t at = hash % kDateSlots;; at = (at + 1) % kDateSlots) {
        DateSlot& slot = dates_[at];
        // An empty stored text matches with size 0 and nothing to compare; an empty slot's 0xFF
        // size matches no text.
        if (slot.size == size &&
            (size == 0 || std::memcmp(slot.stored.data(), stored.data(), size) == 0)) {
            out.append(slot.html);
            return;
        }
        if (slot.size != 0xFF) {
            continue;
        }
        // At 4096 kept texts the table is cleared and this text is converted without being kept;
        // the texts after it fill the table again.
        if (datesKept_ >= kDateSlots / 2) {
            // A column of odd texts rather than dates.
            dates_.assign(kDateSlots, DateSlot());
            datesKept_ = 0;
            out.append(convert());
            return;
        }
        slot.html = convert();
        if (size > 0) {
            std::memcpy(slot.stored.data(), stored.data(), size);
        }
        slot.size = static_cast<unsigned char>(size);
        ++datesKept_;
        out.append(slot.html);
        return;
    }
}

}  // namespace reports
