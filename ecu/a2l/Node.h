#pragma once
// The object header that keywords, records, values, the file and IF_DATA
// content share: parent, first token (an index into the document's token
// list), type code, the separator mode a new value leaves to the writer, and
// a few flags, in 24 bytes.
//
// An object counts as text of the file (fromText) once it holds a token or
// its read ran, even when the text did not hold what it expected: writing
// passes such an object and inserts nothing for it, so a tree read from any
// text writes back without a new token. Only objects made in memory insert
// tokens, once; they keep them and count as text from then on.
//
// Nodes made while a NodeArena::Scope is active live in that arena (see
// NodeArena.h); copying a node copies none of that.
// Single-threaded.
#include "ecu/a2l/NodeArena.h"
#include "ecu/a2l/Object.h"

namespace A2L {

class Node : public Object
{
public:
    Node(Object* parent, std::uint16_t kind) : parent_(parent), kind_(kind)
    {
        if (detail::claimArenaNode(this))
            flags_ = kInArena;
    }
    Node(const Node& other)
        : Object(other), parent_(other.parent_), token_(other.token_), kind_(other.kind_),
          separatorAfter(other.separatorAfter),
          flags_(static_cast<std::uint8_t>(other.flags_ & ~kInArena))
    {
        if (detail::claimArenaNode(this))
            flags_ |= kInArena;
    }
    Node& operator=(const Node& other)
    {
        parent_ = other.parent_;
        token_ = other.token_;
        kind_ = other.kind_;
        separatorAfter = other.separatorAfter;
        flags_ = static_cast<std::uint8_t>((other.flags_ & ~kInArena) | (flags_ & kInArena));
        return *this;
    }
    ~Node() override
    {
        if (flags_ & kInArena)
            detail::arenaNodeDestroyed(this);
    }

    static void* operator new(std::size_t size) { return detail::allocateNode(size); }
    static void operator delete(void* p, std::size_t size) { detail::freeNode(p, size); }

    std::uint16_t kind() const override { return kind_; }
    Object* parent() const override { return parent_; }
    void setParent(Object* parent) { parent_ = parent; }
    std::uint32_t tokenIndex() const override { return token_; }

    // Records the first token; a null token changes nothing.
    void attach(Token first)
    {
        if (first)
            token_ = first.index();
    }
    void attachIndex(std::uint32_t index) { token_ = index; }

    bool wasRead() const { return flags_ & kWasRead; }
    bool fromText() const { return token_ != kNoToken || (flags_ & kWasRead); }

private:
    Object* parent_;
    std::uint32_t token_ = kNoToken;
    std::uint16_t kind_;

public:
    // The separator mode the writer takes up after this object's new token
    // (0 new line, 1 one blank, other values nothing).
    std::uint8_t separatorAfter = 0;

protected:
    static constexpr std::uint8_t kWasRead = 1;
    // Numbers: the literal is hexadecimal.
    static constexpr std::uint8_t kHex = 2;
    // Identifiers and strings: the text is owned, not a view of the token.
    static constexpr std::uint8_t kOwnedText = 4;
    // Numbers: the literal read does not fit the type (the value stayed).
    static constexpr std::uint8_t kUnfitLiteral = 8;
    // The node's storage belongs to a NodeArena.
    static constexpr std::uint8_t kInArena = 0x80;

    void markRead() { flags_ |= kWasRead; }
    void clearRead() { flags_ &= static_cast<std::uint8_t>(~kWasRead); }

    std::uint8_t flags_ = 0;
};

} // namespace A2L
