// The text, narrow text and JSON forms of a Variant, and Variants read back
// from JSON. Numbers are written and read with <charconv>, so the process
// locale never changes them.
#include "core/foundation/json/JsonEventReader.h"
#include "core/foundation/json/JsonValue.h"
#include "core/foundation/values/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace korr {

namespace {

using ValueKind = Variant::Kind;

// Digits come from std::to_chars, which writes hexadecimal letters in lower case; the loop raises
// them, so 255 in base 16 gives "FF". No prefix or padding is added here, callers put "0x", "#" or
// leading zeros in front themselves.
template <class T>
std::string integerText(T value, int base = 10)
{
    // 80 characters hold a 64-bit value in any base: base 2 needs 64 digits and a sign. The
    // result's error code can therefore go unchecked.
    char buffer[80];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The default form of a standard stream: six significant digits, fixed or
// exponent notation as %g chooses.
template <class T>
std::string generalText(T value)
{
    // Six significant digits with sign, point and exponent, such as "-1.23457e+308", stay far
    // below 64 characters.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// Whole values as the integer, others in the general form.
template <class T>
std::string floatingText(T value)
{
    // The round trip through int64 decides the form. 1234567.0 gives 1234567, compares equal and
    // prints as "1234567", where the general form would be "1.23457e+06"; 2.5 gives 2, differs and
    // prints as "2.5". A value beyond the int64 range such as 1e20 comes back as INT64_MIN,
    // differs and prints as "1e+20". NaN equals nothing and also takes the general form, while
    // -0.0 equals 0 and loses its sign.
    const std::int64_t whole = Variant(value).toInt64(); // truncated, range-checked
    if (static_cast<T>(whole) == value)
        return integerText(whole);
    return generalText(value);
}

// Widens number text to a String. The digits, signs and letters passed in are ASCII, which is
// valid UTF-8 as it stands.
String ascii(const std::string& text)
{
    return String::fromUtf8(text);
}

} // namespace

// ---------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------
bool Variant::toString(String& out) const
{
    switch (kind_) {
    case ValueKind::Bool:
        out = payload_.b ? L"1" : L"0";
        return true;
    case ValueKind::Int32:
        out = ascii(integerText(payload_.i32));
        return true;
    case ValueKind::UInt32:
        out = ascii(integerText(payload_.u32));
        return true;
    case ValueKind::Int64:
        out = ascii(integerText(payload_.i64));
        return true;
    case ValueKind::UInt64:
        out = ascii(integerText(payload_.u64));
        return true;
    case ValueKind::Double:
        out = ascii(floatingText(payload_.d));
        return true;
    case ValueKind::Float:
        out = ascii(floatingText(payload_.f));
        return true;
    case ValueKind::Word13:
    case ValueKind::Word15:
    case ValueKind::Word16:
        // No prefix and no padding, so a word of 31 reads "1F"; only Colour has a fixed width.
        out = ascii(integerText(payload_.u32, 16));
        return true;
    case ValueKind::Colour: {
        // A 32-bit value has at most eight hexadecimal digits, so the padding count cannot go
        // below zero. 0x00FF8000 yields "FF8000", gets two zeros and becomes "#00FF8000"; without
        // them the alpha byte would vanish from the text.
        std::string hex = integerText(payload_.u32, 16);
        out = ascii("#" + std::string(8 - hex.size(), '0') + hex);
        return true;
    }
    case ValueKind::String:
    case ValueKind::Utf8String:
        out = plainText();
        return true;
    case ValueKind::Bytes:
        // The whole buffer is decoded as UTF-8, including anything after a NUL, whereas
        // plainText() stops at the first NUL of a Bytes value.
        out =
            payload_.bytes
                ? String::fromUtf8(std::string_view(payload_.bytes->data(), payload_.bytes->size()))
                : String();
        return true;
    case ValueKind::Object:
    case ValueKind::Array: {
        // Passing a flag selects the strict mode of toJson(): one nested part without a JSON form,
        // such as a Bitmap, leaves the text empty and makes this return false.
        bool ok = false;
        out = toJson(&ok);
        return ok;
    }
    case ValueKind::Pointer:
        out = ascii("0x" + integerText(payload_.pointer, 16));
        return true;
    default:
        out.clear();
        return false;
    }
}

String Variant::toString(bool* ok) const
{
    // On failure the text is empty, because the other overload clears it or toJson() does; a
    // caller passing no flag cannot tell that from an empty String.
    String text;
    const bool converted = toString(text);
    if (ok)
        *ok = converted;
    return text;
}

// Kinds whose narrow form differs from the wide one, or needs no detour through String, are
// handled here; words, colours, pointers and containers go through toString() and are then encoded
// as UTF-8.
bool Variant::toStdString(std::string& out) const
{
    switch (kind_) {
    case ValueKind::Bool:
        out = payload_.b ? "1" : "0";
        return true;
    case ValueKind::Int32:
        out = integerText(payload_.i32);
        return true;
    case ValueKind::UInt32:
        out = integerText(payload_.u32);
        return true;
    case ValueKind::Int64:
        out = integerText(payload_.i64);
        return true;
    case ValueKind::UInt64:
        out = integerText(payload_.u64);
        return true;
    case ValueKind::Double:
        // The integer shortcut of toString() is skipped on purpose of form: 1234567.0 gives
        // "1.23457e+06" here and "1234567" there.
        out = generalText(payload_.d);
        return true;
    case ValueKind::Float:
        out = generalText(payload_.f);
        return true;
    case ValueKind::String:
        out = payload_.string ? payload_.string->toUtf8() : std::string();
        return true;
    case ValueKind::Utf8String:
        out = payload_.utf8 ? *payload_.utf8 : std::string();
        return true;
    case ValueKind::Bytes:
        // Copied by range, so embedded NULs and bytes that are not valid UTF-8 survive.
        out = payload_.bytes ? std::string(payload_.bytes->begin(), payload_.bytes->end())
                             : std::string();
        return true;
    case ValueKind::Word13:
    case ValueKind::Word15:
    case ValueKind::Word16:
    case ValueKind::Colour:
    case ValueKind::Object:
    case ValueKind::Array:
    case ValueKind::Pointer: {
        String text;
        if (!toString(text)) {
            out.clear();
            return false;
        }
        out = text.toUtf8();
        return true;
    }
    default:
        out.clear();
        return false;
    }
}

// ---------------------------------------------------------------------------
// JSON form
// ---------------------------------------------------------------------------
String Variant::escapeJsonString(const String& text)
{
    String out;
    // A lower bound only: an escaped character grows to between two and twelve characters.
    out.reserve(text.length());
    // Appends one UTF-16 unit, escaped where needed. The caller splits larger code points first,
    // so a value above 0xFFFF never arrives here.
    const auto unit = [&out](std::uint32_t u) {
        switch (u) {
        case '"':
            out += L"\\\"";
            return;
        case '\\':
            out += L"\\\\";
            return;
        case 9:
            out += L"\\t";
            return;
        case 10:
            out += L"\\n";
            return;
        case 13:
            out += L"\\r";
            return;
        default:
            break;
        }
        if (u < 32 || (u > 127 && u <= 0xFFFF)) {
            static const char digits[] = "0123456789ABCDEF";
            wchar_t escape[6] = {L'\\', L'u'};
            for (int i = 0; i < 4; ++i)
                escape[2 + i] = static_cast<wchar_t>(digits[(u >> (12 - 4 * i)) & 0xF]);
            out += String(escape, 6);
            return;
        }
        out += static_cast<wchar_t>(u);
    };
    for (const wchar_t ch : text) {
        const auto u = static_cast<std::uint32_t>(ch);
        if (u > 0xFFFF && u <= 0x10FFFF) {
            // JSON escapes UTF-16 units: a surrogate pair.
            const std::uint32_t v = u - 0x10000;
            // The upper ten bits go to the high surrogate and the lower ten to the low one. For
            // 0x1F600, v is 0xF600, giving 0xD83D and 0xDE00. Where wchar_t has 16 bits this
            // branch is not reached, and existing surrogates are escaped one by one below.
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else if (u > 0x10FFFF) {
            // Beyond the last Unicode code point there is nothing to encode, so the replacement
            // character is written. A negative 32-bit wchar_t lands here too, as the cast makes it
            // huge.
            unit(0xFFFD);
        } else {
            unit(u);
        }
    }
    return out;
}

// Writes and reads the JSON form; a friend of Variant for its containers.
class VariantJson
{
public:
    // Appends the JSON form; false when a part has none. With `stop` the first
    // such part ends the writing, else it contributes nothing and writing goes on.
    static bool write(const Variant& v, String& out, bool stop);

    template <class Text>
    static Variant read(const Text& text, bool* ok);

private:
    static bool writeQuoted(const Variant& v, String& out);
    static void onEvent(int event, JsonEventReader& reader);
    static Variant number(const std::string& token);
};

// The quotes are written whether or not the value has a text form, so the output stays balanced;
// the result only reports the conversion.
bool VariantJson::writeQuoted(const Variant& v, String& out)
{
    String text;
    const bool ok = v.toString(text);
    out += L'"';
    out += Variant::escapeJsonString(text);
    out += L'"';
    return ok;
}

// Recurses through containers and appends to the one shared string without ever clearing it. After
// a false result with `stop`, the string ends in the middle of the document, and toJson() discards
// it.
bool VariantJson::write(const Variant& v, String& out, bool stop)
{
    switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
        out += L"null";
        return true;
    case ValueKind::Bool:
        out += v.payload_.b ? L"true" : L"false";
        return true;
    case ValueKind::Double:
    case ValueKind::Float:
        // JSON has no words for NaN and the infinities; a document holding
        // them could not be read back at all.
        if (!std::isfinite(v.toDouble())) {
            out += L"null";
            return true;
        }
        [[fallthrough]];
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Pointer:
        out += v.toString();
        return true;
    // These go out as JSON strings, so they read back as String and not as their original kind. A
    // reader that keeps numbers as doubles would be exact only up to 2^53.
    case ValueKind::Int64:
    case ValueKind::UInt64:
    case ValueKind::Colour:
    case ValueKind::String:
    case ValueKind::Utf8String:
    case ValueKind::Bytes:
        return writeQuoted(v, out);
    case ValueKind::Object: {
        bool ok = true;
        out += L'{';
        bool first = true;
        if (v.payload_.object) {
            // The map iterates in key order, so equal objects produce their members in the same
            // order, whatever order they were inserted in.
            for (const auto& [key, value] : *v.payload_.object) {
                if (!first)
                    out += L',';
                first = false;
                out += L'"';
                out += Variant::escapeJsonString(key);
                out += L"\":";
                if (!write(value, out, stop)) {
                    ok = false;
                    if (stop)
                        return false;
                }
            }
        }
        out += L'}';
        return ok;
    }
    case ValueKind::Array: {
        bool ok = true;
        out += L'[';
        bool first = true;
        if (v.payload_.array) {
            for (const Variant& element : *v.payload_.array) {
                if (!first)
                    out += L',';
                first = false;
                if (!write(element, out, stop)) {
                    ok = false;
                    if (stop)
                        return false;
                }
            }
        }
        out += L']';
        return ok;
    }
    default:
        return false;
    }
}

// The reader's user data: the Variants being filled, the document's target at
// the bottom. A pointer into an array is pushed right after its element was
// appended and popped before the next append, so growth never leaves one dangling.
namespace {
struct JsonStack
{
    // The last entry is the Variant that takes the next event. An empty stack means the document's
    // value is complete.
    std::vector<Variant*> open;
};
} // namespace

// The form of the token picks the kind: "5" gives UInt64, "-5" Int32, "-3000000000" Int64, "1.0"
// and "1e3" Double. A number that its type cannot hold becomes 0, for instance
// "18446744073709551616", which is 2^64.
Variant VariantJson::number(const std::string& token)
{
    // Longer numbers are cut, as a fixed 64-byte buffer would cut them.
    const std::size_t length = std::min<std::size_t>(token.size(), 63);
    const char* begin = token.data();
    const char* end = begin + length;
    // A point or an exponent makes the number a Double even when its value is whole.
    if (std::string_view(begin, length).find_first_of(".eE") != std::string_view::npos) {
        double value = 0.0;
        if (std::from_chars(begin, end, value).ec != std::errc())
            value = 0.0;
        return Variant(value);
    }
    if (length > 0 && *begin == '-') {
        std::int64_t value = 0;
        if (std::from_chars(begin, end, value).ec != std::errc())
            value = 0;
        // Only negative numbers are narrowed to Int32; positive ones stay UInt64 however small
        // they are.
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<int>(value));
        return Variant(static_cast<long long>(value));
    }
    // The reader delivers only standard JSON numbers, so no 0x prefix here.
    std::uint64_t value = 0;
    if (std::from_chars(begin, end, value).ec != std::errc())
        value = 0;
    return Variant(static_cast<unsigned long long>(value));
}

// Builds the tree without recursion. For [1,[2]] the document becomes an Array and stays open; 1
// is appended, pushed, filled and popped; the inner array is appended and stays open; 2 goes into
// it; the two end events then empty the stack.
void VariantJson::onEvent(int event, JsonEventReader& reader)
{
    auto& open = static_cast<JsonStack*>(reader.user)->open;
    // Once the document's own value was closed nothing is left to fill, so a further event is an
    // error and not a second document.
    if (open.empty()) {
        reader.flags |= JsonEventReader::ErrorFlag;
        return;
    }
    Variant* top = open.back();
    // Expects an Array on top. It makes an Empty element, opens it and returns it as the new top,
    // so the code after it fills an array element just like a member or the document itself.
    const auto appendTo = [&open](Variant* array) {
        array->payload_.array->emplace_back();
        open.push_back(&array->payload_.array->back());
        return open.back();
    };
    switch (event) {
    case JsonEventReader::BeginObject:
    case JsonEventReader::BeginArray:
        // An open array takes the new container as an element. Otherwise the top is the still
        // Empty document or member slot and is overwritten in place.
        if (top->isArray())
            top = appendTo(top);
        if (event == JsonEventReader::BeginObject)
            *top = Variant(Variant::Map());
        else
            *top = Variant(Variant::List());
        break;
    case JsonEventReader::EndObject:
    case JsonEventReader::EndArray:
        // Closes the container; the one around it, if there is one, becomes the top again.
        open.pop_back();
        break;
    case JsonEventReader::Key: {
        if (!top->isObject()) {
            reader.flags |= JsonEventReader::ErrorFlag;
            return;
        }
        // The slot's address stays valid while it is open, since std::map does not move its nodes
        // when others are inserted.
        Variant& slot = (*top->payload_.object)[String::fromUtf8(reader.token)];
        // A repeated key starts over, so its last value wins whatever the
        // earlier one was (an earlier array must not take the new value in).
        slot = Variant();
        // The slot stays open until its value arrives: a scalar pops it at once, a container at
        // its end event. The object is then on top again for the next key.
        open.push_back(&slot);
        break;
    }
    case JsonEventReader::Value:
        if (top->isArray())
            top = appendTo(top);
        switch (reader.valueKind) {
        case JsonEventReader::StringValue:
            *top = Variant(String::fromUtf8(reader.token));
            break;
        case JsonEventReader::NumberValue:
            *top = number(reader.token);
            break;
        case JsonEventReader::TrueValue:
            *top = Variant(true);
            break;
        case JsonEventReader::FalseValue:
            *top = Variant(false);
            break;
        case JsonEventReader::NullValue:
            *top = Variant();
            break;
        default:
            throw JsonUnhandledValueType();
        }
        // A scalar is complete as soon as it is stored, so its slot closes here, without an end
        // event.
        open.pop_back();
        break;
    default:
        break;
    }
}

// Feeds the text byte by byte; the work happens in onEvent(), which the reader calls with the
// stack as user data. `result` and `stack` are locals that the reader points to, so it must not
// outlive this call.
template <class Text>
Variant VariantJson::read(const Text& text, bool* ok)
{
    Variant result;
    JsonStack stack;
    // The document's target must be on the stack before the first byte, or the first event would
    // count as an error.
    stack.open.push_back(&result);
    JsonEventReader reader(&VariantJson::onEvent, &stack);
    std::size_t index = 0;
    for (const char byte : text) {
        // The index counts UTF-8 bytes, not characters. The cast below keeps bytes from 0x80 up
        // from turning negative where char is signed.
        reader.index = index++;
        if (reader.feed(static_cast<unsigned char>(byte)) != 0)
            break;
    }
    // After the last byte a single 0 is fed with the index at the text's length. A reader that has
    // already failed gets no further input.
    if (!reader.failed()) {
        reader.index = index;
        reader.feed(0);
    }
    if (ok)
        *ok = !reader.failed();
    return result;
}

String Variant::toJson(bool* ok) const
{
    String out;
    // Asking for `ok` is what turns on the strict mode, so the same Variant can give an empty text
    // with the flag and a partial one without it.
    const bool written = VariantJson::write(*this, out, ok != nullptr);
    if (ok) {
        *ok = written;
        if (!written)
            out.clear();
    }
    return out;
}

// Wide text reaches the reader as UTF-8, so every character survives.
Variant Variant::fromJson(const String& text, bool* ok)
{
    return VariantJson::read(text.toUtf8(), ok);
}

Variant::Map Variant::fromJsonObject(const String& text, bool* ok)
{
    // A local flag is needed because the caller's may be null and because success also depends on
    // the kind: "[1]" parses, yet gives false and an empty map here.
    bool read = false;
    Variant v = VariantJson::read(text.toUtf8(), &read);
    if (ok)
        *ok = read && v.isObject();
    if (!v.isObject() || !v.payload_.object)
        return {};
    // The members can be moved out as `v` is a local about to be destroyed. After a syntax error
    // inside an object this hands over the members read so far, with `ok` false.
    return std::move(*v.payload_.object);
}

Variant::List Variant::fromJsonArray(const String& text, bool* ok)
{
    // Only the encoding differs; the UTF-8 overload does the reading and the kind check.
    return fromJsonArray(text.toUtf8(), ok);
}

Variant::List Variant::fromJsonArray(const std::string& utf8, bool* ok)
{
    bool read = false;
    Variant v = VariantJson::read(utf8, &read);
    // Both must hold: "[1,2" starts an Array and returns its elements, but the failed reading
    // keeps `ok` false.
    if (ok)
        *ok = read && v.isArray();
    if (!v.isArray() || !v.payload_.array)
        return {};
    return std::move(*v.payload_.array);
}

} // namespace korr
