#pragma once
// The source of a docking drag as the dock areas and drop targets see it:
// what the drag moves, the frame that follows the mouse and the geometry of
// the dragged thing for drop previews. Docked windows, tab strips, the
// simple source with which an area docks a component by program and the
// views that can be dragged implement it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/IDragSource.h"

#include <vector>

class wxWindow;

namespace korr::gui::wx {
struct DragInfo;
}

namespace txcore {

class DockComponent;
class DockSourceQueryEvent;
struct ComponentGeometry;

using DockComponentList = std::vector<korr::RefCountedGuardedPtr<DockComponent>>;

class IDragDockSource : public korr::gui::wx::IDragSource
{
public:
    // Appends the components the drag moves; with previewOnly the caller only
    // wants them for a preview (a source that would create them appends none).
    virtual void appendDraggedComponents(DockComponent* area, bool previewOnly,
                                         DockComponentList& list) = 0;
    // The drag starts over the area: the frame that follows the mouse, or null.
    virtual wxWindow* beginDrag(DockComponent* area) = 0;
    // Describes the dragged thing for drop previews.
    virtual void dragGeometry(ComponentGeometry& geometry) = 0;
    // Whether the dragged thing may become tabs of a docked window.
    virtual bool acceptsTabDrop(const korr::gui::wx::DragInfo& /*info*/) { return true; }
    // Passes the query to whoever can answer it (a docked window: its single
    // view); by default nobody answers.
    virtual void sendSourceQuery(DockSourceQueryEvent& /*event*/) {}
};

} // namespace txcore
