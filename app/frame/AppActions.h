#pragma once
// txcore::AppActions: the main frame's command table, in its least form: the
// commands the frame's construction names (its tool bar's and the ones it
// disables), "actions/exit" and the three commands bound to plain functions
// ("actions/ecuSimulator", "actions/ethernetEcuSimulator",
// "actions/safetyWarning") and "actions/ecuInfo". Each command takes the texts of its help id
// (label with its shortcut, tool tip, status text) and its icon, is owned by
// the frame and is found by its id through find.
//
// Commands with a frame handler call the handler the frame hands in under
// that id; the commands whose handler is not built yet stay disabled.
// addToolBarTool adds a command's tool to a tool bar and says whether it did
// (a command without an icon declines). buildMenuBar makes the frame's menu
// bar with its File menu, which ends in Exit.
//
// Main thread only.
#include "gui/widgets/Action.h"

#include <functional>
#include <map>
#include <memory>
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

namespace txcore {

class AppActions
{
public:
    // The frame's handlers by command id; a command listed here is enabled
    // and calls its handler with the activation's arguments.
    using Handler = std::function<void(bool checked, korr::gui::wx::ActionEventArgs& args)>;
    using Handlers = std::map<std::string, Handler, std::less<>>;

    // `owner`: the main frame. `settings`: what the safety warning keeps its
    // box in (null: the application's user settings).
    AppActions(wxWindow* owner, const Handlers& handlers, korr::UserSettings* settings);
    ~AppActions();
    AppActions(const AppActions&) = delete;
    AppActions& operator=(const AppActions&) = delete;

    // The command of that id ("actions/exit"), or null.
    korr::gui::wx::Action* find(std::string_view id) const;
    // The ids in registration order.
    const std::vector<std::string>& ids() const { return ids_; }

    // Adds the command's tool to the bar; false when there is no such command
    // or it declines (no icon).
    bool addToolBarTool(std::string_view id, wxAuiToolBar& toolBar);

    // The menu bar: "&File" with the calibration commands, a separator and
    // Exit last; "&ECU" with connect and disconnect, the transfers, the ECU
    // information, the simulators and the safety warning.
    korr::gui::wx::MenuBar* buildMenuBar();

private:
    korr::gui::wx::Action& add(const char* id, const char* icon);

    wxWindow* owner_;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> actions_;
    std::vector<std::string> ids_;
    std::map<std::string, korr::gui::wx::Action*, std::less<>> map_;
};

// The tool bar's groups in order; a separator follows a group only when it
// added a tool, and none follows the last group. `addTool` adds one tool and
// answers whether it did; `addSeparator` adds a separator. The number of
// tools added.
int addToolGroups(const std::vector<std::vector<std::string>>& groups,
                  const std::function<bool(const std::string& id)>& addTool,
                  const std::function<void()>& addSeparator);

// The main frame's tool bar groups.
const std::vector<std::vector<std::string>>& mainToolBarGroups();

} // namespace txcore
