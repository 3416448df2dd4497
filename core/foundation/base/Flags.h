#pragma once
// A typed set of bit flags over an enumeration whose enumerators are bit
// values. The set also holds bits that no enumerator names, so masks read
// from files or other code survive a round trip.
//
//   enum class ModelFlag : unsigned { Enabled = 1, Editable = 2 };
//   korr::Flags<ModelFlag> f = ModelFlag::Enabled;
//   f |= ModelFlag::Editable;
//   if (f.test(ModelFlag::Editable)) ...
#include <cstdint>
#include <type_traits>

namespace korr {

template <class Enum, class Storage = unsigned>
class Flags
{
public:
    static_assert(std::is_enum_v<Enum>, "Flags takes an enumeration");
    static_assert(std::is_unsigned_v<Storage>, "Flags keeps its bits unsigned");

    using EnumType = Enum;
    using StorageType = Storage;

    constexpr Flags() = default;
    constexpr Flags(Enum flag) : bits_(static_cast<Storage>(flag)) {}
    // Any bit pattern, including bits without an enumerator.
    static constexpr Flags fromBits(Storage bits)
    {
        Flags f;
        f.bits_ = bits;
        return f;
    }

    constexpr Storage bits() const { return bits_; }
    constexpr bool test(Enum flag) const
    {
        return (bits_ & static_cast<Storage>(flag)) == static_cast<Storage>(flag);
    }
    constexpr bool any() const { return bits_ != 0; }
    constexpr bool none() const { return bits_ == 0; }

    constexpr Flags& set(Enum flag, bool on = true)
    {
        if (on)
            bits_ |= static_cast<Storage>(flag);
        else
            bits_ &= ~static_cast<Storage>(flag);
        return *this;
    }
    constexpr Flags& clear(Enum flag) { return set(flag, false); }

    constexpr Flags& operator|=(Flags other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    constexpr Flags& operator&=(Flags other)
    {
        bits_ &= other.bits_;
        return *this;
    }
    constexpr Flags& operator^=(Flags other)
    {
        bits_ ^= other.bits_;
        return *this;
    }
    friend constexpr Flags operator|(Flags a, Flags b) { return a |= b; }
    friend constexpr Flags operator&(Flags a, Flags b) { return a &= b; }
    friend constexpr Flags operator^(Flags a, Flags b) { return a ^= b; }
    constexpr Flags operator~() const { return fromBits(static_cast<Storage>(~bits_)); }
    friend constexpr bool operator==(Flags a, Flags b) { return a.bits_ == b.bits_; }

private:
    Storage bits_ = 0;
};

} // namespace korr
