#pragma once
// txcore::DragFrame: the small translucent frame that follows the mouse
// while a docked window or a tab is dragged. A simple-bordered tool frame
// floating on its parent (when it has one), never in the task bar, showing
// one content window in a horizontal box sizer: a DockCaption without owner
// with the dragged title and icon (the inactive look, no buttons). It is
// 150 × 24 pixels scaled to the parent's resolution, wider when the title
// needs it, and 191/255 opaque where the platform can blend windows
// (opacity() keeps what was asked for). The dock area moves it and destroys
// it at the drop.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <wx/frame.h>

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

// A drag frame on `parent` showing `title` and `icon`; the frame's
// background is the inactive caption background.
DragFrame* createDragFrame(wxWindow* parent, const korr::String& title,
                           const korr::gui::wx::Icon& icon);
// The same on the area's window (a frame without parent for a windowless
// area).
DragFrame* createDragFrameOnArea(DockArea& area, const korr::String& title,
                                 const korr::gui::wx::Icon& icon);

} // namespace txcore
