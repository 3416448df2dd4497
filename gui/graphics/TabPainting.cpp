/*
 * Works out colours and rectangles for the tab painters without touching a device context. The
 * scheme builders derive their darker and middle entries from a few base colours, and
 * gradientTabColours and flatTabColours then pick or mix entries by an item's state. The geometry
 * functions are plain integer arithmetic on the item's rectangle.
 */
#include "gui/graphics/TabPainting.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>
#include <wx/window.h>

namespace korr::gui::wx {
namespace {

// Made at each use: no colour object exists before the application.
wxColour black()
{
    return wxColour(0, 0, 0);
}

wxColour white()
{
    return wxColour(255, 255, 255);
}

wxColour darker(const wxColour& colour)
{
    // Grey 204 becomes 163 (163.2 truncated).
    return mixColours(colour, black(), 0.2);
}

} // namespace

ButtonColourScheme buttonColourScheme(const wxColour& disabledText)
{
    ButtonColourScheme s;
    s.b[0] = wxColour(204, 204, 204);
    s.b[1] = wxColour(221, 221, 221);
    s.b[2] = wxColour(221, 221, 221);
    s.b[3] = wxColour(238, 238, 238);
    s.b[4] = white();
    for (std::size_t i = 0; i < 5; ++i)
        s.b[i + 5] = darker(s.b[i]);
    s.disabledText = disabledText;
    return s;
}

ButtonColourScheme buttonColourScheme()
{
    return buttonColourScheme(systemColour(wxSYS_COLOUR_GRAYTEXT));
}

TabColourScheme tabColourScheme(const wxColour& background, const wxColour& highlight,
                                const wxColour& highlightText, const wxColour& disabledText)
{
    TabColourScheme s;
    s.t[0] = background;
    s.t[2] = highlight;
    // Needs t[0] and t[2], and t[5] below needs this one, hence the order of the assignments.
    s.t[1] = mixColours(s.t[0], s.t[2], 0.5);
    s.t[3] = highlightText;
    s.t[4] = darker(s.t[0]);
    s.t[5] = darker(s.t[1]);
    s.t[6] = darker(s.t[2]);
    s.disabledText = disabledText;
    return s;
}

TabColourScheme tabColourScheme(const wxWindow& window)
{
    return tabColourScheme(window.GetBackgroundColour(), systemColour(wxSYS_COLOUR_HIGHLIGHT),
                           systemColour(wxSYS_COLOUR_HIGHLIGHTTEXT),
                           systemColour(wxSYS_COLOUR_GRAYTEXT));
}

double colourLuma(const wxColour& colour)
{
    return 0.299 * colour.Red() + 0.587 * colour.Green() + 0.114 * colour.Blue();
}

wxColour contrastColour(const wxColour& colour)
{
    // Grey 150 leaves 105 and takes black; grey 100 leaves 155 and takes white.
    return 255.0 - colourLuma(colour) < 128.0 ? black() : white();
}

GradientTabColours gradientTabColours(const ButtonColourScheme& scheme, const TabPaintState& state)
{
    const auto& b = scheme.b;
    GradientTabColours c;
    if (state.active) {
        c.lower = c.upper = state.darkerShade ? b[9] : b[4];
    } else if (state.darkerShade) {
        c.lower = mixColours(b[5], b[7], state.hover);
        c.upper = mixColours(b[6], b[8], state.hover);
    } else {
        // Halfway through the hover, greys 204 and 221 give a lower colour of 212, and 221 and 238
        // an upper one of 229.
        c.lower = mixColours(b[0], b[2], state.hover);
        c.upper = mixColours(b[1], b[3], state.hover);
    }
    c.text =
        state.enabled ? contrastColour(mixColours(c.lower, c.upper, 0.5)) : scheme.disabledText;
    return c;
}

FlatTabColours flatTabColours(const TabColourScheme& scheme, const TabPaintState& state)
{
    const auto& t = scheme.t;
    FlatTabColours c;
    if (state.active)
        c.fill = state.darkerShade ? t[6] : t[2];
    else if (state.darkerShade)
        c.fill = mixColours(t[4], t[5], state.hover);
    else
        c.fill = mixColours(t[0], t[1], state.hover);
    c.text = state.active && !state.darkerShade ? t[3] : contrastColour(c.fill);
    // The fade starts from the fill chosen above, so a disabled active item still shows half of
    // its highlight.
    if (!state.enabled) {
        c.text = scheme.disabledText;
        c.fill = mixColours(t[0], c.fill, 0.5);
    } else if (state.active && !state.darkerShade) {
        // Here the text is a given colour instead of one picked by contrastColour, so the fill has
        // to give way.
        c.fill = toColour(ui::groundUnderText(RgbaColour::fromWxColour(c.fill),
                                              RgbaColour::fromWxColour(c.text), 4.5));
    }
    return c;
}

wxRect tabContentRect(const wxRect& item, int dpiPercent)
{
    // At 125 percent the margins are 5 and 2, as the division truncates.
    return wxRect(item).Deflate(4 * dpiPercent / 100, 2 * dpiPercent / 100);
}

TabIconPlace placeTabIcon(const wxRect& item, const wxRect& content, const wxSize& bitmap,
                          bool iconOnRight)
{
    TabIconPlace place;
    place.content = content;
    // Centred in the item, not the content; a bitmap taller than the item starts above it and is
    // cut by the painter's clip.
    place.position.y = item.y + (item.height - bitmap.y) / 2;
    if (iconOnRight) {
        place.position.x = item.GetRight() - bitmap.x - 5;
    } else {
        place.position.x = item.x + 2;
        place.content.x += bitmap.x + 4;
    }
    // May go negative: a content width of 30 and an icon 32 wide leave -6. The painters test for
    // this before they clip and draw the caption.
    place.content.width -= bitmap.x + 4;
    return place;
}

int leftShadowX(const wxRect& item)
{
    return item.x - 5;
}

int rightShadowX(const wxRect& item, int shadowWidth)
{
    // With the item's last column at 109 and a slice 6 wide this gives 108, so the shadow covers
    // columns 108 to 113.
    return item.GetRight() + 5 - shadowWidth;
}

} // namespace korr::gui::wx
