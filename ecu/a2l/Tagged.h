#pragma once
// The base of the A2L keywords outside "/begin" (a keyword followed by its
// fixed parameters, such as "ASAP2_VERSION 1 71"), and Flag, the keywords
// without parameters (READ_ONLY, ...). Reading takes the keyword (its token)
// and the parameters, a repeated last one while the next token is of its
// kind; writing passes what was read and inserts the keyword and the
// parameters of a node made in memory, the first on the keyword line or the
// next as the class says. Single-threaded.
#include "ecu/a2l/KeywordInfo.h"

namespace A2L {

class Tagged : public Composite
{
public:
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

protected:
    Tagged(Object* parent, std::uint16_t kind) : Composite(parent, kind) {}
};

class Flag : public Tagged
{
public:
    Object* child(int) const override { return nullptr; }

protected:
    Flag(Object* parent, std::uint16_t kind) : Tagged(parent, kind) {}
};

} // namespace A2L
