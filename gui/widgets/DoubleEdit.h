#pragma once
// korr::gui::wx::DoubleEdit: a TextEdit for reals with rounding, limits and a
// choice of formats, guarded by a DoubleValidator.
//
// setValue rounds to the rounding decimals (when set), clamps to the limits,
// stores the value and shows its text; it emits nothing. The text: NaN with
// allowEmpty is empty; with fixed decimals exactly that many ("3.14"); else
// with maximum decimals at most that many, trailing zeros and point dropped
// ("2.5" for 2.50); else six significant digits.
//
// A commit parses the text, rounds and clamps it, emits valueChanged with the
// result and shows the formatted value (an unparseable text shows the old
// value again, without a signal). An empty commit with allowEmpty emits
// nothing. As a Buddyable: its limits, step 10^-n for n = the larger of the
// fixed and rounding decimals when positive, else 0.1; a value equal to the
// current one is ignored, any other reported once. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/TextEdit.h"

#include <cfloat>
#include <memory>

namespace korr {
class SettingsProperty;
}

namespace korr::gui::wx {

class DoubleEdit : public TextEdit, public Buddyable
{
public:
    static constexpr double kNoMinimum = -DBL_MAX;
    static constexpr double kNoMaximum = DBL_MAX;

    DoubleEdit(wxWindow* parent, long style = 0, double value = 0);

    double value() const { return value_; }
    void setValue(double value);

    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // -1: not set.
    void setFixedDecimals(int n);
    void setRoundingDecimals(int n);
    void setMaximumDecimals(int n);
    int fixedDecimals() const { return fixedDecimals_; }
    int roundingDecimals() const { return roundingDecimals_; }
    int maximumDecimals() const { return maximumDecimals_; }
    void setAllowEmpty(bool allow);
    bool allowEmpty() const { return allowEmpty_; }

    // Shows the text and takes its number as the value, without signals (a
    // text that does not parse leaves the value).
    void setText(const String& text) override;
    // Several objects with different values: the "{Multiple}" hint; else the
    // value when there is one.
    void setOptionalValue(double value, bool hasValue, bool multiple);
    // The edit's text kept under the settings key.
    std::shared_ptr<SettingsProperty> valueSetting(const String& key);

    // The value after rounding and clamping (NaN stays NaN).
    double roundAndClamp(double x) const;
    // The text setValue shows for the value.
    String format(double x) const;

    double buddyValue() const override { return value_; }
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<double> valueChanged;

private:
    void onEditingFinished(const String& text);
    void showValue();

    double value_ = 0;
    int fixedDecimals_ = -1;
    int roundingDecimals_ = -1;
    int maximumDecimals_ = -1;
    bool allowEmpty_ = false;
    double minimum_ = kNoMinimum;
    double maximum_ = kNoMaximum;
};

} // namespace korr::gui::wx
