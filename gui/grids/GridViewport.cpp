#include "gui/grids/GridViewport.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/widgets/App.h"

#include <wx/event.h>

namespace korr::gui::wx {

GridViewport::GridViewport(AbstractGrid* grid, int style)
    : Panel(grid, style | wxWANTS_CHARS), grid_(grid)
{
    keyFilter_.fill({KeyCombination{WXK_ESCAPE, 0}});
    SetMinSize(wxSize(128, 16));

    // Mouse events go to the grid, then on (focus, wheel scrolling).
    const wxEventTypeTag<wxMouseEvent> mouseEvents[] = {
        wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,     wxEVT_LEFT_DCLICK,  wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,  wxEVT_AUX1_UP,      wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,   wxEVT_AUX2_UP,     wxEVT_AUX2_DCLICK,  wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY};
    for (const auto& type : mouseEvents)
        Bind(type, &GridViewport::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GridViewport::onCaptureLost, this);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { grid_->onEditorKey(event); });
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

GridViewport::~GridViewport()
{
    installFilter(false);
}

void GridViewport::onPaint(wxPaintEvent& event)
{
    grid_->onPaint(event);
}

void GridViewport::onMouse(wxMouseEvent& event)
{
    grid_->onMouse(event);
    event.Skip();
}

void GridViewport::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    grid_->onCaptureLost(event);
}

void GridViewport::setKeyPassThrough(bool on)
{
    keyPassThrough_ = on;
    installFilter(on);
}

void GridViewport::installFilter(bool install)
{
    App* app = App::instance();
    if (!app || install == filterInstalled_)
        return;
    const auto entry = EventFilterEntry::member<GridViewport, &GridViewport::filterEvent>(this);
    if (install)
        app->addEventFilter(entry);
    else
        app->removeEventFilter(entry);
    filterInstalled_ = install;
}

bool GridViewport::isPassThroughKey(const wxKeyEvent& event) const
{
    if (!keyPassThrough_)
        return false;
    auto* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!target || target == this)
        return false;
    for (wxWindow* w = target; w; w = w->GetParent()) {
        if (w == this)
            return keyFilter_.accepts(event);
        if (w->IsTopLevel())
            break;
    }
    return false;
}

int GridViewport::filterEvent(wxEvent& event)
{
    // The key hook runs from the focused window up to the top-level window,
    // where a dialog takes Escape and Return. A pass-through key goes up to
    // the viewport only; untaken it continues as the target's own key-down
    // and character, without the dialog's turn.
    if (dispatching_ || event.GetEventType() != wxEVT_CHAR_HOOK)
        return -1;
    auto& key = static_cast<wxKeyEvent&>(event);
    if (!isPassThroughKey(key))
        return -1;
    dispatching_ = true;
    GuardedPtr<GridViewport> self(this);
    bool taken = false;
    for (wxWindow* w = wxDynamicCast(event.GetEventObject(), wxWindow); w && !taken;
         w = w->GetParent()) {
        key.Skip(false);
        taken = w->GetEventHandler()->ProcessEventLocally(key) && !key.GetSkipped();
        if (!self || w == this)
            break;
    }
    if (self)
        dispatching_ = false;
    if (taken)
        return 1;
    key.DoAllowNextEvent();
    return 0;
}

} // namespace korr::gui::wx
