/*
 * Brings moves made in code and by scroll events to listeners through report. setValue and
 * onScroll store the position in value_ before reporting it, while setPosition only stores it.
 * onScroll compares against that stored position, so repeated events for one position are dropped.
 */
#include "gui/widgets/Slider.h"

#include "gui/widgets/EventTypeLists.h"

#include <algorithm>
#include <climits>

namespace korr::gui::wx {

Slider::Slider(wxWindow* parent, int value, int minValue, int maxValue)
    : wxSlider(parent, wxID_ANY, value, minValue, maxValue, wxDefaultPosition, wxDefaultSize,
               wxSL_HORIZONTAL, wxDefaultValidator, "slider"),
      value_(value), minimum_(minValue), maximum_(maxValue)
{
    for (const wxEventTypeTag<wxScrollEvent>& type : scrollEventTypes())
        Bind(type, &Slider::onScroll, this);
}

void Slider::SetRange(int minValue, int maxValue)
{
    minimum_ = minValue;
    maximum_ = maxValue;
    wxSlider::SetRange(minValue, maxValue);
}

int Slider::range() const
{
    // A range wider than an int (say INT_MIN to INT_MAX) reads as the
    // widest an int holds.
    const long long span = static_cast<long long>(maximum_) - minimum_;
    return static_cast<int>(std::clamp<long long>(span, INT_MIN, INT_MAX));
}

double Slider::fraction() const
{
    // Subtracting as doubles avoids int overflow; value 30 in a range of 20 to 60 gives 10 / 40 =
    // 0.25.
    const double span = static_cast<double>(maximum_) - minimum_;
    if (span == 0)
        return 0;
    return (static_cast<double>(value_) - minimum_) / span;
}

void Slider::setValue(int value)
{
    if (value == GetValue())
        return;
    SetValue(value);
    // Read back because the control clamps: 150 in a range of 0 to 100 is stored and reported as
    // 100.
    value_ = GetValue();
    report();
}

void Slider::setPosition(int value)
{
    SetValue(value);
    value_ = GetValue();
}

void Slider::onScroll(wxScrollEvent& event)
{
    // The event ends here.
    const int position = event.GetPosition();
    if (position == value_)
        return;
    value_ = position;
    report();
}

void Slider::report()
{
    // A valueChanged listener may destroy the slider, so the guard is tested before a member is
    // touched again.
    GuardedPtr<Slider> self(this);
    valueChanged(value_);
    if (self && fractionChanged.hasConnections())
        fractionChanged(fraction());
}

} // namespace korr::gui::wx
