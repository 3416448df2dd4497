#include "ecu/a2l/DynamicBlock.h"

#include "ecu/a2l/Block.h"
#include "ecu/a2l/String.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {
namespace {

template <class T>
void readDynamicItem(DynamicBlock& block, TokenCursor& cursor)
{
    auto holder = std::make_unique<Dynamic::TImpl<T>>(&block);
    holder->value.parse(cursor);
    block.items.push_back(std::move(holder));
}

// Counts one level of nested content on the cursor.
class DynamicDepthScope
{
public:
    explicit DynamicDepthScope(TokenCursor& cursor) : cursor_(cursor) { ++cursor_.depth; }
    ~DynamicDepthScope() { --cursor_.depth; }
    DynamicDepthScope(const DynamicDepthScope&) = delete;
    DynamicDepthScope& operator=(const DynamicDepthScope&) = delete;

private:
    TokenCursor& cursor_;
};

} // namespace

void DynamicBlock::readContent(TokenCursor& cursor)
{
    for (;;) {
        cursor.skipTrivia();
        const Token t = cursor.current();
        if (!t)
            return;
        switch (t.kind()) {
        case End:
            return;
        case Begin:
            readNested(cursor);
            break;
        case Ident:
            readDynamicItem<Identifier>(*this, cursor);
            break;
        case StringLiteral:
            readDynamicItem<String>(*this, cursor);
            break;
        case Decimal:
        case Hex:
            readNumber(cursor, t);
            break;
        default:
            cursor.lastCode = 4001;
            cursor.reportAtToken(4001);
            cursor.advance();
            break;
        }
    }
}

void DynamicBlock::readNumber(TokenCursor& cursor, Token literal)
{
    const std::string_view text = literal.text();
    if (literal.kind() == Decimal && text.find_first_of(".eE") != std::string_view::npos) {
        readDynamicItem<Float<double>>(*this, cursor);
        return;
    }
    const int base = literal.kind() == Hex ? 16 : 10;
    if (!text.empty() && text[0] == '-') {
        const std::int64_t v = textToInt64(text, base);
        if (v >= -2147483647)
            readDynamicItem<Integer<int>>(*this, cursor);
        else
            readDynamicItem<Integer<long long>>(*this, cursor);
        return;
    }
    if (textToUInt64(text, base) <= 0xFFFFFFFFu)
        readDynamicItem<Integer<unsigned int>>(*this, cursor);
    else
        readDynamicItem<Integer<unsigned long long>>(*this, cursor);
}

void DynamicBlock::readNested(TokenCursor& cursor)
{
    DynamicDepthScope scope(cursor);
    if (cursor.depth > kMaxDepth) {
        cursor.lastCode = 1000;
        cursor.report(1000,
                      "IF_DATA blocks nested deeper than " + std::to_string(kMaxDepth) + " levels");
        skipItem(cursor);
        return;
    }
    readDynamicItem<DynamicBlock>(*this, cursor);
}

void DynamicBlock::parse(TokenCursor& cursor)
{
    markRead();
    attach(cursor.expect(Begin));
    name.parse(cursor);
    readContent(cursor);
    if (const Token end = cursor.expect(End))
        end_ = end.index();
    cursor.expectKeyword(name.value());
}

void DynamicBlock::writeContent(TokenCursor& cursor)
{
    for (const auto& item : items)
        item->write(cursor);
}

void DynamicBlock::write(TokenCursor& cursor)
{
    if (!fromText()) {
        cursor.beginBlock(*this, name.value());
        // The name is part of "/begin NAME": the identifier keeps that token.
        name.attachIndex(cursor.current() ? cursor.current().prev().index()
                                          : cursor.owner().tokens().tail().index());
        writeContent(cursor);
        if (const Token end = cursor.endBlock(name.value()))
            end_ = end.index();
        return;
    }
    cursor.beginBlock(*this, name.value());
    writeContent(cursor);
    cursor.unindent();
    if (end_ != kNoToken) {
        cursor.setCurrent(cursor.tokenAt(end_).next());
        cursor.skipTrivia();
        if (cursor.currentKind() == Ident && cursor.current().text() == name.value())
            cursor.advance();
    }
    cursor.separatorMode = 0;
}

Object* DynamicBlock::child(int index) const
{
    if (index == 0)
        return const_cast<Identifier*>(&name);
    const auto i = static_cast<std::size_t>(static_cast<unsigned>(index)) - 1;
    return index > 0 && i < items.size() ? &items[i]->object() : nullptr;
}

DynamicBlock* DynamicBlock::findBlock(std::string_view blockName) const
{
    for (const auto& item : items)
        if (DynamicBlock* b = asBlock(item.get()); b && b->name.value() == blockName)
            return b;
    return nullptr;
}

const Dynamic::Impl* DynamicBlock::valueAfter(std::string_view identifier) const
{
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (const Identifier* id = asIdentifier(items[i].get()); id && id->value() == identifier)
            return items[i + 1].get();
    return nullptr;
}

bool DynamicBlock::hasIdentifier(std::string_view identifier) const
{
    for (const auto& item : items)
        if (const Identifier* id = asIdentifier(item.get()); id && id->value() == identifier)
            return true;
    return false;
}

DynamicBlock& DynamicBlock::addBlock(std::string_view blockName)
{
    DynamicBlock& block = add<DynamicBlock>();
    block.name.set(blockName);
    return block;
}

} // namespace A2L
