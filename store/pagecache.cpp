/*
 * Keeps recently read pages in a vector, each stamped from a rising counter. find restamps the
 * page it returns, keep appends until capacity and then overwrites the entry with the lowest
 * stamp, and forget erases by side and number.
 */
#include "store/pagecache.h"

#include <algorithm>

namespace store {

const Page* PageCache::find(bool fromEnd, int number) {
    for (Kept& kept : kept_) {
        if (kept.page.fromEnd == fromEnd && kept.page.number == number) {
            kept.used = ++clock_;
            return &kept.page;
        }
    }
    return nullptr;
}

const Page& PageCache::keep(Page page) {
    if (static_cast<int>(kept_.size()) < capacity_) {
        kept_.push_back({std::move(page), ++clock_});
        return kept_.back().page;
    }
    // Example: with capacity 3 and stamps 5, 2 and 7, the entry stamped 2 is replaced and the new
    // page gets stamp 8.
    auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                   [](const Kept& a, const Kept& b) { return a.used < b.used; });
    *oldest = {std::move(page), ++clock_};
    return oldest->page;
}

void PageCache::forget(bool fromEnd, int number) {
    // Every matching entry is erased, not just the first.
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                               [&](const Kept& k) {
                                   return k.page.fromEnd == fromEnd && k.page.number == number;
                               }),
                kept_.end());
}

void PageCache::forgetSide(bool fromEnd) {
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                               [&](const Kept& k) { return k.page.fromEnd == fromEnd; }),
                kept_.end());
}

}  // namespace store
