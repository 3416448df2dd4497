/*
 * Checks relaxed JSON with a byte-driven state machine and reports it through a callback. read()
 * passes a byte to step(), which takes out comments, and on to value(), which holds the grammar;
 * readAll() does the same for a whole text but handles long runs at once. Numbers and literals are
 * not reported when their text ends: they wait in pending_ until a comma, a closing bracket or
 * finish() calls completePending(). A false result from any step becomes the lasting error flag,
 * and the position then stays at the refused byte.
 */
#include "core/foundation/json/JsonReader.h"

namespace korr {
namespace relaxedjson {

bool isBlank(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

bool isDigit(unsigned char b)
{
    return b >= '0' && b <= '9';
}

bool isLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool isHexDigit(unsigned char b)
{
    return isDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

} // namespace relaxedjson

// The position is kept beside the message and not added to it: what() returns the message alone.
JsonParserException::JsonParserException(const std::string& message, int line, int column,
                                         std::size_t offset)
    : std::runtime_error(message), line_(line), column_(column), offset_(offset)
{}

// Returns false so that callers can set the flag and leave in one statement.
bool JsonReader::refuse()
{
    flags_ |= ErrorFlag;
    return false;
}

// Without a callback the reader only validates. A callback that calls fail() makes this return
// false, which refuses the byte that caused the event.
bool JsonReader::emit(int event)
{
    if (callback_)
        callback_(context_, event, *this);
    return !failed();
}

bool JsonReader::read(unsigned char byte)
{
    if (failed())
        return false;
    if (!step(byte))
        return refuse();
    // The position moves only after the byte is accepted, so callbacks run by step() still see the
    // offset of the current byte.
    ++offset_;
    if (byte == '\n') {
        ++line_;
        column_ = 0;
    } else if (byte != '\r') {
        ++column_;
    }
    return true;
}

bool JsonReader::readAll(std::string_view text)
{
    if (failed())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Runs that read() would take byte by byte without an event: the
        // plain bytes of a string or key, the digits of a number, blanks
        // between tokens. None of them starts a line.
        const unsigned char* q = p;
        if (state_ == InString || state_ == QuotedKey) {
            // The run is copied past the decoder, so this is done only while the decoder reports
            // isPlain(). Quotes and backslashes stop it because feed() has to see them, line ends
            // because read() has to count them.
            if (string_.isPlain()) {
                while (q < end && *q != '"' && *q != '\\' && *q != '\n' && *q != '\r')
                    ++q;
                token_.append(reinterpret_cast<const char*>(p), std::size_t(q - p));
            }
        } else if (comment_ == NoComment) {
            if (state_ == IntegerDigits || state_ == Fraction || state_ == ExponentDigits) {
                while (q < end && relaxedjson::isDigit(*q))
                    ++q;
                token_.append(reinterpret_cast<const char*>(p), std::size_t(q - p));
            } else if (state_ <= KeyAfterComma || state_ == AfterKey) {
                while (q < end && (*q == ' ' || *q == '\t'))
                    ++q;
            }
        }
        // The run is consumed and the loop starts again, so the byte that stopped it is tested for
        // the end of the text first. A run of three blanks moves offset and column by 3, as three
        // calls of read() would.
        if (q != p) {
            offset_ += std::size_t(q - p);
            column_ += int(q - p);
            p = q;
            continue;
        }
        // A byte outside comments that neither starts one nor a line goes
        // straight to the grammar, as read() would pass it.
        const unsigned char b = *p++;
        if (comment_ == NoComment && b != '/' && b != '\n' && b != '\r') {
            if (!value(b))
                return refuse();
            ++offset_;
            ++column_;
            continue;
        }
        if (!read(b))
            return false;
    }
    return finish();
}

bool JsonReader::step(unsigned char b)
{
    // Strings come before the comment machine, so the slashes in "a//b" remain text.
    if (state_ == InString || state_ == QuotedKey)
        return value(b);
    switch (comment_) {
    case NoComment:
        if (b == '/') {
            comment_ = AfterSlash;
            return true;
        }
        return value(b);
    case AfterSlash:
        if (b == '/') {
            comment_ = LineComment;
            return true;
        }
        if (b == '*') {
            comment_ = BlockComment;
            return true;
        }
        // A plain "/", then this byte.
        comment_ = NoComment;
        // Outside strings the grammar takes no slash, so "[1/2]" is refused when the "2" shows
        // that no comment began.
        return value('/') && step(b);
    case LineComment:
        if (b == '\n' || b == '\r')
            comment_ = NoComment;
        return true;
    case BlockComment:
        if (b == '*')
            comment_ = BlockStar;
        return true;
    case BlockStar:
        if (b == '/')
            comment_ = NoComment;
        else if (b != '*')
            comment_ = BlockComment;
        return true;
    }
    return false;
}

// One byte of the grammar, comments already taken out.
bool JsonReader::value(unsigned char b)
{
    switch (state_) {
    case Start:
    case ValueExpected:
    case AfterArrayComma:
        switch (b) {
        case '"':
            token_.clear();
            string_.reset();
            state_ = InString;
            return true;
        case '-':
            token_.assign(1, '-');
            state_ = Minus;
            return true;
        case '0':
            token_.assign(1, '0');
            state_ = LeadingZero;
            return true;
        case '[':
            return open(true);
        case ']':
            // An empty array closes from ValueExpected, but "[1,]" does not. The same state
            // follows a colon, where close() refuses the bracket because the innermost container
            // is an object.
            return state_ != AfterArrayComma && close(true);
        case '{':
            return open(false);
        case 't':
            token_.clear();
            state_ = True;
            return true;
        case 'f':
            token_.clear();
            state_ = False;
            return true;
        case 'n':
            token_.clear();
            state_ = Null;
            return true;
        default:
            if (b >= '1' && b <= '9') {
                token_.assign(1, char(b));
                state_ = IntegerDigits;
                return true;
            }
            return relaxedjson::isBlank(b);
        }
    case AfterValue:
        return afterValue(b);
    case KeyOrEnd:
    case KeyAfterComma:
        // Both states accept the bracket, which is how "{}" and a comma before "}" pass.
        if (b == '}')
            return close(false);
        if (b == '"') {
            token_.clear();
            string_.reset();
            // The flag describes the latest key and lasts until the next one, so a callback can
            // read it during KeyComplete.
            flags_ &= ~UnquotedKeyFlag;
            valueKind_ = NoValue;
            state_ = QuotedKey;
            return true;
        }
        if (relaxedjson::isLetter(b) || b == '_') {
            token_.assign(1, char(b));
            flags_ |= UnquotedKeyFlag;
            valueKind_ = NoValue;
            state_ = UnquotedKey;
            return true;
        }
        return relaxedjson::isBlank(b);
    case QuotedKey:
        switch (string_.feed(b, token_)) {
        case JsonStringDecoder::Continue:
            return true;
        case JsonStringDecoder::Invalid:
            return false;
        case JsonStringDecoder::Closed:
            break;
        }
        state_ = AfterKey;
        return emit(KeyComplete);
    case AfterKey:
        if (b == ':') {
            state_ = ValueExpected;
            return true;
        }
        return relaxedjson::isBlank(b);
    case UnquotedKey:
        if (relaxedjson::isLetter(b) || relaxedjson::isDigit(b) || b == '_') {
            token_ += char(b);
            return true;
        }
        // An unquoted key ends only at a colon or a blank. The colon is consumed at once, so the
        // state skips AfterKey.
        if (b == ':') {
            state_ = ValueExpected;
            return emit(KeyComplete);
        }
        if (relaxedjson::isBlank(b)) {
            state_ = AfterKey;
            return emit(KeyComplete);
        }
        return false;
    case Minus:
        if (b == '0') {
            token_ += '0';
            state_ = LeadingZero;
            return true;
        }
        if (b >= '1' && b <= '9') {
            token_ += char(b);
            state_ = IntegerDigits;
            return true;
        }
        return false;
    case LeadingZero:
        // After a leading 0 only a fraction or "x" continues the number. In "01" the "1" falls
        // through to afterValue(), which refuses it.
        if (b == '.' || b == 'x') {
            token_ += char(b);
            state_ = b == '.' ? Fraction : HexDigits;
            return true;
        }
        break;
    case IntegerDigits:
    case Fraction:
        if (relaxedjson::isDigit(b)) {
            token_ += char(b);
            return true;
        }
        if (b == '.' && state_ == IntegerDigits) {
            token_ += '.';
            state_ = Fraction;
            return true;
        }
        if (b == 'e' || b == 'E') {
            token_ += char(b);
            state_ = ExponentMark;
            return true;
        }
        break;
    case ExponentMark:
        if (b == '+' || b == '-' || relaxedjson::isDigit(b)) {
            token_ += char(b);
            state_ = ExponentDigits;
            return true;
        }
        return false;
    case ExponentDigits:
        if (relaxedjson::isDigit(b)) {
            token_ += char(b);
            return true;
        }
        break;
    case HexDigits:
        if (relaxedjson::isHexDigit(b)) {
            token_ += char(b);
            return true;
        }
        break;
    case InString:
        switch (string_.feed(b, token_)) {
        case JsonStringDecoder::Continue:
            return true;
        case JsonStringDecoder::Invalid:
            return false;
        case JsonStringDecoder::Closed:
            break;
        }
        // The closing quote ends a string beyond doubt, so it is reported at once and never
        // becomes pending.
        valueKind_ = StringValue;
        state_ = AfterValue;
        return emit(ValueComplete);
    case True:
    case True + 1:
    case True + 2:
        return literal(b, "rue", TrueValue);
    case False:
    case False + 1:
    case False + 2:
    case False + 3:
        return literal(b, "alse", FalseValue);
    case Null:
    case Null + 1:
    case Null + 2:
        return literal(b, "ull", NullValue);
    default:
        return false;
    }
    // The number ended before this byte, which follows it as after any value.
    valueKind_ = NumberValue;
    pending_ = true;
    state_ = AfterValue;
    return afterValue(b);
}

// The state number itself counts the matched letters. After "t" the state is 22, so at is 0 and
// "r" is expected; after "tru" it is 24, at is 2 and "e" ends the literal. The numbers following
// each base must therefore stay reserved. The token remains empty: the kind alone tells the value.
bool JsonReader::literal(unsigned char b, const char* rest, int kind)
{
    const int base = kind == TrueValue ? True : kind == FalseValue ? False : Null;
    const int at = state_ - base;
    if (b != static_cast<unsigned char>(rest[at]))
        return false;
    if (rest[at + 1] != '\0') {
        ++state_;
        return true;
    }
    valueKind_ = std::uint8_t(kind);
    pending_ = true;
    state_ = AfterValue;
    return true;
}

bool JsonReader::afterValue(unsigned char b)
{
    if (relaxedjson::isBlank(b))
        return true;
    if (b == ',') {
        // The depth is tested first, so for "1," the comma is refused before the number is
        // reported.
        if (depth_ == 0 || !completePending())
            return false;
        state_ = inArray() ? AfterArrayComma : KeyAfterComma;
        return true;
    }
    if (b == ']' || b == '}')
        return close(b == ']');
    return false;
}

bool JsonReader::completePending()
{
    if (!pending_)
        return true;
    // Cleared before the event, so a value is reported once at most.
    pending_ = false;
    return emit(ValueComplete);
}

bool JsonReader::open(bool array)
{
    // Holds the shift to at most 63. The bit is then set or cleared explicitly, as a closed
    // container of the other kind may have left its own at this level.
    if (depth_ >= maxDepth)
        return false;
    const std::uint64_t bit = std::uint64_t(1) << depth_;
    arrays_ = array ? arrays_ | bit : arrays_ & ~bit;
    ++depth_;
    token_.clear();
    valueKind_ = NoValue;
    state_ = array ? ValueExpected : KeyOrEnd;
    return emit(array ? ArrayBegins : ObjectBegins);
}

bool JsonReader::close(bool array)
{
    // At depth 0 inArray() is false, which matches a "}", so without the depth test the unsigned
    // depth would wrap around.
    if (depth_ == 0 || inArray() != array)
        return false;
    // Must come before the depth and the token change: the last value belongs inside the
    // container, and its text is still in the token. "[7]" gives ValueComplete at depth 1, then
    // ArrayEnds at depth 0.
    if (!completePending())
        return false;
    --depth_;
    token_.clear();
    valueKind_ = NoValue;
    state_ = AfterValue;
    return emit(array ? ArrayEnds : ObjectEnds);
}

bool JsonReader::finish()
{
    if (failed() || state_ == Ended)
        return refuse();
    if (comment_ == AfterSlash) {
        comment_ = NoComment;
        if (!value('/'))
            return refuse();
    }
    // The end of the text closes a number just as a following byte would. ExponentMark and Minus
    // are not listed, so "1e" and "-" are refused, while "1." passes.
    switch (state_) {
    case LeadingZero:
    case IntegerDigits:
    case Fraction:
    case ExponentDigits:
    case HexDigits:
        valueKind_ = NumberValue;
        pending_ = true;
        state_ = AfterValue;
        break;
    case AfterValue:
        break;
    default:
        // No value at all, or a string, key, literal or number left unfinished.
        return refuse();
    }
    // This reports a top-level "42" or "true", which no later byte completes. In "[1" the value is
    // reported too, and the open array then refuses the text.
    if (!completePending() || depth_ > 0)
        return refuse();
    state_ = Ended;
    return true;
}

} // namespace korr
