#pragma once
// ViewServices: what the main frame hands to the tabs views, work pages and
// views it makes: the view host (IViewHost.h), the tab dialogs' host
// (ITabDialogHost.h), the factory of work pages (IWorkPage.h), the hooks
// of the pages' dock areas (DockHooks.h) and the state attached to the
// document the pages belong to (korr::Attachments). A record of pointers and
// factories, copied freely; the hosts it names outlive everything made with
// it, and an empty record makes plain pages, windowless areas and views
// without a host.
//
// The record travels with what is made: a tabs view and a work page keep the
// record they were made with and hand it to the pages, nested tabs views and
// dock areas they make. A window that keeps a record (a work page, or any
// window that is an IViewServicesSource) hands it to the views made inside
// it: a view finds the services of the nearest such window among its
// window's parents (viewServicesOf), so views read from a layout, which are
// made with no more than their parent window, reach them too.
//
// Main thread only.
#include "app/docking/model/DockHooks.h"
#include "app/views/IWorkPage.h"

class wxWindow;

namespace korr {
class Attachments;
}

namespace txcore {

class ITabDialogHost;
class IViewHost;

struct ViewServices
{
    // The main frame's part; null: none.
    IViewHost* host = nullptr;
    // The product name, the icon chooser and the formula context of the tab
    // dialogs; null: none.
    ITabDialogHost* tabDialogs = nullptr;
    // The work pages of tabs views and group panels; empty: plain placed
    // pages (PlacedViewPage.h).
    WorkPageFactory pageFactory;
    // The hooks of the work pages' dock areas.
    DockHooks dockHooks;
    // The state of the document the pages belong to, which the views'
    // features attach to it (the document panel's); null: none.
    korr::Attachments* document = nullptr;
};

// A window that hands its services to the views inside it.
class IViewServicesSource
{
public:
    virtual const ViewServices& viewServices() const = 0;

protected:
    ~IViewServicesSource() = default;
};

// The services of the window or of its nearest parent that is a source; null
// when none is.
const ViewServices* viewServicesOf(wxWindow* window);

} // namespace txcore
