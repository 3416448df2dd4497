/*
 * Resizes the sorting proxy's row map as its source gains or loses rows: new rows are appended,
 * and lost ones are taken out without reordering the rest.
 */
#include "core/models/proxies/ModelRowMap.h"

#include <algorithm>
#include <stdexcept>

namespace korr {

void ModelRowMap::growTo(int n)
{
    const int count = size();
    if (n <= count)
        return;
    const auto needed = static_cast<std::size_t>(n);
    if (needed > entries_.capacity())
        entries_.reserve(std::max(needed, 2 * entries_.capacity()));
    for (int row = count; row < n; ++row)
        entries_.push_back(row);
}

void ModelRowMap::shrinkTo(int n)
{
    if (n <= 0) {
        entries_.clear();
        return;
    }
    // Sorting may have put the high rows anywhere: with entries 2 0 3 1 and n = 2, the entries 0 1
    // remain.
    std::erase_if(entries_, [n](int row) { return row >= n; });
}

void ModelRowMap::erase(int first, int last)
{
    if (last < first)
        throw std::range_error("Invalid range for erase");
    const int count = size();
    first = std::clamp(first, 0, count);
    last = std::clamp(last, 0, count);
    entries_.erase(entries_.begin() + first, entries_.begin() + last);
}

} // namespace korr
