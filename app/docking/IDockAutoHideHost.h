#pragma once
// txcore::IDockAutoHideHost: what the auto-hide strips and the flyout ask of
// the workspace that owns them: whether a flyout is open (and on which
// side), showing and hiding the flyout, the content rectangle between the
// strips in screen coordinates, and the window region that keeps the flyout
// visible. The workspace dock area implements it; tests use a fake. Sides
// are 1 top, 2 left, 3 right, 4 bottom. Main thread only.
#include "app/docking/model/DockGeometry.h"

namespace txcore {

class DockComponent;

class IDockAutoHideHost
{
public:
    virtual ~IDockAutoHideHost() = default;
    // Whether a flyout is shown at all, and whether one is shown on `side`.
    virtual bool hasFlyout() = 0;
    virtual bool isFlyoutOnSide(int side) = 0;
    // Shows the component as the flyout of `side` (sliding in with
    // `animate`); the same component again only restarts the hide delay
    // (and slides it back in when it was sliding away).
    virtual void showFlyout(DockComponent* component, int side, bool animate) = 0;
    // Slides the flyout away (animate) or destroys it at once.
    virtual void hideFlyout(bool animate) = 0;
    // The content rectangle between the strips, screen coordinates.
    virtual DockRect areaScreenRect() = 0;
    // The flyout moved or changed its size.
    virtual void updateVisibleRegion() = 0;
};

} // namespace txcore
