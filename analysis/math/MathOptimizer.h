#pragma once
// The optimiser of a bound math program: one forward pass over its
// instructions, after the unit pass and before handler dispatch, that
//   - folds every sub-expression whose operands are constants into one
//     constant push (pure built-in calls included, run once on a scratch
//     machine of one lane);
//   - turns +, -, * and / with one constant operand into ConstAdd,
//     ConstSubtract, ConstMultiply and ConstDivide (x / k becomes x times
//     1 / k, so x / 0 multiplies by +infinity);
//   - replaces a channel whose data are constant by its first sample;
//   - removes unit labels that convert nothing.
// Position-dependent and stateful built-ins stay calls, so that they run
// per sample.
//
// The pass works in place: removed instructions are closed up by moving
// the tail of the vector. Rewritten instructions get the handler of their
// new opcode, so the program runs as it stands (dispatch fills them again).
//
// Failures are MathVMException: "Unresolved Units." (a Units instruction
// the unit pass left), "Unhandled Instruction." (an opcode a bound program
// cannot hold), "Optimizer internal error", the two "Optimizer: unexpected
// fold of ..." messages, "Stack underflow error" for operators without
// their operands, and whatever a folded built-in raises. The program is
// not usable after a failure: the caller discards it.
#include "analysis/math/MathProgram.h"

#include <cstddef>

namespace lumo {

// Rewrites the program's instructions and returns their new number; the
// program's vector already has that size (its caller may cut it to the
// count as well).
std::size_t optimizeMathProgram(MathProgram& program);

} // namespace lumo
