#pragma once
// Sizes the windows and controls of the toolkit lay themselves out by, all
// derived from the default GUI font and the DPI of the screen or a window
// (DcDpi.h), and korr::gui::wx::BufferedPaintDC, a paint context that draws
// into a caller-owned bitmap kept across paints and copies it to the window
// in one step when it closes.
//
// textHeight is measured once, on first use, on the shared screen context;
// appMargin is the toolkit's default border (worked out once). The shared
// screen context lives from its first use until the GUI library shuts down.
//
// scrollbarWidth: GTK's overlay scroll bars report a width of a few pixels
// (or none) for wxSYS_VSCROLL_X although a bar that is used takes more. A
// reported width below kOverlayScrollbarLimit pixels (scaled to the screen's
// DPI) therefore counts as an overlay bar and answers the width of the
// toolkit's own bar, kToolkitScrollbarWidth pixels scaled; a wider report
// is taken as it is.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <array>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

class wxBitmap;
class wxDC;
class wxFont;
class wxWindow;

namespace korr::gui::wx {

// Height of the text "Tp" in the default GUI font on the screen, measured
// once.
int textHeight();
// The same value under the name the drawing code knows it by.
int guiFontLineHeight();
// Three line heights built on it: textHeight() + 4, + 6 and + 8.
int compactLineHeight();
int lineHeight();
int roomyLineHeight();

// Height of "Tp" in the context's current font.
int textHeightOf(wxDC& dc);
// Width of `text` in the context's font, plain and with 2 pixels added.
int textWidth(wxDC& dc, const String& text);
int paddedTextWidth(wxDC& dc, const String& text);
// Width of the 60-character ruler "123456789-" x 6 in the context's font.
int rulerWidth(wxDC& dc);

inline constexpr int kOverlayScrollbarLimit = 8;
inline constexpr int kToolkitScrollbarWidth = 17;
// The system's vertical scroll bar width (see above for overlay bars).
int scrollbarWidth();
// The same rule on a reported width at a DPI percentage (tests).
int scrollbarWidthFor(int reported, int dpiPercent);

// 5 % of the DPI percentage of the application's top window, worked out
// once (the toolkit's default border).
int appMargin();
// 4 % of the window's DPI percentage.
int margin(const wxWindow* window);
// The larger of 20 % of the window's DPI percentage and textHeight() plus
// twice margin(window): the height of a standard control (tab strips,
// auto-hide strips); standardControlHeight is the same under the name the
// docking code knows it by.
int stripSize(const wxWindow* window);
int standardControlHeight(const wxWindow* window);
// The same rule on a line height and a DPI percentage.
int standardControlHeightFor(int lineHeight, int dpiPercent);
// The four spacing values 3, 4, 3, 2, in this order.
std::array<int, 4> spacing();
// The two fixed metrics: a hairline of 1 pixel and an indent of 8.
inline constexpr int kHairline = 1;
inline constexpr int kIndent = 8;

// A font made from the default GUI font.
wxFont defaultGuiFont();
// A context on the whole screen, made once.
wxDC& screenDC();

// Draws into `bitmap` (which lives across paints) and, when destroyed,
// copies it onto the window's paint context at (0, 0) for the paint
// context's size. Only inside a paint handler of `window`.
class BufferedPaintDC : public wxMemoryDC
{
public:
    BufferedPaintDC(wxBitmap& bitmap, wxWindow* window);
    ~BufferedPaintDC() override;
    BufferedPaintDC(const BufferedPaintDC&) = delete;
    BufferedPaintDC& operator=(const BufferedPaintDC&) = delete;

    // Makes the bitmap fit a client area: each side the larger of the
    // bitmap's and the client's, at least 16. A valid bitmap of exactly that
    // size and of the scale factor is kept; otherwise it is made anew (that
    // size, that scale factor, 32 bits). So it only grows.
    static void prepareBitmap(wxBitmap& bitmap, const wxSize& clientSize, double scaleFactor);

private:
    wxPaintDC paint_;
};

} // namespace korr::gui::wx
