/*
 * Chooses heading colours by contrast with the surface behind them, and a heading font from the
 * installed faces with a fallback to the window's or the system's font.
 */
#include "gui/graphics/HeadingStyle.h"

#include "gui/graphics/ReadableColour.h"

#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace korr::gui::wx {

wxColour headingColour(const wxColour& surface)
{
    return readableColourOn(surface, wxColour(0, 51, 153), wxColour(122, 192, 255));
}

wxColour headingColourFor(const wxWindow& window)
{
    return headingColour(surfaceColour(window));
}

wxFont headingFont(const wxWindow* window, int points)
{
    if (wxFontEnumerator::IsValidFacename("Segoe UI")) {
        wxFont font(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).FaceName("Segoe UI"));
        if (font.IsOk())
            return font;
    }
    // wxFont copies on write, so the setters below do not alter the window's own font.
    wxFont font = window ? window->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(points);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    return font;
}

} // namespace korr::gui::wx
