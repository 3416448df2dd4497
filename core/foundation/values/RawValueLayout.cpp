#include "core/foundation/values/RawValueLayout.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <bit>

namespace korr {
namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);

std::uint64_t lowBits(unsigned count)
{
    return count >= 64 ? kAllOnes : (std::uint64_t(1) << count) - 1;
}

std::uint8_t position(std::uint64_t swizzle, unsigned k)
{
    return std::uint8_t(swizzle >> (8 * k));
}

std::uint64_t withPosition(std::uint64_t swizzle, unsigned k, std::uint8_t entry)
{
    const unsigned shift = 8 * k;
    return (swizzle & ~(std::uint64_t(0xFF) << shift)) | (std::uint64_t(entry) << shift);
}

std::uint8_t clampedShift(int magnitude)
{
    return std::uint8_t(magnitude > 255 ? 255 : magnitude);
}

} // namespace

RawValueLayout RawValueLayout::fromDescription(const RawValueDescription& description,
                                               unsigned sizeOverride)
{
    RawValueLayout layout;
    const unsigned byteCount = description.byteCount > 8 ? 8 : description.byteCount;
    std::uint64_t swizzle =
        description.swizzle == kAllOnes ? kIdentitySwizzle : description.swizzle;
    if (description.byteOrder == RawValueDescription::kSwapped) {
        const unsigned size = sizeOverride ? sizeOverride : byteCount;
        const std::uint64_t from = swizzle;
        if (size == 8) {
            for (unsigned k = 0; k < 8; ++k)
                swizzle = withPosition(swizzle, k, position(from, 7 - k));
        } else {
            for (unsigned k = 0; k < 8; ++k)
                swizzle = withPosition(swizzle, k,
                                       k < byteCount ? position(from, byteCount - 1 - k) : 0xFF);
        }
    }
    layout.swizzle = swizzle;

    if (description.bitCount) {
        layout.mask = lowBits(description.bitCount);
        if (description.mask)
            layout.mask &= description.mask;
    } else {
        layout.mask = description.mask ? description.mask : lowBits(byteCount * 8);
    }
    if (description.shift > 0)
        layout.rightShift = clampedShift(description.shift);
    else if (description.shift < 0)
        layout.leftShift = clampedShift(-int(description.shift));
    if (layout.mask == 0)
        layout.mask = byteCount == 0 ? kAllOnes : lowBits(byteCount * 8);
    if (description.kind == RawValueDescription::kSigned)
        layout.signBit = std::uint64_t(1) << (63 - std::countl_zero(layout.mask));
    layout.workingSwizzle = layout.swizzle;
    return layout;
}

std::uint64_t RawValueLayout::swizzleFromMask(std::uint8_t mask)
{
    int next = std::popcount(mask) - 1;
    std::uint64_t swizzle = 0;
    for (int bit = 7; bit >= 0; --bit) {
        swizzle <<= 8;
        swizzle |= (mask >> bit) & 1 ? std::uint64_t(next--) : std::uint64_t(0xFF);
    }
    return swizzle;
}

std::uint64_t RawValueLayout::parseSwizzle(std::string_view text)
{
    if (text.size() > 8)
        throw Exception(translate("Invalid swizzle string"));
    std::uint64_t swizzle = kAllOnes;
    for (const char c : text) {
        std::uint64_t entry;
        if (c == '#')
            entry = 0xFF;
        else if (c >= '0' && c <= '7')
            entry = std::uint64_t(c - '0');
        else
            throw Exception(translate("Invalid swizzle string"));
        swizzle = (swizzle << 8) | entry;
    }
    return swizzle;
}

std::string RawValueLayout::swizzleText(std::uint64_t swizzle, bool withBlanks)
{
    std::string text;
    int k = 7;
    while (k >= 0 && (position(swizzle, unsigned(k)) & 0x80))
        --k;
    for (; k >= 0; --k) {
        const std::uint8_t entry = position(swizzle, unsigned(k));
        if (withBlanks && !text.empty())
            text += ' ';
        text += (entry & 0x80) ? '#' : char('0' + (entry & 7));
    }
    return text;
}

} // namespace korr
