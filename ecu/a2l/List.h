#pragma once
// A2L::List<T>, the container of a repeated child (kind 0x6002): its elements
// in file order, each a complete Ptr<T> whose object is the list's parent's
// child. create() appends a new element; iteration yields the elements'
// objects and raises A2L::NullOptionalError for an element without one (only
// code that moves elements out can make such an element). Writing writes
// every element in order. Single-threaded.
#include "ecu/a2l/Ptr.h"

#include <vector>

namespace A2L {

class GenericList : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6002;
    GenericList(Object* parent, std::uint16_t elementKind) : Object(parent, kKind, elementKind) {}
    virtual Object* create() = 0;
};

template <class T>
class List : public GenericList
{
public:
    class iterator
    {
    public:
        using Base = typename std::vector<Ptr<T>>::const_iterator;
        explicit iterator(Base it) : it_(it) {}
        T& operator*() const
        {
            T* object = it_->object();
            if (!object)
                throw NullOptionalError();
            return *object;
        }
        T* operator->() const { return &**this; }
        iterator& operator++()
        {
            ++it_;
            return *this;
        }
        bool operator==(const iterator& other) const { return it_ == other.it_; }

    private:
        Base it_;
    };

    explicit List(Object* parent) : GenericList(parent, T::kKind) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }
    // The element's object; NullOptionalError when the element has none.
    T& operator[](std::size_t i) const
    {
        return *iterator(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const std::vector<Ptr<T>>& items() const { return items_; }
    std::vector<Ptr<T>>& items() { return items_; }

    Object* child(int index) const override
    {
        const auto i = static_cast<unsigned>(index);
        return i < items_.size() ? items_[i].object() : nullptr;
    }

    T* create() override
    {
        Ptr<T> element(parent);
        element.create();
        items_.push_back(std::move(element));
        return items_.back().object();
    }

    void parse(TokenCursor& cursor) override { create()->parse(cursor); }

    void write(TokenCursor& cursor) override
    {
        for (Ptr<T>& element : items_) {
            if (!element.object())
                throw NullOptionalError();
            element.object()->write(cursor);
        }
    }

private:
    std::vector<Ptr<T>> items_;
};

} // namespace A2L
