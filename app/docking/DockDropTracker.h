#pragma once
// txcore::DockDropTracker: the drop feedback of one docking drag over a dock
// area. It shows the dock buttons (DockSite) at the edges of the area
// (every area but a placed one) and around the component under the pointer,
// follows which button the pointer is over, and shows the hint frame
// (DockHintFrame) over the exact rectangle the dropped component would take.
// The area makes one tracker per drag (through the hook that
// installDockDropTracker() puts into its hooks) and reads target() and
// position() at the drop.
//
// The buttons are rebuilt only when the component under the pointer
// changes, and the preview only when the target or the position changes. A
// pointer over no area, over another area or over nothing that takes the
// drop leaves the tracker without a target and the hint hidden; nothing is
// reported. The rules and geometry are those of DockDropGeometry.h.
//
// Main thread only.
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/DockHooks.h"

#include <vector>
#include <wx/weakref.h>

class wxPoint;

namespace txcore {

class DockArea;
class DockHintFrame;
class DockSite;

class DockDropTracker : public IDockDropTracker
{
public:
    // Makes the hidden hint frame on the area's window.
    explicit DockDropTracker(DockArea& area);
    // Destroys the hint frame and every button.
    ~DockDropTracker() override;
    DockDropTracker(const DockDropTracker&) = delete;
    DockDropTracker& operator=(const DockDropTracker&) = delete;

    // ---- IDockDropTracker ------------------------------------------------------
    // One pointer move of the drag (screen point and source).
    void update(const korr::gui::wx::DragInfo& info) override;
    // Hides the hint and removes every button (the drag ended).
    void finish() override;
    DockComponent* target() override;
    int position() override { return position_; }

    // ---- the steps of update -----------------------------------------------------
    // The first shown button, in list order, whose screen rectangle holds
    // the point; null for none.
    DockSite* siteAt(const wxPoint& screen) const;
    // The deepest component of this tracker's area under the screen point,
    // skipping `excluded`, else the area itself; null when the point is over
    // no area or over another one.
    DockComponent* componentAt(const wxPoint& screen, DockComponent* excluded);
    // Rebuilds the buttons for the component (edge buttons as the area
    // takes them); nothing when it already has them.
    void setSiteTarget(DockComponent* component, const korr::gui::wx::DragInfo* drag);
    // A new button for the position on the component, appended to the
    // buttons, when the component takes a drop there; else null.
    DockSite* addSite(DockComponent* component, int position, const korr::gui::wx::DragInfo* drag);

    // ---- state, for the area and for tests -----------------------------------------
    DockArea* area() const;
    // Set for every area but a placed one (kind 1).
    bool edgeSites() const { return edgeSites_; }
    // The buttons shown now, in order.
    std::vector<DockSite*> sites() const;
    DockSite* hoveredSite() const { return hoveredSite_.get(); }
    DockComponent* siteTarget() const { return siteTarget_.get(); }
    DockHintFrame* hint() const { return hint_.get(); }
    // The preview in screen coordinates (empty while the hint is hidden).
    DockRect hintRect() const { return hintRect_; }
    // How often the buttons were rebuilt, and the preview computed.
    int siteRebuilds() const { return siteRebuilds_; }
    int previewUpdates() const { return previewUpdates_; }

private:
    void releaseSites();
    void clearTarget();

    korr::GuardedPtr<DockComponent> area_;
    bool edgeSites_ = false;
    std::vector<wxWeakRef<DockSite>> sites_;
    wxWeakRef<DockSite> hoveredSite_;
    korr::GuardedPtr<DockComponent> siteTarget_;
    bool siteTargetSet_ = false;
    wxWeakRef<DockHintFrame> hint_;
    korr::GuardedPtr<DockComponent> target_;
    int position_ = 0;
    DockRect hintRect_;
    int siteRebuilds_ = 0;
    int previewUpdates_ = 0;
};

// Makes the dock areas of the hooks create a DockDropTracker for each
// docking drag.
void installDockDropTracker(DockHooks& hooks);

} // namespace txcore
