#pragma once
// SelectRangePopup: the borderless pop-up of the view tool bar's "Soft
// Selection Range" tool: an icon, a bold title and a slider (0 to 1000,
// at least 250 px wide) for the soft selection range 0 to 16. Every move of
// the slider reports the range at once (position x 16 / 1000); the pop-up
// touches no view itself. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/TransientFrame.h"

namespace korr::gui::wx {
class Panel;
class Slider;
} // namespace korr::gui::wx

namespace korr {

class SelectRangePopup : public gui::wx::TransientFrame
{
public:
    explicit SelectRangePopup(wxWindow* parent);

    // Puts the slider at int(range x 62.5), held to 0 ... 1000, without a
    // report.
    void setRange(double range);
    gui::wx::Slider* slider() const { return slider_; }
    // The slider position as a range.
    static double rangeOfPosition(int position) { return position * 16.0 / 1000.0; }
    static int positionOfRange(double range);

    Signal<double> rangeChanged;

private:
    gui::wx::Panel* panel_ = nullptr;
    gui::wx::Slider* slider_ = nullptr;
};

} // namespace korr
