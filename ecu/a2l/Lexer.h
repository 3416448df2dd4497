#pragma once
// The A2L lexer: splits the text of the sources on an InputStack into tokens
// that together keep every character. It reads one token ahead: after
// construction the first token is current; next() moves it into the
// previous-token fields and reads the following one.
//
// Modes: A2l, and A2ml inside /begin A2ML only. In A2L mode strings
// know the escapes \" \' \\ \n \r \t (other escaped characters are dropped)
// and a doubled quote stays in the string; identifiers follow the name,
// ".part" and "[index]" grammar and must end at whitespace. In A2ML mode
// strings have no escapes and identifiers are runs of letters, digits and "_".
//
// After "/include" the next token is the include path (quoted or bare); the
// file it names opens before the following token, its tokens come next and an
// "end_include" token marks the return to the including file (none when the
// including file ends there). An include already open on the stack, more than
// InputStack::kMaxIncludeDepth nested includes or more than kMaxIncludes in
// all are refused with code 1000.
//
// Problems: 1000 (syntax), 1001 (unexpected symbol), 3011 (illegal
// identifier), 3000/3001 (include cannot be opened or read). With a reporter
// each is reported at the current character and the input is abandoned (the
// lexer ends within one token); without one the matching A2L::Error is raised.
// A zero byte or any other character outside the grammar is a token of kind
// 0 ("undefined") and stays in the list. Lives for one parse; not thread-safe.
#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Report.h"
#include "ecu/a2l/StringView.h"
#include "ecu/a2l/Symbol.h"

#include <string>

namespace A2L {

class Reporter;
class TokenList;

// The value of a string's text between its quotes: with `escapes` (A2L mode)
// the escapes \" \' \\ \n \r \t are replaced and other escaped characters
// dropped; either way each malformed UTF-8 sequence, encoded surrogate or code
// point beyond U+10FFFF becomes U+FFFD. Returns true when the value differs
// from the text.
bool decodeStringText(std::string_view raw, bool escapes, std::string& value);

class Lexer
{
public:
    static constexpr int kMaxIdent = 1024;
    static constexpr int kMaxPartialIdent = 128;

    enum class Mode
    {
        A2l = 0,
        A2ml = 1,
    };

    // One token as read: its whole text (raw) and its view. The view of a
    // string is its text between the quotes, of "/begin" the word without
    // the slash; comments have an unplaced (null) view.
    struct Lexeme
    {
        Symbol kind = Undefined;
        const Source* source = nullptr;
        const char* rawBegin = nullptr;
        const char* rawEnd = nullptr;
        const char* viewBegin = nullptr;
        const char* viewEnd = nullptr;
        // The decoded value of a string when it differs from the view.
        std::string value;
        bool hasValue = false;
        // A string read with escapes (A2L mode).
        bool escapes = true;

        StringView view() const
        {
            return viewBegin ? StringView(viewBegin, viewEnd) : StringView();
        }
        // The value when decoded, else the view's bytes.
        std::string_view text() const { return hasValue ? std::string_view(value) : view().sv(); }
    };

    // Reads the first token unless the input is already exhausted.
    Lexer(InputStack& input, Mode mode = Mode::A2l, Reporter* reporter = nullptr);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Current token into previous, then reads the following one. False when
    // no token could be read (end of input, or the lexer stopped).
    bool next();
    // The fast way through a run of tokens that cannot fail (whitespace,
    // names of parts joined by dots that end at whitespace, numbers, strings
    // with nothing to decode, punctuation) in A2L mode: when the current
    // token is one, appends it and each such token after it to `tokens` but
    // the last, which becomes the current one. With `blockRoom` above 0 the
    // run also takes whole blocks of such tokens, "/begin NAME" (one
    // whitespace token before the name may stand; not A2ML) up to its
    // "/end NAME", nested at most `blockRoom` levels, as TokenListBuilder
    // would check them; a block that does not end so (another token in it,
    // a name that does not match, the input ending first) is left to the
    // builder from its "/begin" on. An "/end" outside the run's blocks ends
    // the run and is the current token. The next() that follows reads on
    // from there, so tokens, reports and their places come out as they do
    // token by token. Does nothing in any other state.
    // With `stopAt`, a "/begin" that starts there ends the run outside its
    // blocks and becomes the current token.
    void takePlainRun(TokenList& tokens, int blockRoom = 0, const char* stopAt = nullptr);
    // Reads on from `p` in the top source (after tokens read elsewhere): the
    // token there becomes the current one.
    void restartAt(const char* p);
    // Whether the input is the main source alone, with no include pending.
    bool inMainSource() const
    {
        return input_.frames().size() == 1 && !includePathFlag_ && !hasPendingInclude_;
    }
    // True when the last read found no token.
    bool atEnd() const { return atEnd_; }
    bool ok() const { return ok_; }

    const Lexeme& current() const { return *current_; }
    const Lexeme& previous() const { return *previous_; }
    Symbol kind() const { return current_->kind; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    Reporter* reporter() const { return reporter_; }
    // A problem (or an include to open) throws Stopped before anything is
    // reported or its place looked up: for a lexer on a second thread, which
    // must leave the sources and their line index alone.
    struct Stopped
    {};
    bool stopAtProblem = false;
    void setReporter(Reporter* reporter) { reporter_ = reporter; }

    // Where the next unread character stands (the place of lexer messages).
    Location currentLocation() const;

    // Reports code 1000 with `text` (or raises A2L::SyntaxError), then
    // abandons the input.
    void syntaxError(const std::string& text);
    // The current token is not the expected kind: stops the lexer and
    // reports 1001 (or raises A2L::UnexpectedSymbolError).
    void unexpectedSymbol(Symbol expected);

private:
    bool lex();
    // Empties the current token's record.
    void clearCurrent();
    void lexWhitespace(const char* p, const char* end);
    void lexSlash(const char* p, const char* end);
    void lexString(const char* p, const char* end, bool escapes);
    void lexIdentifier(const char* p, const char* end);
    void lexNumber(const char* p, const char* end);
    void lexOther(const char* p, const char* end);
    void lexIncludePath(const char* p, const char* end);
    bool openPendingInclude();
    void illegalIdentifier(const char* at, const std::string& reason);
    void includeError(int code, const std::string& path);
    void abandon();
    void setToken(Symbol kind, const char* rawBegin, const char* rawEnd);
    const char* cursor() const;

    InputStack& input_;
    Mode mode_;
    Reporter* reporter_;
    // The two token records, swapped as the lexer moves on.
    Lexeme lexemes_[2];
    Lexeme* current_ = &lexemes_[0];
    Lexeme* previous_ = &lexemes_[1];
    bool ok_ = true;
    bool atEnd_ = false;
    bool includePathFlag_ = false;
    bool hasPendingInclude_ = false;
    std::string pendingInclude_;
};

} // namespace A2L
