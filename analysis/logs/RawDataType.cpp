#include "analysis/logs/RawDataType.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <locale>
#include <sstream>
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

korr::String RawDataType::swizzleText() const
{
    return korr::swizzleToText(swizzle);
}

korr::String RawDataType::describeSwizzle() const
{
    return korr::swizzleToSpacedText(swizzle);
}

void RawDataType::setSwizzleText(const korr::String& text)
{
    swizzle = korr::swizzleFromText(text);
}

korr::String RawDataType::describe() const
{
    korr::String out;
    switch (arithmetic) {
    case RawArithmetic::Float:
        out += " float";
        break;
    case RawArithmetic::Signed:
        out += " signed";
        break;
    case RawArithmetic::Unsigned:
        out += " unsigned";
        break;
    default:
        break;
    }
    const korr::String spaced = describeSwizzle();
    if (!spaced.empty())
        out += korr::String(korr::translate(", bytes[%0]")).arg(spaced);
    if (endian == RawEndian::Swap)
        out += korr::translate(", swapped");
    if (bitlength != 0)
        out += korr::String(", %0 bits, bit offset: %1")
                   .arg(unsigned(bitlength))
                   .arg(unsigned(bitstart));
    if (bitmask != 0) {
        const int digits = bitmask <= 0xFF         ? 2
                           : bitmask <= 0xFFFF     ? 4
                           : bitmask <= 0xFFFFFFFF ? 8
                                                   : 16;
        out += korr::String(", mask: 0x%0")
                   .arg(static_cast<unsigned long long>(bitmask), digits, 16, '0');
    }
    if (bitshift > 0)
        out += korr::String(", shift: << %0").arg(bitshift);
    else if (bitshift < 0)
        out += korr::String(", shift: >> %0").arg(-int(bitshift));
    return out;
}

korr::String rawTypeName(std::uint32_t code)
{
    const char* name = "unknown";
    switch (code) {
    case 0:
        name = "undefined";
        break;
    case 1:
        name = "u8";
        break;
    case 2:
        name = "u16";
        break;
    case 3:
        name = "u24";
        break;
    case 4:
        name = "u32";
        break;
    case 8:
        name = "u64";
        break;
    case 0x42:
        name = "f16";
        break;
    case 0x44:
        name = "f32";
        break;
    case 0x48:
        name = "f64";
        break;
    case 0x81:
        name = "i8";
        break;
    case 0x82:
        name = "i16";
        break;
    case 0x83:
        name = "i24";
        break;
    case 0x84:
        name = "i32";
        break;
    case 0x88:
        name = "i64";
        break;
    case 0x8000:
        name = "u8[N]";
        break;
    default:
        if (code > 0x8000 && code <= 0x8008)
            return korr::String(korr::translate("u8[%0]")).arg(unsigned(code - 0x8000));
        break;
    }
    return korr::translate(name);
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

RawDecodeStep::RawDecodeStep(const RawDataType& type, std::int32_t width)
{
    // The flag is set after the base, so the base is assigned here.
    static_cast<FieldStep&>(*this) = type.fieldStep(width, &empty);
}

korr::String formatValueOrInvalid(double value)
{
    if (std::isnan(value))
        return korr::translate("invalid");
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return korr::String(out.str());
}

} // namespace lumo
