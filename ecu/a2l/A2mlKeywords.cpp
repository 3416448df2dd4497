#include "ecu/a2l/A2ML.h"
#include "ecu/a2l/AmlParser.h"
#include "ecu/a2l/IF_DATA.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/MODULE.h"

namespace A2L {

void A2ML::parseBody(TokenCursor& cursor)
{
    if (cursor.owner().interpretA2ml()) {
        AmlParser parser(cursor, root);
        parser.parseSection();
        for (const auto& c : root.children) {
            if (c->classKind == AmlClass::BlockKind && c->tag.text() == "IF_DATA") {
                ifDataBlock_ = c.get();
                break;
            }
        }
    } else {
        raw_ = true;
    }
    cursor.skipToEnd(keyword());
}

void A2ML::writeBody(TokenCursor& cursor)
{
    // A section read from the file stays as its text; one made in memory
    // writes its declarations.
    if (!token)
        root.write(cursor);
}

std::string IF_DATA::name() const
{
    if (!content.values().empty())
        if (const auto* id = content.values().front()->as<Identifier>())
            return id->text();
    return instance.cls ? instance.cls->tag.text() : std::string();
}

void IF_DATA::parseBody(TokenCursor& cursor)
{
    if (cursor.owner().interpretA2ml()) {
        const MODULE* module = enclosingModule(this);
        const A2ML* a2ml = module ? module->a2ml.object() : nullptr;
        if (!a2ml) {
            cursor.lastCode = 4008;
            cursor.report(4008);
            raw_ = true;
        } else if (AmlClass* block = a2ml->ifDataBlock()) {
            instance.bind(block);
            if (AmlClass* member = block->member())
                block->parseMember(member, instance, cursor);
        } else {
            cursor.lastCode = 2006;
            cursor.reportText(2006, "IF_DATA");
            raw_ = true;
        }
    } else {
        content.parse(cursor);
    }
    cursor.skipToEnd(keyword());
}

void IF_DATA::writeBody(TokenCursor& cursor)
{
    if (!raw_ && !instance.cls)
        content.write(cursor);
    else if (!token)
        instance.write(cursor);
}

} // namespace A2L
