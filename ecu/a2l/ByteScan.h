#pragma once
// Scans over bytes that need no attention, eight at a time: the lexer's run
// through a string's text, the token list's check whether a string's text
// must be decoded and the count of bytes a Latin-1 source widens by. Pure
// functions.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace A2L {
namespace byteScan {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// High bit set in each byte of `w` that is zero (and possibly in a byte
// above one that is; the first marked byte is exact).
inline std::uint64_t zeroBytes(std::uint64_t w)
{
    return (w - kOnes) & ~w & kHighs;
}

// True when the eight bytes at `p` hold a byte of 128 or more, or `a` or `b`.
inline bool wordHas(const char* p, unsigned char a, unsigned char b)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return ((w & kHighs) | zeroBytes(w ^ (kOnes * a)) | zeroBytes(w ^ (kOnes * b))) != 0;
}

// The first byte from `p` on that is 128 or more, `a` or `b`, as far as it can
// be found a word at a time: the result is `p` moved over whole words free of
// them (the caller goes on byte by byte).
inline const char* skipPlain(const char* p, const char* end, unsigned char a, unsigned char b)
{
    while (end - p >= 8 && !wordHas(p, a, b))
        p += 8;
    return p;
}

// True when the bytes hold a backslash or a byte of 128 or more.
inline bool hasBackslashOrHigh(const char* p, const char* end)
{
    p = skipPlain(p, end, '\\', '\\');
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\' || c >= 0x80)
            return true;
    }
    return false;
}

// The number of bytes of 128 or more (each widens to two in UTF-8 when the
// text is read as ISO-8859-1).
inline std::size_t countHigh(const char* p, std::size_t size)
{
    std::size_t high = 0;
    std::size_t i = 0;
    for (; size - i >= 8; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Usually none: no count then (the build may lack a popcount instruction).
        if (const std::uint64_t h = w & kHighs)
            high += static_cast<std::size_t>(std::popcount(h));
    }
    for (; i < size; ++i)
        high += static_cast<unsigned char>(p[i]) >> 7;
    return high;
}

} // namespace byteScan
} // namespace A2L
