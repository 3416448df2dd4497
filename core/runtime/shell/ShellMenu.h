#pragma once
// Context menus of shell items and of a folder's empty area.
//
// The menus offer what the desktop has for files: open with the default
// program, show in the file manager, copy the path, rename (through the
// view's in-place editor) and move to the trash; in a folder's empty area
// paste, paste as a link and a new folder. Core code draws no menu and reads
// no clipboard: the menu is a small model, and the GUI toolkit installs a
// ShellMenuHost that shows it and reaches the clipboard. Without a host no
// menu is shown.
//
// Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "core/runtime/shell/ShellPath.h"

#include <string>
#include <vector>

class wxWindow;

namespace korr {

// Implemented by views that rename an item in place.
class IRename
{
public:
    virtual ~IRename() = default;
    // Starts in-place renaming of the item (a row of the view).
    virtual void rename(int item) = 0;
};

struct ShellMenuItem
{
    // 0 for a separator.
    int command = 0;
    String text;
    // What choosing the item does (see invokeVerb).
    std::string verb;
    bool enabled = true;

    bool isSeparator() const { return command == 0; }
};

struct ShellMenu
{
    std::vector<ShellMenuItem> items;

    // The item of a command, or null.
    const ShellMenuItem* find(int command) const;
};

// Commands of the menus. Those of the item menu and the background's "New"
// part lie in 1..30000.
enum : int
{
    shellCommandOpen = 1,
    shellCommandShowInFolder = 2,
    shellCommandCopyPath = 3,
    shellCommandRename = 4,
    shellCommandDelete = 5,
    shellCommandNewFolder = 1,
    shellCommandProperties = 30002,
    shellCommandPaste = 30003,
    shellCommandPasteLink = 30004,
};

// Effects of pasteEffects.
enum : unsigned
{
    shellPasteCopy = 1,
    shellPasteMove = 2,
    shellPasteLink = 4,
};

// What the GUI toolkit does for the menus.
class ShellMenuHost
{
public:
    virtual ~ShellMenuHost() = default;
    // Shows the menu at a screen point and returns the chosen command; 0 when
    // nothing was chosen.
    virtual int trackMenu(wxWindow* window, const ShellMenu& menu, int x, int y) = 0;
    virtual void setClipboardText(const String& text) = 0;
    // The paths of the files on the clipboard and whether they were cut
    // rather than copied; false when it holds no files.
    virtual bool clipboardFiles(std::vector<String>& paths, bool& cut) = 0;
    virtual void showMessage(wxWindow* window, const String& caption, const String& text) = 0;
};

// The host (not owned) while a guard of the hook holds one; null: menus are
// not shown and the clipboard verbs fail.
struct ShellMenuHostTag;
using ShellMenuHostHook = GlobalHook<ShellMenuHostTag, ShellMenuHost*>;
ShellMenuHost* shellMenuHost();

// The menu of items: Open, Show in Folder, Copy Path, Rename (one item of a
// view that renames, and only when it can be renamed), Move to Trash (when
// every item can be deleted). Items without a file-system path disable what
// needs one.
ShellMenu itemMenu(const std::vector<ShellNode>& items, bool canRename);
// The menu of a folder's empty area: Paste and Paste Shortcut (as
// pasteEffects allows), in a file-system folder New Folder, and Properties
// (enabled when the folder has a file-system path).
ShellMenu backgroundMenu(const ShellNode& folder);

// Shows the item menu and runs the chosen command. Choosing Rename calls the
// handler with `renameItem` and reports false, as does choosing nothing;
// true when a command ran. A command that fails reports it in a message box.
bool showItemMenu(wxWindow* window, const std::vector<ShellNode>& items, int x, int y,
                  IRename* rename, int renameItem);
// Shows the background menu of a folder and runs the chosen command; true
// when a command was chosen.
bool showBackgroundMenu(wxWindow* window, const ShellNode& folder, int x, int y);

// Runs a verb on a node: "open", "showinfolder", "copypath", "delete",
// "properties" on an item; "paste", "pastelink", "newfolder" on a folder. False when the verb is
// unknown, does not apply to the node, or fails (the last error tells why).
bool invokeVerb(wxWindow* window, const ShellNode& node, const std::string& verb, int x, int y);

// What pasting the clipboard's files into the folder may do (shellPaste*
// bits): nothing without files, into a folder without a file-system path, or
// into a folder that lies inside one of the files.
unsigned pasteEffects(const ShellNode& folder);

} // namespace korr
