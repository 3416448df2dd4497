#pragma once
// txcore::DragFrame: the small translucent frame that follows the mouse
// while a docked window or a tab is dragged. A simple-bordered tool frame
// floating on its parent (when it has one), never in the task bar, showing one content window
// (a caption with the dragged title and icon, in the inactive look and
// without buttons) in a horizontal box sizer. It is 150 × 24 pixels scaled
// to the parent's resolution, wider when the title needs it, and 191/255
// opaque where the platform can blend windows (opacity() keeps what was
// asked for). The dock area moves it and destroys it at the drop.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <wx/frame.h>

class wxDC;

namespace txcore {

class DockArea;

class DragFrame : public wxFrame
{
public:
    explicit DragFrame(wxWindow* parent);

    wxWindow* content() const { return content_; }
    // Re-parents `window` into the frame and shows it filling the frame;
    // the frame is at least as large as the window's size and minimum.
    void setContent(wxWindow* window);

    static constexpr int opacity() { return 191; }

private:
    wxWindow* content_ = nullptr;
};

// The colours of a caption in its inactive look.
struct DragCaptionColours
{
    wxColour background;
    wxColour text;
};
// The system's inactive caption colours.
DragCaptionColours inactiveCaptionColours();

// The drag frame's caption: the icon at x 2 and the title after it (at 2
// without an icon), vertically centred, on the inactive background; no
// buttons, no drags.
class DragFrameCaption : public wxWindow
{
public:
    DragFrameCaption(wxWindow* parent, const korr::String& title);

    const korr::String& title() const { return title_; }
    void setIcon(const korr::gui::wx::Icon& icon);
    const korr::gui::wx::Icon& icon() const { return icon_; }
    const DragCaptionColours& colours() const { return colours_; }
    // The minimum width becomes at least the title's width + 4.
    void fitWidthToTitle();

private:
    korr::String title_;
    korr::gui::wx::Icon icon_;
    DragCaptionColours colours_;
};

// The width of a drag frame's caption: the scaled width, or the title's
// width + 4 when that is more.
int dragCaptionWidth(int scaledWidth, int titleWidth);

// Paints a caption in its inactive look into `rect`: background, then the
// bitmap (when valid) at x 2, centred vertically, and the title after it.
void paintDragCaption(wxDC& dc, const wxRect& rect, const wxString& title,
                      const wxBitmap& bitmap, const DragCaptionColours& colours);

// A drag frame on `parent` showing `title` and `icon`.
DragFrame* createDragFrame(wxWindow* parent, const korr::String& title,
                           const korr::gui::wx::Icon& icon);
// The same on the area's window (a frame without parent for a windowless
// area).
DragFrame* createDragFrameOnArea(DockArea& area, const korr::String& title,
                                 const korr::gui::wx::Icon& icon);

} // namespace txcore
