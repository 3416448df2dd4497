#pragma once
// korr::gui::wx::Slider: the toolkit's horizontal slider. Every change of its
// position (by the user or by setValue) emits valueChanged with the position
// and then, when it has listeners, fractionChanged with the position as a
// fraction of the range given (0 for an empty range). setValue with the current
// position emits nothing; a value out of range is clamped by the control and
// reported even when the position stays. Scroll events end here. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/slider.h>

class wxScrollEvent;

namespace korr::gui::wx {

class Slider : public wxSlider, public GuardedObject
{
public:
    Slider(wxWindow* parent, int value, int minValue, int maxValue);

    // The range as given: GTK widens an empty one to a single step, which
    // the range and the fraction do not follow.
    void SetRange(int minValue, int maxValue) override;
    int range() const;
    double fraction() const;
    int value() const { return value_; }
    void setValue(int value);
    // Moves the control without a report (the last reported position
    // follows, so that a later move back is reported).
    void setPosition(int value);

    Signal<int> valueChanged;
    Signal<double> fractionChanged;

private:
    void onScroll(wxScrollEvent& event);
    void report();

    int value_;
    int minimum_;
    int maximum_;
};

} // namespace korr::gui::wx
