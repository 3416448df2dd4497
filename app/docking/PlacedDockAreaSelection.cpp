// The selection of a placed area: which windows are selected, the overlay
// windows that show it, moving and resizing the selected windows together,
// and the area's context menu.
#include "app/docking/PlacedDockArea.h"

#include "app/docking/ResizeHandleWin.h"
#include "app/docking/RubberBandSelect.h"
#include "app/docking/SelectedWindowsFrame.h"
#include "app/docking/model/PlacedGeometry.h"
#include "app/docking/model/PlacedSelectionGeometry.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <wx/menu.h>

namespace txcore {

namespace {

bool selectionIntersects(const DockRect& a, const DockRect& b)
{
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
        return false;
    return std::int64_t(a.x) < std::int64_t(b.x) + b.width &&
           std::int64_t(b.x) < std::int64_t(a.x) + a.width &&
           std::int64_t(a.y) < std::int64_t(b.y) + b.height &&
           std::int64_t(b.y) < std::int64_t(a.y) + a.height;
}

// The component if selected, then its selected descendants, depth first.
void collectSelectedComponents(DockComponent* component, DockComponentRawList& found, int depth)
{
    if (!component)
        return;
    if (component->isSelected())
        found.push_back(component);
    // Layout files bound the tree's depth; this walk is bounded too, so a
    // tree built by program cannot exhaust the stack here.
    if (depth >= 256)
        return;
    DockComponentRawList children;
    component->collectChildren(children);
    for (DockComponent* child : children)
        collectSelectedComponents(child, found, depth + 1);
}

// Appends an item whose handler runs `run`; a plain menu gets the command
// binding a MenuPopup has of its own.
void appendSelectionMenuItem(wxMenu& menu, const korr::String& label, const korr::String& help,
                             std::function<void()> run)
{
    if (auto* popup = dynamic_cast<korr::gui::wx::MenuPopup*>(&menu)) {
        popup->appendItemWithHelp(label, help, korr::gui::wx::Icon(), std::move(run));
        return;
    }
    auto* item = new korr::gui::wx::MenuItem(&menu, wxID_ANY, label, help);
    item->handler = std::move(run);
    menu.Append(item);
    wxMenu* target = &menu;
    menu.Bind(
        wxEVT_MENU,
        [target](wxCommandEvent& event) {
            if (!korr::gui::wx::runMenuItemHandler(*target, event.GetId()))
                event.Skip();
        },
        item->GetId());
}

} // namespace

void RubberBandDeleter::operator()(RubberBandSelect* band) const
{
    delete band;
}

SelectedWindowsFrame* PlacedDockArea::selectionFrame() const
{
    return dynamic_cast<SelectedWindowsFrame*>(selectionFrame_.get());
}

ResizeHandleWin* PlacedDockArea::resizeHandles() const
{
    return static_cast<ResizeHandleWin*>(resizeHandles_.get());
}

void PlacedDockArea::wireSelection()
{
    if (!rubberBand_)
        rubberBand_.reset(new RubberBandSelect);
    rubberBand_->setWindow(areaWindow());
    rubberBand_->rectChanged.connect(this, &PlacedDockArea::selectInRect);
    rubberBand_->finished.connect(this, [this] {
        if (SelectedWindowsFrame* frame = selectionFrame())
            frame->SetFocus();
    });
}

void PlacedDockArea::onBackgroundPress(wxMouseEvent& event)
{
    event.Skip();
    wxWindow* host = areaWindow();
    if (!host)
        return;
    host->SetFocus();
    deselectAll();
    if (allowResize() && rubberBand_)
        rubberBand_->start(1, host->ClientToScreen(event.GetPosition()));
}

void PlacedDockArea::releaseOverlays()
{
    if (wxWindow* frame = selectionFrame_.get()) {
        selectionFrame_ = nullptr;
        frame->Hide();
        frame->Destroy();
    }
    if (wxWindow* handles = resizeHandles_.get()) {
        resizeHandles_ = nullptr;
        handles->Hide();
        handles->Destroy();
    }
}

void PlacedDockArea::setSelectionFrame(wxWindow* frame)
{
    if (wxWindow* old = selectionFrame_.get(); old && old != frame)
        old->Destroy();
    selectionFrame_ = frame;
}

void PlacedDockArea::setResizeHandles(ResizeHandleWin* handles)
{
    if (wxWindow* old = resizeHandles_.get(); old && old != handles)
        old->Destroy();
    resizeHandles_ = handles;
}

void PlacedDockArea::refreshSelection()
{
    DockComponentRawList found;
    for (const DockComponentPtr& component : currentPageRef().components)
        collectSelectedComponents(component.get(), found, 0);
    bool same = found.size() == selection_.size();
    for (std::size_t i = 0; same && i < found.size(); ++i)
        same = selection_[i].get() == found[i];
    if (same)
        return;
    selection_.assign(found.begin(), found.end());
    selectionChanged_();
}

void PlacedDockArea::measureSelection()
{
    selectionRects_.clear();
    selectionMinWidth_ = 32;
    selectionMinHeight_ = 32;
    std::vector<DockRect> rects;
    for (const korr::GuardedPtr<DockComponent>& entry : selection_) {
        DockComponent* component = entry.get();
        if (!component)
            continue;
        const DockRect r = component->rect();
        selectionRects_.emplace_back(component, r);
        rects.push_back(r);
        selectionMinWidth_ = std::max(selectionMinWidth_, component->geometry().horz.min);
        selectionMinHeight_ = std::max(selectionMinHeight_, component->geometry().vert.min);
    }
    selectionBounds_ = placedUnion(rects);
}

void PlacedDockArea::showSelection(bool show)
{
    // A windowless area has nothing to float the overlays on. A hidden one
    // shows none either: they float on their own and would cover what is
    // in the area's place; its window brings them back when it is shown.
    if (wxWindow* host = areaWindow(); allowResize() && host) {
        if (show && host->IsShown()) {
            if (!selectionFrame())
                setSelectionFrame(new SelectedWindowsFrame(this));
            const bool extent = !selectionScreenRect().IsEmpty();
            if (extent && !resizeHandles()) {
                auto* handles = new ResizeHandleWin(selectionFrame(), 0);
                handles->attach(this);
                setResizeHandles(handles);
            }
            updateOverlays();
            if (SelectedWindowsFrame* frame = selectionFrame())
                frame->Show();
            if (ResizeHandleWin* handles = resizeHandles(); handles && extent)
                handles->Show();
        } else {
            releaseOverlays();
        }
    }
    refreshSelection();
}

void PlacedDockArea::updateSelectionFrame()
{
    SelectedWindowsFrame* frame = selectionFrame();
    wxWindow* host = areaWindow();
    if (!frame || !host)
        return;
    // A selected window may have left the area by other ways than the
    // selection's (its own close): the shape is of the windows still here.
    refreshSelection();
    // Over the host's client area, whose coordinates areaToClient gives.
    frame->SetSize(wxRect(host->ClientToScreen(wxPoint(0, 0)), host->GetClientSize()));
    std::vector<DockRect> shape;
    bool any = false;
    for (const korr::GuardedPtr<DockComponent>& entry : selection_) {
        if (DockComponent* component = entry.get()) {
            shape.push_back(areaToClient(component->rect()));
            any = true;
        }
    }
    frame->setShape(shape);
    ResizeHandleWin* handles = resizeHandles();
    if (handles) {
        const wxRect screen = selectionScreenRect();
        if (screen.IsEmpty()) {
            handles->Hide();
        } else {
            handles->followTarget();
            handles->Show();
        }
    }
    if (any && !frame->shape().IsEmpty())
        frame->Show();
    else
        frame->Hide();
    host->Refresh();
    frame->Refresh();
    if (handles && handles->IsShown())
        handles->Refresh();
}

void PlacedDockArea::updateOverlays()
{
    updateSelectionFrame();
    SelectedWindowsFrame* frame = selectionFrame();
    ResizeHandleWin* handles = resizeHandles();
    if (!frame && !handles)
        return;
    if (wxWindow* host = areaWindow())
        host->Update();
    if (frame)
        frame->Update();
    if (handles && handles->IsShown())
        handles->Update();
}

void PlacedDockArea::selectInRect(const DockRect& clientRect)
{
    const DockRect band = clientToArea(clientRect);
    bool any = false;
    // A copy: raising reorders nothing here, but a window's own handlers
    // may change the page.
    const DockComponentRefs windows = currentPageRef().components;
    for (const DockComponentPtr& window : windows) {
        DockComponent* component = window.get();
        if (!component)
            continue;
        const bool hit = component->state() != DockState::Floating &&
                         selectionIntersects(component->rect(), band);
        component->setSelected(hit);
        if (hit) {
            component->raise();
            any = true;
        }
    }
    refreshSelection();
    measureSelection();
    showSelection(any);
}

void PlacedDockArea::selectComponents(const DockComponentRawList& components)
{
    for (DockComponent* component : components) {
        if (!component)
            continue;
        component->setSelected(true);
        component->raise();
    }
    refreshSelection();
    measureSelection();
    showSelection(!components.empty());
}

void PlacedDockArea::deselectAll()
{
    const std::vector<korr::GuardedPtr<DockComponent>> selected = selection_;
    for (const korr::GuardedPtr<DockComponent>& entry : selected) {
        if (DockComponent* component = entry.get())
            component->setSelected(false);
    }
    refreshSelection();
    showSelection(false);
}

void PlacedDockArea::deselectAt(const wxPoint& clientPoint)
{
    const DockRect point = clientToArea(DockRect{clientPoint.x, clientPoint.y, 0, 0});
    int stillSelected = 0;
    const DockComponentRefs windows = currentPageRef().components;
    for (const DockComponentPtr& window : windows) {
        DockComponent* component = window.get();
        if (!component)
            continue;
        if (component->contains(point.x, point.y))
            component->setSelected(false);
        if (component->isSelected())
            ++stillSelected;
    }
    refreshSelection();
    measureSelection();
    showSelection(stillSelected > 0);
}

void PlacedDockArea::moveSelection(int& dx, int& dy)
{
    std::vector<DockComponent*> moving;
    std::vector<DockRect> rects;
    for (const DockComponentPtr& window : currentPageRef().components) {
        if (DockComponent* component = window.get(); component && component->isSelected()) {
            moving.push_back(component);
            rects.push_back(component->rect());
        }
    }
    selection::limitMove(rects, dx, dy);
    for (std::size_t i = 0; i < moving.size(); ++i) {
        const DockRect& r = rects[i];
        moving[i]->setRect(double(r.x) + dx, double(r.y) + dy, r.width, r.height,
                           DockLayoutMode::RecordFractions);
    }
    layout();
    if (wxWindow* host = areaWindow()) {
        host->Refresh();
        host->Update();
    }
    updateOverlays();
}

void PlacedDockArea::setMoveSuspended(bool on)
{
    if (on)
        ++suspendCount_;
    else if (suspendCount_ > 0)
        --suspendCount_;
    // The scroll range stood still while the selection moved: the end of
    // the move catches it up, once.
    if (updatingScrollRange_ || (!on && suspendCount_ == 0)) {
        updateScrollRange();
        updateOverlays();
    }
}

void PlacedDockArea::closeSelected()
{
    const std::vector<korr::GuardedPtr<DockComponent>> selected = selection_;
    for (const korr::GuardedPtr<DockComponent>& entry : selected) {
        // Held while it leaves its container, which lets go of it.
        DockComponentPtr component(entry.get());
        if (component)
            component->detach();
    }
    refreshSelection();
    showSelection(false);
}

void PlacedDockArea::removeComponent(DockComponent* component)
{
    DockComponentPtr held(component);
    if (!held)
        return;
    held->detach();
    refreshSelection();
    showSelection(false);
}

wxRect PlacedDockArea::selectionScreenRect()
{
    std::vector<DockRect> rects;
    for (const DockComponentPtr& window : currentPageRef().components) {
        if (DockComponent* component = window.get(); component && component->isSelected())
            rects.push_back(areaToClient(component->rect()));
    }
    const DockRect bounds = placedUnion(rects);
    wxWindow* host = areaWindow();
    if (!host || bounds.width <= 0 || bounds.height <= 0)
        return wxRect();
    const wxPoint topLeft = host->ClientToScreen(wxPoint(bounds.x, bounds.y));
    const wxPoint bottomRight =
        host->ClientToScreen(wxPoint(bounds.x + bounds.width - 1, bounds.y + bounds.height - 1));
    return wxRect(topLeft, bottomRight);
}

void PlacedDockArea::updateSelection()
{
    refreshSelection();
    measureSelection();
    showSelection(!selection_.empty());
}

bool PlacedDockArea::hasSelection()
{
    return !selection_.empty();
}

void PlacedDockArea::appendContextMenu(wxMenu& menu)
{
    korr::GuardedPtr<PlacedDockArea> self(this);
    appendSelectionMenuItem(menu, L"&Copy", L"Copies the selected windows to the clipboard.",
                            [self] {
                                if (self)
                                    self->copySelection();
                            });
    appendSelectionMenuItem(menu, L"&Deselect", L"Clears the window selection.", [self] {
        if (self)
            self->deselectAll();
    });
    menu.AppendSeparator();
    appendSelectionMenuItem(menu, L"&Close Selected Windows", L"Closes all the selected windows.",
                            [self] {
                                if (self)
                                    self->closeSelected();
                            });
}

void PlacedDockArea::resizeTo(int edges, const wxRect& rect)
{
    wxWindow* host = areaWindow();
    if (!host)
        return;
    // Only the selected windows still on the page are resized.
    refreshSelection();
    measureSelection();
    const DockRect bounds = selectionBounds_;
    const wxPoint topLeft = host->ScreenToClient(rect.GetTopLeft());
    const wxPoint bottomRight = host->ScreenToClient(rect.GetBottomRight());
    // Spans of any two ints: a rectangle at the far end of the screen's
    // coordinates can come back from the conversion wrapped.
    const auto span = [](int from, int to) {
        return int(std::clamp<std::int64_t>(std::int64_t(to) - from + 1,
                                            std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max()));
    };
    const DockRect requested{topLeft.x, topLeft.y, span(topLeft.x, bottomRight.x),
                             span(topLeft.y, bottomRight.y)};
    // The handles work in client coordinates, the windows in area ones: the
    // block is made where the handles are and scaled where the windows are.
    const DockRect block = clientToArea(
        selection::resizedBlock(edges, areaToClient(bounds), requested, selectionMinWidth_,
                                selectionMinHeight_, [this](int& x, int& y) { clampPoint(x, y); }));
    const auto rects = selectionRects_;
    for (const auto& [entry, r] : rects) {
        DockComponent* component = entry.get();
        if (!component)
            continue;
        const DockRect scaled = component->clampSize(selection::scaledIntoBlock(r, bounds, block));
        component->setRect(scaled.x, scaled.y, scaled.width, scaled.height, DockLayoutMode::Layout);
    }
    rememberFractions();
    layout();
    updateOverlays();
}

} // namespace txcore
