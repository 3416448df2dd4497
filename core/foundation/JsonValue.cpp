#include "core/foundation/JsonValue.h"

#include "core/foundation/JsonxParser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace korr {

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

JsonValue::JsonValue(const char* value)
    : type_(String), string_(new std::string(value ? value : ""))
{}

JsonValue::JsonValue(const Members& members) : type_(Object), members_(new Members(members)) {}

JsonValue::JsonValue(const JsonValue& other) : bool_(false)
{
    copyFrom(other);
}

JsonValue::JsonValue(JsonValue&& other) noexcept : bool_(false), offset_(other.offset_)
{
    moveFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this != &other) {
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

void JsonValue::release() noexcept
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
    type_ = Undefined;
    bool_ = false;
}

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
    std::memcpy(static_cast<void*>(&number_), static_cast<const void*>(&other.number_),
                sizeof number_);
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
    setNumber(JsonNumber(value));
}

void JsonValue::setNumber(const JsonNumber& value)
{
    release();
    new (&number_) JsonNumber(value);
    type_ = Number;
}

void JsonValue::setNull()
{
    release();
    type_ = Null;
}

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

JsonValue::Members& JsonValue::membersCreate()
{
    if (type_ != Object)
        makeObject();
    return *members_;
}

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

JsonValue& JsonValue::member(std::string_view key)
{
    auto it = find(key);
    if (it != members_->end())
        return it->value;
    members_->push_back({std::string(key), JsonValue(Null)});
    return members_->back().value;
}

void JsonValue::append(std::string key, JsonValue value)
{
    members().push_back({std::move(key), std::move(value)});
}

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
    if (type_ < Undefined || type_ > Object || other.type_ < Undefined || other.type_ > Object)
        throw JsonUnhandledType();
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Bool:
        return bool_ == other.bool_;
    case Number:
        return number_.kind == other.number_.kind &&
               std::memcmp(&number_.u, &other.number_.u, sizeof number_.u) == 0;
    case String:
        return *string_ == *other.string_;
    case Array:
        return *elements_ == *other.elements_;
    case Object:
        return *members_ == *other.members_;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
namespace {

// Numbers never depend on the process locale.
void appendNumber(std::string& out, const JsonNumber& n)
{
    // Wide enough for every double with six decimals (printf's "%f").
    char buffer[400];
    std::to_chars_result r;
    switch (n.kind) {
    case JsonNumber::Signed:
        r = std::to_chars(buffer, buffer + sizeof buffer, n.i);
        break;
    case JsonNumber::Unsigned:
        r = std::to_chars(buffer, buffer + sizeof buffer, n.u);
        break;
    default: {
        // Whole values without decimals, others with six.
        const int precision = std::trunc(n.d) == n.d ? 0 : 6;
        r = std::to_chars(buffer, buffer + sizeof buffer, n.d, std::chars_format::fixed, precision);
        break;
    }
    }
    out.append(buffer, r.ptr);
}

// 0: written as it is; 'u': \u00xx; 'U': the lead byte of a character
// beyond U+FFFF; any other: that letter after a backslash.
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
    for (int c = 0xF0; c <= 0xF4; ++c)
        t[c] = 'U';
    return t;
}
constexpr std::array<char, 256> kEscapes = makeEscapes();
constexpr char kHex[] = "0123456789abcdef";

void appendUnit(std::string& out, unsigned unit)
{
    const char text[6] = {'\\',
                          'u',
                          kHex[(unit >> 12) & 15],
                          kHex[(unit >> 8) & 15],
                          kHex[(unit >> 4) & 15],
                          kHex[unit & 15]};
    out.append(text, 6);
}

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
        if (esc == 'U') {
            // \u escapes are UTF-16 units: a character beyond U+FFFF is
            // written as a surrogate pair. Malformed bytes stay as they are.
            if (e - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 ||
                (p[3] & 0xC0) != 0x80) {
                ++p;
                continue;
            }
            const char32_t c = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                               ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (c < 0x10000 || c > 0x10FFFF) {
                p += 4;
                continue;
            }
            out.append(run, p);
            const char32_t v = c - 0x10000;
            appendUnit(out, 0xD800 + (v >> 10));
            appendUnit(out, 0xDC00 + (v & 0x3FF));
            p += 4;
            run = p;
            continue;
        }
        out.append(run, p);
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
    out.append(run, p);
    out += '"';
}

void newLine(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void writeMembers(std::string& out, const JsonValue::Members& members, bool pretty, int& depth);

void writeValue(std::string& out, const JsonValue& v, bool pretty, int& depth)
{
    switch (v.type()) {
    case JsonValue::Null:
        out += "null";
        break;
    case JsonValue::Bool:
        out += v.boolValue() ? "true" : "false";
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
            if (!first)
                out += pretty ? ", " : ",";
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
        out += pretty ? ": " : ":";
        writeValue(out, m.value, pretty, depth);
    }
    if (pretty) {
        --depth;
        newLine(out, depth);
    }
    out += '}';
}

} // namespace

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
namespace {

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
    if (p == e || *p == '-' || *p == '+')
        return false;
    int base = 10;
    bool prefixed = false;
    if (e - p >= 2 && p[0] == '0') {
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
    const bool tooLarge = r.ec == std::errc::result_out_of_range ||
                          (negative && magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1);
    if (tooLarge) {
        // Whole floating numbers are written without decimals, so a decimal
        // integer beyond 64 bits is read back as a floating number.
        double d = 0;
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

bool readDouble(std::string_view text, double& out)
{
    const char* p = text.data();
    const char* e = p + text.size();
    if (p < e && *p == '+') {
        ++p;
        if (p < e && (*p == '-' || *p == '+'))
            return false;
    }
    const auto r = std::from_chars(p, e, out, std::chars_format::general);
    return r.ec == std::errc();
}

} // namespace

parsers::ParseError JsonValue::parse(std::string_view text)
{
    using parsers::Token;
    using parsers::lang_jsonx::Symbol;

    parsers::Source source(text);
    parsers::lang_jsonx::Parser parser(source);
    parser.setThrowing(false);

    JsonValue root(Null);
    std::vector<JsonValue*> stack;
    stack.reserve(32);
    stack.push_back(&root);

    // The slot a new value goes into: an array's new last element, else the
    // value on top of the stack. Null when the document is complete already.
    const auto slot = [&](Token& token, Symbol symbol) -> JsonValue* {
        if (stack.empty()) {
            // A second document after the first.
            parser.unexpected(symbol, token);
            return nullptr;
        }
        JsonValue* top = stack.back();
        if (top->type_ == Array) {
            top->elements_->emplace_back(Null);
            top = &top->elements_->back();
            stack.push_back(top);
        }
        return top;
    };

    while (parser.next()) {
        Token& token = parser.acceptedToken();
        const auto symbol = static_cast<Symbol>(token.symbol);
        switch (symbol) {
        case Symbol::BeginObject:
        case Symbol::BeginArray:
            if (JsonValue* v = slot(token, symbol)) {
                if (symbol == Symbol::BeginObject)
                    v->makeObject();
                else
                    v->makeArray();
            }
            break;
        case Symbol::EndObject:
        case Symbol::EndArray:
            stack.pop_back();
            break;
        case Symbol::Key: {
            std::string key =
                token.hasText ? std::move(token.text) : std::string(token.span.view());
            Members& m = *stack.back()->members_;
            m.push_back({std::move(key), JsonValue(Null)});
            stack.push_back(&m.back().value);
            break;
        }
        default: {
            JsonValue* v = slot(token, symbol);
            if (!v)
                break;
            switch (symbol) {
            case Symbol::IntegerLiteral: {
                JsonNumber n;
                if (!readInteger(token.span.view(), n)) {
                    parser.error(korr::String(translate("Failed to parse integer value %0"))
                                     .arg(std::string(token.span.view()))
                                     .str()
                                     .toUtf8(),
                                 parser.locationOf(token.span));
                    break;
                }
                v->setNumber(n);
                break;
            }
            case Symbol::DoubleLiteral: {
                double d = 0;
                if (!readDouble(token.span.view(), d)) {
                    parser.error(korr::String(translate("Failed to parse double value %0"))
                                     .arg(std::string(token.span.view()))
                                     .str()
                                     .toUtf8(),
                                 parser.locationOf(token.span));
                    break;
                }
                v->setNumber(d);
                break;
            }
            case Symbol::StringLiteral:
            case Symbol::Identifier:
                v->setString(token.hasText ? std::move(token.text)
                                           : std::string(token.span.view()));
                break;
            case Symbol::True:
                v->setBool(true);
                break;
            case Symbol::False:
                v->setBool(false);
                break;
            case Symbol::Null:
                v->setNull();
                break;
            default:
                throw JsonUnhandledValueType();
            }
            v->offset_ = parser.tokenOffset(token);
            stack.pop_back();
            break;
        }
        }
    }

    parsers::ParseError error = parser.lastError();
    if (error.code == parsers::ErrorCode::None) {
        *this = std::move(root);
        offset_ = root.offset_;
    }
    return error;
}

parsers::ParseError JsonValue::parseObject(std::string_view text, Members& members)
{
    JsonValue value;
    parsers::ParseError error = value.parse(text);
    if (error.code != parsers::ErrorCode::None)
        return error;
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
