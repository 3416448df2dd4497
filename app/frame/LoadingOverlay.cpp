/*
 * Builds a panel with one label, held in the middle by two stretch spacers, and works out its
 * colours once, in the constructor. The smart background has to be set before applyColours runs,
 * because the text colour is mixed from the background in effect at that moment.
 */
#include "app/frame/LoadingOverlay.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Label.h"

#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;

korr::RgbaColour overlayTextColour(const korr::RgbaColour& background,
                                   const korr::RgbaColour& buttonText)
{
    // Equal weights: a channel of 200 in one colour and 100 in the other comes out at about 150.
    return korr::RgbaColour::mix(background, buttonText, 0.5);
}

LoadingOverlay::LoadingOverlay(wxWindow* parent) : Panel(parent, "LoadingOverlay", wxNO_BORDER)
{
    setBackgroundSmartColour(korr::gui::wx::SmartColour(String("System/AppWorkspace")));
    label_ = new korr::gui::wx::Label(this, korr::translate(String("Loading...")));
    // With an unknown face the name stays empty and the Swiss family alone picks the font.
    const bool face = wxFontEnumerator::IsValidFacename(kFace);
    wxFont font(wxFontInfo(kPointSize).Family(wxFONTFAMILY_SWISS).FaceName(face ? kFace : ""));
    label_->SetFont(font);
    applyColours();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer(1);
    sizer->Add(label_, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddStretchSpacer(1);
    SetSizer(sizer);
}

LoadingOverlay::~LoadingOverlay() = default;

void LoadingOverlay::applyColours()
{
    const korr::RgbaColour background = korr::RgbaColour::fromWxColour(GetBackgroundColour());
    const korr::RgbaColour text =
        korr::RgbaColour::fromWxColour(korr::gui::wx::systemColour(wxSYS_COLOUR_BTNTEXT));
    const korr::RgbaColour mixed = overlayTextColour(background, text);
    label_->SetForegroundColour(wxColour(mixed.red, mixed.green, mixed.blue, mixed.alpha));
}

} // namespace txcore
