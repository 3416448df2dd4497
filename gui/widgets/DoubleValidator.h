#pragma once
// korr::gui::wx::DoubleValidator: the text rule of real-valued fields
// ("-1.5", "2e-3", ".5"), optionally with a range check. While typing: a space
// is Invalid; an empty text is Intermediate (Acceptable with allowEmpty); an
// unfinished number ("-", "1.", "1e") is Intermediate. With the range check a
// number outside [minimum, maximum] is Intermediate only on the side from
// which further typing can still bring it into range, and a negative number
// is Invalid when the minimum is not negative. fixup leaves the text
// unchanged. Main thread only.
#include "gui/widgets/NumberPattern.h"
#include "gui/widgets/Validator.h"

namespace korr::gui::wx {

class DoubleValidator : public Validator
{
public:
    // No range check, limits 0.
    DoubleValidator();
    // Range check on.
    DoubleValidator(double minimum, double maximum);

    State validate(const String& text, int& caret) override;

    void setAllowEmpty(bool allow) { allowEmpty_ = allow; }
    bool allowEmpty() const { return allowEmpty_; }
    void setRangeCheck(bool on) { rangeCheck_ = on; }
    bool rangeCheck() const { return rangeCheck_; }
    void setRange(double minimum, double maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

private:
    bool rangeCheck_ = false;
    double minimum_ = 0;
    double maximum_ = 0;
    bool allowEmpty_ = false;
    NumberPattern acceptable_;
    NumberPattern intermediate_;
};

} // namespace korr::gui::wx
