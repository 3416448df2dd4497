#pragma once
// How steps judge a value: the comparison of an actual with an expected
// value (SeqValueCheckMethod), how two comparisons combine
// (SeqValueCheckOperator) and in which form an ECU object's value is taken
// (SeqObjectValueType). Each is stored and shown by its name; an unknown
// name reads as EqualTo for a method and as None or String for the others.
//
// checkValue compares integers (answers of prompts, exit codes), ECU values
// (the promotion rules of vellora::Var; NaN equals nothing) and texts
// (UTF-16 code units, no case folding, a prefix is the smaller). None passes
// for integers and fails for the other two; a method outside the table fails.
#include "core/foundation/base/String.h"

namespace korr {
template <class E>
class EnumRegistry;
}

namespace vellora {
class Var;
}

namespace txcore {

enum class SeqValueCheckMethod : int
{
    None = 0,
    EqualTo = 1,
    NotEqualTo = 2,
    GreaterThan = 3,
    LessThan = 4,
    GreaterOrEqual = 5,
    LessOrEqual = 6,
};

enum class SeqValueCheckOperator : int
{
    None = 0,
    And = 1,
    Or = 2,
};

enum class SeqObjectValueType : int
{
    String = 0,
    Raw = 1,
    Real = 2,
};

void registerEnum(korr::EnumRegistry<SeqValueCheckMethod>& registry);
void registerEnum(korr::EnumRegistry<SeqValueCheckOperator>& registry);
void registerEnum(korr::EnumRegistry<SeqObjectValueType>& registry);

// The symbols in step descriptions: "==", "<>" ... and "AND", "OR"; empty
// for None and values outside the tables.
korr::String checkSymbol(SeqValueCheckMethod method);
korr::String operatorSymbol(SeqValueCheckOperator op);

bool checkValue(SeqValueCheckMethod method, int actual, int reference);
bool checkValue(SeqValueCheckMethod method, const vellora::Var& actual,
                const vellora::Var& expected);
bool checkValue(SeqValueCheckMethod method, const korr::String& actual,
                const korr::String& expected);

} // namespace txcore
