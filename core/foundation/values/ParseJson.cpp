#include "core/foundation/values/ParseJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace korr {
namespace {

// Past the double range: infinity, or 0 below its smallest value.
double outOfRange(std::string_view digits)
{
    int exponent = 0;
    const std::size_t e = digits.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view rest = digits.substr(e + 1);
        const bool minus = !rest.empty() && rest.front() == '-';
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
            rest.remove_prefix(1);
        for (const char c : rest)
            exponent = exponent > 100000 ? exponent : exponent * 10 + (c - '0');
        if (minus)
            exponent = -exponent;
        digits = digits.substr(0, e);
    }
    // The power of ten of the first significant digit.
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0.0;
    const long scale = first < point ? long(point - first) - 1 : -long(first - point);
    return scale + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The token of a number as the reader passed it: decimal, or "0x" and
// hexadecimal digits, with an optional minus sign.
double numberValue(std::string_view token)
{
    bool negative = false;
    if (!token.empty() && token.front() == '-') {
        negative = true;
        token.remove_prefix(1);
    }
    double value = 0.0;
    const bool hex = token.size() >= 2 && token[0] == '0' && token[1] == 'x';
    const std::string_view digits = hex ? token.substr(2) : token;
    if (!digits.empty()) {
        const auto result =
            std::from_chars(digits.data(), digits.data() + digits.size(), value,
                            hex ? std::chars_format::hex : std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range)
            value = hex ? std::numeric_limits<double>::infinity() : outOfRange(digits);
        else if (result.ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}

class Builder
{
public:
    explicit Builder(Variant& root) : root_(root) {}

    static void onEvent(void* context, int event, JsonReader& reader)
    {
        static_cast<Builder*>(context)->handle(event, reader);
    }

private:
    void handle(int event, JsonReader& reader)
    {
        switch (event) {
        case JsonReader::ObjectBegins:
        case JsonReader::ArrayBegins: {
            Variant* place = open_.empty() && !rootUsed_ ? &root_ : nextPlace();
            rootUsed_ = true;
            if (!place)
                return reader.fail();
            if (event == JsonReader::ObjectBegins)
                *place = Variant(Variant::Map());
            else
                *place = Variant(Variant::List());
            open_.push_back(place);
            return;
        }
        case JsonReader::ObjectEnds:
        case JsonReader::ArrayEnds:
            if (open_.empty())
                return reader.fail();
            open_.pop_back();
            return;
        case JsonReader::KeyComplete: {
            if (open_.empty())
                return reader.fail();
            Variant& slot = open_.back()->objectMembers()[String::fromUtf8(reader.token())];
            slot = Variant();
            keySlot_ = &slot;
            return;
        }
        case JsonReader::ValueComplete: {
            Variant* place = nextPlace();
            if (!place)
                return reader.fail();
            switch (reader.valueKind()) {
            case JsonReader::StringValue:
                *place = Variant(String::fromUtf8(reader.token()));
                return;
            case JsonReader::NumberValue:
                *place = Variant(numberValue(reader.token()));
                return;
            case JsonReader::TrueValue:
            case JsonReader::FalseValue:
                *place = Variant(reader.valueKind() == JsonReader::TrueValue);
                return;
            case JsonReader::NullValue:
                *place = Variant();
                return;
            default:
                return reader.fail();
            }
        }
        default:
            return reader.fail();
        }
    }

    // Where the next value goes: appended to the open array, or under the
    // last key of the open object. Null when no container is open.
    Variant* nextPlace()
    {
        if (open_.empty())
            return nullptr;
        Variant& top = *open_.back();
        if (top.isArray()) {
            Variant::List& list = top.arrayElements();
            list.emplace_back();
            return &list.back();
        }
        top.objectMembers(); // an object, or VariantTypeException
        Variant* slot = keySlot_;
        keySlot_ = nullptr;
        return slot;
    }

    Variant& root_;
    bool rootUsed_ = false;
    // The open containers, outermost first. An element of a List is pushed
    // only while its List takes no further elements, so growth moves none.
    std::vector<Variant*> open_;
    Variant* keySlot_ = nullptr;
};

} // namespace

void parseJson(std::string_view text, Variant& root)
{
    Builder builder(root);
    JsonReader reader(&Builder::onEvent, &builder);
    if (!reader.readAll(text)) {
        const std::string where = "JSON syntax error at line " + std::to_string(reader.line()) +
                                  ", column " + std::to_string(reader.column());
        throw JsonParserException(where, reader.line(), reader.column(), reader.offset());
    }
}

Variant parseJson(std::string_view text)
{
    Variant root;
    parseJson(text, root);
    return root;
}

} // namespace korr
