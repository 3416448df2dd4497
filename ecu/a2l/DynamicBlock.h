#pragma once
// Generic IF_DATA content, read without an A2ML description: up to the "/end"
// of its level, every "/begin NAME" opens a nested block, an identifier
// becomes an Identifier value, a string a String value, and a number a
// Float<double> when its decimal text holds ".", "e" or "E", otherwise an
// integer of the smallest type that holds it (unsigned for values from 0 on,
// signed for negative ones). Other tokens are passed over. Nesting is bounded
// by the token list builder's block depth.
//
// Writing writes the values in order; a nested block read from the file is
// kept around its values, a new one is inserted whole. Single-threaded.
#include "ecu/a2l/Dynamic.h"
#include "ecu/a2l/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace A2L {

class DynamicBlock : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x7003;

    explicit DynamicBlock(Object* parent) : Object(parent, kKind) {}

    // Reads values up to (not including) the "/end" of this level.
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    Object* child(int index) const override;

    // The name of a nested block ("" for the top level).
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<Dynamic::Impl>>& values() const { return values_; }

    // The first nested block of that name; null when none.
    DynamicBlock* block(std::string_view name) const;
    // The value right after the first identifier of that name (the value of
    // an item such as "CAN_ID_MASTER 0x7E0"); null when there is none.
    const Dynamic::Impl* valueAfter(std::string_view name) const;
    // True when an identifier of that name stands among the values.
    bool hasIdentifier(std::string_view name) const;

    // Appends a value made in memory.
    template <class T>
    T& add()
    {
        auto holder = std::make_unique<Dynamic::TImpl<T>>(parent);
        T& value = holder->value;
        values_.push_back(std::move(holder));
        return value;
    }
    DynamicBlock& addBlock(const std::string& name);

private:
    // Reads "/begin NAME" ... "/end NAME" as a nested block.
    void parseNested(TokenCursor& cursor);
    void readNumber(TokenCursor& cursor, Token literal);

    std::string name_;
    std::vector<std::unique_ptr<Dynamic::Impl>> values_;
    Token nameToken_;
    Token endNameToken_;
    bool nested_ = false;
};

} // namespace A2L
