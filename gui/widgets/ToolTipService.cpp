#include "gui/widgets/ToolTipService.h"

#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"
#include "gui/widgets/ToolTip.h"
#include "platform/tooltips/NativeToolTips.h"

#include <wx/event.h>
#include <wx/tooltip.h>

namespace korr::gui::wx {

namespace {

bool isButtonPress(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN ||
           type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK;
}

// GTK's own tips of the window and of its parents up to its top-level
// window go off before GTK asks for them: the toolkit's tip is the only one.
// Done on every pointer event and tick, since a window may be given its text
// again at any time (which switches GTK's tip back on).
void suppressNativeTips(wxWindow* window)
{
    for (; window; window = window->GetParent()) {
        if (!window->GetToolTipText().empty()) {
            platform::suppressNativeToolTip(window->GetHandle());
            platform::suppressNativeToolTip(window->GetConnectWidget());
        }
        if (window->IsTopLevel())
            break;
    }
}

} // namespace

ToolTipService& ToolTipService::instance()
{
    static ToolTipService service;
    return service;
}

ToolTipService::ToolTipService()
{
    stopwatch_.restart();
}

ToolTipService::~ToolTipService()
{
    uninstall();
}

void ToolTipService::install()
{
    if (installed_)
        return;
    installed_ = true;
    if (App* app = App::instance())
        app->addEventFilter(
            EventFilterEntry::member<ToolTipService, &ToolTipService::filterEvent>(this));
    wxToolTip::Enable(false);
    if (AnimTimer* timer = AnimTimer::shared())
        tickConnection_ = timer->connect([this] { onTick(); });
}

void ToolTipService::uninstall()
{
    if (!installed_)
        return;
    installed_ = false;
    if (App* app = App::instance())
        app->removeEventFilter(
            EventFilterEntry::member<ToolTipService, &ToolTipService::filterEvent>(this));
    tickConnection_.disconnect();
}

ToolTip* ToolTipService::toolTip() const
{
    return static_cast<ToolTip*>(tip_.get());
}

bool ToolTipService::insideTip(const wxWindow* window) const
{
    const wxWindow* tip = tip_.get();
    for (; tip && window; window = window->GetParent())
        if (window == tip)
            return true;
    return false;
}

int ToolTipService::filterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        // The pointer over the tip itself (GTK lets no pointer through a
        // window) leaves the tip as it is.
        if (!window || insideTip(window))
            return -1;
        suppressNativeTips(window);
        restartStopwatch();
        if (window != tracked_.get()) {
            hide();
            pressed_ = nullptr;
        }
        if (!isShownFor(window)) {
            tracked_ = window;
            mouse_ = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        }
    } else if (type == wxEVT_LEAVE_WINDOW) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window && insideTip(window))
            return -1;
        restartStopwatch();
        // The tip goes with the pointer, at once: over the next window its
        // own tip (or its parent's) comes after the delay.
        hide();
        tracked_ = nullptr;
    } else if (isButtonPress(type)) {
        // Without this the next tick would show the tip the press hid.
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            window && !insideTip(window)) {
            pressed_ = tracked_.get();
            hide();
        }
    } else if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR) {
        const ToolTip* tip = toolTip();
        if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE && tip && tip->IsShown())
            hide();
    }
    return -1;
}

void ToolTipService::onTick()
{
    suppressNativeTips(tracked_.get());
    const double t = stopwatch_.elapsed();
    if (t > showDelay + duration)
        hide();
    else if (t > showDelay)
        update();
}

wxWindow* ToolTipService::findTipWindow(wxWindow* window)
{
    for (; window; window = window->GetParent()) {
        if (!window->GetToolTipText().empty())
            return window;
        if (window->IsTopLevel())
            break;
    }
    return nullptr;
}

void ToolTipService::update()
{
    wxWindow* window = findTipWindow(tracked_.get());
    if (!window || (pressed_ && pressed_.get() == tracked_.get())) {
        hide();
        return;
    }
    if (isShownFor(window)) {
        ToolTip* tip = toolTip();
        tip->refreshText(window);
        tip->place(window, mouse_.x, mouse_.y);
        return;
    }
    hide();
    if (duration <= 0)
        return;
    ToolTip* tip = toolTip();
    if (tip && wxGetTopLevelParent(tip->GetParent()) != wxGetTopLevelParent(window)) {
        tip_ = nullptr;
        tip->Destroy();
        tip = nullptr;
    }
    if (!tip)
        tip_ = new ToolTip(window);
    toolTip()->showAt(window, mouse_.x, mouse_.y);
}

bool ToolTipService::isShownFor(const wxWindow* window) const
{
    const ToolTip* tip = toolTip();
    return tip && window && tip->IsShown() && tip->shownFor() == window;
}

void ToolTipService::hide()
{
    if (ToolTip* tip = toolTip())
        tip->Hide();
}

} // namespace korr::gui::wx
