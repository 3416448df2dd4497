#pragma once
// Actions and the action handler.
//
// Every command of the program (the main frame's command table, the views'
// tool bars and context menus) is a korr::gui::wx::Action: one object that
// holds the command's id, texts, keyboard shortcut, icons and state, mirrored
// into any number of menu items and tool-bar tools. Changing an action never
// touches the menus and tool bars: it marks the action dirty and asks the one
// korr::gui::wx::ActionHandler for a deferred update, which refreshes every
// menu item, tool and accelerator table in one pass. Any number of changes
// within one event handler cost one pass; a change of only the enabled state
// costs a state-only pass that leaves texts, icons and accelerators alone.
//
// The handler also receives the menu, tool and shortcut commands of the
// windows registered with it and routes each to the action with that id;
// commands of other ids go on to the windows' other handlers.
//
// Menus, tool bars, owners and registered windows are held weakly: one that
// is destroyed leaves the handler's lists by itself.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/Action.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <wx/accel.h>
#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxAuiToolBarItem;
class wxMenu;
class wxToolBar;
class wxToolBarToolBase;

namespace korr::gui::wx {

class Action;
class MenuItem;
class MenuPopup;

struct ActionEventArgs
{
    // Set by the handler before the action is triggered; a slot clears it to
    // let the originating event go on.
    bool handled = false;
    Action* action = nullptr;
    // The originating event; null when fired by code.
    wxCommandEvent* event = nullptr;
    // Only for a tool bar's drop-down event.
    wxAuiToolBarEvent* toolEvent = nullptr;
    // 0 an ordinary activation, 2 the drop-down arrow of a tool was clicked.
    int kind = 0;
};

class Action : public ui::Action
{
public:
    // The bits of flags().
    enum : unsigned
    {
        Enabled = 1u << 0,
        Checked = 1u << 1,
        Checkable = 1u << 2,
        HasDropDown = 1u << 3,
        TextsDirty = 1u << 4,
        StateDirty = 1u << 5,
    };

    // Takes the next id of the GUI library's id counter (it skips the
    // reserved range 4999 to 5999), enabled and dirty, and joins the
    // handler's list.
    Action();
    ~Action() override;

    // Emitted on every activation and every change of the checked state,
    // with the checked state.
    Signal<bool, ActionEventArgs&> triggered;

    int id() const { return id_; }
    // The window whose accelerator table carries the shortcut and which owns
    // the menus and tool bars the action is added to; null when none (or
    // when it was destroyed).
    wxWindow* owner() const { return owner_.get(); }
    unsigned flags() const { return flags_; }

    // Stores the owner, then the label, status text and icon. The text after
    // a tab in the label, in the GUI library's accelerator syntax
    // ("Ctrl+O"), becomes the shortcut; the shortcut then is also the
    // default one.
    void set(wxWindow* owner, const String& label, const String& statusText, const Icon& icon);
    // The label with "&" before the mnemonic and optionally a tab and a
    // shortcut text.
    void setLabel(const String& text);
    const String& label() const { return label_; }
    // An explicit tool tip for tools; when empty tooltipText() is used.
    void setTooltip(const String& text);
    const String& tooltip() const { return tooltip_; }

    void setShortcut(int modifiers, int keyCode);
    // Key code 0: none.
    const wxAcceleratorEntry& shortcut() const { return shortcut_; }
    // The shortcut given at set-up (the key-binding editor resets to it).
    const wxAcceleratorEntry& defaultShortcut() const { return defaultShortcut_; }

    // A number the command's owner keeps with it (the index of a numbered
    // command); 0 by default.
    int userData() const { return userData_; }
    void setUserData(int value) { userData_ = value; }
    // The topic of the command's long help; empty until set.
    const String& helpTopic() const { return helpTopic_; }
    void setHelpTopic(const String& topic) { helpTopic_ = topic; }

    void setIcon(const Icon& icon);
    void setCheckedIcon(const Icon& icon);
    const Icon& icon() const { return icon_; }
    const Icon& disabledIcon() const { return disabledIcon_; }
    const Icon& checkedIcon() const { return checkedIcon_; }

    // There is no way back from either.
    void setCheckable();
    void setDropDown();
    void setEnabled(bool enabled);
    // Emits triggered (args {false, this}) when the state changes.
    void setChecked(bool checked);
    // A checkable action is inverted first, so the slots see the new state.
    void trigger(ActionEventArgs& args);

    bool isCheckable() const { return flags_ & Checkable; }
    bool isChecked() const { return flags_ & Checked; }
    bool isEnabled() const { return flags_ & Enabled; }
    bool hasDropDown() const { return flags_ & HasDropDown; }

    // The shortcut in the GUI library's localised accelerator text; empty
    // without one.
    String shortcutText() const;
    // A tab and shortcutText(), or empty.
    String menuShortcutSuffix() const;
    // The label up to its first tab without mnemonic marks ("&&" gives "&").
    const String& plainLabel() const;
    // plainLabel(), and " (" shortcutText() ")" when there is a shortcut.
    const String& tooltipText() const;
    // tooltip() when set, else tooltipText().
    String shortHelp() const;

    // Appends an item for the action with its id, label and tip text, whose
    // handler triggers the action through the handler; then updates it.
    MenuItem* appendTo(MenuPopup& menu);
    // The same with the caller's handler instead.
    MenuItem* appendTo(MenuPopup& menu, std::function<void()> handler);
    // Registers the menu with the handler under the owner (when there is
    // one), then appendTo.
    MenuItem* addToMenu(MenuPopup& menu);
    // Only with an owner: registers the tool bar and adds a tool.
    void addToAuiToolBar(wxAuiToolBar& toolBar);
    void removeFromMenu(wxMenu& menu);
    void removeFromAuiToolBar(wxAuiToolBar& toolBar);

    // The handler's update pass pushes the action into its items and tools.
    void updateMenuItem(MenuItem& item);
    void updateAuiTool(wxAuiToolBarItem& item, wxAuiToolBar& toolBar);
    void updateToolBarTool(wxToolBarToolBase& tool);

    // Texts, icons, shortcut or checked state changed: a full pass.
    void markTextsDirty();
    // Only the enabled state changed: a state-only pass unless a full one
    // is due.
    void markStateDirty();

protected:
    void textsChanged() override { markTextsDirty(); }

private:
    friend class ActionHandler;

    // The enabled and checked states into an item that has just joined its
    // menu (GTK made its item anew).
    void settleInMenu(MenuItem& item);

    wxWeakRef<wxWindow> owner_;
    int id_;
    // The order the actions were made in: of two actions of one window with
    // the same shortcut the first made comes first in its table (ids come
    // back to the pool and say nothing of the order).
    std::uint64_t sequence_;
    wxAcceleratorEntry shortcut_;
    wxAcceleratorEntry defaultShortcut_;
    String label_;
    mutable String plainLabel_;
    mutable String tooltipText_;
    String tooltip_;
    Icon icon_;
    Icon disabledIcon_;
    Icon checkedIcon_;
    // The icon on a highlighted square, the checked icon of menu items when
    // no checked icon is set; made on first use for the current icon.
    Icon checkedBackground_;
    String helpTopic_;
    int userData_ = 0;
    unsigned flags_ = Enabled | TextsDirty | StateDirty;
};

class ActionHandler : public wxEvtHandler
{
public:
    // The process-wide handler, made on first use, destroyed at exit.
    static ActionHandler& instance();

    ActionHandler(const ActionHandler&) = delete;
    ActionHandler& operator=(const ActionHandler&) = delete;

    // Sorted by id, no duplicates; both set textsDirty.
    void add(Action* action);
    void remove(Action* action);
    // Binary search by id; null when absent.
    Action* findAction(int id) const;
    const std::vector<Action*>& actions() const { return actions_; }

    // Empties the lists of windows, actions (not deleted), menus and tool
    // bars. The per-window tables and textsDirty stay as they are.
    void clear();

    void addMenu(wxMenu* menu, wxWindow* owner);
    // Forgets the menu and, first, every sub-menu in it, depth first; the
    // other menus keep their order. Sets textsDirty. A pop-up menu's code
    // calls it once the menu is closed.
    void forgetMenu(wxMenu* menu);
    const std::vector<wxWeakRef<wxMenu>>& menus() const { return menus_; }
    // A plain tool bar of the GUI library that shows actions.
    void addToolBar(wxToolBar* toolBar, wxWindow* owner);
    // Also registers the tool bar as a window, so that its tool clicks and
    // drop-down events reach the handler.
    void addAuiToolBar(wxAuiToolBar* toolBar, wxWindow* owner);
    // Nothing for a bar that is not registered (nor for null); otherwise
    // removes the bar's window registration and its entries and sets
    // textsDirty. The windows that own tool bars call it as they go.
    void unregisterAuiToolBar(wxAuiToolBar* toolBar);
    const std::vector<wxWeakRef<wxAuiToolBar>>& auiToolBars() const { return auiToolBars_; }

    // Binds the window's menu command and AUI drop-down events to the
    // handler and runs the update at once; a registered window stays as it
    // is. A command that already passed a registered window below is not
    // routed again on its way up.
    void addWindow(wxWindow* window);
    // When the window is no longer registered: unbinds, forgets its
    // accelerators and drops the menus and tool bars recorded under it.
    void removeWindow(wxWindow* window);
    bool isRegistered(const wxWindow* window) const;
    const std::vector<wxWindow*>& windows() const { return windows_; }
    // The window (a floating frame) gets the top window's accelerators too.
    void shareAccelerators(wxWindow* window);

    // Sets handled, triggers the action and notes it as the last one.
    bool trigger(ActionEventArgs& args);
    // The code that shows a pop-up menu, and the frame's key handling,
    // reset these before the menu is shown or the key translated and read
    // them afterwards: the id of the last action a command ran (-1 for none)
    // and whether that run handled the command.
    int lastDispatchedId() const { return lastDispatchedId_; }
    bool lastDispatchHandled() const { return lastDispatchHandled_; }
    void resetMenuSelection()
    {
        lastDispatchedId_ = -1;
        lastDispatchHandled_ = false;
    }

    // The update pass: the full refresh while textsDirty is set, else the
    // state-only one while an update is pending; nothing otherwise.
    void update();
    // On the process's handler: refreshAll the full refresh (nothing unless
    // textsDirty), updateAll whichever pass is due (update()), at once
    // rather than on the next turn of the main loop.
    static void refreshAll();
    static void updateAll();
    bool textsDirty() const { return textsDirty_; }
    bool updatePending() const { return updatePending_; }

    // The accelerator entries collected for the window at the last full
    // update (empty when none).
    std::vector<wxAcceleratorEntry> accelerators(const wxWindow* window) const;

    // How many passes of each kind ran (for tests and benchmarks).
    struct PassCounts
    {
        int full = 0;
        int stateOnly = 0;
    };
    const PassCounts& passCounts() const { return passCounts_; }

private:
    friend class Action;

    ActionHandler();

    void requestTextsUpdate();
    void requestStateUpdate();
    void queueUpdate();
    void fullUpdate();
    void stateUpdate();
    void pushState(Action& action);
    void pruneDeadReferences();
    void watchDestruction(wxWindow* window);
    void forgetWindow(wxWindow* window);
    // Drops the menus and tool bars recorded under the window.
    void dropOwnedControls(wxWindow* window);

    void onUpdateEvent(wxCommandEvent& event);
    void onDropDown(wxAuiToolBarEvent& event);
    void onMenuCommand(wxCommandEvent& event);
    void onWindowDestroy(wxWindowDestroyEvent& event);

    struct OwnedControls
    {
        std::vector<wxWeakRef<wxMenu>> menus;
        std::vector<wxWeakRef<wxToolBar>> toolBars;
        std::vector<wxWeakRef<wxAuiToolBar>> auiToolBars;
    };

    std::vector<wxWindow*> windows_;
    std::vector<Action*> actions_;
    std::vector<wxWeakRef<wxMenu>> menus_;
    std::vector<wxWeakRef<wxToolBar>> toolBars_;
    std::vector<wxWeakRef<wxAuiToolBar>> auiToolBars_;
    bool textsDirty_ = true;
    bool updatePending_ = false;
    int lastDispatchedId_ = -1;
    bool lastDispatchHandled_ = false;
    std::map<const wxWindow*, std::vector<wxAcceleratorEntry>> accelerators_;
    std::vector<wxWeakRef<wxWindow>> acceleratorSharers_;
    std::map<const wxWindow*, OwnedControls> ownedControls_;
    // The windows given a table at the last full update, so that one whose
    // shortcuts are all gone gets an empty table.
    std::vector<wxWeakRef<wxWindow>> tabledWindows_;
    // Windows whose destruction the handler watches.
    std::vector<wxWindow*> watched_;
    PassCounts passCounts_;
};

} // namespace korr::gui::wx
