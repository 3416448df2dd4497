/*
 * Moves one position through a document's token list, both to read it and to write into it. The
 * reading methods step over trivia, and a failed expectation sends a report and gives a null
 * token, so callers test the result and go on. Writing passes the tokens that exist and inserts
 * missing ones before the current token, which puts new text in place among the old. separatorMode
 * and lineBreakIndent carry the spacing from one insertion to the next, so the order of calls
 * shapes the layout.
 */
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

TokenCursor::TokenCursor(Document& owner, Token start)
    : lineBreakIndent(owner.lineBreak()), owner_(&owner), current_(start)
{}

TokenCursor::TokenCursor(Document& owner) : TokenCursor(owner, owner.tokens().head()) {}

// Expecting End behind the last token therefore gives a null token with no report.
Token TokenCursor::expectFailed(Symbol kind)
{
    // Past the last token the kind "end" stands for the missing one.
    if (currentKind() == kind)
        return Token();
    // Set before reporting, because reportText throws when stopAtReport is on and the code would
    // otherwise be lost.
    lastCode = 1001;
    reportText(1001, std::string("Expected ") + to_string(kind) +
                         ", got symbol: " + to_string(currentKind()));
    return Token();
}

Token TokenCursor::expectNumber()
{
    skipTrivia();
    if (Token t = accept(Decimal))
        return t;
    if (Token t = accept(Hex))
        return t;
    lastCode = 1001;
    reportText(1001, std::string("Expected number, got symbol: ") + to_string(currentKind()));
    return Token();
}

Token TokenCursor::expectKeyword(std::string_view name)
{
    skipTrivia();
    // Other kinds are left to expect, so 3005 is kept for an identifier with the wrong name.
    if (currentKind() != Ident)
        return expect(Ident);
    if (current_.isName(name)) {
        const Token token = current_;
        advance();
        return token;
    }
    // The cursor stays on the wrong name, so the caller can still look at it.
    reportText(3005, std::string(name));
    return Token();
}

Token TokenCursor::expectBegin(std::string_view name)
{
    const Token begin = expect(Begin);
    expectKeyword(name);
    return begin;
}

// The result is the token of the name, whereas expectBegin gives that of "/begin".
Token TokenCursor::expectEnd(std::string_view name)
{
    expect(End);
    return expectKeyword(name);
}

std::string_view TokenCursor::peekKeyword()
{
    skipTrivia();
    if (!current_)
        return {};
    if (current_.kind() == Ident)
        return current_.text();
    if (current_.kind() != Begin)
        return {};
    // A local token looks ahead, so the cursor stays on the begin token and the block can still be
    // read from its start.
    Token t = current_.next();
    while (t && isTrivia(t.kind()))
        t = t.next();
    if (t && t.kind() == Ident)
        return t.text();
    return {};
}

bool TokenCursor::isIdent()
{
    skipTrivia();
    return currentKind() == Ident;
}

// Unlike isIdent this skips no trivia, so a cursor standing on whitespace or a comment gives
// false.
bool TokenCursor::isNumber() const
{
    const Symbol kind = currentKind();
    return kind == Decimal || kind == Hex;
}

// Stops on the "/end" token itself, not behind it, so expectEnd can still read it. An "/end" with
// another name is passed over; without a match the cursor runs past the last token and the result
// is null.
Token TokenCursor::skipToEnd(std::string_view name)
{
    const TokenList& list = owner_->tokens();
    while (current_) {
        if (current_.kind() == End) {
            std::uint32_t i = list.next(current_.index());
            while (i != TokenList::npos && isTrivia(list.kind(i)))
                i = list.next(i);
            if (i != TokenList::npos && list.kind(i) == Ident && list.text(i) == name)
                return current_;
        }
        advance();
    }
    return Token();
}

std::string TokenCursor::currentText()
{
    skipTrivia();
    return tokenText(current_);
}

Location TokenCursor::location()
{
    skipTrivia();
    return owner_->location(current_);
}

std::string TokenCursor::symbolText()
{
    skipTrivia();
    return std::string("symbol: ") + to_string(currentKind()) + ", value: " + tokenText(current_);
}

void TokenCursor::send(int code, const std::string& text, const Location& location)
{
    if (Reporter* reporter = owner_->reporter())
        reporter->report(Report(text, code, location));
}

void TokenCursor::report(int code)
{
    // Throwing first means that no text is built and no reporter is called.
    if (stopAtReport)
        throw ReportStopped();
    const std::string text = symbolText();
    send(code, text, location());
}

// The text describes the current token, while the location is that of the given one.
void TokenCursor::reportAt(Token at, int code)
{
    if (stopAtReport)
        throw ReportStopped();
    const std::string text = symbolText();
    send(code, text, owner_->location(at));
}

void TokenCursor::reportText(int code, const std::string& text)
{
    if (stopAtReport)
        throw ReportStopped();
    send(code, text, location());
}

Token TokenCursor::insertBefore(Symbol kind, std::string text)
{
    return owner_->tokens().insertBefore(current_, kind, std::move(text));
}

Token TokenCursor::insertToken(Symbol kind, std::string text, int nextMode)
{
    TokenList& list = owner_->tokens();
    // With no current token the new one goes to the end of the list, so the tail is what precedes
    // it.
    const Token before = current_ ? current_.prev() : list.tail();
    // Whitespace already in front is enough. Otherwise mode 0 adds a line break with indentation,
    // mode 1 a blank, and other modes nothing.
    if (before && before.kind() != Whitespace) {
        if (separatorMode == 0)
            insertBefore(Whitespace, lineBreakIndent);
        else if (separatorMode == 1)
            insertBefore(Whitespace, " ");
    }
    separatorMode = nextMode;
    return insertBefore(kind, std::move(text));
}

int TokenCursor::findKeyword(const char* const* table, int count)
{
    const std::string_view name = peekKeyword();
    return name.empty() ? -1 : findName(table, count, name);
}

Token TokenCursor::tokenAt(std::uint32_t index) const
{
    return index == TokenList::npos ? Token() : Token(&owner_->tokens(), index);
}

// A node with a token is passed, a new one gets "/begin" and its name inserted, and one that was
// read without a token changes no tokens.
void TokenCursor::beginBlock(Node& object, std::string_view name)
{
    if (object.hasToken()) {
        current_ = tokenAt(object.tokenIndex()).next();
        skipTrivia();
        if (current_ && current_.kind() == Ident && current_.text() == name)
            advance();
    } else if (!object.wasRead()) {
        const Token begin = insertToken(Begin, "/begin", 0);
        object.attach(begin);
        // Overrides the mode 0 set by the insertion above, so the name stays on the line of
        // "/begin".
        separatorMode = 1;
        insertToken(Ident, std::string(name), 0);
    }
    separatorMode = 0;
    indent();
}

// A null result means the "/end" was already there and has been passed; otherwise the inserted one
// is returned.
Token TokenCursor::endBlock(std::string_view name)
{
    // Done first, so that an inserted "/end" gets the outer indentation again.
    unindent();
    const Token saved = current_;
    skipTrivia();
    if (current_ && current_.kind() == End) {
        Token t = current_.next();
        while (t && isTrivia(t.kind()))
            t = t.next();
        if (t && t.kind() == Ident && t.text() == name) {
            current_ = t.next();
            separatorMode = 0;
            return Token();
        }
    }
    // Goes back over the skipped trivia, so the new "/end" is inserted in front of it.
    current_ = saved;
    const Token end = insertToken(End, "/end", 1);
    insertToken(Ident, std::string(name), 0);
    return end;
}

void TokenCursor::beginKeyword(Node& object, std::string_view name)
{
    if (object.hasToken())
        current_ = tokenAt(object.tokenIndex()).next();
    else if (!object.wasRead())
        object.attach(insertToken(Ident, std::string(name), 0));
    separatorMode = 0;
    indent();
}

void TokenCursor::expectOrWrite(Symbol kind)
{
    skipTrivia();
    if (current_ && current_.kind() == kind) {
        advance();
        return;
    }
    insertToken(kind, std::string(), 0);
}

void TokenCursor::unindent()
{
    const std::size_t floor = owner_->lineBreak().size() ? owner_->lineBreak().size() : 1;
    std::size_t size = lineBreakIndent.size();
    // The line break itself is never cut off. With a break of 1 character and a unit of 2, length
    // 5 becomes 3, while length 2 is below 1 + 2 and becomes 1.
    size = size >= floor + indentUnit.size() ? size - indentUnit.size() : floor;
    // Only shrinks: resizing an empty string up to the floor of 1 would add a zero byte.
    if (size < lineBreakIndent.size())
        lineBreakIndent.resize(size);
}

// Binary search, so the table must be sorted in the order of StringView::compare. With count 4 the
// first probe is entry 1; if that is smaller than the name, lo becomes 2 and entry 2 is next. A
// count of 0 gives -1 at once.
int findName(const char* const* table, int count, std::string_view name)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = StringView::compare(table[mid], name);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

} // namespace A2L
