#pragma once
// Evaluates a one-line arithmetic formula over one variable, as conversions
// such as "x * 0.5 + 10" are given for calibration values. Any identifier
// stands for the variable; "mult" is a second spelling of "*". Numbers are
// decimal ("2", "0.25") or hexadecimal after "$" ("$FF"); brackets are ( ) or
// { }; a ";" ends the formula. Negation binds tighter than "*" and "/".
#include <string_view>

namespace korr {

// True with the value in result when the formula is well formed; false for
// anything else (result is then not meaningful), including formulas nested
// deeper than kMaxFormulaDepth pending operators or values.
bool evaluateFormula(std::string_view text, double x, double& result);

inline constexpr int kMaxFormulaDepth = 256;

} // namespace korr
