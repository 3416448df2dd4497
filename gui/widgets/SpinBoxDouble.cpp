/*
 * Keeps a real number, its text and its arrows in step. Arrows and the Up and Down keys ask
 * steppedValue for a target, and that target, like committed text and buddy values, goes through
 * setValue for clamping, display and the signal. Receivers may delete the box, so code that runs
 * on after setValue checks a GuardedPtr first.
 */
#include "gui/widgets/SpinBoxDouble.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/NumberText.h"
#include "gui/widgets/SpinButton.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

SpinBoxDouble::SpinBoxDouble(wxWindow* parent, double minimum, double maximum, double value,
                             double step)
    : Panel(parent, wxBORDER_NONE), value_(value), minimum_(minimum), maximum_(maximum), step_(step)
{
    setBackgroundSmartColour(SmartColour(5));
    setForegroundSmartColour(SmartColour(8));
    edit_ = new DoubleEdit(this, wxBORDER_NONE | wxWANTS_CHARS | wxTE_RIGHT, value);
    button_ = new SpinButton(this);
    button_->setFocusMode(1);
    // The text's least width at 100 %.
    constexpr int kTextWidth = 44;
    layOutSpinField(this, edit_, button_, true, kTextWidth);
    SetInitialSize(GetMinSize());
    setFocusWithin();
    setTrackFocus();
    setPaintCallback(
        [](void* data, wxDC& dc) {
            auto* box = static_cast<SpinBoxDouble*>(data);
            paintSpinFieldFrame(*box, dc, box->HasFocus());
        },
        this);
    button_->spun.connect(this, &SpinBoxDouble::onSpun);
    edit_->editingFinished.connect(this, &SpinBoxDouble::onTextCommitted);
    edit_->returnPressed.connect(this, &SpinBoxDouble::onEnter);
    for (wxWindow* window : {static_cast<wxWindow*>(edit_), static_cast<wxWindow*>(button_),
                             static_cast<wxWindow*>(this)})
        window->Bind(wxEVT_CHAR, &SpinBoxDouble::onChar, this);
}

void SpinBoxDouble::setValue(double value)
{
    // NaN compares false with everything, so it would pass the clamp and the equality test and be
    // stored.
    if (std::isnan(value))
        return;
    // The inner maximum keeps the bounds ordered for std::clamp when the range is reversed; the
    // minimum then wins.
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value == value_)
        return;
    value_ = value;
    edit_->setText(toString(value_));
    valueChanged(value_);
}

void SpinBoxDouble::setRange(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    setValue(value_);
}

// Linear stepping adds or subtracts step_. Logarithmic stepping moves from the truncated decade:
// 250 has log10 of about 2.4, decade 2, so up gives 1000 and down gives 10. The result may lie
// outside the range; setValue clamps it.
double SpinBoxDouble::steppedValue(int direction) const
{
    if (!logarithmic_)
        return value_ + direction * step_;
    // 0 has no decade: it steps to 1. A negative value steps by the decades
    // of its magnitude and keeps its sign.
    if (value_ == 0 || !std::isfinite(value_))
        return value_ == 0 ? 1 : value_;
    // log10 needs a positive number, so the sign is set aside here and put back by copysign.
    const double magnitude = std::abs(value_);
    const double decade = std::trunc(std::log10(magnitude));
    return std::copysign(std::pow(10.0, decade + direction), value_);
}

void SpinBoxDouble::setBuddyValue(double value)
{
    if (std::isnan(value))
        return;
    GuardedPtr<SpinBoxDouble> self(this);
    setValue(value);
    if (!self)
        return;
    // Reached also when setValue changed nothing, so a buddy gets its signal for a repeated value
    // too.
    Refresh();
    valueChanged(value_);
}

BuddyRange SpinBoxDouble::buddyRange() const
{
    // The buddy step is fixed and does not follow step_.
    return BuddyRange{minimum_, maximum_, 0.1};
}

void SpinBoxDouble::onSpun(int direction)
{
    GuardedPtr<SpinBoxDouble> self(this);
    // At 100 in a range of 0 to 100 an up step asks for 101, is clamped back and emits no
    // valueChanged, yet spun(+1) still follows.
    setValue(steppedValue(direction));
    if (self)
        spun(direction);
}

void SpinBoxDouble::onTextCommitted()
{
    GuardedPtr<SpinBoxDouble> self(this);
    double parsed = 0;
    if (parseDouble(edit_->text(), parsed))
        setValue(parsed);
    // A text that does not parse, or one clamped to the value the box
    // already had, shows the value again.
    if (self && edit_->text() != toString(value_))
        edit_->setText(toString(value_));
}

void SpinBoxDouble::onEnter()
{
    GuardedPtr<SpinBoxDouble> self(this);
    onTextCommitted();
    if (self)
        enterPressed(value_);
}

void SpinBoxDouble::onChar(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_UP:
        onSpun(+1);
        break;
    case WXK_DOWN:
        onSpun(-1);
        break;
    default:
        event.Skip();
    }
}

void SpinBoxDouble::DoSetToolTipText(const wxString& tip)
{
    edit_->SetToolTip(tip);
}

void SpinBoxDouble::DoSetToolTip(wxToolTip* tip)
{
    // The text is copied out before the tip, owned by this call, is deleted.
    const wxString text = tip ? tip->GetTip() : wxString();
    delete tip;
    edit_->SetToolTip(text);
}

} // namespace korr::gui::wx
