/*
 * Keeps a dock tree, four edge strips and at most one flyout in step inside a wxPanel. Collapsing
 * a window puts it into the strip of its side, lays the tree out again and shows the window as a
 * flyout; bringing it back reverses this. Three inputs hide a flyout later: the idle check starts
 * or stops hideTimer_, the timer slides the flyout away, and the application-wide click filter
 * does so on a press elsewhere. Layout and size changes end in updateFlyout, which places the
 * flyout again and works out the uncovered region. Most of the work depends on flyout_, a weak
 * reference that empties itself when the panel dies.
 */
#include "app/docking/WorkspaceDockArea.h"

#include "app/docking/DockAutoHidePanel.h"
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/model/AutoHideGeometry.h"
#include "app/docking/model/DockWxSizerAdapter.h"
#include "app/docking/model/DockedWindow.h"
#include "core/foundation/archive/Archive.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/LayoutHelpers.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <utility>

namespace txcore {

namespace {

// The type is allocated on first use and stays the same from then on, so no other static object
// has to be initialised before it.
const wxEventType& archiveNotifyEventType()
{
    static const wxEventType type = wxNewEventType();
    return type;
}

// Wrapped in a function of its own so that its address fits MouseQuery and can stand in when the
// hook is empty.
wxPoint guiMousePosition()
{
    return wxGetMousePosition();
}

// The last mouse position the idle hook saw, shared by every workspace.
wxPoint g_lastIdleMouse(-1000000, -1000000);

// The cast is sound because the component itself is asked first; a null component or one that is
// no docked window gives null.
DockedWindow* asDocked(DockComponent* component)
{
    DockComponent* w = component ? component->asDockedWindow() : nullptr;
    return static_cast<DockedWindow*>(w);
}

} // namespace

// Only the archive's address is kept, and a clone shares it, so neither event may be used after
// the archive is gone.
DockArchiveNotifyEvent::DockArchiveNotifyEvent(korr::Archive& archive)
    : wxEvent(0, archiveNotifyEventType()), archive_(&archive)
{}

bool DockArchiveNotifyEvent::reading() const
{
    return archive_->loading();
}

// Sees every event of the application first and passes each on.
class WorkspaceDockArea::ClickFilter : public wxEventFilter
{
public:
    explicit ClickFilter(WorkspaceDockArea* area) : area_(area) {}
    int FilterEvent(wxEvent& event) override
    {
        area_->filterClick(event);
        // Event_Skip lets normal processing go on, so a press that hides the flyout still reaches
        // the window it was meant for.
        return Event_Skip;
    }

private:
    WorkspaceDockArea* area_;
};

WorkspaceDockArea::WorkspaceDockArea(wxWindow* parent, DockHooks hooks)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "WorkspaceDockArea"),
      DockArea(0, std::move(hooks)), hideTimer_(this)
{
    // The window tree owns the area; counted references never delete it.
    addRef();
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    // The last argument is the side and has to agree with the cases of strip(): 1 top, 2 left, 3
    // right, 4 bottom.
    leftStrip_ = new DockAutoHideStrip(this, this, 2);
    topStrip_ = new DockAutoHideStrip(this, this, 1);
    rightStrip_ = new DockAutoHideStrip(this, this, 3);
    bottomStrip_ = new DockAutoHideStrip(this, this, 4);
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        s->Hide();
    sizerAdapter_ = new DockWxSizerAdapter;
    // The left and right strips take the full height; the top and bottom ones only span the middle
    // column. The adapter has the only stretching place in that column, so a strip that is hidden
    // leaves its room to the tree.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    columns->Add(leftStrip_, 0, wxEXPAND);
    columns->Add(middle, 1, wxEXPAND);
    columns->Add(rightStrip_, 0, wxEXPAND);
    middle->Add(topStrip_, 0, wxEXPAND);
    middle->Add(sizerAdapter_, 1, wxEXPAND);
    middle->Add(bottomStrip_, 0, wxEXPAND);
    SetSizer(columns);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { hideFlyout(true); }, hideTimer_.GetId());
    Bind(wxEVT_SIZE, &WorkspaceDockArea::onSize, this);
    if (!filterRegistered_) {
        clickFilter_ = std::make_unique<ClickFilter>(this);
        wxEvtHandler::AddFilter(clickFilter_.get());
        filterRegistered_ = true;
    }
}

WorkspaceDockArea::~WorkspaceDockArea()
{
    // The filter has to leave the application's list before clickFilter_ is destroyed, or the next
    // event would be passed to a dead object.
    if (filterRegistered_) {
        wxEvtHandler::RemoveFilter(clickFilter_.get());
        filterRegistered_ = false;
    }
    destroyFlyout();
    visibleRegion_.Clear();
    hideTimer_.Stop();
}

// ---- strips --------------------------------------------------------------------------

DockAutoHideStrip* WorkspaceDockArea::strip(int side) const
{
    switch (side) {
    case 1:
        return topStrip_;
    case 2:
        return leftStrip_;
    case 3:
        return rightStrip_;
    case 4:
        return bottomStrip_;
    default:
        return nullptr;
    }
}

DockAutoHideStrip* WorkspaceDockArea::stripHolding(DockComponent* component) const
{
    DockedWindow* w = asDocked(component);
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        if (s && s->hasWindow(w))
            return s;
    return nullptr;
}

void WorkspaceDockArea::updateStrips()
{
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_}) {
        // A strip without windows takes no room, and with the tools switched off no strip does.
        s->Show(showTools_ && !s->groups().empty());
        s->Refresh();
    }
    updateVisibleRegion();
}

// ---- DockArea ------------------------------------------------------------------------

void WorkspaceDockArea::serialize(korr::Archive& archive)
{
    if (archive.loading()) {
        // The windows read replace those of the strips: a flyout of one of
        // the old windows goes with them.
        hideTimer_.Stop();
        hideFlyout(false);
        for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
            s->clear();
    }
    // The earlier value is put back instead of false, also when reading throws, so a nested call
    // does not end the outer one's reading state. While it is set, setAutoHidden leaves a window
    // without a strip in its state.
    const bool wasReading = reading_;
    reading_ = archive.loading();
    try {
        DockArea::serialize(archive);
    } catch (...) {
        reading_ = wasReading;
        throw;
    }
    reading_ = wasReading;
    // Sent only once the whole tree has been through the archive, because the windows' sides can
    // be relied on only then. It goes out after writing too, where onWindowNotify ignores it.
    DockArchiveNotifyEvent event(archive);
    notifyArea(event);
}

void WorkspaceDockArea::onWindowNotify(wxEvent& event, DockComponent* window)
{
    auto* archiveEvent = dynamic_cast<DockArchiveNotifyEvent*>(&event);
    if (!archiveEvent || !archiveEvent->reading() || !window ||
        window->state() != DockState::AutoHide)
        return;
    if (DockAutoHideStrip* s = strip(window->dockSide()))
        s->addWindow(asDocked(window));
    else
        // Read as auto-hidden where no strip can take it: it stays docked.
        window->setState(DockState::Docked);
}

void WorkspaceDockArea::copyContentGeometry()
{
    if (DockComponent* c = content())
        geometry() = c->geometry();
}

void WorkspaceDockArea::layout()
{
    deferAutohideFlyoutUpdate();
    updateStrips();
    DockArea::layout();
    if (layoutEnabled() && sizerAdapter_) {
        // The panel's minimum stays as it is when it is large enough both ways: with 400 x 300 set
        // and 300 x 200 wanted, nothing changes.
        const wxSize wanted = sizerAdapter_->CalcMin();
        const wxSize now = GetMinSize();
        if (now.x < wanted.x || now.y < wanted.y)
            SetMinSize(wanted);
        // The sizer is run directly, not through Layout(), which would update the flyout before
        // the geometry is copied. The copy has to come after the sizer has placed the content.
        if (wxSizer* sizer = GetSizer())
            sizer->Layout();
        if (content()) {
            copyContentGeometry();
            setLayoutDirty(false);
            Refresh(true);
        }
    }
    updateFlyout();
}

void WorkspaceDockArea::updateFlyout()
{
    if (DockAutoHidePanel* f = flyout()) {
        f->place();
        deferAutohideFlyoutUpdate();
    }
    updateVisibleRegion();
}

bool WorkspaceDockArea::Layout()
{
    const bool done = wxPanel::Layout();
    updateFlyout();
    return done;
}

void WorkspaceDockArea::onSize(wxSizeEvent& event)
{
    // The freeze ends with the inner block, so the flyout is placed after the panel may paint
    // again.
    deferAutohideFlyoutUpdate();
    {
        wxWindowUpdateLocker freeze(this);
        // The base version is called because the override would also update the flyout, which is
        // done once at the end.
        if (GetAutoLayout())
            wxPanel::Layout();
        event.Skip();
        copyContentGeometry();
        const wxSize client = GetClientSize();
        ComponentGeometry& g = geometry();
        // The content's geometry is copied first for its other values; position and size are then
        // the panel's own. A client area of 800 x 600 gives position 0 and size 800 across, 0 and
        // 600 down.
        g.horz.position = 0;
        g.vert.position = 0;
        g.horz.size = client.x;
        g.vert.size = client.y;
    }
    updateFlyout();
}

void WorkspaceDockArea::setContent(DockComponent* component)
{
    if (sizerAdapter_)
        sizerAdapter_->setContent(component);
    DockArea::setContent(component);
}

void WorkspaceDockArea::clear()
{
    // The flyout shows a window of the tree that goes.
    hideTimer_.Stop();
    hideFlyout(false);
    DockArea::clear();
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        s->clear();
}

DockRect WorkspaceDockArea::areaClientRect()
{
    if (!sizerAdapter_) {
        const wxSize client = GetClientSize();
        return DockRect{0, 0, client.x, client.y};
    }
    const wxPoint p = sizerAdapter_->GetPosition();
    const wxSize s = sizerAdapter_->GetSize();
    return DockRect{p.x, p.y, s.x, s.y};
}

// The area is the adapter's rectangle, without the strips. With the adapter at (24, 0) and the
// panel's client origin at (100, 80) on the screen, it starts at (124, 80).
DockRect WorkspaceDockArea::areaScreenRect()
{
    if (!sizerAdapter_) {
        const wxRect r = GetScreenRect();
        return DockRect{r.x, r.y, r.width, r.height};
    }
    const DockRect client = areaClientRect();
    const wxPoint screen = ClientToScreen(wxPoint(client.x, client.y));
    return DockRect{screen.x, screen.y, client.width, client.height};
}

bool WorkspaceDockArea::dockComponents(IDragDockSource* source, DockComponent* target, int position)
{
    return dockIntoTree(source, target, position);
}

// ---- auto-hide -----------------------------------------------------------------------

bool WorkspaceDockArea::setAutoHidden(DockComponent* component, bool hide, DockState restoreState)
{
    if (!component)
        return true;
    // setState can bring about the component's end; the guard tells whether it may still be
    // touched afterwards.
    const korr::GuardedPtr<DockComponent> held(component);
    wxWindowUpdateLocker freeze(this);
    if (hide) {
        const int side = component->dockSide();
        // Taken while the component still has its docked size, before it leaves the layout.
        component->rememberAutoHideSize();
        DockAutoHideStrip* s = strip(side);
        // Not beside the document: nothing collapses, and a window that
        // took the state on its own goes back to docked rather than into no
        // strip. (A layout being read comes here before its tree is
        // complete; onWindowNotify settles its windows when it is done.)
        if (!s) {
            if (!reading_ && component->state() == DockState::AutoHide)
                component->setState(DockState::Docked);
            return true;
        }
        if (!s->IsShown())
            s->Show();
        s->addWindow(asDocked(component));
        component->setState(DockState::AutoHide);
        if (!held.get())
            return true;
        // Two different calls: layout() arranges the dock tree and the strips, Layout() is the
        // panel's sizer layout. Update() then paints at once, before the flyout appears over the
        // result.
        layout();
        Layout();
        Refresh();
        Update();
        // The window the user has just collapsed stays in view until the
        // mouse leaves it.
        showFlyout(component, component->dockSide(), false);
    } else {
        hideFlyout(false);
        removeAutoHidden(component);
        // A component that left the state on its own (made floating, say)
        // keeps the state it took.
        if (held.get() && restoreState == DockState::Docked &&
            component->state() == DockState::AutoHide)
            component->setState(DockState::Docked);
        layout();
    }
    return true;
}

void WorkspaceDockArea::removeAutoHidden(DockComponent* component)
{
    hideFlyout(false);
    DockedWindow* w = asDocked(component);
    // All four strips are asked, so the window is found even if its dockSide is no longer that of
    // the strip holding it.
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        s->removeWindow(w);
    layout();
}

bool WorkspaceDockArea::isAutoHidden(DockComponent* component)
{
    return stripHolding(component) != nullptr;
}

DockAutoHidePanel* WorkspaceDockArea::flyout() const
{
    return flyout_.get();
}

bool WorkspaceDockArea::isFlyoutOnSide(int side)
{
    DockAutoHidePanel* f = flyout();
    return f && f->side() == side;
}

bool WorkspaceDockArea::isInFlyout(DockComponent* component)
{
    DockAutoHidePanel* f = flyout();
    return f && component && f->dockedWindow() == asDocked(component);
}

void WorkspaceDockArea::destroyFlyout()
{
    if (DockAutoHidePanel* f = flyout()) {
        // Cleared before Destroy, so that code run by the destruction finds no flyout.
        flyout_ = nullptr;
        f->Destroy();
    }
}

void WorkspaceDockArea::showFlyout(DockComponent* component, int side, bool animate)
{
    DockedWindow* w = asDocked(component);
    if (!w)
        return;
    if (DockAutoHidePanel* f = flyout()) {
        // The window is already out: its panel is kept and the hide delay starts afresh. Stop() is
        // needed because scheduleHide leaves a running timer alone: 1400 ms into the delay, only
        // 100 ms would be left instead of 1500.
        if (f->dockedWindow() == w) {
            // Sliding away, it comes back: asked for, it is not to vanish.
            if (f->animation() == DockAutoHidePanel::Closing)
                f->open();
            hideTimer_.Stop();
            scheduleHide(true);
            return;
        }
        destroyFlyout();
    }
    // Creating and raising the panel can take the focus, so it is given back below. The weak
    // reference covers a focus window that dies in the meantime.
    const wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    wxWindow* parent = GetParent() ? GetParent() : this;
    {
        wxWindowUpdateLocker freeze(parent);
        auto* f = new DockAutoHidePanel(parent, this, side, w);
        // Set before the panel is raised and shown, so that calls made back into the area during
        // this already find it.
        flyout_ = f;
        f->Raise();
        hideTimer_.Stop();
        if (animate)
            f->open();
        else
            f->Show();
        if (wxWindow* had = focus.get())
            had->SetFocus();
    }
    updateVisibleRegion();
}

void WorkspaceDockArea::hideFlyout(bool animate)
{
    if (DockAutoHidePanel* f = flyout()) {
        // A slide only begins here and flyout_ stays set; without animation the panel is gone on
        // return.
        if (animate)
            f->close();
        else
            destroyFlyout();
    }
    updateVisibleRegion();
}

void WorkspaceDockArea::scheduleFlyoutHide(int milliseconds)
{
    // Unlike scheduleHide, this restarts a running timer with the new time.
    hideTimer_.StartOnce(milliseconds);
}

void WorkspaceDockArea::scheduleHide(bool on)
{
    if (!on)
        hideTimer_.Stop();
    else if (!hideTimer_.IsRunning())
        hideTimer_.StartOnce(kHideDelayMs);
}

void WorkspaceDockArea::updateVisibleRegion()
{
    DockRect r;
    if (DockAutoHidePanel* f = flyout()) {
        r = areaClientRect();
        // Placed first, since the uncovered rectangle is worked out from the panel's size.
        f->place();
        r = autoHideUncoveredRect(true, r, f->GetSize(), f->side());
    }
    // Layout, size and flyout changes all lead here, often with the same result; stopping now
    // spares a repaint of the whole panel.
    if (r == lastVisibleRect_)
        return;
    lastVisibleRect_ = r;
    if (r.width <= 0 || r.height <= 0) {
        visibleRegion_.Clear();
        Refresh();
        return;
    }
    visibleRegion_ = wxRegion(r.x, r.y, r.width, r.height);
    // The rectangle covers only the adapter's room, and the strips lie outside it, so they are
    // added one by one.
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        visibleRegion_.Union(s->GetRect());
    Refresh();
}

void WorkspaceDockArea::deferAutohideFlyoutUpdate()
{
    // The flyout is painted now, but raised only from the posted message, when the layout in
    // progress is over.
    if (DockAutoHidePanel* f = flyout()) {
        f->Refresh();
        f->Update();
    }
    // One message serves any number of calls: three layouts in a row post it once. The flag is
    // cleared when it runs, so later calls can post again.
    if (flyoutUpdatePending_)
        return;
    flyoutUpdatePending_ = true;
    // The message may run after the area is gone, so it holds a guarded pointer and not this.
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([self = korr::GuardedPtr<DockArea>(this)] {
            auto* area = static_cast<WorkspaceDockArea*>(self.get());
            if (!area)
                return;
            area->flyoutUpdatePending_ = false;
            if (DockAutoHidePanel* f = area->flyout()) {
                f->Raise();
                f->Refresh();
            }
        }));
}

void WorkspaceDockArea::setShowTools(bool on)
{
    if (on == showTools_)
        return;
    // Set before layout(), which shows or hides the strips by it through updateStrips. A null
    // override gives the adapter its usual content back.
    showTools_ = on;
    if (sizerAdapter_)
        sizerAdapter_->setOverride(on ? nullptr : centralComponent());
    layout();
}

bool WorkspaceDockArea::showWindow(wxWindow* window, bool activate)
{
    bool found = false;
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_}) {
        if (DockedWindow* w = s->findByWindow(window)) {
            // The flyout comes first, then the selection, so the window is in view when it is
            // selected. Without activate the panel takes the focus, and the flyout can hide by the
            // mouse.
            showFlyout(w, s->side(), true);
            if (activate)
                w->select();
            else
                SetFocus();
            found = true;
            break;
        }
    }
    // The tree is asked as well when a strip had the window, so that its tab there comes to the
    // front too.
    bool activated = false;
    if (DockComponentPtr c = DockComponentPtr(content()))
        activated = c->activateView(window);
    layout();
    return found || activated;
}

// ---- the idle hook and the click filter -------------------------------------------------

void WorkspaceDockArea::OnInternalIdle()
{
    wxPanel::OnInternalIdle();
    if (flyout()) {
        // An empty hook falls back to the real pointer. Nothing is read while no flyout exists.
        const MouseQuery query = MouseQueryHook::get();
        checkFlyoutHover((query ? query : &guiMousePosition)());
    }
}

void WorkspaceDockArea::checkFlyoutHover(const wxPoint& screenPoint)
{
    DockAutoHidePanel* f = flyout();
    if (!f)
        return;
    // Focus inside the flyout keeps it open wherever the mouse is. The position is not recorded
    // here, so a move made meanwhile still counts at the first check after the focus has left.
    if (korr::gui::wx::isSameOrInside(f, wxWindow::FindFocus())) {
        hideTimer_.Stop();
        return;
    }
    // A resting mouse neither starts nor stops the timer, so a delay already running can run out.
    if (screenPoint == g_lastIdleMouse)
        return;
    g_lastIdleMouse = screenPoint;
    DockedWindow* under = nullptr;
    for (DockAutoHideStrip* s : {leftStrip_, topStrip_, rightStrip_, bottomStrip_})
        if ((under = s->windowAt(screenPoint)) != nullptr)
            break;
    DockedWindow* shown = f->dockedWindow();
    // The delay starts only if the window is not active and the mouse is off both its own tab and
    // the flyout. Over another window's tab under differs from shown, so it starts there as well;
    // over its own tab the timer is stopped.
    if (shown && !shown->isActive() && under != shown &&
        !f->GetScreenRect().Contains(screenPoint)) {
        scheduleHide(true);
        return;
    }
    hideTimer_.Stop();
}

void WorkspaceDockArea::filterClick(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Only the three button presses count; moves, releases and double-click events pass without
    // effect.
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_MIDDLE_DOWN && type != wxEVT_RIGHT_DOWN)
        return;
    DockAutoHidePanel* f = flyout();
    if (!f || !f->IsShown())
        return;
    // Events from objects that are no windows say nothing about a place on the screen and are
    // ignored, as are presses within the flyout.
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!source || korr::gui::wx::isSameOrInside(f, source))
        return;
    // A press on a strip's tab shows that tab's window and focuses its view
    // (the strip's own handling); sliding the flyout away first would take
    // the very window it asks for out of view again.
    if (auto* s = dynamic_cast<DockAutoHideStrip*>(source); s && s->GetParent() == this) {
        // The mouse position is relative to the strip, while windowAt takes screen coordinates. A
        // press on the strip's empty part finds no window and hides the flyout, and so does one on
        // a strip of another area.
        if (auto* mouse = dynamic_cast<wxMouseEvent*>(&event);
            mouse && s->windowAt(s->ClientToScreen(mouse->GetPosition())))
            return;
    }
    hideFlyout(true);
}

} // namespace txcore
