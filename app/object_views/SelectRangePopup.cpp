#include "app/object_views/SelectRangePopup.h"

#include "core/foundation/base/String.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/Slider.h"

#include <algorithm>
#include <cmath>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace korr {

SelectRangePopup::SelectRangePopup(wxWindow* parent)
    : gui::wx::TransientFrame(parent, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT |
                                          wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR)
{
    panel_ = new gui::wx::Panel(this);
    panel_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap bitmap = gui::wx::loadIcon("soft-select.png").bitmap(this);
    if (!bitmap.IsOk())
        bitmap = wxBitmap(16, 16);
    auto* icon = new wxStaticBitmap(panel_, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, 0,
                                    "staticBitmap");
    icon->SetMinSize(wxSize(16, 16));
    auto* label = new wxStaticText(panel_, wxID_ANY, translate("Soft Selection Range"));
    wxFont bold = label->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(bold);
    slider_ = new gui::wx::Slider(panel_, 0, 0, 1000);
    slider_->SetMinSize(wxSize(FromDIP(250), -1));
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(icon, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(row, 0, wxEXPAND);
    column->Add(slider_, 0, wxALL | wxEXPAND, 5);
    panel_->SetSizer(column);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel_, 1, wxEXPAND);
    SetSizerAndFit(frameSizer);
    slider_->valueChanged.connect(
        this, [this](int position) { rangeChanged.emit(rangeOfPosition(position)); });
}

int SelectRangePopup::positionOfRange(double range)
{
    if (!(range > 0.0))
        return 0;
    return int(std::min(range * 1000.0 * 0.0625, 1000.0));
}

void SelectRangePopup::setRange(double range)
{
    slider_->setPosition(positionOfRange(range));
}

} // namespace korr
