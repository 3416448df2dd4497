#pragma once
// txcore::WorkspaceDockArea ("WorkspaceDockArea"): the dock area of the main
// frame, a panel that holds the tool windows around the central document
// and four auto-hide strips, one per side (visited in the order left, top,
// right, bottom). The tree is laid out in the room the strips leave, through
// a DockWxSizerAdapter between them.
//
// A docked window collapsed beside the document goes into the strip of its
// dockSide and shows at once as a flyout (a DockAutoHidePanel, a sibling of
// the panel on the panel's parent) without sliding; pointing at or pressing
// a strip's tab slides it out. The flyout hides again 1.5 s after the mouse
// left it and its strip tab (unless its window is active or has the focus),
// 100 ms after its window lost the focus, and at once with a slide on any
// mouse press outside it and off the strips' tabs (an application-wide event
// filter; a press on a tab is the strip's to show that tab). A window that
// is not beside the document (dockSide 0) is not collapsed and stays docked,
// also when it was given the state "AutoHide" itself or read with it.
//
// The area works out which part of the panel stays uncovered beside a
// flyout (visibleRect, visibleRegion: that part with the strips' rectangles
// added). On GTK sibling windows are stacked by raising the flyout, so the
// region is kept as a value and not given to the panel as a shape.
//
// Reading a layout hides a shown flyout and empties the strips first; every
// docked window read in the state "AutoHide" beside the document is put back
// into the strip of its side. setShowTools (false) shows only the central
// document and hides the strips (full-screen mode).
//
// The timers are the area's own (hideTimer()); the idle check reads the
// mouse through a replaceable query, so tests drive both by hand. The
// window tree owns the area: the area holds one reference to itself, and a
// counted reference never deletes it. Main thread only.
#include "app/docking/IDockAutoHideHost.h"
#include "app/docking/model/DockArea.h"
#include "platform/hooks/GlobalHook.h"

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>

namespace korr {
class Archive;
}

namespace txcore {

class DockAutoHidePanel;
class DockAutoHideStrip;
class DockWxSizerAdapter;

// Sent through the tree (notifyArea) after a layout was read or written: the
// docked windows report to their area with it.
class DockArchiveNotifyEvent : public wxEvent
{
public:
    explicit DockArchiveNotifyEvent(korr::Archive& archive);
    wxEvent* Clone() const override { return new DockArchiveNotifyEvent(*this); }
    korr::Archive& archive() const { return *archive_; }
    bool reading() const;

private:
    korr::Archive* archive_;
};

class WorkspaceDockArea : public wxPanel, public DockArea, public IDockAutoHideHost
{
public:
    static constexpr int kHideDelayMs = 1500;

    // `hooks`: the factories of its windows (DockHooks.h).
    explicit WorkspaceDockArea(wxWindow* parent, DockHooks hooks = {});
    ~WorkspaceDockArea() override;

    // ---- DockComponent / DockArea --------------------------------------------------
    void serialize(korr::Archive& archive) override;
    void layout() override;
    void setContent(DockComponent* component) override;
    wxWindow* areaWindow() override { return this; }
    void clear() override;
    DockRect areaScreenRect() override;
    DockRect areaClientRect() override;
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override;
    // Always true; a component not beside the document stays docked.
    bool setAutoHidden(DockComponent* component, bool hide, DockState restoreState) override;
    void hideFlyout(bool animate) override;
    void removeAutoHidden(DockComponent* component) override;
    bool isAutoHidden(DockComponent* component) override;
    void onWindowNotify(wxEvent& event, DockComponent* window) override;
    bool isInFlyout(DockComponent* component) override;
    void scheduleFlyoutHide(int milliseconds) override;

    // ---- the panel -----------------------------------------------------------------
    // The sizer's layout, then the flyout follows.
    bool Layout() override;
    void OnInternalIdle() override;

    // ---- IDockAutoHideHost ----------------------------------------------------------
    bool hasFlyout() override { return flyout() != nullptr; }
    bool isFlyoutOnSide(int side) override;
    void showFlyout(DockComponent* component, int side, bool animate) override;
    void updateVisibleRegion() override;

    // ---- its own -------------------------------------------------------------------
    // Brings the view to the front: out of its strip as a flyout (selected
    // with `activate`, else the panel takes the focus), and its tab in the
    // tree. True when either found it.
    bool showWindow(wxWindow* window, bool activate);
    void setShowTools(bool on);
    bool showTools() const { return showTools_; }
    void deferAutohideFlyoutUpdate();
    // Starts the 1.5 s hide delay unless it runs (on), or stops it.
    void scheduleHide(bool on);
    // What the idle hook does with the mouse at `screenPoint`.
    void checkFlyoutHover(const wxPoint& screenPoint);
    // What the click filter does with an event.
    void filterClick(wxEvent& event);

    DockAutoHidePanel* flyout() const;
    // The strip of a side (1 to 4), else null.
    DockAutoHideStrip* strip(int side) const;
    DockWxSizerAdapter* sizerAdapter() const { return sizerAdapter_; }
    wxTimer& hideTimer() { return hideTimer_; }
    bool flyoutUpdatePending() const { return flyoutUpdatePending_; }
    const DockRect& visibleRect() const { return lastVisibleRect_; }
    const wxRegion& visibleRegion() const { return visibleRegion_; }

    // Where the idle hook reads the mouse (the GUI library's pointer unless a
    // guard of the hook replaces it; null: the library's). Process-wide, like
    // the last position the idle hook compares with.
    using MouseQuery = wxPoint (*)();
    struct MouseQueryTag;
    using MouseQueryHook = korr::GlobalHook<MouseQueryTag, MouseQuery>;

private:
    class ClickFilter;

    DockAutoHideStrip* stripHolding(DockComponent* component) const;
    void updateStrips();
    void updateFlyout();
    void destroyFlyout();
    void onSize(wxSizeEvent& event);
    void copyContentGeometry();

    DockWxSizerAdapter* sizerAdapter_ = nullptr;
    DockAutoHideStrip* leftStrip_ = nullptr;
    DockAutoHideStrip* topStrip_ = nullptr;
    DockAutoHideStrip* rightStrip_ = nullptr;
    DockAutoHideStrip* bottomStrip_ = nullptr;
    wxWeakRef<DockAutoHidePanel> flyout_;
    wxTimer hideTimer_;
    bool showTools_ = true;
    bool flyoutUpdatePending_ = false;
    // A layout is being read: its tree is not complete yet.
    bool reading_ = false;
    std::unique_ptr<ClickFilter> clickFilter_;
    bool filterRegistered_ = false;
    DockRect lastVisibleRect_;
    wxRegion visibleRegion_;
};

} // namespace txcore
