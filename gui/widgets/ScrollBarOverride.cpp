/*
 * Lays toolkit-drawn scroll bars over a scrolling window and keeps both sides in step. Values flow
 * from the window to the bars in update(), which runs on idle, on size and on move; user input
 * flows back through onBarScroll as window scroll events. The bars and the corner are siblings of
 * the window, held by weak references because their parent may delete them first. While active_ is
 * false nothing is bound and update() returns at once.
 */
#include "gui/widgets/ScrollBarOverride.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/EventTypeLists.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollBarSkin.h"

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace korr::gui::wx {

ScrollBarOverride::ScrollBarOverride(wxWindow* window) : window_(window)
{
    if (!window || !isCustomTheme())
        return;
    // The scroll helper is a mixin beside wxWindow rather than a base of it, so only a dynamic
    // cast can find it. The parent is needed because the bars are created in it.
    auto* helper = dynamic_cast<wxScrollHelperBase*>(window);
    if (!helper || !window->GetParent())
        return;
    // Hidden native bars keep their values: the window still scrolls.
    helper->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    active_ = true;
    window->Bind(wxEVT_IDLE, &ScrollBarOverride::onIdle, this);
    window->Bind(wxEVT_SIZE, &ScrollBarOverride::onGeometry, this);
    window->Bind(wxEVT_MOVE, &ScrollBarOverride::onGeometry, this);
    update();
}

ScrollBarOverride::~ScrollBarOverride()
{
    endDrag();
    if (wxWindow* window = window_.get()) {
        window->Unbind(wxEVT_IDLE, &ScrollBarOverride::onIdle, this);
        window->Unbind(wxEVT_SIZE, &ScrollBarOverride::onGeometry, this);
        window->Unbind(wxEVT_MOVE, &ScrollBarOverride::onGeometry, this);
    }
    // The parent owns these windows and would keep them after the override is gone, so they are
    // destroyed here. A reference is already null if the parent went first.
    for (wxWindow* w :
         {static_cast<wxWindow*>(vertical_.get()), static_cast<wxWindow*>(horizontal_.get()),
          static_cast<wxWindow*>(corner_.get())})
        if (w)
            w->Destroy();
}

// Expects a live window, which update() has checked. A range of 50 with a thumb of 20 gets a bar;
// with a thumb of 50 everything is visible and an existing bar is removed.
void ScrollBarOverride::updateBar(wxWeakRef<ScrollBar>& bar, int orientation)
{
    wxWindow* window = window_.get();
    const int range = window->GetScrollRange(orientation);
    const int thumb = window->GetScrollThumb(orientation);
    const bool needed = window->IsShown() && range > 0 && thumb < range;
    if (!needed) {
        if (ScrollBar* b = bar.get()) {
            if (b->HasCapture()) {
                // Possibly in the middle of its own event: it goes later.
                b->cancelPress();
                // Deletion waits for idle time, so the bar is hidden now.
                b->Hide();
                wxTheApp->ScheduleForDestruction(b);
            } else {
                b->Destroy();
            }
        }
        // A bar scheduled for destruction is still alive, so the reference has to be cleared by
        // hand; the next update can then create a fresh bar.
        bar = nullptr;
        return;
    }
    if (!bar) {
        auto* created = new ScrollBar(window->GetParent(), orientation);
        for (const auto& type : scrollEventTypes())
            created->Bind(type, &ScrollBarOverride::onBarScroll, this);
        bar = created;
    }
    // No repaint for unchanged values; never while the thumb is dragged.
    if (!bar->isDraggingThumb())
        bar->SetScrollbar(window->GetScrollPos(orientation), thumb, range, thumb, true);
}

void ScrollBarOverride::update()
{
    wxWindow* window = window_.get();
    if (!active_ || !window)
        return;
    // Both bars are settled before any is placed, because the length of each depends on the
    // thickness of the other.
    updateBar(vertical_, wxVERTICAL);
    updateBar(horizontal_, wxHORIZONTAL);
    // The rectangle is in the parent's coordinates, as the bars' own are. GetRight() is the last
    // pixel inside, hence the + 1: a window at x 10, 300 wide, ends at 309, and a bar 16 wide
    // starts at 294.
    const wxRect r = window->GetRect();
    const int vw = vertical_ ? vertical_->GetSize().x : 0;
    const int hh = horizontal_ ? horizontal_->GetSize().y : 0;
    if (vertical_) {
        vertical_->SetSize(r.GetRight() + 1 - vw, r.y, vw, r.height - hh);
        vertical_->Raise();
    }
    if (horizontal_) {
        horizontal_->SetSize(r.x, r.GetBottom() + 1 - hh, r.width - vw, hh);
        horizontal_->Raise();
    }
    if (vertical_ && horizontal_) {
        if (!corner_) {
            auto* corner = new wxPanel(window->GetParent(), wxID_ANY, wxDefaultPosition,
                                       wxDefaultSize, wxBORDER_NONE);
            corner->SetBackgroundColour(scrollBarColours()[kScrollBarTrack]);
            corner_ = corner;
        }
        corner_->SetSize(r.GetRight() + 1 - vw, r.GetBottom() + 1 - hh, vw, hh);
        corner_->Raise();
    } else if (wxPanel* corner = corner_.get()) {
        corner->Destroy();
        corner_ = nullptr;
    }
}

void ScrollBarOverride::endDrag()
{
    for (ScrollBar* bar : {vertical_.get(), horizontal_.get()})
        if (bar)
            bar->cancelPress();
}

void ScrollBarOverride::onBarScroll(wxScrollEvent& event)
{
    wxWindow* window = window_.get();
    // The change itself has no window scroll event of its own.
    if (!window || event.GetEventType() == wxEVT_SCROLL_CHANGED)
        return;
    // Relies on wxWidgets numbering both event families in the same order from TOP to
    // THUMBRELEASE: LINEUP lies two after TOP in each. SCROLL_CHANGED has no partner there, so it
    // must be turned away above.
    wxScrollWinEvent scroll(event.GetEventType() - wxEVT_SCROLL_TOP + wxEVT_SCROLLWIN_TOP,
                            event.GetPosition(), event.GetOrientation());
    scroll.SetEventObject(window);
    // Goes through the window's handler chain, because wxScrollHelper pushes its own handler there
    // to do the scrolling.
    window->GetEventHandler()->ProcessEvent(scroll);
}

void ScrollBarOverride::onIdle(wxIdleEvent& event)
{
    event.Skip();
    update();
}

void ScrollBarOverride::onGeometry(wxEvent& event)
{
    // Skipped so that the window's own layout still runs. The bars are siblings and do not move
    // along with the window, so they are placed again here.
    event.Skip();
    update();
}

} // namespace korr::gui::wx
