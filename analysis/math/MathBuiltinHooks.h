#pragma once
// Puts the built-in constants and functions of the math language, its
// formula compiler and the printer of logger expressions into the record of
// math functions through which the log files receive them (MathHooks.h).
// makeAnalysisServices (MathServices.h) fills the record of the analysis
// services this way; tests may fill a record of their own.
#include "analysis/logs/MathHooks.h"

namespace lumo {

// Sets the built-in symbols (the named constants), the built-in functions,
// the formula compiler and the logger-expression printer of `hooks`; the
// other functions stay as they are.
void addBuiltinMathHooks(MathHooks& hooks);

} // namespace lumo
