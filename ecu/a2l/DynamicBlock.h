#pragma once
// Generic IF_DATA content (type code 0x5000), read without an A2ML grammar:
// a block's name (the identifier after "/begin"; empty for the content of an
// IF_DATA itself) and its items in text order.
//
// The content loop reads up to the "/end" of its level, one item per token:
// "/begin" a nested block, an identifier an Identifier, a string a String,
// a number by its text: a decimal text holding ".", "e" or "E" a
// Float<double>; other non-negative texts an Integer<unsigned int> below 2^32,
// else an Integer<unsigned long long>; negative ones an Integer<int> down to
// -2147483647, else an Integer<long long>. Any other token (punctuation, a
// character the lexer does not know) is consumed and reported as 4001.
// Blocks nested more than kMaxDepth levels below the content report 1000 and
// are passed over whole, so no text can exhaust the stack. A nested block
// whose "/end" names another block reports 3005 and leaves that name for the
// level above.
//
// Writing: a nested block "/begin NAME", its items, "/end NAME" (passed when
// read from the text); the content of an IF_DATA writes its items only.
// child(0) is the name, child(k) item k - 1. Single-threaded.
#include "ecu/a2l/Dynamic.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/Node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace A2L {

class DynamicBlock : public Node
{
public:
    static constexpr std::uint16_t kKind = 0x5000;
    static constexpr int kMaxDepth = 256;

    explicit DynamicBlock(Object* parent) : Node(parent, kKind), name(this) {}

    // Reads a nested block: "/begin NAME", the content, "/end NAME".
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    // The content loop: items up to (not including) the "/end" of this level.
    void readContent(TokenCursor& cursor);
    void writeContent(TokenCursor& cursor);
    Object* child(int index) const override;

    // The item at `index`, or null past the end.
    Dynamic::Impl* item(std::size_t index) const
    {
        return index < items.size() ? items[index].get() : nullptr;
    }
    // The first nested block of that name; null when none.
    DynamicBlock* findBlock(std::string_view blockName) const;
    // The item right after the first identifier of that name (the value of
    // an entry such as "CAN_ID_MASTER 0x7E0"); null when there is none.
    const Dynamic::Impl* valueAfter(std::string_view identifier) const;
    // True when an identifier of that name stands among the items.
    bool hasIdentifier(std::string_view identifier) const;

    // Appends an item made in memory.
    template <class T>
    T& add()
    {
        auto holder = std::make_unique<Dynamic::TImpl<T>>(this);
        T& value = holder->value;
        items.push_back(std::move(holder));
        return value;
    }
    // Appends a nested block made in memory (the name must be an identifier).
    DynamicBlock& addBlock(std::string_view blockName);

    Identifier name;
    std::vector<std::unique_ptr<Dynamic::Impl>> items;

private:
    void readNumber(TokenCursor& cursor, Token literal);
    void readNested(TokenCursor& cursor);

    std::uint32_t end_ = kNoToken;
};

// The item's value when it is an identifier / a block, else null.
inline Identifier* asIdentifier(const Dynamic::Impl* item)
{
    return item ? const_cast<Dynamic::Impl*>(item)->as<Identifier>() : nullptr;
}
inline DynamicBlock* asBlock(const Dynamic::Impl* item)
{
    return item ? const_cast<Dynamic::Impl*>(item)->as<DynamicBlock>() : nullptr;
}

} // namespace A2L
