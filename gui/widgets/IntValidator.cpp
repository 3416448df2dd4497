/*
 * Sorts a text into Invalid, Intermediate or Acceptable by stages: special cases first, then a
 * loose and a strict pattern for the base, and last the parsed number against the limits. The
 * order matters, as each stage relies on what the earlier ones let through.
 */
#include "gui/widgets/IntValidator.h"

#include "gui/widgets/NumberText.h"

#include <cstdint>

namespace korr::gui::wx {
namespace {

const wchar_t* const kHexAcceptable = L"^(0[xX])?[0-9a-fA-F]+$";
const wchar_t* const kHexIntermediate = L"^(0[xX])?([0-9a-fA-F]|\\w)*$";
const wchar_t* const kDecimalAcceptable = L"^[-\\+]?[0-9]+$";
const wchar_t* const kDecimalIntermediate = L"^([-\\+]|[0-9]|\\w)*$";

} // namespace

IntValidator::IntValidator(int base)
{
    setBase(base);
}

void IntValidator::setBase(int base)
{
    base_ = base;
    acceptable_.compile(base == 16 ? kHexAcceptable : kDecimalAcceptable);
    intermediate_.compile(base == 16 ? kHexIntermediate : kDecimalIntermediate);
}

Validator::State IntValidator::validate(const String& text, int& /*caret*/)
{
    if (text.find(L' ') != String::npos)
        return Invalid;
    if (text.empty())
        return allowEmpty_ ? Acceptable : Intermediate;
    if (minimum_ < 0 && text == "-")
        return Intermediate;
    if (!intermediate_.matches(text))
        return Invalid;
    // Passing only the loose pattern means unfinished: "+" or "12a" in base 10, "0x" in base 16.
    if (!acceptable_.matches(text))
        return Intermediate;
    std::int64_t value = 0;
    if (!parseSigned(text, base_ == 16 ? 16 : 10, value) || value < INT32_MIN || value > INT32_MAX)
        return Invalid;
    if (value < 0 && minimum_ >= 0)
        return Invalid;
    if (value >= minimum_ && value <= maximum_)
        return Acceptable;
    // Further typing moves a number away from zero: a negative number below
    // the range, or a positive one above it, can never come back.
    if (value < 0)
        return value >= minimum_ ? Intermediate : Invalid;
    return value <= maximum_ ? Intermediate : Invalid;
}

} // namespace korr::gui::wx
