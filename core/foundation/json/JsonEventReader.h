#pragma once
// A JSON reader driven one byte at a time that reports what it reads as
// events: begin and end of objects and arrays, keys and values. White space
// and // and /* */ comments are skipped between tokens. Callers that want
// positions write the byte index, line and column before each byte.
#include "core/foundation/json/JsonStringDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korr {

class JsonEventReader
{
public:
    enum Event : int
    {
        BeginObject = 0,
        EndObject = 1,
        BeginArray = 2,
        EndArray = 3,
        Key = 4,
        Value = 5,
    };
    enum ValueKind : int
    {
        NoValue = 0,
        StringValue = 1,
        NumberValue = 2,
        TrueValue = 3,
        FalseValue = 4,
        NullValue = 5,
    };
    // Bit of `flags`: once set, every further byte is refused. A callback
    // may set it to stop the reader.
    static constexpr unsigned ErrorFlag = 1;
    // Open objects and arrays at most; one more is an error.
    static constexpr int maxDepth = 64;

    using Callback = void (*)(int event, JsonEventReader& reader);

    explicit JsonEventReader(Callback callback = nullptr, void* user = nullptr)
        : callback(callback), user(user)
    {}

    // Takes one byte; 0 ends the input. Returns 0 to go on, non-zero on a
    // syntax error (or when the error flag is set). A document is one value;
    // open objects or arrays at the end are an error.
    int feed(int ch);
    bool failed() const { return (flags & ErrorFlag) != 0; }

    unsigned flags = 0;
    int depth = 0;
    // The key or the value of the current event (strings unescaped, UTF-8).
    std::string token;
    int valueKind = NoValue;
    // Position of the current byte, kept by the caller.
    std::size_t index = 0;
    int line = 1;
    int column = 0;
    Callback callback = nullptr;
    void* user = nullptr;

private:
    enum class State
    {
        ValueExpected,
        ValueOrEnd, // after "["
        KeyExpected,
        KeyOrEnd, // after "{"
        Colon,
        AfterValue,
        InString,
        Number,
        Literal,
        Finished,
    };
    enum class Comment
    {
        None,
        Slash,
        Line,
        Block,
        BlockStar
    };

    bool step(unsigned char b);
    bool structural(unsigned char b);
    bool open(bool object);
    bool close(bool object);
    bool emit(Event event);
    bool endNumber();
    int fail();
    int finish();
    bool inObject() const { return depth > 0 && ((objects_ >> (depth - 1)) & 1u); }

    State state_ = State::ValueExpected;
    Comment comment_ = Comment::None;
    bool stringIsKey_ = false;
    bool seenValue_ = false;
    std::uint64_t objects_ = 0; // bit n: level n+1 is an object
    const char* literal_ = nullptr;
    int literalPos_ = 0;
    JsonStringDecoder string_{true};
};

} // namespace korr
