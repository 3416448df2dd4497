#pragma once
// vellora::RawField: where an integer field lies inside the raw bytes of an
// element (byte order, bit position, width, sign), and how it is taken out
// and put back. Filled once per object from its definition entry by build().
// Plain value type; any thread.
#include "core/foundation/base/String.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/EndianMode.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellora {

class RawField
{
public:
    using Shuffle = std::array<std::uint8_t, 8>;
    static constexpr Shuffle kIdentity = {0, 1, 2, 3, 4, 5, 6, 7};

    // Output byte i takes input byte shuffle[i]; an index with bit 7 set, or
    // of 8 or more, gives a zero byte.
    Shuffle extractShuffle = kIdentity;
    Shuffle insertShuffle = kIdentity;
    std::uint64_t valueMask = ~std::uint64_t(0);
    std::uint64_t signMask = 0;
    // At most one of the two is non-zero. A count of 64 or more shifts every
    // bit out: the result is 0.
    std::uint8_t leftShift = 0;
    std::uint8_t rightShift = 0;

    // Shuffle, shift left then right, mask, sign-extend.
    std::uint64_t extract(const EcuRaw& raw) const;
    // extract of `count` elements of `size` bytes (at most 8), the first at
    // `bytes` and each next `stride` bytes on: the same values, with the
    // field's layout looked at once for the run rather than per element.
    void extractRun(const std::uint8_t* bytes, std::size_t stride, unsigned size, std::size_t count,
                    std::uint64_t* out) const;
    // Mask, shift left by the right count and right by the left count,
    // shuffle: the inverse of extract for every value that fits the field.
    std::uint64_t insert(std::uint64_t value) const;
    // The mask and sign extension of extract alone.
    std::uint64_t fit(std::uint64_t value) const
    {
        value &= valueMask;
        return value | (~(value & signMask) + 1);
    }

    static std::uint64_t shuffle(std::uint64_t word, const Shuffle& order);

    // The field of a definition entry. `byteCount` 1 to 8; `endianMode`
    // BigEndian reverses the used bytes and zeroes the others; a non-empty
    // `swizzle` (one of "0" to "7" or "#" per byte, "#" a zero byte) gives the
    // extract shuffle instead, and korr::Exception "Invalid swizzle string"
    // for any other character or a longer text; `mask`, when not 0, is the
    // value mask, else `bitCount` bits (0: 8 per byte); a positive `shift`
    // sets the left count, a negative one the right count; a signed field's
    // sign mask is the mask's highest bit.
    static RawField build(unsigned byteCount, EndianMode endianMode, const korr::String& swizzle,
                          unsigned bitCount, std::uint64_t mask, int shift, bool isSigned);
};

} // namespace vellora
