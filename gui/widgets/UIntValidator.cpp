/*
 * Judges a text in stages: spaces and emptiness first, then the looser pattern, the strict pattern
 * and at last the parsed number against the limits and the width. setBase compiles both patterns,
 * so each constructor calls it before validate can run.
 */
#include "gui/widgets/UIntValidator.h"

#include "gui/widgets/NumberText.h"

namespace korr::gui::wx {
namespace {

const wchar_t* const kHexAcceptable = L"^(0[xX])?[0-9a-fA-F]+$";
const wchar_t* const kHexIntermediate = L"^(0[xX])?([0-9a-fA-F]|\\w)*$";
const wchar_t* const kDecimalAcceptable = L"^[0-9]+$";
const wchar_t* const kDecimalIntermediate = L"^([0-9]|\\w)*$";

} // namespace

UIntValidator::UIntValidator(int base)
{
    setBase(base);
}

UIntValidator::UIntValidator(std::uint64_t maximum, int base) : maximum_(maximum)
{
    setBase(base);
}

void UIntValidator::setBase(int base)
{
    // Any base other than 16 gets the decimal patterns.
    base_ = base;
    acceptable_.compile(base == 16 ? kHexAcceptable : kDecimalAcceptable);
    intermediate_.compile(base == 16 ? kHexIntermediate : kDecimalIntermediate);
}

Validator::State UIntValidator::validate(const String& text, int& /*caret*/)
{
    if (text.find(L' ') != String::npos)
        return Invalid;
    if (text.empty())
        return allowEmpty_ ? Acceptable : Intermediate;
    if (!intermediate_.matches(text))
        return Invalid;
    // In base 10, "12g" stops here as Intermediate, while "1-2" has already failed the looser
    // pattern.
    if (!acceptable_.matches(text))
        return Intermediate;
    std::uint64_t value = 0;
    if (!parseUnsigned(text, base_ == 16 ? 16 : 10, value))
        return Invalid;
    if (value >= minimum_) {
        if (value > maximum_)
            return Invalid;
        // The length counts a "0x" prefix too: "0x1F" satisfies a width of 4.
        return static_cast<int>(text.length()) < minWidth_ ? Intermediate : Acceptable;
    }
    // With limits 10 and 50, "5" is Intermediate because "50" may follow.
    return value <= maximum_ ? Intermediate : Invalid;
}

void UIntValidator::fixup(String& text)
{
    const int length = static_cast<int>(text.length());
    if (length < minWidth_)
        text = String(static_cast<std::size_t>(minWidth_ - length), L'0') + text;
}

} // namespace korr::gui::wx
