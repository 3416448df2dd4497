#pragma once
// korr::gui::wx::SliderWithValueAndUnits: a row of a Slider, an IntEdit that
// shows and accepts the same value, and a units label, kept in step: moving
// the slider rewrites the edit; a committed entry moves the slider (clamped,
// and reported by the slider) while the typed value stays in the edit. The
// object owns no window (they belong to the parent) and may be destroyed
// before them: the link from edit to slider belongs to the edit and checks
// that the slider still lives. Main thread only.
#include "core/foundation/base/String.h"

class wxSizer;
class wxWindow;

namespace korr::gui::wx {

class IntEdit;
class Label;
class Slider;

class SliderWithValueAndUnits
{
public:
    // Builds the row on the parent and returns its sizer (the caller places
    // it). A negative labelMinWidth leaves the label at its natural width.
    wxSizer* create(wxWindow* parent, int value, int minValue, int maxValue, const String& units,
                    int labelMinWidth = -1);
    // Moves the slider and shows the value in the edit; no signal.
    void setValue(int value);

    Slider* slider() const { return slider_; }
    IntEdit* edit() const { return edit_; }
    Label* label() const { return label_; }
    wxSizer* sizer() const { return sizer_; }

private:
    Slider* slider_ = nullptr;
    IntEdit* edit_ = nullptr;
    Label* label_ = nullptr;
    wxSizer* sizer_ = nullptr;
};

} // namespace korr::gui::wx
