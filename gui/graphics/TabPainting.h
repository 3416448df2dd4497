#pragma once
// The colours and the geometry of the tab bar's painters (TabPainters.h), as
// pure functions: the two colour schemes, the colours each painter picks for
// an item from its state, the content rectangle and icon place of an item,
// where its edge shadows go and the blurred band they are cut from.
//
// Two painting styles: the gradient style (the button scheme, a vertical
// gradient per item, edge shadows) and the flat style of a framed tab bar
// (the tab scheme, one fill per item, no shadows). Colour mixing truncates
// each channel (mixColours); the contrast colour of a colour is black when
// 255 minus its luma (0.299 R + 0.587 G + 0.114 B) is below 128, else white.
//
// Main thread only where a window or the system colours are read.
#include <array>
#include <cstdint>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxWindow;

namespace korr::gui::wx {

// The gradient style's ten colours: b0 grey 204, b1 and b2 grey 221, b3 grey
// 238, b4 white, b5 to b9 the first five each mixed 20 % toward black; and
// the text colour of a disabled item.
struct ButtonColourScheme
{
    std::array<wxColour, 10> b;
    wxColour disabledText;
};

// The flat style's seven colours: t0 the window background, t1 t0 mixed 50 %
// toward t2, t2 the highlight, t3 the highlight text, t4 to t6 t0, t1 and t2
// each mixed 20 % toward black; and the text colour of a disabled item.
struct TabColourScheme
{
    std::array<wxColour, 7> t;
    wxColour disabledText;
};

ButtonColourScheme buttonColourScheme(const wxColour& disabledText);
// With the grey text of the system colours (entry 17) for disabled items.
ButtonColourScheme buttonColourScheme();

TabColourScheme tabColourScheme(const wxColour& background, const wxColour& highlight,
                                const wxColour& highlightText, const wxColour& disabledText);
// From the window's background and the system colours 13 (highlight), 14
// (highlight text) and 17 (grey text).
TabColourScheme tabColourScheme(const wxWindow& window);

// 0.299 R + 0.587 G + 0.114 B.
double colourLuma(const wxColour& colour);
// Black for light colours, white for dark ones (see above).
wxColour contrastColour(const wxColour& colour);

// What the painters read of an item besides its texts and icon.
struct TabPaintState
{
    // The selected tab, or a pressed built-in button.
    bool active = false;
    // Set only for the group button.
    bool darkerShade = false;
    bool enabled = true;
    // 0 to 1, how far the hover look has come.
    float hover = 0.0f;
};

struct GradientTabColours
{
    wxColour lower; // at the bottom of the gradient
    wxColour upper; // at the top
    wxColour text;
};

struct FlatTabColours
{
    wxColour fill;
    wxColour text;
};

// Active: b9 (darker shade) or b4 at both ends. Otherwise the lower colour b5
// mixed toward b7 by the hover fraction and the upper b6 toward b8 with the
// darker shade, else b0 toward b2 and b1 toward b3. The text the contrast
// colour of lower and upper mixed 50 %, or the disabled text.
GradientTabColours gradientTabColours(const ButtonColourScheme& scheme, const TabPaintState& state);

// Active: t6 (darker shade) or t2. Otherwise t4 mixed toward t5 by the hover
// fraction with the darker shade, else t0 toward t1. The text the contrast
// colour of the fill, t3 for an active item without the darker shade; as the
// highlight and its text are two system colours that need not read together
// (GTK's light highlight takes white at 3.8 : 1), that item's fill, when
// enabled, is t2 moved away from t3 until t3 reads on it at 4.5 : 1
// (groundUnderText). A disabled item has the disabled text and its fill mixed 50 % from t0 toward
// the fill.
FlatTabColours flatTabColours(const TabColourScheme& scheme, const TabPaintState& state);

// The item rectangle deflated on each side by 4 × dpiPercent / 100
// horizontally and 2 × dpiPercent / 100 vertically.
wxRect tabContentRect(const wxRect& item, int dpiPercent);

struct TabIconPlace
{
    wxPoint position; // of the icon's top left
    wxRect content;   // the content rectangle left for the caption
};

// An icon of `bitmap` size: at the right (x = item right − width − 5) or at
// the left (x = item left + 2, the content's left edge moved right by width
// + 4), vertically centred in the item; the content narrower by width + 4.
TabIconPlace placeTabIcon(const wxRect& item, const wxRect& content, const wxSize& bitmap,
                          bool iconOnRight);

// Where an item's edge shadows go (both at y = 0): the left one at the item's
// left − 5, the right one at its right + 5 − the shadow's width (right being
// wxRect::GetRight(), the last column of the item).
int leftShadowX(const wxRect& item);
int rightShadowX(const wxRect& item, int shadowWidth);

// The shadows are cut from a band kShadowBandWidth pixels wide whose middle
// third is black, blurred with a radius of kShadowBlurRadius (TabPainters.h,
// renderShadowBand): the left third is the left shadow, the right third the
// right one.
inline constexpr int kShadowSliceWidth = 6;
inline constexpr int kShadowBandWidth = 3 * kShadowSliceWidth;
inline constexpr int kShadowBlurRadius = 6;

} // namespace korr::gui::wx
