#pragma once
// A2L::Ptr<T>, the container of an optional child keyword (kind 0x6003):
// empty until the child is parsed or created, then owning it.
//
// parse() creates and parses the child the first time; a second occurrence
// reports 3009 at its first token (recorded in lastCode; the throwing
// reporter ends the parse there), is read into a temporary and dropped, so
// the first occurrence wins. create() on a filled Ptr raises
// A2L::ObjectAlreadyCreatedError naming the child's keyword. The child is
// constructed with the container's parent, so its parent is the keyword
// object that holds the container. Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/KeywordNames.h"
#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

#include <memory>

namespace A2L {

class GenericPtr : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6003;
    GenericPtr(Object* parent, std::uint16_t elementKind) : Object(parent, kKind, elementKind) {}
    virtual Object* create() = 0;
};

template <class T>
class Ptr : public GenericPtr
{
public:
    explicit Ptr(Object* parent) : GenericPtr(parent, T::kKind) {}
    Ptr(Ptr&& other) noexcept : GenericPtr(other), object_(std::move(other.object_)) {}
    Ptr& operator=(Ptr&& other) noexcept
    {
        Object::operator=(other);
        object_ = std::move(other.object_);
        return *this;
    }

    T* object() const { return object_.get(); }
    T* operator->() const { return object_.get(); }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    Object* child(int index) const override { return index == 0 ? object_.get() : nullptr; }

    T* create() override
    {
        if (object_)
            throw ObjectAlreadyCreatedError(keywordName(elementKind));
        object_ = std::make_unique<T>(parent);
        return object_.get();
    }

    void parse(TokenCursor& cursor) override
    {
        if (!object_) {
            create()->parse(cursor);
            return;
        }
        cursor.lastCode = 3009;
        cursor.report(3009);
        // Read the repetition to its end and drop it; the first one stays.
        Ptr<T> repeated(parent);
        repeated.create()->parse(cursor);
    }

    void write(TokenCursor& cursor) override
    {
        if (object_)
            object_->write(cursor);
    }

private:
    std::unique_ptr<T> object_;
};

} // namespace A2L
