#pragma once
// txcore::DockSite: one dock button shown during a docking drag, a small
// borderless frame that stays on top of the area's window and shows the
// image of its kind, or the hover image while the pointer is over it.
//
// Kinds and images ("dock_<name>.png", hover "dock_<name>_hover.png"): 1 top,
// 2 left, 3 right, 4 bottom, 5 inside, 6 insert; the kind is the value of
// the drop position the button stands for. The twelve images are loaded once,
// on first use, into one process-wide table; asking for a kind outside 1..6
// throws std::out_of_range "Unable to locate dock button image" (a button of
// such a kind is never made).
//
// The button is a child of the area's window and is destroyed with it: the
// drop tracker that makes it watches it weakly and destroys it itself.
// Main thread only.
#include "app/docking/model/DockComponent.h"
#include "gui/graphics/Icon.h"

#include <wx/frame.h>

namespace txcore {

class DockDropTracker;

struct DockSiteImages
{
    korr::gui::wx::Icon image;
    korr::gui::wx::Icon hoverImage;
};

// The images of a kind, from the process-wide table.
const DockSiteImages& dockSiteImages(int kind);

class DockSite : public wxFrame
{
public:
    // A button of `kind` for a drop at that position on `component` (null:
    // none), on the window of the owner's area. Throws as above.
    DockSite(DockDropTracker& owner, wxWindow* areaWindow, int kind, DockComponent* component);

    // Stores the flag and repaints the whole button.
    void setHover(bool on);
    bool hover() const { return hover_; }
    int siteKind() const { return siteKind_; }
    // The drop position the button stands for (its kind).
    int position() const { return siteKind_; }
    DockComponent* component() const { return component_.get(); }
    DockDropTracker& owner() const { return owner_; }
    // The image painted now: the hover image while hovered (when there is
    // one), else the normal image.
    const korr::gui::wx::Icon& shownImage() const;

private:
    void onPaint(wxPaintEvent& event);

    DockDropTracker& owner_;
    int siteKind_;
    bool hover_ = false;
    korr::gui::wx::Icon image_;
    korr::gui::wx::Icon hoverImage_;
    korr::GuardedPtr<DockComponent> component_;
};

} // namespace txcore
