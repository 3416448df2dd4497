#pragma once
// korr::gui::wx::IntValidator: the text rule of signed integer fields (32-bit
// limits, base 10 or 16). While typing: a space is Invalid; an empty text is
// Intermediate (Acceptable with allowEmpty); "-" is Intermediate when the
// minimum is negative; word characters are Intermediate (they are reverted at
// the commit); a number outside the limits is Intermediate only on the side
// from which further typing can still bring it into range. Base 16 takes an
// optional "0x" prefix. fixup leaves the text unchanged. Main thread only.
#include "gui/widgets/NumberPattern.h"
#include "gui/widgets/Validator.h"

#include <climits>

namespace korr::gui::wx {

class IntValidator : public Validator
{
public:
    explicit IntValidator(int base = 10);

    State validate(const String& text, int& caret) override;

    void setAllowEmpty(bool allow) { allowEmpty_ = allow; }
    bool allowEmpty() const { return allowEmpty_; }
    void setMinimum(int minimum) { minimum_ = minimum; }
    void setMaximum(int maximum) { maximum_ = maximum; }
    void setRange(int minimum, int maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setBase(int base);
    int base() const { return base_; }

private:
    bool allowEmpty_ = false;
    int minimum_ = INT_MIN;
    int maximum_ = INT_MAX;
    int base_ = 10;
    NumberPattern acceptable_;
    NumberPattern intermediate_;
};

} // namespace korr::gui::wx
