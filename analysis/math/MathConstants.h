#pragma once
// The named constants of the math channel language: "PI", "PHI", "E",
// "true" and "false", in that order. Names are matched exactly, case
// included; "true" and "false" are Int values.
//
// The table is built once and then only read, from any thread.
#include "analysis/logs/MathValue.h"
#include "core/foundation/base/String.h"

#include <vector>

namespace lumo {

// The five constants in order.
const std::vector<MathConstant>& mathConstants();
// The first constant of exactly that name, or null.
const MathConstant* findMathConstant(const korr::String& name);
// Appends copies of the five constants, in order.
void appendMathConstants(std::vector<MathConstant>& list);

} // namespace lumo
