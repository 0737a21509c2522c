#pragma once

#include <locale.h>

namespace reports {

// libxlsxwriter prints a sheet's numbers (the cells' values, the columns' widths, the rows'
// heights) with the C library's printf, which follows the numeric locale the program runs in:
// under kk_KZ it writes "0,32", which Calc reads as 0 and Excel calls damaged. While one of
// these lives, the thread that made it prints numbers the C way; the rest of the program, and
// other threads, keep the user's locale.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread()
        : c_(cNumbersOf(uselocale(nullptr))), previous_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumbersOnThisThread() {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    // The thread's locale with C's numbers; none when it cannot be made (numbers then print
    // as before, which is no worse than without this).
    static locale_t cNumbersOf(locale_t current) {
        locale_t base = duplocale(current);
        if (!base) {
            return nullptr;
        }
        locale_t c = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!c) {
            freelocale(base);
        }
        return c;
    }

    locale_t c_;
    locale_t previous_;
};

}  // namespace reports
