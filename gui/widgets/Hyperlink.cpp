/*
 * Picks a hyperlink's colours from the surface under it, at construction and again at each paint,
 * and sends clicks to the signal while something is connected to it. Events that are skipped go on
 * to the handling of wxWidgets.
 */
#include "gui/widgets/Hyperlink.h"

#include "gui/graphics/ReadableColour.h"

namespace korr::gui::wx {

HyperlinkColours hyperlinkColours(const wxColour& surface)
{
    const HyperlinkColours light{wxColour(0, 74, 255), wxColour(170, 0, 0)};
    const HyperlinkColours dark{wxColour(122, 192, 255), wxColour(241, 241, 241)};
    // The link colour that reads better decides for the pair; the hover colour is not tested
    // itself.
    return readableColourOn(surface, light.link, dark.link) == dark.link ? dark : light;
}

Hyperlink::Hyperlink(wxWindow* parent, const wxString& label, const wxString& url)
    : wxGenericHyperlinkCtrl(parent, wxID_ANY, label, url, wxDefaultPosition, wxDefaultSize,
                             wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER, "hyperlink")
{
    applyColours();
    Bind(wxEVT_HYPERLINK, &Hyperlink::onLink, this);
    Bind(wxEVT_PAINT, &Hyperlink::onPaint, this);
}

void Hyperlink::applyColours()
{
    const wxWindow* parent = GetParent();
    const HyperlinkColours colours =
        hyperlinkColours(UseBgCol() || !parent ? GetBackgroundColour() : surfaceColour(*parent));
    // Each setter repaints: only a change is set, so a paint does not ask
    // for another.
    if (GetNormalColour() != colours.link)
        SetNormalColour(colours.link);
    if (GetVisitedColour() != colours.link)
        SetVisitedColour(colours.link);
    if (GetHoverColour() != colours.hover)
        SetHoverColour(colours.hover);
}

void Hyperlink::onPaint(wxPaintEvent& event)
{
    // Set before the event is skipped to the base class, so that this paint already draws in the
    // new colours.
    applyColours();
    event.Skip();
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::onLink(wxHyperlinkEvent& event)
{
    // Returning without Skip marks the event as handled, which keeps the base class from opening
    // the URL.
    if (clicked.hasConnections()) {
        clicked();
        return;
    }
    event.Skip();
}

} // namespace korr::gui::wx
