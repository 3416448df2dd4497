#include "app/docking/DockDropTracker.h"

#include "app/docking/DockHintFrame.h"
#include "app/docking/DockSite.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockDropGeometry.h"
#include "app/docking/model/IDragDockSource.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/LayoutHelpers.h"

#include <wx/toplevel.h>
#include <wx/window.h>

namespace txcore {

namespace {

constexpr int kPlacedAreaKind = 1;
constexpr int kCenter = int(DockPosition::Center);

DockArea* asArea(DockComponent* component)
{
    return dynamic_cast<DockArea*>(component);
}

IDragDockSource* dragSource(const korr::gui::wx::DragInfo* drag)
{
    return drag ? dynamic_cast<IDragDockSource*>(drag->source) : nullptr;
}

// The deepest of the areas that answer (an area inside a window docked in
// another area wins over that area).
template <class Holds>
DockArea* deepestArea(Holds holds)
{
    DockArea* found = nullptr;
    for (DockArea* area : DockArea::registeredAreas()) {
        if (!area || area->isDying() || !holds(*area))
            continue;
        if (!found || korr::gui::wx::isSameOrInside(found->areaWindow(), area->areaWindow()))
            found = area;
    }
    return found;
}

// The deepest shown window under the point inside `window` (itself
// included), latest child first as the window system's own lookup goes;
// a child is clipped to its parent, so only the branches holding the point
// are searched. Top-level windows are searched on their own.
wxWindow* windowUnder(wxWindow* window, const wxPoint& point)
{
    if (!window->IsShown() || !window->GetScreenRect().Contains(point))
        return nullptr;
    const wxWindowList& children = window->GetChildren();
    for (auto node = children.GetLast(); node; node = node->GetPrevious())
        if (wxWindow* child = node->GetData(); !child->IsTopLevel())
            if (wxWindow* found = windowUnder(child, point))
                return found;
    return window;
}

// The window under the point, looking through the top-level windows that
// hold no area's window: the drag frame follows the pointer and lies under
// it all along, and the dock buttons and the hint lie above their area.
wxWindow* areaWindowUnder(const wxPoint& point)
{
    wxWindow* dragFrame = DockArea::dragFrame();
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* top = node->GetData();
        if (top == dragFrame)
            continue;
        bool holdsArea = false;
        for (DockArea* area : DockArea::registeredAreas())
            holdsArea =
                holdsArea || (area && korr::gui::wx::isSameOrInside(top, area->areaWindow()));
        if (holdsArea)
            if (wxWindow* found = windowUnder(top, point))
                return found;
    }
    return nullptr;
}

// The deepest area whose window holds the window under the point. The
// window system's own answer (an area's containsScreenPoint) cannot serve
// during a drag: it finds the drag frame, or a button or the hint, which
// are children of the window of the area the drag started in.
DockArea* areaAtScreenPoint(const wxPoint& point)
{
    wxWindow* under = areaWindowUnder(point);
    if (!under)
        return nullptr;
    return deepestArea(
        [under](DockArea& a) { return korr::gui::wx::isSameOrInside(a.areaWindow(), under); });
}

} // namespace

DockDropTracker::DockDropTracker(DockArea& area)
    : area_(&area), edgeSites_(area.areaKind() != kPlacedAreaKind)
{
    if (wxWindow* window = area.areaWindow())
        hint_ = new DockHintFrame(window);
}

DockDropTracker::~DockDropTracker()
{
    releaseSites();
    if (DockHintFrame* hint = hint_.get())
        hint->Destroy();
}

DockArea* DockDropTracker::area() const
{
    return asArea(area_.get());
}

DockComponent* DockDropTracker::target()
{
    return target_.get();
}

std::vector<DockSite*> DockDropTracker::sites() const
{
    std::vector<DockSite*> list;
    for (const wxWeakRef<DockSite>& site : sites_)
        if (DockSite* alive = site.get())
            list.push_back(alive);
    return list;
}

void DockDropTracker::releaseSites()
{
    hoveredSite_ = nullptr;
    for (const wxWeakRef<DockSite>& site : sites_)
        if (DockSite* alive = site.get())
            alive->Destroy();
    sites_.clear();
}

void DockDropTracker::clearTarget()
{
    if (DockHintFrame* hint = hint_.get())
        hint->Hide();
    target_.reset();
    position_ = 0;
    hintRect_ = DockRect();
}

void DockDropTracker::finish()
{
    clearTarget();
    releaseSites();
    siteTarget_.reset();
    siteTargetSet_ = false;
}

DockSite* DockDropTracker::siteAt(const wxPoint& screen) const
{
    for (const wxWeakRef<DockSite>& site : sites_)
        if (DockSite* alive = site.get())
            if (!wxTheApp->IsScheduledForDestruction(alive) &&
                alive->GetScreenRect().Contains(screen))
                return alive;
    return nullptr;
}

DockComponent* DockDropTracker::componentAt(const wxPoint& screen, DockComponent* excluded)
{
    DockArea* own = area();
    if (!own || areaAtScreenPoint(screen) != own)
        return nullptr;
    wxWindow* window = own->areaWindow();
    if (!window)
        return nullptr;
    const wxPoint client = window->ScreenToClient(screen);
    const DockRect point = own->clientToArea(DockRect{client.x, client.y, 0, 0});
    return dockComponentAt(*own, point.x, point.y, excluded);
}

DockSite* DockDropTracker::addSite(DockComponent* component, int position,
                                   const korr::gui::wx::DragInfo* drag)
{
    DockArea* own = area();
    wxWindow* window = own ? own->areaWindow() : nullptr;
    if (!component || !window || !component->queryDrop(position, drag, nullptr))
        return nullptr;
    auto* site = new DockSite(*this, window, position, component);
    sites_.emplace_back(site);
    return site;
}

void DockDropTracker::setSiteTarget(DockComponent* component, const korr::gui::wx::DragInfo* drag)
{
    // A target that died leaves its buttons to be rebuilt.
    const bool targetDied = siteTargetSet_ && !siteTarget_.get();
    if (component == siteTarget_.get() && !targetDied)
        return;
    releaseSites();
    siteTarget_ = component;
    siteTargetSet_ = component != nullptr;
    ++siteRebuilds_;

    DockArea* own = area();
    wxWindow* window = own ? own->areaWindow() : nullptr;
    if (!own || !window)
        return;
    const wxBitmap image = dockSiteImages(kCenter).image.bitmapFor(window);
    const DockSiteSize button{image.IsOk() ? image.GetWidth() : 0,
                              image.IsOk() ? image.GetHeight() : 0};
    DockSiteSize ownSizes[7];
    for (int kind = 1; kind <= 6; ++kind) {
        const wxBitmap b = dockSiteImages(kind).image.bitmapFor(window);
        ownSizes[kind] = b.IsOk() ? DockSiteSize{b.GetWidth(), b.GetHeight()} : button;
    }
    const int gap = dockSiteGap(korr::gui::wx::dpiPercent(window));

    if (edgeSites_) {
        for (const DockSitePlacement& placed :
             edgeSitePlacements(own->areaScreenRect(), button, ownSizes, gap)) {
            auto* site = new DockSite(*this, window, placed.position, own);
            site->Move(placed.x, placed.y);
            sites_.emplace_back(site);
        }
    }
    if (component && component != own) {
        const std::vector<int> accepted = acceptedSitePositions(*component, drag);
        const DockRect screen = own->areaToScreen(component->rect());
        for (const DockSitePlacement& placed :
             componentSitePlacements(screen, button, ownSizes, accepted, gap)) {
            auto* site = new DockSite(*this, window, placed.position, component);
            site->Move(placed.x, placed.y);
            sites_.emplace_back(site);
        }
    }
    for (const wxWeakRef<DockSite>& site : sites_)
        if (DockSite* alive = site.get())
            alive->ShowWithoutActivating();
}

void DockDropTracker::update(const korr::gui::wx::DragInfo& info)
{
    DockArea* own = area();
    if (!own)
        return;
    const wxPoint point = info.position;

    // 1. The button under the pointer.
    DockSite* site = siteAt(point);
    if (site != hoveredSite_.get()) {
        if (DockSite* old = hoveredSite_.get())
            old->setHover(false);
        if (site)
            site->setHover(true);
        hoveredSite_ = site;
    }

    // 2. and 3. The candidate target and position.
    DockComponent* candidate = nullptr;
    int candidatePosition = 0;
    if (site && site->component()) {
        candidate = site->component();
        candidatePosition = site->position();
    } else {
        DockComponent* excluded = draggedExclusion(dragSource(&info), *own);
        DockComponent* under = componentAt(point, excluded);
        const DockDropChoice choice = chooseDropWithoutSite(*own, edgeSites_, under, &info);
        setSiteTarget(choice.siteTarget, &info);
        candidate = choice.target;
        candidatePosition = choice.position;
    }

    // 4. Nowhere to drop.
    if (!candidate || candidatePosition == 0 || (!edgeSites_ && candidate == own)) {
        clearTarget();
        return;
    }
    // 5. Nothing changed.
    if (candidate == target_.get() && candidatePosition == position_)
        return;

    // 6. and 7. The new target and its preview.
    target_ = candidate;
    position_ = candidatePosition;
    ++previewUpdates_;
    DockRect preview;
    if (candidate->isEmpty()) {
        preview = dockTargetRect(*candidate);
    } else {
        ComponentGeometry source;
        if (IDragDockSource* dragged = dragSource(&info))
            dragged->dragGeometry(source);
        preview = dockPreviewRect(source, *candidate, candidatePosition, &info);
    }
    hintRect_ = own->areaToScreen(preview);
    DockHintFrame* hint = hint_.get();
    if (hint && (hintRect_.width <= 0 || hintRect_.height <= 0)) {
        // A target without room (an area sized to nothing) has nothing to
        // show; a frame sized to nothing would still show a pixel.
        hint->Hide();
    } else if (hint) {
        hint->SetSize(hintRect_.x, hintRect_.y, hintRect_.width, hintRect_.height);
        hint->ShowWithoutActivating();
        // The buttons stay above the preview (without a window manager the
        // last window shown would cover them).
        for (const wxWeakRef<DockSite>& button : sites_)
            if (DockSite* alive = button.get())
                alive->Raise();
    }
}

void installDockDropTracker(DockHooks& hooks)
{
    hooks.createDropTracker = [](DockComponent& component) -> IDockDropTracker* {
        DockArea* area = asArea(&component);
        if (!area)
            return nullptr;
        return new DockDropTracker(*area);
    };
}

} // namespace txcore
