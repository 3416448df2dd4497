#include "analysis/logger/SmartMediaEcc.h"

#include <bit>

namespace lumo::logger {

namespace {

// Lo is the XOR of the indexes of the bytes with an odd number of 1 bits; bit
// b of Lo is therefore the parity of every bit of the bytes whose index has
// bit b set. Read as 32 little-endian words, index bits 3-7 choose words and
// index bits 0-2 choose bytes within a word, so the whole code comes from six
// XOR sums of words. Le, the XOR of 255 - i over the same bytes, is Lo
// inverted when the count of such bytes is odd; likewise Ce and Co.
struct Parities
{
    std::uint8_t lo = 0;
    std::uint8_t le = 0;
    std::uint8_t co = 0;
    std::uint8_t ce = 0;
};

inline bool parity64(std::uint64_t v)
{
    return (std::popcount(v) & 1) != 0;
}

Parities parities(const std::uint8_t* block)
{
    std::uint64_t all = 0;
    std::uint64_t byWordBit[5] = {};
    for (unsigned w = 0; w < 32; ++w) {
        const std::uint8_t* bytes = block + 8 * w;
        std::uint64_t word = 0;
        for (unsigned j = 0; j < 8; ++j) // little-endian whatever the host
            word |= std::uint64_t{bytes[j]} << (8 * j);
        all ^= word;
        for (unsigned b = 0; b < 5; ++b)
            byWordBit[b] ^= (w >> b & 1u) ? word : 0;
    }
    Parities p;
    // Bytes at positions 1, 3, 5, 7; 2, 3, 6, 7; 4-7 of a little-endian word.
    const std::uint64_t byteMasks[3] = {0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull,
                                        0xFFFFFFFF00000000ull};
    for (unsigned b = 0; b < 3; ++b)
        p.lo |= static_cast<std::uint8_t>(parity64(all & byteMasks[b]) << b);
    for (unsigned b = 0; b < 5; ++b)
        p.lo |= static_cast<std::uint8_t>(parity64(byWordBit[b]) << (b + 3));
    const bool odd = parity64(all);
    p.le = odd ? static_cast<std::uint8_t>(~p.lo) : p.lo;

    std::uint64_t folded = all ^ (all >> 32);
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    const auto x = static_cast<std::uint8_t>(folded);
    p.co = static_cast<std::uint8_t>(parity64(x & 0xAAu) | parity64(x & 0xCCu) << 1 |
                                     parity64(x & 0xF0u) << 2);
    p.ce = odd ? static_cast<std::uint8_t>(p.co ^ 7u) : p.co;
    return p;
}

// Interleaves `count` bits of a (odd positions) and b (even positions) from
// bit `first` down, most significant first.
std::uint8_t pairs(std::uint8_t a, std::uint8_t b, unsigned first, unsigned count)
{
    std::uint8_t out = 0;
    for (unsigned n = 0; n < count; ++n) {
        const unsigned bit = first - n;
        out = static_cast<std::uint8_t>(out << 2 | (a >> bit & 1u) << 1 | (b >> bit & 1u));
    }
    return out;
}

} // namespace

EccCode smartMediaEcc(const std::uint8_t* block)
{
    const Parities p = parities(block);
    const auto column = static_cast<std::uint8_t>(pairs(p.co, p.ce, 2, 3) << 2);
    return {static_cast<std::uint8_t>(~pairs(p.lo, p.le, 7, 4)),
            static_cast<std::uint8_t>(~pairs(p.lo, p.le, 3, 4)),
            static_cast<std::uint8_t>(~column)};
}

EccResult checkEccBlock(std::uint8_t* block, const std::uint8_t* storedCode)
{
    const EccCode computed = smartMediaEcc(block);
    const std::uint8_t s0 = storedCode[0] ^ computed[0];
    const std::uint8_t s1 = storedCode[1] ^ computed[1];
    const std::uint8_t s2 = storedCode[2] ^ computed[2];
    if ((s0 | s1 | s2) == 0)
        return EccResult::Clean;
    const int bits = std::popcount(s0) + std::popcount(s1) + std::popcount(s2);
    // Eleven syndrome bits with one bit of each parity pair set: a single
    // data bit. Eleven bits in another pattern cannot come from one flip.
    auto onePerPair = [](std::uint8_t s, std::uint8_t pairsMask) {
        return ((s ^ (s >> 1)) & pairsMask) == pairsMask;
    };
    if (bits == 11 && onePerPair(s0, 0x55) && onePerPair(s1, 0x55) && onePerPair(s2, 0x54)) {
        // The odd bits of the syndrome are the line and column parities of
        // the wrong bit: its byte index and its bit number.
        auto odd = [](std::uint8_t s) {
            return static_cast<unsigned>((s >> 7 & 1u) << 3 | (s >> 5 & 1u) << 2 |
                                         (s >> 3 & 1u) << 1 | (s >> 1 & 1u));
        };
        const unsigned index = odd(s0) << 4 | odd(s1);
        const unsigned bit = (s2 >> 7 & 1u) << 2 | (s2 >> 5 & 1u) << 1 | (s2 >> 3 & 1u);
        block[index] ^= static_cast<std::uint8_t>(1u << bit);
        return EccResult::Corrected;
    }
    return bits == 1 ? EccResult::CodeDamaged : EccResult::Uncorrectable;
}

} // namespace lumo::logger
