#pragma once
// The base of the A2L records without a keyword of their own (the value
// pairs and triples of conversion tables, the criteria of forbidden variant
// combinations): a fixed group of values inside their parent's parameters.
// A record reads its values in order and keeps no token of its own; a new
// one writes its first value after a blank behind the preceding token and
// the others on new lines. Single-threaded.
#include "ecu/a2l/KeywordInfo.h"

namespace A2L {

class Struct : public Composite
{
public:
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

protected:
    Struct(Object* parent, std::uint16_t kind) : Composite(parent, kind) {}
};

} // namespace A2L
