#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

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
    std::array<RealSlot, 1024> reals_;
    std::unordered_map<std::string, std::string> dates_;
    std::string lastDate_;
    std::string lastDateHtml_;
};

}  // namespace reports
