#pragma once
// The base of every object of the A2L model: keywords, their parameters
// (terminals), the containers that hold optional and repeated children, the
// file, IF_DATA content and A2ML classes and values.
//
// Object is the interface; the data every object carries lives in the
// classes below it (Node for keywords and values, the containers keep only
// what they need, so an empty optional child costs 16 bytes). Each object
// answers:
// - its type word: the low half its own 16-bit type code (top four bits the
//   category: 0x0xxx terminals, 0x1xxx numbers, 0x2xxx enumerations, 0x3xxx
//   the file and records, 0x4xxx keywords outside "/begin", 0x5xxx block
//   keywords and DynamicBlock, 0x6001 Array, 0x6002 List, 0x6003 Ptr, 0x7xxx
//   A2ML); the high half the element code of a container, 0xFFFF otherwise;
// - its parent (the keyword object or file that owns it; null for the file);
// - its first token (an index into its document's token list; the handle
//   token() is found through the file at the root of the parents);
// - child(index) for generic access: parameters at 0, 1, ... and optional
//   child slots at kSlot + k (bit 31 set);
// - parse (read) from a TokenCursor and write back through one.
// Single-threaded.
#include "ecu/a2l/Report.h"
#include "ecu/a2l/TokenList.h"

#include <cstdint>

namespace A2L {

class Document;
class TokenCursor;

class Object
{
public:
    static constexpr std::uint16_t kNoElement = 0xFFFF;
    static constexpr std::uint32_t kNoToken = TokenList::npos;
    // child(kSlot + k) is the k-th optional-child slot.
    static constexpr int kSlot = static_cast<int>(0x80000000u);

    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;

    // The member at `index`, or null.
    virtual Object* child(int index) const
    {
        (void)index;
        return nullptr;
    }
    // Reads the object from the cursor's current token on.
    virtual void parse(TokenCursor& cursor) = 0;
    // Passes the object's tokens, inserting tokens for what was made in memory.
    virtual void write(TokenCursor& cursor) = 0;
    void read(TokenCursor& cursor) { parse(cursor); }

    virtual std::uint16_t kind() const = 0;
    virtual std::uint16_t elementKind() const { return kNoElement; }
    std::uint32_t typeWord() const
    {
        return (static_cast<std::uint32_t>(elementKind()) << 16) | kind();
    }
    virtual Object* parent() const = 0;

    // Index of the first token in the document's list (kNoToken when none).
    virtual std::uint32_t tokenIndex() const { return kNoToken; }
    bool hasToken() const { return tokenIndex() != kNoToken; }
    // The document of the file at the root of the parents; null when the
    // object hangs under no file.
    virtual Document* ownerDocument() const;
    // The first token as a handle; null without a token or a document.
    Token token() const;
    // The first character of the first token's text in its source; null for
    // an object made in memory.
    const char* sourcePosition() const;
    // File, line and column of the first token; empty when unknown.
    Location location() const;
    // The same, searched from where `hint` was left (SourceSet::locationAt).
    Location location(LocationHint& hint) const;
};

} // namespace A2L
