#pragma once
// The built-in functions of the math channel language: the registry of 121
// records in their fixed order (107 names, some overloaded by argument
// count), the function model every lookup model starts with, and the lookup
// of a function by name and argument count.
//
// The registry is built once, on first use from any thread, and is then
// only read; so is the built-in function model. The lookup reads a model
// and keeps no state.
#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathLibrary.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

// Makes the 121 records in registry order (help texts translated).
std::vector<MathFunction> buildBuiltinFunctions();
// The registry: built on the first call; a build that throws is tried again
// by the next call. Every call gives the same list.
const std::vector<MathFunction>& builtinFunctions();
// The same table under the name the filter and picker code knows it by.
inline const std::vector<MathFunction>& builtinMathFunctions()
{
    return builtinFunctions();
}
// 121.
std::size_t builtinFunctionCount();
// Not checked: callers stay below the count.
const MathFunction& builtinFunctionAt(std::size_t index);

// A model of heap copies of every registry record, in registry order, kept
// for the life of the program.
const ConstMathFunctionModel& builtinFunctionModel();

// Why a lookup found nothing.
struct ArityReport
{
    std::int32_t notFound = 1; // 1 when no enabled record of the name was seen
    std::int32_t minArity = 0; // the smallest and largest arity seen (-1:
    std::int32_t maxArity = 0; // variadic); 0 when none was seen
};

// The record the call `name(count arguments)` names in the model, walked in
// order: the first enabled record of that exact name and arity; else, when
// a variadic record of the name was seen, the last such; else null, with
// `report` (when given) filled.
const MathFunction* findFunction(const ConstMathFunctionModel& model, const korr::String& name,
                                 std::int32_t count, ArityReport* report = nullptr);

} // namespace lumo
