#pragma once
// A string parameter of the A2L model (kind 0x0002), holding the decoded text.
// Reading takes one string token and keeps it; writing moves past the kept
// token (requoting it when the text changed) or inserts a new string token,
// which the object then keeps. Single-threaded.
#include "ecu/a2l/Terminal.h"

#include <string>

namespace A2L {

class String : public Terminal
{
public:
    static constexpr std::uint16_t kKind = 0x0002;

    explicit String(Object* parent) : Terminal(parent, kKind) {}

    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    const std::string& text() const { return text_; }
    void set(const std::string& text) { text_ = text; }

private:
    std::string text_;
};

} // namespace A2L
