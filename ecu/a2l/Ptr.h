#pragma once
// A2L::Ptr<T>, the slot of an optional child (type code 0x6003, the child's
// code in the high half of the type word): empty until the child is read or
// created, then owning it. The child's parent is the slot's owner.
//
// parse() creates and reads the child the first time; a repeated occurrence
// reports 3009 ("symbol: ..., value: ...", recorded in lastCode; the
// throwing reporter ends the parse there) and is read into a temporary child
// that is then destroyed, so the first occurrence stays. create() on a filled
// slot raises A2L::ObjectAlreadyCreatedError naming the child's keyword;
// dereferencing an empty slot with value() raises A2L::NullOptionalError.
//
// The slot is 16 bytes: while empty it keeps its owner, once filled its child
// (whose parent is that owner). Not copyable. Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/KeywordNames.h"
#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

#include <cstdint>
#include <memory>

namespace A2L {

class GenericPtr : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6003;

    explicit GenericPtr(Object* owner) : word_(reinterpret_cast<std::uintptr_t>(owner) | 1) {}
    GenericPtr(const GenericPtr&) = delete;
    GenericPtr& operator=(const GenericPtr&) = delete;
    // Inline: a keyword object's empty slots cost a test each.
    [[gnu::always_inline]] ~GenericPtr() override
    {
        if (!(word_ & 1))
            delete reinterpret_cast<Object*>(word_);
    }

    std::uint16_t kind() const override { return kKind; }
    Object* parent() const override
    {
        if (word_ & 1)
            return reinterpret_cast<Object*>(word_ & ~std::uintptr_t(1));
        return get()->parent();
    }
    std::uint32_t tokenIndex() const override
    {
        const Object* c = get();
        return c ? c->tokenIndex() : kNoToken;
    }
    Object* child(int index) const override { return index == 0 ? get() : nullptr; }

    // The child, or null.
    Object* get() const { return (word_ & 1) ? nullptr : reinterpret_cast<Object*>(word_); }
    explicit operator bool() const { return !(word_ & 1); }
    // Makes the child (ObjectAlreadyCreatedError when there is one).
    virtual Object* createChild() = 0;
    // Destroys the child; the slot is empty again.
    void reset()
    {
        Object* owner = parent();
        delete get();
        word_ = reinterpret_cast<std::uintptr_t>(owner) | 1;
    }

    // Moves the child into `to` (an empty slot of the same child kind), with
    // `to`'s owner as its parent; this slot is empty then. Nothing moves
    // into a filled slot.
    void moveTo(GenericPtr& to)
    {
        Object* c = get();
        if (!c || to.get())
            return;
        Object* owner = parent();
        word_ = reinterpret_cast<std::uintptr_t>(owner) | 1;
        static_cast<Node*>(c)->setParent(to.parent());
        to.word_ = reinterpret_cast<std::uintptr_t>(c);
    }

    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override
    {
        if (Object* c = get())
            c->write(cursor);
    }

protected:
    // Takes a child made with the slot's owner as parent.
    void adopt(Object* child) { word_ = reinterpret_cast<std::uintptr_t>(child); }
    // A child to read a repeated occurrence into.
    virtual std::unique_ptr<Object> makeTemporary() const = 0;

private:
    std::uintptr_t word_;
};

template <class T>
class Ptr : public GenericPtr
{
public:
    explicit Ptr(Object* owner) : GenericPtr(owner) {}

    std::uint16_t elementKind() const override { return T::kKind; }

    T* object() const { return static_cast<T*>(get()); }
    T* operator->() const { return object(); }
    T& operator*() const { return value(); }
    // The child; NullOptionalError when the slot is empty.
    T& value() const
    {
        if (!get())
            throw NullOptionalError();
        return *object();
    }

    T* create()
    {
        if (get())
            throw ObjectAlreadyCreatedError(keywordName(T::kKind));
        T* child = new T(parent());
        adopt(child);
        return child;
    }

    Object* createChild() override { return create(); }

protected:
    std::unique_ptr<Object> makeTemporary() const override { return std::make_unique<T>(parent()); }
};

inline void GenericPtr::parse(TokenCursor& cursor)
{
    if (!get()) {
        createChild()->parse(cursor);
        return;
    }
    cursor.lastCode = 3009;
    cursor.reportAtToken(3009);
    makeTemporary()->parse(cursor);
}

} // namespace A2L
