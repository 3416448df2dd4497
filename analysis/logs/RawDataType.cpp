#include "analysis/logs/RawDataType.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace lumo {

namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);

std::uint64_t stepLowBits(unsigned count)
{
    return count >= 64 ? kAllOnes : (std::uint64_t(1) << count) - 1;
}

std::uint64_t stepShiftLeft(std::uint64_t v, unsigned count)
{
    return count >= 64 ? 0 : v << count;
}

std::uint64_t stepShiftRight(std::uint64_t v, unsigned count)
{
    return count >= 64 ? 0 : v >> count;
}

} // namespace

void RawDataType::setFormat(std::int32_t code)
{
    switch (code) {
    case 0:
        arithmetic = RawArithmetic::Signed;
        break;
    case 1:
        arithmetic = RawArithmetic::Unsigned;
        break;
    case 2:
        arithmetic = RawArithmetic::Float;
        if (bitlength != 16)
            bitlength = 32;
        break;
    case 3:
        arithmetic = RawArithmetic::Float;
        bitlength = 64;
        break;
    default:
        break;
    }
}

std::int32_t RawDataType::format() const
{
    switch (arithmetic) {
    case RawArithmetic::Unsigned:
        return 1;
    case RawArithmetic::Signed:
        return 0;
    case RawArithmetic::Float:
        return bitlength == 64 ? 3 : 2;
    default:
        return -1;
    }
}

RawDataType::Swizzle RawDataType::swizzleFromByteMask(std::uint8_t mask)
{
    Swizzle s = kUnsetSwizzle;
    std::uint8_t below = 0;
    for (unsigned k = 0; k < 8; ++k)
        if (mask & (1u << k))
            s[k] = below++;
    return s;
}

void RawDataType::setBytes(std::uint8_t mask, const Swizzle& swizzleArgument)
{
    byteMask = mask;
    Swizzle s = swizzleArgument;
    if (mask != 0) {
        byteCount = std::popcount(mask);
        setByteArrayCode();
        if (s == kUnsetSwizzle)
            s = swizzleFromByteMask(mask);
    }
    swizzle = s;
}

FieldStep RawDataType::fieldStep(std::int32_t width, bool* empty) const
{
    FieldStep step;
    if (empty)
        *empty = false;
    // Counts from files: at most the 8 bytes of a sample.
    const unsigned count = unsigned(std::clamp(byteCount, 0, 8));
    unsigned w = unsigned(std::clamp(width != 0 ? width : byteCount, 0, 8));

    if (hasSwizzle()) {
        step.shuffle = swizzle;
    } else if (byteMask != 0) {
        step.shuffle = swizzleFromByteMask(byteMask);
        w = 8;
    }
    if (endian == RawEndian::Swap) {
        if (w == 8) {
            std::reverse(step.shuffle.begin(), step.shuffle.end());
        } else {
            std::reverse(step.shuffle.begin(), step.shuffle.begin() + count);
            std::fill(step.shuffle.begin() + count, step.shuffle.end(), std::uint8_t(0xFF));
        }
    }

    int p = 0;
    if (bitlength != 0) {
        p = bitstart;
        if (endian == RawEndian::Swap) {
            const int last = w < 8 ? int(w) - 1 : 7;
            p = 8 * (last - bitstart / 8) + bitstart % 8;
        }
        // A field that starts below bit 0 (mirrored beyond the width) or at
        // 64 and above lies outside the sample: no bit of it is kept.
        step.mask = p < 0 ? 0 : stepShiftLeft(stepLowBits(bitlength), unsigned(p));
        if (bitmask != 0)
            step.mask &= bitmask;
        p = std::max(p, 0);
    } else if (bitmask != 0) {
        step.mask = bitmask;
        p = std::countr_zero(bitmask);
    } else if (arithmetic == RawArithmetic::Signed || bitshift != 0) {
        step.mask = stepLowBits(8 * count);
    }

    const int d = bitshift - p;
    step.shiftLeft = std::uint8_t(std::clamp(d, 0, 64));
    step.shiftRight = std::uint8_t(std::clamp(-d, 0, 64));

    if (arithmetic == RawArithmetic::Signed) {
        const std::uint64_t x =
            stepShiftLeft(stepShiftRight(step.mask, step.shiftRight), step.shiftLeft);
        if (x == 0) {
            if (empty)
                *empty = true;
        } else {
            step.signBit = std::uint64_t(1) << (63 - std::countl_zero(x));
        }
    }
    return step;
}

} // namespace lumo
