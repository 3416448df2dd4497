#include "core/foundation/values/TypedNumber.h"

#include "core/foundation/base/NarrowCast.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korr {
namespace {

// The low `bytes` bytes of the value, sign- or zero-extended.
std::uint64_t cutToWidth(std::uint64_t value, unsigned bytes, bool isSigned)
{
    if (bytes == 0 || bytes >= 8)
        return value;
    const unsigned bits = bytes * 8;
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    value &= mask;
    if (isSigned && (value >> (bits - 1)) & 1)
        value |= ~mask;
    return value;
}

} // namespace

TypedNumber TypedNumber::fromDouble(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {bits, kDouble};
}

TypedNumber TypedNumber::fromFloat(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {bits, kFloat};
}

std::int64_t TypedNumber::toInt64() const
{
    if (isFloating())
        return saturatingCast<std::int64_t>(toDouble());
    return static_cast<std::int64_t>(value);
}

TypedNumber TypedNumber::convertedTo(std::uint32_t typeCode) const
{
    const std::uint32_t code = typeCode & 0xFF;
    TypedNumber result(0, typeCode, extra);
    if (code == 0)
        return result;
    if (code == kDouble)
        return TypedNumber(fromDouble(toDouble()).value, typeCode, extra);
    if (code == kFloat)
        return TypedNumber(fromFloat(static_cast<float>(toDouble())).value, typeCode, extra);
    const bool targetSigned = (code & kSigned) != 0;
    unsigned bytes = code & 0x0F;
    std::uint64_t bits;
    if (!isFloating()) {
        bits = value;
    } else if (targetSigned) {
        const double d = std::trunc(toDouble());
        if (bytes >= 8 || bytes == 0) {
            bits = std::uint64_t(saturatingCast<std::int64_t>(d));
        } else {
            const double limit = std::ldexp(1.0, int(bytes * 8 - 1));
            const double clamped = std::isnan(d) ? 0.0 : std::fmax(-limit, std::fmin(limit - 1, d));
            bits = std::uint64_t(static_cast<std::int64_t>(clamped));
        }
    } else {
        const double d = std::trunc(toDouble());
        if (bytes >= 8 || bytes == 0) {
            bits = saturatingCast<std::uint64_t>(d);
        } else {
            const double limit = std::ldexp(1.0, int(bytes * 8));
            const double clamped = std::isnan(d) ? 0.0 : std::fmax(0.0, std::fmin(limit - 1, d));
            bits = static_cast<std::uint64_t>(clamped);
        }
    }
    result.value = cutToWidth(bits, bytes, targetSigned);
    return result;
}

String TypedNumber::toString() const
{
    if (!isSet())
        return String();
    if (isFloating()) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.6f", toDouble());
        return String(buffer);
    }
    if (isSigned())
        return String(std::to_string(static_cast<std::int64_t>(value)));
    return String(std::to_string(value));
}

String TypedNumber::toHexString() const
{
    if (!isSet() || isFloating())
        return toString();
    unsigned bytes = byteSize();
    if (bytes == 0)
        bytes = 8;
    const std::uint64_t shown =
        bytes >= 8 ? value : value & ((std::uint64_t(1) << (bytes * 8)) - 1);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", int(bytes * 2),
                  static_cast<unsigned long long>(shown));
    return String(buffer);
}

TypedNumber TypedNumber::interpolate(const TypedNumber& a, double weight, const TypedNumber& b)
{
    if (!a.isFloating() && !b.isFloating() && (a.byteSize() > 4 || b.byteSize() > 4)) {
        const TypedNumber& wider = a.byteSize() >= b.byteSize() ? a : b;
        if (a.isSigned() || b.isSigned()) {
            const std::int64_t x = static_cast<std::int64_t>(a.value);
            const std::int64_t y = static_cast<std::int64_t>(b.value);
            // The difference in unsigned arithmetic: no overflow.
            const std::uint64_t diff = std::uint64_t(y) - std::uint64_t(x);
            const double step = static_cast<double>(static_cast<std::int64_t>(diff)) * weight;
            return {std::uint64_t(x) + std::uint64_t(saturatingCast<std::int64_t>(step)),
                    (wider.type & ~0xFFu) | 0x88};
        }
        const double step = (b.value >= a.value) ? double(b.value - a.value) * weight
                                                 : -double(a.value - b.value) * weight;
        return {a.value + std::uint64_t(saturatingCast<std::int64_t>(step)),
                (wider.type & ~0xFFu) | 0x08};
    }
    const double x = a.toDouble();
    return fromDouble(x + (b.toDouble() - x) * weight);
}

} // namespace korr
