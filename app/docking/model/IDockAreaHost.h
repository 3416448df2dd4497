#pragma once
// What the components of a tree ask of the dock area at its root: deferred
// layouts, the layout-changed announcement, the client rectangle against
// which fractions are taken, the window and unit context lengths are
// measured in, the central document component, drops, the object a layout
// being read needs from its surroundings, and the area's hooks (the
// factories of its windows and the properties panel, DockHooks.h). Dock areas implement it and
// answer it from DockComponent::areaHost; a component without an area does
// nothing of this. Main thread only.
#include "app/docking/model/DockGeometry.h"
#include "gui/graphics/StyleContext.h"

#include <any>
#include <functional>

class wxWindow;

namespace korr {
class Archive;
}

namespace txcore {

class DockComponent;
class IDragDockSource;
struct DockHooks;

// Gives components that are being read the object they need from their
// surroundings (a work page gives itself); empty: nothing known.
using ArchiveContextProvider = std::function<std::any(korr::Archive&)>;

class IDockAreaHost
{
public:
    virtual ~IDockAreaHost() = default;

    // Queues at most one layout for a later turn of the event loop.
    virtual void updateLayoutLater() = 0;
    // Tells listeners that the layout changed.
    virtual void announceLayoutChanged() = 0;
    // Origin (0, 0) and the client size of the area's window.
    virtual DockRect areaClientRect() = 0;
    // The window that shows the tree; null for a windowless area.
    virtual wxWindow* areaWindow() = 0;
    // Pixels per style unit for a component whose own window is
    // `componentWindow` (null: none).
    virtual korr::gui::wx::StyleContext::Delegate unitDelegate(wxWindow* componentWindow) = 0;
    // The document component of the workspace, or null.
    virtual DockComponent* centralComponent() = 0;
    // Carries out a drop of the source's components at `position` of target.
    virtual bool dockComponents(IDragDockSource* source, DockComponent* target, int position) = 0;
    // The surroundings' object for a layout being read (empty when none).
    virtual std::any archiveContext(korr::Archive& archive) = 0;
    // Whether sashes between components and resize handles work (a locked
    // work page clears it); true unless the area says otherwise.
    virtual bool allowResize() const { return true; }
    // The area's hooks.
    virtual const DockHooks& dockHooks() const = 0;
};

} // namespace txcore
