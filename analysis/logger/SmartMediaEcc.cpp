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
// inverted when the count of such bytes is odd. The column parities depend
// only on X, the XOR of all bytes, so code byte 2 is a table entry of X.

constexpr unsigned bitParity(unsigned v)
{
    unsigned p = 0;
    for (; v != 0; v >>= 1)
        p ^= v & 1u;
    return p;
}

struct Tables
{
    // 1 for a byte with an odd number of 1 bits.
    std::uint8_t parity[256] = {};
    // From the parities of the eight byte positions of the sum of all words
    // (bit i: position i): Lo bits 0-2, and in bit 3 whether the count of odd
    // bytes is odd.
    std::uint8_t lowLines[256] = {};
    // Code byte 2 of a block whose bytes XOR to the index.
    std::uint8_t column[256] = {};
};

constexpr Tables makeTables()
{
    Tables t;
    for (unsigned v = 0; v < 256; ++v) {
        t.parity[v] = static_cast<std::uint8_t>(bitParity(v));
        t.lowLines[v] = static_cast<std::uint8_t>(bitParity(v & 0xAAu) | bitParity(v & 0xCCu) << 1 |
                                                  bitParity(v & 0xF0u) << 2 | bitParity(v) << 3);
        unsigned co = 0, ce = 0;
        for (unsigned k = 0; k < 8; ++k) {
            if (v >> k & 1u) {
                co ^= k;
                ce ^= 7 - k;
            }
        }
        unsigned pairsOf = 0;
        for (int n = 2; n >= 0; --n)
            pairsOf = pairsOf << 2 | (co >> n & 1u) << 1 | (ce >> n & 1u);
        t.column[v] = static_cast<std::uint8_t>(~(pairsOf << 2));
    }
    return t;
}

constexpr Tables kTables = makeTables();

inline std::uint8_t foldToByte(std::uint64_t v)
{
    v ^= v >> 32;
    v ^= v >> 16;
    v ^= v >> 8;
    return static_cast<std::uint8_t>(v);
}

inline unsigned parity64(std::uint64_t v)
{
    return kTables.parity[foldToByte(v)];
}

struct Parities
{
    std::uint8_t lo = 0;
    std::uint8_t le = 0;
    std::uint8_t column = 0; // code byte 2
};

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

    // Bit 0 of each byte of `all` becomes the parity of that byte; the eight
    // bits are then gathered into one byte (no two products overlap).
    std::uint64_t bytes = all ^ (all >> 4);
    bytes ^= bytes >> 2;
    bytes ^= bytes >> 1;
    const auto positions =
        static_cast<std::uint8_t>(((bytes & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
    const std::uint8_t low = kTables.lowLines[positions];

    Parities p;
    p.lo = static_cast<std::uint8_t>((low & 7u) | parity64(oddWords) << 3 |
                                     parity64(bit1Words) << 4 | parity64(bit2Words) << 5 |
                                     parity64(bit3Words) << 6 | parity64(bit4Words) << 7);
    p.le = (low & 8u) ? static_cast<std::uint8_t>(~p.lo) : p.lo;
    p.column = kTables.column[foldToByte(all)];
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
    return {static_cast<std::uint8_t>(~pairs(p.lo >> 4u, p.le >> 4u)),
            static_cast<std::uint8_t>(~pairs(p.lo, p.le)), p.column};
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
