/*
 * Paints the tabs of auto-hidden windows into a back buffer and turns pointing or pressing into a
 * request to show one of them. Changes to the groups, the size or the hovered tab mark the buffer
 * dirty; the next paint redraws it and in the same pass stores the rectangles that hit() reads, so
 * a new tab can be hit only after it has been drawn. Motion and press both record a hovered window
 * and tab, and showHovered acts on that record, from the timer or directly from the press. The
 * record may go stale in between, so showHovered checks the tab and the window before it uses
 * them.
 */
#include "app/docking/DockAutoHideStrip.h"

#include "app/docking/IDockAutoHideHost.h"
#include "app/docking/model/DockAutoHideTabs.h"
#include "app/docking/model/DockTabLayout.h"
#include "app/docking/model/DockedWindow.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

namespace txcore {

namespace {

// Pictures are measured and drawn in pixels here.
wxBitmap pixelBitmap(const wxBitmap& bitmap)
{
    // The trip through wxImage keeps the pixels but drops the scale factor, so the width measured
    // for the layout and the width drawn are the same number.
    if (bitmap.IsOk() && bitmap.GetScaleFactor() != 1.0)
        return wxBitmap(bitmap.ConvertToImage());
    return bitmap;
}

// The coordinate that runs along the strip: a tab at (3, 40) starts at 3 in a horizontal strip and
// at 40 in a vertical one.
int startAlong(const wxRect& r, bool horizontal)
{
    return horizontal ? r.x : r.y;
}

} // namespace

DockAutoHideStrip::DockAutoHideStrip(wxWindow* parent, IDockAutoHideHost* workspace, int side)
    : Panel(parent, "panel", 0), workspace_(workspace), side_(side), hoverTimer_(this)
{
    const int h = korr::gui::wx::standardControlHeight(this);
    // Only the thickness is fixed, at the height of a standard control; -1 leaves the length to
    // the parent's layout.
    SetMinSize(isHorizontal() ? wxSize(-1, h) : wxSize(h, -1));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_SIZE, &DockAutoHideStrip::onSize, this);
    Bind(wxEVT_MOTION, &DockAutoHideStrip::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &DockAutoHideStrip::onLeave, this);
    Bind(wxEVT_LEFT_DOWN, &DockAutoHideStrip::onLeftDown, this);
    // Bound by the timer's id, so that events of another timer do not reach onHoverTimer.
    Bind(wxEVT_TIMER, &DockAutoHideStrip::onHoverTimer, this, hoverTimer_.GetId());
}

DockAutoHideStrip::~DockAutoHideStrip()
{
    hoverTimer_.Stop();
}

void DockAutoHideStrip::markDirty()
{
    // Refresh(false) asks for no background erase, as the paint copies the buffer over the whole
    // client area.
    dirty_ = true;
    Refresh(false);
}

void DockAutoHideStrip::addWindow(DockedWindow* window)
{
    // A null window or one already listed adds nothing, but the strip is marked for a redraw all
    // the same. A new group starts without rectangles and gets them in redraw().
    if (window && !hasWindow(window)) {
        AutoHideGroup group;
        group.window = window;
        groups_.push_back(std::move(group));
    }
    markDirty();
}

void DockAutoHideStrip::removeWindow(DockedWindow* window)
{
    DockedWindow* hovered = hoveredGroup_.get();
    // The hover record goes when it names this window, and also when its window has died or was
    // never set. A hover on another live window stays, with its timer running.
    if (!hovered || hovered == window) {
        hoveredGroup_ = nullptr;
        hoveredTab_ = nullptr;
        hoverTimer_.Stop();
    }
    removeAutoHideTabEntries(groups_, window);
    markDirty();
}

void DockAutoHideStrip::clear()
{
    // The hover goes with the groups: a timer left running with its record could still open a
    // window the strip no longer lists.
    hoveredGroup_ = nullptr;
    hoveredTab_ = nullptr;
    hoverTimer_.Stop();
    groups_.clear();
    markDirty();
}

bool DockAutoHideStrip::hasWindow(DockedWindow* window) const
{
    // The null test matters because a group whose window died also yields null, and would match a
    // null argument.
    return window && std::any_of(groups_.begin(), groups_.end(),
                                 [window](const auto& g) { return g.window.get() == window; });
}

int DockAutoHideStrip::tabCount() const
{
    int count = 0;
    for (const AutoHideGroup& g : groups_)
        if (DockedWindow* w = g.window.get())
            count += w->tabs().visibleCount();
    return count;
}

std::pair<DockedWindow*, DockedWindowInfo*> DockAutoHideStrip::hit(const wxPoint& point) const
{
    for (const AutoHideGroup& g : groups_) {
        DockedWindow* w = g.window.get();
        if (!w)
            continue;
        const auto& entries = w->tabs().entries();
        // Rectangle i belongs to entry i, hidden entries included, so the index found among the
        // rectangles goes straight into the tab list.
        const int index = hitAutoHideTab(g.rects, entries.size(), point);
        if (index >= 0)
            return {w, entries[std::size_t(index)].get()};
    }
    return {nullptr, nullptr};
}

DockedWindow* DockAutoHideStrip::windowAt(const wxPoint& screenPoint) const
{
    return hit(ScreenToClient(screenPoint)).first;
}

DockedWindow* DockAutoHideStrip::findByWindow(wxWindow* view) const
{
    // Without this test a null view would match a tab that has no view.
    if (!view)
        return nullptr;
    for (const AutoHideGroup& g : groups_)
        if (DockedWindow* w = g.window.get())
            for (const DockedWindowInfoPtr& tab : w->tabs().entries())
                if (tab->view == view)
                    return w;
    return nullptr;
}

void DockAutoHideStrip::showHovered()
{
    hoverTimer_.Stop();
    // The pointer may have left the tab while the timer ran; the cleared tab then makes a late
    // tick do nothing.
    if (!hoveredTab_)
        return;
    // Asked before showFlyout, since afterwards this side may hold the new flyout and the answer
    // would be different.
    animateOpen_ = !(workspace_ && workspace_->isFlyoutOnSide(side_));
    DockedWindow* window = hoveredGroup_.get();
    if (!window)
        return;
    // The tab is made the active one first, so that the window comes up with the tab that was
    // pointed at.
    window->tabs().activateTab(hoveredTab_.get());
    if (workspace_)
        workspace_->showFlyout(window, side_, animateOpen_);
}

void DockAutoHideStrip::onSize(wxSizeEvent& event)
{
    event.Skip();
    markDirty();
}

void DockAutoHideStrip::onMotion(wxMouseEvent& event)
{
    const auto [owner, tab] = hit(event.GetPosition());
    // Compared before the record changes below; moving about within one tab causes no redraw.
    if (tab != hoveredTab_.get())
        markDirty();
    if (!tab) {
        // The timer is left to run out, as showHovered returns when there is no hovered tab.
        hoveredTab_ = nullptr;
        return;
    }
    // While no flyout is open each move restarts the wait, so the pointer has to rest: moves at 0
    // and 300 ms on one tab show the window at 700 ms. With a flyout open only a change of tab
    // starts it.
    if (tab != hoveredTab_.get() || !(workspace_ && workspace_->hasFlyout())) {
        hoveredGroup_ = owner;
        hoveredTab_ = tab;
        hoverTimer_.StartOnce(kHoverDelayMs);
    }
}

void DockAutoHideStrip::onLeave(wxMouseEvent&)
{
    hoverTimer_.Stop();
    if (hoveredTab_) {
        hoveredTab_ = nullptr;
        markDirty();
    }
}

void DockAutoHideStrip::onLeftDown(wxMouseEvent& event)
{
    const auto [owner, tab] = hit(event.GetPosition());
    if (!tab)
        return;
    // A press sets the record itself, as it may come without a motion event before it.
    hoveredGroup_ = owner;
    hoveredTab_ = tab;
    // Showing the flyout may change the groups: the tab is held.
    const DockedWindowInfoPtr pressed(tab);
    // This also stops a pending hover timer, so the same window is not shown a second time. The
    // focus follows once the workspace has been asked to show the view.
    showHovered();
    pressed->setFocus();
}

void DockAutoHideStrip::onHoverTimer(wxTimerEvent&)
{
    hoverTimer_.Stop();
    showHovered();
}

void DockAutoHideStrip::onPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    // The redraw comes first so that the copy below shows the current state. While the strip has
    // had no area yet there is no buffer to copy.
    if (dirty_)
        redraw();
    if (backBuffer_.IsOk())
        paint.DrawBitmap(backBuffer_, 0, 0, false);
}

void DockAutoHideStrip::redraw()
{
    // Cleared before the early returns: a strip without area is not retried at each paint but
    // waits for the next size event to mark it again.
    dirty_ = false;
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // CreateWithDIPSize multiplies by the scale, so the size is divided first: a width of 1000 at
    // scale 2 is passed as 500 and gives 1000 pixels, which is what the comparison with the client
    // size expects.
    const double scale = GetContentScaleFactor();
    if (!backBuffer_.IsOk() || backBuffer_.GetSize() != size ||
        backBuffer_.GetScaleFactor() != scale)
        backBuffer_.CreateWithDIPSize(size / scale, scale);
    wxMemoryDC dc(backBuffer_);
    dc.SetBackground(wxBrush(backgroundColour()));
    // Clearing comes before the test for empty groups, so that the tabs of removed windows
    // disappear.
    dc.Clear();
    dc.SetTextForeground(GetForegroundColour());
    dc.SetFont(GetFont());
    if (groups_.empty())
        return;

    // The distances below use whole-number division: 3 pixels at 100 percent become 4 at 150, from
    // 450 / 100.
    const int s = korr::gui::wx::dpiPercent(this);
    // Across the strip the text stands p3 from the tab's outer edge; along
    // it the content keeps the tab's padding from either end.
    const int p3 = s * 3 / 100;
    const DockTabGaps gaps = DockTabGaps::forDpiPercent(s);
    const int p4 = gaps.p4;
    const wxRect client(0, 0, size.x, size.y);
    const wxRect iconArea = autoHideIconArea(side_, client, s);
    const bool horizontal = isHorizontal();

    // Measure every live group, then lay the tabs out in one go.
    std::vector<AutoHideGroup*> live;
    // Measures and icons run parallel to the live groups, not to groups_, since dead groups are
    // left out of all three.
    std::vector<std::vector<AutoHideTabMeasure>> measures;
    std::vector<std::vector<wxBitmap>> icons;
    for (AutoHideGroup& g : groups_) {
        DockedWindow* w = g.window.get();
        if (!w)
            continue;
        live.push_back(&g);
        auto& m = measures.emplace_back();
        auto& pictures = icons.emplace_back();
        for (const DockedWindowInfoPtr& tab : w->tabs().entries()) {
            // Hidden tabs get an entry too, with no picture or title measured, to keep the indices
            // equal to those of the tab list.
            AutoHideTabMeasure measure;
            measure.hidden = tab->hidden;
            wxBitmap icon;
            if (!tab->hidden) {
                icon = pixelBitmap(tab->icon.bitmapFor(this));
                measure.iconWidth = icon.IsOk() ? icon.GetWidth() : -1;
                measure.titleWidth = dc.GetTextExtent(tab->title).x;
            }
            m.push_back(measure);
            pictures.push_back(icon);
        }
    }
    const auto rects = layoutAutoHideTabs(side_, client, s, measures);

    const wxColour shadow = korr::gui::wx::systemColour(wxSYS_COLOUR_BTNSHADOW);
    for (std::size_t gi = 0; gi < live.size(); ++gi) {
        AutoHideGroup& group = *live[gi];
        group.rects = rects[gi];
        DockedWindow* w = group.window.get();
        const auto& entries = w->tabs().entries();
        for (std::size_t i = 0; i < entries.size() && i < group.rects.size(); ++i) {
            const wxRect& t = group.rects[i];
            if (entries[i]->hidden || t.IsEmpty())
                continue;
            // The outer edge lies one pixel outside the strip.
            const AutoHideTabOutline outline =
                dockAutoHideTabOutline(t.x, t.y, t.width, t.height, side_);
            // DrawPolygon is told to read six points, so the outline has to have exactly six.
            wxPoint points[6];
            for (std::size_t k = 0; k < outline.size(); ++k)
                points[k] = wxPoint(outline[k].x, outline[k].y);
            dc.SetPen(wxPen(shadow, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(entries[i].get() == hoveredTab_.get() ? wxBrush(shadow)
                                                              : *wxTRANSPARENT_BRUSH);
            dc.DrawPolygon(6, points);

            // A position that moves along the strip: with a padding of 5, a gap of 4 and a
            // 16-pixel icon, a tab starting at 40 has its icon at 45 and its title at 65.
            int start = startAlong(t, horizontal) + gaps.pad;
            const wxBitmap& icon = icons[gi][i];
            const wxString& title = entries[i]->title;
            if (horizontal) {
                if (icon.IsOk()) {
                    dc.DrawBitmap(icon, start,
                                  iconArea.y + (iconArea.height - icon.GetHeight()) / 2, true);
                    start += icon.GetWidth() + p4;
                }
                dc.DrawText(title, start, t.y + p3);
            } else {
                if (icon.IsOk()) {
                    const wxBitmap turned(icon.ConvertToImage().Rotate90(true));
                    dc.DrawBitmap(turned, iconArea.x + (iconArea.width - turned.GetWidth()) / 2,
                                  start, true);
                    // After the quarter turn the picture's height is its former width, the same
                    // number the layout was given as iconWidth.
                    start += turned.GetHeight() + p4;
                }
                const int titleHeight = dc.GetTextExtent(title).y;
                // Text at 270 degrees runs downwards and extends to the left of its anchor, so the
                // anchor moves right by the text height: with t.x 0, p3 3 and height 15 it stands
                // at 18 and the title covers 3 to 18.
                dc.DrawRotatedText(title, t.x + p3 + titleHeight, start, 270);
            }
        }
    }
}

} // namespace txcore
