#pragma once
// The operators of the math VM. A program is a flat list of instructions in
// postfix order; each carries one MathValue whose kind word is the
// instruction's opcode, so the push codes 25 to 29 and 31 are also the kinds
// of the values they push. Opcodes above ProgramEnd are never valid.
#include "analysis/logs/MathValue.h"

#include <cstdint>

namespace lumo {

enum class MathOp : std::int32_t
{
    Invalid = 0,
    Reserved = 1,
    End = 2,
    Negate = 3,
    LogicalNot = 4,
    BitNot = 5,
    Add = 6,
    Subtract = 7,
    Multiply = 8,
    Divide = 9,
    ShiftLeft = 10,
    ShiftRight = 11,
    Modulo = 12,
    Power = 13,
    BitAnd = 14,
    BitOr = 15,
    BitXor = 16,
    LogicalAnd = 17,
    LogicalOr = 18,
    Equal = 19,
    NotEqual = 20,
    Greater = 21,
    Less = 22,
    GreaterEqual = 23,
    LessEqual = 24,
    PushInt = 25,
    PushUInt = 26,
    PushReal = 27,
    PushChannelSlot = 28,
    PushChannel = 29,
    Units = 30,
    PushVariable = 31,
    Call = 32,
    ConstMultiply = 33,
    ConstAdd = 34,
    ConstSubtract = 35,
    ConstDivide = 36,
    Assign = 37,
    AddAssign = 38,
    SubtractAssign = 39,
    MultiplyAssign = 40,
    DivideAssign = 41,
    ShiftLeftAssign = 42,
    ShiftRightAssign = 43,
    ModuloAssign = 44,
    BitAndAssign = 45,
    BitOrAssign = 46,
    BitXorAssign = 47,
    ConvertUnits = 48,
    ConvertUnitsPerLayer = 49,
    LayerBegin = 50,
    LayerEnd = 51,
    ProgramEnd = 52,
};

constexpr std::int32_t kMathOpCount = 53;

// The opcode an instruction's operand names.
constexpr MathOp opcodeOf(const MathValue& operand)
{
    return static_cast<MathOp>(operand.kind);
}

// An operand whose kind word is the opcode.
constexpr MathValue operandOf(MathOp op, std::uint64_t payload = 0)
{
    return {static_cast<MathValueKind>(op), payload};
}

} // namespace lumo
