#pragma once
// The folders of the shell namespace that the file browsers walk.
//
// The namespace has a root (what the browsers call the desktop) whose items
// are the user's locations: the home folder, the XDG user folders (Desktop,
// Documents, Downloads, Music, Pictures, Videos), the file system from "/"
// and the mounted volumes. Below a location every item is a file-system
// entry, named in its identifier list by its file name. A ShellFolder is one
// folder of that tree, bound to its absolute identifier list: the root, or a
// folder of the file system with its path.
//
// Items are resolved against the file system when asked, so a folder object
// never goes stale; an item that has gone fails its queries.
//
// The root also holds the Network folder (key "network"), which this desktop
// leaves empty: a folder without a file-system path, never renamed or
// deleted, and not among the root's enumerated items.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/runtime/shell/ShellIdList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korr {

// Attribute bits of shell items.
enum : std::uint32_t
{
    shellAttrCanRename = 0x10,
    shellAttrCanDelete = 0x20,
    shellAttrFileSysAncestor = 0x10000000, // is or contains file-system folders
    shellAttrFolder = 0x20000000,
    shellAttrFileSystem = 0x40000000, // has a file-system path
    shellAttrHasSubfolder = 0x80000000,
};

// Display-name flags.
enum : unsigned
{
    shellNameNormal = 0,
    shellNameInFolder = 0x1,
    shellNameForAddressBar = 0x1000,
    shellNameForEditing = 0x4000,
    shellNameForParsing = 0x8000, // a full path; with InFolder the name within the folder
};

// Enumeration flags.
enum : unsigned
{
    shellEnumFolders = 0x20,
    shellEnumNonFolders = 0x40,
    shellEnumHidden = 0x80, // names starting with '.'
    shellEnumUnordered = 0x100, // in the order the file system gives them
};

// Result codes of the attribute query.
enum : std::int32_t
{
    shellOk = 0,
    shellNoResult = 1, // asked of an empty node
    shellFailed = static_cast<std::int32_t>(0x80004005),
};

// The root's item key of the Network folder.
inline constexpr const char* kNetworkFolderKey = "network";

// One item of the namespace root.
struct ShellLocation
{
    // The item's identifier in the root ("home", "documents", "filesystem",
    // "volume:/media/stick", ...).
    std::string key;
    String name;
    String path;
    // The desktop icon theme's name of the item's icon.
    String iconName;
};

// The locations of the root, in their order, as the system has them now. Only
// those whose folder exists are shown.
std::vector<ShellLocation> systemShellLocations();

// The root's location of a key, as last seen (a key not seen before makes for
// a new look at the system); false when there is none.
bool findShellLocation(const std::string& key, ShellLocation& out);

// Where the root takes its locations from while a guard of the hook replaces
// it (tests); an empty function: the system's. The locations are looked at
// again once the source changes. Read on the threads that list folders.
struct ShellLocationSourceTag;
using ShellLocationSourceHook = GlobalHook<ShellLocationSourceTag, std::vector<ShellLocation>()>;
using ShellLocationSource = ShellLocationSourceHook::Value;

class ShellFolder : public RCObject
{
public:
    // The root of the namespace.
    static RCPtr<ShellFolder> root();

    bool isRoot() const { return location_.isEmpty(); }
    // The empty Network folder.
    bool isNetwork() const;
    // The folder's own absolute identifier (empty for the root).
    const ShellIdList& location() const { return location_; }
    // The folder's file-system path; empty for the root.
    const String& path() const { return path_; }

    // The items of the folder, each a one-item list relative to it: folders
    // and other entries as the flags ask, hidden names only with
    // shellEnumHidden, ordered by name without regard to case (the root's
    // locations keep their own order) unless shellEnumUnordered asks for the
    // file system's order. False when the folder cannot be read.
    // Enumerating the root takes a new look at the system's locations.
    bool enumerate(unsigned flags, std::vector<ShellIdList>& items) const;

    // Resolves a name relative to this folder into an identifier list of one
    // or more items: for the root a location's name or key, or an absolute
    // path (placed under the location that holds it most closely, so a file
    // under Documents is found under Documents, not under the home folder or
    // the file system); for a folder a name or a relative path ("a/b"). The
    // item must exist. False when the name does not resolve.
    bool parseDisplayName(const String& name, ShellIdList& relative) const;

    // The display name of a relative item; false when it does not resolve.
    // An empty list names the folder itself.
    bool displayNameOf(const ShellIdList& relative, unsigned flags, String& name) const;

    // Fills `mask` with those of the asked attribute bits that the item has;
    // shellFailed (and mask 0) when it does not resolve. The root and its
    // locations cannot be renamed or deleted.
    std::int32_t attributesOf(const ShellIdList& relative, std::uint32_t& mask) const;

    // The folder of a relative item; null when it is not a folder. An empty
    // list gives this folder.
    RCPtr<ShellFolder> bindToFolder(const ShellIdList& relative) const;

    // Orders two relative lists item by item; 0 when they name the same item.
    int compareIds(const ShellIdList& a, const ShellIdList& b) const;

    // The file-system path of a relative item; empty when it has none.
    String itemPath(const ShellIdList& relative) const;

private:
    ShellFolder(ShellIdList location, String path);

    // The path of a relative item; false when it names no file-system entry
    // (the root itself, an unknown location, a malformed name).
    bool resolve(const ShellIdList& relative, String& out) const;

    ShellIdList location_;
    String path_;
};

} // namespace korr
