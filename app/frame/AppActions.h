#pragma once
// txcore::AppActions: the main frame's command table. It owns one command
// (korr::gui::wx::Action) for every command the frame offers, made in one
// fixed order from commandTable(): each takes its id, its label (the help
// id's title when it has one, else the table's label with its shortcut
// behind a tab), its shortcut (also its default one), its icon, tool tip and
// status text, its help topic and its kind (checkable, with the ticked
// checked icon, with a drop-down arrow). Then the three numbered families
// follow, ten commands each: the recent files, "View Tab 1" to 10 (Ctrl-1
// to Ctrl-0) and "View Tab Group 1" to 10 (Ctrl-Shift-1 to Ctrl-Shift-0);
// they are reached as members, not through find.
//
// How a command is bound depends on its kind. The view commands go to the
// active view (bindViewCommands); the frame's, the mediator's and the plain
// commands (the simulator windows and the safety warning, which start-up
// registers) take the handler of their item in the command registry the
// features filled (CommandRegistry.h). Handlers are optional: a command
// whose handler is not built yet (and the map-view commands until their
// editors bind them through bindHandler) is disabled and stays disabled,
// whatever setEnabled is asked later; nothing is ever a command that
// silently does nothing. An item's enabledWhen rule is applied by
// updateEnabled.
//
// Each shortcut of the table belongs to one command: "Alt-F7" opens the
// View Explorer, "Ctrl-F" the Find View prompt and the single keys "M", "S"
// and "U" run the quick-key and site commands; the view commands that once
// shared them are reached through their menus. An action scheme may still
// give a key to two commands: the command that comes first in the table
// wins (its accelerator entry comes first in the frame's table, and the
// toolkit takes the first entry of a key).
// firstCommandForShortcut answers that rule.
//
// Main thread only.
#include "app/frame/CommandRegistry.h"
#include "app/views/CommandIds.h"
#include "app/views/ViewCommands.h"
#include "gui/widgets/Action.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class wxAuiToolBar;
class wxWindow;

namespace korr {
class UserSettings;
}

namespace korr::gui::wx {
class MenuBar;
}

namespace korr {
class RecentFileList;
}

namespace txcore {

// The handler kinds of the table's rows.
enum class CommandKind
{
    // A frame operation without arguments, or with the checked state and
    // the event arguments.
    Frame,
    FrameArgs,
    // An operation of the ECU mediator (the frame hands it in).
    Mediator,
    // The active view's handler (bindViewCommands).
    View,
    // An operation of the map views (bound by their editors).
    MapView,
    // A plain function of the table (a window of its own).
    Local,
};

struct CommandRow
{
    // Bits of flags.
    enum : unsigned
    {
        kCheck = 1u << 0,
        kCheckedIcon = 1u << 1,
        kDropDown = 1u << 2,
    };

    const char* id;
    const char* label;
    const char* shortcut;
    const char* icon;
    CommandKind kind;
    unsigned flags;
    // Empty: the help topic stays the id.
    const char* helpTopic;
};

// The rows in registration order: row `cmd::X.row` is the row of cmd::X
// (the table checks it as it compiles).
std::span<const CommandRow> commandTable();

class AppActions
{
public:
    // A handler gets the checked state (after the toggle of a checkable
    // command) and the event arguments.
    using Handler = CommandRegistry::Handler;

    struct Bindings
    {
        // The frame's and the mediator's handlers (null: none; the registry
        // need not outlive the construction).
        const CommandRegistry* commands = nullptr;
        // The numbered families' handlers (the invoked command is
        // args.action, its index its user data).
        Handler recentFile;
        Handler viewTab;
        Handler viewTabGroup;
        // Where the view commands find their view (empty: the active view).
        CurrentViewFinder viewFinder;
    };

    // `owner`: the main frame.
    AppActions(wxWindow* owner, const Bindings& bindings);
    ~AppActions();
    AppActions(const AppActions&) = delete;
    AppActions& operator=(const AppActions&) = delete;

    // The command of that id ("actions/exit"), or null: also for the ids
    // that name no command of this table.
    korr::gui::wx::Action* find(std::string_view id) const;
    // The command of a typed id: always one of this table.
    korr::gui::wx::Action* find(CommandId id) const;
    // The ids in registration order.
    const std::vector<std::string>& ids() const { return ids_; }
    std::size_t size() const { return actions_.size(); }

    // Whether the command has a handler; one without stays disabled.
    bool isBound(const korr::gui::wx::Action* command) const;
    // Binds a handler to a command made without one and enables it; false
    // for an unknown id or a command that already has one.
    bool bindHandler(std::string_view id, Handler handler);
    bool bindHandler(CommandId id, Handler handler)
    {
        return bindHandler(id.id(), std::move(handler));
    }
    // Sets the enabled state, held off for a command without handler.
    // Nothing for null.
    void setEnabled(korr::gui::wx::Action* command, bool enabled) const;
    void setEnabled(std::string_view id, bool enabled) const { setEnabled(find(id), enabled); }
    void setEnabled(CommandId id, bool enabled) const { setEnabled(find(id), enabled); }
    // Applies the enabledWhen rule of every command whose item has one.
    void updateEnabled() const;
    // Sets the checked state only when it differs; nothing for null.
    static void setChecked(korr::gui::wx::Action* command, bool checked);

    // The numbered families.
    std::array<korr::gui::wx::Action, 10>& recentFiles() { return recentFiles_; }
    // Labels the recent-file commands from the user's recent-file list
    // (read again from its file): "&1 <path>" to "&10 <path>"; an empty
    // entry and the commands beyond the list get an empty label. An empty
    // list is first seeded with the demonstration calibrations
    // (seedRecentFilesWithDemos on the calibrations folder). The number of
    // entries looked at (at most 10).
    int updateRecentFiles(korr::UserSettings& settings);
    // The same on that list, seeded from `calibrationsFolder` (asked only
    // when the list is empty).
    int updateRecentFiles(korr::RecentFileList& list,
                          const std::function<korr::String()>& calibrationsFolder);
    std::array<korr::gui::wx::Action, 10>& viewTabs() { return viewTabs_; }
    std::array<korr::gui::wx::Action, 10>& viewTabGroups() { return viewTabGroups_; }

    // The "actions/addDropdown" tool takes the command's icon and label and
    // keeps its command number as user data; nothing for null.
    void setAddDropdownDefault(korr::gui::wx::Action* command);
    // The command the add tool runs now (null before any choice).
    korr::gui::wx::Action* addDropdownCommand() const;

    // The command a key combination runs when several commands carry it:
    // the first of the table (the numbered families after it); null when
    // none carries it.
    korr::gui::wx::Action* firstCommandForShortcut(int modifiers, int keyCode) const;

    // The name of the action scheme in force; empty until one is applied.
    const korr::String& schemeName() const { return schemeName_; }
    void setSchemeName(const korr::String& name) { schemeName_ = name; }
    // The user's shortcuts ("user_actions.qas", ActionGroupModel) put into
    // the commands, and the menus and accelerator tables refreshed; true
    // when the file was there and read. A missing file changes nothing; one
    // that cannot be read or does not parse is logged and every command
    // keeps its built-in shortcut. The frame calls it once it is built,
    // before it opens the command line's files.
    bool applyUserActions();

    // Adds the command's tool to the bar; false when there is no such command
    // or it declines (no icon).
    bool addToolBarTool(CommandId id, wxAuiToolBar& toolBar);

private:
    korr::gui::wx::Action& add(const CommandRow& row);
    void bindRow(const CommandRow& row, korr::gui::wx::Action& action, const Bindings& bindings);
    void makeFamilies(const Bindings& bindings);

    wxWindow* owner_;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> actions_;
    std::array<korr::gui::wx::Action, 10> recentFiles_;
    std::array<korr::gui::wx::Action, 10> viewTabs_;
    std::array<korr::gui::wx::Action, 10> viewTabGroups_;
    std::vector<std::string> ids_;
    std::map<std::string, korr::gui::wx::Action*, std::less<>> map_;
    std::set<const korr::gui::wx::Action*> bound_;
    std::vector<std::pair<korr::gui::wx::Action*, CommandRegistry::EnabledWhen>> rules_;
    korr::String schemeName_;
};

// Fills the recent-file list with the demonstration calibrations: the files
// "demo.*.cal" (the name matched without regard to case) of the folder
// "demo" in `calibrationsFolder`, added in name order, then those whose name
// begins with the upper-case word "DEMO" added again so that they come first.
// A missing folder or one without such files adds nothing.
void seedRecentFilesWithDemos(korr::RecentFileList& list, const korr::String& calibrationsFolder);

// The tool bar's groups in order; a separator follows a group only when it
// added a tool, and none follows the last group. `addTool` adds one tool and
// answers whether it did; `addSeparator` adds a separator. The number of
// tools added.
template <class Id, class AddTool, class AddSeparator>
int addToolGroups(const std::vector<std::vector<Id>>& groups, const AddTool& addTool,
                  const AddSeparator& addSeparator)
{
    int total = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        int added = 0;
        for (const Id& id : groups[g])
            if (addTool(id))
                ++added;
        total += added;
        if (added > 0 && g + 1 < groups.size())
            addSeparator();
    }
    return total;
}

// The main frame's tool bar groups.
const std::vector<std::vector<CommandId>>& mainToolBarGroups();

} // namespace txcore
