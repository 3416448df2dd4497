#include "ecu/a2l/Object.h"

#include "ecu/a2l/Document.h"

namespace A2L {

Document* Object::ownerDocument() const
{
    const Object* p = parent();
    return p ? p->ownerDocument() : nullptr;
}

Token Object::token() const
{
    const std::uint32_t index = tokenIndex();
    if (index == kNoToken)
        return Token();
    const Document* d = ownerDocument();
    return d ? Token(&d->tokens(), index) : Token();
}

const char* Object::sourcePosition() const
{
    const Token t = token();
    return t ? t.view().first() : nullptr;
}

Location Object::location() const
{
    LocationHint fresh;
    return location(fresh);
}

Location Object::location(LocationHint& hint) const
{
    const Document* d = ownerDocument();
    return d ? d->location(token(), hint) : Location();
}

} // namespace A2L
