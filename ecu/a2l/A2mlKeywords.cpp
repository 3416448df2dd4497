#include "ecu/a2l/A2ML.h"
#include "ecu/a2l/AmlParser.h"
#include "ecu/a2l/IF_DATA.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/Keywords.h"

namespace A2L {

namespace {

template <class C>
Composite* makeKeywordOf(Object* parent)
{
    return new C(parent);
}

} // namespace

const KeywordInfo A2ML::kInfo = {"A2ML", A2ML::kKind, kw::Form::Block,     kw::None, 0, {}, {},
                                 {},     {},          &makeKeywordOf<A2ML>};
const KeywordInfo IF_DATA::kInfo = {
    "IF_DATA", IF_DATA::kKind,         kw::Form::Block, kw::KeywordLine, 0, {}, {}, {},
    {},        &makeKeywordOf<IF_DATA>};

void A2ML::parse(TokenCursor& cursor)
{
    markRead();
    attach(cursor.expectBegin("A2ML"));
    if (cursor.owner().interpretA2ml()) {
        AmlParser parser(cursor, root);
        parser.parseSection();
        for (const auto& c : root.children) {
            if (c->classKind == AmlClass::BlockKind && c->tag.value() == "IF_DATA") {
                ifDataBlock_ = c.get();
                break;
            }
        }
    } else {
        keptAsText = true;
    }
    cursor.skipToEnd("A2ML");
    readEnd(cursor);
}

void A2ML::write(TokenCursor& cursor)
{
    const bool made = !fromText();
    cursor.beginBlock(*this, "A2ML");
    // Declarations read from the file stay as their text; declarations made
    // in memory are written.
    if (made)
        root.write(cursor);
    writeEnd(cursor, made);
}

Object* IF_DATA::child(int index) const
{
    if (index == 0)
        return const_cast<DynamicBlock*>(&content);
    return index == 1 ? instance.get() : nullptr;
}

std::string_view IF_DATA::name() const
{
    if (const Identifier* id = asIdentifier(content.item(0)))
        return id->value();
    if (instance && instance->cls)
        return instance->cls->tag.value();
    return {};
}

void IF_DATA::parse(TokenCursor& cursor)
{
    markRead();
    attach(cursor.expectBegin("IF_DATA"));
    if (cursor.owner().interpretA2ml()) {
        const MODULE* module = enclosingModule(this);
        const A2ML* a2ml = module ? module->A2ML.object() : nullptr;
        if (!a2ml) {
            cursor.lastCode = 4008;
            cursor.reportAtToken(4008);
            passedOver_ = true;
        } else if (AmlClass* block = a2ml->ifDataBlock()) {
            instance = std::make_unique<AmlInstance>(this);
            instance->bind(block);
            if (AmlClass* member = block->member())
                block->parseMember(member, *instance, cursor);
        } else {
            cursor.lastCode = 2006;
            cursor.report(2006, "IF_DATA");
            passedOver_ = true;
        }
    } else {
        content.readContent(cursor);
        readGenerically = true;
    }
    cursor.skipToEnd("IF_DATA");
    readEnd(cursor);
}

void IF_DATA::write(TokenCursor& cursor)
{
    const bool made = !fromText();
    cursor.beginBlock(*this, "IF_DATA");
    cursor.separatorMode = 1;
    if (instance) {
        if (made)
            instance->write(cursor);
    } else if (!passedOver_) {
        content.writeContent(cursor);
    }
    writeEnd(cursor, made);
}

} // namespace A2L
