/*
 * Keeps a real number in value_ and shows a formatted text of it in a text field. Values set by
 * code pass through roundAndClamp and are then formatted; a commit goes from text through the
 * parser and the same rounding back to value_. The text may carry fewer digits than value_, so
 * display code must not read it back.
 */
#include "gui/widgets/DoubleEdit.h"

#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/NumberText.h"

#include <cmath>
#include <cstdio>

namespace korr::gui::wx {
namespace {

// "%.*f" without the locale: the decimal point is always ".".
String fixedText(double x, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and at most 100
    // decimals that makes 411 characters, which fit. The cap on decimals keeps this true.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 100), x);
    std::string text(buffer, n > 0 ? std::min<std::size_t>(n, sizeof buffer - 1) : 0);
    for (auto& ch : text)
        if (ch == ',')
            ch = '.';
    return String(text);
}

} // namespace

DoubleEdit::DoubleEdit(wxWindow* parent, long style, double value)
    : TextEdit(parent, String(), style), value_(value)
{
    setValidator(RCPtr<Validator>(new DoubleValidator()));
    // The base version is called because the override would parse the shown text back into value_.
    TextEdit::setText(format(value_));
    editingFinished.connect(this, &DoubleEdit::onEditingFinished);
}

double DoubleEdit::roundAndClamp(double x) const
{
    if (std::isnan(x))
        return x;
    if (roundingDecimals_ >= 0) {
        const double scale = std::pow(10.0, roundingDecimals_);
        // With two rounding decimals, 2.346 becomes 234.6, then 235, then 2.35.
        const double scaled = std::round(x * scale) / scale;
        // Rounding a huge number by a large factor overflows: keep it.
        if (std::isfinite(scaled))
            x = scaled;
    }
    // With a minimum set, the maximum can be compared without asking whether it is set, as its
    // default is the largest finite double.
    if (minimum_ != kNoMinimum) {
        if (x > maximum_)
            x = maximum_;
        else if (x < minimum_)
            x = minimum_;
    } else if (maximum_ != kNoMaximum && x > maximum_) {
        x = maximum_;
    }
    return x;
}

String DoubleEdit::format(double x) const
{
    if (std::isnan(x) && allowEmpty_)
        return String();
    if (fixedDecimals_ >= 0)
        return fixedText(x, fixedDecimals_);
    if (maximumDecimals_ >= 0) {
        String text = fixedText(x, maximumDecimals_);
        // Zeros are dropped only after a point: "2.50" becomes "2.5" and "3.00" becomes "3", but
        // "100" shown with no decimals keeps its zeros.
        if (text.find(L'.') != String::npos) {
            while (!text.empty() && text.Last() == L'0')
                text.RemoveLast();
            if (!text.empty() && text.Last() == L'.')
                text.RemoveLast();
        }
        return text;
    }
    return toString(x);
}

void DoubleEdit::showValue()
{
    // Goes past the override, which would store the shortened text: 3.14159 with two fixed
    // decimals would turn into 3.14.
    TextEdit::setText(format(value_));
}

void DoubleEdit::setValue(double value)
{
    value_ = roundAndClamp(value);
    showValue();
}

void DoubleEdit::setMinimum(double minimum)
{
    minimum_ = minimum;
    const double clamped = roundAndClamp(value_);
    // Rewrites the value only when the new limit moves it. NaN differs even from itself, so it is
    // just stored and shown again.
    if (clamped != value_)
        setValue(clamped);
}

void DoubleEdit::setMaximum(double maximum)
{
    maximum_ = maximum;
    const double clamped = roundAndClamp(value_);
    if (clamped != value_)
        setValue(clamped);
}

void DoubleEdit::setFixedDecimals(int n)
{
    if (n == fixedDecimals_)
        return;
    fixedDecimals_ = n;
    showValue();
}

void DoubleEdit::setRoundingDecimals(int n)
{
    if (n == roundingDecimals_)
        return;
    roundingDecimals_ = n;
    showValue();
}

void DoubleEdit::setMaximumDecimals(int n)
{
    if (n == maximumDecimals_)
        return;
    maximumDecimals_ = n;
    showValue();
}

void DoubleEdit::setAllowEmpty(bool allow)
{
    allowEmpty_ = allow;
    if (auto* real = dynamic_cast<DoubleValidator*>(validator().get()))
        real->setAllowEmpty(allow);
}

void DoubleEdit::setText(const String& text)
{
    TextEdit::setText(text);
    double parsed = 0;
    // The parsed number is taken as it is; rounding and limits apply at the next commit.
    if (parseDouble(String(GetValue()), parsed))
        value_ = parsed;
    else if (allowEmpty_ && GetValue().empty())
        value_ = std::nan("");
}

void DoubleEdit::setOptionalValue(double value, bool hasValue, bool multiple)
{
    if (multiple)
        setMultipleValues();
    else if (hasValue)
        setValue(value);
}

std::shared_ptr<SettingsProperty> DoubleEdit::valueSetting(const String& key)
{
    // The returned property can outlive the edit, so its lambdas hold a guarded pointer:
    // afterwards reading gives null and writing does nothing.
    GuardedPtr<DoubleEdit> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            if (!self)
                return Variant(Variant::null);
            return Variant(self->text());
        },
        [self](const Variant& value) {
            if (self)
                self->setText(value.toString());
        });
}

void DoubleEdit::onEditingFinished(const String& text)
{
    GuardedPtr<DoubleEdit> self(this);
    if (text.empty() && allowEmpty_)
        return;
    double parsed = 0;
    if (parseDouble(text, parsed)) {
        value_ = roundAndClamp(parsed);
        valueChanged(value_);
    }
    // A slot of valueChanged may have destroyed the edit.
    if (!self)
        return;
    // Formats value_ afresh, as a slot may have changed it. A typed "3.14159" with two fixed
    // decimals becomes "3.14", and unparseable text is replaced by the old value.
    const String shown = format(value_);
    if (shown != String(GetValue()))
        TextEdit::setText(shown);
}

void DoubleEdit::setBuddyValue(double value)
{
    if (value == value_)
        return;
    setValue(value);
    Refresh();
    // Reports the value after rounding and clamping, which can differ from the one passed in.
    valueChanged(value_);
}

BuddyRange DoubleEdit::buddyRange() const
{
    const int n = std::max(fixedDecimals_, roundingDecimals_);
    // Fixed decimals of 2 and rounding decimals of 3 give a step of 0.001.
    return BuddyRange{minimum_, maximum_, n > 0 ? std::pow(10.0, -n) : 0.1};
}

} // namespace korr::gui::wx
