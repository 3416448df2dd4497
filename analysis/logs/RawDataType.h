#pragma once
// How a channel's stored bytes become a number before any scaling: the type
// code of its samples, the stored byte count, the byte selection (swizzle),
// the byte order, the bits of the value (bit field or mask), the shift to
// its final position and the arithmetic. A channel turns it into the field
// step that its readers apply to every raw sample.
//
// The record's fields come from files, so every combination gives a defined
// step: byte counts beyond 8 count as 8, bit positions and shifts of 64 or
// more shift every bit out, and a bit field that lies outside the stored
// bytes keeps no bit.
//
// The swizzle and its text forms are korr::Swizzle's (Swizzle.h): entry k
// names the stored byte that becomes byte k of the gathered word, "3210" the
// stored text of the 4-byte identity, "3 2 1 0" its spaced form.
//
// Plain value type; any thread.
#include "analysis/logs/LogChannelEnums.h"
#include "analysis/logs/SampleBlock.h"

#include "core/foundation/base/String.h"
#include "core/foundation/values/Swizzle.h"

#include <array>
#include <cstdint>

namespace lumo {

using RawEndian = LogChannelByteOrder;
using RawArithmetic = LogChannelArithmetic;

class RawDataType
{
public:
    using Swizzle = korr::Swizzle;
    static constexpr Swizzle kUnsetSwizzle = korr::kUnsetSwizzle;

    // Storage format codes: 0 signed, 1 unsigned, 2 float (a half when
    // bitlength is already 16, else 32 bits), 3 double; others change
    // nothing.
    void setFormat(std::int32_t code);
    // 1 unsigned, 0 signed, 3 a 64-bit float, 2 any other float, -1 not set.
    std::int32_t format() const;
    // Stores the byte mask; a non-zero one sets byteCount to its bit count,
    // raw_type to the byte-array code, and replaces an unset swizzle by the
    // one that spreads the packed bytes to the mask's positions.
    void setBytes(std::uint8_t mask, const Swizzle& swizzleArgument);
    void setByteArrayCode() { raw_type = 0x8000 + byteCount; }
    // 8 with a byte mask, else byteCount.
    std::int32_t storageWidth() const { return byteMask != 0 ? 8 : byteCount; }
    bool hasSwizzle() const { return swizzle != kUnsetSwizzle; }
    void clearSwizzle() { swizzle = kUnsetSwizzle; }

    // Entry k names the packed byte that becomes byte k: the number of mask
    // bits below bit k, or 0xFF when bit k is clear.
    static Swizzle swizzleFromByteMask(std::uint8_t mask)
    {
        return korr::swizzleFromByteMask(mask);
    }

    // The stored text of the swizzle; empty when it is unset.
    korr::String swizzleText() const;
    // The same characters separated by blanks.
    korr::String describeSwizzle() const;
    // Parses the stored text: the empty text unsets the swizzle; each
    // character shifts the entries up by one and takes the lowest ("#" no
    // byte), so that of a longer text the last eight count. Raises
    // korr::Exception "Invalid swizzle string" for any other character and
    // keeps the swizzle as it was.
    void setSwizzleText(const korr::String& text);

    // What follows the type name in a channel's type text, each piece only
    // where it applies: " float", " signed" or " unsigned"; ", bytes[...]"
    // with the spaced swizzle; ", swapped"; ", N bits, bit offset: S";
    // ", mask: 0x..." (upper case, 2, 4, 8 or 16 digits by size); ", shift:
    // << N" or ", shift: >> N".
    korr::String describe() const;

    // The step for a storage width (0: byteCount): the swizzle (or the byte
    // mask's, widening to 8, or the identity), the byte order swapped, the
    // field's mask moved to its lowest bit and shifted to bitshift, a signed
    // field's sign bit. `empty` tells of a signed type none of whose bits
    // survives. RawDecodeStep below holds the same with its flag.
    FieldStep fieldStep(std::int32_t width = 0, bool* empty = nullptr) const;

    std::int32_t raw_type = 0;
    std::int32_t byteCount = 0;
    Swizzle swizzle = kUnsetSwizzle;
    std::uint64_t bitmask = 0; // 0: no mask
    std::int16_t bitshift = 0; // > 0 left, < 0 right
    std::uint8_t bitstart = 0;
    std::uint8_t bitlength = 0; // 0: no bit field; a float's size in bits
    std::uint8_t byteMask = 0;
    RawEndian endian = RawEndian::NotSet;
    RawArithmetic arithmetic = RawArithmetic::NotSet;
};

// The name of a raw type code: "u8", "u16", "u24", "u32", "u64", "f16",
// "f32", "f64", "i8" ... "i64", "u8[N]" for 0x8000, "u8[1]" to "u8[8]" for
// the byte arrays of 1 to 8 bytes, "undefined" for 0 and "unknown" for any
// other code (the 5-, 6- and 7-byte integers among them). Translated.
korr::String rawTypeName(std::uint32_t code);

// The decoding step of a raw data type for a storage width (0: the type's
// byteCount), as fieldStep gives it, with the flag of a signed type none of
// whose bits survives alignment. A channel that derives from another passes
// the source's storageWidth().
struct RawDecodeStep : FieldStep
{
    RawDecodeStep() = default;
    explicit RawDecodeStep(const RawDataType& type, std::int32_t width = 0);

    bool empty = false;
};

// A channel's numeric value as the properties dialog and the log lanes show
// it: "invalid" (translated) for NaN, else six significant digits in the
// default notation of a double ("1.5", "1e+07").
korr::String formatValueOrInvalid(double value);

} // namespace lumo
