#include "core/foundation/values/Swizzle.h"

#include "core/foundation/values/RawValueLayout.h"

namespace korr {

namespace {

std::uint64_t packed(const Swizzle& swizzle)
{
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k)
        value |= std::uint64_t(swizzle[k]) << (8 * k);
    return value;
}

Swizzle unpacked(std::uint64_t value)
{
    Swizzle swizzle;
    for (std::size_t k = 0; k < 8; ++k)
        swizzle[k] = std::uint8_t(value >> (8 * k));
    return swizzle;
}

} // namespace

Swizzle swizzleFromByteMask(std::uint8_t mask)
{
    return unpacked(RawValueLayout::swizzleFromMask(mask));
}

Swizzle swizzleFromText(const String& text)
{
    return unpacked(RawValueLayout::parseSwizzle(toUtf8String(text)));
}

String swizzleToText(const Swizzle& swizzle)
{
    return String(RawValueLayout::swizzleText(packed(swizzle), false));
}

String swizzleToSpacedText(const Swizzle& swizzle)
{
    return String(RawValueLayout::swizzleText(packed(swizzle), true));
}

} // namespace korr
