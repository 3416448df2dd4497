/*
 * Turns bytes into events through two state machines. For each byte, step() first lets comment_
 * swallow comment text, then state_ hands the byte to the token in progress or to structural(),
 * which starts tokens and handles punctuation. Text gathers in token, and emit() passes it to the
 * callback once state_, depth and valueKind are up to date. Helpers report a refusal by returning
 * false, which feed() turns into the lasting error flag; a byte of 0 leads to finish().
 */
#include "core/foundation/json/JsonEventReader.h"

#include <cstring>

namespace korr {

namespace {

// The number grammar of standard JSON:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(const std::string& s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < n && s[i] == '-')
        ++i;
    if (i < n && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// A loose filter that only decides which bytes are collected. "1-2" is gathered whole and then
// refused by isJsonNumber().
bool isNumberByte(unsigned char b)
{
    return (b >= '0' && b <= '9') || b == '-' || b == '+' || b == '.' || b == 'e' || b == 'E';
}

bool isBlank(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

} // namespace

int JsonEventReader::fail()
{
    flags |= ErrorFlag;
    return 1;
}

int JsonEventReader::feed(int ch)
{
    // Once finish() has run, any further byte is an error, a second 0 included.
    if (failed() || state_ == State::Finished)
        return fail();
    if (ch == 0)
        return finish();
    if (!step(static_cast<unsigned char>(ch)))
        return fail();
    return failed() ? 1 : 0;
}

// The flag is read after the callback, so a callback that sets it makes the current byte fail.
bool JsonEventReader::emit(Event event)
{
    if (callback)
        callback(event, *this);
    return !failed();
}

bool JsonEventReader::endNumber()
{
    if (!isJsonNumber(token))
        return false;
    valueKind = NumberValue;
    state_ = State::AfterValue;
    return emit(Value);
}

bool JsonEventReader::open(bool object)
{
    // Keeps the shift below at 63 or less, the range in which shifting a 64-bit value is defined.
    if (depth >= maxDepth)
        return false;
    // The bit must be written both ways, since an earlier container at this level may have left it
    // set. In "[{},[1]]" the object sets bit 1 and the inner array clears it again.
    if (object)
        objects_ |= std::uint64_t{1} << depth;
    else
        objects_ &= ~(std::uint64_t{1} << depth);
    ++depth;
    seenValue_ = true;
    token.clear();
    valueKind = NoValue;
    state_ = object ? State::KeyOrEnd : State::ValueOrEnd;
    return emit(object ? BeginObject : BeginArray);
}

bool JsonEventReader::close(bool object)
{
    // At depth 0 inObject() is false, which equals the argument for "]", so only the depth test
    // keeps depth from going negative.
    if (depth == 0 || inObject() != object)
        return false;
    --depth;
    token.clear();
    valueKind = NoValue;
    state_ = State::AfterValue;
    return emit(object ? EndObject : EndArray);
}

// A byte between tokens.
bool JsonEventReader::structural(unsigned char b)
{
    if (isBlank(b))
        return true;
    if (b == '/') {
        comment_ = Comment::Slash;
        return true;
    }
    switch (state_) {
    case State::ValueExpected:
    case State::ValueOrEnd:
        // Only a just opened array may close here. After a comma the state is ValueExpected, so
        // "[1,]" is refused.
        if (state_ == State::ValueOrEnd && b == ']')
            return close(false);
        if (depth == 0 && seenValue_)
            return false; // one document only
        seenValue_ = true;
        token.clear();
        valueKind = NoValue;
        switch (b) {
        case '{':
            return open(true);
        case '[':
            return open(false);
        case '"':
            stringIsKey_ = false;
            string_.reset();
            state_ = State::InString;
            return true;
        case 't':
            literal_ = "true";
            break;
        case 'f':
            literal_ = "false";
            break;
        case 'n':
            literal_ = "null";
            break;
        default:
            if (b == '-' || (b >= '0' && b <= '9')) {
                token += static_cast<char>(b);
                state_ = State::Number;
                return true;
            }
            return false;
        }
        // The first letter has already matched through the switch, so comparison goes on at
        // position 1.
        token += static_cast<char>(b);
        literalPos_ = 1;
        state_ = State::Literal;
        return true;
    case State::KeyExpected:
    case State::KeyOrEnd:
        if (state_ == State::KeyOrEnd && b == '}')
            return close(true);
        if (b != '"')
            return false;
        token.clear();
        valueKind = NoValue;
        stringIsKey_ = true;
        string_.reset();
        state_ = State::InString;
        return true;
    case State::Colon:
        if (b != ':')
            return false;
        state_ = State::ValueExpected;
        return true;
    case State::AfterValue:
        if (depth == 0)
            return false;
        if (b == ',') {
            // KeyExpected, unlike KeyOrEnd, takes no "}", which refuses a comma before the end of
            // an object.
            state_ = inObject() ? State::KeyExpected : State::ValueExpected;
            return true;
        }
        // close() compares the bracket with the kind of the innermost container, so "[1}" fails.
        if (b == '}' || b == ']')
            return close(b == '}');
        return false;
    default:
        return false;
    }
}

bool JsonEventReader::step(unsigned char b)
{
    switch (comment_) {
    case Comment::None:
        break;
    case Comment::Slash:
        if (b == '/')
            comment_ = Comment::Line;
        else if (b == '*')
            comment_ = Comment::Block;
        else
            return false;
        return true;
    case Comment::Line:
        if (b == '\n' || b == '\r')
            comment_ = Comment::None;
        return true;
    case Comment::Block:
        if (b == '*')
            comment_ = Comment::BlockStar;
        return true;
    case Comment::BlockStar:
        if (b == '/')
            comment_ = Comment::None;
        else if (b != '*')
            comment_ = Comment::Block;
        return true;
    }

    switch (state_) {
    case State::InString:
        switch (string_.feed(b, token)) {
        case JsonStringDecoder::Continue:
            return true;
        case JsonStringDecoder::Invalid:
            return false;
        case JsonStringDecoder::Closed:
            break;
        }
        // A key is reported at its closing quote, before the colon is seen. Its state is set
        // first, as emit() hands control to the callback.
        if (stringIsKey_) {
            state_ = State::Colon;
            return emit(Key);
        }
        valueKind = StringValue;
        state_ = State::AfterValue;
        return emit(Value);
    case State::Number:
        if (isNumberByte(b)) {
            token += static_cast<char>(b);
            return true;
        }
        // A number has no closing byte of its own, so the byte after it is used twice. For "12,"
        // the comma first completes the number and reports "12"; endNumber() leaves AfterValue,
        // and the second step() then treats the comma as a separator.
        return endNumber() && step(b);
    case State::Literal:
        if (static_cast<char>(b) != literal_[literalPos_])
            return false;
        token += static_cast<char>(b);
        // The last letter completes the literal without looking ahead. In "truex" the value is
        // reported at "e", and "x" is then refused as a byte after a value.
        if (literal_[++literalPos_] == 0) {
            valueKind = literal_[0] == 't'   ? TrueValue
                        : literal_[0] == 'f' ? FalseValue
                                             : NullValue;
            state_ = State::AfterValue;
            return emit(Value);
        }
        return true;
    case State::Finished:
        return false;
    default:
        return structural(b);
    }
}

int JsonEventReader::finish()
{
    bool ok = true;
    // A line comment may end with the text; an open block comment or a lone slash may not.
    if (comment_ == Comment::Line)
        comment_ = Comment::None;
    if (comment_ != Comment::None)
        ok = false;
    else if (state_ == State::Number)
        ok = endNumber();
    else if (state_ != State::AfterValue && state_ != State::ValueExpected)
        ok = false;
    // The number in "[1" is still reported before the open array makes the end fail.
    if (ok && !failed() && depth != 0)
        ok = false;
    state_ = State::Finished;
    return ok && !failed() ? 0 : fail();
}

} // namespace korr
