#pragma once
// How an integer value is assembled from the bytes of a raw buffer: which
// buffer byte goes to each byte position of the value (the swizzle), which
// bits of the assembled value belong to it, its sign bit and its shift.
//
// A swizzle is one 64-bit value with one byte per position of the value:
// byte k (bits 8k to 8k + 7) holds the index, 0 to 7, of the buffer byte
// that becomes byte k of the value, or 0xFF (any byte with its top bit set)
// when position k takes no byte. The identity is 0x0706050403020100; all ones
// leaves every position empty.
//
// Swizzle text: one character per position from the most significant
// non-empty one down to position 0, a digit for a buffer byte and "#" for an
// empty position ("3210" is the 4-byte identity, "" the all-empty swizzle);
// the form with blanks puts one blank between the characters ("3 2 1 0").
// Callers convert the texts to and from String through UTF-8.
//
// Plain values and functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace korr {

// A raw data type as the layout needs it.
struct RawValueDescription
{
    static constexpr int kSwapped = 2; // byteOrder
    static constexpr int kSigned = 2;  // kind

    unsigned byteCount = 0;
    std::uint64_t swizzle = ~std::uint64_t(0); // all ones: none given
    std::uint64_t mask = 0;                    // 0: none given
    std::int16_t shift = 0;
    unsigned bitCount = 0;
    int byteOrder = 0;
    int kind = 0;
};

struct RawValueLayout
{
    static constexpr std::uint64_t kIdentitySwizzle = 0x0706050403020100ull;
    static constexpr std::uint64_t kEmptySwizzle = ~std::uint64_t(0);

    std::uint64_t swizzle = kIdentitySwizzle;
    // The copy the extraction code works on.
    std::uint64_t workingSwizzle = kIdentitySwizzle;
    std::uint64_t mask = ~std::uint64_t(0);
    // 0 for unsigned values.
    std::uint64_t signBit = 0;
    // At most one of them is non-zero; 64 or more shifts every bit out.
    std::uint8_t rightShift = 0;
    std::uint8_t leftShift = 0;

    // The layout of a raw data type; `sizeOverride`, when not 0, is the size
    // of the buffer the value is read from instead of the byte count. A
    // swapped byte order reverses all eight positions for a size of 8, else
    // the lowest byte-count positions, and empties the positions above them.
    // The mask is the low bit-count bits (limited by the given mask), else
    // the given mask, else the low byte-count bytes (all ones for no bytes);
    // a positive shift shifts right, a negative one left; a signed value's
    // sign bit is the mask's highest bit.
    static RawValueLayout fromDescription(const RawValueDescription& description,
                                          unsigned sizeOverride = 0);

    // Packs the bytes a mask of used bytes names: bit k of the mask set gives
    // position k the number of set bits below it, a clear bit leaves it empty.
    static std::uint64_t swizzleFromMask(std::uint8_t mask);

    // Reads a swizzle text: each character moves the positions up by one and
    // sets position 0 ("#" empty, "0" to "7" that buffer byte), so a text of
    // k characters defines the k lowest positions and leaves the others
    // empty; the empty text gives all ones. korr::Exception "Invalid swizzle
    // string" for any other character, a blank included, and for a text of
    // more than eight characters.
    static std::uint64_t parseSwizzle(std::string_view text);

    // The swizzle text; parsing it gives the same swizzle back.
    static std::string swizzleText(std::uint64_t swizzle, bool withBlanks);
    std::string swizzleText(bool withBlanks) const { return swizzleText(swizzle, withBlanks); }
};

} // namespace korr
