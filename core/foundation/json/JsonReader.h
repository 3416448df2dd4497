#pragma once
// The relaxed JSON of configuration texts, read one byte at a time: besides
// RFC 8259 it takes // and /* */ comments between tokens, keys without quotes
// (a letter or "_", then letters, digits and "_"), a comma before "}",
// hexadecimal integers ("0x1F") and numbers with an exponent or a fraction
// without digits ("1.", "1e5"). Objects and arrays nest at most 64 deep.
//
// The reader validates and reports what it reads as events to a callback;
// parseJson (core/foundation/values/ParseJson.h) builds Variants from them.
// JsonEventReader reads standard JSON alone with the same events.
//
// One reader per text, on one thread.
#include "core/foundation/json/JsonStringDecoder.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korr {

class JsonReader
{
public:
    enum Event : int
    {
        ObjectBegins = 0,
        ObjectEnds = 1,
        ArrayBegins = 2,
        ArrayEnds = 3,
        KeyComplete = 4,   // the key's text (UTF-8) in token()
        ValueComplete = 5, // kind in valueKind(), text in token()
    };
    enum ValueKind : int
    {
        NoValue = 0,
        StringValue = 1, // unescaped, UTF-8
        NumberValue = 2, // as written
        TrueValue = 3,
        FalseValue = 4,
        NullValue = 5,
    };
    // Bits of flags(). Once the error bit is set every further byte is refused.
    static constexpr unsigned ErrorFlag = 1;
    static constexpr unsigned UnquotedKeyFlag = 2;
    static constexpr int maxDepth = 64;

    // Called with the depth after the event: an opened container counts.
    using Callback = void (*)(void* context, int event, JsonReader& reader);

    explicit JsonReader(Callback callback = nullptr, void* context = nullptr)
        : callback_(callback), context_(context)
    {}

    // Reads the next byte; false once the text is refused.
    bool read(unsigned char byte);
    // Ends the text: completes a pending number or literal; refuses a text
    // without a value, an unfinished token and open containers.
    bool finish();
    // Every byte of the text, then finish().
    bool readAll(std::string_view text);

    bool failed() const { return (flags_ & ErrorFlag) != 0; }
    // Stops the reader: a callback refusing what it was told.
    void fail() { flags_ |= ErrorFlag; }
    unsigned flags() const { return flags_; }
    int depth() const { return depth_; }
    int valueKind() const { return valueKind_; }
    const std::string& token() const { return token_; }

    // The byte being read (after a failure: the byte refused, or the place
    // just after the last byte when the end was refused). Lines count from
    // 1, columns from 0; a LF starts a line, a CR takes no column.
    std::size_t offset() const { return offset_; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    bool step(unsigned char b);
    bool value(unsigned char b);
    bool afterValue(unsigned char b);
    bool open(bool array);
    bool close(bool array);
    bool completePending();
    bool emit(int event);
    bool literal(unsigned char b, const char* rest, int kind);
    bool refuse();
    bool inArray() const { return depth_ > 0 && ((arrays_ >> (depth_ - 1)) & 1u); }

    // The states of the grammar; the numbers follow its description.
    enum State : std::uint8_t
    {
        Start = 0,
        AfterArrayComma = 1,
        ValueExpected = 2,
        AfterValue = 3,
        KeyOrEnd = 4,
        KeyAfterComma = 5,
        QuotedKey = 7,
        AfterKey = 11,
        UnquotedKey = 12,
        Minus = 13,
        LeadingZero = 14,
        IntegerDigits = 15,
        Fraction = 16,
        ExponentMark = 17,
        ExponentDigits = 18,
        HexDigits = 19,
        InString = 20,
        True = 22,  // 22 .. 24: after t, tr, tru
        False = 26, // 26 .. 29
        Null = 31,  // 31 .. 33
        Ended = 40,
    };
    enum Comment : std::uint8_t
    {
        NoComment = 0,
        AfterSlash = 1,
        LineComment = 2,
        BlockComment = 3,
        BlockStar = 4,
    };

    Callback callback_;
    void* context_;
    std::string token_;
    JsonStringDecoder string_{false};
    std::uint64_t arrays_ = 0; // bit n set: level n + 1 is an array
    std::size_t offset_ = 0;
    int line_ = 1;
    int column_ = 0;
    std::uint16_t depth_ = 0;
    std::uint8_t state_ = Start;
    std::uint8_t comment_ = NoComment;
    std::uint8_t valueKind_ = NoValue;
    bool pending_ = false; // a number or literal waits for its end
    unsigned flags_ = 0;
};

// A refused JSON text: where, and why.
class JsonParserException : public std::runtime_error
{
public:
    JsonParserException(const std::string& message, int line, int column, std::size_t offset);

    int line() const { return line_; }
    int column() const { return column_; }
    std::size_t offset() const { return offset_; }

private:
    int line_;
    int column_;
    std::size_t offset_;
};

} // namespace korr
