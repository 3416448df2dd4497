#pragma once
// The toolkit button's painting as pure functions of its state, its colours
// and the look of the theme, so that every state of every look can be
// checked without a window: the state of the images, the colours of face and
// text, the frame of the classic and the dark look (as one-pixel spans), the
// place of bitmap and label, and the best size.
//
// Rectangles are those of the GUI library (x, y, width, height); a span is a
// rectangle of pixels filled in one colour. The system colours the painter
// reads are asked of the lookup it is given (entries numbered like
// wxSystemColour). Any thread; nothing here draws.
#include <functional>
#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxImage;

namespace korr::gui::wx {

// The images of a button, one per state, and the state a paint shows.
enum ButtonImageState
{
    State_Normal = 0,
    State_Current = 1, // hover, or the mouse captured
    State_Pressed = 2,
    State_Disabled = 3,
    State_Focused = 4,
    State_Max = 5,
};

// The look a button paints in: the platform's own face (the native look),
// the toolkit's classic frame (a custom light theme) or the dark frame.
enum class ButtonLook
{
    Native,
    Classic,
    Dark,
};

using SystemColourLookup = std::function<wxColour(int entry)>;

// Disabled first, then pressed, then hover (or captured), then focused.
ButtonImageState buttonState(bool disabled, bool pressed, bool hover, bool focused);

// The colour members of a button, one pair per state; an invalid colour is
// unset.
struct ButtonStateColours
{
    wxColour backgroundNormal, backgroundHover, backgroundPushed, backgroundHoverPushed,
        backgroundDisabled;
    wxColour foregroundNormal, foregroundHover, foregroundPushed, foregroundHoverPushed,
        foregroundDisabled;
};

struct ButtonColourInput
{
    wxColour windowBackground;
    wxColour windowForeground;
    ButtonStateColours colours;
    bool disabled = false;
    bool hover = false;
    bool pushed = false;
    ButtonLook look = ButtonLook::Native;
};

struct ButtonColours
{
    wxColour background;
    wxColour foreground;
};

// Face and text colour: the window's, replaced by the set colours of the
// state (disabled text grey-text 17 when unset; the dark look's hover face
// entry 16; hover and pushed falls back to hover).
ButtonColours buttonColours(const ButtonColourInput& input, const SystemColourLookup& system);

struct ButtonSpan
{
    wxRect pixels;
    wxColour colour;
};

struct ButtonFrame
{
    std::vector<ButtonSpan> spans;
    // What is left inside the frame for bitmap and label.
    wxRect inner;
};

// The frame of the classic look (dark, shadow, light and highlight lines;
// an extra dark ring when selected, a sunken pair when pushed) or of the
// dark look (one ring: entry 13 pushed, 20 selected, 16 otherwise). The
// inner rectangle is `rect` less 4 on every side.
ButtonFrame buttonFrame(const wxRect& rect, bool selected, bool pushed, bool dark,
                        const SystemColourLookup& system);

// The one-pixel outline of a rectangle as four spans.
void appendOutline(std::vector<ButtonSpan>& spans, const wxRect& rect, const wxColour& colour);

struct ButtonLayoutInput
{
    wxRect rect;
    bool hasImage = false;
    wxSize bitmap;      // of the image shown
    int marginY = 0;    // the image's vertical margin
    int charWidth = 0;  // of the button's font
    int direction = 16; // wxLEFT, wxRIGHT, wxTOP or wxBOTTOM
    bool labelShown = false;
    wxSize labelExtent; // of the whole label, every line
    // wxALIGN_* flags (buttonLabelAlignment): across, they place the group of
    // bitmap and label when side by side.
    int labelAlignment = wxALIGN_CENTER;
};

struct ButtonLayout
{
    bool drawBitmap = false;
    wxPoint bitmapAt;
    wxRect labelRect;
    // Painting went on as for wxLEFT.
    bool invalidDirection = false;
};

// Where bitmap and label go: a label-less bitmap centred; beside the label
// (gap = character width × 2 / 3) the group of both centred (or at the side
// the alignment names); above or below
// it the bitmap centred across and the label in the rest.
ButtonLayout layoutButton(const ButtonLayoutInput& input);

// The rectangle a label of several lines is drawn in: its extent centred in
// the label rectangle.
wxRect centredLabelRect(const wxRect& labelRect, const wxSize& extent);

// The label's alignment (wxALIGN_* flags) for a button's window style: the
// label goes to the side wxBU_LEFT, wxBU_RIGHT, wxBU_TOP or wxBU_BOTTOM names
// and is centred along any axis no flag names.
int buttonLabelAlignment(long style);

// The rectangle a label of several lines is drawn in: its extent placed in
// the label rectangle as the alignment says.
wxRect alignedLabelRect(const wxRect& labelRect, const wxSize& extent, int alignment);

// The focus rectangle is the toolkit's own in every look (GTK's focus
// outline is drawn inset by its theme, where it runs through the content):
// a dotted line in the label's colour around the content, never through the
// bitmap.
//
// Where the focus rectangle may go: inside the face, one pixel clear of the
// frame (the native face's border and rounded corners take 3 pixels; the
// classic frame 2, 3 with the dark ring of a selected button; the dark ring
// 1).
wxRect buttonFocusBounds(const wxRect& rect, ButtonLook look, bool selected);

// Around the content as laid out (the bitmap and the label's text, each
// where layoutButton put it), `gap` pixels clear of it on every side, kept
// inside `bounds`; the empty rectangle without content.
wxRect buttonFocusRect(const ButtonLayoutInput& input, const ButtonLayout& layout,
                       const wxRect& bounds, int gap);

// The dotted outline of `rect`: every pixel of it whose x + y is even, as
// one-pixel spans, leaving out the pixels inside `keepClear` (the bitmap,
// where a button too small for the rectangle to pass around it squeezes it).
std::vector<ButtonSpan> focusDots(const wxRect& rect, const wxRect& keepClear,
                                  const wxColour& colour);

// Icons on the dark face. An icon drawn for a light face (a dark glyph)
// disappears on the dark one; it then shows in its light form, its
// lightness inverted (the form the dark theme gives images that have no
// dark variant, LoadIcon.h). Measured by the icon's mean relative luminance
// (each pixel weighted by its alpha; -1 for an icon with no visible pixel).
double meanIconLuminance(const wxImage& image);
// True in the dark look when the icon stands out from the face by less than
// 3 : 1 (the least for graphics) and its light form stands out more.
bool useLightIconForm(ButtonLook look, double iconLuminance, double lightFormLuminance,
                      const wxColour& face);

// The standard size of a button for the font's character size: width
// (cw + 1) × 50 / 4, height (ch × 14 + 2) / 8.
wxSize defaultButtonSize(int charWidth, int charHeight);

struct ButtonBestSizeInput
{
    bool labelShown = false;
    wxSize labelExtent; // without mnemonics, every line
    int charWidth = 0;
    bool exactFit = false;
    wxSize defaultSize; // defaultButtonSize of the GUI font
    bool hasImage = false;
    wxSize bitmap;
    int direction = 16;
    wxSize margin; // of the image
    bool borderless = false;
    ButtonLook look = ButtonLook::Native;
    // The native face's content margins, left + right and top + bottom.
    wxSize nativeContentMargins;
};

wxSize buttonBestSize(const ButtonBestSizeInput& input);

} // namespace korr::gui::wx
