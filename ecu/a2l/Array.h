#pragma once
// A2L::Array<T, N>, a fixed run of N values (type code 0x6001, the element's
// code in the high half of the type word), each made with the array's owner
// as parent and holding 0 until read or set. Writing writes the elements in
// order; new ones stand on one line separated by single blanks, and what
// follows the last starts a new line. Single-threaded.
#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

#include <array>
#include <utility>

namespace A2L {

class GenericArray : public Object
{
public:
    static constexpr std::uint16_t kKind = 0x6001;
    std::uint16_t kind() const override { return kKind; }
};

template <class T, int N>
class Array : public GenericArray
{
public:
    static_assert(N > 0);

    explicit Array(Object* owner) : items_(make(owner, std::make_index_sequence<N>())) {}

    std::uint16_t elementKind() const override { return T::kKind; }
    Object* parent() const override { return items_[0].parent(); }
    std::uint32_t tokenIndex() const override { return items_[0].tokenIndex(); }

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
    static std::array<T, N> make(Object* owner, std::index_sequence<I...>)
    {
        return {{((void)I, T(owner))...}};
    }

    std::array<T, N> items_;
};

} // namespace A2L
