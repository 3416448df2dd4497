#pragma once
// The base of the A2L block keywords ("/begin NAME ... /end NAME").
//
// Reading: "/begin" and the name (the "/begin" becomes the node's token),
// the fixed parameters in order, then optional children in any order while
// the next keyword is in the class's child table: a Ptr slot reads its
// child (a repeat reports 3009 and is dropped), a List slot appends one. A
// keyword the class does not know ends the children: "/end NAME" is then
// required there, which reports 1001 and 3005 (or a second 1001 when the
// stranger opens a block) without consuming it, so the enclosing blocks meet
// the same token in turn. A child that reads nothing ends the children too.
// At the end of input the block returns quietly, except MODULE, which still
// requires its "/end" (one 1001).
//
// Writing: a block read from the text passes its tokens ("/begin", name,
// parameters, children in slot order, "/end"); a block made in memory
// writes them, its first parameter on the "/begin" line or the next as its
// class says, children in slot order (MODULE in its own order). Seven
// classes write an empty Conversion as "NO_COMPU_METHOD" and keep it.
// Single-threaded.
#include "ecu/a2l/KeywordInfo.h"

namespace A2L {

class Block : public Composite
{
public:
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    // The block's "/end" token; null when the text did not have it where the
    // block ended.
    Token endToken() const;

protected:
    Block(Object* parent, std::uint16_t kind) : Composite(parent, kind) {}

    // "/end NAME" after the body (not at the end of input unless the class
    // says so); the "/end" is kept.
    void readEnd(TokenCursor& cursor);
    // Writes "/end NAME" for a block made in memory (`made`: it had no token
    // when its write began); passes the block's own "/end" otherwise.
    void writeEnd(TokenCursor& cursor, bool made);

private:
    std::uint32_t end_ = kNoToken;
};

// Passes over the current item: a whole nested block when it is "/begin",
// else one token. Nesting is counted; the list's end stops it.
void skipItem(TokenCursor& cursor);

} // namespace A2L
