#pragma once
// The base of the A2L tagged keywords (a keyword without "/begin", followed by
// its parameters, such as "ASAP2_VERSION 1 71"). parse reads the keyword and
// the parameters; write keeps the keyword read from the file (rewriting only
// changed parameters) or inserts the keyword and its parameters. child()
// answers the parameters at 0, 1, .... Single-threaded.
#include "ecu/a2l/Object.h"

#include <vector>

namespace A2L {

class Tagged : public Object
{
public:
    Tagged(Object* parent, std::uint16_t kind) : Object(parent, kind) {}

    const char* keyword() const;

    Object* child(int index) const override;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

protected:
    std::vector<Object*> parameters;
};

} // namespace A2L
