#pragma once
// AppView: the base every view of the workbench shares (grids, graphs,
// gauges, dashboard controls, log views, notes, the panels). A view is not
// itself a window but a mix-in of one (AppViewWindow.h), so that every view
// window has the same title, script id, tool tip, properties, context menu,
// command handlers and docking behaviour.
//
// A view lives in a DockedWindow, which it finds through the dock areas (its
// host); the docked window tells it about itself with NotifyDockedWindowEvent
// (the tab's title and id meet the view's: setDockedWindow). Without a host
// every host operation quietly does nothing. The main frame (IViewHost), the
// session (IViewSession) and the work page (IViewPage) are reached through
// interfaces: the main frame through the view services of the nearest window
// above the view's that keeps them (its work page; ViewServices.h), looked
// up at each use. Without a host there, the layout-modified mark and the
// session-changed signal are simply not there (a view follows the session
// changes of the host it found when it was made).
//
// The property model is made on first request; redefineProperties queues one
// re-definition however often it is asked before the queue runs. The queued
// call is guarded on the view: a view destroyed first is never touched.
//
// The command handlers (onRename ... onCloseLog) take the command's checked
// flag and its arguments and answer whether the view handled the command;
// the defaults answer false except onRename, onFloat, onScreenshot and
// onConfigure. AppViewCommandTable.h lists which command reaches which.
//
// Main thread only. Signal connections end by themselves when the view or
// its owner dies.
#include "app/docking/model/IDefaultStyleProvider.h"
#include "app/views/AppViewScriptEventTarget.h"
#include "app/views/ColourMode.h"
#include "app/views/MenuStyle.h"
#include "app/views/ViewScripting.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/IPropertyProvider.h"
#include "ecu/calibration/CalState.h"
#include "gui/graphics/StyleSheet.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxColour;
class wxContextMenuEvent;
class wxEvent;
class wxFont;
class wxRect;
class wxSize;
class wxWindow;

namespace korr {
class Archive;
class PropertyModel;
} // namespace korr

namespace korr::gui::wx {
struct ActionEventArgs;
class Icon;
class MenuPopup;
} // namespace korr::gui::wx

namespace vellora {
class MetaObject;
}

namespace txcore {

// The options of the views' text properties: no editing of several views at
// once, and the option the properties panel gives the window texts.
inline constexpr unsigned kViewTextPropertyOptions = 0x1 | 0x200000;

class DockArea;
class DockComponent;
class DockedWindow;
class DockedWindowFlagsEvent;
class DockedWindowInfo;
class ITabDialogHost;
class IViewHost;
class IViewPage;
class IViewSession;
class NotifyDockedWindowEvent;
struct ViewServices;

using ViewObjectList = std::vector<vellora::MetaObject*>;

class AppView : public korr::IPropertyProvider, public IDefaultStyleProvider
{
public:
    using ActionEventArgs = korr::gui::wx::ActionEventArgs;
    // The three kinds of command handler.
    using Handler = bool (AppView::*)(bool checked, ActionEventArgs& args);
    using StateHandler = bool (AppView::*)(vellora::CalState state, bool checked,
                                           ActionEventArgs& args);
    using ColourHandler = bool (AppView::*)(ColourMode mode, bool checked, ActionEventArgs& args);

    // The view's window, and the object that owns the view: the receiver of
    // the view's own connections, so that they end when it dies.
    AppView(wxWindow* window, korr::GuardedObject* owner);
    AppView(const AppView&) = delete;
    AppView& operator=(const AppView&) = delete;

    // ---- virtual operations, in slot order ---------------------------------
    bool hasProperties() override;
    std::shared_ptr<korr::PropertyModel> propertyModel() override;
    ~AppView() override;
    // The common window properties under "Appearance"; overriders call it
    // first.
    virtual void defineProperties(korr::PropertyModel& model);
    // The generic view template of the context; views with a script class of
    // their own answer theirs.
    virtual IViewScriptTemplate* scriptTemplate(IViewScriptContext& context);
    virtual IViewScriptObject* controlScriptObject();
    virtual IViewScriptObject* auxScriptObject();
    virtual void setSession(IViewSession* session);
    // Every concrete view calls AppView::serialize from its own.
    virtual void serialize(korr::Archive& archive) = 0;
    // The channels worth logging behind what the view shows (its page's
    // "Add All Channels to PC Logging"): views that show ECU objects append
    // the parameters behind them (appendChannelsBehind); the base appends
    // nothing.
    virtual void collectReferencedObjects(ViewObjectList& list);
    // The objects the view shows, as its page lists its views' channels.
    virtual void collectObjects(ViewObjectList& list) = 0;
    virtual void setPageBackground(const wxColour& colour) = 0;
    virtual void configure();
    virtual void selectAll();
    virtual void selectNone();
    virtual bool selectRow();
    virtual bool selectColumn();
    virtual void cut();
    virtual void copy();
    virtual void paste();
    virtual bool deleteSelection();
    // Repaints the whole window.
    virtual void onSettingsChanged(wxEvent& event);
    virtual void refresh();
    virtual void updateTitle();
    // +1 the next object of the ECU definition, -1 the previous one.
    virtual void changeObject(int step);
    virtual bool canChangeObject();
    virtual bool canSwitchGraphGrid();
    virtual void switchGraphGrid();
    virtual void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab);
    virtual void dockedWindowFlagsChanged(DockedWindow* window);
    // Marks the workspace changed and, on a work page, emits its modified
    // signal.
    virtual void layoutModified();
    virtual wxWindow* window();
    virtual const korr::String& labelText();
    virtual korr::gui::wx::Icon icon();
    virtual void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event);

    virtual bool onRename(bool checked, ActionEventArgs& args);
    virtual bool onFloat(bool checked, ActionEventArgs& args);
    virtual bool onScreenshot(bool checked, ActionEventArgs& args);
    virtual bool onInterpolate(bool checked, ActionEventArgs& args);
    virtual bool onInterpolateRows(bool checked, ActionEventArgs& args);
    virtual bool onInterpolateCols(bool checked, ActionEventArgs& args);
    virtual bool onToggleSiteLock(bool checked, ActionEventArgs& args);
    virtual bool onUnlockAllSites(bool checked, ActionEventArgs& args);
    virtual bool onSortAscending(bool checked, ActionEventArgs& args);
    virtual bool onSortDescending(bool checked, ActionEventArgs& args);
    virtual bool onSortNone(bool checked, ActionEventArgs& args);
    virtual bool onPercentChange(bool checked, ActionEventArgs& args);
    virtual bool onAbsoluteChange(bool checked, ActionEventArgs& args);
    virtual bool onFunction(bool checked, ActionEventArgs& args);
    virtual bool onSmooth(bool checked, ActionEventArgs& args);
    virtual bool onCopyFill(bool checked, ActionEventArgs& args);
    virtual bool onFill(bool checked, ActionEventArgs& args);
    virtual bool onShowRawValues(bool checked, ActionEventArgs& args);
    virtual bool onSetLimits(bool checked, ActionEventArgs& args);
    virtual bool onInsert(bool checked, ActionEventArgs& args);
    virtual bool onLockGrid(bool checked, ActionEventArgs& args);
    virtual bool onMaptableMenu(bool checked, ActionEventArgs& args);
    virtual bool onToggleFollowHard(bool checked, ActionEventArgs& args);
    virtual bool onToggleFollowSoft(bool checked, ActionEventArgs& args);
    virtual bool onResetTrails(bool checked, ActionEventArgs& args);
    virtual bool onConfigureTrails(bool checked, ActionEventArgs& args);
    virtual bool onDefaultsReset(bool checked, ActionEventArgs& args);
    // No command is routed to it.
    virtual bool onSpareCommand(bool checked, ActionEventArgs& args);
    virtual bool onApplyCorrections(bool checked, ActionEventArgs& args);
    virtual bool onImportLog(bool checked, ActionEventArgs& args);
    virtual bool onSelectSiteAtCursor(bool checked, ActionEventArgs& args);
    virtual bool onZoomInFine(bool checked, ActionEventArgs& args);
    virtual bool onZoomInCoarse(bool checked, ActionEventArgs& args);
    virtual bool onZoomOutFine(bool checked, ActionEventArgs& args);
    virtual bool onZoomOutCoarse(bool checked, ActionEventArgs& args);
    virtual bool onToggleRotationMode(bool checked, ActionEventArgs& args);
    virtual bool onSetState(vellora::CalState state, bool checked, ActionEventArgs& args);
    virtual bool onSelectState(vellora::CalState state, bool checked, ActionEventArgs& args);
    virtual bool onColourMode(ColourMode mode, bool checked, ActionEventArgs& args);
    // Calls configure; handled.
    virtual bool onConfigure(bool checked, ActionEventArgs& args);
    virtual bool onEditPalette(bool checked, ActionEventArgs& args);
    virtual bool onZoomToSelection(bool checked, ActionEventArgs& args);
    virtual bool onZoomToMainLayer(bool checked, ActionEventArgs& args);
    virtual bool onZoomToAll(bool checked, ActionEventArgs& args);
    virtual bool onVerticalExpandAll(bool checked, ActionEventArgs& args);
    virtual bool onVerticalUnExpandAll(bool checked, ActionEventArgs& args);
    virtual bool onCloseLog(bool checked, ActionEventArgs& args);

    virtual int queryState();
    // Nothing when unchanged; else stores it, sets it on the window and
    // marks the layout modified.
    virtual void setToolTip(const korr::String& text);
    // The default title becomes the title, even when empty.
    virtual void resetTitle();
    virtual korr::String defaultTitle();
    // Before the window is drawn into a foreign device context (a
    // screenshot): views that paint from a buffer of their own invalidate it.
    virtual void onPrintClient();
    virtual void onViewFocused();
    // Calls onViewFocused when the gained window is the view's or inside it.
    virtual void onFocusChanged(wxWindow* lost, wxWindow* gained);
    virtual void onContextMenu(wxContextMenuEvent& event);
    virtual void onNotifyDockedWindow(NotifyDockedWindowEvent& event);
    virtual void onDockedWindowFlags(DockedWindowFlagsEvent& event);

    // IDefaultStyleProvider: holds "best_width" and "best_height".
    korr::gui::wx::StyleSheet& defaultStyleSheet() override { return styleSheet_; }

    // ---- title, id, tool tip, size -------------------------------------------
    // The explicit title; when it is empty, the title of the view's tab,
    // copied into the explicit title. Empty without a host.
    korr::String title();
    void setTitle(const korr::String& text);
    // As title, for the tab's identifier. UTF-8.
    std::string scriptId();
    void setScriptId(const std::string& id);
    const korr::String& toolTip() const { return toolTip_; }
    // Also written into the style sheet as "best_width" and "best_height"
    // ("<n>px"; a negative size as an empty value).
    void setBestSize(const wxSize& size);
    int bestWidth() const { return bestWidth_; }
    int bestHeight() const { return bestHeight_; }
    // Sets the window's font, repaints it and marks the workspace changed.
    void setWindowFont(const wxFont& font);

    // ---- properties ------------------------------------------------------------
    // Queues a re-definition of the property model (see the header comment).
    void redefineProperties();
    bool redefinePending() const { return redefinePending_; }
    // Whatever shows the view's properties (the properties panel) reads
    // every value again: the property model's reset announcement. Nothing
    // before the model has been made.
    void resetPropertyValues();

    // ---- host ----------------------------------------------------------------------
    // The view services of the nearest window above the view's that keeps
    // them (ViewServices.h), and their two hosts; null when there is none.
    const ViewServices* viewServices() const;
    IViewHost* viewHost() const;
    ITabDialogHost* tabDialogHost() const;
    // The component that shows the view's window or the nearest parent of it.
    DockComponent* findHost();
    DockArea* dockArea();
    DockedWindow* dockedWindow();
    // Whether the view heard of `window` as its docked window (setDockedWindow).
    bool heardOf(const DockComponent* window) const { return dockedWindow_.get() == window; }
    // The work page whose dock area holds the host, or null.
    IViewPage* workPage();
    // The page's own lock or the document panel's; false without a page.
    bool isLayoutLocked();
    // How the user works with the view: 0 (the default) at any time; 1 only
    // while the layout of its page can be changed.
    virtual int interactionMode() const;
    // False for a view of interaction mode 1 while its layout is locked:
    // its window then takes no focus (AppViewWindow).
    bool isAvailable();
    // The window and all its parents are shown.
    bool isShownOnScreen();
    // The docked window tells the view about its tab again.
    void notifyDockedWindow();
    IViewSession* session() const { return session_; }

    // ---- window commands and menu utilities ------------------------------------
    // Items for the edit commands of the main frame, calling this view's
    // operation directly.
    void addCutMenu(korr::gui::wx::MenuPopup& menu);
    void addCopyMenu(korr::gui::wx::MenuPopup& menu);
    void addPasteMenu(korr::gui::wx::MenuPopup& menu);
    void addDeleteMenu(korr::gui::wx::MenuPopup& menu);
    void addSelectAllMenu(korr::gui::wx::MenuPopup& menu);
    void addSelectNoneMenu(korr::gui::wx::MenuPopup& menu);
    void closeWindow();
    void selectWindow();
    bool showsTitleBar();
    bool showsBorder();
    void setShowTitleBar(bool on);
    void setShowBorder(bool on);
    void activate();
    bool isInsideDockAreaWindow();
    void closeHostWindow();
    void editTitle();
    void toggleFloating();
    void copyWindowImage();
    // Letters, "_" and "$" first, then also digits, "-" and "."; anything
    // else becomes "_"; UTF-8, lower case.
    static std::string makeIdentifier(const korr::String& text);
    static AppView* fromComponent(DockComponent* component);
    // The parameters behind the object, each appended once unless the list
    // holds it already: the object itself when it is a parameter, then those
    // among its dependencies and, depth first, theirs (null ones skipped; an
    // object met twice is walked once).
    static void appendChannelsBehind(vellora::MetaObject* object, ViewObjectList& list);
    static void refreshBestSize(DockComponent& component, wxWindow* window);
    static void placeNear(wxWindow* popup, const wxRect& anchor);
    static wxWindow* showUnavailableNotice(wxWindow* parent, const korr::String& what,
                                           IViewSession* session);

    // ---- script listeners --------------------------------------------------------
    void addScriptListener(const korr::String& name, IViewScriptFunction* function);
    void removeScriptListener(const korr::String& name, IViewScriptFunction* function);
    void removeScriptListenerEverywhere(IViewScriptFunction* function);
    void fireScriptEvent(std::string_view name, const ViewScriptArgument* arguments, int count);
    void fireScriptEvent(std::string_view name, const ViewScriptArgument& record);
    AppViewScriptEventTarget& scriptListeners() { return scriptListeners_; }

    // ---- menu flags --------------------------------------------------------------
    // The view's own menu items (a grid's view items, "Enable Site
    // Locking"): on from construction; a view embedded in another turns it
    // off.
    bool menuEnabled() const { return menuEnabled_; }
    void setMenuEnabled(bool on) { menuEnabled_ = on; }
    // Companion views (a graph's "View" submenu): on from construction.
    bool companionViewsEnabled() const { return companionViewsEnabled_; }
    void setCompanionViewsEnabled(bool on) { companionViewsEnabled_ = on; }

    // ---- signals -----------------------------------------------------------------
    const korr::Signal<AppView*>& destroyed() const { return *destroyed_; }
    const korr::Signal<const korr::String&>& titleChanged() const { return *titleChanged_; }
    const korr::Signal<bool>& shown() const { return *shown_; }

    // ---- process-wide ----------------------------------------------------------------
    // The active view: the first view on the window with the keyboard focus
    // and its parents; null when no window has the focus or none of them
    // is a view.
    static AppView* activeView();
    // The same as activeView.
    static AppView* currentView() { return activeView(); }
    // The first view on the window and its parents, or null.
    static AppView* fromWindow(wxWindow* window);
    // The last constructed view still alive, or null.
    static AppView* lastCreated();

protected:
    // What AppViewWindow's show operation emits.
    void emitShown(bool on) { shown_->emit(on); }
    // Binds the view window's context-menu, settings-changed and dock events
    // to the view's operations.
    void bindWindowEvents();
    korr::GuardedObject* owner() const { return owner_.get(); }

private:
    void applyRedefinition();
    // A property's geometry writes.
    void setHostPosition(int x, int y);
    void setHostSize(int width, int height);
    DockedWindowInfo* hostTab();

    wxWindow* window_;
    korr::GuardedPtr<korr::GuardedObject> owner_;
    std::shared_ptr<korr::Signal<AppView*>> destroyed_;
    int bestWidth_ = 200;
    int bestHeight_ = 200;
    korr::String title_;
    std::string scriptId_;
    IViewSession* session_ = nullptr;
    korr::SignalConnectionTemporary sessionConnections_[2];
    std::shared_ptr<korr::Signal<const korr::String&>> titleChanged_;
    std::shared_ptr<korr::Signal<bool>> shown_;
    korr::String toolTip_;
    korr::String lastDefaultTitle_;
    AppViewScriptEventTarget scriptListeners_;
    std::shared_ptr<korr::PropertyModel> propertyModel_;
    bool redefinePending_ = false;
    bool menuEnabled_ = true;
    bool companionViewsEnabled_ = true;
    korr::GuardedPtr<DockComponent> dockedWindow_;
    korr::gui::wx::StyleSheet styleSheet_;
    // What a queued re-definition emits. The queue holds it weakly, so a
    // view destroyed before the queue runs is never reached.
    korr::Signal<> redefineQueued_;
    // To the session-changed and focus-changed signals; ended with the view
    // even when the owner lives on.
    korr::SignalConnectionTemporary hostConnections_[2];
};

} // namespace txcore
