#pragma once
// The lexer state shared by all languages: the character being looked at, the
// token being built, pending includes and uniform error raising.
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/parsers/ParseSource.h"
#include "core/foundation/parsers/TokenTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korr::parsers {

struct Token
{
    std::uint32_t symbol = 0;
    SourceView span;
    // The token's own text where it differs from the source bytes (strings
    // with escapes resolved), UTF-8.
    std::string text;
    bool hasText = false;

    std::string_view textView() const { return hasText ? std::string_view(text) : span.view(); }
    // Keeps the text's storage for the next token.
    void reset(const char* at)
    {
        symbol = 0;
        span = SourceView(at, at);
        text.clear();
        hasText = false;
    }
};

class LexerBase
{
public:
    // Without a reporter the first error is thrown.
    explicit LexerBase(Source& source, Reporter* reporter = nullptr);
    LexerBase(const LexerBase&) = delete;
    LexerBase& operator=(const LexerBase&) = delete;
    virtual ~LexerBase() = default;

    Source& source() { return *source_; }
    const Source& source() const { return *source_; }
    Reporter* reporter() const { return reporter_; }
    // With throwing off and no reporter an error is only recorded.
    void setThrowing(bool on) { throwing_ = on; }
    bool throwing() const { return throwing_; }

    // Reads the next code point into ch() (0 at the end). A pending include is
    // opened first.
    void advance()
    {
        if (includePending_)
            openPendingInclude();
        if (source_->next()) {
            ch_ = source_->current();
        } else {
            ch_ = 0;
            eof_ = true;
        }
    }
    char32_t ch() const { return ch_; }
    bool atEnd() const { return eof_; }
    // Where ch() began.
    const char* charStart() const { return source_->charStart(); }
    // ch() is the mark the source delivers where an included text ended.
    bool atIncludeEnd() const
    {
        const Cursor* c = source_->top();
        return ch_ == 3 && c && c->atIncludeEnd();
    }

    Token& token() { return token_; }
    const Token& token() const { return token_; }
    // Starts the token at the current character.
    void beginToken() { token_.reset(charStart()); }
    // Extends the token over the character just read.
    void mark() { mark(token_); }
    void mark(Token& token) const;

    // The next advance() reads `path` (relative to the file being read) first;
    // at the end of the whole input the file is opened at once.
    void requestInclude(std::string path);

    // Error raising. Each records the error, switches the lexer off (no further
    // characters or tokens), passes the record to the reporter, or throws
    // when there is none.
    void error(const std::string& message);
    void error(const std::string& message, const Location& location);
    void raise(ParseError error);
    void includeError(ErrorCode code, const std::string& path);
    const ParseError& lastError() const { return lastError_; }
    bool isOff() const { return off_; }

    Location currentLocation() const;
    Location locationOf(const SourceView& view) const { return source_->locationOf(view); }
    // Byte offset of the view's start in its file.
    std::uint32_t offsetOf(const SourceView& view) const
    {
        // The common case: the token lies in the file being read.
        const Cursor* c = source_->top();
        if (c && view.first >= c->begin && view.first <= c->end)
            return static_cast<std::uint32_t>(view.first - c->begin);
        return offsetInOtherFile(view);
    }

protected:
    // Records the error and switches the lexer off; true when the caller has
    // to throw. An error raised while already off is dropped.
    bool record(ParseError error);

    // With ch() an ASCII character accepted by `keep`, moves over every
    // further byte `keep` accepts straight from the buffer, then reads the
    // next character. `keep` must refuse the bytes at which a caller needs to
    // stop; it may accept bytes of multi-byte sequences only when every stop
    // byte is ASCII.
    template <class Keep>
    void skipBytes(Keep keep)
    {
        Cursor* c = source_->top();
        const char* p = c->position;
        const char* e = c->end;
        while (p < e && keep(static_cast<unsigned char>(*p)))
            ++p;
        c->position = p;
        advance();
    }

    // Helpers of the C-like languages. take() adds the current character to
    // the token and reads the next.
    void take()
    {
        mark();
        advance();
    }
    // With ch() on the opening quote: the literal up to the same quote, with
    // the C escapes resolved into the token's text (a backslash before any
    // other character drops both). The end of the input ends it.
    void scanCString();
    // With ch() on the "/" or "*" after a "/": a comment to the end of the
    // line (the line break stays) or to the next "*/".
    void scanCComment();
    // The longest operator of `table` that starts at ch(), taken into the
    // token; otherwise the single character, as `undefinedSymbol`.
    void takeOperator(const TokenTable& table, std::uint32_t undefinedSymbol);

    // True when ch() and every byte after it can be read straight from the
    // buffer of the text being read: no include is pending and ch() is no
    // end-of-include mark or end of the input.
    bool bytesReadable() const
    {
        const Cursor* c = source_->top();
        return !eof_ && !includePending_ && !(ch_ == 3 && c->atIncludeEnd());
    }
    // Moves the reading position to `p` (a byte of the text being read) and
    // reads the character there.
    void resync(const char* p)
    {
        source_->top()->position = p;
        advance();
    }

    Source* source_;
    Reporter* reporter_;
    char32_t ch_ = 0;
    bool eof_ = false;
    Token token_;

private:
    void openPendingInclude();
    std::uint32_t offsetInOtherFile(const SourceView& view) const;

    bool throwing_ = true;
    bool off_ = false;
    bool includePending_ = false;
    std::string pendingInclude_;
    ParseError lastError_;
};

// The symbol errors of a language whose token enumeration is `Symbol`;
// `symbolName(Symbol)` gives the name of each.
template <class Symbol>
class Lexer : public LexerBase
{
public:
    using LexerBase::LexerBase;

    void unexpected(Symbol symbol, const Token& token)
    {
        const std::string text(token.textView());
        std::string message = "Unexpected symbol: ";
        message += symbolName(symbol);
        message += " \"" + text + "\".";
        if (record({ErrorCode::UnexpectedSymbol, tokenLocation(token), message}))
            throw UnexpectedSymbolError<Symbol>(lastError(), symbol, text);
    }

    void expected(Symbol expectedSymbol, const Token& token)
    {
        const std::string text(token.textView());
        const auto symbol = static_cast<Symbol>(token.symbol);
        std::string message;
        if (!text.empty()) {
            message = "Unexpected symbol: ";
            message += symbolName(symbol);
            message += " \"" + text + "\". Expected ";
        } else {
            message = "Expected ";
        }
        message += symbolName(expectedSymbol);
        if (record({ErrorCode::UnexpectedSymbol, tokenLocation(token), message}))
            throw ExpectedSymbolError<Symbol>(lastError(), expectedSymbol, symbol, text);
    }

private:
    Location tokenLocation(const Token& token) const
    {
        return token.span.first ? locationOf(token.span) : currentLocation();
    }
};

} // namespace korr::parsers
