#pragma once
// A2L::List<T>, the slot of a repeated child or value (type code 0x6002, the
// element's code in the high half of the type word): its elements in file
// order, each owned and made with the list's owner as parent. parse() appends
// a new element and reads it; write() writes every element in order;
// child(i) is the i-th element. Iteration yields the elements' objects.
//
// An empty list is 16 bytes: it keeps its owner. A list of one element keeps
// just that element (whose parent is the owner), as most lists of a file
// hold one; the elements' storage is made with the second. Not copyable.
// Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace A2L {

class GenericList : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6002;

    explicit GenericList(Object* owner) : word_(reinterpret_cast<std::uintptr_t>(owner) | kEmpty) {}
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;
    // Inline: a keyword object's empty lists cost a test each.
    [[gnu::always_inline]] ~GenericList() override
    {
        if (!(word_ & kEmpty))
            clear();
    }

    std::uint16_t kind() const override { return kKind; }
    Object* parent() const override
    {
        if (word_ & kEmpty)
            return ownerWhileEmpty();
        if (word_ & kSingle)
            return single()->parent();
        return items()->owner;
    }
    Object* child(int index) const override
    {
        const auto i = static_cast<std::size_t>(static_cast<unsigned>(index));
        return i < size() ? at(i) : nullptr;
    }

    std::size_t size() const
    {
        if (word_ & kEmpty)
            return 0;
        if (word_ & kSingle)
            return 1;
        return items()->elements.size();
    }
    bool empty() const { return size() == 0; }
    Object* at(std::size_t i) const
    {
        if (word_ & kSingle)
            return single();
        return items()->elements[i];
    }
    // Appends a new element made with the list's owner as parent.
    virtual Object* createChild() = 0;
    // Destroys every element.
    void clear()
    {
        if (word_ & kEmpty)
            return;
        Object* owner = parent();
        if (word_ & kSingle) {
            delete single();
        } else {
            Items* s = items();
            for (Object* e : s->elements)
                delete e;
            delete s;
        }
        word_ = reinterpret_cast<std::uintptr_t>(owner) | kEmpty;
    }

    // Moves every element to the end of `to` (a list of the same element
    // kind), each with `to`'s owner as its parent; this list is empty then.
    // Nothing moves when memory runs out.
    void appendTo(GenericList& to)
    {
        const std::size_t n = size();
        if (n == 0)
            return;
        to.makeRoom(n);
        Object* const owner = to.parent();
        Object* const mine = parent();
        std::uintptr_t word = word_;
        word_ = reinterpret_cast<std::uintptr_t>(mine) | kEmpty;
        auto take = [&](Object* element) {
            static_cast<Node*>(element)->setParent(owner);
            to.push(element);
        };
        if (word & kSingle) {
            take(reinterpret_cast<Object*>(word & ~kSingle));
            return;
        }
        Items* s = reinterpret_cast<Items*>(word);
        for (Object* e : s->elements)
            take(e);
        delete s;
    }

    void parse(TokenCursor& cursor) override { createChild()->parse(cursor); }
    void write(TokenCursor& cursor) override
    {
        for (std::size_t i = 0; i < size(); ++i)
            at(i)->write(cursor);
    }

protected:
    // Takes an element made with the list's owner as parent.
    void push(Object* element)
    {
        if (word_ & kEmpty) {
            word_ = reinterpret_cast<std::uintptr_t>(element) | kSingle;
            return;
        }
        if (word_ & kSingle)
            makeRoom(1);
        items()->elements.push_back(element);
    }

private:
    struct Items
    {
        Object* owner;
        std::vector<Object*> elements;
    };

    // Storage for `more` elements beyond these, so that pushing them cannot
    // fail (none needed for a first single element). A list that was empty
    // or held one element gets its storage here.
    void makeRoom(std::size_t more)
    {
        if (!(word_ & (kEmpty | kSingle))) {
            items()->elements.reserve(items()->elements.size() + more);
            return;
        }
        if ((word_ & kEmpty) && more == 1)
            return;
        Object* const first = (word_ & kSingle) ? single() : nullptr;
        auto s = std::make_unique<Items>(Items{parent(), {}});
        s->elements.reserve((first ? 1 : 0) + more);
        if (first)
            s->elements.push_back(first);
        word_ = reinterpret_cast<std::uintptr_t>(s.release());
    }
    // The low bits of the word (objects are at least 8-byte aligned): the
    // owner of an empty list, the one element, or else the storage.
    static constexpr std::uintptr_t kEmpty = 1;
    static constexpr std::uintptr_t kSingle = 2;

    Items* items() const { return reinterpret_cast<Items*>(word_); }
    Object* single() const { return reinterpret_cast<Object*>(word_ & ~kSingle); }
    Object* ownerWhileEmpty() const { return reinterpret_cast<Object*>(word_ & ~kEmpty); }

    std::uintptr_t word_;
};

template <class T>
class List : public GenericList
{
public:
    class iterator
    {
    public:
        iterator(const GenericList* list, std::size_t i) : list_(list), i_(i) {}
        T& operator*() const
        {
            Object* object = list_->at(i_);
            if (!object)
                throw NullOptionalError();
            return *static_cast<T*>(object);
        }
        T* operator->() const { return &**this; }
        iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }

    private:
        const GenericList* list_;
        std::size_t i_;
    };

    explicit List(Object* owner) : GenericList(owner) {}

    std::uint16_t elementKind() const override { return T::kKind; }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    T& operator[](std::size_t i) const { return *iterator(this, i); }

    T* create()
    {
        T* element = new T(parent());
        push(element);
        return element;
    }
    T* append() { return create(); }
    Object* createChild() override { return create(); }

    // The first element whose Name equals `name`; null when none.
    T* find(std::string_view name) const
    {
        for (T& element : *this)
            if (element.Name.value() == name)
                return &element;
        return nullptr;
    }
};

} // namespace A2L
