#pragma once
// txcore::DockSizerOutline: the thin red frame round the sizer selected in
// the layout editor, a child panel of the area's window. Whenever it is
// resized its window shape becomes four one-pixel strips along its edges, so
// only a one-pixel red rectangle shows and the inside leaves the windows
// below visible and clickable.
//
// installDockSizerOutline() puts the factory into a dock area's hooks, so
// that the sizers of that area create their outlines this way (start-up
// fills the hooks beside installDockDropTracker). A sizer without an area
// window gets none. The sizer holds the outline through a
// handle: letting the handle go hides the outline and posts its destruction
// to a later turn of the event loop; an outline destroyed with its window
// leaves a handle that does nothing. Main thread only.
#include "app/docking/model/DockHooks.h"
#include "gui/widgets/Panel.h"

#include <vector>
#include <wx/region.h>

namespace txcore {

class DockSizerOutline : public korr::gui::wx::Panel
{
public:
    explicit DockSizerOutline(wxWindow* parent);

    // The shape of the window: the four edge strips (top, left, right,
    // bottom) of its current size, in its own coordinates.
    const wxRegion& shape() const { return shape_; }
    // The four strips (top, left, right, bottom) of a width × height
    // outline; none when either extent is 0 or less.
    static std::vector<wxRect> edgeStrips(int width, int height);

private:
    void onSize(wxSizeEvent& event);
    void applyShape();

    wxRegion shape_;
};

void installDockSizerOutline(DockHooks& hooks);

} // namespace txcore
