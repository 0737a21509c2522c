#pragma once

#include <QVariant>
#include <cstdint>
#include <vector>

namespace store {

// One page of a result read on demand: rows counted from the start or from the end, each
// row's key and its cells one after another.
struct Page {
    bool fromEnd = false;
    int number = 0;
    int rows = 0;
    bool cut = false;  // ended where the other side's rows began
    std::vector<QVariant> cells;
    std::vector<qint64> keys;
};

// The pages read last: at most capacity of them, a new one taking the place of the one used
// longest ago. A page's cells stay where they are while it is kept, so a row handed out is
// good until the next page is kept (which may take its place).
class PageCache {
public:
    explicit PageCache(int capacity) : capacity_(capacity) {}

    // The page kept under this side and number, now the last used; null when none is.
    const Page* find(bool fromEnd, int number);
    // Keeps a page, the last used; answers it as kept.
    const Page& keep(Page page);
    // Forgets the page under this side and number, or every page of a side.
    void forget(bool fromEnd, int number);
    void forgetSide(bool fromEnd);
    int size() const { return static_cast<int>(kept_.size()); }

private:
    struct Kept {
        Page page;
        std::uint64_t used = 0;
    };
    std::vector<Kept> kept_;
    std::uint64_t clock_ = 0;
    int capacity_;
};

}  // namespace store
