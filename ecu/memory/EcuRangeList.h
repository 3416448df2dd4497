#pragma once
// vellora::EcuRangeList: a list of ECU memory ranges (address, size, page)
// as the live-data handler keeps its polled ranges: sorted and joined,
// clipped to an outer range, the gaps an outer range leaves, and an overlap
// test.
//
// Ranges on different pages never join, clip or overlap one another: a page
// is an address space of its own. Joining keeps the union of two ranges, so a
// range that lies inside the one before it leaves that one as it was. Plain
// value type; one thread at a time.
#include "ecu/memory/EcuDataRef.h"

#include <vector>

namespace vellora {

class EcuRangeList
{
public:
    EcuRangeList() = default;
    explicit EcuRangeList(std::vector<EcuDataRef> ranges) : ranges_(std::move(ranges)) {}

    const std::vector<EcuDataRef>& ranges() const { return ranges_; }
    std::vector<EcuDataRef>& ranges() { return ranges_; }
    bool empty() const { return ranges_.empty(); }
    std::size_t size() const { return ranges_.size(); }
    void add(const EcuDataRef& range) { ranges_.push_back(range); }

    // Sorts by page and address; a range that starts at or before the end of
    // the range before it (same page) is merged into that one and dropped.
    void sortAndJoin();
    // Cuts every range to `outer` and drops what is left empty (and the
    // ranges of other pages).
    void clipTo(const EcuDataRef& outer);
    // The parts of `outer` that no range covers, in address order, each on
    // the outer range's page; `outer` itself when the list is empty.
    EcuRangeList gapsIn(const EcuDataRef& outer) const;
    // Whether `range` shares a byte with a range of the list: false for an
    // unset address; a size of 0 counts as 1 on either side.
    bool overlaps(const EcuDataRef& range) const;

    bool operator==(const EcuRangeList&) const = default;

private:
    std::vector<EcuDataRef> ranges_;
};

} // namespace vellora
