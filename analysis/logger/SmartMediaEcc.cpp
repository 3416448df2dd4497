#include "analysis/logger/SmartMediaEcc.h"

#include <bit>
#include <cstring>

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

// Without a popcount instruction in the target's base set, folding is
// cheaper than the library's bit count.
inline unsigned parity64(std::uint64_t v)
{
    v ^= v >> 32;
    v ^= v >> 16;
    v ^= v >> 8;
    v ^= v >> 4;
    return (0x6996u >> (v & 0xFu)) & 1u;
}

// Two words side by side (the compilers' vector extension; SSE2 on x86-64).
using WordPair = std::uint64_t __attribute__((vector_size(16)));

inline Parities parities(const std::uint8_t* block)
{
    // Pair k holds words 2k and 2k + 1. A tree of XOR sums over the 16 pairs
    // gives, per level, the sum of the pairs with bit 0, 1, 2 or 3 of k set
    // (bits 1-4 of the word index); the high lane of the sum of all pairs is
    // the sum of the odd words.
    WordPair v[16];
    for (unsigned k = 0; k < 16; ++k) {
        std::memcpy(&v[k], block + 16 * k, 16);
        if constexpr (std::endian::native == std::endian::big) {
            v[k][0] = __builtin_bswap64(v[k][0]);
            v[k][1] = __builtin_bswap64(v[k][1]);
        }
    }
    const WordPair with1 = v[1] ^ v[3] ^ v[5] ^ v[7] ^ v[9] ^ v[11] ^ v[13] ^ v[15];
    const WordPair p0 = v[0] ^ v[1], p1 = v[2] ^ v[3], p2 = v[4] ^ v[5], p3 = v[6] ^ v[7];
    const WordPair p4 = v[8] ^ v[9], p5 = v[10] ^ v[11], p6 = v[12] ^ v[13], p7 = v[14] ^ v[15];
    const WordPair with2 = p1 ^ p3 ^ p5 ^ p7;
    const WordPair q0 = p0 ^ p1, q1 = p2 ^ p3, q2 = p4 ^ p5, q3 = p6 ^ p7;
    const WordPair with4 = q1 ^ q3;
    const WordPair with8 = q2 ^ q3;
    const WordPair sum = q0 ^ q1 ^ with8;

    const std::uint64_t all = sum[0] ^ sum[1];
    const std::uint64_t oddWords = sum[1];
    const std::uint64_t bit1Words = with1[0] ^ with1[1];
    const std::uint64_t bit2Words = with2[0] ^ with2[1];
    const std::uint64_t bit3Words = with4[0] ^ with4[1];
    const std::uint64_t bit4Words = with8[0] ^ with8[1];

    Parities p;
    // Bytes at positions 1, 3, 5, 7; 2, 3, 6, 7; 4-7 of a little-endian word.
    p.lo = static_cast<std::uint8_t>(
        parity64(all & 0xFF00FF00FF00FF00ull) | parity64(all & 0xFFFF0000FFFF0000ull) << 1 |
        parity64(all & 0xFFFFFFFF00000000ull) << 2 | parity64(oddWords) << 3 |
        parity64(bit1Words) << 4 | parity64(bit2Words) << 5 | parity64(bit3Words) << 6 |
        parity64(bit4Words) << 7);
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

// The four bits of a nibble spread to the even bit positions of a byte.
constexpr std::uint8_t kSpread[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                                      0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};

// Bits 3-0 of a (odd positions) and b (even positions) interleaved, most
// significant first.
inline std::uint8_t pairs(unsigned a, unsigned b)
{
    return static_cast<std::uint8_t>(kSpread[a & 0xFu] << 1 | kSpread[b & 0xFu]);
}

} // namespace

EccCode smartMediaEcc(const std::uint8_t* block)
{
    const Parities p = parities(block);
    // Co and Ce have three bits: their pairs end two places from the bottom.
    return {static_cast<std::uint8_t>(~pairs(p.lo >> 4u, p.le >> 4u)),
            static_cast<std::uint8_t>(~pairs(p.lo, p.le)),
            static_cast<std::uint8_t>(~(pairs(p.co, p.ce) << 2))};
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
