/*
 * Reads and writes the frame common to blocks: begin token, name, fixed parameters, children, end
 * token and name. Reading keeps the frame's tokens, and writing uses them to decide between
 * passing over existing text and inserting a new frame. Derived classes take part through
 * parseChild(), which is offered each keyword found in the body.
 */
#include "ecu/a2l/Block.h"

#include "ecu/a2l/KeywordNames.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

const char* Block::keyword() const
{
    return keywordName(kind);
}

Object* Block::child(int index) const
{
    // Parameters count from 0 and containers from kContainerIndex. A negative index turns into a
    // huge unsigned value and so ends in null.
    const auto i = static_cast<unsigned>(index);
    if (i < parameters.size())
        return parameters[i];
    const unsigned c = i - static_cast<unsigned>(kContainerIndex);
    if (i >= static_cast<unsigned>(kContainerIndex) && c < containers.size())
        return containers[c];
    return nullptr;
}

bool Block::parseChild(TokenCursor&, std::string_view)
{
    return false;
}

void Block::parseBody(TokenCursor& cursor)
{
    for (;;) {
        cursor.skipTrivia();
        if (cursor.currentKind() == End)
            return;
        const Token before = cursor.current();
        const std::string_view keyword = cursor.peekKeyword();
        if (!keyword.empty() && parseChild(cursor, keyword) && cursor.current() != before)
            continue;
        // An item that was refused, or accepted without moving the cursor, is skipped here so that
        // it is not offered again.
        if (cursor.current() == before)
            skipItem(cursor);
    }
}

void Block::parse(TokenCursor& cursor)
{
    const std::string_view name = keyword();
    attach(cursor.expect(Begin));
    nameToken_ = cursor.expectKeyword(name);
    for (Object* p : parameters)
        p->parse(cursor);
    parseBody(cursor);
    cursor.skipTrivia();
    // Kept before expectEnd() moves past it; null when the body did not stop at an "/end".
    endToken_ = cursor.currentKind() == End ? cursor.current() : Token();
    endNameToken_ = cursor.expectEnd(name);
}

void Block::writeBody(TokenCursor& cursor)
{
    // New parameters stand on the keyword's line, one space apart.
    for (Object* p : parameters) {
        p->write(cursor);
        cursor.separatorMode = 1;
    }
    cursor.separatorMode = 0;
    for (Object* c : containers)
        c->write(cursor);
}

void Block::write(TokenCursor& cursor)
{
    const std::string name = keyword();
    // A complete frame is already in the token list, so only the cursor moves past it. The
    // insertion below fills the same three tokens, so a second write takes this path.
    if (token && nameToken_ && endNameToken_) {
        cursor.setCurrent(nameToken_.next());
        cursor.indent();
        writeBody(cursor);
        cursor.unindent();
        cursor.setCurrent(endNameToken_.next());
        cursor.separatorMode = 0;
        return;
    }
    const Token begin = cursor.insertToken(Begin, "/begin", 1);
    attach(begin);
    nameToken_ = cursor.insertToken(Ident, name, 1);
    cursor.indent();
    writeBody(cursor);
    cursor.unindent();
    cursor.separatorMode = 0;
    endToken_ = cursor.insertToken(End, "/end", 1);
    endNameToken_ = cursor.insertToken(Ident, name, 0);
}

void skipItem(TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (cursor.currentKind() != Begin) {
        cursor.advance();
        return;
    }
    // For "/begin A /begin B /end B /end A" the depth runs 1, 2, 1, 0, and the last "/end" takes
    // its name A along.
    int depth = 0;
    while (Token t = cursor.current()) {
        const Symbol kind = t.kind();
        cursor.advance();
        if (kind == Begin) {
            ++depth;
        } else if (kind == End && --depth == 0) {
            // The name after "/end" belongs to the block too.
            cursor.accept(Ident);
            return;
        }
    }
}

} // namespace A2L
