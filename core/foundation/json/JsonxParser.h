#pragma once
// The extended JSON of hand-edited data: comments (#, // and /* */), strings
// in double quotes, apostrophes or backquotes (the last may span lines), bare
// identifiers as keys and values, numbers with 0x, 0b and 0o prefixes, and
// optional or trailing commas. A pull parser walks a document token by token,
// either generically (next) or grammar-style (expectKey, acceptKey(name) ...).
#include "core/foundation/parsers/LexerBase.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korr::parsers::lang_jsonx {

enum class Symbol : std::uint32_t
{
    Undefined, // an unrecognised character; with an empty span, the end of input
    EndInclude,
    Comment,
    IntegerLiteral,
    DoubleLiteral,
    StringLiteral,
    Identifier,
    OPERATOR_MIN,
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Comma,
    Colon,
    OPERATOR_MAX,
    KEYWORD_MIN,
    True,
    False,
    Null,
    KEYWORD_MAX,
    Key, // a string or identifier accepted as a key
    NumericLiteral,
    StringLiteralOrNumber,
    ObjectOrArray,
    Value,
    LAST
};

const char* symbolName(Symbol symbol);

class Parser : public Lexer<Symbol>
{
public:
    // Objects and arrays nest at most this deep; one more is an error.
    static constexpr std::size_t maxDepth = 512;

    explicit Parser(Source& source, Reporter* reporter = nullptr);

    // Reads the current and the look-ahead token; once only.
    void start();

    // Acceptance: on success the current token becomes the accepted token and
    // the next one is read. Inside a container a comma after an accepted value
    // or closing bracket is consumed.
    bool accept(Symbol symbol);
    bool acceptScalar(Symbol symbol);
    bool acceptNumber();
    bool acceptNull();
    bool acceptBeginObject();
    bool acceptBeginArray();
    bool acceptKey();
    bool acceptKey(std::string_view name);
    bool acceptValue();
    bool endArray();
    bool endObject();

    // Accept, or raise an expected-symbol error.
    bool expectBeginObject();
    bool expectEndObject();
    bool expectEndArray();
    bool expectKey();
    bool expectNumber();
    bool expectValue();
    bool skipValue();

    // Accepts the next structural token (a key, a value, an opening or closing
    // bracket). False at the end of the input or after an error.
    bool next();

    const Token& acceptedToken() const { return *accepted_; }
    Token& acceptedToken() { return *accepted_; }
    Symbol acceptedSymbol() const { return static_cast<Symbol>(accepted_->symbol); }
    const Token& currentToken() const { return *current_; }
    Symbol currentSymbol() const { return static_cast<Symbol>(current_->symbol); }
    Symbol lookaheadSymbol() const { return static_cast<Symbol>(lookahead_->symbol); }
    std::string_view tokenText(const Token& token) const { return token.textView(); }
    std::uint32_t tokenOffset(const Token& token) const { return offsetOf(token.span); }
    // Open objects and arrays.
    std::size_t depth() const { return containers_.size(); }

    // True when `text` can stand as a bare key: a letter, "_" or "$", then
    // letters, digits, "_", "$", "-" or ".".
    static bool isBareIdentifier(std::string_view text);

    // The token rules on plain bytes, for readers that go straight over a
    // buffer. `start` is the first byte of a number ("+", "-" or a digit) or
    // of an identifier (a letter, "_" or "$"); the result is the end of the
    // token, and `symbol` the number's kind.
    static const char* numberEnd(const char* start, const char* end, Symbol& symbol);
    static const char* identifierEnd(const char* start, const char* end);

private:
    void scan(Token& token);
    bool scanBytes(Token& token);
    void scanString(Token& token);
    void continueString(Token& token, char32_t quote);
    void scanEscape(Token& token);
    void scanNumber(Token& token, const char* start);
    void scanIdentifier(Token& token, const char* start);
    void skipLineComment();
    void skipBlockComment();

    void readToken();
    void takeCurrent();
    void afterValue();
    bool isEnd(const Token& token) const { return token.symbol == 0 && token.span.empty(); }
    bool closeContainer(bool object);
    bool beginContainer(Symbol symbol, bool object);

    // The accepted, current and look-ahead tokens take turns in three slots,
    // so moving on never copies a token's text.
    Token slots_[3];
    Token* accepted_ = &slots_[0];
    Token* current_ = &slots_[1];
    Token* lookahead_ = &slots_[2];
    std::vector<std::uint8_t> containers_; // 1 = object, 0 = array
    bool valueDue_ = false;
    bool started_ = false;
};

} // namespace korr::parsers::lang_jsonx
