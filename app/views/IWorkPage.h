#pragma once
// IWorkPage: what the containers of pages (the tabs view, the group panel)
// need of a work page, a page that hosts views in its own placed dock area:
// its area (which dispose prunes before the page is written), its content
// inside the "workpage" element (read at once or kept and read when the page
// is first shown), its lock, its label and its changed signal (IViewPage's
// modified), the borders and title bars of its windows, taking a docked
// window at a rectangle and passing things to every view on it, and whether
// its windows stretch with it.
//
// Pages come from the page factory of the view services their container was
// made with or finds (ViewServices.h); without one they are plain placed
// pages (PlacedViewPage.h). A page is a window: the container owns it
// through the window tree. Main thread only.
#include "app/views/IViewPage.h"
#include "core/foundation/base/String.h"

#include <functional>

class wxColour;
class wxWindow;

namespace korr {
class Archive;
}

namespace txcore {

class AppView;
class DockArea;
class DockComponent;
struct ViewServices;

class IWorkPage : public IViewPage
{
public:
    // The page's placed dock area (never null while the page lives).
    virtual DockArea* pageArea() = 0;
    // Writes the page's layout into the current element, or reads it from
    // there. `deferred` reading keeps the content and reads it when the
    // page is first shown (or loadLayout runs).
    virtual void serializePage(korr::Archive& archive, bool deferred) = 0;
    // Whether a kept content is still waiting to be read.
    virtual bool isLayoutLoaded() = 0;
    // Reads the kept content now; nothing when it is read or there is none.
    virtual void loadLayout() = 0;
    // The page's own lock: a locked page allows no moving, resizing,
    // closing or auto-hiding of its windows.
    virtual void setLayoutLocked(bool locked) = 0;
    // Applies the lock again (the page's own or the host's document lock).
    virtual void applyLock() = 0;
    virtual void setLabel(const korr::String& label) = 0;
    virtual void setShowBorders(bool on) = 0;
    virtual void setShowTitles(bool on) = 0;
    // The area's stretch mode: on, its windows follow the page's size at
    // once; off, they keep theirs from the next layout on.
    virtual void setStretchable(bool on) = 0;
    // Takes a docked window into the page's area and gives it the rectangle
    // (setRect in RecordFractions mode); false for a component that is no
    // docked window.
    virtual bool takeWindow(DockComponent* component, int x, int y, int width, int height) = 0;
    // Takes a new docked window of that size onto the page at a place the
    // page chooses (a plain page: the top left corner).
    virtual bool addWindow(DockComponent* component, int width, int height)
    {
        return takeWindow(component, 0, 0, width, height);
    }
    // To every view on the page.
    virtual void setPageBackground(const wxColour& colour) = 0;
    virtual void setToolTip(const korr::String& text) = 0;
    virtual void paste() = 0;
    // Every view on the page, in order.
    virtual void forEachView(const std::function<void(wxWindow* view)>& visit) = 0;
    // The first view whose title is exactly the text, or null. The base
    // walks forEachView.
    virtual AppView* findViewByTitle(const korr::String& title);
    // The first view whose script id is the text, or null (the base compares
    // exactly; a work page compares without regard to case).
    virtual AppView* findViewByScriptId(const korr::String& id);

    // The page whose window this is, or null.
    static IWorkPage* fromWindow(wxWindow* window);
};

// A new page under `parent` that keeps `services` (and hands them on).
using WorkPageFactory = std::function<IWorkPage*(wxWindow* parent, const ViewServices& services)>;

// A new page under `parent` from the services' factory, a plain placed page
// when it has none; null when the factory makes none.
IWorkPage* createWorkPage(wxWindow* parent, const ViewServices& services);

} // namespace txcore
