#include "gui/grids/GridViewport.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/grids/AbstractGrid.h"

#include <wx/event.h>

namespace korr::gui::wx {

GridViewport::GridViewport(AbstractGrid* grid, int style)
    : Panel(grid, style | wxWANTS_CHARS), grid_(grid)
{
    keyFilter_.fill({KeyCombination{WXK_ESCAPE, 0}});
    SetMinSize(wxSize(128, 16));

    // Mouse events go to the grid, then on (focus, wheel scrolling).
    const wxEventTypeTag<wxMouseEvent> mouseEvents[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY};
    for (const auto& type : mouseEvents)
        Bind(type, &GridViewport::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GridViewport::onCaptureLost, this);
    Bind(wxEVT_CHAR_HOOK, &GridViewport::onCharHook, this);
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { grid_->onKeyDown(event); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { grid_->onKeyUp(event); });

    // The paint handler covers every pixel: no erasing, from a later turn
    // of the main loop on.
    GuardedPtr<GridViewport> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (GridViewport* viewport = self.get())
            viewport->SetBackgroundStyle(wxBG_STYLE_PAINT);
    }));
}

GridViewport::~GridViewport() = default;

void GridViewport::onPaint(wxPaintEvent& event)
{
    grid_->onPaint(event);
}

void GridViewport::onMouse(wxMouseEvent& event)
{
    GuardedPtr<GridViewport> self(this);
    grid_->onMouse(event);
    if (self && event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // The wheel scrolls the grid: its scrolled window has the event
        // next. Only what that window leaves goes on to the parents.
        wxMouseEvent wheel(event);
        wheel.SetEventObject(grid_);
        wheel.Skip(false);
        if (grid_->GetEventHandler()->ProcessEventLocally(wheel) && !wheel.GetSkipped())
            return;
    }
    event.Skip();
}

void GridViewport::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    grid_->onCaptureLost(event);
}

void GridViewport::setKeyPassThrough(bool on)
{
    keyPassThrough_ = on;
}

bool GridViewport::isPassThroughKey(const wxKeyEvent& event) const
{
    return keyPassThrough_ && keyFilter_.accepts(event);
}

void GridViewport::onCharHook(wxKeyEvent& event)
{
    // The key hook runs from the focused window up to the top-level window,
    // where a dialog takes Escape and Return. The grid has it first; a
    // pass-through key it left goes no further up, yet still reaches its
    // window as a key-down and a character.
    event.Skip(false);
    GuardedPtr<GridViewport> self(this);
    grid_->onEditorKey(event);
    if (!self || !event.GetSkipped())
        return;
    // Left unhandled with its propagation stopped: the parents do not see
    // it, and the native handling (the key-down, the text it types) goes on.
    if (isPassThroughKey(event))
        event.StopPropagation();
}

} // namespace korr::gui::wx
