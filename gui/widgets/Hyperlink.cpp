#include "gui/widgets/Hyperlink.h"

#include "gui/graphics/AppGraphics.h"

namespace korr::gui::wx {

HyperlinkColours hyperlinkColours(bool darkTheme)
{
    if (darkTheme)
        return {wxColour(122, 192, 255), wxColour(241, 241, 241)};
    return {wxColour(0, 74, 255), wxColour(170, 0, 0)};
}

Hyperlink::Hyperlink(wxWindow* parent, const wxString& label, const wxString& url)
    : wxGenericHyperlinkCtrl(parent, wxID_ANY, label, url, wxDefaultPosition, wxDefaultSize,
                             wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER, "hyperlink")
{
    const HyperlinkColours colours = hyperlinkColours(isDarkTheme());
    SetNormalColour(colours.link);
    SetVisitedColour(colours.link);
    SetHoverColour(colours.hover);
    Bind(wxEVT_HYPERLINK, &Hyperlink::onLink, this);
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::onLink(wxHyperlinkEvent& event)
{
    if (clicked.hasConnections()) {
        clicked();
        return;
    }
    event.Skip();
}

} // namespace korr::gui::wx
