/*
 * Maintains the token span, the pending include and the error state that the language lexers
 * share, and scans strings, comments and operators for the C-like ones. Characters arrive through
 * advance(), which opens a requested include before it reads on. Errors go through record(), which
 * keeps the first one, finishes the source and sets eof_. Scanning loops therefore have to test
 * eof_, since after an error that is not thrown this is what stops them.
 */
#include "core/foundation/parsers/LexerBase.h"

namespace korr::parsers {

LexerBase::LexerBase(Source& source, Reporter* reporter) : source_(&source), reporter_(reporter)
{
    // No character is read yet, so ch_ stays 0 until the first advance().
    token_.reset(source.charStart());
}

void LexerBase::mark(Token& token) const
{
    // A token never reaches into another file: an included text that ends
    // inside a token leaves the span where it was.
    const Cursor* c = source_->top();
    if (!c)
        return;
    const char* after = c->position;
    if (token.span.first >= c->begin && token.span.first <= c->end && after >= token.span.first)
        token.span.last = after;
}

void LexerBase::requestInclude(std::string path)
{
    if (off_)
        return;
    pendingInclude_ = std::move(path);
    includePending_ = true;
    // Nothing advances past the end of the input, so the file is read now.
    if (eof_) {
        // advance() sets eof_ but does not clear it, so it is cleared here before reading the new
        // text.
        eof_ = false;
        advance();
    }
}

void LexerBase::openPendingInclude()
{
    includePending_ = false;
    const std::string path = std::move(pendingInclude_);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    pendingInclude_.clear();
    // Taken before includeRelative() can change which text is being read, so the error points at
    // the include.
    const Location at = source_->includeLocation();
    const ErrorCode code = source_->includeRelative(path);
    token_.reset(source_->charStart());
    if (code == ErrorCode::None)
        return;
    std::string message = "including file: \"" + path + "\"";
    if (!source_->refusal().empty())
        message += ": " + translate(String::fromUtf8(source_->refusal())).toUtf8();
    if (record({code, at, message}))
        throw IncludeError(lastError(), path);
}

Location LexerBase::currentLocation() const
{
    return source_->locationOf(source_->charStart());
}

std::uint32_t LexerBase::offsetInOtherFile(const SourceView& view) const
{
    if (const SourceFile* f = source_->files()->findContaining(view.first))
        return static_cast<std::uint32_t>(view.first - f->begin());
    // A view outside the known files also gives 0, which a caller cannot tell from the start of a
    // file.
    return 0;
}

bool LexerBase::record(ParseError error)
{
    // Later errors are dropped and not thrown, so the first cause is kept.
    if (off_)
        return false;
    lastError_ = std::move(error);
    off_ = true;
    includePending_ = false;
    pendingInclude_.clear();
    source_->finish();
    ch_ = 0;
    eof_ = true;
    // A reporter takes precedence over throwing_. It is called after the state has been switched
    // off, so it already sees the lexer at its end.
    if (reporter_) {
        reporter_->report(lastError_);
        return false;
    }
    return throwing_;
}

void LexerBase::error(const std::string& message)
{
    error(message, currentLocation());
}

void LexerBase::error(const std::string& message, const Location& location)
{
    if (record({ErrorCode::Syntax, location, message}))
        throw SyntaxError(lastError());
}

void LexerBase::raise(ParseError error)
{
    // Copied first because the error is moved into record().
    const ErrorCode code = error.code;
    if (!record(std::move(error)))
        return;
    if (code == ErrorCode::Syntax)
        throw SyntaxError(lastError());
    if (code == ErrorCode::IllegalIdentifier)
        throw IllegalIdentifierError(lastError().message, lastError().location);
    throw ErrorException(lastError());
}

void LexerBase::includeError(ErrorCode code, const std::string& path)
{
    if (record({code, currentLocation(), "including file: \"" + path + "\""}))
        throw IncludeError(lastError(), path);
}

} // namespace korr::parsers

namespace korr::parsers {

void LexerBase::scanCString()
{
    const char32_t quote = ch_;
    // Set before any text is collected, so that an empty literal reads as empty text and not as
    // its two quotes.
    token_.hasText = true;
    take();
    for (;;) {
        if (eof_)
            return;
        if (ch_ == quote) {
            take();
            return;
        }
        if (ch_ != '\\') {
            appendUtf8(token_.text, ch_);
            take();
            continue;
        }
        // The backslash and the character after it are handled together, so an escaped quote does
        // not end the literal.
        take();
        if (eof_)
            return;
        // Any other escaped character is dropped with its backslash.
        if (const int value = cEscapeValue(ch_); value >= 0)
            token_.text += static_cast<char>(value);
        take();
    }
}

void LexerBase::scanCComment()
{
    if (ch_ == '/') {
        while (!eof_ && !isLineBreak(ch_) && !atIncludeEnd())
            take();
        return;
    }
    take(); // the '*'
    for (;;) {
        // The mark of an ended include stays in ch_ for the next scan, so an open comment does not
        // run on into the including file.
        if (eof_ || atIncludeEnd())
            return;
        if (ch_ == '*') {
            take();
            if (ch_ == '/') {
                take();
                return;
            }
            continue;
        }
        take();
    }
}

void LexerBase::takeOperator(const TokenTable& table, std::uint32_t undefinedSymbol)
{
    const Cursor* c = source_->top();
    // The match looks at the bytes of the current text only, so an operator cannot be joined
    // across the end of an include.
    const auto [op, length] = table.longest(charStart(), c->end);
    if (!op) {
        token_.symbol = undefinedSymbol;
        // Takes one character even without a match, so a caller that repeats its scan moves
        // forward.
        take();
        return;
    }
    token_.symbol = op;
    // Counts one character for each byte of the match, which holds for ASCII operators.
    for (std::size_t i = 0; i < length; ++i)
        take();
}

} // namespace korr::parsers
