/*
 * Turns a docking drag into geometry: where the dock buttons go, what the pointer selects and
 * which rectangle a drop would fill. The button functions are pure arithmetic on the caller's
 * rectangles, with acceptedSitePositions supplying the list that componentSitePlacements lays out.
 * Away from the buttons, draggedExclusion feeds dockComponentAt, whose hit can serve as the
 * candidate of chooseDropWithoutSite. dockPreviewRect starts from dockTargetRect and, for a side,
 * runs a trial layout on placeholders. No state is kept between calls.
 */
#include "app/docking/model/DockDropGeometry.h"

#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/DummyHudDockComponent.h"
#include "app/docking/model/IDragDockSource.h"

namespace txcore {

namespace {

constexpr int kLeft = int(DockPosition::Left);
constexpr int kRight = int(DockPosition::Right);
constexpr int kAbove = int(DockPosition::Above);
constexpr int kBelow = int(DockPosition::Below);
constexpr int kCenter = int(DockPosition::Center);
constexpr int kInto = int(DockPosition::Into);

// A position outside 1 to 6 falls back to slot 0, so the index stays inside the seven entries.
const DockSiteSize& ownSize(const DockSiteSize (&own)[7], int position)
{
    return own[(position >= 1 && position <= 6) ? position : 0];
}

} // namespace

int dockSiteGap(int dpiPercent)
{
    // Multiplying first keeps the fraction until the end: 150 gives 750 / 100 = 7, while dividing
    // first would give 5.
    return dpiPercent * 5 / 100;
}

std::vector<DockSitePlacement> edgeSitePlacements(const DockRect& area, DockSiteSize button,
                                                  const DockSiteSize (&own)[7], int gap)
{
    const int middleY = area.y + area.height / 2 - button.height / 2;
    const int middleX = area.x + area.width / 2 - button.width / 2;
    // Right and Below subtract their own extent, so their far edge ends one gap inside the area: x
    // 0, width 1000, own width 32 and gap 5 put Right at 963.
    return {
        {kLeft, area.x + gap, middleY},
        {kRight, area.x + area.width - ownSize(own, kRight).width - gap, middleY},
        {kAbove, middleX, area.y + gap},
        {kBelow, middleX, area.y + area.height - ownSize(own, kBelow).height - gap},
    };
}

std::vector<DockSitePlacement> componentSitePlacements(const DockRect& component,
                                                       DockSiteSize button,
                                                       const DockSiteSize (&own)[7],
                                                       const std::vector<int>& accepted, int gap)
{
    // f and c are the top-left corner of the Center button, and the other buttons are offset from
    // it even when Center is not accepted. With x 100, width 200 and a button 32 wide, f is 184;
    // at gap 5, Right starts at 221.
    const int f = component.x + component.width / 2 - button.width / 2;
    const int c = component.y + component.height / 2 - button.height / 2;
    // Looked up before placing, because the place of Into depends on Below being anywhere in the
    // list.
    bool below = false;
    for (int position : accepted)
        below = below || position == kBelow;
    std::vector<DockSitePlacement> placed;
    placed.reserve(accepted.size());
    for (int position : accepted) {
        const DockSiteSize& size = ownSize(own, position);
        switch (position) {
        case kCenter:
            placed.push_back({position, f, c});
            break;
        case kLeft:
            // Subtracts the button's own width, not the shared one, so the gap to the centre holds
            // for any size.
            placed.push_back({position, f - size.width - gap, c});
            break;
        case kRight:
            placed.push_back({position, f + button.width + gap, c});
            break;
        case kAbove:
            placed.push_back({position, f, c - gap - size.height});
            break;
        case kBelow:
            placed.push_back({position, f, c + button.height + gap});
            break;
        case kInto:
            placed.push_back(
                {position, below ? f + button.width + gap : f, c + button.height + gap});
            break;
        default:
            break;
        }
    }
    return placed;
}

std::vector<int> acceptedSitePositions(DockComponent& component,
                                       const korr::gui::wx::DragInfo* drag)
{
    std::vector<int> accepted;
    // The null rectangle makes this a yes-or-no question; this loop order is also the order of the
    // placed buttons.
    for (int position : {kLeft, kRight, kAbove, kBelow, kCenter, kInto})
        if (component.queryDrop(position, drag, nullptr))
            accepted.push_back(position);
    return accepted;
}

DockComponent* draggedExclusion(IDragDockSource* source, DockComponent& area)
{
    if (!source)
        return nullptr;
    DockComponentList dragged;
    source->appendDraggedComponents(&area, true, dragged);
    // With none or several dragged components the result is null, so the hit test skips nothing.
    return dragged.size() == 1 ? dragged.front().get() : nullptr;
}

DockComponent* dockComponentAt(DockComponent& area, int x, int y, DockComponent* excluded)
{
    if (DockComponent* hit = area.hitTest(x, y, excluded))
        return hit;
    return &area;
}

DockDropChoice chooseDropWithoutSite(DockComponent& area, bool edgeSites, DockComponent* candidate,
                                     const korr::gui::wx::DragInfo* drag)
{
    DockDropChoice choice;
    if (edgeSites)
        choice.siteTarget = candidate ? candidate : &area;
    else
        choice.siteTarget = candidate == &area ? nullptr : candidate;
    // The buttons' component is already chosen here, so a candidate that is not empty, or refuses
    // Center, still shows its buttons while target stays null.
    if (!candidate || (!edgeSites && candidate == &area))
        return choice;
    if (candidate->isEmpty() && candidate->queryDrop(kCenter, drag, nullptr)) {
        choice.target = candidate;
        choice.position = kCenter;
    }
    return choice;
}

DockRect dockTargetRect(DockComponent& target)
{
    const DockRect own = target.rect();
    // Only an area falls back to its client room; any other component returns its rectangle even
    // when it is empty.
    if (own.width <= 0 || own.height <= 0)
        if (auto* area = dynamic_cast<DockArea*>(&target))
            return area->clientToArea(area->areaClientRect());
    return own;
}

DockRect dockPreviewRect(const ComponentGeometry& source, DockComponent& target, int position,
                         const korr::gui::wx::DragInfo* drag)
{
    const DockRect targetRect = dockTargetRect(target);
    switch (position) {
    case kInto: {
        DockRect inside;
        if (target.queryDrop(kInto, drag, &inside) && inside.width > 0 && inside.height > 0) {
            // The filled rectangle is relative to the target: 10, 20 inside a target at 200, 50
            // becomes 210, 70.
            inside.x += targetRect.x;
            inside.y += targetRect.y;
            return inside;
        }
        return targetRect;
    }
    case kAbove:
    case kLeft:
    case kRight:
    case kBelow: {
        // The counted references release the placeholders and the splitter
        // when they go out of scope.
        const DockComponentPtr dragged(new DummyHudDockComponent(source));
        // A placeholder with the target's geometry takes its place, so the trial layout never
        // reparents the real target.
        const DockComponentPtr standIn(new DummyHudDockComponent(target.geometry()));
        const korr::RefCountedGuardedPtr<DockSplitter> splitter(new DockSplitter);
        splitter->setRect(targetRect.x, targetRect.y, targetRect.width, targetRect.height,
                          DockLayoutMode::Layout);
        splitter->setContent(standIn.get());
        splitter->insertAtSide(dragged.get(), position);
        return dragged->rect();
    }
    default:
        // Center, and any position without a rule: the preview covers the target.
        return targetRect;
    }
}

} // namespace txcore
