#pragma once
// vellora::Var: every raw and real value of the ECU object model. A 64-bit
// payload tagged with a type code whose low byte says what it holds: the low
// nibble the size in bytes, 0x10 boolean, 0x20 comms code, 0x40 floating,
// 0x80 signed; 0 is undefined. Integers fill the whole payload (signed ones
// sign-extended), a float lies in the low 32 bits, a double in all 64, a
// comms code holds its encoded number.
//
// Operations never throw. What a text does not give, or an operation cannot
// produce, is the undefined Var. Plain value type; any thread.
//
// Defined results where plain arithmetic has none:
// - Integer division by zero, and INT64_MIN / -1 as signed division, give
//   the undefined Var.
// - A floating value read as an integer (convertTo, toInt32, toComCode) is
//   truncated toward zero; NaN reads as 0, and values beyond the range it is
//   read into (signed 64-bit, or unsigned 64-bit for the uint64 target, or
//   signed 32-bit for toInt32 and toComCode) read as that range's nearest
//   end. The bit cuts of convertTo then apply as usual.
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"

#include <cstdint>

namespace vellora {

class EcuComCode;

namespace VarType {
constexpr std::uint32_t Undefined = 0x00;
constexpr std::uint32_t UInt8 = 0x01;
constexpr std::uint32_t UInt16 = 0x02;
constexpr std::uint32_t UInt24 = 0x03;
constexpr std::uint32_t UInt32 = 0x04;
constexpr std::uint32_t UInt64 = 0x08;
constexpr std::uint32_t Bool = 0x11;
constexpr std::uint32_t CC16 = 0x22;
constexpr std::uint32_t CC24 = 0x23;
constexpr std::uint32_t CC32 = 0x24;
constexpr std::uint32_t Half = 0x42;
constexpr std::uint32_t Float = 0x44;
constexpr std::uint32_t Double = 0x48;
constexpr std::uint32_t Int8 = 0x81;
constexpr std::uint32_t Int16 = 0x82;
constexpr std::uint32_t Int24 = 0x83;
constexpr std::uint32_t Int32 = 0x84;
constexpr std::uint32_t Int64 = 0x88;

constexpr std::uint32_t SizeMask = 0x0F;
constexpr std::uint32_t BoolBit = 0x10;
constexpr std::uint32_t CommCodeBit = 0x20;
constexpr std::uint32_t FloatingBit = 0x40;
constexpr std::uint32_t SignedBit = 0x80;
} // namespace VarType

class Var
{
public:
    Var() = default;
    Var(std::uint64_t payload, std::uint32_t type) : payload_(payload), type_(type) {}

    static Var ofDouble(double value);
    static Var ofFloat(float value);
    static Var ofInt32(std::int32_t value)
    {
        return {std::uint64_t(std::int64_t(value)), VarType::Int32};
    }
    static Var ofUInt32(std::uint32_t value) { return {value, VarType::UInt32}; }
    static Var ofInt64(std::int64_t value) { return {std::uint64_t(value), VarType::Int64}; }
    static Var ofUInt64(std::uint64_t value) { return {value, VarType::UInt64}; }
    static Var ofBool(bool value) { return {value ? 1u : 0u, VarType::Bool}; }
    static Var fromTypedNumber(const korr::TypedNumber& number)
    {
        return {number.value, number.type & 0xFF};
    }

    // The two shared constants of the object model: the doubles 1.0 and 0.0.
    static const Var& one();
    static const Var& zero();

    std::uint64_t payload() const { return payload_; }
    std::uint32_t type() const { return std::uint32_t(type_); }
    std::uint32_t code() const { return std::uint32_t(type_) & 0xFF; }
    unsigned size() const { return std::uint32_t(type_) & VarType::SizeMask; }
    bool isUndefined() const { return code() == 0; }
    bool isDefined() const { return code() != 0; }
    bool isFloating() const { return (type_ & VarType::FloatingBit) != 0; }
    bool isSigned() const { return (type_ & VarType::SignedBit) != 0; }
    bool isCommCode() const { return (type_ & VarType::CommCodeBit) != 0; }
    bool isDouble() const { return code() == VarType::Double; }
    bool isFloat() const { return code() == VarType::Float; }

    double asDouble() const; // the payload of a double
    float asFloat() const;   // the float in the low 32 bits
    // The value as a double: floating values as they are, signed integers
    // from the signed payload, others from the unsigned payload.
    double toDouble() const;
    korr::TypedNumber toTypedNumber() const { return {payload_, type()}; }

    // The type name of a code ("undefined", "uint8_t", ... "int64_t"), or
    // "error" for a code without one.
    static const char* typeName(std::uint32_t code);
    // The largest and smallest value of a raw type (0 and 0 for codes that
    // are not types).
    static Var typeMaximum(std::uint32_t code);
    static Var typeMinimum(std::uint32_t code);

    // Text to Var: "@" type prefixes, numbers in bases 2 and 16 and decimals.
    static Var fromString(const korr::String& text);
    // The rest of a typed text read for a type code: base 2 and 16 literals
    // are the payload bits, otherwise a number of the code's kind. A rest
    // that does not read leaves payload 0; `ok` tells whether it read.
    static Var fromTypedRest(const korr::String& rest, std::uint32_t code, bool* ok = nullptr);
    // Display text: floating values with up to 10 decimals (trailing zeros
    // and separator dropped), signed in decimal, others unsigned decimal.
    korr::String toString() const;
    // "@" size digit, "f", "i" or "u", ":" and toString ("undefined" for 0).
    korr::String toTypedString() const;
    // "0x" and upper-case digits, 2 per byte of the code's size.
    korr::String toHexString() const;
    // "0b" and binary digits, 8 per byte of the code's size.
    korr::String toBinaryString() const;

    // Converts in place; a code outside the table leaves the value alone.
    void convertTo(std::uint32_t code);
    Var convertedTo(std::uint32_t code) const
    {
        Var copy = *this;
        copy.convertTo(code);
        return copy;
    }

    EcuComCode toComCode() const;
    std::int32_t toInt32() const;
    // toInt32 held to 24 bits for integer settings: a non-negative value
    // keeps its low 24 bits, a negative one has its top 8 bits set.
    std::int32_t toInt24() const;
    // Payload and type code equal bit for bit.
    bool isIdentical(const Var& other) const
    {
        return payload_ == other.payload_ && type_ == other.type_;
    }
    // Adds the signed bit unless the code is floating or a comms code.
    Var makeSigned() const;
    // The payload shifted right (arithmetically for signed codes), same code.
    Var shiftRight(unsigned bits) const;

    void setPayload(std::uint64_t payload) { payload_ = payload; }
    void setType(std::uint32_t type) { type_ = type; }

private:
    std::uint64_t payload_ = 0;
    // The 32-bit type in a whole register's width: a Var returned by value
    // travels as two full 64-bit halves, so a caller that stores and reloads
    // it never reads back an eight-byte word written in two parts (which
    // stalls the load until the stores retire).
    std::uint64_t type_ = 0;
};

Var operator+(const Var& a, const Var& b);
Var operator-(const Var& a, const Var& b);
Var operator*(const Var& a, const Var& b);
Var operator/(const Var& a, const Var& b);
bool operator==(const Var& a, const Var& b);
inline bool operator!=(const Var& a, const Var& b)
{
    return !(a == b);
}
bool operator<(const Var& a, const Var& b);
bool operator>(const Var& a, const Var& b);
inline bool operator<=(const Var& a, const Var& b)
{
    return a == b || a < b;
}
inline bool operator>=(const Var& a, const Var& b)
{
    return a == b || a > b;
}

// A floating value truncated toward zero as a signed 64-bit integer: NaN
// gives 0, values beyond the range its nearest end.
std::int64_t truncateToInt64(double value);
std::uint64_t truncateToUInt64(double value);
std::int32_t truncateToInt32(double value);

} // namespace vellora
