#pragma once
// One ECU memory reference: address, byte count and address page (the
// address space or extension). Address 0xFFFFFFFF means no address. Plain
// value type; any thread.
#include <cstdint>

namespace vellora {

struct EcuDataRef
{
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

    std::uint32_t address = kNoAddress;
    std::uint32_t size = 1;
    std::uint16_t page = 0;

    bool hasAddress() const { return address != kNoAddress; }
    // One past the last byte, in 64 bits so that it never wraps.
    std::uint64_t end() const { return std::uint64_t(address) + size; }
    // Equal pages, both valid, both sizes non-zero, and a byte in common.
    bool overlaps(const EcuDataRef& other) const
    {
        return page == other.page && hasAddress() && other.hasAddress() && size != 0 &&
               other.size != 0 && address < other.end() && other.address < end();
    }

    bool operator==(const EcuDataRef&) const = default;
    // By page, then address, then size.
    bool operator<(const EcuDataRef& other) const
    {
        if (page != other.page)
            return page < other.page;
        if (address != other.address)
            return address < other.address;
        return size < other.size;
    }
};

} // namespace vellora
