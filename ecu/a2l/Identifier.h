#pragma once
// An identifier parameter of the A2L model (kind 0x0001). Reading takes one
// identifier token and keeps it; writing moves past the kept token (renaming
// it when the text changed) or inserts a new identifier token, which the
// object then keeps. set() checks a name made by program with the lexer and
// raises A2L::IllegalIdentifierError (3011) for anything that is not one
// identifier. Single-threaded.
#include "ecu/a2l/Terminal.h"

#include <string>

namespace A2L {

class Identifier : public Terminal
{
public:
    static constexpr std::uint16_t kKind = 0x0001;

    explicit Identifier(Object* parent) : Terminal(parent, kKind) {}

    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    const std::string& text() const { return text_; }
    // A name set by program; must lex as exactly one identifier.
    void set(const std::string& name);

private:
    std::string text_;
};

// True when `name` lexes in A2L mode as one identifier and nothing else, with
// no report.
bool isValidIdentifier(const std::string& name);

} // namespace A2L
