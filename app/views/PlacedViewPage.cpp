/*
 * Hosts views in a placed dock area and moves their layout to and from an archive. A deferred read
 * parks the layout in kept_; Show or loadLayout later turns it into windows, and until then saving
 * writes the parked copy and not the area. Reading and writing of the live area both go through
 * transferContent, which derived pages can replace. The lock combines the page's own flag with the
 * host's, and changes of the area's layout come out as the modified signal.
 */
#include "app/views/PlacedViewPage.h"

#include "app/docking/DockLayoutCommands.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/views/AppView.h"
#include "app/views/IViewHost.h"
#include "core/foundation/base/Exception.h"
#include "gui/widgets/Menu.h"

#include <exception>
#include <memory>
#include <utility>

#include <wx/utils.h>

namespace txcore {

PlacedViewPage::PlacedViewPage(wxWindow* parent, ViewServices services)
    : PlacedViewPage(parent, std::move(services), AreaMaker())
{}

PlacedViewPage::PlacedViewPage(wxWindow* parent, ViewServices services, const AreaMaker& makeArea)
    : PlacedDockAreaWindow(parent), services_(std::move(services))
{
    // A maker that is missing or returns null gives the standard area, so area_ is set in either
    // case.
    PlacedDockArea* made = makeArea ? makeArea(this, services_.dockHooks) : nullptr;
    if (!made)
        made = new PlacedDockArea(this, services_.dockHooks);
    area_ = korr::RefCountedGuardedPtr<PlacedDockArea>(made);
    area_->layoutChanged().connect(this, [this] { modified_.emit(); });
    // A page made while the document is already locked starts out locked.
    applyLock();
}

PlacedViewPage::~PlacedViewPage() = default;

bool PlacedViewPage::Show(bool show)
{
    // The base shows the window before the layout is read. The result is the base's answer and
    // says nothing about whether the read succeeded.
    const bool changed = PlacedDockAreaWindow::Show(show);
    if (show && kept_)
        loadLayout();
    return changed;
}

void PlacedViewPage::addContextItems(korr::gui::wx::MenuPopup& menu, MenuStyle, wxContextMenuEvent*)
{
    PlacedDockArea* placed = area();
    if (!placed)
        return;
    placed->appendContextMenu(menu);
    menu.appendSeparator();
    // The menu commands get their own shared list, taken now. Components that have died since they
    // were selected are dropped, so the list starts without null entries.
    auto selection = std::make_shared<DockComponentRefs>();
    for (const korr::GuardedPtr<DockComponent>& c : placed->selection())
        if (c.get())
            selection->emplace_back(c.get());
    IViewHost* host = services_.host;
    AppendComponentLayoutMenu(menu, *placed, selection,
                              host ? host->firstLayoutCommand() : nullptr);
}

DockArea* PlacedViewPage::pageArea()
{
    return area();
}

void PlacedViewPage::serializePage(korr::Archive& archive, bool deferred)
{
    PlacedDockArea* placed = area();
    if (!placed)
        return;
    if (!archive.loading()) {
        // The area does not hold the kept layout yet, so writing the area here would lose it.
        if (kept_) {
            // Not read yet: the layout goes back as it came.
            kept_->clone()->copyTo(archive);
            return;
        }
        const WindowArchiveScope scope(archive, this);
        transferContent(archive);
        return;
    }
    // An older kept layout is dropped first; otherwise the next show would read it over the
    // content that arrives now.
    kept_ = korr::RCPtr<korr::ArchiveMemento>();
    if (deferred) {
        // An archive that gives no memento cannot be deferred, so the page falls through and is
        // read at once.
        kept_ = archive.createMemento();
        if (kept_)
            return;
    }
    // The windows of the layout are made under the page.
    const WindowArchiveScope scope(archive, this);
    transferContent(archive);
}

void PlacedViewPage::transferContent(korr::Archive& archive)
{
    if (PlacedDockArea* placed = area())
        placed->serialize(archive);
}

void PlacedViewPage::keepLayout(korr::RCPtr<korr::ArchiveMemento> layout)
{
    // A null layout changes nothing: the windows stay, and so does a layout that is already kept.
    if (!layout)
        return;
    if (PlacedDockArea* placed = area())
        placed->removeAll();
    kept_ = std::move(layout);
}

void PlacedViewPage::loadLayout()
{
    PlacedDockArea* placed = area();
    if (!kept_ || !placed)
        return;
    // Read from a copy: the kept layout stays as it came until a read
    // succeeds, so that a page that fails to read still saves it unchanged
    // and a later show tries again.
    const korr::RCPtr<korr::ArchiveMemento> layout = kept_->clone();
    if (!layout)
        return;
    wxBusyCursor busy;
    // Each try starts on an empty area, and one that fails part-way leaves
    // no windows behind (a retry over them would double them, and the next
    // save would write both).
    placed->removeAll();
    korr::String failure;
    try {
        const WindowArchiveScope scope(*layout, this);
        transferContent(*layout);
        // Cleared after the transfer has returned, so an exception on the way leaves the layout
        // kept.
        kept_ = korr::RCPtr<korr::ArchiveMemento>();
        return;
    } catch (const korr::Exception& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = korr::String(e.what());
    }
    // The area is asked for again, as the failed read ran in between.
    if (PlacedDockArea* left = area())
        left->removeAll();
    // A failure caught here goes no further: Show returns normally and isLayoutLoaded still
    // answers false.
    layout->report(failure);
}

void PlacedViewPage::setLayoutLocked(bool locked)
{
    locked_ = locked;
    applyLock();
}

void PlacedViewPage::applyLock()
{
    PlacedDockArea* placed = area();
    if (!placed)
        return;
    IViewHost* host = services_.host;
    // Either lock is enough: with locked_ false and the document locked, allow is false. The
    // host's lock is read at this moment and not followed, so applyLock has to be called again
    // when it changes.
    const bool allow = !(locked_ || (host && host->isDocumentLayoutLocked()));
    placed->setAllowMove(allow);
    placed->setAllowResize(allow);
    placed->setAllowClose(allow);
    placed->setAllowAutoHide(allow);
}

void PlacedViewPage::setLabel(const korr::String& label)
{
    SetLabel(label);
}

void PlacedViewPage::setShowBorders(bool on)
{
    if (PlacedDockArea* placed = area())
        for (const DockComponentPtr& c : placed->allComponents())
            if (c)
                c->setShowBorder(on);
    // Marks the workspace through the host directly, not through the page's modified signal.
    if (IViewHost* host = services_.host)
        host->setLayoutModified();
}

void PlacedViewPage::setShowTitles(bool on)
{
    if (PlacedDockArea* placed = area())
        for (const DockComponentPtr& c : placed->allComponents())
            if (c)
                c->setShowTitleBar(on);
    if (IViewHost* host = services_.host)
        host->setLayoutModified();
}

void PlacedViewPage::setStretchable(bool on)
{
    if (PlacedDockArea* placed = area())
        placed->setStretchMode(on);
}

bool PlacedViewPage::takeWindow(DockComponent* component, int x, int y, int width, int height)
{
    PlacedDockArea* placed = area();
    if (!placed || !component || !component->asDockedWindow())
        return false;
    // The reference keeps the component alive while it changes owner, even if its old parent held
    // the last one.
    const DockComponentPtr keep(component);
    placed->insertChild(component, -1);
    // Set after the insert, so that the rectangle applies to the component as a child of this
    // area.
    component->setRect(x, y, width, height, DockLayoutMode::RecordFractions);
    return true;
}

void PlacedViewPage::setPageBackground(const wxColour& colour)
{
    // The page's own background is set first, then that of its views; windows that are no AppView
    // are passed over.
    background() = korr::gui::wx::SmartColour(colour);
    forEachView([&colour](wxWindow* window) {
        if (AppView* view = AppView::fromWindow(window))
            view->setPageBackground(colour);
    });
}

void PlacedViewPage::setToolTip(const korr::String& text)
{
    SetToolTip(text);
}

void PlacedViewPage::paste()
{
    if (PlacedDockArea* placed = area())
        placed->pasteComponents();
}

namespace {

// Every tab's window of the docked windows under the component, in order.
// Gathering the tabs would move them out of their windows, so the walk only
// reads the tree.
void visitViews(DockComponent* component, const std::function<void(wxWindow*)>& visit)
{
    if (!component)
        return;
    if (auto* docked = dynamic_cast<DockedWindow*>(component)) {
        // A copy of the list, so a visitor that adds or removes tabs does not disturb the loop.
        const std::vector<DockedWindowInfoPtr> tabs = docked->tabs().entries();
        for (const DockedWindowInfoPtr& tab : tabs)
            if (wxWindow* window = tab ? tab->window() : nullptr)
                visit(window);
        // A docked window ends the descent; its views are its tabs.
        return;
    }
    const int count = component->childCount();
    for (int i = 0; i < count; ++i)
        visitViews(component->childAt(i), visit);
}

} // namespace

void PlacedViewPage::forEachView(const std::function<void(wxWindow*)>& visit)
{
    PlacedDockArea* placed = area();
    if (!placed)
        return;
    // The area's content, then the windows placed on its current page.
    visitViews(placed->content(), visit);
    // The list is copied, which also holds references to the windows while visitors run.
    const DockComponentRefs windows = placed->currentPageRef().components;
    for (const DockComponentPtr& window : windows)
        visitViews(window.get(), visit);
}

} // namespace txcore
