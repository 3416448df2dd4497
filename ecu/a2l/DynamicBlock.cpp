#include "ecu/a2l/DynamicBlock.h"

#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/String.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {
namespace {

template <class T>
std::unique_ptr<Dynamic::Impl> readDynamicNumber(Object* parent, TokenCursor& cursor)
{
    auto holder = std::make_unique<Dynamic::TImpl<T>>(parent);
    holder->value.parse(cursor);
    return holder;
}

} // namespace

void DynamicBlock::parse(TokenCursor& cursor)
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
            parseNested(cursor);
            break;
        case Ident: {
            auto holder = std::make_unique<Dynamic::TImpl<Identifier>>(parent);
            holder->value.parse(cursor);
            values_.push_back(std::move(holder));
            break;
        }
        case StringLiteral: {
            auto holder = std::make_unique<Dynamic::TImpl<String>>(parent);
            holder->value.parse(cursor);
            values_.push_back(std::move(holder));
            break;
        }
        case Decimal:
        case Hex:
            readNumber(cursor, t);
            break;
        default:
            cursor.advance();
            break;
        }
    }
}

void DynamicBlock::readNumber(TokenCursor& cursor, Token literal)
{
    const std::string_view text = literal.text();
    if (literal.kind() == Decimal && text.find_first_of(".eE") != std::string_view::npos) {
        values_.push_back(readDynamicNumber<Float<double>>(parent, cursor));
        return;
    }
    const int base = literal.kind() == Hex ? 16 : 10;
    if (literal.kind() == Decimal && !text.empty() && text[0] == '-') {
        const std::int64_t v = textToInt64(text, base);
        if (v >= -128)
            values_.push_back(readDynamicNumber<Integer<signed char>>(parent, cursor));
        else if (v >= -32768)
            values_.push_back(readDynamicNumber<Integer<short>>(parent, cursor));
        else if (v >= -2147483648LL)
            values_.push_back(readDynamicNumber<Integer<int>>(parent, cursor));
        else
            values_.push_back(readDynamicNumber<Integer<long long>>(parent, cursor));
        return;
    }
    const std::uint64_t v = textToUInt64(text, base);
    if (v <= 0xFF)
        values_.push_back(readDynamicNumber<Integer<unsigned char>>(parent, cursor));
    else if (v <= 0xFFFF)
        values_.push_back(readDynamicNumber<Integer<unsigned short>>(parent, cursor));
    else if (v <= 0xFFFFFFFFu)
        values_.push_back(readDynamicNumber<Integer<unsigned int>>(parent, cursor));
    else
        values_.push_back(readDynamicNumber<Integer<unsigned long long>>(parent, cursor));
}

void DynamicBlock::parseNested(TokenCursor& cursor)
{
    auto holder = std::make_unique<Dynamic::TImpl<DynamicBlock>>(parent);
    DynamicBlock& block = holder->value;
    block.nested_ = true;
    block.attach(cursor.expect(Begin));
    block.nameToken_ = cursor.expect(Ident);
    if (block.nameToken_)
        block.name_ = block.nameToken_.textString();
    block.parse(cursor);
    cursor.expect(End);
    block.endNameToken_ = cursor.expectKeyword(block.name_);
    values_.push_back(std::move(holder));
}

void DynamicBlock::write(TokenCursor& cursor)
{
    if (!nested_) {
        for (const auto& value : values_)
            value->write(cursor);
        return;
    }
    if (token && nameToken_ && endNameToken_) {
        cursor.setCurrent(nameToken_.next());
        for (const auto& value : values_)
            value->write(cursor);
        cursor.setCurrent(endNameToken_.next());
        cursor.separatorMode = 0;
        return;
    }
    attach(cursor.insertToken(Begin, "/begin", 1));
    nameToken_ = cursor.insertToken(Ident, name_, 1);
    cursor.indent();
    for (const auto& value : values_)
        value->write(cursor);
    cursor.unindent();
    cursor.separatorMode = 0;
    cursor.insertToken(End, "/end", 1);
    endNameToken_ = cursor.insertToken(Ident, name_, 0);
}

Object* DynamicBlock::child(int index) const
{
    const auto i = static_cast<unsigned>(index);
    return i < values_.size() ? &values_[i]->object() : nullptr;
}

DynamicBlock* DynamicBlock::block(std::string_view name) const
{
    for (const auto& value : values_)
        if (auto* b = const_cast<Dynamic::Impl&>(*value).as<DynamicBlock>(); b && b->name_ == name)
            return b;
    return nullptr;
}

const Dynamic::Impl* DynamicBlock::valueAfter(std::string_view name) const
{
    for (std::size_t i = 0; i + 1 < values_.size(); ++i)
        if (const auto* id = values_[i]->as<Identifier>(); id && id->text() == name)
            return values_[i + 1].get();
    return nullptr;
}

bool DynamicBlock::hasIdentifier(std::string_view name) const
{
    for (const auto& value : values_)
        if (const auto* id = value->as<Identifier>(); id && id->text() == name)
            return true;
    return false;
}

DynamicBlock& DynamicBlock::addBlock(const std::string& name)
{
    DynamicBlock& block = add<DynamicBlock>();
    block.name_ = name;
    block.nested_ = true;
    return block;
}

} // namespace A2L
