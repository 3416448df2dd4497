#pragma once
// Puts the built-in constants and functions of the math language, and the
// printer of logger expressions, into the hooks through which the log files
// receive them.
// Start-up calls installBuiltinMathHooks once; tests may use either form.
#include "analysis/logs/MathHooks.h"

namespace lumo {

// Sets the built-in symbols (the named constants), the built-in functions
// and the logger-expression printer of `hooks`; the other functions stay as
// they are.
void addBuiltinMathHooks(MathHooks& hooks);
// Installs the functions installed now together with the built-ins.
void installBuiltinMathHooks();

} // namespace lumo
