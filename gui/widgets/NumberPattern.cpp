/*
 * Keeps a pattern and its compiled expression; compile replaces both, and matches answers false
 * until a compile has succeeded.
 */
#include "gui/widgets/NumberPattern.h"

#include <wx/regex.h>

namespace korr::gui::wx {

NumberPattern::NumberPattern() = default;

NumberPattern::NumberPattern(const String& pattern)
{
    compile(pattern);
}

// Defaulted here, where wxRegEx is a complete type; unique_ptr cannot delete the incomplete one
// the header declares.
NumberPattern::~NumberPattern() = default;
NumberPattern::NumberPattern(NumberPattern&&) noexcept = default;
NumberPattern& NumberPattern::operator=(NumberPattern&&) noexcept = default;

bool NumberPattern::compile(const String& pattern)
{
    pattern_ = pattern;
    // Dropped first, so a failed compile leaves no older expression in use.
    regex_.reset();
    if (pattern.empty())
        return false;
    auto regex = std::make_unique<wxRegEx>(pattern, wxRE_DEFAULT);
    if (!regex->IsValid())
        return false;
    regex_ = std::move(regex);
    return true;
}

bool NumberPattern::isValid() const
{
    return regex_ != nullptr;
}

bool NumberPattern::matches(const String& text) const
{
    // The patterns are anchored at both ends, so a match is a whole-text match.
    return regex_ && regex_->Matches(text);
}

} // namespace korr::gui::wx
