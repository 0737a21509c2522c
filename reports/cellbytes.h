#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/rawcell.h"

namespace reports {

// Turns a result's cells into the bytes of their HTML text straight from the base's UTF-8:
// exactly htmlCellText(plainText(value)) in UTF-8, without a QString a cell. Whole numbers
// and plain text are written here; what takes the user's locale (other numbers, dates) goes
// through the program's one conversion once per distinct value and is kept for the report.
// Text that is not valid UTF-8 goes through the same conversion as well.
class CellBytes {
public:
    // Appends the cell's HTML text to out.
    void append(std::string& out, const store::RawCell& cell);

    static void appendNumber(std::string& out, qint64 number);

private:
    void appendReal(std::string& out, double number);
    void appendDate(std::string& out, QByteArrayView stored);

    struct RealSlot {
        std::uint64_t bits = 0;
        bool used = false;
        std::string html;
    };
    // A date's stored text (a date field holds "YYYY-MM-DD") and its HTML, in a table open
    // to the slots after the one the text's bytes choose: some years of days, each kept once
    // met. A longer text is not kept; a column of more distinct texts starts the table anew.
    static constexpr std::size_t kLongestKeptDate = 16;
    static constexpr std::size_t kDateSlots = 8192;
    struct DateSlot {
        std::array<char, kLongestKeptDate> stored{};
        unsigned char size = 0xFF;  // none kept
        std::string html;
    };
    std::array<RealSlot, 1024> reals_;
    std::vector<DateSlot> dates_;  // made at the first date
    std::size_t datesKept_ = 0;
};

}  // namespace reports
