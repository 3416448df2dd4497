#pragma once
// korr::gui::wx::ToolTip: the rich tooltip window, a transient frame floating
// on its parent and holding an HTML view. Its text, size and placement are
// also given as pure functions (toolTipBody, toolTipSizeForWidth,
// toolTipBestSize, toolTipPlacement) so that the rules are checked without a
// display.
//
// A text that begins with "<!--html-->" is HTML as it stands and becomes the
// page's body unchanged; any other text is escaped, its line breaks become
// "<br/>" and it is the page's one paragraph (HtmlPage, in the system's
// window colours). The window shows without
// taking the focus and with the opacity 238 where the display can show
// transparency (without a compositor it stays opaque; the value is kept).
// GTK has no window that lets the mouse through: the tip is placed below the
// pointer, and the service ignores the pointer over the tip itself.
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/TransientFrame.h"

#include <functional>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

class HtmlView;

// The body of the page for a tooltip text: HTML text unchanged, plain text
// escaped with "<br/>" for its line breaks, in one paragraph.
String toolTipBody(const String& text);
// The whole page the HTML view shows for a tooltip text.
String toolTipPage(const String& text);

// What the HTML view laid out at a width: nothing (no page yet), or the
// content's width, its widest line and its height.
struct ToolTipContent
{
    bool laidOut = false;
    int width = 0;
    int maxWidth = 0;
    int height = 0;
};

// The padding between the tip's edges and its page on every side: 5
// (scaled). The text touched the tip's edges.
int toolTipPadding(int dpiPercent);

// The tip's size at the (unscaled) width: the narrower of the content's
// width and widest line by the content's height, each plus twice the
// padding; without content the scaled width by a line of text plus 8.
wxSize toolTipSizeForWidth(int dpiPercent, int width, const ToolTipContent& content,
                           int lineHeight);

// Tries the widths 200, 300, 400 and 500 with `sizeForWidth` (which scales
// them) and stops at the first whose height is at most 400 (scaled); the
// size at 500 stands when none is.
wxSize toolTipBestSize(int dpiPercent, const std::function<wxSize(int width)>& sizeForWidth);

struct ToolTipPlacementInput
{
    wxRect window;   // the window's rectangle on the screen
    wxPoint mouse;   // the pointer on the screen
    wxSize best;     // the tip's best size
    wxRect workArea; // the display's work area
    int dpiPercent = 100;
    int charHeight = 0; // the tip font's character height
};

// Where the tip goes: at least 64 (scaled) wide, no taller than the larger
// room above or below the window; from the pointer, moved left to end inside
// the work area but never left of it; 24 (scaled) below the pointer over a
// window taller than a line of text plus 18, otherwise just below the window
// (over its last pixel row) or, with more room above, just above it.
wxRect toolTipPlacement(const ToolTipPlacementInput& input);

class ToolTip : public TransientFrame
{
public:
    static constexpr long kStyle = 0x200000E;
    static constexpr int kOpacity = 238;

    explicit ToolTip(wxWindow* parent);
    ~ToolTip() override;

    // True for a text that begins with "<!--html-->".
    static bool isHtmlText(const String& text);

    // Forgets the cached size and shows the text.
    void setText(const String& text);
    // Forgets the cached size and shows the text as the page's body as it
    // stands.
    void setHtml(const String& text);
    // Takes the window's tooltip text when it differs; true when it did.
    bool refreshText(wxWindow* window);
    // Computed once per text, then cached.
    wxSize bestSize();
    // Lays the page out at the width (scaled here) and answers the tip's size.
    wxSize sizeForWidth(int width);
    // Places the tip for the pointer at (x, y) on the screen.
    void place(wxWindow* window, int x, int y);
    // The window's text, placed, shown without activation.
    void showAt(wxWindow* window, int x, int y);
    void showFor(wxWindow* window, int x, int y) { showAt(window, x, y); }

    const String& text() const { return text_; }
    const String& currentText() const { return text_; }
    HtmlView* htmlView() const { return html_; }
    int opacity() const { return opacity_; }
    // Whether the mouse passes through the tip to the windows below.
    bool passesInput() const { return passesInput_; }
    // The window the tip was shown for last (null once it died).
    wxWindow* shownFor() const { return shownFor_.get(); }

    // As a transient frame's, except that a tip takes no key from the window
    // the user works in: Escape or Cancel hides it and still goes on there.
    int filterEvent(wxEvent& event) override;

private:
    // The frame and the page in the current window colour.
    void takePageColour();

    HtmlView* html_ = nullptr;
    String text_;
    wxSize bestSize_{0, 0};
    int opacity_ = 255;
    bool passesInput_ = false;
    wxWeakRef<wxWindow> shownFor_;
};

} // namespace korr::gui::wx
