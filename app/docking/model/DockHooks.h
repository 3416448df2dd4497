#pragma once
// The calls the component tree makes upwards, into windows and panels that
// live in higher libraries. Each dock area owns one record of them
// (DockHooks), handed in by whoever makes the area; the components of its
// tree use their area's. While one is empty (null), the call does nothing
// and answers the neutral value: an area made without hooks keeps no
// windows. Main thread only.
//
// - IDockPropertiesHost: the properties panel; a component that dies makes
//   the properties host of the last area it joined forget it, so that the
//   panel never shows a destroyed object. The host outlives the components
//   of the areas it is given to.
// - IDockSizerOutline: the frame drawn round a sizer while it is selected in
//   the layout editor, made by the area's outline factory.
// - IDockDropTracker: the drop previews of a docking drag, made per drag by
//   the area's tracker factory.
// - the splitters' sashes (DockSplitterSash.h) and the docked windows'
//   chrome (DockedWindowChrome.h), made by the area's factories.
#include "app/docking/model/DockSplitterSash.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "core/foundation/base/GuardedObject.h"

#include <functional>

class wxWindow;

namespace korr {
class IPropertyProvider;
}

namespace korr::gui::wx {
struct DragInfo;
}

namespace txcore {

class DockComponent;
class DockSizer;

class IDockPropertiesHost
{
public:
    virtual ~IDockPropertiesHost() = default;
    // Clears the panel when it shows this provider.
    virtual void forgetPropertiesOf(korr::IPropertyProvider* provider) = 0;
    // The main frame's properties panel, made first when `create` is set;
    // null when there is none.
    virtual wxWindow* findPropertiesPanel(bool /*create*/) { return nullptr; }
    // Makes the panel (created when needed) show the provider's properties
    // and gives it the focus; null when there is no panel.
    virtual wxWindow* showPropertiesFor(korr::IPropertyProvider* /*provider*/) { return nullptr; }
};

// The properties panel through the host (null, nothing: none).
wxWindow* findPropertiesPanel(IDockPropertiesHost* host, bool create);
wxWindow* showPropertiesFor(IDockPropertiesHost* host, korr::IPropertyProvider* provider);
void forgetPropertiesOf(IDockPropertiesHost* host, korr::IPropertyProvider* provider);

// The selection outline of a sizer: a window of its own above the area.
class IDockSizerOutline : public korr::GuardedObject
{
public:
    ~IDockSizerOutline() override = default;
    // The sizer's rectangle in area coordinates.
    virtual void moveTo(int x, int y, int width, int height) = 0;
    virtual void raise() = 0;
    // The sizer moved into another area (null: none).
    virtual void reparent(wxWindow* areaWindow) = 0;
    virtual void show(bool on) = 0;
    virtual wxWindow* window() = 0;
    // Hides the outline and destroys it (the sizer lets it go); the window
    // may go on a later turn of the event loop.
    virtual void destroy() = 0;
    // Destroys the outline and its window at once (the sizer itself goes).
    virtual void destroyNow() { destroy(); }
};

class IDockDropTracker : public korr::GuardedObject
{
public:
    ~IDockDropTracker() override = default;
    virtual void update(const korr::gui::wx::DragInfo& info) = 0;
    virtual void finish() = 0;
    // Where the drag would drop now: the target and a DockPosition value
    // (null and 0 when nowhere).
    virtual DockComponent* target() { return nullptr; }
    virtual int position() { return 0; }
};

// The hooks of one dock area; all empty unless its maker fills them (the
// windowed docking library has an installer for each factory).
struct DockHooks
{
    IDockPropertiesHost* propertiesHost = nullptr;
    std::function<IDockSizerOutline*(DockSizer& sizer)> createSizerOutline;
    std::function<IDockDropTracker*(DockComponent& area)> createDropTracker;
    DockSplitterSashFactory createSplitterSash;
    DockedWindowChromeFactories chrome;
};

} // namespace txcore
