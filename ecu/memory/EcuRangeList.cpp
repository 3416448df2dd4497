/*
 * Keeps memory ranges in a flat vector and computes their ends in 64 bits, so that a range
 * reaching the top of the address space does not wrap to 0. Joining and clipping compact the
 * vector in place, while the gap search joins and then clips a copy, leaving the caller's list and
 * its order alone.
 */
#include "ecu/memory/EcuRangeList.h"

#include <algorithm>

namespace vellora {
namespace {

// The last byte of a range, as a closed bound; an empty range counts as one
// byte.
std::uint64_t rangeLastByte(const EcuDataRef& r)
{
    return std::uint64_t(r.address) + (r.size == 0 ? 1 : r.size) - 1;
}

} // namespace

void EcuRangeList::sortAndJoin()
{
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const EcuDataRef& a, const EcuDataRef& b) {
        return a.page != b.page ? a.page < b.page : a.address < b.address;
    });
    // `kept` never passes `i`, so a slot is overwritten only after its range has been read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        if (kept > 0) {
            EcuDataRef& last = ranges_[kept - 1];
            const EcuDataRef& r = ranges_[i];
            // The end is one past the last byte, so touching ranges join as well: 0x10+4 ends at
            // 0x14 and takes in 0x14+4, giving 0x10+8.
            if (r.page == last.page && r.address <= last.end()) {
                // The union: a range inside the earlier one must not shrink it.
                const std::uint64_t end = std::max(last.end(), r.end());
                last.size = std::uint32_t(std::min<std::uint64_t>(end - last.address, 0xFFFFFFFFu));
                continue;
            }
        }
        ranges_[kept++] = ranges_[i];
    }
    ranges_.resize(kept);
}

void EcuRangeList::clipTo(const EcuDataRef& outer)
{
    std::size_t kept = 0;
    for (const EcuDataRef& r : ranges_) {
        if (r.page != outer.page)
            continue;
        const std::uint64_t start = std::max<std::uint64_t>(r.address, outer.address);
        const std::uint64_t end = std::min(r.end(), outer.end());
        if (end <= start)
            continue;
        ranges_[kept++] = EcuDataRef{std::uint32_t(start), std::uint32_t(end - start), r.page};
    }
    ranges_.resize(kept);
}

EcuRangeList EcuRangeList::gapsIn(const EcuDataRef& outer) const
{
    EcuRangeList gaps;
    if (ranges_.empty()) {
        gaps.add(outer);
        return gaps;
    }
    EcuRangeList covered(*this);
    covered.sortAndJoin();
    covered.clipTo(outer);
    // `at` is the first address not yet accounted for. For outer 0x100+0x100 with 0x100+0x10 and
    // 0x140+0x10 covered, it moves from 0x100 to 0x110 and 0x150, which leaves the gaps 0x110+0x30
    // and 0x150+0xB0.
    std::uint64_t at = outer.address;
    for (const EcuDataRef& r : covered.ranges_) {
        if (r.address > at)
            gaps.add(EcuDataRef{std::uint32_t(at), std::uint32_t(r.address - at), outer.page});
        at = std::max(at, r.end());
    }
    if (at < outer.end())
        gaps.add(EcuDataRef{std::uint32_t(at), std::uint32_t(outer.end() - at), outer.page});
    return gaps;
}

bool EcuRangeList::overlaps(const EcuDataRef& range) const
{
    if (!range.hasAddress())
        return false;
    const std::uint64_t first = range.address;
    const std::uint64_t last = rangeLastByte(range);
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const EcuDataRef& r) {
        return r.page == range.page && r.hasAddress() && std::uint64_t(r.address) <= last &&
               first <= rangeLastByte(r);
    });
}

} // namespace vellora
