#pragma once
// An identifier value of the A2L model (type code 0x0001).
//
// Reading takes one identifier token (another kind reports 1001 and leaves
// the value empty); the value is then the token's text. Writing passes a
// value that has a token (giving the token the value's text when a program
// changed it) and inserts an identifier token for a value made in memory;
// a new value that is empty raises A2L::IllegalIdentifierError.
//
// set() checks a name with a lexer run: it must be exactly one identifier
// and nothing else, else A2L::IllegalIdentifierError (3011,
// "A2L::IllegalIdentifier: \"<name>\""); a valid name replaces the value and,
// for a value read from the text, its token's text at once. Single-threaded.
#include "ecu/a2l/Terminal.h"

#include <string>
#include <string_view>

namespace A2L {

class Identifier : public Terminal
{
public:
    static constexpr std::uint16_t kKind = 0x0001;

    explicit Identifier(Object* parent) : Terminal(parent, kKind) {}

    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    std::string_view value() const { return text_.view(); }
    std::string_view text() const { return text_.view(); }
    bool empty() const { return text_.view().empty(); }
    // A name set by program; must lex as exactly one identifier.
    void set(std::string_view name);
    // Stores a text without checking it; the token is updated when written.
    void assign(std::string_view text) { text_.own(text); }

private:
    TerminalText text_;
};

// True when `name` lexes in A2L mode as one identifier and nothing else, with
// no report.
bool isValidIdentifier(std::string_view name);

} // namespace A2L
