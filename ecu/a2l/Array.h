#pragma once
// A2L::Array<T, N>, a fixed run of N positional values (kind 0x6001), each
// constructed with the array's parent and holding 0 until parsed or set.
// Writing writes the elements in order; new ones stand on one line separated
// by single spaces, and the token after the last goes on a new line.
// Single-threaded.
#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

#include <array>
#include <utility>

namespace A2L {

class GenericArray : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6001;
    GenericArray(Object* parent, std::uint16_t elementKind) : Object(parent, kKind, elementKind) {}
};

template <class T, int N>
class Array : public GenericArray
{
public:
    explicit Array(Object* parent)
        : GenericArray(parent, T::kKind), items_(make(parent, std::make_index_sequence<N>()))
    {}

    static constexpr int size() { return N; }
    T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

    Object* child(int index) const override
    {
        const auto i = static_cast<unsigned>(index);
        return i < static_cast<unsigned>(N) ? const_cast<T*>(&items_[i]) : nullptr;
    }

    void parse(TokenCursor& cursor) override
    {
        for (T& item : items_)
            item.parse(cursor);
    }

    void write(TokenCursor& cursor) override
    {
        for (T& item : items_) {
            item.write(cursor);
            cursor.separatorMode = 1;
        }
        cursor.separatorMode = 0;
    }

private:
    template <std::size_t... I>
    static std::array<T, N> make(Object* parent, std::index_sequence<I...>)
    {
        return {{((void)I, T(parent))...}};
    }

    std::array<T, N> items_;
};

} // namespace A2L
