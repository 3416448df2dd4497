/*
 * Places docked windows at free positions inside a scrolled host window, grouped into pages of
 * which one is shown at a time. defaultPage_ and pages_ hold the windows page by page and
 * allComponents_ holds them across pages, so the lists have to be changed together. layout()
 * fills, lays out the children and then refits the scroll range. A drag passes through
 * onDragStart(), onDragMove(), onDragEnd() and onDragFinished(), and reading an archive ends in
 * afterRead(). The host may be destroyed before the area, so methods have to cope with a null
 * window_.
 */
#include "app/docking/PlacedDockArea.h"

#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/IDragDockSource.h"
#include "app/docking/model/PlacedGeometry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/WindowScrollBar.h"
#include "gui/widgets/WindowSnapshot.h"

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <utility>

namespace txcore {

using korr::String;

namespace {

DockRect fromWx(const wxRect& r)
{
    return DockRect{r.x, r.y, r.width, r.height};
}

// A strong reference for the length of an operation that may release the
// component's last owner; none for a component nobody counts.
DockComponentPtr keepAlive(DockComponent* component)
{
    return component && component->refCount() > 0 ? DockComponentPtr(component)
                                                  : DockComponentPtr();
}

// A null component matches an emptied slot, which a list can contain while busy_ is set.
bool holds(const DockComponentRefs& list, const DockComponent* component)
{
    return std::any_of(list.begin(), list.end(),
                       [component](const DockComponentPtr& c) { return c.get() == component; });
}

// Dropping the entry can release the last reference, so a caller that still uses the component
// keeps one of its own.
void eraseAll(DockComponentRefs& list, const DockComponent* component)
{
    std::erase_if(list, [component](const DockComponentPtr& c) { return c.get() == component; });
}

// The position of `window` in `stacking` (topmost first); a window that is
// not there (not a direct child) is the lowest.
std::size_t stackDepth(const std::vector<wxWindow*>& stacking, wxWindow* window)
{
    const auto it = std::find(stacking.begin(), stacking.end(), window);
    return window && it != stacking.end() ? std::size_t(it - stacking.begin()) : SIZE_MAX;
}

// init() binds onScroll() with this list and hostDestroyed() unbinds with the same one, so a type
// added here is handled on both sides.
const std::vector<wxEventTypeTag<wxScrollWinEvent>>& scrollEventTypes()
{
    static const std::vector<wxEventTypeTag<wxScrollWinEvent>> types{
        wxEVT_SCROLLWIN_TOP,        wxEVT_SCROLLWIN_BOTTOM,      wxEVT_SCROLLWIN_LINEUP,
        wxEVT_SCROLLWIN_LINEDOWN,   wxEVT_SCROLLWIN_PAGEUP,      wxEVT_SCROLLWIN_PAGEDOWN,
        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE};
    return types;
}

} // namespace

// ---- the host window -----------------------------------------------------------------

PlacedDockAreaWindow::PlacedDockAreaWindow(wxWindow* parent)
    : ScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxVSCROLL | wxHSCROLL | wxBORDER_NONE, "panel"),
      background_(int(wxSYS_COLOUR_BTNFACE))
{
    // Colour changes arrive in onColourChanged() until the destructor removes the observer again.
    background_.addObserver(this);
    applyBackground();
}

// area_ is cleared before hostDestroyed() runs, so a Show() during the teardown no longer reaches
// the area. areaRef_ is let go last, after the area has unbound its handlers from this window.
PlacedDockAreaWindow::~PlacedDockAreaWindow()
{
    background_.removeObserver(this);
    if (PlacedDockArea* a = area_) {
        area_ = nullptr;
        a->hostDestroyed();
    }
    areaRef_.reset();
}

void PlacedDockAreaWindow::setArea(PlacedDockArea* area)
{
    area_ = area;
    areaRef_ = area;
}

// A scrolled window can scroll a separate target window lying over its client area, so both get
// the colour.
void PlacedDockAreaWindow::applyBackground()
{
    const wxColour colour = background_.toWxColour();
    SetBackgroundColour(colour);
    if (wxWindow* target = GetTargetWindow(); target && target != this)
        target->SetBackgroundColour(colour);
    Refresh();
}

// wxWidgets answers false when the window already has the wanted state. The area then hears
// nothing, which keeps repeated calls from laying it out again.
bool PlacedDockAreaWindow::Show(bool show)
{
    const bool changed = ScrolledWindow::Show(show);
    if (changed && area_)
        area_->onHostShown(show);
    return changed;
}

void PlacedDockAreaWindow::onColourChanged(korr::gui::wx::IColourSource*)
{
    applyBackground();
}

void PlacedDockAreaWindow::onColourSourceReplaced(korr::gui::wx::IColourSource*,
                                                  korr::gui::wx::IColourSource*)
{}

// ---- construction ----------------------------------------------------------------------

korr::RefCountedGuardedPtr<PlacedDockArea> PlacedDockArea::create(wxWindow* parent, DockHooks hooks)
{
    // The wxWidgets parent deletes the window; the returned reference belongs to the area.
    auto* window = new PlacedDockAreaWindow(parent);
    return korr::RefCountedGuardedPtr<PlacedDockArea>(new PlacedDockArea(window, std::move(hooks)));
}

PlacedDockArea::PlacedDockArea(PlacedDockAreaWindow* window, DockHooks hooks)
    : DockArea(1, std::move(hooks)), window_(window)
{
    init();
}

// busy_ is set before the parent links are cut, so a child that calls back into replaceChild()
// only empties its slots and the walk over allComponents_ stays valid. Children may live on
// through other references, so they must not keep a pointer to this area; one that has another
// parent by now keeps it.
PlacedDockArea::~PlacedDockArea()
{
    releaseOverlays();
    busy_ = true;
    for (const DockComponentPtr& c : allComponents_)
        if (c && c->parent() == this)
            c->setParent(nullptr);
    pages_.clear();
    defaultPage_.components.clear();
    allComponents_.clear();
    rubberBand_.reset();
}

void PlacedDockArea::init()
{
    PlacedDockAreaWindow* host = window_.get();
    if (!host)
        return;
    host->setArea(this);
    // At a dpiPercent of 100 one scroll unit is 50 pixels, at 150 it is 150 * 50 / 100 = 75.
    const int s = korr::gui::wx::dpiPercent(host) * 50 / 100;
    host->SetScrollRate(s, s);
    wireSelection();
    // requestScrollRange() emits this signal on a later turn, which takes the posted request to
    // updateScrollRange().
    scrollRangeRequested_.connect([this] { updateScrollRange(); });
    host->Bind(wxEVT_SIZE, &PlacedDockArea::onSize, this);
    // Presses, scrolling and UI updates are handled on the target window, which areaWindow() gives
    // out, while size changes are taken from the host.
    wxWindow* target = host->GetTargetWindow();
    target->Bind(wxEVT_LEFT_DOWN, &PlacedDockArea::onBackgroundPress, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type : scrollEventTypes())
        target->Bind(type, &PlacedDockArea::onScroll, this);
    // When wxWidgets is set to send UI updates only to windows that ask for them, this style is
    // the request. onUpdateUi() needs them to notice that the host has moved on the screen.
    target->SetExtraStyle(target->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    target->Bind(wxEVT_UPDATE_UI, &PlacedDockArea::onUpdateUi, this);
}

// Runs from the host's destructor. Afterwards window_ is null, so clientSize() answers 0 by 0,
// areaWindow() answers null and postLater() drops its calls.
void PlacedDockArea::hostDestroyed()
{
    releaseOverlays();
    if (PlacedDockAreaWindow* host = window_.get()) {
        // The area may outlive the window: nothing of the window reaches it
        // any more.
        host->Unbind(wxEVT_SIZE, &PlacedDockArea::onSize, this);
        wxWindow* target = host->GetTargetWindow();
        target->Unbind(wxEVT_LEFT_DOWN, &PlacedDockArea::onBackgroundPress, this);
        for (const wxEventTypeTag<wxScrollWinEvent>& type : scrollEventTypes())
            target->Unbind(type, &PlacedDockArea::onScroll, this);
        target->Unbind(wxEVT_UPDATE_UI, &PlacedDockArea::onUpdateUi, this);
        window_ = nullptr;
    }
}

wxSize PlacedDockArea::clientSize() const
{
    PlacedDockAreaWindow* host = window_.get();
    return host ? host->GetClientSize() : wxSize(0, 0);
}

// ---- the tree --------------------------------------------------------------------------

void PlacedDockArea::collectChildren(DockComponentRawList& list)
{
    // An emptied slot is passed on as null.
    for (const DockComponentPtr& c : allComponents_)
        list.push_back(c.get());
}

int PlacedDockArea::childCount()
{
    return int(allComponents_.size());
}

// The index runs through the windows of all pages, unlike indexOf(), which counts within the
// current page.
DockComponent* PlacedDockArea::childAt(int index)
{
    if (index < 0 || std::size_t(index) >= allComponents_.size())
        return nullptr;
    return allComponents_[std::size_t(index)].get();
}

void PlacedDockArea::notifyArea(wxEvent& event)
{
    const DockComponentPtr keep = keepAlive(this);
    // The children are notified from a copy, since a handler may add or remove windows.
    // afterRead() runs once they have handled the event, so it works with the state they end up
    // in.
    const DockComponentRefs components = allComponents_;
    for (const DockComponentPtr& c : components)
        if (c)
            c->notifyArea(event);
    if (auto* archiveEvent = dynamic_cast<DockArchiveNotifyEvent*>(&event);
        archiveEvent && archiveEvent->reading())
        afterRead();
}

// Filling windows get their rectangles first, so that their own layout() works with the new size.
// The scroll range comes last because it is computed from the children's final rectangles. The
// page's list is copied, as a child's layout may change it.
void PlacedDockArea::layout()
{
    const DockComponentPtr keep = keepAlive(this);
    setLayoutPending(false);
    setLayoutDirty(true);
    fillParentWindows();
    const DockComponentRefs windows = currentPageRef().components;
    for (const DockComponentPtr& c : windows)
        if (c)
            c->layout();
    updateScrollRange();
}

void PlacedDockArea::updateFlags()
{
    const DockComponentRefs components = allComponents_;
    for (const DockComponentPtr& c : components)
        if (c)
            c->updateFlags();
}

// There are three outcomes. A new child takes over the old one's slots, so order and index stay.
// Without a new child the slots are erased. While busy_ is set they are only emptied, because the
// destructor walks allComponents_ directly and dispose() erases the emptied slots itself at the
// end.
void PlacedDockArea::replaceChild(DockComponent* oldChild, DockComponent* newChild)
{
    const DockComponentPtr keep = keepAlive(this);
    // The lists may hold the last reference to the old child, which is still used after its slots
    // have changed.
    const DockComponentPtr keepOld = keepAlive(oldChild);
    // The page that holds the child (a window of a page not shown can be
    // closed or replaced too), and the list of all.
    std::vector<DockComponentRefs*> lists{&allComponents_};
    for (PlacedPage* page : allPages())
        if (holds(page->components, oldChild))
            lists.push_back(&page->components);
    if (newChild) {
        for (DockComponentRefs* list : lists)
            for (DockComponentPtr& c : *list)
                if (c.get() == oldChild)
                    c = newChild;
        newChild->setDockArea(this);
        newChild->setParent(this);
    } else if (!busy_) {
        for (DockComponentRefs* list : lists)
            eraseAll(*list, oldChild);
    } else {
        for (DockComponentRefs* list : lists)
            for (DockComponentPtr& c : *list)
                if (c.get() == oldChild)
                    c.reset();
    }
    // The old child is out of the tree: it keeps no link to the area (a
    // second close would lay the area out again), and the selection's
    // display loses it.
    if (oldChild && oldChild != newChild && oldChild->parent() == this)
        oldChild->setParent(nullptr);
    // While busy_ is set the layout is left to the caller that set it. The selection is refreshed
    // here for a removal, not for a replacement.
    if (!busy_) {
        layout();
        if (!newChild)
            updateSelection();
    }
    announceLayoutChanged();
}

// A null child changes nothing and still answers true. A child already on the current page is
// moved within it; any other is detached first, then added to the page and, if the area did not
// hold it, to allComponents_.
bool PlacedDockArea::insertChild(DockComponent* child, int index)
{
    if (!child)
        return true;
    const DockComponentPtr keep = keepAlive(this);
    // Detaching and erasing may drop the other references, so one is held across the move.
    const DockComponentPtr held(child);
    DockComponentRefs& page = currentPageRef().components;
    // A negative index appends: the page's order is the order its windows
    // are made in when the layout is read again, and the one made last is
    // drawn above the others, as the window added last was.
    const auto at = [&page](int i) {
        if (i < 0)
            return page.end();
        // An index past the end appends: 7 on a page of three windows becomes position 3.
        return page.begin() + std::min<std::ptrdiff_t>(i, std::ptrdiff_t(page.size()));
    };
    if (!holds(page, child)) {
        child->detach();
        // A window moved here from another page of this area.
        for (PlacedPage* other : allPages())
            eraseAll(other->components, child);
        page.insert(at(index), held);
        // A window coming from another page of this area may still be listed, and it must not be
        // listed twice.
        if (!holds(allComponents_, child))
            allComponents_.push_back(held);
        child->setDockArea(this);
        child->setParent(this);
        child->setVisible(isVisible());
    } else {
        // The index counts after the removal: on a page A, B, C moving A to 2 gives B, C, A.
        eraseAll(page, child);
        page.insert(at(index), held);
    }
    if (!busy_)
        layout();
    announceLayoutChanged();
    return true;
}

// The pointers lead into pages_ and become invalid as soon as a page is added or removed.
std::vector<PlacedPage*> PlacedDockArea::allPages()
{
    std::vector<PlacedPage*> all{&defaultPage_};
    for (PlacedPage& page : pages_)
        all.push_back(&page);
    return all;
}

// Inserting the area itself or one of its ancestors would close a loop in the tree.
bool PlacedDockArea::canInsert(DockComponent* child, int /*index*/)
{
    return child && child != this && !child->isAncestorOf(this);
}

// A child may call back into replaceChild() while it is disposed of. With busy_ set that empties
// its slots without a layout for each child, and the emptied slots are erased together at the end.
// The former flag is restored, so a nested call does not end the busy state of the outer one.
void PlacedDockArea::dispose()
{
    const DockComponentPtr keep = keepAlive(this);
    const bool wasBusy = busy_;
    busy_ = true;
    const DockComponentRefs windows = currentPageRef().components;
    for (const DockComponentPtr& c : windows)
        if (c)
            c->dispose();
    busy_ = wasBusy;
    std::erase_if(currentPageRef().components, [](const DockComponentPtr& c) { return !c; });
    std::erase_if(allComponents_, [](const DockComponentPtr& c) { return !c; });
}

// Tabs on pages not shown are left out, whereas findWindowByTab() looks through all pages.
void PlacedDockArea::gatherTabs(DockTabList& list)
{
    DockArea::gatherTabs(list);
    const DockComponentRefs windows = currentPageRef().components;
    for (const DockComponentPtr& c : windows)
        if (c)
            c->gatherTabs(list);
}

// Placed windows may overlap, so the first hit is not enough: the one highest in the stacking
// order wins. With hits at depths 3 and 1 the second is answered.
DockComponent* PlacedDockArea::hitTest(int x, int y, DockComponent* exclude)
{
    const std::vector<wxWindow*> stacking = korr::gui::wx::childrenInStackingOrder(areaWindow());
    DockComponent* best = nullptr;
    std::size_t bestDepth = SIZE_MAX;
    bool found = false;
    for (const DockComponentPtr& c : currentPageRef().components) {
        if (!c)
            continue;
        DockComponent* hit = c->hitTest(x, y, exclude);
        if (!hit)
            continue;
        // A hit without a window of its own is ranked by the window of the child it was found in.
        const std::size_t depth = stackDepth(stacking, hit->window() ? hit->window() : c->window());
        // The flag is needed because a window missing from the stacking list has depth SIZE_MAX.
        // That is not below the initial bestDepth, so the comparison alone would never accept such
        // a hit.
        if (!found || depth < bestDepth) {
            best = hit;
            bestDepth = depth;
            found = true;
        }
    }
    return best;
}

// Show() on the host leads back to onHostShown() when the state really changes, and that shows or
// hides the page's windows.
void PlacedDockArea::onVisibilityChanged(bool visible)
{
    if (PlacedDockAreaWindow* host = window_.get())
        host->Show(visible);
}

void PlacedDockArea::onHostShown(bool shown)
{
    showPages(shown);
    if (!shown) {
        showSelection(false);
        return;
    }
    // The selection is refreshed before it is shown, because showSelection() is told whether
    // anything is still selected.
    refreshSelection();
    showSelection(!selection_.empty());
    updateOverlays();
    layout();
}

// An added page counts as content even when it holds no windows.
bool PlacedDockArea::isEmpty()
{
    if (!pages_.empty() || !defaultPage_.components.empty())
        return false;
    return DockArea::isEmpty();
}

DockComponent* PlacedDockArea::findWindowByTab(DockedWindowInfo* tab)
{
    for (const DockComponentPtr& c : allComponents_)
        if (c)
            if (DockComponent* found = c->findWindowByTab(tab))
                return found;
    return nullptr;
}

DockComponent* PlacedDockArea::findByWindow(wxWindow* window)
{
    for (const DockComponentPtr& c : allComponents_)
        if (c)
            if (DockComponent* found = c->findByWindow(window))
                return found;
    return nullptr;
}

int PlacedDockArea::indexOf(DockComponent* child)
{
    const DockComponentRefs& page = currentPageRef().components;
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].get() == child)
            return int(i);
    return -1;
}

wxWindow* PlacedDockArea::areaWindow()
{
    PlacedDockAreaWindow* host = window_.get();
    return host ? host->GetTargetWindow() : nullptr;
}

// Takes only the current page's windows out of the lists; those of other pages stay in
// allComponents_. A window that has another parent by now keeps that link.
void PlacedDockArea::clear()
{
    const DockComponentPtr keep = keepAlive(this);
    DockComponentRefs& page = currentPageRef().components;
    const DockComponentRefs windows = page;
    for (const DockComponentPtr& c : windows) {
        if (c && c->parent() == this) {
            c->setParent(nullptr);
            eraseAll(allComponents_, c.get());
        }
    }
    currentPageRef().components.clear();
    DockArea::clear();
}

namespace {

// The rectangle moved by the host's scrolling, into its client area or back
// into the area's own coordinates; unchanged without a host.
DockRect scrolledRect(PlacedDockAreaWindow* host, const DockRect& rect, bool toClient)
{
    if (!host)
        return rect;
    // With the view scrolled down by 100 pixels, an area rectangle at y 120 has client y 20, and
    // the way back turns 20 into 120. The size stays the same.
    const wxPoint at(rect.x, rect.y);
    const wxPoint p = toClient ? host->CalcScrolledPosition(at) : host->CalcUnscrolledPosition(at);
    return DockRect{p.x, p.y, rect.width, rect.height};
}

} // namespace

DockRect PlacedDockArea::areaToClient(const DockRect& rect)
{
    return scrolledRect(window_.get(), rect, true);
}

DockRect PlacedDockArea::clientToArea(const DockRect& rect)
{
    return scrolledRect(window_.get(), rect, false);
}

// The scrolling has to be applied before the client position is turned into a screen position.
// Without a host the rectangle comes back unchanged.
DockRect PlacedDockArea::areaToScreen(const DockRect& rect)
{
    DockRect r = areaToClient(rect);
    if (PlacedDockAreaWindow* host = window_.get()) {
        const wxPoint p = host->ClientToScreen(wxPoint(r.x, r.y));
        r.x = p.x;
        r.y = p.y;
    }
    return r;
}

// The scroll bars and their corner are windows too, and a placed window that was raised may cover
// them.
void PlacedDockArea::raiseOverlays()
{
    PlacedDockAreaWindow* host = window_.get();
    if (!host)
        return;
    if (wxWindow* bar = host->horizontalBar())
        bar->Raise();
    if (wxWindow* bar = host->verticalBar())
        bar->Raise();
    if (wxWindow* corner = host->corner())
        corner->Raise();
}

DockRect PlacedDockArea::areaScreenRect()
{
    wxWindow* target = areaWindow();
    return target ? fromWx(target->GetScreenRect()) : DockRect{};
}

// Keeps the point only if it lies in the client area less a margin at the right and bottom;
// otherwise the earlier point is gone as well. At a dpiPercent of 100 the margin is 80, so a
// client area of 800 by 600 accepts x from 0 to 719 and y from 0 to 519.
void PlacedDockArea::setInsertPointFromScreen(const wxPoint& screenPosition)
{
    insertPoint_.reset();
    PlacedDockAreaWindow* host = window_.get();
    if (!host || screenPosition == wxDefaultPosition)
        return;
    const wxPoint p = host->ScreenToClient(screenPosition);
    const wxSize client = host->GetClientSize();
    const int m = korr::gui::wx::dpiPercent(host) * 80 / 100;
    if (wxRect(0, 0, client.x - m, client.y - m).Contains(p))
        insertPoint_ = p;
}

// The point serves one caller: taking it clears it.
std::optional<wxPoint> PlacedDockArea::takeInsertPoint()
{
    std::optional<wxPoint> point = insertPoint_;
    insertPoint_.reset();
    return point;
}

bool PlacedDockArea::add(DockComponent* component, int position, DockComponent* target)
{
    // dockComponents() places at dropPoint_, so it gets the current cascade position before
    // placedNextCascade() prepares the next one.
    dropPoint_ = nextAddPosition_;
    PlacedDockAreaWindow* host = window_.get();
    const int height = host ? host->GetSize().y : 0;
    placedNextCascade(nextAddPosition_.x, nextAddPosition_.y, height);
    return DockArea::add(component, position, target);
}

// Takes over what the source offers and puts it at dropPoint_; target and position play no part.
// The answer is true when at least one component was placed.
bool PlacedDockArea::dockComponents(IDragDockSource* source, DockComponent* /*target*/,
                                    int /*position*/)
{
    if (!source)
        return false;
    const DockComponentPtr keep = keepAlive(this);
    const korr::gui::wx::ScopedFreeze frozen(window_.get());
    DockComponentList offered;
    // The second request, with false, is made only when the first one offered nothing.
    source->appendDraggedComponents(this, true, offered);
    if (offered.empty())
        source->appendDraggedComponents(this, false, offered);
    const wxSize client = clientSize();
    const bool several = offered.size() >= 2;
    bool placed = false;
    for (const DockComponentPtr& c : offered) {
        // Components the area already holds are left out, and so are the area itself and its
        // ancestors, which would make the tree a loop.
        if (!c || holds(allComponents_, c.get()) || c.get() == this || c->isAncestorOf(this))
            continue;
        // The offered list still holds a reference, so the component survives leaving its old
        // parent.
        c->detach();
        currentPageRef().components.push_back(c);
        allComponents_.push_back(c);
        c->setDockArea(this);
        c->setParent(this);
        c->updateConstraints();
        const DockRect r = placedDropRect(dropPoint_.x, dropPoint_.y, c->geometry().horz,
                                          c->geometry().vert, client.x, client.y);
        c->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
        if (several)
            placeDroppedComponent(c.get(), dropPoint_);
        c->layout();
        c->raise();
        c->select();
        placed = true;
    }
    // One announcement covers the whole drop, however many components it placed.
    if (placed)
        announceLayoutChanged();
    return placed;
}

void PlacedDockArea::clampPoint(int& x, int& y)
{
    const wxSize client = clientSize();
    placedClampPoint(x, y, client.x, client.y);
}

// Edges can snap to the client area and to the other windows of the current page. The moving
// window is left out, as it would otherwise match its own old edges.
DockRect PlacedDockArea::snapRect(int edges, const DockRect& rect, DockComponent* moving)
{
    std::vector<DockRect> references;
    const wxSize client = clientSize();
    references.push_back(DockRect{0, 0, client.x, client.y});
    for (const DockComponentPtr& c : currentPageRef().components)
        if (c && c.get() != moving)
            references.push_back(c->rect());
    return placedSnapRect(edges, rect, references).rect;
}

DockRect PlacedDockArea::clampRect(int edges, const DockRect& rect)
{
    const wxSize client = clientSize();
    return placedClampRect(edges, rect, client.x, client.y);
}

// Gives each window of the page the rectangle it already has. What counts is the mode, which
// records the fractions that stretching works from.
void PlacedDockArea::rememberFractions()
{
    for (const DockComponentPtr& c : currentPageRef().components) {
        if (!c)
            continue;
        const DockRect r = c->rect();
        c->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
    }
}

// ---- pages -----------------------------------------------------------------------------

PlacedPage* PlacedDockArea::findPage(const std::string& id)
{
    const int i = pageIndex(id);
    return i < 0 ? nullptr : &pages_[std::size_t(i)];
}

// The default page is not in pages_, so its id is not found here.
int PlacedDockArea::pageIndex(const std::string& id) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].id == id)
            return int(i);
    return -1;
}

// An id names one page, so a second use throws before anything has changed. The returned reference
// is valid until pages_ next grows or shrinks.
PlacedPage& PlacedDockArea::addPage(const std::string& id)
{
    if (pageIndex(id) >= 0)
        throw korr::Exception(String("Page ID already exists"));
    pages_.push_back(PlacedPage{id, {}});
    return pages_.back();
}

// The index is clamped into the list and counts after the page has been taken out. An unknown id
// changes nothing.
void PlacedDockArea::movePage(const std::string& id, int index)
{
    const int from = pageIndex(id);
    if (from < 0)
        return;
    const int to = std::clamp(index, 0, int(pages_.size()) - 1);
    if (from == to)
        return;
    PlacedPage page = std::move(pages_[std::size_t(from)]);
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + to, std::move(page));
    // The same page has to stay current. With pages A, B, C, D and C current at 2, moving A to 3
    // gives B, C, D, A and the current index drops to 1; moving D to 0 gives D, A, B, C and it
    // rises to 3.
    if (currentPage_ == from)
        currentPage_ = to;
    else if (currentPage_ >= 0 && std::size_t(currentPage_) < pages_.size()) {
        // The pages between shifted by one.
        if (from < currentPage_ && to >= currentPage_)
            --currentPage_;
        else if (from > currentPage_ && to <= currentPage_)
            ++currentPage_;
    }
}

void PlacedDockArea::removePage(int index)
{
    if (index < 0 || std::size_t(index) >= pages_.size())
        return;
    const DockComponentPtr keep = keepAlive(this);
    {
        // The page's tabs go with it.
        DockTabList tabs;
        for (const DockComponentPtr& c : pages_[std::size_t(index)].components)
            if (c)
                c->gatherTabs(tabs);
    }
    const bool wasCurrent = index == currentPage_;
    // The page's own list still holds the windows during this loop, so erasing them from
    // allComponents_ does not delete them yet.
    for (const DockComponentPtr& c : pages_[std::size_t(index)].components) {
        if (!c)
            continue;
        eraseAll(allComponents_, c.get());
        if (c->parent() == this)
            c->setParent(nullptr);
        c->setVisible(false);
    }
    pages_.erase(pages_.begin() + index);
    // Removing page 1 while 3 is current makes the current index 2. When the current page itself
    // goes, the number stays: the page that moves into its place is shown, or the default page if
    // the last one was removed.
    if (!wasCurrent && currentPage_ > index)
        --currentPage_;
    if (wasCurrent) {
        showPages(isVisible());
        layout();
        pageChanged_.emit();
    } else {
        layout();
    }
}

// An index outside pages_ selects the default page, stored as -1. Choosing the current page again
// still lays it out and repaints it, but pageChanged_ is emitted only for a change.
void PlacedDockArea::setCurrentPage(int index)
{
    if (index < 0 || std::size_t(index) >= pages_.size())
        index = -1;
    const DockComponentPtr keep = keepAlive(this);
    const bool changed = index != currentPage_;
    {
        const korr::gui::wx::ScopedFreeze frozen(window_.get());
        currentPage_ = index;
        showPages(isVisible());
        requestScrollRange();
        if (stretchMode_)
            stretchLayout();
        else
            layout();
        // Recorded after the layout, so that the fractions belong to the rectangles now in place.
        rememberFractions();
        if (changed)
            pageChanged_.emit();
    }
    // The painting waits until the freeze has ended, since a frozen window does not repaint.
    if (wxWindow* target = areaWindow()) {
        target->Refresh();
        target->Update();
    }
}

// An empty id chooses the default page, while an unknown id leaves the page as it is. Both answer
// -1, so the result alone does not tell them apart.
int PlacedDockArea::selectPage(const std::string& id)
{
    if (id.empty()) {
        setCurrentPage(-1);
        return -1;
    }
    const int index = pageIndex(id);
    if (index < 0)
        return -1;
    setCurrentPage(index);
    return index;
}

// A component nested inside a placed window counts as lying on that window's page. One that is
// found on no page of pages_ leads to the default page, whether or not it lies there.
void PlacedDockArea::selectPageOf(DockComponent* component)
{
    auto pageHolds = [component](const PlacedPage& page) {
        for (const DockComponentPtr& c : page.components)
            if (c && (c.get() == component || c->isAncestorOf(component)))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pageHolds(pages_[i])) {
            setCurrentPage(int(i));
            return;
        }
    setCurrentPage(-1);
}

// An index that names no page falls back to the default page, so callers need no check of their
// own. A reference into pages_ is lost when pages are added or removed.
PlacedPage& PlacedDockArea::currentPageRef()
{
    if (currentPage_ >= 0 && std::size_t(currentPage_) < pages_.size())
        return pages_[std::size_t(currentPage_)];
    return defaultPage_;
}

void PlacedDockArea::removeAll()
{
    const DockComponentPtr keep = keepAlive(this);
    pages_.clear();
    defaultPage_.components.clear();
    // The local list keeps the windows alive while their parent links are cut, and the member is
    // already empty should a child call back.
    const DockComponentRefs components = std::move(allComponents_);
    allComponents_.clear();
    for (const DockComponentPtr& c : components)
        if (c && c->parent() == this)
            c->setParent(nullptr);
    currentPage_ = -1;
    clear();
}

// The other pages are hidden whatever the argument says; it applies to the current page alone.
// Each list is copied because setVisible() may lead to code that changes it.
void PlacedDockArea::showPages(bool visible)
{
    PlacedPage& current = currentPageRef();
    auto hideAll = [](PlacedPage& page) {
        const DockComponentRefs windows = page.components;
        for (const DockComponentPtr& c : windows)
            if (c)
                c->setVisible(false);
    };
    if (&current != &defaultPage_)
        hideAll(defaultPage_);
    for (PlacedPage& page : pages_)
        if (&page != &current)
            hideAll(page);
    const DockComponentRefs windows = current.components;
    for (const DockComponentPtr& c : windows)
        if (c)
            c->setVisible(visible);
}

// ---- layout ----------------------------------------------------------------------------

void PlacedDockArea::setStretchMode(bool on)
{
    // Stretching works from the fractions, so switching it on takes them from the rectangles as
    // they are now.
    stretchMode_ = on;
    if (on)
        rememberFractions();
}

// The answer tells onSize() and afterRead() whether a filling window makes a layout necessary.
bool PlacedDockArea::fillParentWindows()
{
    const wxSize client = clientSize();
    bool any = false;
    for (const DockComponentPtr& c : currentPageRef().components) {
        if (c && c->fillParent()) {
            c->setRect(0, 0, client.x, client.y, DockLayoutMode::Layout);
            any = true;
        }
    }
    return any;
}

DockRect PlacedDockArea::pageBounds()
{
    std::vector<DockRect> rects;
    for (const DockComponentPtr& c : currentPageRef().components)
        if (c)
            rects.push_back(c->rect());
    return placedUnion(rects);
}

// Fits the page's windows to the client area in stretch mode. The lists inputs and live are filled
// in step, so an index means the same window in both, in the clamp callback and in the resulting
// rectangles.
void PlacedDockArea::stretchLayout()
{
    PlacedDockAreaWindow* host = window_.get();
    // Without a host there is no client area to follow.
    if (!stretchMode_ || !host)
        return;
    const DockComponentPtr keep = keepAlive(this);
    const wxSize client = clientSize();
    const DockComponentRefs windows = currentPageRef().components;
    std::vector<PlacedStretchInput> inputs;
    std::vector<DockComponent*> live;
    for (const DockComponentPtr& c : windows) {
        if (!c)
            continue;
        live.push_back(c.get());
        inputs.push_back(
            PlacedStretchInput{c->geometry().horz, c->geometry().vert, c->fillParent(), c->rect()});
    }
    const int barWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, host);
    const int barHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, host);
    const PlacedStretchResult result = placedStretchTargets(
        inputs, client.x, client.y, barWidth, barHeight,
        [&live](std::size_t i, const DockRect& r) { return live[i]->clampSize(r); });
    // The loop below indexes the rectangles by the windows in live, so an empty result has to stop
    // here.
    if (result.rects.empty())
        return;
    for (std::size_t i = 0; i < live.size(); ++i) {
        // Filling windows get their rectangle from fillParentWindows() when layout() runs below.
        if (live[i]->fillParent())
            continue;
        const DockRect& r = result.rects[i];
        live[i]->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::Layout);
    }
    layout();
    updateOverlays();
}

void PlacedDockArea::postLater(std::function<void()> call)
{
    // Only a shown area has an event loop to run it on a later turn.
    if (window_.get())
        DockArea::postLater(std::move(call));
}

// Several requests within one turn lead to a single update. The host is checked first because
// postLater() drops calls without one; scrollRangePosted_ would then stay set and block later
// requests.
void PlacedDockArea::requestScrollRange()
{
    if (scrollRangePosted_ || !window_.get())
        return;
    scrollRangePosted_ = true;
    // The area may be gone when the call runs, and the guarded pointer is null then.
    postLater([self = korr::GuardedPtr<DockArea>(this)] {
        auto* area = static_cast<PlacedDockArea*>(self.get());
        if (!area)
            return;
        // Cleared before the signal, so that a request made by one of its handlers is posted
        // again.
        area->scrollRangePosted_ = false;
        const DockComponentPtr keep = keepAlive(area);
        area->scrollRangeRequested_.emit();
    });
}

// Makes the virtual size cover the client area and the current page's windows, then brings the
// view back within it. Nothing happens without a host or while suspendCount_ is 1 or more.
void PlacedDockArea::updateScrollRange()
{
    PlacedDockAreaWindow* host = window_.get();
    if (!host || suspendCount_ >= 1)
        return;
    // Changing the virtual size can show or hide scroll bars and so cause size events; the flag
    // makes onSize() ignore them. The former value is restored for nested calls.
    const bool was = updatingScrollRange_;
    updatingScrollRange_ = true;
    int ux = 0;
    int uy = 0;
    host->GetScrollPixelsPerUnit(&ux, &uy);
    int startX = 0;
    int startY = 0;
    host->GetViewStart(&startX, &startY);
    const wxSize client = host->GetClientSize();
    // The client area is part of the union, so the range is not smaller than the view. With a
    // client area of 400 by 300 and a window of 200 by 100 at 350, 100, the right and bottom edges
    // come to 550 and 300.
    std::vector<DockRect> rects{DockRect{0, 0, client.x, client.y}};
    for (const DockComponentPtr& c : currentPageRef().components)
        if (c)
            rects.push_back(c->rect());
    const DockRect extent = placedUnion(rects);
    host->SetVirtualSize(extent.x + extent.width, extent.y + extent.height);
    wxWindow* target = host->GetTargetWindow();
    // The size is asked for again after SetVirtualSize(), since a scroll bar that has appeared
    // leaves the target less room.
    const wxSize targetClient = target ? target->GetClientSize() : client;
    // The view start is counted in scroll units, the extent and the client size in pixels; ux and
    // uy give the pixels per unit.
    const int x = placedClampViewStart(startX, extent.x + extent.width, ux, targetClient.x);
    const int y = placedClampViewStart(startY, extent.y + extent.height, uy, targetClient.y);
    host->Scroll(x, y);
    updatingScrollRange_ = was;
}

// In stretch mode the page follows the new size. Otherwise a layout is made only when a window
// fills the area, as the others keep their places. Skip() lets the scrolled window handle the
// event as well.
void PlacedDockArea::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (updatingScrollRange_)
        return;
    if (stretchMode_)
        stretchLayout();
    else if (fillParentWindows())
        layout();
    updateSelectionFrame();
}

void PlacedDockArea::onScroll(wxScrollWinEvent& event)
{
    // The scrolling logic handles the event after this handler (it sees
    // the event once the window's own handlers are done): the overlays
    // follow on the next turn, once the view has moved.
    event.Skip();
    postLater([self = korr::GuardedPtr<DockArea>(this)] {
        if (auto* area = static_cast<PlacedDockArea*>(self.get()))
            area->updateOverlays();
    });
}

// Moving the frame around the host changes the host's screen position without changing its size.
// The position is therefore compared at each UI update, and the overlays follow when it differs.
void PlacedDockArea::onUpdateUi(wxUpdateUIEvent& event)
{
    event.Skip();
    PlacedDockAreaWindow* host = window_.get();
    if (!host)
        return;
    const wxPoint screen = host->GetScreenPosition();
    if (screen != lastScreenPosition_) {
        lastScreenPosition_ = screen;
        updateOverlays();
    }
}

void PlacedDockArea::showContextMenu()
{
    PlacedDockAreaWindow* host = window_.get();
    if (!host)
        return;
    // PopupMenu() returns after the menu has closed, so the menu can live on the stack.
    wxMenu menu;
    appendContextMenu(menu);
    host->PopupMenu(&menu);
}

// ---- archive ---------------------------------------------------------------------------

void PlacedDockArea::serializePage(korr::Archive& archive, PlacedPage& page)
{
    // Reading and writing share these calls. Their order is the order in the archive, so changing
    // it would break layouts already written without names.
    transferDockAttribute(archive, L"id", page.id);
    DockArchiveElement components(L"components", archive);
    if (components)
        componentKinds().serializeComponentList(archive, page.components, this, this);
}

void PlacedDockArea::serialize(korr::Archive& archive)
{
    const DockComponentPtr keep = keepAlive(this);
    // Keeps the old windows alive while reading replaces the lists, so that their parent links can
    // be cut afterwards.
    const DockComponentRefs previous = allComponents_;
    transferDockAttribute(archive, L"is_stretch_mode", stretchMode_);
    DockArea::serialize(archive);
    serializePage(archive, defaultPage_);
    if (!archive.loading()) {
        // An archive without names needs the number of pages ahead of them. One with names marks
        // each page by an element and gets no "pages" element when there are none.
        if (!archiveKeepsNames(archive)) {
            auto count = static_cast<std::uint32_t>(pages_.size());
            korr::transfer(archive, count);
            for (PlacedPage& page : pages_)
                serializePage(archive, page);
        } else if (!pages_.empty()) {
            korr::ArchiveElement pages(L"pages", archive);
            if (pages)
                for (PlacedPage& page : pages_) {
                    korr::ArchiveElement element(L"page", archive);
                    if (element)
                        serializePage(archive, page);
                }
        }
        // The event goes out after writing too; notifyArea() runs afterRead() only for a reading
        // archive.
        DockArchiveNotifyEvent event(archive);
        notifyArea(event);
        return;
    }

    pages_.clear();
    // The list of all windows starts again with the default page, and readPage adds the windows of
    // each page it accepts.
    allComponents_ = defaultPage_.components;
    // The windows the layout replaced no longer have this area as parent.
    for (const DockComponentPtr& c : previous)
        if (c && c->parent() == this && !holds(allComponents_, c.get()))
            c->setParent(nullptr);
    bool overflowReported = false;
    // A page read from the layout: a repeated id or one past the limit is
    // reported and left out (its components are let go).
    auto readPage = [&]() {
        // The page is read completely before it is judged, so that the archive stands at the next
        // page even when this one is left out.
        PlacedPage page;
        serializePage(archive, page);
        // Going past the limit is reported once for the whole read, a repeated id each time it
        // occurs.
        if (pages_.size() >= std::size_t(kMaxPlacedPages)) {
            if (!overflowReported)
                archive.report(
                    String("Too many pages; at most %1 are read").arg(int(kMaxPlacedPages)));
            overflowReported = true;
        } else if (pageIndex(page.id) >= 0) {
            archive.report(String("Duplicate page ID '%1'").arg(page.id));
        } else {
            for (const DockComponentPtr& c : page.components)
                allComponents_.push_back(c);
            pages_.push_back(std::move(page));
            return;
        }
        for (const DockComponentPtr& c : page.components)
            if (c && c->parent() == this)
                c->setParent(nullptr);
    };
    if (!archiveKeepsNames(archive)) {
        std::uint32_t count = 0;
        korr::transfer(archive, count);
        // The count comes from the archive, so it is checked before it drives the loop.
        if (count > archive.itemLimit())
            throw korr::ArchiveReadFailException();
        for (std::uint32_t i = 0; i < count; ++i)
            readPage();
    } else {
        korr::ArchiveElement pages(L"pages", archive);
        if (pages)
            for (korr::ArchiveElementIterator it(L"page", archive); it.next();)
                readPage();
    }
    // The current index stays and names the page read at it; one past the
    // pages read means the default page, and must not name a page added
    // later.
    if (currentPage_ >= 0 && std::size_t(currentPage_) >= pages_.size())
        currentPage_ = -1;
    // afterRead() runs inside this call, so the pages and the current index have to be settled by
    // now.
    DockArchiveNotifyEvent event(archive);
    notifyArea(event);
}

void PlacedDockArea::afterRead()
{
    showPages(isVisible());
    // Equal fractions on an axis describe no extent. One window like that on any page is enough to
    // have the fractions of all windows computed anew.
    const bool anyWithoutFractions =
        std::any_of(allComponents_.begin(), allComponents_.end(), [](const DockComponentPtr& c) {
            return c && (c->geometry().horz.frac1 == c->geometry().horz.frac2 ||
                         c->geometry().vert.frac1 == c->geometry().vert.frac2);
        });
    if (anyWithoutFractions) {
        // A layout written without fractions scales from its own extent.
        const DockRect bounds = pageBounds();
        const std::int32_t w = bounds.x + bounds.width;
        const std::int32_t h = bounds.y + bounds.height;
        for (const DockComponentPtr& c : allComponents_) {
            if (!c)
                continue;
            AxisGeometry& horz = c->geometry().horz;
            AxisGeometry& vert = c->geometry().vert;
            // The second fraction belongs to the last pixel covered: with position 200, size 100
            // and w 800, axisFraction() gets 200 and then 299. The sum is formed in double, so
            // large values read from a layout do not overflow an integer.
            horz.frac1 = axisFraction(double(horz.position), w, horz.frac1);
            horz.frac2 = axisFraction(double(horz.position) + horz.size - 1.0, w, horz.frac2);
            vert.frac1 = axisFraction(double(vert.position), h, vert.frac1);
            vert.frac2 = axisFraction(double(vert.position) + vert.size - 1.0, h, vert.frac2);
        }
    }
    // stretchLayout() ends in a layout of its own. Without stretching, only filling windows depend
    // on the present client size.
    if (stretchMode_) {
        stretchLayout();
        requestScrollRange();
    } else if (fillParentWindows()) {
        layout();
    }
}

// ---- the drag handler ------------------------------------------------------------------

DockComponentPtr PlacedDockArea::draggedComponent(const korr::gui::wx::DragInfo* info)
{
    auto* source = info ? dynamic_cast<IDragDockSource*>(info->source) : nullptr;
    if (!source)
        return DockComponentPtr();
    DockComponentList list;
    // Only the first component offered matters here, and the source is asked without naming an
    // area.
    source->appendDraggedComponents(nullptr, true, list);
    return list.empty() ? DockComponentPtr() : list.front();
}

bool PlacedDockArea::startsDragImmediately(const korr::gui::wx::DragInfo* info)
{
    return bool(draggedComponent(info));
}

// A source that is not a GuardedObject could not be watched when the drag began and is taken from
// the drag information as it is.
IDragDockSource* PlacedDockArea::liveDragSource(const korr::gui::wx::DragInfo* info) const
{
    // A dead source is never cast: its object is gone.
    if (!info || (dragSourceWatched_ && !dragSource_.get()))
        return nullptr;
    return dynamic_cast<IDragDockSource*>(info->source);
}

// A source that offers a component has that window itself moved; another source is asked through
// beginDrag() for a window to show as the drag frame. The state of an earlier drag is overwritten
// first, so a start without a usable source leaves nothing moving.
void PlacedDockArea::onDragStart(const korr::gui::wx::DragInfo* info)
{
    auto* source = info ? dynamic_cast<IDragDockSource*>(info->source) : nullptr;
    dragSource_ = dynamic_cast<korr::GuardedObject*>(source);
    // Remembers that there was something to watch. An empty dragSource_ later means a dead source
    // only if this is set.
    dragSourceWatched_ = bool(dragSource_);
    movingOwnWindow_ = false;
    movingComponent_ = nullptr;
    if (!source)
        return;
    DockSourceQueryEvent begin(source);
    begin.beginning = true;
    // The query goes out before components or a frame are asked for, so the source knows of the
    // drag by then.
    source->sendSourceQuery(begin);
    if (const DockComponentPtr first = draggedComponent(info)) {
        movingOwnWindow_ = true;
        movingComponent_ = first.get();
        // moveDragged() measures the whole drag from this position.
        dragOrigin_ = wxPoint(first->geometry().horz.position, first->geometry().vert.position);
        first->raise();
    } else if (wxWindow* frame = source->beginDrag(this)) {
        showDragFrame(frame, info);
    }
    // The old tracker is destroyed before the hook makes another. Without the hook the drag runs
    // untracked.
    dropTracker_.reset();
    if (const auto& createTracker = dockHooks().createDropTracker)
        dropTracker_.reset(createTracker(*this));
    // The information is not null here, because a source was found in it.
    if (dropTracker_)
        dropTracker_->update(*info);
}

// The position is computed from the start of the drag and not from the last move, so clamping and
// snapping do not add up. Origin 100, start 300 and the mouse at 340 give 140.
void PlacedDockArea::moveDragged(const korr::gui::wx::DragInfo& info, DockComponent* component)
{
    // In 64 bits: the origin of a window read from a layout may lie at
    // the end of the range; clampPoint brings it into the client area.
    auto offset = [](int origin, int now, int start) {
        const std::int64_t v = std::int64_t(origin) + now - start;
        return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    int x = offset(dragOrigin_.x, info.position.x, info.startPosition.x);
    int y = offset(dragOrigin_.y, info.position.y, info.startPosition.y);
    clampPoint(x, y);
    const DockRect r{x, y, component->geometry().horz.size, component->geometry().vert.size};
    std::vector<DockRect> references;
    const wxSize client = clientSize();
    references.push_back(DockRect{0, 0, client.x, client.y});
    for (const DockComponentPtr& c : currentPageRef().components)
        if (c && c.get() != component)
            references.push_back(c->rect());
    // All four edges may snap, and the moved window is not among the references.
    const PlacedSnap snap = placedSnapRect(
        kDockEdgeTop | kDockEdgeLeft | kDockEdgeRight | kDockEdgeBottom, r, references);
    const DockRect moved = placedMoveRect(r, snap);
    component->setRect(moved.x, moved.y, moved.width, moved.height, DockLayoutMode::Move);
    // The rectangle is read back because the component may have adjusted it, and the fractions are
    // to match what it really has.
    const DockRect now = component->rect();
    component->setRect(now.x, now.y, now.width, now.height, DockLayoutMode::RecordFractions);
    component->layout();
}

void PlacedDockArea::onDragMove(const korr::gui::wx::DragInfo* info)
{
    if (!info)
        return;
    if (dragSourceWatched_ && !dragSource_.get()) {
        // The source died (its window closed): the drag shows and tracks
        // nothing more; the tracker would ask the source.
        destroyDragFrame();
        dropTracker_.reset();
        movingOwnWindow_ = false;
        movingComponent_ = nullptr;
        return;
    }
    // With a drag frame the drop point follows the frame's upper left corner; without one the
    // dragged window itself is moved.
    if (wxWindow* frame = dragFrame()) {
        moveDragFrame(frame, info);
        PlacedDockAreaWindow* host = window_.get();
        if (host) {
            const wxPoint p = host->ScreenToClient(frame->GetScreenPosition());
            const wxSize client = host->GetClientSize();
            const int m = korr::gui::wx::dpiPercent(host) * 80 / 100;
            // At a dpiPercent of 100 the margin is 80. A client width of 800 gives 720, while 150
            // would leave 70, less than the margin, and gives 10. A frame outside the resulting
            // rectangle drops at 0, 0.
            const int w = client.x - m < m ? 10 : client.x - m;
            const int h = client.y - m < m ? 10 : client.y - m;
            dropPoint_ = wxRect(0, 0, w, h).Contains(p) ? p : wxPoint(0, 0);
        }
    } else if (movingOwnWindow_) {
        if (DockComponent* c = movingComponent_.get())
            moveDragged(*info, c);
    }
    // The tracker is updated last, when the frame or the window has reached its new place.
    if (dropTracker_)
        dropTracker_->update(*info);
}

bool PlacedDockArea::onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info)
{
    const DockComponentPtr keep = keepAlive(this);
    destroyDragFrame();
    // Taken out of the member first, so that a call back during the drop finds no tracker there.
    std::unique_ptr<IDockDropTracker> tracker = std::move(dropTracker_);
    // This has to come before dragSource_ and dragSourceWatched_ are reset, since both decide
    // whether the source still lives.
    IDragDockSource* source = liveDragSource(info);
    dragSource_.reset();
    dragSourceWatched_ = false;
    movingOwnWindow_ = false;
    movingComponent_ = nullptr;
    bool accepted = false;
    // A drag that was cancelled, did not move or lost its source ends without a drop.
    if (!cancelled && info && info->moved && source) {
        // Target and position are read before the tracker is destroyed. The guarded pointer turns
        // null if the target goes away in between.
        const korr::GuardedPtr<DockComponent> target(tracker ? tracker->target() : nullptr);
        const int position = tracker ? tracker->position() : int(DockPosition::Center);
        tracker.reset();
        const korr::gui::wx::ScopedFreeze frozen(window_.get());
        if (DockComponent* t = target.get()) {
            const DockComponentPtr keepTarget = keepAlive(t);
            // The source is told of the drop only after the target has accepted it.
            accepted = t->drop(source, position);
            if (accepted) {
                DockSourceQueryEvent dropped(source);
                dropped.dropped = true;
                dropped.dropPosition = position;
                source->sendSourceQuery(dropped);
            }
        } else {
            // Without a target the area itself takes the drop.
            accepted = drop(source, int(DockPosition::Center));
        }
    }
    tracker.reset();
    // Runs for cancelled drags as well, since moveDragged() may already have changed the window's
    // rectangle.
    updateScrollRange();
    return accepted;
}

// Runs whether or not the drop was taken. dispose() comes first, so that layout() works on lists
// without the slots of windows that closed.
void PlacedDockArea::onDragFinished(bool /*notTaken*/, const korr::gui::wx::DragInfo* /*info*/)
{
    dispose();
    layout();
}

} // namespace txcore
