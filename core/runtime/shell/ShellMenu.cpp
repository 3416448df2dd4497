/*
 * Builds the context menus of items and of a folder's empty area as plain models, shows them
 * through the installed host and runs what was chosen. Each show function looks the number
 * returned by trackMenu up in the very menu it built, because Open and New Folder share the number
 * 1. From there the verb string decides: item verbs end in runItemVerb, folder verbs in paste or
 * newFolder. Failures travel as false plus the platform's last error, which is cleared before a
 * verb runs and becomes the code in the message box.
 */
#include "core/runtime/shell/ShellMenu.h"

#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellDropTarget.h"
#include "platform/errors/WinError.h"

#include <filesystem>
#include <system_error>

namespace korr {
namespace {

namespace fs = std::filesystem;

// Reported when a command failed without setting a last error, and when the selection is empty or
// holds an empty node.
constexpr std::uint32_t kFailed = 0x80004005;

// Adds nothing to an empty menu or after another separator, so callers need not check whether the
// group before it got items. A separator at the end is not removed, so an item must follow.
void addSeparator(ShellMenu& menu)
{
    if (!menu.items.empty() && !menu.items.back().isSeparator())
        menu.items.push_back(ShellMenuItem{});
}

// Takes the untranslated text and translates it here. The command must not be 0, which would turn
// the entry into a separator.
void addItem(ShellMenu& menu, int command, const char* text, const char* verb, bool enabled)
{
    menu.items.push_back(ShellMenuItem{command, translate(text), verb, enabled});
}

// True only when the node has every bit asked for. The folder clears the bits an item lacks, so a
// plain file asked for folder and file system returns file system alone, which differs from
// `bits`.
bool hasAttributes(const ShellNode& node, std::uint32_t bits)
{
    std::uint32_t mask = bits;
    return node.attributes(mask) == shellOk && mask == bits;
}

// The result code of a failed command, from the last error.
std::uint32_t failureCode()
{
    const std::uint32_t error = platform::lastError();
    // The error goes into the low 16 bits in the usual HRESULT form of a Win32 error: 5 gives
    // 0x80070005.
    return error ? 0x80070000u | (error & 0xFFFFu) : kFailed;
}

void report(wxWindow* window, const char* text, std::uint32_t code)
{
    ShellMenuHost* host = shellMenuHost();
    if (host)
        host->showMessage(window, translate("Message"), String(translate(text)).argHex8(code));
}

// The folder's path when the node is a file-system folder, else empty.
String folderPath(const ShellNode& node)
{
    if (!hasAttributes(node, shellAttrFolder | shellAttrFileSystem))
        return String();
    return node.fileSystemPath();
}

// Asking for links takes precedence over a cut, so Paste Shortcut on cut files requests links and
// not a move.
bool paste(const ShellNode& node, bool asLink)
{
    ShellMenuHost* host = shellMenuHost();
    const std::unique_ptr<ShellDropTarget> target = node.dropTarget();
    std::vector<String> sources;
    bool cut = false;
    if (!target || !host || !host->clipboardFiles(sources, cut))
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    return target->drop(sources, asLink ? shellPasteLink : cut ? shellPasteMove : shellPasteCopy);
}

bool newFolder(const ShellNode& node)
{
    const String folder = folderPath(node);
    if (folder.empty())
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    std::error_code ec;
    // create_directory returns false with a clear error code when the directory already exists, so
    // that case needs an error of its own.
    if (!fs::create_directory(native_path::toPath(freePathIn(folder, translate("New Folder"))), ec))
        return ec ? platform::failWithErrno(ec.value())
                  : platform::failWith(platform::ERROR_ALREADY_EXISTS);
    return true;
}

// Runs an item verb on every item; false at the first failure.
bool runItemVerb(const std::vector<ShellNode>& items, const std::string& verb)
{
    ShellMenuHost* host = shellMenuHost();
    std::vector<String> paths;
    // All paths are collected before the verb starts, so one item without a path stops it before
    // anything is done to the others.
    for (const ShellNode& item : items) {
        const String path = item.fileSystemPath();
        if (path.empty())
            return platform::failWith(platform::ERROR_PATH_NOT_FOUND);
        paths.push_back(path);
    }
    if (paths.empty())
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    if (verb == "open") {
        // Stops at the first path that fails; those opened before it stay open.
        for (const String& path : paths)
            if (!openInShell(path))
                return platform::failWith(platform::ERROR_FILE_NOT_FOUND);
        return true;
    }
    if (verb == "properties") {
        for (const String& path : paths)
            if (!showProperties(path))
                return platform::failWith(platform::ERROR_FILE_NOT_FOUND);
        return true;
    }
    // Only the first item is shown, however many are selected.
    if (verb == "showinfolder")
        return showInExplorer(paths.front()) || platform::failWith(platform::ERROR_FILE_NOT_FOUND);
    if (verb == "copypath") {
        if (!host)
            return platform::failWith(platform::ERROR_NOT_SUPPORTED);
        // Clipboard text is text: bytes that are no UTF-8 go as U+FFFD.
        String text;
        for (const String& path : paths)
            text += text.empty() ? displayPathText(path) : "\n" + displayPathText(path);
        host->setClipboardText(text);
        return true;
    }
    if (verb == "delete") {
        // Every item is checked before the first is moved, so one that cannot be deleted leaves
        // the whole selection in place.
        for (const ShellNode& item : items)
            if (!hasAttributes(item, shellAttrCanDelete))
                return platform::failWith(platform::ERROR_ACCESS_DENIED);
        // No error is set here on failure: the caller sees what moveToRecycleBin left. Items moved
        // before the failure are not brought back.
        for (const String& path : paths)
            if (!moveToRecycleBin(path))
                return false;
        return true;
    }
    return platform::failWith(platform::ERROR_NOT_SUPPORTED);
}

} // namespace

// Skips separators, so the 0 of a dismissed menu finds nothing. The result points into `items` and
// must not outlive the menu or a change to it.
const ShellMenuItem* ShellMenu::find(int command) const
{
    for (const ShellMenuItem& item : items)
        if (!item.isSeparator() && item.command == command)
            return &item;
    return nullptr;
}

ShellMenuHost* shellMenuHost()
{
    return ShellMenuHostHook::get();
}

ShellMenu itemMenu(const std::vector<ShellNode>& items, bool canRename)
{
    // Both start false for an empty list, since the loop would not run to clear them.
    bool havePaths = !items.empty();
    bool canDelete = !items.empty();
    for (const ShellNode& item : items) {
        havePaths = havePaths && !item.fileSystemPath().empty();
        canDelete = canDelete && hasAttributes(item, shellAttrCanDelete);
    }
    ShellMenu menu;
    addItem(menu, shellCommandOpen, "Open", "open", havePaths);
    addItem(menu, shellCommandShowInFolder, "Show in Folder", "showinfolder", havePaths);
    addSeparator(menu);
    addItem(menu, shellCommandCopyPath, "Copy Path", "copypath", havePaths);
    addSeparator(menu);
    // Rename is left out for several items or a view that cannot rename, but only disabled when
    // the single item refuses it.
    if (canRename && items.size() == 1)
        addItem(menu, shellCommandRename, "Rename", "rename",
                hasAttributes(items.front(), shellAttrCanRename));
    addItem(menu, shellCommandDelete, "Move to Trash", "delete", canDelete);
    return menu;
}

ShellMenu backgroundMenu(const ShellNode& folder)
{
    const unsigned effects = pasteEffects(folder);
    ShellMenu menu;
    // Copy or move is enough to enable Paste; paste() reads the clipboard again when chosen and
    // picks between them by its cut flag.
    addItem(menu, shellCommandPaste, "Paste", "paste",
            (effects & (shellPasteCopy | shellPasteMove)) != 0);
    addItem(menu, shellCommandPasteLink, "Paste Shortcut", "pastelink",
            (effects & shellPasteLink) != 0);
    if (!folderPath(folder).empty()) {
        addSeparator(menu);
        addItem(menu, shellCommandNewFolder, "New Folder", "newfolder", true);
    }
    if (!folder.isEmpty()) {
        addSeparator(menu);
        addItem(menu, shellCommandProperties, "Properties", "properties",
                !folder.fileSystemPath().empty());
    }
    return menu;
}

bool showItemMenu(wxWindow* window, const std::vector<ShellNode>& items, int x, int y,
                  IRename* rename, int renameItem)
{
    ShellMenuHost* host = shellMenuHost();
    if (!host)
        return false;
    // One empty node makes the whole selection invalid.
    bool valid = !items.empty();
    for (const ShellNode& item : items)
        valid = valid && !item.isEmpty();
    if (!valid) {
        report(window, "GetUIObjectOf failed. hr = %1", kFailed);
        return false;
    }
    const ShellMenu menu = itemMenu(items, rename != nullptr);
    const ShellMenuItem* chosen = menu.find(host->trackMenu(window, menu, x, y));
    if (!chosen || !chosen->enabled)
        return false;
    // The menu holds this verb only when `rename` was not null, so the pointer is not checked
    // again.
    if (chosen->verb == "rename") {
        rename->rename(renameItem);
        return false;
    }
    // Drops an error left by earlier calls, which failureCode would otherwise report for this
    // verb.
    platform::setLastError(0);
    if (!runItemVerb(items, chosen->verb))
        report(window, "InvokeCommand failed. hr = %1", failureCode());
    return true;
}

bool showBackgroundMenu(wxWindow* window, const ShellNode& folder, int x, int y)
{
    ShellMenuHost* host = shellMenuHost();
    if (!host)
        return false;
    const ShellMenu menu = backgroundMenu(folder);
    const ShellMenuItem* chosen = menu.find(host->trackMenu(window, menu, x, y));
    if (!chosen || !chosen->enabled)
        return false;
    // Goes through invokeVerb, which knows the folder verbs and clears the last error itself.
    if (!invokeVerb(window, folder, chosen->verb, x, y))
        report(window, "InvokeCommand failed. hr = %1", failureCode());
    return true;
}

bool invokeVerb(wxWindow*, const ShellNode& node, const std::string& verb, int, int)
{
    platform::setLastError(0);
    if (node.isEmpty())
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    if (verb == "paste" || verb == "pastelink")
        return paste(node, verb == "pastelink");
    if (verb == "newfolder")
        return newFolder(node);
    // Unknown verbs come here too. The path is looked up first, so a node without one fails with
    // ERROR_PATH_NOT_FOUND whatever the verb.
    return runItemVerb({node}, verb);
}

unsigned pasteEffects(const ShellNode& folder)
{
    ShellMenuHost* host = shellMenuHost();
    const std::unique_ptr<ShellDropTarget> target = folder.dropTarget();
    std::vector<String> sources;
    bool cut = false;
    if (!target || !host || !host->clipboardFiles(sources, cut))
        return 0;
    // As a drag with each key held would have it: Control copies, Shift
    // moves, Alt links.
    unsigned effects = 0;
    // Each effect is tried alone and counts only when the target answers with exactly that effect.
    // If copy and link are accepted and move is not, the result is 1 | 4 = 5.
    for (const auto& [key, effect] :
         {std::pair{shellKeyControl, shellPasteCopy}, std::pair{shellKeyShift, shellPasteMove},
          std::pair{shellKeyAlt, shellPasteLink}})
        if (target->dragEnter(sources, key, effect) == effect)
            effects |= effect;
    return effects;
}

} // namespace korr
