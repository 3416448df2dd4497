/*
 * Paints the tabs of docked windows and turns a left press on one into its activation and a drag.
 * Painting records which tab it drew where, and a press is resolved against that record. During a
 * drag the tab is left out of the strip; when an area asks for the components to dock, the owner
 * makes a window for it, and dragDone() then has the tab removed, or activated again if the drop
 * was not taken. Without an owner no tab is activated or dragged.
 */
#include "app/docking/DockTabStrip.h"

#include "app/docking/DragFrame.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/DockTabLayout.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

namespace txcore {

DockTabStrip::DockTabStrip(wxWindow* parent, DockedWindowTabList& tabs, IDockTabStripOwner* owner)
    : tabs_(&tabs), owner_(owner)
{
    // The strip erases its own background in the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxString("panel"));
    // A width of -1 sets no minimum; the height is worked out once, here, from the text height,
    // the DPI and the bottom margin.
    SetMinSize(wxSize(-1, dockTabStripHeight(korr::gui::wx::textHeight(),
                                             korr::gui::wx::dpiPercent(this), bottomMargin_)));
    tabs.activeTabChanged().connect(this, &DockTabStrip::onActiveTabChanged);
    Bind(wxEVT_PAINT, &DockTabStrip::onPaint, this);
    Bind(wxEVT_SIZE, &DockTabStrip::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &DockTabStrip::onEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &DockTabStrip::onLeftDown, this);
}

DockTabStrip::~DockTabStrip()
{
    madeWindow_ = DockComponentPtr();
    draggedTab_.reset();
    // A strip that goes during its own drag (its owner closed meanwhile)
    // cancels the drag, so the drag handler never reaches a dead source;
    // with nothing dragged and no owner, the end touches no tab.
    owner_ = nullptr;
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    // The drag driver is shared, so the drag is ended only if this strip is its source; a drag
    // begun elsewhere goes on.
    if (driver.info().source == static_cast<korr::gui::wx::IDragSource*>(this))
        driver.end(true);
}

DockTabColours& DockTabStrip::colours() const
{
    return DockTabColours::forArea(owner_ ? owner_->tabStripArea() : nullptr);
}

// ---- dragging ---------------------------------------------------------------------

void DockTabStrip::startDrag(int button, const wxPoint& screenPoint)
{
    DockArea* area = owner_ ? owner_->tabStripArea() : nullptr;
    if (!area || !area->allowMove())
        return;
    korr::gui::wx::beginDrag(area, button, screenPoint, this);
}

DockedWindowInfo* DockTabStrip::firstOtherVisible(const DockedWindowInfo* tab) const
{
    // List order decides: with tabs A, B (hidden) and C, and A given, the result is C. Null means
    // that no other tab is visible.
    for (const DockedWindowInfoPtr& entry : tabs_->entries())
        if (entry.get() != tab && !entry->hidden)
            return entry.get();
    return nullptr;
}

wxWindow* DockTabStrip::beginDrag(DockComponent* area)
{
    auto* dockArea = dynamic_cast<DockArea*>(area);
    if (!dockArea || !dockArea->allowMove() || !owner_)
        return nullptr;
    DockedWindowInfo* current = tabs_->activeTab();
    if (!current)
        return nullptr;
    // Recorded before the owner activates another tab, because activeTab() no longer names this
    // one afterwards and paintTabs() leaves out the tab held here.
    draggedTab_ = current;
    // A window made for an earlier drop must not be handed out for this tab.
    madeWindow_ = DockComponentPtr();
    // A closed (hidden) tab does not come back because another is dragged.
    if (DockedWindowInfo* next = firstOtherVisible(current))
        owner_->activateTabFromStrip(next);
    Refresh();
    // Paints now rather than on a later turn, so the strip already shows the tab gone when the
    // drag frame is made.
    Update();
    return createDragFrameOnArea(*dockArea, draggedTab_->title, draggedTab_->icon);
}

// Ends the drag in the owner's eyes: a drop not taken activates the tab again, a taken one has it
// removed. A further call finds no dragged tab and leaves the owner alone.
void DockTabStrip::dragDone(bool notTaken)
{
    madeWindow_ = DockComponentPtr();
    if (!draggedTab_)
        return;
    // The member is cleared before the owner is called, so that a repaint or a call back into the
    // strip finds no drag in progress; the local copy keeps the record alive meanwhile.
    const DockedWindowInfoPtr tab = draggedTab_;
    draggedTab_.reset();
    // A tab that left the list during the drag is neither activated nor removed.
    if (owner_ && tabs_->contains(tab.get())) {
        if (notTaken)
            owner_->activateTabFromStrip(tab.get());
        else
            owner_->removeDraggedTab(tab.get());
    }
    Refresh();
}

void DockTabStrip::appendDraggedComponents(DockComponent*, bool previewOnly,
                                           DockComponentList& list)
{
    // A preview adds nothing to the list, since the only component to offer would be a window made
    // for a real drop.
    if (previewOnly || !draggedTab_ || !owner_)
        return;
    // A tab closed during its drag has no view left to dock.
    if (!tabs_->contains(draggedTab_.get()))
        return;
    // One drop makes one window, however often the area asks.
    if (!madeWindow_)
        madeWindow_ = owner_->makeWindowForTab(draggedTab_.get());
    // The owner may return no window; the list then stays as it was.
    if (madeWindow_)
        list.push_back(madeWindow_);
}

// A negative extent sets no size: a best size of (300, -1) gives horz a best and a size of 300,
// while vert gets a best of -1 and keeps its default size.
void DockTabStrip::dragGeometry(ComponentGeometry& geometry)
{
    geometry = ComponentGeometry();
    if (!draggedTab_)
        return;
    const wxSize best = draggedTab_->bestSize;
    geometry.horz.best = best.x;
    geometry.vert.best = best.y;
    if (best.x >= 0)
        geometry.horz.size = best.x;
    if (best.y >= 0)
        geometry.vert.size = best.y;
}

// Forgets the drag without a word to the owner, unlike dragDone(): no tab is activated or removed.
void DockTabStrip::resetDrag()
{
    draggedTab_.reset();
    madeWindow_ = DockComponentPtr();
}

DockedWindowInfo* DockTabStrip::tabAt(const wxPoint& point) const
{
    // The tab drawn there, while it is still one of the owner's (the list
    // may have changed since the paint).
    const int index = dockTabIndexAt(tabRects_, point);
    // tabRects_ and paintedTabs_ are filled together, one element per entry, so one index serves
    // both.
    if (index < 0 || std::size_t(index) >= paintedTabs_.size())
        return nullptr;
    DockedWindowInfo* tab = paintedTabs_[std::size_t(index)];
    // The pointer may be that of a record already gone, so nothing is read through it before the
    // list confirms it.
    return tabs_->contains(tab) ? tab : nullptr;
}

// ---- events -----------------------------------------------------------------------

void DockTabStrip::onActiveTabChanged(DockedWindowInfo*, DockedWindowInfo*)
{
    Refresh();
}

void DockTabStrip::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The tab layout is computed from the client size, so the whole strip is repainted and not
    // just the part newly exposed.
    Refresh();
}

// Left empty and without Skip(), so that no default erase runs ahead of the buffered paint.
void DockTabStrip::onEraseBackground(wxEraseEvent&) {}

void DockTabStrip::onLeftDown(wxMouseEvent& event)
{
    DockedWindowInfo* tab = tabAt(event.GetPosition());
    if (!tab)
        return;
    // The owner may rebuild its chrome on a change of tab: keep the record.
    const DockedWindowInfoPtr held(tab);
    if (tab != tabs_->activeTab() && owner_)
        owner_->activateTabFromStrip(tab);
    // Must follow the activation, because beginDrag() takes whichever tab is active as the dragged
    // one.
    startDrag(event.GetButton(), ClientToScreen(event.GetPosition()));
    Refresh();
}

void DockTabStrip::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paintTabs(dc);
}

// ---- painting ---------------------------------------------------------------------

void DockTabStrip::paintTabs(wxDC& dc)
{
    const DockTabColours& set = colours();
    const bool enabled = IsEnabled();
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(set.background.toWxColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);

    // The record goes with the old picture, so after painting an empty list no press can hit a
    // tab.
    tabRects_.clear();
    paintedTabs_.clear();
    const auto& entries = tabs_->entries();
    if (entries.empty())
        return;

    const wxRect client(0, 0, size.x, size.y);
    dc.SetPen(wxPen(set.outline.toWxColour()));
    dc.DrawLine(0, 0, client.x + client.width, 0);

    // Set before the measuring below: the title widths must be taken in the font the titles are
    // drawn with.
    dc.SetFont(GetFont());
    const DockTabGaps gaps = DockTabGaps::forDpiPercent(korr::gui::wx::dpiPercent(this));
    const wxRect textArea = dockTabTextArea(client, gaps, bottomMargin_);

    std::vector<DockTabMeasure> measures;
    std::vector<wxBitmap> icons;
    measures.reserve(entries.size());
    icons.reserve(entries.size());
    for (const DockedWindowInfoPtr& entry : entries) {
        DockTabMeasure measure;
        // The dragged tab and hidden ones still get a measure and an empty icon, so that entries,
        // measures, icons and placements share one index.
        measure.skipped = entry.get() == draggedTab_.get() || entry->hidden;
        measure.current = entry.get() == tabs_->activeTab();
        wxBitmap icon;
        if (!measure.skipped) {
            icon = entry->icon.bitmapFor(this);
            // Measured and drawn in pixels, like every other length here.
            if (icon.IsOk() && icon.GetScaleFactor() != 1.0)
                icon = wxBitmap(icon.ConvertToImage());
            measure.iconWidth = icon.IsOk() ? icon.GetWidth() : -1;
            measure.titleWidth = dc.GetTextExtent(entry->title).x;
        }
        measures.push_back(measure);
        icons.push_back(icon);
    }

    // The layout takes all tabs at once, which is why measuring and drawing are separate loops.
    const std::vector<DockTabPlacement> placements = layoutDockTabs(client, gaps, measures);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DockTabMeasure& measure = measures[i];
        const DockTabPlacement& place = placements[i];
        tabRects_.push_back(place.tab);
        paintedTabs_.push_back(entries[i].get());
        if (measure.skipped)
            continue;
        const wxRect& t = place.tab;
        if (measure.current) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(set.active.toWxColour()));
            dc.DrawRectangle(place.inner);
            dc.SetBrush(wxBrush(set.activeLine1.toWxColour()));
            const wxRect& in = place.inner;
            // A line along the bottom of the active tab, two pixels high: with in.y 1 and
            // in.height 20 it starts at 19 and covers rows 19 and 20. The min() keeps it from
            // being higher than the tab's inside.
            dc.DrawRectangle(in.x, in.y + in.height - 2, in.width, std::min(2, in.height));
        } else if (!place.inner.IsEmpty()) {
            dc.GradientFillLinear(place.inner, set.inactive1.toWxColour(),
                                  set.inactive2.toWxColour(), wxSOUTH);
        }

        const auto outline = dockTabOutline(t);
        dc.SetPen(wxPen(set.outline.toWxColour(), 1, wxPENSTYLE_SOLID));
        // The polygon is drawn over the fill, so it must have no brush of its own or it would
        // cover it.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawPolygon(int(outline.size()), outline.data());
        if (measure.current) {
            dc.SetPen(wxPen(set.activeLine2.toWxColour(), 1, wxPENSTYLE_SOLID));
            // Draws the part of the outline from point 2 to point 5 again in the active tab's
            // second line colour; the outline needs at least six points for this.
            dc.DrawLines(4, outline.data() + 2);
        }

        // A title cut to the room left is cut inside the tab's padding.
        if (place.content.IsEmpty())
            continue;
        // The clip ends with this pass of the loop, so the next tab's fill and outline are drawn
        // unclipped.
        wxDCClipper clip(dc, place.content);
        const wxBitmap& icon = icons[i];
        if (icon.IsOk())
            dc.DrawBitmap(icon, place.iconX, centredTop(textArea, icon.GetHeight()), true);
        const wxString& title = entries[i]->title;
        dc.SetTextForeground(set.titleColour(measure.current, enabled));
        // Title and icon are each centred in the same text area, so they line up although their
        // heights differ.
        dc.DrawText(title, place.titleX, centredTop(textArea, dc.GetTextExtent(title).y));
    }
}

} // namespace txcore
