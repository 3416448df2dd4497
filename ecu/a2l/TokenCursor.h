#pragma once
// The cursor through which A2L objects read themselves from the token list
// and write themselves back into it.
//
// Reading: every operation except isNumber() first skips trivia (whitespace,
// comments, include, include path, end of include). When the cursor has run
// past the last token the kind "end" stands for the missing token. Failed
// expectations report through the document's reporter (code 1001, recorded
// in lastCode; a wrong keyword 3005, not recorded) and leave the cursor where
// it was; with the default throwing reporter an error leaves by
// A2L::ReporterError. The cursor never recovers by itself.
//
// Writing: objects read from the text only move the cursor past their
// tokens; objects made in memory insert tokens before the current token
// (writeToken), each after a separator when the token before it is not
// whitespace: the line prefix (mode 0), one blank (mode 1) or nothing. The
// line prefix starts as the document's line break (the file's own, "\n" by
// default) with no indentation; every keyword level adds the indentation
// unit, two blanks. The names of the reading and writing operations that the
// keyword classes use (skipBlanks, atIdentifier, beginBlock, ...) stand
// beside the older ones they share code with.
// Lives for one parse or one write; not thread-safe.
#include "ecu/a2l/Document.h"
#include "ecu/a2l/Node.h"
#include "ecu/a2l/Report.h"
#include "ecu/a2l/Symbol.h"
#include "ecu/a2l/TokenList.h"

#include <string>
#include <string_view>

namespace A2L {

class Composite;
class TokenCursor;

// Children of a block read ahead on another thread from the token `at` on
// (see File::parse): the children's loop of a block that stands on `at`
// asks for them instead of reading them itself.
class ChildrenAhead
{
public:
    std::uint32_t at = TokenList::npos;
    // Moves the children read ahead into `owner` and the cursor past them;
    // false when they cannot be taken (the loop then reads on itself from
    // `at`, as without them). Asked once: `at` is cleared.
    virtual bool join(Composite& owner, TokenCursor& cursor) = 0;

protected:
    ~ChildrenAhead() = default;
};

// What a cursor that stops at its first report (stopAtReport) throws.
struct ReportStopped
{};

class TokenCursor
{
public:
    // A cursor over the document's list, standing on `start` (the head when
    // null and `atHead`).
    TokenCursor(Document& owner, Token start);
    explicit TokenCursor(Document& owner);

    Document& owner() const { return *owner_; }
    Token current() const { return current_; }
    void setCurrent(Token token) { current_ = token; }
    // The current kind; "end" when there is no current token.
    Symbol currentKind() const { return current_ ? current_.kind() : End; }
    [[gnu::always_inline]] void advance()
    {
        if (current_)
            current_ = current_.next();
    }

    int lastCode = 0;
    // Nesting of the recursive readers on this cursor (A2ML declarations and
    // values), bounded so that no file can exhaust the stack.
    int depth = 0;
    static constexpr int kMaxDepth = 64;
    // Children read ahead (null: none).
    ChildrenAhead* ahead = nullptr;
    // A reader whose work is kept only when it met no problem: the first
    // report throws ReportStopped instead of going to the reporter.
    bool stopAtReport = false;

    // --- Reading ---
    [[gnu::always_inline]] void skipTrivia()
    {
        if (!current_)
            return;
        const TokenList& list = owner_->tokens();
        const std::uint32_t i = list.skipTrivia(current_.index());
        current_ = i == TokenList::npos ? Token() : Token(&list, i);
    }
    // The current token when it is of `kind` (and the cursor moves on); a null
    // token otherwise, without a report.
    [[gnu::always_inline]] Token accept(Symbol kind)
    {
        skipTrivia();
        if (!current_ || current_.kind() != kind)
            return Token();
        const Token token = current_;
        current_ = current_.next();
        return token;
    }
    // As accept, but a different kind reports 1001 "Expected <kind>, got
    // symbol: <current kind>" and records it in lastCode.
    [[gnu::always_inline]] Token expect(Symbol kind)
    {
        skipTrivia();
        if (current_ && current_.kind() == kind) {
            const Token token = current_;
            current_ = current_.next();
            return token;
        }
        return expectFailed(kind);
    }
    // A decimal or hex literal; else reports 1001 "Expected number, got
    // symbol: <kind>".
    Token expectNumber();
    // The identifier `name`; another identifier reports 3005 with the name as
    // text (lastCode unchanged) and the cursor stays.
    Token expectKeyword(std::string_view name);
    // "/begin" then the keyword; returns the "/begin" token.
    Token expectBegin(std::string_view name);
    // "/end" then the keyword; returns the name token.
    Token expectEnd(std::string_view name);
    // The current identifier's text, or the identifier after a current
    // "/begin"; empty otherwise. The cursor does not move.
    std::string_view peekKeyword();
    bool isIdent();
    // Decimal or hex, without skipping trivia.
    bool isNumber() const;
    // Moves to the first "/end" followed by the identifier `name` (nesting is
    // not counted) and returns it; null when the list ends first.
    Token skipToEnd(std::string_view name);
    std::string currentText();
    // Location of the current token's view; empty when there is none.
    Location location();

    // Reports "symbol: <kind>, value: <text>" of the current token, at the
    // current token, at `at`, or `text` at the current token.
    void report(int code);
    void reportAt(Token at, int code);
    void reportText(int code, const std::string& text);

    // The reading operations by the names the keyword classes use.
    void skipBlanks() { skipTrivia(); }
    bool atIdentifier() { return isIdent(); }
    // A decimal or hex literal after blanks.
    bool atNumber()
    {
        skipTrivia();
        return isNumber();
    }
    bool atString()
    {
        skipTrivia();
        return currentKind() == StringLiteral;
    }
    // Index of the current keyword in a table sorted by byte value; -1 when
    // absent (or when there is no keyword).
    int findKeyword(const char* const* table, int count);
    void report(int code, const std::string& text) { reportText(code, text); }
    void reportAtToken(int code) { report(code); }

    // A handle on a token of the document's list.
    Token tokenAt(std::uint32_t index) const;

    // --- Writing ---
    // Inserts a token before the current one; the cursor stays on the current.
    Token insertBefore(Symbol kind, std::string text);
    // Inserts a token with its separator (see above), then makes `nextMode`
    // the separator mode of the next insert.
    Token insertToken(Symbol kind, std::string text, int nextMode);
    Token writeToken(Symbol kind, std::string text, int modeAfter)
    {
        return insertToken(kind, std::move(text), modeAfter);
    }

    // "/begin NAME" of a block, then one level deeper. A block read from the
    // text only moves the cursor past its "/begin" and name (one whose
    // "/begin" was missing leaves the cursor); a new one writes both and keeps
    // the "/begin" as its token.
    void beginBlock(Node& object, std::string_view name);
    // One level back, then "/end NAME": passed when they stand at the cursor,
    // else written. Returns the "/end" token (null when passed).
    Token endBlock(std::string_view name);
    // The keyword of an object outside "/begin", then one level deeper.
    void beginKeyword(Node& object, std::string_view name);
    void endKeyword() { unindent(); }
    // Passes a token of that kind at the cursor, or writes one.
    void expectOrWrite(Symbol kind);

    int separatorMode = 0;
    // The line break and the current indentation.
    std::string lineBreakIndent;
    std::string indentUnit = "  ";
    void indent() { lineBreakIndent += indentUnit; }
    // Shortens the indentation by one unit, never below the line break.
    void unindent();

private:
    // expect() when the current token is not of `kind` (or there is none).
    Token expectFailed(Symbol kind);
    std::string symbolText();
    void send(int code, const std::string& text, const Location& location);

    Document* owner_;
    Token current_;
};

// The cursor of the model's operations.
using Cursor = TokenCursor;

// Token helpers shared by the readers.
inline std::string tokenText(Token token)
{
    return token ? token.textString() : std::string();
}
inline bool tokenIsName(Token token, std::string_view name)
{
    return token && token.isName(name);
}
// Index of `name` in a table sorted by StringView order; -1 when absent.
int findName(const char* const* table, int count, std::string_view name);

} // namespace A2L
