#pragma once
// korr::gui::wx::UIntValidator: the text rule of unsigned integer fields
// (64-bit limits, base 10 or 16 with an optional "0x" prefix, a minimum
// width in characters). While typing: a space is Invalid; an empty text is
// Intermediate (Acceptable with allowEmpty); word characters are
// Intermediate; a number above the maximum is Invalid, one below the minimum
// or shorter than the minimum width Intermediate. fixup pads the text on the
// left with "0" up to the minimum width. Changing the base recompiles the
// patterns. Main thread only.
#include "gui/widgets/NumberPattern.h"
#include "gui/widgets/Validator.h"

#include <cstdint>

namespace korr::gui::wx {

class UIntValidator : public Validator
{
public:
    explicit UIntValidator(int base = 10);
    UIntValidator(std::uint64_t maximum, int base);

    State validate(const String& text, int& caret) override;
    void fixup(String& text) override;

    void setBase(int base);
    int base() const { return base_; }
    void setMinWidth(int width) { minWidth_ = width; }
    int minWidth() const { return minWidth_; }
    void setAllowEmpty(bool allow) { allowEmpty_ = allow; }
    bool allowEmpty() const { return allowEmpty_; }
    void setMinimum(std::uint64_t minimum) { minimum_ = minimum; }
    void setMaximum(std::uint64_t maximum) { maximum_ = maximum; }
    std::uint64_t minimum() const { return minimum_; }
    std::uint64_t maximum() const { return maximum_; }

private:
    std::uint64_t minimum_ = 0;
    std::uint64_t maximum_ = UINT64_MAX;
    int base_ = 10;
    int minWidth_ = 0;
    bool allowEmpty_ = false;
    NumberPattern acceptable_;
    NumberPattern intermediate_;
};

} // namespace korr::gui::wx
