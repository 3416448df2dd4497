/*
 * Shows the tip as two nested panels, the outer one's background serving as the border around the
 * inner one that holds the label. Colours and sizes are taken once, in the constructor, from the
 * theme mode and DPI.
 */
#include "gui/controls/CallTipPanel.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr::gui::wx {

CallTipColours callTipColours(int themeMode)
{
    if (themeMode != 0)
        return {wxColour(77, 77, 80), wxColour(66, 66, 69), wxColour(241, 241, 241)};
    return {wxColour(100, 100, 100), wxColour(255, 255, 225), *wxBLACK};
}

CallTipPanel::CallTipPanel(wxWindow* parent, const wxString& text) : Panel(parent, 0)
{
    const CallTipColours colours = callTipColours(themeMode());
    const int percent = dpiPercent(this);
    SetBackgroundColour(colours.border);
    inner_ = new Panel(this, 0);
    inner_->SetBackgroundColour(colours.background);
    label_ = new wxStaticText(inner_, wxID_ANY, text);
    label_->SetBackgroundColour(colours.background);
    label_->SetForegroundColour(colours.text);
    // Wrapping comes before Fit, which sizes the panel to the wrapped lines.
    label_->Wrap(4 * percent);

    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(label_, 0, wxEXPAND | wxALL, percent / 10);
    inner_->SetSizer(innerSizer);
    auto* outerSizer = new wxBoxSizer(wxVERTICAL);
    // Integer division: 150 percent still gives 1 pixel, 200 gives 2.
    outerSizer->Add(inner_, 1, wxEXPAND | wxALL, percent / 100);
    SetSizer(outerSizer);
    Fit();
}

} // namespace korr::gui::wx
