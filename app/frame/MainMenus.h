#pragma once
// The main frame's menu bar and its object menus.
//
// buildMainMenus makes the eleven menus of the bar from the command table,
// in their fixed order (File, Edit, EC&U, Telemetry, Logging, View,
// Wizards, Tools, Layout, Configure, Help), and keeps the menus and anchor
// separators whose parts are refilled later: the recent files, the Tables,
// Maps and User Objects lists behind their anchors, the Wizards menu and the
// tab buttons. A menu never begins with a separator nor shows two in a row
// (appendSeparatorOnce).
//
// The object lists: planObjectMenu lays a list of objects out as a pure
// plan (sorted without regard to case, hidden ones left out, grouped by
// their name prefix when the list is long, split into columns of at most
// the rows per column), and buildObjectMenu applies it to a menu with an
// item builder that fills each object's submenu. GTK menus have no columns:
// a column break is kept in the plan and asked of the menu, which shows one
// long column there.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <vector>

class wxMenu;
class wxMenuItem;

namespace korr::gui::wx {
class MenuBar;
class MenuPopup;
} // namespace korr::gui::wx

namespace vellora {
class MetaObject;
}

namespace txcore {

class AppActions;

// The grouping key of an object name: the text before its first space or
// digit; for a name that begins with one of them, the text before its first
// space (all of it without a space). "Fuel Trim 1" gives "Fuel", "Ign2 Map"
// "Ign", "2Step Limit" "2Step", a name with a leading space "".
korr::String objectGroupPrefix(const korr::String& name);

// Items per menu column for the smallest work-area height and the height of
// a one-line menu bar: 10 when the metric is 2 or less, else
// height / (metric - 2) / 2, at least 10.
int maxMenuRowsFor(int workAreaHeight, int menuBarMetric);
// The same for this machine's displays.
int maxMenuRows();

// True for an empty menu or one whose last item is a separator.
bool endsWithSeparator(const wxMenu& menu);
// A separator unless endsWithSeparator.
void appendSeparatorOnce(wxMenu& menu);
// Deletes every item.
void clearMenu(wxMenu& menu);
// Deletes every item after `item` (which stays); nothing when it is not in
// the menu.
void clearMenuFrom(wxMenu& menu, const wxMenuItem* item);
// Enables or disables every item, submenus' items included; an item whose id
// `mayEnable` refuses is disabled whatever `enable` says (a command that has
// no handler).
void enableMenuTree(wxMenu& menu, bool enable,
                    const std::function<bool(int id)>& mayEnable = {});

// One entry of an object menu's plan.
struct ObjectMenuEntry
{
    enum class Type
    {
        // A new column starts before the next entry.
        ColumnBreak,
        // The object's own submenu (index into the plan's input).
        Object,
        // A group submenu titled `title` holding `children`.
        Group,
        // An object without name: counted, not shown.
        Skipped,
    };
    Type type = Type::Object;
    int object = -1;
    korr::String title;
    std::vector<ObjectMenuEntry> children;
};

struct ObjectMenuInput
{
    korr::String name;
    bool hidden = false;
};

// The layout of `objects` into a menu that already holds `existing` items
// with `perColumn` rows per column (grouped when the total needs two
// columns or reaches 32).
std::vector<ObjectMenuEntry> planObjectMenu(const std::vector<ObjectMenuInput>& objects,
                                            int existing, int perColumn);
// The plain columns of the objects in the given order (a group's
// submenu, or a short list).
std::vector<ObjectMenuEntry> planObjectMenuColumns(const std::vector<ObjectMenuInput>& objects,
                                                   const std::vector<int>& order, int existing,
                                                   int perColumn);

// Fills an object's submenu.
using ObjectItemBuilder =
    std::function<void(korr::gui::wx::MenuPopup& submenu, vellora::MetaObject& object)>;

// Lays the objects out into the menu (each object's submenu with `icon`).
void buildObjectMenu(korr::gui::wx::MenuPopup& menu,
                     const std::vector<vellora::MetaObject*>& objects, int perColumn,
                     const ObjectItemBuilder& builder, const korr::gui::wx::Icon& icon);

// The menus of the bar that later steps refill or enable.
struct MainMenus
{
    korr::gui::wx::MenuBar* bar = nullptr;
    korr::gui::wx::MenuPopup* edit = nullptr;
    korr::gui::wx::MenuPopup* view = nullptr;
    korr::gui::wx::MenuPopup* recentFiles = nullptr;
    korr::gui::wx::MenuPopup* options = nullptr;
    korr::gui::wx::MenuPopup* channels = nullptr;
    korr::gui::wx::MenuPopup* tables = nullptr;
    korr::gui::wx::MenuPopup* maps = nullptr;
    korr::gui::wx::MenuPopup* userObjects = nullptr;
    korr::gui::wx::MenuPopup* wizards = nullptr;
    korr::gui::wx::MenuPopup* layoutFileButtons = nullptr;
    korr::gui::wx::MenuPopup* help = nullptr;
    wxMenuItem* tablesAnchor = nullptr;
    wxMenuItem* mapsAnchor = nullptr;
    wxMenuItem* userObjectsAnchor = nullptr;
};

struct MainMenuOptions
{
    // The Edit menu offers the definition editor after Find.
    bool vdfEditor = false;
    // The Help menu offers the update test after the beta channel.
    bool updateTesting = false;
};

// The bar with its eleven menus (the Wizards menu empty).
MainMenus buildMainMenus(AppActions& actions, const MainMenuOptions& options);

} // namespace txcore
