/*
 * Turns the text of extended JSON into tokens and lets a caller walk them one accepted token at a
 * time. scan() tries the direct buffer path of scanBytes() first and falls back to reading
 * character by character. Three token slots rotate: the accepted token, the current one and one
 * lookahead, which is what tells a key from a value. The container stack and valueDue_ record
 * where in the structure the reader stands, and they decide when commas are dropped and a closing
 * bracket is valid. start() must run before tokens are accepted; next() calls it itself.
 */
#include "core/foundation/json/JsonxParser.h"

#include "core/foundation/parsers/TokenTable.h"

#include <array>
#include <stdexcept>

namespace korr::parsers::lang_jsonx {

namespace {

// Indexed by the numeric value of Symbol, so the entries must stand in the same order as the
// enumerators.
const char* const kSymbolNames[] = {
    "Undefined",
    "EndInclude",
    "Comment",
    "IntegerLiteral",
    "DoubleLiteral",
    "StringLiteral",
    "Identifier",
    "OPERATOR_MIN",
    "BeginObject",
    "EndObject",
    "BeginArray",
    "EndArray",
    "Comma",
    "Colon",
    "OPERATOR_MAX",
    "KEYWORD_MIN",
    "True",
    "False",
    "Null",
    "KEYWORD_MAX",
    "Key",
    "NumericLiteral",
    "StringLiteralOrNumber",
    "ObjectOrArray",
    "Value",
    "LAST",
};
// Catches an entry added on one side only. Two swapped names keep the count and pass.
static_assert(std::size(kSymbolNames) == static_cast<std::size_t>(Symbol::LAST) + 1);

// Built on the first call and then shared by all parsers. scanIdentifier() takes a zero result to
// mean that the word is no keyword, so the ids must be non-zero.
const TokenTable& keywords()
{
    static const TokenTable table{
        {static_cast<std::uint32_t>(Symbol::True), "true"},
        {static_cast<std::uint32_t>(Symbol::False), "false"},
        {static_cast<std::uint32_t>(Symbol::Null), "null"},
    };
    return table;
}

// Byte classes for the scanning loops that read the buffer directly.
enum : std::uint8_t
{
    // The values are separate bits because one byte can belong to several classes: '5' has kIdent,
    // kNumber and kStringRun, 2 + 4 + 8 = 14, and a blank has kSpace and kStringRun, 1 + 8 = 9.
    kSpace = 1,     // ASCII white space
    kIdent = 2,     // continues an identifier
    kNumber = 4,    // continues a number (signs aside)
    kStringRun = 8, // copied as it is inside any string
};

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 9; c <= 13; ++c)
        t[c] |= kSpace;
    t[' '] |= kSpace;
    // Bytes from 128 up keep class 0. They end every fast run, so characters outside ASCII inside
    // a string are decoded by the general path.
    for (int c = 0; c < 128; ++c) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum || c == '_' || c == '$' || c == '-' || c == '.')
            t[c] |= kIdent;
        // All letters count, not just hexadecimal digits and exponents, so 0xFF and 1e5 each stay
        // one token. Signs depend on the byte before them and are handled in numberEnd().
        if (alnum || c == '.')
            t[c] |= kNumber;
        // All three quotes stop a run, whichever one opened the string; continueString() then
        // compares the character with the real delimiter. Control characters stop it too, since
        // line breaks need their own treatment.
        if (c >= 0x20 && c != '"' && c != '\'' && c != '`' && c != '\\')
            t[c] |= kStringRun;
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

std::string tr(const char* text)
{
    return translate(String(text)).toUtf8();
}

// Identifier is included, so a bare word can be a value. Undefined is not: at the end of the input
// acceptValue() passes the current symbol on, and without this test the end would be accepted as a
// value.
bool isScalar(Symbol s)
{
    switch (s) {
    case Symbol::IntegerLiteral:
    case Symbol::DoubleLiteral:
    case Symbol::StringLiteral:
    case Symbol::Identifier:
    case Symbol::True:
    case Symbol::False:
    case Symbol::Null:
        return true;
    default:
        return false;
    }
}

} // namespace

// A value outside the table, negative ones included because they turn into huge indexes, gives
// "Undefined".
const char* symbolName(Symbol symbol)
{
    const auto i = static_cast<std::size_t>(symbol);
    return i < std::size(kSymbolNames) ? kSymbolNames[i] : "Undefined";
}

// Loads the first character and places the three tokens at the beginning of the text, but scans
// nothing; start() does that.
Parser::Parser(Source& source, Reporter* reporter) : Lexer<Symbol>(source, reporter)
{
    advance();
    accepted_->reset(charStart());
    current_->reset(charStart());
    lookahead_->reset(charStart());
}

// Applies the rule by which the scanner reads an identifier: a letter, '_' or '$' first, then also
// digits, '-' and '.'. So a-b.c passes, while 1a and the empty text do not.
bool Parser::isBareIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    const auto first = static_cast<unsigned char>(text[0]);
    if (!(isLetter(first) || first == '_' || first == '$'))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!(kClasses[static_cast<unsigned char>(text[i])] & kIdent))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Scanning
// ---------------------------------------------------------------------------
void Parser::scan(Token& t)
{
    // Comments and dropped slashes come back here with continue, so the fast path gets another try
    // after each of them.
    for (;;) {
        if (bytesReadable() && scanBytes(t))
            return;
        for (;;) {
            const char32_t c = ch_;
            if (c < 0x80 && (kClasses[c] & kSpace))
                skipBytes([](unsigned char b) { return (kClasses[b] & kSpace) != 0; });
            else if (c >= 0x80 && isSpace(c))
                advance();
            else
                break;
        }
        t.reset(charStart());
        if (eof_)
            return; // Undefined with an empty span: the end of the input

        // position already lies just past ch_, so it is the end of a one-character token and has
        // to be read before advance() moves it.
        const auto single = [&](Symbol s) {
            t.symbol = static_cast<std::uint32_t>(s);
            t.span.last = source_->top()->position;
            advance();
        };
        switch (ch_) {
        case '#':
            skipLineComment();
            continue;
        case '/':
            advance();
            if (ch_ == '/') {
                skipLineComment();
            } else if (ch_ == '*') {
                advance();
                skipBlockComment();
            }
            // A lone slash is dropped.
            continue;
        case 3:
            single(Symbol::EndInclude);
            return;
        case '"':
        case '\'':
        case '`':
            scanString(t);
            return;
        case '{':
            single(Symbol::BeginObject);
            return;
        case '}':
            single(Symbol::EndObject);
            return;
        case '[':
            single(Symbol::BeginArray);
            return;
        case ']':
            single(Symbol::EndArray);
            return;
        case ',':
            single(Symbol::Comma);
            return;
        case ':':
            single(Symbol::Colon);
            return;
        default:
            break;
        }
        if (isLetter(ch_) || ch_ == '_' || ch_ == '$') {
            scanIdentifier(t, charStart());
        } else if (isDigit(ch_) || ch_ == '+' || ch_ == '-') {
            scanNumber(t, charStart());
        } else {
            // Also Undefined, but for a character that starts no token. isEnd() has to tell it
            // from the end of the input, whose span is empty.
            t.symbol = static_cast<std::uint32_t>(Symbol::Undefined);
            mark(t);
            advance();
        }
        return;
    }
}

// The common tokens read straight from the buffer: white space, punctuators,
// numbers, identifiers and strings up to their first special character.
// False when the character reached needs the general path (comments, the
// end of the text, other characters); the reading position is then on it.
bool Parser::scanBytes(Token& t)
{
    // Starts at the first byte of the current character, not at position, which is already behind
    // it. Every way out goes through resync() so that the character state agrees with the pointer
    // again.
    const Cursor* c = source_->top();
    const char* p = c->charStart;
    const char* const e = c->end;
    while (p < e && (kClasses[static_cast<unsigned char>(*p)] & kSpace))
        ++p;
    if (p == e) {
        resync(p);
        return false;
    }
    t.reset(p);
    const char b = *p;
    Symbol single;
    switch (b) {
    case '{':
        single = Symbol::BeginObject;
        break;
    case '}':
        single = Symbol::EndObject;
        break;
    case '[':
        single = Symbol::BeginArray;
        break;
    case ']':
        single = Symbol::EndArray;
        break;
    case ',':
        single = Symbol::Comma;
        break;
    case ':':
        single = Symbol::Colon;
        break;
    case '"':
    case '\'':
    case '`': {
        t.symbol = static_cast<std::uint32_t>(Symbol::StringLiteral);
        t.hasText = true;
        const char* q = ++p;
        while (q < e && (kClasses[static_cast<unsigned char>(*q)] & kStringRun))
            ++q;
        // In "it's" the run stops at the apostrophe with "it" copied. That is not the opening
        // quote, so continueString() goes on from there and appends to the same text.
        t.text.assign(p, q);
        if (q < e && *q == b) {
            t.span.last = q + 1;
            resync(q + 1);
            return true;
        }
        resync(q);
        continueString(t, static_cast<unsigned char>(b));
        return true;
    }
    default:
        if (isDigit(static_cast<unsigned char>(b)) || b == '+' || b == '-') {
            scanNumber(t, p);
            return true;
        }
        if (isLetter(static_cast<unsigned char>(b)) || b == '_' || b == '$') {
            scanIdentifier(t, p);
            return true;
        }
        resync(p);
        return false;
    }
    t.symbol = static_cast<std::uint32_t>(single);
    t.span.last = p + 1;
    resync(p + 1);
    return true;
}

// Stops on the line break itself, which the next round skips as white space.
void Parser::skipLineComment()
{
    skipBytes([](unsigned char b) { return b != '\n' && b != '\r'; });
}

// A comment left open ends without an error at the end of the input or of the include.
void Parser::skipBlockComment()
{
    for (;;) {
        if (eof_ || atIncludeEnd())
            return;
        if (ch_ == '*') {
            advance();
            if (ch_ == '/') {
                advance();
                return;
            }
            continue;
        }
        skipBytes([](unsigned char b) { return b != '*'; });
    }
}

const char* Parser::identifierEnd(const char* start, const char* end)
{
    const char* p = start + 1;
    while (p < end && (kClasses[static_cast<unsigned char>(*p)] & kIdent))
        ++p;
    return p;
}

// Only finds the extent and the kind; the digits are not checked. A sign after the first byte is
// taken only behind e or E, so 1e-5 is one token while 1-5 ends after the 1.
const char* Parser::numberEnd(const char* start, const char* end, Symbol& symbol)
{
    const char* p = start + 1;
    char previous = *start;
    bool integerMark = false; // x, b or o: a prefixed integer
    bool doubleMark = false;  // ".", e or E
    while (p < end) {
        const char b = *p;
        if (kClasses[static_cast<unsigned char>(b)] & kNumber) {
            switch (b) {
            case 'x':
            case 'X':
            case 'b':
            case 'B':
            case 'o':
            case 'O':
                integerMark = true;
                break;
            case '.':
            case 'e':
            case 'E':
                doubleMark = true;
                break;
            default:
                break;
            }
        } else if (!((b == '+' || b == '-') && (previous == 'e' || previous == 'E'))) {
            break;
        }
        previous = b;
        ++p;
    }
    // The integer mark wins because hexadecimal digits include E: 0x1E sets both marks and is an
    // IntegerLiteral. 1e5 and 1.5 set only the second and are DoubleLiteral; 12 sets neither and
    // is an integer.
    symbol = integerMark || !doubleMark ? Symbol::IntegerLiteral : Symbol::DoubleLiteral;
    return p;
}

// The span points into the source buffer and nothing is copied. The search stops at the end of the
// current source, so a word cannot run on into another one.
void Parser::scanIdentifier(Token& t, const char* start)
{
    const char* p = identifierEnd(start, source_->top()->end);
    t.span = SourceView(start, p);
    resync(p);
    const std::uint32_t keyword = keywords().keyword(t.span.view());
    t.symbol = keyword ? keyword : static_cast<std::uint32_t>(Symbol::Identifier);
}

void Parser::scanNumber(Token& t, const char* start)
{
    Symbol symbol;
    const char* p = numberEnd(start, source_->top()->end, symbol);
    t.span = SourceView(start, p);
    t.symbol = static_cast<std::uint32_t>(symbol);
    resync(p);
}

void Parser::scanString(Token& t)
{
    const char32_t quote = ch_;
    t.symbol = static_cast<std::uint32_t>(Symbol::StringLiteral);
    t.hasText = true;
    advance();
    continueString(t, quote);
}

void Parser::continueString(Token& t, char32_t quote)
{
    for (;;) {
        if (eof_) {
            // The end of the input ends the string without an error.
            mark(t);
            return;
        }
        const char32_t c = ch_;
        if (c == quote) {
            mark(t);
            advance();
            return;
        }
        if (c < 0x80 && (kClasses[c] & kStringRun)) {
            // A run of plain characters is copied straight from the buffer.
            Cursor* cur = source_->top();
            const char* p = cur->position;
            const char* start = p;
            while (p < cur->end && (kClasses[static_cast<unsigned char>(*p)] & kStringRun))
                ++p;
            // position is one past c, so c is added by hand and the run behind it follows. With
            // ch_ at b of bcd", b is added, then cd, and advance() makes the quote current.
            t.text += static_cast<char>(c);
            t.text.append(start, static_cast<std::size_t>(p - start));
            cur->position = p;
            advance();
            continue;
        }
        switch (c) {
        case '\\':
            scanEscape(t);
            break;
        case '\n':
            if (quote != '`') {
                error(tr("Newline character encountered in non-backtick delimited string."));
                return;
            }
            t.text += '\n';
            advance();
            break;
        case '\r':
            if (quote != '`') {
                error(tr("Carriage return character encountered in non-backtick delimited "
                         "string."));
                return;
            }
            // Carriage returns are dropped from backtick strings, so a break written as CR LF is
            // stored as a single newline.
            advance();
            break;
        default:
            appendUtf8(t.text, c);
            advance();
            break;
        }
        // A bad escape has reported its error by now; going on would read the rest of a string
        // that has already failed.
        if (isOff())
            return;
    }
}

// Called with ch_ on the backslash and leaves ch_ behind the escape, unless an error is reported.
// Escapes outside the list, \' included, are errors.
void Parser::scanEscape(Token& t)
{
    advance(); // the backslash
    if (eof_)
        return;
    const char32_t c = ch_;
    char plain = 0;
    switch (c) {
    case '"':
    case '/':
    case '\\':
    case '`':
        plain = static_cast<char>(c);
        break;
    case 'b':
        plain = 8;
        break;
    case 'f':
        plain = 12;
        break;
    case 'n':
        plain = 10;
        break;
    case 'r':
        plain = 13;
        break;
    case 't':
        plain = 9;
        break;
    case '\n':
        advance();
        return; // the lines are joined
    case '\r':
        advance();
        // CR LF counts as one line break. If the newline stayed, a string in single or double
        // quotes would fail on it.
        if (ch_ == '\n')
            advance();
        return;
    case 'u': {
        advance();
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(ch_);
            if (v < 0 || eof_) {
                error(tr("Escape sequence \\u expected 4 hexadecimal digits."));
                return;
            }
            unit = unit * 16 + static_cast<char32_t>(v);
            advance();
        }
        // \u escapes are UTF-16 units: a character beyond U+FFFF comes as a
        // surrogate pair. A surrogate without its partner becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            Cursor* cur = source_->top();
            const char* p = cur->position;
            if (ch_ == '\\' && !atIncludeEnd() && cur->end - p >= 5 && p[0] == 'u') {
                for (int i = 1; i <= 4; ++i) {
                    const int v = hexValue(static_cast<unsigned char>(p[i]));
                    if (v < 0) {
                        // Zero is no low surrogate, so the pair is refused, and the malformed
                        // escape gets its error when it is read in its turn.
                        low = 0;
                        break;
                    }
                    low = low * 16 + static_cast<char32_t>(v);
                }
            }
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cur->position = p + 5;
                advance();
                // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
                unit = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        appendUtf8(t.text, unit);
        return;
    }
    default: {
        std::string shown;
        appendUtf8(shown, c);
        error(String(translate("Unknown escape sequence \\%0.")).arg(shown).str().toUtf8());
        return;
    }
    }
    t.text += plain;
    advance();
}

// ---------------------------------------------------------------------------
// Acceptance
// ---------------------------------------------------------------------------
void Parser::start()
{
    if (started_)
        return;
    started_ = true;
    scan(*current_);
    scan(*lookahead_);
}

// Moves the lookahead into the current slot and scans the next token into the slot set free. The
// accepted token is not touched, so commas and colons can be dropped this way.
void Parser::readToken()
{
    std::swap(current_, lookahead_);
    scan(*lookahead_);
}

// The old accepted token's slot is reused for scanning, so its contents last only until the next
// token is accepted.
void Parser::takeCurrent()
{
    std::swap(accepted_, current_);
    readToken();
}

// Drops one comma behind a value inside a container. This is why [1,] closes normally, and since
// no comma is demanded, [1 2] reads as two elements. At the root a comma stays and is met as a
// token.
void Parser::afterValue()
{
    if (!containers_.empty() && currentSymbol() == Symbol::Comma)
        readToken();
}

bool Parser::accept(Symbol symbol)
{
    if (!started_)
        throw std::logic_error("Must call start() on the JSON parser");
    if (isOff() || currentSymbol() != symbol)
        return false;
    takeCurrent();
    return true;
}

// A scalar followed by a colon is a key and is refused here. A refusal consumes nothing, so
// callers such as acceptNumber() can try one symbol after another.
bool Parser::acceptScalar(Symbol symbol)
{
    if (!isScalar(symbol) || lookaheadSymbol() == Symbol::Colon || !accept(symbol))
        return false;
    valueDue_ = false;
    afterValue();
    return true;
}

bool Parser::acceptNumber()
{
    return acceptScalar(Symbol::IntegerLiteral) || acceptScalar(Symbol::DoubleLiteral);
}

bool Parser::acceptNull()
{
    return acceptScalar(Symbol::Null);
}

bool Parser::beginContainer(Symbol symbol, bool object)
{
    if (!started_)
        throw std::logic_error("Must call start() on the JSON parser");
    if (isOff() || currentSymbol() != symbol)
        return false;
    // Checked before the bracket is taken, so exactly maxDepth levels can be open. This also
    // bounds the recursion of skipValue().
    if (containers_.size() >= maxDepth) {
        error(String(translate("Objects and arrays nested deeper than %0 levels."))
                  .arg(static_cast<unsigned>(maxDepth))
                  .str()
                  .toUtf8(),
              locationOf(current_->span));
        return false;
    }
    takeCurrent();
    containers_.push_back(object);
    valueDue_ = false;
    return true;
}

bool Parser::acceptBeginObject()
{
    return beginContainer(Symbol::BeginObject, true);
}

bool Parser::acceptBeginArray()
{
    return beginContainer(Symbol::BeginArray, false);
}

bool Parser::acceptKey()
{
    if (!started_)
        throw std::logic_error("Must call start() on the JSON parser");
    const Symbol s = currentSymbol();
    // Keywords have symbols of their own, so true or null can be a key only in quotes.
    if (isOff() || (s != Symbol::StringLiteral && s != Symbol::Identifier) ||
        lookaheadSymbol() != Symbol::Colon)
        return false;
    takeCurrent();
    // Relabelled so that acceptedSymbol() tells a key from a string value; its text stays readable
    // while the colon is dropped.
    accepted_->symbol = static_cast<std::uint32_t>(Symbol::Key);
    readToken(); // the colon
    valueDue_ = true;
    return true;
}

bool Parser::acceptKey(std::string_view name)
{
    // The name is compared first, so a different key stays current and can be tried against
    // another name.
    return started_ && tokenText(*current_) == name && acceptKey();
}

// For an object or array only the opening bracket is accepted. The caller then reads the contents
// and closes it, as skipValue() does.
bool Parser::acceptValue()
{
    if (!started_)
        throw std::logic_error("Must call start() on the JSON parser");
    if (isOff() || lookaheadSymbol() == Symbol::Colon)
        return false;
    const Symbol s = currentSymbol();
    if (s == Symbol::BeginObject)
        return acceptBeginObject();
    if (s == Symbol::BeginArray)
        return acceptBeginArray();
    return acceptScalar(s);
}

bool Parser::closeContainer(bool object)
{
    // Reports success once the parser is off, so that a caller looping until the container closes
    // comes to an end. Such a caller has to check isOff() afterwards.
    if (isOff())
        return true;
    if (containers_.empty() || (containers_.back() != 0) != object) {
        error(object ? "endObject called when not within object scope"
                     : "endArray called when not within array scope",
              accepted_->span.first ? locationOf(accepted_->span) : currentLocation());
        return false;
    }
    const Symbol close = object ? Symbol::EndObject : Symbol::EndArray;
    // afterValue() has already taken one comma behind a value, so this covers cases such as [,]
    // and [1,,].
    const bool commaFirst = currentSymbol() == Symbol::Comma && lookaheadSymbol() == close;
    if (currentSymbol() != close && !commaFirst)
        return false;
    // In {a:} the brace is current while valueDue_ is still set from acceptKey().
    if (valueDue_) {
        // A key without its value.
        unexpected(currentSymbol(), *current_);
        return false;
    }
    if (commaFirst)
        readToken();
    takeCurrent();
    // Popped before afterValue(), so that a comma behind the bracket is judged by the enclosing
    // container; after the root closes it is not dropped.
    containers_.pop_back();
    afterValue();
    return true;
}

bool Parser::endArray()
{
    return closeContainer(false);
}

bool Parser::endObject()
{
    return closeContainer(true);
}

bool Parser::expectBeginObject()
{
    if (acceptBeginObject())
        return true;
    expected(Symbol::BeginObject, *current_);
    return false;
}

bool Parser::expectEndObject()
{
    if (endObject())
        return true;
    expected(Symbol::EndObject, *current_);
    return false;
}

bool Parser::expectEndArray()
{
    if (endArray())
        return true;
    expected(Symbol::EndArray, *current_);
    return false;
}

bool Parser::expectKey()
{
    if (acceptKey())
        return true;
    expected(Symbol::Key, *current_);
    return false;
}

bool Parser::expectNumber()
{
    if (acceptNumber())
        return true;
    expected(Symbol::NumericLiteral, *current_);
    return false;
}

bool Parser::expectValue()
{
    if (acceptValue())
        return true;
    expected(Symbol::Value, *current_);
    return false;
}

// False without consuming anything when no value starts here, which is also what ends the array
// loop below.
bool Parser::skipValue()
{
    if (!acceptValue())
        return false;
    switch (acceptedSymbol()) {
    case Symbol::BeginObject:
        while (acceptKey())
            skipValue();
        // The end counts as reached when the parser is off, so isOff() is needed to keep a failure
        // from passing as a skipped value.
        return expectEndObject() && !isOff();
    case Symbol::BeginArray:
        while (skipValue()) {
        }
        return expectEndArray() && !isOff();
    default:
        return true;
    }
}

bool Parser::next()
{
    start();
    if (isOff())
        return false;
    bool accepted;
    if (!containers_.empty()) {
        if (containers_.back()) {
            // While a value is due, another key is not tried: in {a: b: 1} the b stands before a
            // colon, is no value, and is reported as unexpected.
            accepted = valueDue_ ? acceptValue() : acceptKey();
            if (!accepted)
                accepted = endObject();
        } else {
            accepted = acceptValue() || endArray();
        }
    } else if (isEnd(*lookahead_)) {
        // At the root a scalar must be the last token of the input: 5 is read, but 5 6 is refused
        // at the 5.
        accepted = acceptValue();
    } else {
        accepted = acceptBeginObject() || acceptBeginArray();
    }
    // Accepting a token scans one further ahead, and that scan may have failed, so this is checked
    // even when accepted is true.
    if (isOff())
        return false;
    if (accepted)
        return true;
    if (!isEnd(*current_))
        unexpected(currentSymbol(), *current_);
    else if (!containers_.empty())
        error(containers_.back() ? tr("Unexpected end of input, expected }")
                                 : tr("Unexpected end of input, expected ]"));
    // Reached without an error when the input ends with no container open; that is the normal end
    // of the walk.
    return false;
}

} // namespace korr::parsers::lang_jsonx
