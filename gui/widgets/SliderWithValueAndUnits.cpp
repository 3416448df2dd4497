#include "gui/widgets/SliderWithValueAndUnits.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

#include <algorithm>
#include <climits>

namespace korr::gui::wx {

wxSizer* SliderWithValueAndUnits::create(wxWindow* parent, int value, int minValue, int maxValue,
                                         const String& units, int labelMinWidth)
{
    slider_ = new Slider(parent, value, minValue, maxValue);
    edit_ = new IntEdit(parent, value, 10, wxTE_RIGHT);
    label_ = new Label(parent, units, 0);
    if (labelMinWidth >= 0)
        label_->SetMinSize(wxSize(labelMinWidth, -1));
    edit_->SetInitialSize(wxSize(dpiPercent(parent) * 40 / 100, -1));

    IntEdit* edit = edit_;
    slider_->valueChanged.connect(edit, [edit](int position) { edit->setValue(position); });
    // The edit owns this link and it captures the windows, not this row
    // object: the row may be gone long before its windows are.
    GuardedPtr<Slider> slider(slider_);
    edit_->valueChanged.connect(edit, [edit, slider](std::int64_t typed) {
        if (!slider)
            return;
        GuardedPtr<IntEdit> self(edit);
        slider->setValue(static_cast<int>(std::clamp<std::int64_t>(typed, INT_MIN, INT_MAX)));
        // The slider rewrote the edit with its clamped position: the typed
        // value stays shown.
        if (self && self->value() != typed)
            self->setValue(typed);
    });

    auto* row = new BoxSizer(wxHORIZONTAL, defaultBorder());
    row->Add(slider_, 1, wxEXPAND);
    row->Add(edit_, 0, wxEXPAND);
    row->Add(label_, 0, wxEXPAND);
    sizer_ = row;
    return sizer_;
}

void SliderWithValueAndUnits::setValue(int value)
{
    if (slider_)
        slider_->setPosition(value);
    if (edit_)
        edit_->setValue(value);
}

} // namespace korr::gui::wx
