#pragma once
// korr::TypedNumber: a number with its type. A 64-bit payload, a 32-bit type
// code and a further 32-bit word that travels with the number untouched.
//
// The low byte of the type code says what the payload holds: the low nibble
// the size in bytes (1, 2, 3, 4 or 8), 0x40 floating (0x44 a float in the low
// 32 bits, 0x48 a double), 0x80 signed (integers are sign-extended to 64
// bits, unsigned ones zero-extended); 0 means that no value is set.
//
// Equality is exact: payload and type code both equal, no promotion. Plain
// value type; any thread.
#include "core/foundation/base/String.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korr {

struct TypedNumber
{
    static constexpr std::uint32_t kFloat = 0x44;
    static constexpr std::uint32_t kDouble = 0x48;
    static constexpr std::uint32_t kFloating = 0x40;
    static constexpr std::uint32_t kSigned = 0x80;

    std::uint64_t value = 0;
    std::uint32_t type = 0;
    std::uint32_t extra = 0;

    TypedNumber() = default;
    TypedNumber(std::uint64_t payload, std::uint32_t typeCode, std::uint32_t extraWord = 0)
        : value(payload), type(typeCode), extra(extraWord)
    {}

    static TypedNumber fromDouble(double value);
    static TypedNumber fromFloat(float value);
    static TypedNumber fromInt64(std::int64_t value) { return {std::uint64_t(value), 0x88}; }
    static TypedNumber fromUInt64(std::uint64_t value) { return {value, 0x08}; }

    bool isSet() const { return (type & 0xFF) != 0; }
    bool isFloating() const { return (type & kFloating) != 0; }
    bool isSigned() const { return (type & kSigned) != 0; }
    // Bytes of the type: the low nibble.
    unsigned byteSize() const { return type & 0x0F; }

    // The number as a double: floats and doubles as they are, signed
    // integers from the signed payload, others from the unsigned payload.
    double toDouble() const
    {
        const std::uint32_t code = type & 0xFF;
        if (code == kDouble) {
            double d;
            std::memcpy(&d, &value, sizeof d);
            return d;
        }
        if (code == kFloat) {
            const std::uint32_t low = static_cast<std::uint32_t>(value);
            float f;
            std::memcpy(&f, &low, sizeof f);
            return f;
        }
        if (isSigned())
            return static_cast<double>(static_cast<std::int64_t>(value));
        return static_cast<double>(value);
    }
    // The number as a signed 64-bit integer: floating values truncated
    // toward zero (NaN gives 0, values beyond the range its nearest end).
    std::int64_t toInt64() const;

    // The same number in another type: floating values convert, integers
    // truncate toward zero (NaN gives 0; values beyond the target's range
    // give its nearest end) and are cut to the target's width, then sign- or
    // zero-extended. Type 0 gives an unset number.
    TypedNumber convertedTo(std::uint32_t typeCode) const;

    // Reals in fixed notation with six decimals, integers in decimal, an
    // unset number as an empty text.
    String toString() const;
    // Integers as "0x" and upper-case digits zero-filled to two digits per
    // byte of the width; reals as toString.
    String toHexString() const;

    // The packed form: the type byte, then the 8 payload bytes in little-
    // endian order.
    // (Inline: every sample read goes through them.)
    std::array<std::uint8_t, 9> pack() const
    {
        std::array<std::uint8_t, 9> bytes{};
        bytes[0] = static_cast<std::uint8_t>(type);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bytes.data() + 1, &value, sizeof value);
        } else {
            for (int i = 0; i < 8; ++i)
                bytes[1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return bytes;
    }
    static TypedNumber unpack(const std::uint8_t* bytes)
    {
        std::uint64_t payload = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&payload, bytes + 1, sizeof payload);
        } else {
            for (int i = 0; i < 8; ++i)
                payload |= std::uint64_t(bytes[1 + i]) << (8 * i);
        }
        return {payload, bytes[0]};
    }

    // a + (b - a) x weight: in 64-bit integers (signed when either is
    // signed) when neither is floating and one is wider than 4 bytes, with
    // the wider type's code; otherwise in doubles, giving a double.
    static TypedNumber interpolate(const TypedNumber& a, double weight, const TypedNumber& b);

    bool operator==(const TypedNumber& other) const
    {
        return value == other.value && type == other.type;
    }
    bool operator!=(const TypedNumber& other) const { return !(*this == other); }
};

} // namespace korr
