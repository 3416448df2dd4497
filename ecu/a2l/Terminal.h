#pragma once
// The base of the A2L model's leaf values (identifiers, strings, numbers,
// enumeration values): they have no children; reading and writing belong to
// each kind. Single-threaded.
#include "ecu/a2l/Object.h"

namespace A2L {

class Terminal : public Object
{
public:
    using Object::Object;
    Object* child(int) const override { return nullptr; }
};

} // namespace A2L
