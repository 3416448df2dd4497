/*
 * Measures text widths with a font created once at construction from the faces the system knows;
 * each measurement then puts that font on a fresh screen context.
 */
#include "app/startup/ScreenTextMeasurer.h"

#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/fontenum.h>

namespace korr::gui::wx {

korr::String ScreenTextMeasurer::chooseFace()
{
    for (const char* face : {"Arial", "Liberation Sans"}) {
        if (wxFontEnumerator::IsValidFacename(face))
            return face;
    }
    // An empty face name leaves the choice to the Swiss family that the constructor passes along.
    return {};
}

ScreenTextMeasurer::ScreenTextMeasurer()
    : font_(std::make_unique<wxFont>(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                                     wxFONTWEIGHT_NORMAL, false, chooseFace()))
{}

ScreenTextMeasurer::~ScreenTextMeasurer() = default;

int ScreenTextMeasurer::textWidth(const korr::String& text) const
{
    if (text.empty())
        return 0;
    wxScreenDC dc;
    dc.SetFont(*font_);
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent(text, &width, &height);
    return width;
}

korr::String ScreenTextMeasurer::faceName() const
{
    return font_->GetFaceName();
}

// measurer_ is declared before installed_, so it is built before its address is handed over and is
// destroyed only after the scope has ended.
DefaultScreenTextMeasurer::DefaultScreenTextMeasurer() : installed_(&measurer_) {}

} // namespace korr::gui::wx
