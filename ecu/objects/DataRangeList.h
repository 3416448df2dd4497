#pragma once
// vellora::DataRangeList (also known as AddressRangeSet): a sorted list of
// ECU address ranges. Each range has a start, a length and an address
// extension; ranges are ordered by (extension, start) as one 64-bit key with
// the extension in the top 16 bits. Adding merges ranges of one extension
// that overlap or touch; removing cuts a range out, splitting where needed.
// Empty ranges are never kept. Plain value type; one thread at a time.
#include "ecu/memory/ChangeDetail.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <vector>

namespace vellora {

class MetaObject;

struct DataRange
{
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint16_t extension = 0;

    std::uint64_t key() const { return (std::uint64_t(extension) << 48) | start; }
    std::uint64_t end() const { return std::uint64_t(start) + length; }
    bool operator==(const DataRange&) const = default;

    static DataRange of(const EcuDataRef& ref) { return {ref.address, ref.size, ref.page}; }
    static DataRange of(const ChangeDetail& change)
    {
        return {change.address, change.size, change.addressExtension};
    }
};

class DataRangeList
{
public:
    const std::vector<DataRange>& ranges() const { return ranges_; }
    bool empty() const { return ranges_.empty(); }
    void clear() { ranges_.clear(); }

    void add(const DataRange& range);
    void add(const EcuDataRef& ref)
    {
        if (ref.hasAddress())
            add(DataRange::of(ref));
    }
    // The object's whole range and those of every object it depends on
    // (axes, scaling sources), each object once.
    void addObject(const MetaObject& object);
    void removeRange(const DataRange& range);

    // A range of the list shares a byte with the range.
    bool overlaps(const DataRange& range) const;
    bool overlaps(const EcuDataRef& ref) const
    {
        return ref.hasAddress() && overlaps(DataRange::of(ref));
    }
    // The range lies wholly within one range of the list (an empty range
    // within one that holds its start).
    bool containsWhole(const DataRange& range) const;
    // Any of the changes overlaps the list.
    bool touches(const std::vector<ChangeDetail>& changes) const;

    // The position of the first range whose key is not below the range's.
    std::size_t lowerBound(const DataRange& range) const;
    // Positions with the address in the low 32 bits and the extension in the
    // top 16: the smaller gives start and extension, the difference the
    // length, in either order.
    static DataRange makeRange(std::uint64_t a, std::uint64_t b);

private:
    std::vector<DataRange> ranges_;
};

using AddressRangeSet = DataRangeList;

} // namespace vellora
