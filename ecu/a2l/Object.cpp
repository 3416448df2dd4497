#include "ecu/a2l/Object.h"

namespace A2L {

void Object::attach(Token first)
{
    token = first;
    sourceText = first ? first.view().first() : nullptr;
}

} // namespace A2L
