/*
 * Grades the text of a real-number field in two stages: the patterns decide whether it is or can
 * become a number, then the optional range check can lower that grade.
 */
#include "gui/widgets/DoubleValidator.h"

#include "gui/widgets/NumberText.h"

namespace korr::gui::wx {
namespace {

const wchar_t* const kAcceptable = L"^[-\\+]?((([0-9]*(\\.[0-9]+)?)([eE][-\\+]?[0-9]+)?))$";
// Looser than the acceptable pattern: digits may be missing after the point or the exponent, so
// "1." and "1e-" pass while typing.
const wchar_t* const kIntermediate = L"^[-\\+]?((([0-9]*(\\.[0-9]*)?)([eE]?[-\\+]?[0-9]*)?))$";

} // namespace

DoubleValidator::DoubleValidator() : acceptable_(kAcceptable), intermediate_(kIntermediate) {}

DoubleValidator::DoubleValidator(double minimum, double maximum)
    : rangeCheck_(true), minimum_(minimum), maximum_(maximum), acceptable_(kAcceptable),
      intermediate_(kIntermediate)
{}

Validator::State DoubleValidator::validate(const String& text, int& /*caret*/)
{
    if (text.find(L' ') != String::npos)
        return Invalid;
    if (text.empty())
        return allowEmpty_ ? Acceptable : Intermediate;
    if (minimum_ < 0 && text == "-")
        return Intermediate;
    if (!intermediate_.matches(text))
        return Invalid;
    const State state = acceptable_.matches(text) ? Acceptable : Intermediate;
    if (!rangeCheck_)
        return state;
    double value = 0;
    if (!parseDouble(text, value))
        return state;
    if (value < 0 && minimum_ >= 0)
        return Invalid;
    if (value >= minimum_ && value <= maximum_)
        return state;
    // More digits move a number away from zero. In 10 to 50, "3" can still become "30", but "60"
    // is already too far; in -50 to -10 the same holds for "-3" and "-60".
    if (value >= 0)
        return value <= maximum_ ? Intermediate : Invalid;
    return value >= minimum_ ? Intermediate : Invalid;
}

} // namespace korr::gui::wx
