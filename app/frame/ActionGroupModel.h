#pragma once
// txcore::ActionGroupModel: the main frame's configurable keyboard shortcuts
// sorted into named groups ("File", "Edit", ... "Object Menu", then "All",
// which holds a second entry for every entry of the others), each entry
// holding the shortcut being edited for its command; and the ".qas" action
// scheme files that keep a set of shortcuts.
//
// A command is named in scheme files by its help topic ("file_save_"), or
// by its id when it has none ("actions/addComboBox"). A command the frame
// never set up (no owner window) has no entry.
//
// A scheme file is an XML document of the object archive: the root
// "actions" with the scheme's "name", one "group" element per group but
// "All" (with its "name"), and in it one "action" element ("name",
// "accel") for each entry whose shortcut differs from its command's
// built-in one; "accel" is the toolkit's accelerator text ("Ctrl+Shift+S"),
// empty for a removed shortcut. Reading sets every entry to its built-in
// shortcut first, then the file's entries, matched by command name over the
// whole model within groups whose name matches exactly; unknown groups and
// names and texts that do not parse are skipped. A file larger than
// kMaxSchemeBytes is refused.
//
// Reading and editing change the model only; apply() puts the model's
// shortcuts into the live commands. So a dialog that is cancelled, or a
// scheme that is merely imported, leaves the shortcuts in force alone.
//
// Errors: a file that cannot be read, is too large or does not parse, and a
// file that cannot be written, raise korr::ArchiveException (saving writes
// a temporary file beside the target and renames it over it). Main thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstddef>
#include <vector>
#include <wx/accel.h>

namespace korr::gui::wx {
class Action;
}

namespace txcore {

class ActionGroupModel;
class AppActions;

// One entry: a command and the shortcut being edited for it.
struct ActionInfo
{
    korr::gui::wx::Action* action = nullptr;
    wxAcceleratorEntry accelerator;
};

// Two shortcuts are equal when their modifiers and key codes are.
bool sameShortcut(const wxAcceleratorEntry& a, const wxAcceleratorEntry& b);
// Flags and key code both 0.
bool isNoShortcut(const wxAcceleratorEntry& accelerator);
// The shortcut as the toolkit writes it, upper-cased; empty for none.
korr::String shortcutDisplayText(const wxAcceleratorEntry& accelerator);
// The command's label without mnemonics and without its shortcut part.
korr::String actionDisplayLabel(const korr::gui::wx::Action& action);
// The name scheme files know the command by: its help topic, else its id.
korr::String actionSchemeName(const korr::gui::wx::Action& action);

// Column 0 "Action" (the label, with the command's icon), column 1
// "Shortcut".
struct ActionFieldTraits : korr::FieldTraits<ActionInfo>
{
    ActionFieldTraits();
};
using ActionInfoModel = korr::DequeModel<ActionInfo, ActionFieldTraits>;

class ActionGroup : public korr::RCObject
{
public:
    korr::String name;
    ActionInfoModel actions;
    // Every group but "All" is written to and matched in scheme files.
    bool persistent = true;
    ActionGroupModel* owner = nullptr;
};
using ActionGroupPtr = korr::RCPtr<ActionGroup>;

// One column "Category": the group's name.
struct ActionGroupFieldTraits : korr::FieldTraits<ActionGroupPtr>
{
    ActionGroupFieldTraits();
};

// A stored scheme: its name (the file name without ".qas") and its file.
struct ActionScheme
{
    korr::String name;
    korr::String path;
};
struct ActionSchemeTraits : korr::FieldTraits<ActionScheme>
{
    ActionSchemeTraits();
};
using ActionSchemeModel = korr::DequeModel<ActionScheme, ActionSchemeTraits>;

// A scheme file's "action" elements as read, in document order: the name
// of the "group" each stood in, the command's name and its shortcut (none
// for an empty "accel"); `parsed` is false for a text the toolkit's
// accelerator parser refuses.
struct SchemeFileEntry
{
    korr::String group;
    korr::String action;
    wxAcceleratorEntry accelerator;
    bool parsed = true;
};
struct SchemeFileContent
{
    // The root's "name"; empty without an "actions" root.
    korr::String name;
    std::vector<SchemeFileEntry> entries;
};
// Raises korr::ArchiveException for a text that is not XML.
SchemeFileContent parseSchemeText(const korr::String& text);
// The "accel" text of a shortcut: empty for none.
korr::String schemeAcceleratorText(const wxAcceleratorEntry& accelerator);

// The groups and their commands' names, in order (not "All").
struct ActionGroupDefinition
{
    const char* name;
    std::vector<const char*> actions;
};
const std::vector<ActionGroupDefinition>& actionGroupDefinitions();

class ActionGroupModel : public korr::DequeModel<ActionGroupPtr, ActionGroupFieldTraits>
{
public:
    // No scheme file larger than this is read.
    static constexpr std::size_t kMaxSchemeBytes = 1024 * 1024;

    // The groups from the commands' current shortcuts; schemeName empty.
    explicit ActionGroupModel(AppActions& table);

    AppActions& actionTable;
    // The scheme the entries came from; empty for the defaults or entries
    // edited by hand.
    korr::String schemeName;

    // Reads a scheme file into the entries (and schemeName from its root):
    // false, with nothing changed, when no file is at `path`.
    bool load(const korr::String& path);
    // The same on the text of a file.
    void loadFromText(const korr::String& text);
    // Writes every group but "All" with the root name `name`, or schemeName
    // when it is empty; true. schemeName stays.
    bool save(const korr::String& path, const korr::String& name);
    // The file's text.
    korr::String saveToText(const korr::String& name) const;
    // load and save on "user_actions.qas".
    bool loadUserActions();
    bool saveUserActions();

    // Every entry back to its command's built-in shortcut; schemeName empty.
    void resetToDefaults();
    // Every entry holds its command's built-in shortcut.
    bool isDefault() const;
    // Every entry's shortcut into its command, in order; then the table's
    // scheme name becomes schemeName. Refreshing the menus and accelerator
    // tables (ActionHandler::refreshAll) is the caller's.
    void apply();

    // Every entry, in all groups ("All" included), of the command named
    // exactly `name` / holding the shortcut.
    void findByName(const korr::String& name, std::vector<ActionInfo*>& list);
    void findByAccelerator(const wxAcceleratorEntry& accelerator, std::vector<ActionInfo*>& list);
    // Every entry of the command.
    void findByAction(const korr::gui::wx::Action* action, std::vector<ActionInfo*>& list);
    // The first group that holds the entry, or null.
    ActionGroup* groupOf(const ActionInfo* entry) const;
    // The group of that name, or null.
    ActionGroup* group(const korr::String& name) const;

    // The folder "action_schemes" of the user's data folder (made when
    // missing) and the user's "user_actions.qas".
    static korr::String schemesFolder();
    static korr::String userActionsPath();
    // The "*.qas" files of the schemes folder, in the folder's order.
    static void listSchemes(ActionSchemeModel& schemes);
    // The file's bytes as text; raises korr::ArchiveException when it cannot
    // be read or is larger than kMaxSchemeBytes.
    static korr::String readSchemeFile(const korr::String& path);

    // Entries changed in place: the views of the groups redraw.
    void entriesChanged();

private:
    template <class Match>
    void collect(const Match& match, std::vector<ActionInfo*>& list);
};

} // namespace txcore
