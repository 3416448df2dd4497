#include "core/foundation/values/Swizzle.h"

#include "core/foundation/base/Exception.h"

namespace korr {

namespace {

// The characters of the text forms, from entry 7 down, the leading entries
// that take no byte left out.
std::string swizzleChars(const Swizzle& swizzle)
{
    std::string out;
    int k = 7;
    while (k >= 0 && (swizzle[std::size_t(k)] & 0x80))
        --k;
    for (; k >= 0; --k) {
        const std::uint8_t entry = swizzle[std::size_t(k)];
        out += (entry & 0x80) ? '#' : char('0' + (entry & 7));
    }
    return out;
}

} // namespace

Swizzle swizzleFromByteMask(std::uint8_t mask)
{
    Swizzle s = kUnsetSwizzle;
    std::uint8_t below = 0;
    for (unsigned k = 0; k < 8; ++k)
        if (mask & (1u << k))
            s[k] = below++;
    return s;
}

Swizzle swizzleFromText(const String& text)
{
    // Entry k sits in byte k of one 64-bit value.
    std::uint64_t value = ~std::uint64_t(0);
    for (const wchar_t c : text.toStdWString()) {
        std::uint64_t entry;
        if (c == L'#')
            entry = 0xFF;
        else if (c >= L'0' && c <= L'7')
            entry = std::uint64_t(c - L'0');
        else
            throw Exception(translate("Invalid swizzle string"));
        value = (value << 8) | entry;
    }
    Swizzle s;
    for (std::size_t k = 0; k < 8; ++k)
        s[k] = std::uint8_t(value >> (8 * k));
    return s;
}

String swizzleToText(const Swizzle& swizzle)
{
    return String(swizzleChars(swizzle));
}

String swizzleToSpacedText(const Swizzle& swizzle)
{
    std::string out;
    for (const char c : swizzleChars(swizzle)) {
        if (!out.empty())
            out += ' ';
        out += c;
    }
    return String(out);
}

} // namespace korr
