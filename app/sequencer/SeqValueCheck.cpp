/*
 * Registers the names of the check enumerations, gives their symbols and compares values. The
 * checkValue overloads all end in the compare template, which needs only ==, < and > from its
 * type. They differ in what they pass as the result for None, and the text overload wraps its
 * arguments in Ordinal so that lessUtf16 decides the order.
 */
#include "app/sequencer/SeqValueCheck.h"

#include "app/sequencer/SequencerEnv.h"
#include "core/models/properties/ChoicePolicies.h"
#include "ecu/values/Var.h"

namespace txcore {

using korr::String;

// The strings are the stored form of the values, so renaming one makes steps saved under the old
// name read as the default set at the end.
void registerEnum(korr::EnumRegistry<SeqValueCheckMethod>& registry)
{
    registry.add(SeqValueCheckMethod::None, String("None"));
    registry.add(SeqValueCheckMethod::EqualTo, String("EqualTo"));
    registry.add(SeqValueCheckMethod::NotEqualTo, String("NotEqualTo"));
    registry.add(SeqValueCheckMethod::GreaterThan, String("GreaterThan"));
    registry.add(SeqValueCheckMethod::LessThan, String("LessThan"));
    registry.add(SeqValueCheckMethod::GreaterOrEqual, String("GreaterOrEqual"));
    registry.add(SeqValueCheckMethod::LessOrEqual, String("LessOrEqual"));
    registry.setDefault(SeqValueCheckMethod::EqualTo);
}

void registerEnum(korr::EnumRegistry<SeqValueCheckOperator>& registry)
{
    registry.add(SeqValueCheckOperator::None, String("None"));
    registry.add(SeqValueCheckOperator::And, String("And"));
    registry.add(SeqValueCheckOperator::Or, String("Or"));
    registry.setDefault(SeqValueCheckOperator::None);
}

void registerEnum(korr::EnumRegistry<SeqObjectValueType>& registry)
{
    registry.add(SeqObjectValueType::String, String("String"));
    registry.add(SeqObjectValueType::Raw, String("Raw"));
    registry.add(SeqObjectValueType::Real, String("Real"));
    registry.setDefault(SeqObjectValueType::String);
}

String checkSymbol(SeqValueCheckMethod method)
{
    switch (method) {
    case SeqValueCheckMethod::EqualTo:
        return String("==");
    case SeqValueCheckMethod::NotEqualTo:
        return String("<>");
    case SeqValueCheckMethod::GreaterThan:
        return String(">");
    case SeqValueCheckMethod::LessThan:
        return String("<");
    case SeqValueCheckMethod::GreaterOrEqual:
        return String(">=");
    case SeqValueCheckMethod::LessOrEqual:
        return String("<=");
    // None lands here together with values outside the enumeration.
    default:
        return String();
    }
}

String operatorSymbol(SeqValueCheckOperator op)
{
    switch (op) {
    case SeqValueCheckOperator::And:
        return String("AND");
    case SeqValueCheckOperator::Or:
        return String("OR");
    default:
        return String();
    }
}

namespace {

// The six comparisons over a type with ==, < and >.
template <class T>
bool compare(SeqValueCheckMethod method, const T& a, const T& b, bool none)
{
    switch (method) {
    // The caller decides what None means: the integer overload passes true, the ECU value and text
    // overloads pass false.
    case SeqValueCheckMethod::None:
        return none;
    case SeqValueCheckMethod::EqualTo:
        return a == b;
    // Being the negation of ==, this passes when either side is NaN.
    case SeqValueCheckMethod::NotEqualTo:
        return !(a == b);
    case SeqValueCheckMethod::GreaterThan:
        return a > b;
    case SeqValueCheckMethod::LessThan:
        return a < b;
    // Built from == and > rather than from !(a < b), which would be true for NaN; this way NaN
    // fails.
    case SeqValueCheckMethod::GreaterOrEqual:
        return a == b || a > b;
    case SeqValueCheckMethod::LessOrEqual:
        return a == b || a < b;
    }
    // Reached only by a number cast to the enumeration that matches no enumerator.
    return false;
}

// A text in the ordinal order of its UTF-16 code units.
struct Ordinal
{
    // A reference, not a copy: an Ordinal may not outlive the text it was made from. In checkValue
    // both live until compare returns.
    const String& text;
    friend bool operator==(const Ordinal& a, const Ordinal& b) { return a.text == b.text; }
    friend bool operator<(const Ordinal& a, const Ordinal& b) { return lessUtf16(a.text, b.text); }
    // The same ordering with its arguments swapped, so < and > can't disagree.
    friend bool operator>(const Ordinal& a, const Ordinal& b) { return lessUtf16(b.text, a.text); }
};

} // namespace

bool checkValue(SeqValueCheckMethod method, int actual, int reference)
{
    return compare(method, actual, reference, true);
}

bool checkValue(SeqValueCheckMethod method, const vellora::Var& actual,
                const vellora::Var& expected)
{
    return compare(method, actual, expected, false);
}

bool checkValue(SeqValueCheckMethod method, const String& actual, const String& expected)
{
    // Texts are not read as numbers: "10" is less than "9" because '1' sorts before '9', while the
    // integer overload finds 10 greater.
    return compare(method, Ordinal{actual}, Ordinal{expected}, false);
}

} // namespace txcore
