#include "ecu/a2l/MODULE.h"
#include "ecu/a2l/PROJECT.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

PROJECT::PROJECT(Object* parent)
    : Block(parent, kKind), Name(this), LongIdentifier(this), header(this), modules(this)
{
    Name.separatorAfter = 1;
    parameters = {&Name, &LongIdentifier};
    containers = {&header, &modules};
}

bool PROJECT::parseChild(TokenCursor& cursor, std::string_view keyword)
{
    if (cursor.currentKind() != Begin)
        return false;
    if (keyword == "HEADER") {
        header.parse(cursor);
        return true;
    }
    if (keyword == "MODULE") {
        modules.parse(cursor);
        return true;
    }
    return false;
}

MODULE::MODULE(Object* parent)
    : Block(parent, kKind), Name(this), LongIdentifier(this), a2ml(this), ifData(this)
{
    Name.separatorAfter = 1;
    parameters = {&Name, &LongIdentifier};
    containers = {&a2ml, &ifData};
}

bool MODULE::parseChild(TokenCursor& cursor, std::string_view keyword)
{
    if (cursor.currentKind() != Begin)
        return false;
    if (keyword == "A2ML") {
        a2ml.parse(cursor);
        return true;
    }
    if (keyword == "IF_DATA") {
        ifData.parse(cursor);
        return true;
    }
    return false;
}

MODULE* enclosingModule(const Object* object)
{
    for (Object* p = object ? object->parent : nullptr; p; p = p->parent)
        if (p->kind == MODULE::kKind)
            return static_cast<MODULE*>(p);
    return nullptr;
}

} // namespace A2L
