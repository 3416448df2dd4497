#pragma once
// The JSON document model: nulls, booleans, numbers that remember whether
// they were written as signed, unsigned or floating, UTF-8 strings, arrays and
// objects whose members keep their order (neither sorted nor made unique).
// Its reader accepts the extended JSON of hand-edited files; its writer
// writes compact or indented standard JSON.
#include "core/foundation/parsers/ParseError.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korr {

class JsonException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An accessor asked an array for its members or an object for its elements.
class JsonInvalidType : public JsonException
{
public:
    JsonInvalidType() : JsonException("JsonInvalidType") {}
};

// A value of an unknown type, or Undefined, was written, copied or compared.
class JsonUnhandledType : public JsonException
{
public:
    JsonUnhandledType() : JsonException("JsonUnhandledType") {}
};

// The reader met a value token it has no rule for.
class JsonUnhandledValueType : public JsonException
{
public:
    JsonUnhandledValueType() : JsonException("JsonUnhandledValueType") {}
};

struct JsonNumber
{
    enum Kind : std::int32_t
    {
        Floating = 0,
        Signed = 1,
        Unsigned = 2
    };

    Kind kind = Floating;
    union {
        double d;
        std::int64_t i;
        std::uint64_t u;
    };

    JsonNumber() : d(0.0) {}
    explicit JsonNumber(double v) : kind(Floating), d(v) {}
    explicit JsonNumber(std::int64_t v) : kind(Signed), i(v) {}
    explicit JsonNumber(std::uint64_t v) : kind(Unsigned), u(v) {}

    // The value as a double: a floating number as it is, an integer through
    // the checked narrowing (korr::narrow_cast_error when the double does not
    // give the integer back); any other kind throws std::logic_error
    // "JsonNumber: Unhandled type".
    double asDouble() const;
};

struct JsonMember;
namespace detail {
struct JsonReaderAccess;
}

class JsonValue
{
public:
    enum Type : std::int32_t
    {
        Undefined = 0,
        Null = 1,
        Bool = 2,
        Number = 3,
        String = 4,
        Array = 5,
        Object = 6,
    };
    using Members = std::vector<JsonMember>;
    using Elements = std::vector<JsonValue>;

    JsonValue() noexcept : bool_(false) {}
    // Bool false, Number floating 0, String empty, Array or Object empty;
    // any other code throws JsonUnhandledType.
    explicit JsonValue(Type type);
    JsonValue(bool value) : type_(Bool), bool_(value) {}
    JsonValue(double value) : type_(Number), number_(value) {}
    JsonValue(std::int64_t value) : type_(Number), number_(value) {}
    JsonValue(std::uint64_t value) : type_(Number), number_(value) {}
    JsonValue(const std::string& value);
    JsonValue(std::string&& value);
    // A text literal is a String, not a bool.
    JsonValue(const char* value);
    JsonValue(const Members& members);

    // Copies are deep and start at offset 0. A moved value keeps its offset
    // (elements move when their array grows) and leaves the source Undefined.
    // Assignment keeps the target's offset.
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { release(); }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Null; }
    bool isBool() const { return type_ == Bool; }
    bool isNumber() const { return type_ == Number; }
    bool isString() const { return type_ == String; }
    bool isArray() const { return type_ == Array; }
    bool isObject() const { return type_ == Object; }

    // Byte offset, in the text read, of the token this value was made from;
    // 0 for values made in code.
    std::uint32_t offset() const { return offset_; }
    void setOffset(std::uint32_t offset) { offset_ = offset; }

    // Payload access; asking a value of another type throws JsonInvalidType.
    bool boolValue() const;
    const JsonNumber& number() const;
    const std::string& string() const;

    void setString(std::string value); // reuses an existing string
    void setBool(bool value);
    void setNumber(double value);
    void makeObject();
    void makeArray();

    // The object's members or the array's elements; JsonInvalidType otherwise.
    Members& members();
    const Members& members() const;
    Elements& elements();
    const Elements& elements() const;
    // Turns a non-object into an empty object first.
    Members& membersCreate();

    // The first member with that key (byte for byte), or members().end().
    Members::iterator find(std::string_view key);
    Members::const_iterator find(std::string_view key) const;
    // The first member's value; a missing member is appended as Null.
    JsonValue& member(std::string_view key);
    void append(std::string key, JsonValue value);
    // The first such member's members or elements; null when it is missing or
    // of another type.
    Members* memberObject(std::string_view key);
    const Members* memberObject(std::string_view key) const;
    Elements* memberArray(std::string_view key);
    const Elements* memberArray(std::string_view key) const;

    // Types equal; numbers of the same kind with identical bits; arrays and
    // objects element by element, in order.
    bool operator==(const JsonValue& other) const;
    bool operator!=(const JsonValue& other) const { return !(*this == other); }

    // Undefined: empty; Array and Object: the words "array" and "object";
    // floating numbers with six decimals unless they are whole.
    std::string toText() const;

    // Reads a JSON (or extended JSON) text, offset included. Code 0 means
    // success; otherwise the value keeps what it held.
    parsers::ParseError parse(std::string_view text);
    // Reads a text whose root must be an object into `members` (code 3010
    // when it is not); they are left unchanged on failure.
    static parsers::ParseError parseObject(std::string_view text, Members& members);

private:
    friend struct detail::JsonReaderAccess;

    // Frees an owned string, array or object and leaves the value Undefined.
    void release() noexcept
    {
        if (type_ >= String)
            releasePayload();
        type_ = Undefined;
    }
    void releasePayload() noexcept;
    void copyFrom(const JsonValue& other);
    void moveFrom(JsonValue& other) noexcept;

    Type type_ = Undefined;
    // Beside the type, so that a value takes 24 bytes.
    std::uint32_t offset_ = 0;
    union {
        bool bool_;
        JsonNumber number_;
        std::string* string_;
        Elements* elements_;
        Members* members_;
    };
};

struct JsonMember
{
    std::string key; // UTF-8
    JsonValue value;

    bool operator==(const JsonMember& other) const
    {
        return key == other.key && value == other.value;
    }
};

namespace detail {
// The two readers behind JsonValue::parse, for the tests and the fuzz target
// that check they agree. The fast reader of plain JSON declines (false)
// whatever it does not read itself; the other reads the extended syntax.
bool readPlainJson(std::string_view text, JsonValue& value);
parsers::ParseError readExtendedJson(std::string_view text, JsonValue& value);
} // namespace detail

// Appends the text of a value: compact, or with objects indented by two
// spaces per level (arrays stay on one line). Writing Undefined throws
// JsonUnhandledType.
void write(std::string& out, const JsonValue& value, bool pretty);
// The indented text.
std::string toJsonText(const JsonValue& value);
std::string toJsonText(const JsonValue::Members& members, bool pretty);

} // namespace korr
