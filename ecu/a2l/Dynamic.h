#pragma once
// Type-erased holders of one A2L value object, the items of generic IF_DATA
// content and the values of A2ML instances: Dynamic::Impl is the interface
// (the value's run-time type, the value as an A2L::Object, writing it),
// Dynamic::TImpl<T> embeds one value of class T (numbers, Enum, Identifier,
// String, DynamicBlock). as<T>() gives the value only when the stored type is
// exactly T; asIdentifier() and asBlock() are its common uses.
// integerValue() reads any integer or float holder into a wider type and
// raises A2L::bad_numeric_cast when the value does not fit. Holders made
// while a NodeArena::Scope is active live in that arena with their values.
// Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/NodeArena.h"
#include "ecu/a2l/Number.h"
#include "ecu/a2l/Object.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace A2L {
namespace Dynamic {

class Impl
{
public:
    static void* operator new(std::size_t size) { return detail::allocateNode(size); }
    // The holder has no table of its own: the value's virtual destructor
    // ends it, then the bytes go back where allocateNode took them from.
    static void operator delete(Impl* p, std::destroying_delete_t)
    {
        p->object().~Object();
        detail::freeNode(p, 1);
    }

    // The value sits at the holder's own address (TImpl<T> holds nothing
    // else, and Object is the first base of every value class), so the
    // value's own table answers for it and a holder costs no more than its
    // value.
    Object& object() { return *std::launder(reinterpret_cast<Object*>(this)); }
    const Object& object() const { return *std::launder(reinterpret_cast<const Object*>(this)); }
    Object& value() { return object(); }
    void write(TokenCursor& cursor) { object().write(cursor); }
    const std::type_info& type() const { return typeid(object()); }

    template <class T>
    T* as()
    {
        return type() == typeid(T) ? static_cast<T*>(&object()) : nullptr;
    }
    template <class T>
    const T* as() const
    {
        return const_cast<Impl*>(this)->as<T>();
    }

    // Not virtual: deleting goes through the destroying operator delete.
    ~Impl() = default;

protected:
    Impl() = default;
};

template <class T>
class TImpl final : public Impl
{
public:
    template <class... Args>
    explicit TImpl(Args&&... args) : value(std::forward<Args>(args)...)
    {
        static_assert(std::is_base_of_v<Object, T>);
        // object() relies on it (a value class with a base before Object
        // would move it).
        assert(static_cast<const void*>(static_cast<Object*>(&value)) ==
               static_cast<const void*>(this));
    }

    T value;
};

namespace detail {

template <class To, class From>
bool fitsInteger(From v, To& out)
{
    if constexpr (std::is_floating_point_v<From>) {
        if (!std::isfinite(v) || v != std::trunc(v))
            return false;
        if (v < static_cast<From>(std::numeric_limits<To>::min()) ||
            v >= static_cast<From>(std::numeric_limits<To>::max()) + From(1))
            return false;
        out = static_cast<To>(v);
        return true;
    } else {
        if (!std::in_range<To>(v))
            return false;
        out = static_cast<To>(v);
        return true;
    }
}

template <class To, class From, class... Rest>
bool tryNumber(const Impl& impl, To& out, bool& found)
{
    if (const auto* n = impl.as<From>()) {
        found = true;
        return fitsInteger(n->value, out);
    }
    if constexpr (sizeof...(Rest) > 0)
        return tryNumber<To, Rest...>(impl, out, found);
    else
        return false;
}

} // namespace detail

// The holder's number as T; A2L::bad_numeric_cast when it holds no number or
// the number does not fit T.
template <class T>
T integerValue(const Impl& impl)
{
    T out{};
    bool found = false;
    const bool ok =
        detail::tryNumber<T, Integer<signed char>, Integer<unsigned char>, Integer<short>,
                          Integer<unsigned short>, Integer<int>, Integer<unsigned int>,
                          Integer<long long>, Integer<unsigned long long>, Float<float>,
                          Float<double>>(impl, out, found);
    if (!found || !ok)
        throw bad_numeric_cast();
    return out;
}

} // namespace Dynamic
} // namespace A2L
