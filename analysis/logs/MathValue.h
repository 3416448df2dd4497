#pragma once
// The tagged value of the math channel language: a kind and a 64-bit
// payload read by the kind (a signed or unsigned integer, a double, or the
// number of a channel slot, channel or variable still to be read), and the
// named constants that math information carries.
//
// The kind numbers are fixed: they are shared with the operator codes of the
// math VM, where a push instruction carries a value whose kind is its own
// opcode. Plain value types; any thread.
#include "core/foundation/base/String.h"

#include <bit>
#include <cstdint>

namespace lumo {

enum class MathValueKind : std::int32_t
{
    None = 0,
    Int = 25,         // signed 64-bit integer; truth values are Int 0 and 1
    UInt = 26,        // unsigned 64-bit integer
    Real = 27,        // IEEE 754 double
    ChannelSlot = 28, // a channel slot of the program
    Channel = 29,     // a channel bound directly
    Variable = 31,    // a variable of the program
};

struct MathValue
{
    MathValueKind kind = MathValueKind::None;
    std::uint64_t payload = 0;

    static MathValue ofInt(std::int64_t value)
    {
        return {MathValueKind::Int, std::uint64_t(value)};
    }
    static MathValue ofUInt(std::uint64_t value) { return {MathValueKind::UInt, value}; }
    static MathValue ofReal(double value)
    {
        return {MathValueKind::Real, std::bit_cast<std::uint64_t>(value)};
    }
    static MathValue ofChannelSlot(std::uint32_t slot)
    {
        return {MathValueKind::ChannelSlot, slot};
    }
    static MathValue ofVariable(std::uint32_t variable)
    {
        return {MathValueKind::Variable, variable};
    }

    // Int, UInt and Real.
    bool isNumeric() const
    {
        return kind == MathValueKind::Int || kind == MathValueKind::UInt ||
               kind == MathValueKind::Real;
    }
    // ChannelSlot, Channel and Variable: read before any operation uses them.
    bool isReference() const
    {
        return kind == MathValueKind::ChannelSlot || kind == MathValueKind::Channel ||
               kind == MathValueKind::Variable;
    }

    // The payload read as the type, whatever the kind.
    std::int64_t intPayload() const { return std::int64_t(payload); }
    std::uint64_t uintPayload() const { return payload; }
    double realPayload() const { return std::bit_cast<double>(payload); }

    friend bool operator==(const MathValue&, const MathValue&) = default;
};

// A named constant: compared by its exact name, case included.
struct MathConstant
{
    korr::String name;
    MathValue value;
    korr::String text; // always empty for the built-in constants
};

} // namespace lumo
