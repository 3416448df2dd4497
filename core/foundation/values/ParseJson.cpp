#include "core/foundation/values/ParseJson.h"

#include "core/foundation/json/JsonDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Reads the common case, standard JSON with at most a comma before "}",
// straight from the text into Variants, without events and without copying
// tokens. It declines (false) whatever else it meets: comments, keys without
// quotes, hexadecimal numbers, a refusal. Whatever it accepts the reader and
// the Builder take alike and build the same tree from, so a declined text is
// simply read again by them, with their errors and places.
class DirectReader
{
public:
    explicit DirectReader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size())
    {
        items_.reserve(64);
    }

    bool read(Variant& root)
    {
        skipBlanks();
        if (p_ == end_ || (*p_ != '{' && *p_ != '['))
            return false;
        Variant tree;
        if (!value(tree, 0))
            return false;
        skipBlanks();
        if (p_ != end_)
            return false;
        root = std::move(tree);
        return true;
    }

private:
    static bool isBlank(unsigned char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }
    static bool isDigit(unsigned char b) { return b >= '0' && b <= '9'; }

    void skipBlanks()
    {
        while (p_ != end_ && isBlank(*p_))
            ++p_;
    }

    // `depth`: the containers open around the value.
    bool value(Variant& out, int depth)
    {
        switch (*p_) {
        case '{':
            return depth < JsonReader::maxDepth && object(out, depth + 1);
        case '[':
            return depth < JsonReader::maxDepth && array(out, depth + 1);
        case '"': {
            std::string_view text;
            if (!string(text))
                return false;
            out = Variant(String::fromUtf8(text));
            return true;
        }
        case 't':
            return literal("true", out, Variant(true));
        case 'f':
            return literal("false", out, Variant(false));
        case 'n':
            return literal("null", out, Variant());
        default:
            return number(out);
        }
    }

    bool literal(std::string_view word, Variant& out, Variant&& made)
    {
        if (std::size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        out = std::move(made);
        return true;
    }

    // The token the reader takes for a number. Up to 15 digits without an
    // exponent are an exact integer divided by an exact power of ten, one
    // correctly rounded division: the double the reader's conversion gives.
    // Other tokens go through that conversion.
    bool number(Variant& out)
    {
        const unsigned char* const start = p_;
        const bool negative = *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            return false;
        std::uint64_t mantissa = 0;
        const unsigned char* const first = p_;
        const unsigned char* point = nullptr;
        if (*p_ == '0') {
            // "0x" starts a hexadecimal number, left to the reader; after a
            // leading zero only a fraction goes on.
            ++p_;
            if (p_ != end_ && *p_ == 'x')
                return false;
            if (p_ == end_ || *p_ != '.')
                return exact(negative, 0, 0, out);
        }
        while (p_ != end_ && isDigit(*p_))
            mantissa = mantissa * 10 + (*p_++ - '0');
        if (p_ != end_ && *p_ == '.') {
            point = ++p_;
            while (p_ != end_ && isDigit(*p_))
                mantissa = mantissa * 10 + (*p_++ - '0');
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ == end_ || !(*p_ == '+' || *p_ == '-' || isDigit(*p_)))
                return false;
            ++p_;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
            return converted(start, out);
        }
        const long digits = (p_ - first) - (point ? 1 : 0);
        if (digits > 15)
            return converted(start, out);
        return exact(negative, mantissa, point ? p_ - point : 0, out);
    }

    bool exact(bool negative, std::uint64_t mantissa, long decimals, Variant& out)
    {
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = double(mantissa) / kPowersOfTen[decimals];
        out = Variant(negative ? -value : value);
        return true;
    }

    bool converted(const unsigned char* start, Variant& out)
    {
        out = Variant(
            numberValue(std::string_view(reinterpret_cast<const char*>(start), p_ - start)));
        return true;
    }

    // A string from its opening quote: its bytes in the text, or decoded into
    // decoded_ when it holds escapes, which go through the reader's decoder.
    bool string(std::string_view& out)
    {
        const unsigned char* const start = ++p_;
        while (p_ != end_ && *p_ != '"' && *p_ != '\\')
            ++p_;
        if (p_ == end_)
            return false;
        if (*p_ == '"') {
            out = std::string_view(reinterpret_cast<const char*>(start), std::size_t(p_ - start));
            ++p_;
            return true;
        }
        decoded_.assign(reinterpret_cast<const char*>(start), std::size_t(p_ - start));
        JsonStringDecoder decoder(false);
        for (; p_ != end_; ++p_) {
            switch (decoder.feed(*p_, decoded_)) {
            case JsonStringDecoder::Continue:
                continue;
            case JsonStringDecoder::Invalid:
                return false;
            case JsonStringDecoder::Closed:
                ++p_;
                out = decoded_;
                return true;
            }
        }
        return false;
    }

    // From "{"; a repeated key keeps its last value.
    bool object(Variant& out, int depth)
    {
        ++p_;
        out = Variant(Variant::Map());
        Variant::Map& members = out.objectMembers();
        for (;;) {
            skipBlanks();
            if (p_ == end_)
                return false;
            if (*p_ == '}')
                break;
            if (*p_ != '"')
                return false;
            std::string_view keyBytes;
            if (!string(keyBytes))
                return false;
            String key = String::fromUtf8(keyBytes);
            skipBlanks();
            if (p_ == end_ || *p_ != ':')
                return false;
            ++p_;
            skipBlanks();
            if (p_ == end_)
                return false;
            Variant& slot = members.try_emplace(std::move(key)).first->second;
            slot = Variant();
            if (!value(slot, depth))
                return false;
            skipBlanks();
            if (p_ == end_)
                return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}')
                return false;
            break;
        }
        ++p_;
        return true;
    }

    // From "["; the elements wait in items_ and the list is made with its
    // final size, as the Builder makes it.
    bool array(Variant& out, int depth)
    {
        ++p_;
        const std::size_t first = items_.size();
        skipBlanks();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = Variant(Variant::List());
            return true;
        }
        for (;;) {
            skipBlanks();
            if (p_ == end_)
                return false;
            Variant element;
            if (!value(element, depth))
                return false;
            items_.push_back(std::move(element));
            skipBlanks();
            if (p_ == end_)
                return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']')
                return false;
            break;
        }
        ++p_;
        const auto begin = items_.begin() + std::ptrdiff_t(first);
        out = Variant(
            Variant::List(std::make_move_iterator(begin), std::make_move_iterator(items_.end())));
        items_.erase(begin, items_.end());
        return true;
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    // The elements read so far of every open array, outermost first.
    std::vector<Variant> items_;
    // A string with escapes, decoded.
    std::string decoded_;
};

} // namespace

namespace detail {

bool parseJsonDirect(std::string_view text, Variant& root)
{
    return DirectReader(text).read(root);
}

void parseJsonByEvents(std::string_view text, Variant& root)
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

} // namespace detail

void parseJson(std::string_view text, Variant& root)
{
    if (!detail::parseJsonDirect(text, root))
        detail::parseJsonByEvents(text, root);
}

Variant parseJson(std::string_view text)
{
    Variant root;
    parseJson(text, root);
    return root;
}

} // namespace korr
