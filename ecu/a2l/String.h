#pragma once
// A string value of the A2L model (type code 0x0002), holding the decoded
// text. Reading takes one string token (another kind reports 1001 and leaves
// the value empty); the value is then the token's text. Writing passes a
// value that has a token (requoting the token when a program changed the
// text) and inserts a string token for a value made in memory. set() gives
// a value read from the text the new text in its token at once.
// Single-threaded.
#include "ecu/a2l/Terminal.h"

#include <string>
#include <string_view>

namespace A2L {

class String : public Terminal
{
public:
    static constexpr std::uint16_t kKind = 0x0002;

    explicit String(Object* parent) : Terminal(parent, kKind) {}

    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    std::string_view value() const { return text_.view(); }
    std::string_view text() const { return text_.view(); }
    void set(std::string_view text);

private:
    TerminalText text_;
};

} // namespace A2L
