#include "ecu/a2l/Document.h"

namespace A2L {

Location Document::location(Token token) const
{
    if (!token)
        return Location();
    return sources_.locationAt(tokens_.viewPosition(token.index()));
}

} // namespace A2L
