#include "core/foundation/values/ParseJson.h"

#include "core/foundation/json/JsonDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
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
    if (!hex && readDouble(digits, value))
        return negative ? -value : value;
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

// Builds the tree bottom-up: the elements of the open arrays wait in one
// shared list and each array is made at its end with its final size; an
// open object is filled in place, a key making its member at once. A
// finished container moves into its parent, so no element is copied and no
// list grows element by element.
class Builder
{
public:
    explicit Builder(Variant& root) : root_(root)
    {
        open_.reserve(JsonReader::maxDepth);
        items_.reserve(64);
    }

    static void onEvent(void* context, int event, JsonReader& reader)
    {
        static_cast<Builder*>(context)->handle(event, reader);
    }

    // After a refusal: closes what is still open, so the root holds what
    // was read.
    void closeAll()
    {
        while (!open_.empty())
            close();
    }

private:
    struct Open
    {
        bool array = false;
        std::size_t first = 0;   // an array's first element in items_
        Variant object;          // an object being filled
        Variant* slot = nullptr; // the member of the object's last key
    };

    void handle(int event, JsonReader& reader)
    {
        switch (event) {
        case JsonReader::ObjectBegins:
        case JsonReader::ArrayBegins: {
            // The root, or a place in the innermost open container.
            if (open_.empty() ? rootUsed_ : !takesValue())
                return reader.fail();
            rootUsed_ = true;
            Open& opened = open_.emplace_back();
            opened.array = event == JsonReader::ArrayBegins;
            if (opened.array)
                opened.first = items_.size();
            else
                opened.object = Variant(Variant::Map());
            return;
        }
        case JsonReader::ObjectEnds:
        case JsonReader::ArrayEnds:
            if (open_.empty())
                return reader.fail();
            close();
            return;
        case JsonReader::KeyComplete: {
            if (open_.empty())
                return reader.fail();
            Open& top = open_.back();
            if (top.array)
                throw VariantTypeException();
            // The key is made in its member; a repeated key starts again
            // from an Empty value.
            const auto [member, made] = top.object.objectMembers().emplace(
                std::piecewise_construct, std::forward_as_tuple(String::fromUtf8(reader.token())),
                std::forward_as_tuple());
            if (!made)
                member->second = Variant();
            top.slot = &member->second;
            return;
        }
        case JsonReader::ValueComplete: {
            if (!takesValue())
                return reader.fail();
            switch (reader.valueKind()) {
            case JsonReader::StringValue:
                return place(Variant(String::fromUtf8(reader.token())));
            case JsonReader::NumberValue:
                return place(Variant(numberValue(reader.token())));
            case JsonReader::TrueValue:
            case JsonReader::FalseValue:
                return place(Variant(reader.valueKind() == JsonReader::TrueValue));
            case JsonReader::NullValue:
                return place(Variant());
            default:
                return reader.fail();
            }
        }
        default:
            return reader.fail();
        }
    }

    // Whether the innermost open container has a place for a value.
    bool takesValue() const { return !open_.empty() && (open_.back().array || open_.back().slot); }

    // Puts a value in the place takesValue() found.
    void place(Variant&& value)
    {
        Open& top = open_.back();
        if (top.array) {
            items_.push_back(std::move(value));
            return;
        }
        *top.slot = std::move(value);
        top.slot = nullptr;
    }

    // Ends the innermost open container and puts it in its parent's place,
    // or in the root.
    void close()
    {
        Variant done;
        Open& top = open_.back();
        if (top.array) {
            const auto first = items_.begin() + std::ptrdiff_t(top.first);
            done = Variant(Variant::List(std::make_move_iterator(first),
                                         std::make_move_iterator(items_.end())));
            items_.erase(first, items_.end());
        } else {
            done = std::move(top.object);
        }
        open_.pop_back();
        if (open_.empty())
            root_ = std::move(done);
        else
            place(std::move(done));
    }

    Variant& root_;
    bool rootUsed_ = false;
    // The open containers, outermost first.
    std::vector<Open> open_;
    // The elements read so far of every open array, outermost first.
    std::vector<Variant> items_;
};

} // namespace

void parseJson(std::string_view text, Variant& root)
{
    Builder builder(root);
    JsonReader reader(&Builder::onEvent, &builder);
    if (!reader.readAll(text)) {
        builder.closeAll();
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
