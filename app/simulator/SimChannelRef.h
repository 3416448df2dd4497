#pragma once
// SimChannelRef: where a definition object the simulator itself reads or
// writes ("comok", "secstat", "TxBaudEx", ...) lies in the memory image, and
// how its raw bits sit in its bytes. Absent (address 0xFFFFFFFF, size 1)
// until set-up finds the object. Plain value type.
#include "ecu/values/RawField.h"

#include <cstdint>

namespace vellora {
class EcuObject;
}

struct SimChannelRef
{
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

    std::uint32_t address = kNoAddress;
    std::uint32_t size = 1;
    std::uint32_t bank = 0;
    // The object's value type (TypedNumber type code).
    int typeCode = 0;
    vellora::RawField field;

    bool isPresent() const { return address != kNoAddress && size != 0; }
    // True when the byte at (address, bank) lies in the object's range.
    bool contains(std::uint32_t byteAddress, std::uint32_t byteBank = 0) const
    {
        return isPresent() && byteBank == bank && byteAddress >= address &&
               std::uint64_t(byteAddress) < std::uint64_t(address) + size;
    }
    void clear() { *this = SimChannelRef{}; }

    // The reference of an object's first element; absent for null or an
    // object without memory.
    static SimChannelRef fromObject(const vellora::EcuObject* object);
};
