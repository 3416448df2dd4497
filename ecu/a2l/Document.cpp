/*
 * Finds a token's source location through its view position; a null token gives an empty Location.
 */
#include "ecu/a2l/Document.h"

namespace A2L {

Location Document::location(Token token) const
{
    LocationHint fresh;
    return location(token, fresh);
}

Location Document::location(Token token, LocationHint& hint) const
{
    if (!token)
        return Location();
    return sources_.locationAt(tokens_.viewPosition(token.index()), hint);
}

} // namespace A2L
