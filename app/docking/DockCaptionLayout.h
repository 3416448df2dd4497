#pragma once
// The arithmetic of a dock caption, apart from its window: its height from
// the font, where its buttons go, where its title starts and how much of it
// shows, and its colours in each state, each a pair whose title reads. All
// lengths are in pixels of the device the caption draws on; DPI percentages
// as in gui/graphics/DcDpi.h.
#include "core/foundation/base/String.h"
#include "gui/widgets/TextShortening.h"

#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>

namespace txcore {

// The 94 printable ASCII characters "!" to "~", whose text height sets the
// caption's height.
const korr::String& captionHeightSample();

// 16 pixels scaled by the DPI percentage, raised to the text height + 4 when
// that is more.
int captionHeight(int dpiPercent, int textHeight);

// The space right of each button: DPI percentage × 2 / 100.
int captionButtonGap(int dpiPercent);

struct CaptionButtonLayout
{
    // One per visible button, the first the rightmost.
    std::vector<wxRect> rects;
    // Where the title's room ends: the left edge of the leftmost button, or
    // the client's right edge without buttons.
    int titleRight = 0;
};

// Lays out `count` buttons of `buttonSize` from the client's right edge
// leftwards, each `gap` pixels left of the previous one's left edge (of
// the client's last column for the first), vertically centred.
CaptionButtonLayout layoutCaptionButtons(const wxRect& client, int count, const wxSize& buttonSize,
                                         int gap);

// Where the title starts: 2, or behind an icon drawn at 2 (its width + 4);
// a negative width means there is no icon.
int captionTitleStart(int iconWidth);

// The title as drawn into `available` pixels: empty below one pixel,
// otherwise shortened at its end behind "…" until it fits (at least one
// character stays in front of the ellipsis).
korr::String captionTitleText(const korr::String& title, int available,
                              const korr::gui::wx::TextWidth& width);

struct CaptionPalette
{
    wxColour activeText;
    wxColour inactiveText;
    wxColour activeBackground;
    wxColour inactiveBackground;
    // What disabled button icons are painted in (system colour 17).
    wxColour greyText;
};

struct CaptionColours
{
    wxColour background;
    wxColour text;
    wxColour icon;
};

// The least contrast of a caption's title against its background: that of
// body text.
inline constexpr double kCaptionTitleContrast = 4.5;

// The contrast ratio of two colours as readers of text measure it: the sRGB
// relative luminances, (lighter + 0.05) / (darker + 0.05); 1 for equal
// colours, 21 for black on white. Alpha is ignored.
double captionContrast(const wxColour& a, const wxColour& b);

// `text` when it stands out from `background` by kCaptionTitleContrast;
// otherwise the first colour on the way from it to black or to white
// (whichever stands out more from the background) that does. One of black
// and white stands out by at least 4.58 from any background, so there is
// always one.
wxColour readableCaptionText(const wxColour& text, const wxColour& background);

// The active or inactive pair, its text made readable against its
// background (readableCaptionText: a scheme's pair that does not read is
// mended, one that reads is kept); the icons take the text's colour. A
// disabled caption draws its title halfway between background and that
// text, or as much nearer the text as it takes to stand out by
// kCaptionTitleContrast, and its icons in grey.
CaptionColours captionColours(const CaptionPalette& palette, bool active, bool enabled);

} // namespace txcore
