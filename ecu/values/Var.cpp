#include "ecu/values/Var.h"

#include "core/foundation/base/NumberText.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/StringToNumber.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/ValueTexts.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace vellora {

std::int64_t truncateToInt64(double value)
{
    return korr::saturatingCast<std::int64_t>(value);
}

std::uint64_t truncateToUInt64(double value)
{
    return korr::saturatingCast<std::uint64_t>(value);
}

std::int32_t truncateToInt32(double value)
{
    return korr::saturatingCast<std::int32_t>(value);
}

namespace {

std::uint64_t doubleBits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The 64-bit value an integer conversion starts from: floating values
// truncated toward zero, any other value its payload.
std::uint64_t integerSource(const Var& v)
{
    if (v.isDouble())
        return std::uint64_t(truncateToInt64(v.asDouble()));
    if (v.isFloat())
        return std::uint64_t(truncateToInt64(v.asFloat()));
    return v.payload();
}

float integerToFloat(const Var& v)
{
    return v.isSigned() ? static_cast<float>(static_cast<std::int64_t>(v.payload()))
                        : static_cast<float>(v.payload());
}

double integerToDouble(const Var& v)
{
    return v.isSigned() ? static_cast<double>(static_cast<std::int64_t>(v.payload()))
                        : static_cast<double>(v.payload());
}

enum class VarOp
{
    Add,
    Sub,
    Mul,
    Div
};

template <class T>
T applyFloating(T a, T b, VarOp op)
{
    switch (op) {
    case VarOp::Add:
        return a + b;
    case VarOp::Sub:
        return a - b;
    case VarOp::Mul:
        return a * b;
    case VarOp::Div:
        return a / b;
    }
    return a;
}

Var arithmetic(const Var& left, const Var& right, VarOp op)
{
    Var result = left;
    if (result.isCommCode())
        result.convertTo(result.code() & VarType::SizeMask);

    auto doubleOp = [&](double a, double b) { return Var::ofDouble(applyFloating(a, b, op)); };
    auto floatOp = [&](float a, float b) { return Var::ofFloat(applyFloating(a, b, op)); };

    if (right.isDouble()) {
        result.convertTo(VarType::Double);
        return doubleOp(result.asDouble(), right.asDouble());
    }
    if (right.isFloat()) {
        if (result.isDouble())
            return doubleOp(result.asDouble(), right.asFloat());
        result.convertTo(VarType::Float);
        return floatOp(result.asFloat(), right.asFloat());
    }
    if (result.isFloat())
        return floatOp(result.asFloat(), integerToFloat(right));
    if (result.isDouble())
        return doubleOp(result.asDouble(), integerToDouble(right));

    const std::uint64_t a = result.payload();
    const std::uint64_t b = right.payload();
    std::uint64_t value = 0;
    switch (op) {
    case VarOp::Add:
        value = a + b;
        break;
    case VarOp::Sub:
        value = a - b;
        break;
    case VarOp::Mul:
        value = a * b;
        break;
    case VarOp::Div:
        if (b == 0)
            return Var();
        if (result.isSigned() && right.isSigned()) {
            const auto sa = static_cast<std::int64_t>(a);
            const auto sb = static_cast<std::int64_t>(b);
            if (sa == std::numeric_limits<std::int64_t>::min() && sb == -1)
                return Var();
            value = static_cast<std::uint64_t>(sa / sb);
        } else {
            value = a / b;
        }
        break;
    }
    return Var(value, result.type());
}

bool isFloatingCode(const Var& v)
{
    return v.isFloating();
}

} // namespace

Var Var::ofDouble(double value)
{
    return {doubleBits(value), VarType::Double};
}

Var Var::ofFloat(float value)
{
    return {floatBits(value), VarType::Float};
}

const Var& Var::one()
{
    static const Var value = ofDouble(1.0);
    return value;
}

const Var& Var::zero()
{
    static const Var value = ofDouble(0.0);
    return value;
}

double Var::asDouble() const
{
    double d;
    std::memcpy(&d, &payload_, sizeof d);
    return d;
}

float Var::asFloat() const
{
    const auto low = static_cast<std::uint32_t>(payload_);
    float f;
    std::memcpy(&f, &low, sizeof f);
    return f;
}

double Var::toDouble() const
{
    if (isDouble())
        return asDouble();
    if (isFloat())
        return asFloat();
    return integerToDouble(*this);
}

const char* Var::typeName(std::uint32_t code)
{
    switch (code) {
    case VarType::Undefined:
        return "undefined";
    case VarType::UInt8:
        return "uint8_t";
    case VarType::UInt16:
        return "uint16_t";
    case VarType::UInt24:
        return "uint24_t";
    case VarType::UInt32:
        return "uint32_t";
    case VarType::UInt64:
        return "uint64_t";
    case VarType::Bool:
        return "bool";
    case VarType::CC16:
        return "cc16";
    case VarType::CC24:
        return "cc24";
    case VarType::CC32:
        return "cc32";
    case VarType::Half:
        return "half";
    case VarType::Float:
        return "float";
    case VarType::Double:
        return "double";
    case VarType::Int8:
        return "int8_t";
    case VarType::Int16:
        return "int16_t";
    case VarType::Int24:
        return "int24_t";
    case VarType::Int32:
        return "int32_t";
    case VarType::Int64:
        return "int64_t";
    default:
        return "error";
    }
}

Var Var::typeMaximum(std::uint32_t code)
{
    switch (code) {
    case VarType::UInt8:
        return {0xFF, code};
    case VarType::UInt16:
    case VarType::CC16:
        return {0xFFFF, code};
    case VarType::UInt24:
    case VarType::CC24:
        return {0xFFFFFF, code};
    case VarType::UInt32:
    case VarType::CC32:
        return {0xFFFFFFFFu, code};
    case VarType::UInt64:
        return {std::numeric_limits<std::uint64_t>::max(), code};
    case VarType::Bool:
        return {1, code};
    case VarType::Float:
        return ofFloat(FLT_MAX);
    case VarType::Double:
        return ofDouble(DBL_MAX);
    case VarType::Int8:
        return {127, code};
    case VarType::Int16:
        return {32767, code};
    case VarType::Int24:
        return {8388607, code};
    case VarType::Int32:
        return {2147483647, code};
    case VarType::Int64:
        return {std::uint64_t(std::numeric_limits<std::int64_t>::max()), code};
    default:
        return {0, code};
    }
}

Var Var::typeMinimum(std::uint32_t code)
{
    switch (code) {
    case VarType::Float:
        return ofFloat(-FLT_MAX);
    case VarType::Double:
        return ofDouble(-DBL_MAX);
    case VarType::Int8:
        return {std::uint64_t(std::int64_t(-128)), code};
    case VarType::Int16:
        return {std::uint64_t(std::int64_t(-32768)), code};
    case VarType::Int24:
        return {std::uint64_t(std::int64_t(-8388608)), code};
    case VarType::Int32:
        return {std::uint64_t(std::int64_t(-2147483648LL)), code};
    case VarType::Int64:
        return {std::uint64_t(std::numeric_limits<std::int64_t>::min()), code};
    default:
        return {0, code};
    }
}

Var Var::fromTypedRest(const korr::String& rest, std::uint32_t code, bool* ok)
{
    bool read = false;
    Var result(0, code);
    korr::String digits;
    const int base = korr::detectNumberBase(rest, &digits);
    if (base == 2 || base == 16) {
        if (!digits.empty()) {
            const std::uint64_t bits = digits.toUInt64(&read, base);
            if (read)
                result.payload_ = bits;
        }
    } else if (!rest.empty()) {
        if (code == VarType::Double) {
            const double d = rest.toDouble(&read);
            if (read)
                result.payload_ = doubleBits(d);
        } else if (code == VarType::Float) {
            const float f = rest.toFloat(&read);
            if (read)
                result.payload_ = floatBits(f);
        } else if (code & VarType::SignedBit) {
            const std::int64_t i = rest.toInt64(&read, 10);
            if (read)
                result.payload_ = std::uint64_t(i);
        } else {
            const std::uint64_t u = rest.toUInt64(&read, 10);
            if (read)
                result.payload_ = u;
        }
    }
    if (ok)
        *ok = read;
    return result;
}

Var Var::fromString(const korr::String& text)
{
    if (text.empty())
        return Var();
    const wchar_t* p = text.wc_str();
    if (p[0] == L'@') {
        if (text.length() < 4 || p[3] != L':')
            return Var();
        const wchar_t digit = p[1];
        const wchar_t letter = p[2];
        const bool integerSize =
            digit == L'1' || digit == L'2' || digit == L'3' || digit == L'4' || digit == L'8';
        std::uint32_t code = 0;
        if (letter == L'i' && integerSize)
            code = VarType::SignedBit | std::uint32_t(digit - L'0');
        else if (letter == L'u' && integerSize)
            code = std::uint32_t(digit - L'0');
        else if (letter == L'f' && digit == L'4')
            code = VarType::Float;
        else if (letter == L'f' && digit == L'8')
            code = VarType::Double;
        else
            return Var();
        return fromTypedRest(text.mid(4), code);
    }

    korr::String digits;
    const int base = korr::detectNumberBase(text, &digits);
    bool ok = false;
    if (base == 2 || base == 16) {
        if (digits.empty())
            return Var();
        const std::uint64_t value = digits.toUInt64(&ok, base);
        if (!ok)
            return Var();
        return value > 0xFFFFFFFFu ? ofUInt64(value) : Var(value, VarType::UInt32);
    }
    const double d = text.toDouble(&ok);
    if (!ok)
        return Var();
    constexpr std::uint64_t kExact = 0x0001000000000000ull;
    if (d < 0) {
        bool intOk = false;
        const std::int64_t i = text.toInt64(&intOk, 10);
        if (intOk && i <= -std::int64_t(kExact))
            return ofInt64(i);
    } else {
        bool intOk = false;
        const std::uint64_t u = text.toUInt64(&intOk, 10);
        if (intOk && u >= kExact)
            return ofUInt64(u);
    }
    return ofDouble(d);
}

korr::String Var::toString() const
{
    if (isDouble() || isFloat()) {
        const double value = toDouble();
        if (!std::isfinite(value))
            return korr::String(std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf"));
        std::string text(std::size_t(330), '\0');
        const int n = std::snprintf(text.data(), text.size(), "%.10f", value);
        text.resize(n > 0 ? std::size_t(n) : 0);
        korr::trimFixedDecimals(text);
        return korr::String(text);
    }
    if (isSigned())
        return korr::String(std::to_string(static_cast<std::int64_t>(payload_)));
    return korr::String(std::to_string(payload_));
}

korr::String Var::toTypedString() const
{
    korr::String text("@");
    text += korr::String(std::to_string(size()));
    text += isFloating() ? "f" : (isSigned() ? "i" : "u");
    text += ":";
    text += isUndefined() ? korr::String("undefined") : toString();
    return text;
}

korr::String Var::toHexString() const
{
    unsigned bytes = size();
    if (bytes == 0)
        bytes = 1;
    const std::uint64_t shown =
        bytes >= 8 ? payload_ : payload_ & ((std::uint64_t(1) << (bytes * 8)) - 1);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%0*llX", valuetext::kHexPrefix, int(bytes * 2),
                  static_cast<unsigned long long>(shown));
    return korr::String(buffer);
}

korr::String Var::toBinaryString() const
{
    unsigned bytes = size();
    if (bytes == 0)
        bytes = 1;
    if (bytes > 8)
        bytes = 8;
    std::string digits;
    for (int bit = int(bytes * 8) - 1; bit >= 0; --bit)
        digits += ((payload_ >> bit) & 1) ? '1' : '0';
    return korr::String(valuetext::kBinaryPrefix + digits);
}

void Var::convertTo(std::uint32_t target)
{
    target &= 0xFF;
    if (code() == target)
        return;
    const std::uint64_t v = integerSource(*this);
    const auto low32 = static_cast<std::uint32_t>(v);
    std::uint64_t payload = payload_;
    switch (target) {
    case VarType::Undefined:
        break;
    case VarType::UInt8:
        payload = std::uint8_t(low32);
        break;
    case VarType::UInt16:
        payload = std::uint16_t(low32);
        break;
    case VarType::UInt24:
        payload = low32 & 0xFFFFFFu;
        break;
    case VarType::UInt32:
        payload = low32;
        break;
    case VarType::UInt64:
        if (isDouble())
            payload = truncateToUInt64(asDouble());
        else if (isFloat())
            payload = truncateToUInt64(asFloat());
        break;
    case VarType::Bool:
        payload = payload_ != 0 ? 1 : 0;
        break;
    case VarType::CC16:
    case VarType::CC24:
    case VarType::CC32: {
        const EcuComCode cc = toComCode();
        std::optional<std::uint32_t> encoded;
        if (target == VarType::CC16)
            encoded = cc.encode16();
        else if (target == VarType::CC24)
            encoded = cc.encode24();
        else
            encoded = cc.encode32();
        if (!encoded) {
            // The address does not fit the form: no value.
            payload_ = 0;
            type_ = VarType::Undefined;
            return;
        }
        payload = *encoded;
        break;
    }
    case VarType::Float:
        if (isDouble())
            payload = floatBits(static_cast<float>(asDouble()));
        else if (!isFloat())
            payload = floatBits(integerToFloat(*this));
        break;
    case VarType::Double:
        if (isFloat())
            payload = doubleBits(asFloat());
        else
            payload = doubleBits(integerToDouble(*this));
        break;
    case VarType::Int8:
        payload = std::uint64_t(std::int64_t(std::int8_t(low32)));
        break;
    case VarType::Int16:
        payload = std::uint64_t(std::int64_t(std::int16_t(low32)));
        break;
    case VarType::Int24: {
        const auto n = static_cast<std::int32_t>(low32);
        payload = n < 0 ? std::uint64_t(std::int64_t(n)) : std::uint64_t(n & 0xFFFFFF);
        break;
    }
    case VarType::Int32:
        payload = std::uint64_t(std::int64_t(std::int32_t(low32)));
        break;
    case VarType::Int64:
        if (isDouble())
            payload = std::uint64_t(truncateToInt64(asDouble()));
        else if (isFloat())
            payload = std::uint64_t(truncateToInt64(asFloat()));
        break;
    default:
        return;
    }
    payload_ = payload;
    type_ = target;
}

EcuComCode Var::toComCode() const
{
    std::uint32_t value;
    if (isDouble())
        value = std::uint32_t(truncateToInt32(asDouble()));
    else if (isFloat())
        value = std::uint32_t(truncateToInt32(asFloat()));
    else
        value = static_cast<std::uint32_t>(payload_);
    switch (size()) {
    case 2:
        return EcuComCode::decode16(value);
    case 3:
        return EcuComCode::decode24(value);
    default:
        return EcuComCode::decode32(value);
    }
}

std::int32_t Var::toInt32() const
{
    if (isDouble())
        return truncateToInt32(asDouble());
    if (isFloat())
        return truncateToInt32(asFloat());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(payload_));
}

std::int32_t Var::toInt24() const
{
    const std::int32_t value = toInt32();
    if (value >= 0)
        return value & 0xFFFFFF;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | 0xFF000000u);
}

Var Var::makeSigned() const
{
    if (type() & (VarType::FloatingBit | VarType::CommCodeBit))
        return *this;
    return Var(payload_, type() | VarType::SignedBit);
}

Var Var::shiftRight(unsigned bits) const
{
    std::uint64_t value;
    if (isSigned()) {
        const auto s = static_cast<std::int64_t>(payload_);
        value = bits >= 64 ? (s < 0 ? ~std::uint64_t(0) : 0) : std::uint64_t(s >> bits);
    } else {
        value = bits >= 64 ? 0 : payload_ >> bits;
    }
    return Var(value, type());
}

Var operator+(const Var& a, const Var& b)
{
    return arithmetic(a, b, VarOp::Add);
}

Var operator-(const Var& a, const Var& b)
{
    return arithmetic(a, b, VarOp::Sub);
}

Var operator*(const Var& a, const Var& b)
{
    return arithmetic(a, b, VarOp::Mul);
}

Var operator/(const Var& a, const Var& b)
{
    return arithmetic(a, b, VarOp::Div);
}

bool operator==(const Var& a, const Var& b)
{
    if (a.code() == b.code()) {
        if (a.isDouble())
            return a.asDouble() == b.asDouble();
        if (a.isFloat())
            return a.asFloat() == b.asFloat();
        return a.payload() == b.payload();
    }
    if (a.isCommCode())
        return a.toComCode() == b.toComCode();
    if (isFloatingCode(a) || isFloatingCode(b))
        return a.toDouble() == b.toDouble();
    return a.payload() == b.payload();
}

namespace {

// -1, 0 or 1 for two integers across signedness.
int compareIntegers(const Var& a, const Var& b)
{
    const std::uint64_t x = a.payload();
    const std::uint64_t y = b.payload();
    constexpr std::uint64_t kTop = std::uint64_t(1) << 63;
    if (a.isSigned() == b.isSigned()) {
        if (a.isSigned()) {
            const auto sx = static_cast<std::int64_t>(x);
            const auto sy = static_cast<std::int64_t>(y);
            return sx < sy ? -1 : (sx > sy ? 1 : 0);
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isSigned() && y >= kTop)
        return -1;
    if (b.isSigned() && x >= kTop)
        return 1;
    const auto sx = static_cast<std::int64_t>(x);
    const auto sy = static_cast<std::int64_t>(y);
    return sx < sy ? -1 : (sx > sy ? 1 : 0);
}

} // namespace

bool operator<(const Var& a, const Var& b)
{
    if (a.isFloating() || b.isFloating())
        return a.toDouble() < b.toDouble();
    return compareIntegers(a, b) < 0;
}

bool operator>(const Var& a, const Var& b)
{
    if (a.isFloating() || b.isFloating())
        return a.toDouble() > b.toDouble();
    return compareIntegers(a, b) > 0;
}

} // namespace vellora
