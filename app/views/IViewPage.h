#pragma once
// What a view needs of the work page that holds it: the page's own layout
// lock, its modified signal (the page's layout must be saved) and the page's
// own context-menu items. A work page is the window of a placed dock area;
// the view finds it by casting that window (fromWindow). Work pages
// implement it; tests use a fake. Main thread only.
#include "app/views/MenuStyle.h"
#include "core/foundation/signals/Signal.h"

class wxContextMenuEvent;
class wxWindow;

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

class IViewPage
{
public:
    virtual ~IViewPage() = default;

    // The page's window (the window of its dock area).
    virtual wxWindow* pageWindow() = 0;
    // The page's own lock; the lock of the document panel that holds every
    // page is the host's (IViewHost::isDocumentLayoutLocked).
    virtual bool isLayoutLocked() = 0;
    // Emitted when a view on the page changed what the page's layout keeps.
    virtual korr::Signal<>& modified() = 0;
    // Appends the page's own items to a view's context menu.
    virtual void addContextItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                 wxContextMenuEvent* event) = 0;

    // The page whose window this is, or null.
    static IViewPage* fromWindow(wxWindow* window);
};

} // namespace txcore
