// Variant values: ownership, conversions, ordering and equality. The text and
// JSON forms are in VariantText.cpp.
#include "core/foundation/values/Variant.h"

#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/ui/Icon.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace korr {

namespace {

using Kind = Variant::Kind;

// The x86 truncating conversions: a value that does not fit, or NaN, gives
// the "integer indefinite" value (the most negative integer).
std::int32_t truncToInt32(double v)
{
    return saturatingCast<std::int32_t>(v, OutOfRangeRule::Indefinite);
}

std::int64_t truncToInt64(double v)
{
    return saturatingCast<std::int64_t>(v, OutOfRangeRule::Indefinite);
}

std::uint64_t truncToUInt64(double v)
{
    if (v >= 9223372036854775808.0 && v < 18446744073709551616.0)
        return static_cast<std::uint64_t>(v);
    return static_cast<std::uint64_t>(truncToInt64(v));
}

bool isNumeric(Kind k)
{
    const auto code = static_cast<std::uint32_t>(k);
    return code >= 3 && code <= 11;
}

bool isFloating(Kind k)
{
    return k == Kind::Double || k == Kind::Float;
}

bool isText(Kind k)
{
    return k == Kind::String || k == Kind::Utf8String;
}

Variant::Rgba unpack(std::uint32_t argb)
{
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

template <class T>
int sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer kind's value for exact ordering across signed and unsigned kinds:
// negatives first, then the bits (two's complement orders negatives rightly).
struct Integer
{
    bool negative;
    std::uint64_t bits;
};

Integer integerOf(const Variant& v)
{
    if (v.isInt32() || v.isInt64()) {
        const std::int64_t value = v.toInt64();
        return {value < 0, static_cast<std::uint64_t>(value)};
    }
    return {false, v.toUInt64()};
}

int compareIntegers(const Variant& a, const Variant& b)
{
    const Integer x = integerOf(a);
    const Integer y = integerOf(b);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    return sign(x.bits, y.bits);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and ownership
// ---------------------------------------------------------------------------
Variant::Variant(NullTag) noexcept : kind_(Kind::Null)
{
    payload_.u64 = 0;
}

Variant::Variant(bool value) noexcept : kind_(Kind::Bool)
{
    payload_.u64 = 0;
    payload_.b = value;
}

Variant::Variant(int value) noexcept : kind_(Kind::Int32)
{
    payload_.u64 = 0;
    payload_.i32 = value;
}

Variant::Variant(unsigned int value) noexcept : kind_(Kind::UInt32)
{
    payload_.u64 = 0;
    payload_.u32 = value;
}

Variant::Variant(long value) noexcept : Variant(static_cast<long long>(value)) {}

Variant::Variant(unsigned long value) noexcept : Variant(static_cast<unsigned long long>(value)) {}

Variant::Variant(long long value) noexcept : kind_(Kind::Int64)
{
    static_assert(sizeof(long long) == 8);
    payload_.i64 = value;
}

Variant::Variant(unsigned long long value) noexcept : kind_(Kind::UInt64)
{
    payload_.u64 = value;
}

Variant::Variant(double value) noexcept : kind_(Kind::Double)
{
    payload_.d = value;
}

Variant::Variant(float value) noexcept : kind_(Kind::Float)
{
    payload_.u64 = 0;
    payload_.f = value;
}

Variant::Variant(const void* pointer) noexcept : kind_(Kind::Pointer)
{
    payload_.pointer = reinterpret_cast<std::uintptr_t>(pointer);
}

Variant::Variant(const korr::String& text) : kind_(Kind::String)
{
    payload_.string = new korr::String(text);
}

Variant::Variant(korr::String&& text) : kind_(Kind::String)
{
    payload_.string = new korr::String(std::move(text));
}

Variant::Variant(const char* text) : Variant(korr::String(text)) {}

Variant::Variant(const wchar_t* text) : Variant(korr::String(text)) {}

Variant::Variant(const std::string& utf8) : kind_(Kind::Utf8String)
{
    payload_.utf8 = new std::string(utf8);
}

Variant::Variant(const Bytes& bytes) : kind_(Kind::Bytes)
{
    payload_.bytes = new Bytes(bytes);
}

Variant::Variant(const Map& object) : kind_(Kind::Object)
{
    payload_.object = new Map(object);
}

Variant::Variant(const List& array) : kind_(Kind::Array)
{
    payload_.array = new List(array);
}

Variant::Variant(List&& array) : kind_(Kind::Array)
{
    payload_.array = new List(std::move(array));
}

Variant::Map& Variant::objectMembers()
{
    if (kind_ != Kind::Object)
        throw VariantTypeException();
    if (!payload_.object)
        payload_.object = new Map;
    return *payload_.object;
}

Variant::List& Variant::arrayElements()
{
    if (kind_ != Kind::Array)
        throw VariantTypeException();
    if (!payload_.array)
        payload_.array = new List;
    return *payload_.array;
}

Variant::Variant(const ui::Icon& icon) : kind_(Kind::Icon)
{
    payload_.icon = new ui::Icon(icon);
}

Variant::Variant(Kind kind, std::unique_ptr<VariantGuiObject> object) noexcept : kind_(kind)
{
    payload_.gui = object.release();
}

Variant Variant::fromRgba(std::uint32_t rgba) noexcept
{
    Variant v;
    v.kind_ = Kind::Colour;
    v.payload_.u32 = (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu);
    return v;
}

Variant Variant::word(Kind kind, std::uint32_t value)
{
    if (kind != Kind::Word13 && kind != Kind::Word15 && kind != Kind::Word16)
        throw InternalException(String("Variant::word: not a word kind"));
    Variant v;
    v.kind_ = kind;
    v.payload_.u32 = value;
    return v;
}

Variant Variant::dateTimePattern()
{
    return Variant(korr::String(L"%datetime%"));
}

Variant::Variant(const Variant& other)
{
    payload_.u64 = 0;
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : kind_(other.kind_), payload_(other.payload_)
{
    other.kind_ = Kind::Empty;
    other.payload_.u64 = 0;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // Copy first: `other` may live inside this Variant's own payload.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        // Detach first: `other` may live inside this Variant's own payload.
        const Kind kind = other.kind_;
        const Payload payload = other.payload_;
        other.kind_ = Kind::Empty;
        other.payload_.u64 = 0;
        release();
        kind_ = kind;
        payload_ = payload;
    }
    return *this;
}

void Variant::copyFrom(const Variant& other)
{
    switch (other.kind_) {
    case Kind::String:
        payload_.string =
            other.payload_.string ? new korr::String(*other.payload_.string) : nullptr;
        break;
    case Kind::Utf8String:
        payload_.utf8 = other.payload_.utf8 ? new std::string(*other.payload_.utf8) : nullptr;
        break;
    case Kind::Bitmap:
    case Kind::Font:
        payload_.gui = other.payload_.gui ? other.payload_.gui->clone().release() : nullptr;
        break;
    case Kind::Icon:
        payload_.icon = other.payload_.icon ? new ui::Icon(*other.payload_.icon) : nullptr;
        break;
    case Kind::Bytes:
        payload_.bytes = other.payload_.bytes ? new Bytes(*other.payload_.bytes) : nullptr;
        break;
    case Kind::Object:
        payload_.object = other.payload_.object ? new Map(*other.payload_.object) : nullptr;
        break;
    case Kind::Array:
        payload_.array = other.payload_.array ? new List(*other.payload_.array) : nullptr;
        break;
    default:
        payload_ = other.payload_;
        break;
    }
    kind_ = other.kind_;
}

void Variant::release() noexcept
{
    switch (kind_) {
    case Kind::String:
        delete payload_.string;
        break;
    case Kind::Utf8String:
        delete payload_.utf8;
        break;
    case Kind::Bitmap:
    case Kind::Font:
        delete payload_.gui;
        break;
    case Kind::Icon:
        delete payload_.icon;
        break;
    case Kind::Bytes:
        delete payload_.bytes;
        break;
    case Kind::Object:
        delete payload_.object;
        break;
    case Kind::Array:
        delete payload_.array;
        break;
    default:
        break;
    }
    kind_ = Kind::Empty;
    payload_.u64 = 0;
}

const VariantGuiObject* Variant::guiObject(Kind kind) const
{
    return kind_ == kind ? payload_.gui : nullptr;
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------
korr::String Variant::plainText() const
{
    switch (kind_) {
    case Kind::String:
        return payload_.string ? *payload_.string : korr::String();
    case Kind::Utf8String:
        return payload_.utf8 ? korr::String::fromUtf8(*payload_.utf8) : korr::String();
    case Kind::Bytes: {
        if (!payload_.bytes || payload_.bytes->empty())
            return {};
        const char* data = payload_.bytes->data();
        const std::size_t size = payload_.bytes->size();
        const void* nul = std::memchr(data, 0, size);
        const std::size_t length = nul ? static_cast<const char*>(nul) - data : size;
        return korr::String::fromNarrow(data, length);
    }
    default:
        return {};
    }
}

namespace {

void report(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

bool isNumberText(Kind k)
{
    return k == Kind::String || k == Kind::Utf8String || k == Kind::Bytes;
}

} // namespace

bool Variant::toBool(bool* ok) const
{
    report(ok, true);
    switch (kind_) {
    case Kind::Bool:
        return payload_.b;
    case Kind::Int32:
    case Kind::UInt32:
        return payload_.u32 != 0;
    case Kind::Pointer:
        return payload_.pointer != 0;
    case Kind::Int64:
    case Kind::UInt64:
        return payload_.u64 != 0;
    case Kind::Double:
        return payload_.d != 0.0;
    case Kind::Float:
        return payload_.f != 0.0f;
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = false;
        const bool value = parseBool(plainText(), &parsed);
        report(ok, parsed);
        return value;
    }
    report(ok, false);
    return false;
}

std::int32_t Variant::toInt(bool* ok) const
{
    switch (kind_) {
    case Kind::Double:
        report(ok, true);
        return truncToInt32(payload_.d);
    case Kind::Float:
        report(ok, true);
        return truncToInt32(payload_.f);
    case Kind::Array:
    case Kind::Object:
        return 0;
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true; // an empty text is 0 and leaves the flag alone
        const std::int32_t value = plainText().toInt(&parsed, -1);
        report(ok, parsed);
        return parsed ? value : 0;
    }
    return static_cast<std::int32_t>(toUInt(ok));
}

std::uint32_t Variant::toUInt(bool* ok) const
{
    if (kind_ == Kind::Array || kind_ == Kind::Object)
        return 0; // the flag is left as it was
    report(ok, true);
    switch (kind_) {
    case Kind::Bool:
        return payload_.b ? 1 : 0;
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Colour:
        return payload_.u32;
    case Kind::Pointer:
        return static_cast<std::uint32_t>(payload_.pointer);
    case Kind::Int64:
    case Kind::UInt64:
        return static_cast<std::uint32_t>(payload_.u64);
    case Kind::Double:
        return static_cast<std::uint32_t>(truncToInt64(payload_.d));
    case Kind::Float:
        return static_cast<std::uint32_t>(truncToInt64(payload_.f));
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true;
        const std::uint32_t value = plainText().toUInt(&parsed, -1);
        report(ok, parsed);
        return parsed ? value : 0;
    }
    report(ok, false);
    return 0;
}

std::int64_t Variant::toInt64() const
{
    switch (kind_) {
    case Kind::Int32:
        return payload_.i32;
    case Kind::Double:
        return truncToInt64(payload_.d);
    case Kind::Float:
        return truncToInt64(payload_.f);
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true;
        const std::int64_t value = plainText().toInt64(&parsed, -1);
        return parsed ? value : 0;
    }
    return static_cast<std::int64_t>(toUInt64());
}

std::uint64_t Variant::toUInt64() const
{
    switch (kind_) {
    case Kind::Bool:
        return payload_.b ? 1 : 0;
    case Kind::Int32:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(payload_.i32));
    case Kind::UInt32:
    case Kind::Colour:
        return payload_.u32;
    case Kind::Pointer:
        return payload_.pointer;
    case Kind::Int64:
    case Kind::UInt64:
        return payload_.u64;
    case Kind::Double:
        return truncToUInt64(payload_.d);
    case Kind::Float:
        return truncToUInt64(payload_.f);
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true;
        const std::uint64_t value = plainText().toUInt64(&parsed, -1);
        return parsed ? value : 0;
    }
    return 0;
}

double Variant::toDouble(bool* ok) const
{
    if (kind_ == Kind::Array || kind_ == Kind::Object)
        return 0.0;
    report(ok, true);
    switch (kind_) {
    case Kind::Bool:
        return payload_.b ? 1.0 : 0.0;
    case Kind::Int32:
        return payload_.i32;
    case Kind::UInt32:
    case Kind::Colour:
        return payload_.u32;
    case Kind::Pointer:
        return static_cast<double>(payload_.pointer);
    case Kind::Int64:
        return static_cast<double>(payload_.i64);
    case Kind::UInt64:
        return static_cast<double>(payload_.u64);
    case Kind::Double:
        return payload_.d;
    case Kind::Float:
        return payload_.f;
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true;
        const double value = plainText().toDouble(&parsed);
        report(ok, parsed);
        return parsed ? value : 0.0;
    }
    report(ok, false);
    return 0.0;
}

float Variant::toFloat() const
{
    switch (kind_) {
    case Kind::Double:
        // IEEE narrowing: beyond float's range it gives an infinity.
        static_assert(std::numeric_limits<float>::is_iec559);
        return static_cast<float>(payload_.d);
    case Kind::Float:
        return payload_.f;
    default:
        break;
    }
    if (isNumberText(kind_)) {
        bool parsed = true;
        const float value = plainText().toFloat(&parsed);
        return parsed ? value : 0.0f;
    }
    return static_cast<float>(toDouble());
}

Variant::Rgba Variant::toColour() const
{
    if (kind_ == Kind::Colour)
        return unpack(payload_.u32);
    if (isText(kind_)) {
        const korr::String text = plainText();
        if (!text.startsWith(L"#"))
            return {};
        bool parsed = true;
        const std::uint32_t argb = text.mid(1).toUInt(&parsed, 16);
        return parsed ? unpack(argb) : Rgba{};
    }
    return unpack(toUInt());
}

ui::Icon Variant::toIcon() const
{
    if (kind_ == Kind::Icon && payload_.icon)
        return *payload_.icon;
    return {};
}

bool Variant::tryGetIcon(ui::Icon& out) const
{
    if (kind_ != Kind::Icon || !payload_.icon)
        return false;
    if (&out != payload_.icon)
        out = *payload_.icon;
    return true;
}

void* Variant::toPointer() const
{
    std::uintptr_t value = 0;
    switch (kind_) {
    case Kind::Pointer:
        value = payload_.pointer;
        break;
    case Kind::UInt32:
        value = payload_.u32;
        break;
    case Kind::Double:
        value = static_cast<std::uintptr_t>(truncToInt64(payload_.d));
        break;
    default: {
        korr::String text;
        if (!toString(text))
            break;
        // Addresses are 64 bits wide here: a signed reading first, so "-1"
        // is all ones, then an unsigned one for the upper half.
        bool parsed = true;
        const std::int64_t signedValue = text.toInt64(&parsed, -1);
        if (parsed) {
            value = static_cast<std::uintptr_t>(signedValue);
            break;
        }
        parsed = true;
        const std::uint64_t unsignedValue = text.toUInt64(&parsed, -1);
        value = parsed ? static_cast<std::uintptr_t>(unsignedValue) : 0;
        break;
    }
    }
    return reinterpret_cast<void*>(value);
}

Variant::List Variant::toArray() const
{
    switch (kind_) {
    case Kind::Array:
        return payload_.array ? *payload_.array : List();
    case Kind::String:
        return payload_.string ? fromJsonArray(*payload_.string) : List();
    case Kind::Utf8String:
        return payload_.utf8 ? fromJsonArray(*payload_.utf8) : List();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Ordering and equality
// ---------------------------------------------------------------------------
namespace {

// What the ordering of two values found: -1, 0, 1, or neither smaller nor
// equal (a NaN, or arrays whose elements are so). compare() reports the last
// as 1 both ways.
constexpr int unordered = 2;

korr::String textOf(const Variant& v, bool& ok)
{
    korr::String text;
    ok = v.toString(text);
    return text;
}

int orderDoubles(double a, double b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return a == b ? 0 : unordered;
}

// Arrays and objects: the first pair that orders decides, then the length.
// Each pair is ordered once, so nesting costs no more than the elements.
template <class Iterator, class Order>
int orderSequences(Iterator a, Iterator aEnd, Iterator b, Iterator bEnd, Order order,
                   bool& sawUnordered)
{
    sawUnordered = false;
    for (; a != aEnd && b != bEnd; ++a, ++b) {
        const int r = order(*a, *b);
        if (r == -1 || r == 1)
            return r;
        if (r == unordered)
            sawUnordered = true;
    }
    if (a == aEnd && b == bEnd)
        return 0;
    return a == aEnd ? -1 : 1;
}

} // namespace

int Variant::compare(const Variant& a, const Variant& b)
{
    const int r = order(a, b);
    return r == unordered ? 1 : r;
}

int Variant::order(const Variant& a, const Variant& b)
{
    const Kind ka = a.kind_;
    const Kind kb = b.kind_;

    if (isNumeric(ka) && isNumeric(kb)) {
        if (isFloating(ka) || isFloating(kb))
            return orderDoubles(a.toDouble(), b.toDouble());
        return compareIntegers(a, b);
    }
    if (isText(ka) && isText(kb))
        return korr::String::compareSign(a.plainText(), b.plainText());
    if (ka == Kind::Colour && kb == Kind::Colour) {
        const auto key = [](const Rgba& c) {
            return (std::uint32_t(c.blue) << 16) | (std::uint32_t(c.green) << 8) | c.red;
        };
        return sign(key(a.toColour()), key(b.toColour()));
    }
    if (ka == Kind::Word13 && kb == Kind::Word13)
        return sign(a.payload_.u32, b.payload_.u32);
    if (ka == Kind::Empty)
        return kb == Kind::Empty ? 0 : -1;
    if (kb == Kind::Empty)
        return 1;
    const auto noOrder = [](Kind k) {
        return k == Kind::Bitmap || k == Kind::Font || k == Kind::Icon;
    };
    if (noOrder(ka) || noOrder(kb))
        throw ComparisonException();
    if (ka == Kind::Bytes || kb == Kind::Bytes) {
        if (ka != kb)
            throw ComparisonException();
        const Bytes empty;
        const Bytes& x = a.payload_.bytes ? *a.payload_.bytes : empty;
        const Bytes& y = b.payload_.bytes ? *b.payload_.bytes : empty;
        bool sawUnordered = false;
        return orderSequences(
            x.begin(), x.end(), y.begin(), y.end(),
            [](char p, char q) {
                return sign(static_cast<unsigned char>(p), static_cast<unsigned char>(q));
            },
            sawUnordered);
    }
    if (ka == Kind::Array && kb == Kind::Array) {
        const List empty;
        const List& x = a.payload_.array ? *a.payload_.array : empty;
        const List& y = b.payload_.array ? *b.payload_.array : empty;
        bool sawUnordered = false;
        const int r =
            orderSequences(x.begin(), x.end(), y.begin(), y.end(), &Variant::order, sawUnordered);
        if (r != 0)
            return r;
        // Order-equal elements may still differ (colours in their alpha).
        return !sawUnordered && x == y ? 0 : unordered;
    }
    if (ka == Kind::Object && kb == Kind::Object) {
        const Map empty;
        const Map& x = a.payload_.object ? *a.payload_.object : empty;
        const Map& y = b.payload_.object ? *b.payload_.object : empty;
        bool sawUnordered = false;
        const int r = orderSequences(
            x.begin(), x.end(), y.begin(), y.end(),
            [](const Map::value_type& p, const Map::value_type& q) {
                const int keys = korr::String::compareSign(p.first, q.first);
                return keys != 0 ? keys : order(p.second, q.second);
            },
            sawUnordered);
        if (r != 0)
            return r;
        return !sawUnordered && x == y ? 0 : unordered;
    }
    if (ka == Kind::Pointer && kb == Kind::Pointer)
        return sign(a.payload_.pointer, b.payload_.pointer);

    bool okA = false;
    bool okB = false;
    const korr::String ta = textOf(a, okA);
    const korr::String tb = textOf(b, okB);
    if (!okA || !okB)
        throw ComparisonException();
    return korr::String::compareSign(ta, tb);
}

bool Variant::operator==(const Variant& other) const
{
    const Kind ka = kind_;
    const Kind kb = other.kind_;

    if (isNumeric(ka) && isNumeric(kb)) {
        if (isFloating(ka) || isFloating(kb))
            return toDouble() == other.toDouble();
        return toUInt64() == other.toUInt64();
    }
    if (isText(ka) && isText(kb))
        return plainText() == other.plainText();
    if (ka == Kind::Colour && kb == Kind::Colour)
        return toColour() == other.toColour();
    if (ka == Kind::Word13 && kb == Kind::Word13)
        return payload_.u32 == other.payload_.u32;
    if (ka == Kind::Empty)
        return kb == Kind::Empty;
    const auto never = [](Kind k) {
        return k == Kind::Empty || k == Kind::Bitmap || k == Kind::Icon;
    };
    if (never(ka) || never(kb))
        return false;
    if (ka == Kind::Font || kb == Kind::Font) {
        return ka == kb && payload_.gui && other.payload_.gui &&
               payload_.gui->equals(*other.payload_.gui);
    }
    if (ka == Kind::Bytes || kb == Kind::Bytes) {
        if (ka != kb)
            return false;
        const Bytes empty;
        return (payload_.bytes ? *payload_.bytes : empty) ==
               (other.payload_.bytes ? *other.payload_.bytes : empty);
    }
    if (ka == Kind::Object && kb == Kind::Object) {
        const Map empty;
        return (payload_.object ? *payload_.object : empty) ==
               (other.payload_.object ? *other.payload_.object : empty);
    }
    if (ka == Kind::Array && kb == Kind::Array) {
        const List empty;
        return (payload_.array ? *payload_.array : empty) ==
               (other.payload_.array ? *other.payload_.array : empty);
    }
    if (ka == Kind::Pointer && kb == Kind::Pointer)
        return payload_.pointer == other.payload_.pointer;

    bool okA = false;
    bool okB = false;
    const korr::String ta = textOf(*this, okA);
    const korr::String tb = textOf(other, okB);
    return okA && okB && ta == tb;
}

} // namespace korr
