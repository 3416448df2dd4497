#pragma once
// PlacedViewPage: the plain work page: a placed dock area's host window that
// is a page of views (IWorkPage). It is what a container makes when its view
// services have no page factory. It keeps the services it is made with: its
// area takes their dock hooks, its lock and marks go to their view host, and
// it hands them to the views on it (IViewServicesSource). Its layout is the area's own
// archive form; a layout read deferred is kept (as an archive memento, when
// the archive gives one) and read when the page is first shown or
// loadLayout runs; a page not read yet writes the kept layout back as it
// was. A kept layout that fails to read is reported through the archive it
// came from, leaves the page empty and stays kept: the page saves it
// unchanged and tries it again when it is next shown.
//
// The lock: a page locked by itself or by the host's document lock allows
// no moving, resizing, closing or auto-hiding of its windows. Its context
// items are the area's own (copy, deselect, close selected windows) and the
// layout commands. Main thread only.
#include "app/docking/PlacedDockArea.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"

#include <functional>

namespace txcore {

class PlacedViewPage : public PlacedDockAreaWindow, public IWorkPage, public IViewServicesSource
{
public:
    PlacedViewPage(wxWindow* parent, ViewServices services);
    ~PlacedViewPage() override;

    PlacedDockArea* placedArea() { return area(); }

    bool Show(bool show = true) override;

    // ---- IViewPage -----------------------------------------------------------
    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return locked_; }
    korr::Signal<>& modified() override { return modified_; }
    void addContextItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                         wxContextMenuEvent* event) override;

    // ---- IWorkPage -----------------------------------------------------------
    DockArea* pageArea() override;
    void serializePage(korr::Archive& archive, bool deferred) override;
    bool isLayoutLoaded() override { return !kept_; }
    void loadLayout() override;
    void setLayoutLocked(bool locked) override;
    void applyLock() override;
    void setLabel(const korr::String& label) override;
    void setShowBorders(bool on) override;
    void setShowTitles(bool on) override;
    void setStretchable(bool on) override;
    bool takeWindow(DockComponent* component, int x, int y, int width, int height) override;
    void setPageBackground(const wxColour& colour) override;
    void setToolTip(const korr::String& text) override;
    void paste() override;
    void forEachView(const std::function<void(wxWindow* view)>& visit) override;

    // ---- IViewServicesSource -------------------------------------------------
    const ViewServices& viewServices() const override { return services_; }

protected:
    // The area a page of a kind of its own makes for itself (one whose
    // copy, paste or context-menu calls go to the page); it is built on the
    // page as its host window.
    using AreaMaker = std::function<PlacedDockArea*(PlacedViewPage* page, DockHooks hooks)>;
    PlacedViewPage(wxWindow* parent, ViewServices services, const AreaMaker& makeArea);

    // The page's content inside its element, in the archive's direction:
    // the area's archive form. Pages that keep more around it override it;
    // a kept layout is read through it too.
    virtual void transferContent(korr::Archive& archive);
    // Whether a kept layout waits (the page's windows do not exist yet).
    bool hasKeptLayout() const { return bool(kept_); }
    // The kept layout, or null.
    korr::RCPtr<korr::ArchiveMemento> keptLayout() const { return kept_; }
    // Keeps the layout and empties the area: the page is read again from
    // it when it is next shown.
    void keepLayout(korr::RCPtr<korr::ArchiveMemento> layout);

private:
    ViewServices services_;
    korr::RefCountedGuardedPtr<PlacedDockArea> area_;
    korr::Signal<> modified_;
    korr::RCPtr<korr::ArchiveMemento> kept_;
    bool locked_ = false;
};

} // namespace txcore
