/*
 * Holds a JSON document as a tree of tagged values, writes it as text and reads it back. type_
 * says which payload is live, and strings, arrays and objects are heap blocks owned by one value,
 * so changes of type go through release() and the move and copy helpers. parse() first tries
 * PlainReader on the bytes and, if that declines, runs the extended parser's tokens; both fill a
 * TreeBuilder and share readInteger() and readDouble(). offset_ records where a value was read;
 * moveFrom() does not carry it, so the readers restore it after a move assignment.
 */
#include "core/foundation/json/JsonValue.h"

#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/json/JsonDecimal.h"
#include "core/foundation/json/JsonxParser.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace korr {

double JsonNumber::asDouble() const
{
    switch (kind) {
    case Floating:
        return d;
    case Signed:
        return narrow_cast<double>(i);
    case Unsigned:
        return narrow_cast<double>(u);
    }
    throw std::logic_error("JsonNumber: Unhandled type");
}

// ---------------------------------------------------------------------------
// Construction and ownership
// ---------------------------------------------------------------------------
JsonValue::JsonValue(Type type) : bool_(false)
{
    switch (type) {
    case Undefined:
    case Null:
        break;
    case Bool:
        bool_ = false;
        break;
    case Number:
        new (&number_) JsonNumber(0.0);
        break;
    case String:
        string_ = new std::string();
        break;
    case Array:
        elements_ = new Elements();
        break;
    case Object:
        members_ = new Members();
        break;
    default:
        throw JsonUnhandledType();
    }
    type_ = type;
}

JsonValue::JsonValue(const std::string& value) : type_(String), string_(new std::string(value)) {}

JsonValue::JsonValue(std::string&& value)
    : type_(String), string_(new std::string(std::move(value)))
{}

// A null pointer gives an empty string, not a Null value.
JsonValue::JsonValue(const char* value)
    : type_(String), string_(new std::string(value ? value : ""))
{}

JsonValue::JsonValue(const Members& members) : type_(Object), members_(new Members(members)) {}

// offset_ is not taken from the source here, while the move constructor below does take it. A copy
// therefore doesn't know where its original was read.
JsonValue::JsonValue(const JsonValue& other) : bool_(false)
{
    copyFrom(other);
}

JsonValue::JsonValue(JsonValue&& other) noexcept : offset_(other.offset_), bool_(false)
{
    moveFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this != &other) {
        // The copy is made before the old payload goes: a failed allocation leaves this value as
        // it was, and other may be an element of this very tree. moveFrom() then empties the local
        // copy, so its destructor frees nothing.
        JsonValue copy(other);
        release();
        moveFrom(copy);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (this != &other) {
        release();
        moveFrom(other);
    }
    return *this;
}

// Frees the heap block but leaves type_ and the pointer as they are. The caller has to set a new
// type before anything else looks at the payload, or the block would be used or deleted again.
void JsonValue::releasePayload() noexcept
{
    switch (type_) {
    case String:
        delete string_;
        break;
    case Array:
        delete elements_;
        break;
    case Object:
        delete members_;
        break;
    default:
        break;
    }
}

// Overwrites the payload without freeing it, so this value must own nothing when it is called.
// Containers are copied in depth, each element through its own copy constructor. type_ is set
// last, so an allocation that throws leaves no tag for a payload that does not exist.
void JsonValue::copyFrom(const JsonValue& other)
{
    switch (other.type_) {
    case Undefined:
    case Null:
        break;
    case Bool:
        bool_ = other.bool_;
        break;
    case Number:
        number_ = other.number_;
        break;
    case String:
        string_ = new std::string(*other.string_);
        break;
    case Array:
        elements_ = new Elements(*other.elements_);
        break;
    case Object:
        members_ = new Members(*other.members_);
        break;
    default:
        throw JsonUnhandledType();
    }
    type_ = other.type_;
}

void JsonValue::moveFrom(JsonValue& other) noexcept
{
    // The payload is trivially copyable: pointers, a bool or a number.
    type_ = other.type_;
    // The copy covers sizeof number_, whatever the type is. A payload added later has to fit in
    // that size and stay trivially copyable.
    std::memcpy(static_cast<void*>(&number_), static_cast<const void*>(&other.number_),
                sizeof number_);
    // This hands over ownership: the pointer now sits in both values, and the Undefined tag keeps
    // other from deleting it.
    other.type_ = Undefined;
    other.bool_ = false;
}

// ---------------------------------------------------------------------------
// Access
// ---------------------------------------------------------------------------
bool JsonValue::boolValue() const
{
    if (type_ != Bool)
        throw JsonInvalidType();
    return bool_;
}

const JsonNumber& JsonValue::number() const
{
    if (type_ != Number)
        throw JsonInvalidType();
    return number_;
}

const std::string& JsonValue::string() const
{
    if (type_ != String)
        throw JsonInvalidType();
    return *string_;
}

void JsonValue::setString(std::string value)
{
    // A value that is already a string keeps its heap string and just takes the new contents. For
    // other types the new string is allocated before release(), so that a failure there leaves the
    // old value whole.
    if (type_ == String) {
        *string_ = std::move(value);
        return;
    }
    auto* s = new std::string(std::move(value));
    release();
    string_ = s;
    type_ = String;
}

void JsonValue::setBool(bool value)
{
    release();
    bool_ = value;
    type_ = Bool;
}

void JsonValue::setNumber(double value)
{
    release();
    new (&number_) JsonNumber(value);
    type_ = Number;
}

// Starts an empty object even when the value is one already; the old members are dropped.
// membersCreate() is the variant that keeps existing members. As in setString(), allocation comes
// before release().
void JsonValue::makeObject()
{
    auto* m = new Members();
    release();
    members_ = m;
    type_ = Object;
}

void JsonValue::makeArray()
{
    auto* e = new Elements();
    release();
    elements_ = e;
    type_ = Array;
}

JsonValue::Members& JsonValue::members()
{
    if (type_ != Object)
        throw JsonInvalidType();
    return *members_;
}

const JsonValue::Members& JsonValue::members() const
{
    if (type_ != Object)
        throw JsonInvalidType();
    return *members_;
}

JsonValue::Elements& JsonValue::elements()
{
    if (type_ != Array)
        throw JsonInvalidType();
    return *elements_;
}

const JsonValue::Elements& JsonValue::elements() const
{
    if (type_ != Array)
        throw JsonInvalidType();
    return *elements_;
}

// Any value that is not an object, a filled array or string included, is replaced by an empty
// object without an error.
JsonValue::Members& JsonValue::membersCreate()
{
    if (type_ != Object)
        makeObject();
    return *members_;
}

// A linear search in insertion order. Keys may repeat, since neither append() nor the readers
// check for duplicates, and then the first one is found. Throws through members() when the value
// is not an object.
JsonValue::Members::iterator JsonValue::find(std::string_view key)
{
    Members& m = members();
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it->key == key)
            return it;
    return m.end();
}

JsonValue::Members::const_iterator JsonValue::find(std::string_view key) const
{
    const Members& m = members();
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it->key == key)
            return it;
    return m.end();
}

// Finds or creates: a missing key is added at the end with a Null value. find() has already thrown
// for a non-object, which is why members_ can be used directly afterwards; the memberObject() and
// memberArray() lookups rest on the same order.
JsonValue& JsonValue::member(std::string_view key)
{
    auto it = find(key);
    if (it != members_->end())
        return it->value;
    members_->push_back({std::string(key), JsonValue(Null)});
    return members_->back().value;
}

// Adds without looking for the key. After appending "a" twice both members are written, but find()
// returns the earlier one.
void JsonValue::append(std::string key, JsonValue value)
{
    members().push_back({std::move(key), std::move(value)});
}

// Null means either that the key is missing or that its value is not an object; a caller that must
// tell them apart needs find(). With repeated keys just the first is looked at. The pointer refers
// to storage owned by this tree.
JsonValue::Members* JsonValue::memberObject(std::string_view key)
{
    auto it = find(key);
    return it != members_->end() && it->value.type_ == Object ? it->value.members_ : nullptr;
}

const JsonValue::Members* JsonValue::memberObject(std::string_view key) const
{
    auto it = find(key);
    return it != members_->end() && it->value.type_ == Object ? it->value.members_ : nullptr;
}

JsonValue::Elements* JsonValue::memberArray(std::string_view key)
{
    auto it = find(key);
    return it != members_->end() && it->value.type_ == Array ? it->value.elements_ : nullptr;
}

const JsonValue::Elements* JsonValue::memberArray(std::string_view key) const
{
    auto it = find(key);
    return it != members_->end() && it->value.type_ == Array ? it->value.elements_ : nullptr;
}

bool JsonValue::operator==(const JsonValue& other) const
{
    // Checked before the types are compared, so a damaged tag throws even when the two types
    // differ.
    if (type_ < Undefined || type_ > Object || other.type_ < Undefined || other.type_ > Object)
        throw JsonUnhandledType();
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Bool:
        return bool_ == other.bool_;
    case Number:
        // Numbers are equal when the kind and the raw bytes agree, not when they are numerically
        // equal. The text 1 is read as Unsigned and 1.0 as Floating, so these two compare unequal.
        return number_.kind == other.number_.kind &&
               std::memcmp(&number_.u, &other.number_.u, sizeof number_.u) == 0;
    case String:
        return *string_ == *other.string_;
    case Array:
        return *elements_ == *other.elements_;
    case Object:
        // The order of members counts: {"a":1,"b":2} and {"b":2,"a":1} are different. offset_
        // takes no part in the comparison.
        return *members_ == *other.members_;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
namespace {

// Printf's "%f" and "%.f" for a double, written without the process locale.
char* writeFixed(char* first, char* last, double d)
{
    // Infinities pass this test as well, since trunc() returns them unchanged; they fail the 2^53
    // bound and are left to to_chars. NaN is unequal to itself, fails both tests and ends at the
    // last return.
    if (std::trunc(d) == d) {
        // Whole values without decimals; below 2^53 they are exact integers.
        if (std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
            return std::to_chars(first, last, static_cast<std::int64_t>(d)).ptr;
        // Also takes -0.0, which the integer cast above would turn into a plain 0 without its
        // sign.
        return std::to_chars(first, last, d, std::chars_format::fixed, 0).ptr;
    }
    if (std::fabs(d) < 4294967296.0) {
        // d = m / 2^k exactly; d * 10^6 rounded half to even is the six-decimal
        // form, as printf rounds.
        const auto bits = std::bit_cast<std::uint64_t>(d);
        // Splits the IEEE 754 double into its 11 exponent bits and 52 fraction bits. A normal
        // number has a hidden leading 1, added below; a subnormal one has exponent bits 0, no
        // hidden bit and the fixed scale 2^-1074.
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
        int k = 1074;
        if (biased != 0) {
            m |= std::uint64_t{1} << 52;
            k = 1075 - biased; // at least 1: d is not whole
        }
        std::uint64_t q = 0;
        // m * 10^6 stays below 2^73, so with k over 120 the result is far less than half of the
        // sixth decimal and q rightly stays 0. The bound also keeps the shifts below the width of
        // 128 bits.
        if (k <= 120) {
            const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * 1000000u;
            q = static_cast<std::uint64_t>(scaled >> k);
            // rest is what the shift cut off. 0.0078125 scales to 7812.5, an exact tie with an
            // even q, and gives 0.007812; 0.0234375 scales to 23437.5 with an odd q and is rounded
            // up to 0.023438.
            const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << k) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (k - 1);
            if (rest > half || (rest == half && (q & 1)))
                ++q;
        }
        char* p = first;
        // The sign comes from the sign bit, not from q, so a tiny negative number is written as
        // -0.000000, as printf does.
        if (bits >> 63)
            *p++ = '-';
        p = std::to_chars(p, last, q / 1000000).ptr;
        *p++ = '.';
        auto fraction = static_cast<unsigned>(q % 1000000);
        // Filled from the right so that leading zeros are kept: 7812 becomes 007812.
        for (int i = 6; i-- > 0; fraction /= 10)
            p[i] = static_cast<char>('0' + fraction % 10);
        return p + 6;
    }
    // For larger values with a fraction, q could outgrow 64 bits: near 2^52 the scaled value is
    // about 4.5e21.
    return std::to_chars(first, last, d, std::chars_format::fixed, 6).ptr;
}

// Numbers never depend on the process locale.
void appendNumber(std::string& out, const JsonNumber& n)
{
    // Wide enough for every double with six decimals (printf's "%f").
    char buffer[400];
    char* end;
    switch (n.kind) {
    case JsonNumber::Signed:
        end = std::to_chars(buffer, buffer + sizeof buffer, n.i).ptr;
        break;
    case JsonNumber::Unsigned:
        end = std::to_chars(buffer, buffer + sizeof buffer, n.u).ptr;
        break;
    default:
        // A whole Floating value loses its point here: 1.0 is written as 1 and read back as
        // Unsigned, so the kind may change on a round trip. Digits after the sixth decimal are
        // lost too; 0.0000001 is written as 0.000000.
        end = writeFixed(buffer, buffer + sizeof buffer, n.d);
        break;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// 0: written as it is (multi-byte UTF-8 too); 'u': \u00xx; any other: that
// letter after a backslash.
constexpr std::array<char, 256> makeEscapes()
{
    std::array<char, 256> t{};
    for (int c = 0; c < 32; ++c)
        t[c] = 'u';
    t[8] = 'b';
    t[9] = 't';
    t[10] = 'n';
    t[12] = 'f';
    t[13] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    t[127] = 'u';
    return t;
}
constexpr std::array<char, 256> kEscapes = makeEscapes();
constexpr char kHex[] = "0123456789abcdef";

// Copies the bytes between two escapes in one piece. For a"b the run "a" is appended, then the
// escaped quote, and a new run starts at b; the append after the loop writes the last run. UTF-8
// is passed through without a check.
void appendQuoted(std::string& out, std::string_view s)
{
    out += '"';
    const char* p = s.data();
    const char* e = p + s.size();
    const char* run = p;
    while (p < e) {
        const auto b = static_cast<unsigned char>(*p);
        const char esc = kEscapes[b];
        if (!esc) {
            ++p;
            continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        if (esc == 'u') {
            const char text[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
            out.append(text, 6);
        } else {
            out += '\\';
            out += esc;
        }
        ++p;
        run = p;
    }
    out.append(run, static_cast<std::size_t>(p - run));
    out += '"';
}

void newLine(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void writeMembers(std::string& out, const JsonValue::Members& members, bool pretty, int& depth);

// Recurses once for each level of nesting. depth is passed by reference through arrays too, so an
// object inside an array is indented by the objects around it; arrays themselves add no
// indentation. An Undefined value anywhere in the tree throws, and the text written up to there
// stays in out.
void writeValue(std::string& out, const JsonValue& v, bool pretty, int& depth)
{
    switch (v.type()) {
    case JsonValue::Null:
        out.append("null", 4);
        break;
    case JsonValue::Bool:
        if (v.boolValue())
            out.append("true", 4);
        else
            out.append("false", 5);
        break;
    case JsonValue::Number:
        appendNumber(out, v.number());
        break;
    case JsonValue::String:
        appendQuoted(out, v.string());
        break;
    case JsonValue::Array: {
        out += '[';
        bool first = true;
        for (const JsonValue& e : v.elements()) {
            // Arrays stay on one line even in pretty form: [1, 2] there and [1,2] otherwise. The
            // count passed to append() cuts the space off.
            if (!first)
                out.append(", ", pretty ? 2 : 1);
            first = false;
            writeValue(out, e, pretty, depth);
        }
        out += ']';
        break;
    }
    case JsonValue::Object:
        writeMembers(out, v.members(), pretty, depth);
        break;
    default:
        throw JsonUnhandledType();
    }
}

// In pretty form each member gets its own line, two spaces deeper than the braces: {"a":1} becomes
// an opening brace, an indented "a": 1 and a closing brace on three lines. An empty object still
// gets its inner line, which then holds just the indentation.
void writeMembers(std::string& out, const JsonValue::Members& members, bool pretty, int& depth)
{
    out += '{';
    if (pretty) {
        ++depth;
        newLine(out, depth);
    }
    bool first = true;
    for (const JsonMember& m : members) {
        if (!first) {
            out += ',';
            if (pretty)
                newLine(out, depth);
        }
        first = false;
        appendQuoted(out, m.key);
        out.append(": ", pretty ? 2 : 1);
        writeValue(out, m.value, pretty, depth);
    }
    if (pretty) {
        --depth;
        newLine(out, depth);
    }
    out += '}';
}

} // namespace

// The plain text of a single value, not JSON: a string comes without quotes or escapes, and a
// container is named, not written out. Undefined gives an empty text, where write() would throw.
std::string JsonValue::toText() const
{
    switch (type_) {
    case Undefined:
        return {};
    case Null:
        return "null";
    case Bool:
        return bool_ ? "true" : "false";
    case Number: {
        std::string text;
        appendNumber(text, number_);
        return text;
    }
    case String:
        return *string_;
    case Array:
        return "array";
    case Object:
        return "object";
    default:
        throw JsonUnhandledType();
    }
}

// Appends to out and keeps what is already there, so several values can be collected in one
// string.
void write(std::string& out, const JsonValue& value, bool pretty)
{
    int depth = 0;
    writeValue(out, value, pretty, depth);
}

std::string toJsonText(const JsonValue& value)
{
    std::string out;
    write(out, value, true);
    return out;
}

std::string toJsonText(const JsonValue::Members& members, bool pretty)
{
    std::string out;
    int depth = 0;
    writeMembers(out, members, pretty, depth);
    return out;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
namespace detail {

// The readers fill fresh Null values in place: the payload is constructed
// where it stays, never in a temporary that is then copied.
struct JsonReaderAccess
{
    // None of these setters frees an old payload. They are meant for a value that owns nothing, as
    // TreeBuilder hands out; on a filled string or container the old block would leak.
    template <class T>
    static void setNumber(JsonValue& v, T n, std::uint32_t offset)
    {
        new (&v.number_) JsonNumber(n);
        v.type_ = JsonValue::Number;
        v.offset_ = offset;
    }
    static void setString(JsonValue& v, std::string&& s, std::uint32_t offset)
    {
        v.string_ = new std::string(std::move(s));
        v.type_ = JsonValue::String;
        v.offset_ = offset;
    }
    static void setBool(JsonValue& v, bool b, std::uint32_t offset)
    {
        v.bool_ = b;
        v.type_ = JsonValue::Bool;
        v.offset_ = offset;
    }
    static void setNull(JsonValue& v, std::uint32_t offset)
    {
        v.type_ = JsonValue::Null;
        v.offset_ = offset;
    }
};

} // namespace detail

namespace {

using detail::JsonReaderAccess;

// Integers: a leading "-" gives the signed kind, anything else the unsigned
// kind. 0x, 0b and 0o prefixes read in their own base; the digits are read
// as far as they go, and nothing read is a failure.
bool readInteger(std::string_view text, JsonNumber& out)
{
    const char* p = text.data();
    const char* e = p + text.size();
    const bool negative = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    // Plain decimal digits that cannot overflow: the common case.
    if (e - p > 0 && e - p <= 19) {
        // Nineteen digits are at most 9999999999999999999, which is below 2^64, so v cannot wrap.
        // If another character or a negative value below INT64_MIN turns up, the code below starts
        // again from p.
        std::uint64_t v = 0;
        const char* q = p;
        while (q < e && static_cast<unsigned>(*q - '0') < 10)
            v = v * 10 + static_cast<unsigned>(*q++ - '0');
        const bool fits = !negative || v <= static_cast<std::uint64_t>(INT64_MAX) + 1;
        if (q == e && fits) {
            // Negating in unsigned arithmetic makes INT64_MIN possible: v = 2^63 gives 0 - v =
            // 2^63, whose signed form is -9223372036854775808. Negating a signed value could not
            // reach it.
            if (negative)
                out = JsonNumber(static_cast<std::int64_t>(0 - v));
            else
                out = JsonNumber(v);
            return true;
        }
    }
    // Refuses an empty text, a sign by itself and a second sign such as "+-5".
    if (p == e || *p == '-' || *p == '+')
        return false;
    int base = 10;
    bool prefixed = false;
    if (e - p >= 2 && p[0] == '0') {
        // Setting bit 0x20 folds the letter to lower case, so 0X1F is read like 0x1F and gives 31.
        // The prefix is skipped by hand because from_chars does not take one.
        switch (p[1] | 0x20) {
        case 'x':
            base = 16;
            break;
        case 'b':
            base = 2;
            break;
        case 'o':
            base = 8;
            break;
        default:
            break;
        }
        if (base != 10) {
            p += 2;
            prefixed = true;
        }
    }
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(p, e, magnitude, base);
    // from_chars leaves magnitude at 0 when it fails, so the first test is needed for values
    // beyond 64 bits, the second for negative ones that fit 64 bits but not the signed kind.
    const bool tooLarge = r.ec == std::errc::result_out_of_range ||
                          (negative && magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1);
    if (tooLarge) {
        // Whole floating numbers are written without decimals, so a decimal
        // integer beyond 64 bits is read back as a floating number.
        double d = 0;
        // 18446744073709551616, one above the unsigned range, becomes a Floating number here.
        // from_chars takes a minus but no plus, hence the skipped first character. Prefixed
        // numbers have no floating form and fail, as does a decimal too large for a double.
        if (prefixed || std::from_chars(text.data() + (text[0] == '+'), e, d).ec != std::errc())
            return false;
        out = JsonNumber(d);
        return true;
    }
    if (r.ec != std::errc()) {
        if (!prefixed)
            return false;
        magnitude = 0; // only the prefix's zero was read
    }
    if (negative)
        out = JsonNumber(static_cast<std::int64_t>(0 - magnitude));
    else
        out = JsonNumber(magnitude);
    return true;
}

// Decimals whose digits fit 2^53 and whose power of ten is exact as a double
// need one correctly rounded multiplication or division.
[[gnu::always_inline]] inline bool exactDecimal(std::uint64_t mantissa, int digits, int exponent,
                                                bool negative, double& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Beyond 19 digits the mantissa may have wrapped around and says nothing, so the digit count
    // is tested as well. 2^53 bounds the integers a double holds without gaps, and 1e22 is the
    // largest power of ten that is exact.
    if (digits > 19 || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22)
        return false;
    double v = static_cast<double>(mantissa);
    // Divides by a positive power because negative powers of ten are not exact in binary: 12.5
    // comes as mantissa 125 and exponent -1, and 125 / 10 is rounded once at most.
    v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
    out = negative ? -v : v;
    return true;
}

bool isDigitByte(char c)
{
    // One comparison covers both ends: a character below '0' gives a negative difference, which
    // turns into a huge unsigned number.
    return static_cast<unsigned>(c - '0') < 10;
}

// Reads digits, an optional fraction and an optional exponent from `p`;
// false when a part has no digits. `p` ends after what was read.
[[gnu::always_inline]] inline bool scanDecimal(const char*& p, const char* e,
                                               std::uint64_t& mantissa, int& digits, int& exponent,
                                               bool& floating)
{
    // "12.50e3" gives mantissa 1250, 4 digits and exponent -2 + 3 = 1, that is 1250 * 10 = 12500.
    // The mantissa wraps silently when there are too many digits; callers have to test digits
    // before they trust it.
    const char* start = p;
    mantissa = 0;
    while (p < e && isDigitByte(*p))
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    digits = static_cast<int>(p - start);
    exponent = 0;
    floating = false;
    if (digits == 0)
        return false;
    if (p < e && *p == '.') {
        const char* fraction = ++p;
        while (p < e && isDigitByte(*p))
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        if (p == fraction)
            return false;
        digits += static_cast<int>(p - fraction);
        exponent = -static_cast<int>(p - fraction);
        floating = true;
    }
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < e && *p == '-';
        if (p < e && (*p == '-' || *p == '+'))
            ++p;
        const char* expStart = p;
        int value = 0;
        // The bound keeps value from overflowing: it stops at 9999 at the latest. Digits left over
        // stay unread at p, and both callers then refuse the number because it does not end there.
        while (p < e && isDigitByte(*p) && value < 1000)
            value = value * 10 + (*p++ - '0');
        if (p == expStart)
            return false;
        exponent += negativeExponent ? -value : value;
        floating = true;
    }
    return true;
}

bool readSimpleDouble(const char* p, const char* e, double& out)
{
    const bool negative = p < e && *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa;
    int digits;
    int exponent;
    bool floating;
    // The scan has to use up the whole text; a leading plus, trailing characters or an inexact
    // result all give false, and readDouble() goes on with from_chars.
    return scanDecimal(p, e, mantissa, digits, exponent, floating) && p == e &&
           exactDecimal(mantissa, digits, exponent, negative, out);
}

} // namespace

bool readDouble(std::string_view text, double& out)
{
    const char* p = text.data();
    const char* e = p + text.size();
    if (readSimpleDouble(p, e, out))
        return true;
    if (p < e && *p == '+') {
        // from_chars does not accept a plus sign, so it is skipped here. The check after it keeps
        // "+-1" from being read as -1.
        ++p;
        if (p < e && (*p == '-' || *p == '+'))
            return false;
    }
    const auto r = std::from_chars(p, e, out, std::chars_format::general);
    // A value out of range, such as 1e999, is an error and not infinity.
    return r.ec == std::errc();
}

namespace {

// Bytes copied as they are inside a double-quoted string.
constexpr std::array<bool, 256> makePlainStringBytes()
{
    std::array<bool, 256> t{};
    // Bytes from 0x80 up stay false because readString() decodes them as UTF-8, and control
    // characters stay false so that it stops at line breaks.
    for (int c = 0x20; c < 0x80; ++c)
        t[c] = c != '"' && c != '\\';
    return t;
}
constexpr std::array<bool, 256> kPlainStringByte = makePlainStringBytes();

// Builds the tree: open containers collect their elements and members on
// two stacks, and a closed container takes them over in a vector of the
// exact size.
class TreeBuilder
{
public:
    bool complete() const { return complete_ && frames_.empty(); }
    std::size_t depth() const { return frames_.size(); }
    bool inObject() const { return !frames_.empty() && frames_.back().object; }

    void begin(bool object)
    {
        // start marks where this container's entries begin on its stack. For [1,[2,3]] the inner
        // array starts at 1 while values_ holds 1, 2, 3; end() takes 2 and 3 away and pushes the
        // finished array, leaving two entries for the outer one.
        frames_.push_back({object, object ? members_.size() : values_.size()});
    }

    void key(std::string key) { members_.push_back({std::move(key), JsonValue(JsonValue::Null)}); }
    // A new member whose key the caller fills in.
    std::string& key()
    {
        // The value starts as Null, ready for slot() or value() to fill. The returned reference is
        // good until the next member is added, as members_ may then move its storage.
        members_.emplace_back().value = JsonValue(JsonValue::Null);
        return members_.back().key;
    }

    void end()
    {
        // Needs an open container, since back() on an empty stack is undefined. The frame is
        // copied because pop_back() destroys it, and it has to be gone before value() below so
        // that the container lands in its parent.
        const Frame frame = frames_.back();
        frames_.pop_back();
        JsonValue container;
        if (frame.object) {
            const auto first = members_.begin() + static_cast<std::ptrdiff_t>(frame.start);
            container.makeObject();
            container.members().assign(std::make_move_iterator(first),
                                       std::make_move_iterator(members_.end()));
            // Erasing before value() matters: in {"a":{"b":1}} the stack holds a and b, and once b
            // is gone back() is again a, the member waiting for this object.
            members_.erase(first, members_.end());
        } else {
            const auto first = values_.begin() + static_cast<std::ptrdiff_t>(frame.start);
            container.makeArray();
            // Filling the new, empty vector constructs its elements with the move constructor,
            // which keeps offset_; the moved-out values left behind own nothing.
            container.elements().assign(std::make_move_iterator(first),
                                        std::make_move_iterator(values_.end()));
            values_.erase(first, values_.end());
        }
        value(std::move(container));
    }

    // The place of the next scalar: a new array element, the value of the
    // last member, or the root.
    JsonValue& slot()
    {
        // The root counts as complete before its scalar is read. That does no harm, because
        // PlainReader gives up the whole tree when a scalar fails. The reference returned must be
        // filled before the next append to the stacks.
        if (frames_.empty()) {
            complete_ = true;
            return root;
        }
        if (frames_.back().object)
            return members_.back().value;
        return values_.emplace_back(JsonValue::Null);
    }

    // Moves a finished value, offset included, to its place.
    void value(JsonValue&& v)
    {
        if (frames_.empty()) {
            complete_ = true;
            place(root, v);
        } else if (frames_.back().object) {
            place(members_.back().value, v);
        } else {
            // No place() is needed here: push_back uses the move constructor, which carries the
            // offset.
            values_.push_back(std::move(v));
        }
    }

    JsonValue root{JsonValue::Null};

private:
    static void place(JsonValue& target, JsonValue& v)
    {
        // Read before the move and set after it, since the move assignment does not transfer the
        // offset.
        const std::uint32_t offset = v.offset();
        target = std::move(v);
        target.setOffset(offset);
    }

    struct Frame
    {
        bool object;
        std::size_t start;
    };
    std::vector<Frame> frames_;
    std::vector<JsonValue> values_;
    std::vector<JsonMember> members_;
    bool complete_ = false;
};

// Reads plain JSON straight from the bytes, by the same token rules and
// conversions as the extended reader. It declines anything else (comments,
// other quotes, bare keys, optional commas, errors), which the extended
// reader then reads or reports.
class PlainReader
{
public:
    PlainReader(std::string_view text) : begin_(text.data()), p_(begin_), end_(p_ + text.size()) {}

    // Each turn of the outer loop reads one value, and the inner loop handles what follows it. In
    // [1,{}] the bracket opens a frame, 1 is read, the comma goes back to the outer loop, {} opens
    // and closes at once, and ] closes the root. false means declined; out is assigned on success
    // alone, so the caller can start again with another reader.
    bool read(JsonValue& out)
    {
        skipSpace();
        for (;;) {
            // A value is due.
            if (p_ == end_)
                return false;
            const char c = *p_;
            if (c == '{' || c == '[') {
                // A text nested deeper than the parser's limit is declined and left to the
                // extended reader.
                if (tree_.depth() >= parsers::lang_jsonx::Parser::maxDepth)
                    return false;
                const bool object = c == '{';
                ++p_;
                tree_.begin(object);
                skipSpace();
                if (p_ < end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    tree_.end();
                } else {
                    // After an opening brace the first key is read here, and after each comma the
                    // next one below, so the outer loop finds a value due in both cases.
                    if (object && !readKey())
                        return false;
                    continue;
                }
            } else if (!readScalar(tree_.slot())) {
                return false;
            }
            // After a value: a comma, a closing bracket or the end.
            for (;;) {
                skipSpace();
                if (tree_.complete()) {
                    // Anything but white space after the root value makes the reader decline.
                    if (p_ != end_)
                        return false;
                    const std::uint32_t offset = tree_.root.offset();
                    out = std::move(tree_.root);
                    out.setOffset(offset);
                    return true;
                }
                if (p_ == end_)
                    return false;
                const bool object = tree_.inObject();
                if (*p_ == ',') {
                    ++p_;
                    skipSpace();
                    if (object && !readKey())
                        return false;
                    // A comma promises another value. In [1,] the outer loop then meets the
                    // bracket, readScalar() refuses it and the text is declined.
                    break;
                }
                if (*p_ != (object ? '}' : ']'))
                    return false;
                ++p_;
                tree_.end();
            }
        }
    }

private:
    void skipSpace()
    {
        // The range 9 to 13 takes in vertical tab and form feed besides tab and the line breaks.
        while (p_ < end_ && (*p_ == ' ' || (*p_ >= 9 && *p_ <= 13)))
            ++p_;
    }

    bool readKey()
    {
        // The quote is tested before tree_.key() is called, so no member is added for a bare key.
        // On success p_ stands on the first byte of the value.
        if (p_ == end_ || *p_ != '"' || !readString(tree_.key()))
            return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            return false;
        ++p_;
        skipSpace();
        return true;
    }

    // A double-quoted string; escapes and characters as the extended lexer
    // reads them.
    bool readString(std::string& out)
    {
        // p_ is on the opening quote. Runs of plain bytes are appended in one piece, and each
        // special byte is handled by itself before the next run.
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && kPlainStringByte[static_cast<unsigned char>(*p_)])
                ++p_;
            out.append(run, p_);
            if (p_ == end_)
                return false; // unterminated: the extended reader decides
            const auto b = static_cast<unsigned char>(*p_);
            if (b == '"') {
                ++p_;
                return true;
            }
            if (b >= 0x80) {
                char32_t c;
                // The loop relies on decodeUtf8 to move p_ past the character. What is stored is
                // the character encoded anew, not the source bytes.
                parsers::decodeUtf8(p_, end_, c);
                parsers::appendUtf8(out, c);
                continue;
            }
            // A line break inside a string is left to the extended reader; the other control
            // characters are kept below as they are.
            if (b == '\n' || b == '\r')
                return false;
            if (b != '\\') {
                out += static_cast<char>(b);
                ++p_;
                continue;
            }
            if (end_ - p_ < 2)
                return false;
            const char e = p_[1];
            p_ += 2;
            switch (e) {
            case '"':
            case '/':
            case '\\':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t unit;
                if (!unitAt(p_, unit))
                    return false;
                p_ += 4;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low = 0;
                    if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u' && unitAt(p_ + 2, low) &&
                        low >= 0xDC00 && low <= 0xDFFF) {
                        p_ += 6;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        unit = 0xFFFD;
                    }
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    unit = 0xFFFD;
                }
                parsers::appendUtf8(out, unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    // A number of decimal digits with an optional fraction and exponent,
    // converted while it is scanned when the result is exact; false (and
    // nothing consumed) for every other number token.
    bool readPlainNumber(JsonValue& v)
    {
        // Works on q and moves p_ only at the end, so that readScalar() can scan the same token
        // again after a false.
        const char* q = p_;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        std::uint64_t mantissa;
        int digits;
        int exponent;
        bool floating;
        // 0x1F passes this scan with the digit 0 and is refused at the x below; "1." already fails
        // here for want of a fraction digit.
        if (!scanDecimal(q, end_, mantissa, digits, exponent, floating))
            return false;
        // The token must end here, as the lexer's rules would end it.
        if (q < end_ &&
            (parsers::isLetter(static_cast<unsigned char>(*q)) || isDigitByte(*q) || *q == '.'))
            return false;
        const auto offset = static_cast<std::uint32_t>(p_ - begin_);
        // An exponent alone makes a number Floating: 1e3 is stored as the double 1000, while 1000
        // is stored as Unsigned.
        if (floating) {
            double d;
            if (!exactDecimal(mantissa, digits, exponent, negative, d))
                return false;
            JsonReaderAccess::setNumber(v, d, offset);
        } else if (digits > 19) {
            return false;
        } else if (negative) {
            if (mantissa > static_cast<std::uint64_t>(INT64_MAX) + 1)
                return false;
            JsonReaderAccess::setNumber(v, static_cast<std::int64_t>(0 - mantissa), offset);
        } else {
            JsonReaderAccess::setNumber(v, mantissa, offset);
        }
        p_ = q;
        return true;
    }

    bool unitAt(const char* p, char32_t& unit) const
    {
        if (end_ - p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = parsers::hexValue(static_cast<unsigned char>(p[i]));
            if (v < 0)
                return false;
            unit = unit * 16 + static_cast<char32_t>(v);
        }
        return true;
    }

    // `v` is a fresh Null.
    bool readScalar(JsonValue& v)
    {
        using parsers::lang_jsonx::Parser;
        using parsers::lang_jsonx::Symbol;
        // Called with p_ on a byte of the text, not at its end. After a false p_ may stand
        // anywhere, which is fine because read() then gives up the text.
        const char* start = p_;
        const auto offset = static_cast<std::uint32_t>(start - begin_);
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            std::string text;
            if (!readString(text))
                return false;
            JsonReaderAccess::setString(v, std::move(text), offset);
        } else if (parsers::isDigit(c) || c == '+' || c == '-') {
            if (readPlainNumber(v))
                return true;
            Symbol symbol;
            // The parser's own rule fixes the end and the kind of the token, so prefixed, long and
            // inexact numbers are cut as in the extended reader and then converted by the shared
            // functions.
            p_ = Parser::numberEnd(start, end_, symbol);
            const std::string_view text(start, static_cast<std::size_t>(p_ - start));
            if (symbol == Symbol::IntegerLiteral) {
                JsonNumber n;
                if (!readInteger(text, n))
                    return false;
                JsonReaderAccess::setNumber(v, n, offset);
            } else {
                double d;
                if (!readDouble(text, d))
                    return false;
                JsonReaderAccess::setNumber(v, d, offset);
            }
        } else if (parsers::isLetter(c) || c == '_' || c == '$') {
            p_ = Parser::identifierEnd(start, end_);
            const std::string_view word(start, static_cast<std::size_t>(p_ - start));
            // The words are matched with their case, so True is not a Bool. Any other bare word
            // becomes a string with its own spelling.
            if (word == std::string_view("true") || word == std::string_view("false"))
                JsonReaderAccess::setBool(v, word[0] == 't', offset);
            else if (word == std::string_view("null"))
                JsonReaderAccess::setNull(v, offset);
            else
                JsonReaderAccess::setString(v, std::string(word), offset);
        } else {
            return false;
        }
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    TreeBuilder tree_;
};

} // namespace

namespace detail {

bool readPlainJson(std::string_view text, JsonValue& value)
{
    return PlainReader(text).read(value);
}

parsers::ParseError readExtendedJson(std::string_view text, JsonValue& value)
{
    using parsers::Token;
    using parsers::lang_jsonx::Symbol;

    parsers::Source source(text);
    parsers::lang_jsonx::Parser parser(source);
    // Errors are not thrown; they are fetched from lastError() after the loop.
    parser.setThrowing(false);
    TreeBuilder tree;

    while (parser.next()) {
        Token& token = parser.acceptedToken();
        const auto symbol = static_cast<Symbol>(token.symbol);
        switch (symbol) {
        case Symbol::BeginObject:
        case Symbol::BeginArray:
            if (tree.complete()) {
                // A second document after the first.
                parser.unexpected(symbol, token);
                break;
            }
            tree.begin(symbol == Symbol::BeginObject);
            break;
        case Symbol::EndObject:
        case Symbol::EndArray:
            // end() needs an open container, so this relies on the parser to accept a closing
            // bracket only where one is open.
            tree.end();
            break;
        case Symbol::Key:
            // A token that carries its own text gives it up by move; otherwise the bytes of the
            // source are the key.
            tree.key(token.hasText ? std::move(token.text) : std::string(token.span.view()));
            break;
        default: {
            if (tree.complete()) {
                parser.unexpected(symbol, token);
                break;
            }
            JsonValue v(JsonValue::Null);
            const std::uint32_t offset = parser.tokenOffset(token);
            switch (symbol) {
            case Symbol::IntegerLiteral: {
                JsonNumber n;
                if (!readInteger(token.span.view(), n)) {
                    parser.error(String(translate("Failed to parse integer value %0"))
                                     .arg(std::string(token.span.view()))
                                     .str()
                                     .toUtf8(),
                                 parser.locationOf(token.span));
                    // Leaves the inner switch only: v, still Null, goes into the tree in place of
                    // the number, and the loop carries on.
                    break;
                }
                JsonReaderAccess::setNumber(v, n, offset);
                break;
            }
            case Symbol::DoubleLiteral: {
                double d = 0;
                if (!readDouble(token.span.view(), d)) {
                    parser.error(String(translate("Failed to parse double value %0"))
                                     .arg(std::string(token.span.view()))
                                     .str()
                                     .toUtf8(),
                                 parser.locationOf(token.span));
                    break;
                }
                JsonReaderAccess::setNumber(v, d, offset);
                break;
            }
            case Symbol::StringLiteral:
            case Symbol::Identifier:
                JsonReaderAccess::setString(
                    v, token.hasText ? std::move(token.text) : std::string(token.span.view()),
                    offset);
                break;
            case Symbol::True:
            case Symbol::False:
                JsonReaderAccess::setBool(v, symbol == Symbol::True, offset);
                break;
            case Symbol::Null:
                JsonReaderAccess::setNull(v, offset);
                break;
            default:
                throw JsonUnhandledValueType();
            }
            tree.value(std::move(v));
            break;
        }
        }
    }

    parsers::ParseError error = parser.lastError();
    // value is assigned just when no error was recorded, so a failed read leaves the caller's
    // value unchanged and the partial tree is dropped.
    if (error.code == parsers::ErrorCode::None) {
        const std::uint32_t offset = tree.root.offset();
        value = std::move(tree.root);
        value.setOffset(offset);
    }
    return error;
}

} // namespace detail

parsers::ParseError JsonValue::parse(std::string_view text)
{
    // Plain JSON, the common case, is read straight from the bytes.
    JsonValue plain;
    // Reading into a local value keeps this one as it was when the plain reader declines halfway.
    // A false is no error yet: the same text is read again from its start by the extended reader,
    // and that one decides.
    if (detail::readPlainJson(text, plain)) {
        const std::uint32_t offset = plain.offset_;
        *this = std::move(plain);
        offset_ = offset;
        return {};
    }
    return detail::readExtendedJson(text, *this);
}

parsers::ParseError JsonValue::parseObject(std::string_view text, Members& members)
{
    JsonValue value;
    parsers::ParseError error = value.parse(text);
    if (error.code != parsers::ErrorCode::None)
        return error;
    // A text such as [1] parses without error but is refused here. members is replaced only on
    // success; in every failing case the caller's members stay as they were.
    if (value.type_ != Object) {
        error.code = parsers::ErrorCode::RequiredObject;
        error.message =
            translate(korr::String("JSON does not specify an object at the document root."))
                .toUtf8();
        return error;
    }
    members = std::move(*value.members_);
    return error;
}

} // namespace korr
