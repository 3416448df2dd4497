#pragma once
// The base of the A2L block keywords ("/begin NAME ... /end NAME"). parse
// reads "/begin NAME", the positional parameters, then the body: every
// sub-keyword the class knows goes to its container, anything else is passed
// over (a nested block as a whole), up to "/end NAME". write keeps a block
// read from the file (its parameters and children rewrite only what
// changed, new children go after the last one) or inserts a new block with
// its parameters and children. child() answers the parameters at 0, 1, ...
// and the containers at 0x80000000 + n. Single-threaded.
#include "ecu/a2l/Object.h"

#include <string_view>
#include <vector>

namespace A2L {

class Block : public Object
{
public:
    static constexpr int kContainerIndex = static_cast<int>(0x80000000u);

    Block(Object* parent, std::uint16_t kind) : Object(parent, kind) {}

    // The keyword ("PROJECT", ...).
    const char* keyword() const;

    Object* child(int index) const override;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    Token nameToken() const { return nameToken_; }
    Token endToken() const { return endToken_; }

protected:
    // The positional parameters and containers, in writing order.
    std::vector<Object*> parameters;
    std::vector<Object*> containers;

    // Reads a sub-keyword whose name is `keyword` (the cursor stands on its
    // first token); false when the class has none of that name.
    virtual bool parseChild(TokenCursor& cursor, std::string_view keyword);
    // Reads the body between the parameters and "/end" (the generic body by
    // default).
    virtual void parseBody(TokenCursor& cursor);
    // Writes what stands between the name and "/end".
    virtual void writeBody(TokenCursor& cursor);

private:
    Token nameToken_;
    Token endToken_;
    Token endNameToken_;
};

// Passes over the current item: a whole nested block when it is "/begin",
// else one token. Nesting is counted; the list's end stops it.
void skipItem(TokenCursor& cursor);

} // namespace A2L
