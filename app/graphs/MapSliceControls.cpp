/*
 * Builds the bar's controls from left to right, binds their events, and passes data both ways
 * between them and the view. A user change goes through an on...() handler, which checks the value
 * and calls the view's setter; the setter then normally calls update() to read the view back into
 * every control. The updating_ counter breaks that circle, since the handlers return at once while
 * update() runs. The bar relies on the view's proxy and graph already existing when it is built.
 */
#include "app/graphs/MapSliceControls.h"

#include "app/graphs/MapSliceView.h"
#include "app/graphs/SliceModelProxy.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinKnobEdit.h"

#include <algorithm>
#include <cmath>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace korr {

namespace gw = gui::wx;

MapSliceControls::MapSliceControls(MapSliceView* view)
    : gw::Panel(view, wxTAB_TRAVERSAL), view_(view)
{
    const int dpi = gw::dpiPercent(this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const auto item = [&](wxWindow* w) { sizer->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2); };
    const auto line = [&] {
        sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL,
                                    "staticLine"),
                   0, wxALL | wxEXPAND, 2);
    };
    sizer->AddSpacer(2);
    item(new wxStaticText(this, wxID_ANY, translate(String("Axis"))));
    axisCombo_ = new wxChoice(this, wxID_ANY);
    axisCombo_->Append(translate(String("Slice X")));
    axisCombo_->Append(translate(String("Slice Y")));
    item(axisCombo_);
    sizer->AddSpacer(2);
    followSliceCheck_ = new gw::CheckBox(this, translate(String("Follow Slice")));
    item(followSliceCheck_);
    sliceEdit_ = new gw::SpinKnobEdit(this);
    sliceEdit_->SetMinSize(wxSize(60 * dpi / 100, -1));
    item(sliceEdit_);
    sizer->AddSpacer(2);
    line();
    item(new wxStaticText(this, wxID_ANY, translate(String("Follow ECU"))));
    followCombo_ = new wxChoice(this, wxID_ANY);
    for (const char* label : {"Disabled", "Hard Selection", "Soft Selection"})
        followCombo_->Append(translate(String(label)));
    followCombo_->SetMinSize(wxSize(100 * dpi / 100, -1));
    item(followCombo_);
    sizer->AddSpacer(2);
    line();
    rangeKnob_ = new gw::Knob(this);
    rangeKnob_->SetMinSize(wxSize(22 * dpi / 100, 22 * dpi / 100));
    rangeKnob_->SetSize(rangeKnob_->GetMinSize());
    // The full scale of 16 matches the upper limit to which the view clamps its map selection's
    // soft range.
    rangeKnob_->setScale(16.0);
    item(rangeKnob_);
    item(new wxStaticText(this, wxID_ANY, translate(String("Select Range"))));
    sizer->AddStretchSpacer(1);
    SetSizer(sizer);

    axisCombo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { onAxisChosen(e.GetSelection()); });
    followCombo_->Bind(wxEVT_CHOICE,
                       [this](wxCommandEvent& e) { onFollowChosen(e.GetSelection()); });
    followSliceCheck_->changed.connect(this, [this](bool on) { onFollowSliceChecked(on); });
    sliceEdit_->valueChanged.connect(this, [this](double v) { onSliceTyped(v); });
    rangeKnob_->valueChanged.connect(this, [this](double v) { onRangeTurned(v); });
    // The view's pointer to this bar is still null here, as it is assigned after this constructor
    // returns. The first update() must therefore only read from the view, which the updating_
    // guard ensures.
    update();
}

void MapSliceControls::onAxisChosen(int axis)
{
    // A negative index means that no entry is selected.
    if (updating_ || axis < 0)
        return;
    view_->setSliceAxis(axis);
}

void MapSliceControls::onFollowChosen(int mode)
{
    // The list position is cast straight to FollowMode, so the order of the combo's entries must
    // match the enum's values.
    if (updating_ || mode < 0 || mode > 2)
        return;
    view_->setFollowMode(FollowMode(mode));
}

void MapSliceControls::onFollowSliceChecked(bool on)
{
    if (updating_ || on == view_->followSlice())
        return;
    view_->setFollowSlice(on);
}

void MapSliceControls::onSliceTyped(double value)
{
    // The sign is tested before rounding, so -0.4 is refused although it would round to 0.
    if (updating_ || !std::isfinite(value) || value < 0)
        return;
    // With 8 slices, 2.6 selects slice 3, while 7.5 rounds to 8 and is dropped as out of range.
    const unsigned n = unsigned(std::lround(value));
    SliceModelProxy& proxy = view_->proxy();
    if (n < unsigned(proxy.sliceCount()) && n != proxy.sliceIndex())
        view_->setSliceIndex(n);
}

void MapSliceControls::onRangeTurned(double value)
{
    if (updating_)
        return;
    view_->setSoftSelectionRange(value);
}

void MapSliceControls::update()
{
    // A count rather than a flag, so that a nested update() does not lift the guard before the
    // outer one ends.
    ++updating_;
    SliceModelProxy& proxy = view_->proxy();
    followCombo_->SetSelection(int(view_->followMode()));
    axisCombo_->SetSelection(proxy.sliceAxis());
    followSliceCheck_->SetValue(view_->followSlice());
    rangeKnob_->suppressSignals(true);
    rangeKnob_->setValue(view_->softSelectionRange());
    rangeKnob_->suppressSignals(false);
    const int count = proxy.sliceCount();
    // Slices count from 0: 12 slices give a maximum of 11, and none gives 0.
    const unsigned max = count > 0 ? unsigned(count - 1) : 0u;
    if (max != sliceMax_) {
        sliceMax_ = max;
        // The scale never falls below 1, even for a map with a single slice. It is set before the
        // value so that the number below meets the new range.
        sliceEdit_->setScale(std::max(double(max), 1.0));
    }
    // The field is rewritten only when its rounded value differs from the view's slice, so an
    // entry of 3.4 stays as typed while slice 3 is shown.
    if (std::lround(sliceEdit_->value()) != long(proxy.sliceIndex()))
        sliceEdit_->setValue(double(proxy.sliceIndex()));
    --updating_;
}

} // namespace korr
