#pragma once
// vellora::VdfAddressIndex: finds the ECU objects of a definition whose
// memory overlaps a range, in O(log n) plus the objects found. Each object
// is entered with its right-open range [address, address + byte size) and
// its place in definition order; results come in that order. Objects
// without an address or without bytes are left out. The definition rebuilds
// it on the first query after its object set changed. Main thread only.
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <vector>

namespace vellora {

class EcuObject;

class VdfAddressIndex
{
public:
    struct Entry
    {
        std::uint64_t key = 0; // page in the top 16 bits, then the address
        std::uint64_t end = 0; // key + byte size
        std::uint32_t order = 0;
        EcuObject* object = nullptr;
    };

    void clear();
    bool isBuilt() const { return built_; }
    // Entries in any order; the index sorts them.
    void build(std::vector<Entry> entries);
    // Appends every object whose range shares a byte with the reference
    // (same page), in definition order.
    void overlapping(const EcuDataRef& ref, std::vector<EcuObject*>& out) const;
    // Appends every object whose range overlaps the object's whole memory
    // (the object itself among them when it is entered).
    void overlapping(const EcuObject& object, std::vector<EcuObject*>& out) const;
    std::size_t size() const { return entries_.size(); }
    // Whether any two entered objects share a byte.
    bool hasOverlaps() const { return overlaps_; }

    static std::uint64_t keyOf(std::uint16_t page, std::uint32_t address)
    {
        return (std::uint64_t(page) << 48) | address;
    }

private:
    std::vector<Entry> entries_;        // sorted by key
    std::vector<std::uint64_t> maxEnd_; // largest end among entries 0..i
    bool built_ = false;
    bool overlaps_ = false;
};

} // namespace vellora
