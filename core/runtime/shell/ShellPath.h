#pragma once
// Shell nodes and shell paths: the items of the shell namespace (see
// ShellFolder.h) as the file browser, the address bar and the folder tree use
// them.
//
// A ShellNode is one item: its parent folder and its identifier relative to
// that folder, with the absolute identifier from the root worked out on first
// use. A ShellPath is a value holding a node with the walks the browser
// needs: parent, bread crumbs, depth, display names and rebasing onto another
// branch of the namespace; and the link file (ShellLink.h) it was loaded from
// or saved to, with the link's description. Copies never share what a later
// link load or save changes.
//
// Failures of the namespace leave nodes empty and paths invalid, and make the
// link operations return false; only the walks of more than 256 levels throw
// ShellException. Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/Icon.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/shell/ShellIdList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korr {

class ShellDropTarget;

// Thrown by the walks of ShellPath; the message is the walk's name.
KORR_DECLARE_EXCEPTION(ShellException, Exception);

// Special folders of ShellPath::specialFolder, by their Windows numbers.
enum : int
{
    csidlDesktop = 0x00,  // the namespace root
    csidlPersonal = 0x05, // Documents
    csidlMyMusic = 0x0D,
    csidlMyVideo = 0x0E,
    csidlDesktopDirectory = 0x10,
    csidlDrives = 0x11,  // the file system
    csidlNetwork = 0x12, // the Network folder, empty here
    csidlMyPictures = 0x27,
    csidlProfile = 0x28, // the home folder
};

// Icon flags of ShellNode::icon.
enum : unsigned
{
    shellIconSmall = 0x1,
    shellIconOpen = 0x2, // the icon of an opened folder
};

// The source of the namespace's icons: their names are those of the desktop's
// icon theme ("folder", "folder-open", "user-home", ...), which the GUI
// toolkit loads.
const std::shared_ptr<ui::IconSource>& shellIconSource();

class ShellNode
{
public:
    // An empty node.
    ShellNode();
    ShellNode(const ShellNode& other);
    ShellNode& operator=(const ShellNode& other);
    // The item `displayName` in the folder of `parent`; empty when the parent
    // is not a folder or the name does not resolve there.
    ShellNode(const ShellNode& parent, const String& displayName);
    // A file-system path (a file URL is taken too), placed under the root's
    // location that holds it most closely; empty when it does not exist.
    explicit ShellNode(const String& path);
    // The item `relative` of a folder; empty without a folder.
    ShellNode(const RCPtr<ShellFolder>& folder, const ShellIdList& relative);
    // The item of an absolute identifier list (see setAbsolute).
    explicit ShellNode(const ShellIdList& absoluteId);
    virtual ~ShellNode();

    bool isEmpty() const { return !folder_; }
    const RCPtr<ShellFolder>& folder() const { return folder_; }
    const ShellIdList& relativeId() const { return relativeId_; }

    // Binds to the folder that holds the list's last item, keeping the last
    // item as the relative identifier. The empty list gives the root. False,
    // and the node empty, when the parent does not resolve to a folder.
    bool setAbsolute(const ShellIdList& idList);
    // The root of the namespace.
    bool setDesktop();
    // Binds to a special folder (csidl*). False, and the node empty, when the
    // system has none.
    bool locateSpecialFolder(int csidl);

    // The identifier from the root: the folder's location followed by the
    // relative identifier. Empty for an empty node.
    const ShellIdList& absoluteId() const;

    // Asks the folder for the attribute bits of `mask` of the item; the bits
    // the item has stay set. shellNoResult for an empty node.
    std::int32_t attributes(std::uint32_t& mask) const;
    // The item bound as a folder; null when it is not one.
    RCPtr<ShellFolder> bindFolder() const;

    // The item's name as the flags ask (shellName*); empty when unknown. Items
    // deeper than one level below the folder are named by their own parent.
    String displayName(unsigned flags = shellNameNormal) const;
    // The item's file-system path; empty for the root and an empty node.
    String fileSystemPath() const;
    // A file-system entry that is not a folder.
    bool isFile() const;

    // 0 for the same item. An empty node orders before any other; two empty
    // nodes are equal.
    int compare(const ShellNode& other) const;
    bool equals(const ShellNode& other) const { return compare(other) == 0; }
    bool isDesktop() const;

    // "Folder", or "<EXT> File" after the name's extension, or "File"; empty
    // when the list does not resolve.
    static String typeName(const ShellIdList& absoluteId);
    // The item's icon (shellIcon* flags); an empty icon when the list does not
    // resolve.
    static ui::Icon icon(const ShellIdList& absoluteId, unsigned flags);

    // What the item takes in by drag and drop or paste; null unless it is a
    // file-system folder.
    std::unique_ptr<ShellDropTarget> dropTarget() const;

private:
    void clear();

    RCPtr<ShellFolder> folder_;
    ShellIdList relativeId_;
    mutable std::optional<ShellIdList> absoluteId_;
};

class ShellPathPrivate
{
public:
    ShellPathPrivate() = default;
    explicit ShellPathPrivate(const ShellNode& n) : node(n) {}
    ShellNode node;
    // Both empty for a path that no link file was loaded from or saved to.
    String description;
    String linkFile;
};

class ShellPath
{
public:
    // An invalid path (an empty node).
    ShellPath();
    explicit ShellPath(const ShellNode& node);
    explicit ShellPath(const ShellIdList& absoluteId);
    // Copies take a private part of their own.
    ShellPath(const ShellPath& other);
    ShellPath& operator=(const ShellPath& other);
    ~ShellPath();

    static ShellPath fromIdList(const ShellIdList& absoluteId);
    // The path of a special folder (csidl*); invalid when the system has none.
    static ShellPath specialFolder(int csidl);
    // A file-system path or file URL, as ShellNode(path) places it.
    static ShellPath fromPath(const String& text);
    // The Network folder: a folder of the root that this desktop leaves
    // empty (no items, no file-system path).
    static ShellPath networkRoot();

    // The node has a parent folder.
    bool isValid() const;
    ShellNode& node() const { return d_->node; }
    ShellIdList absoluteIdCopy() const { return d_->node.absoluteId(); }
    // The normal, editing and address-bar names.
    String displayName() const { return d_->node.displayName(shellNameNormal); }
    String editingName() const { return d_->node.displayName(shellNameForEditing); }
    String addressBarName() const { return d_->node.displayName(shellNameForAddressBar); }
    String fileSystemPath() const { return d_->node.fileSystemPath(); }
    bool isFile() const { return d_->node.isFile(); }
    bool isDesktop() const { return d_->node.isDesktop(); }
    // Equal nodes (descriptions and link files are not compared).
    bool equals(const ShellPath& other) const;

    // The path of the absolute identifier without its last item; invalid for
    // the root and for an invalid path.
    ShellPath parent() const;
    // The item of that display name in this folder; invalid when it does not
    // resolve.
    ShellPath child(const String& name) const;
    // Rebuilds the path from its own absolute identifier.
    void normalize();

    // The number of parent steps to the root (0 for the root itself).
    int getDepth() const;
    // This path and then each parent in turn, leaving out the root (and
    // stopping at an invalid parent).
    void getBreadCrumbsReversed(std::vector<ShellPath>& out) const;
    // The same crumbs, the top ancestor first and this path last.
    void getBreadCrumbs(std::vector<ShellPath>& out) const;
    // The in-folder names of the path and its ancestors below the root, the
    // top ancestor first, joined with '/'.
    String getDisplayPathAddressBar() const;

    // This path expressed below `onto`: the nearest crumb of this path whose
    // file-system path equals that of `onto` is replaced by `onto`, and the
    // crumbs below it are looked up again by name. Invalid when `onto` has no
    // file-system path, no crumb matches, or a name does not resolve.
    ShellPath rebase(const ShellPath& onto) const;

    // The most parent steps a walk takes before it gives up.
    static constexpr int kMaxDepth = 256;

    // The description and the link file of the last link load or save.
    const String& description() const { return d_->description; }
    void setDescription(const String& text) { d_->description = text; }
    const String& linkFile() const { return d_->linkFile; }

    // Writes a link file to the path's item with the description (through a
    // temporary file renamed over `file`) and remembers the file. False, and
    // nothing written, for an invalid path and for an item without a
    // file-system path (the namespace root).
    bool saveShellLink(const String& file);
    // Makes the path the target of the link file, with the link's
    // description (its first kMaxDescription characters) and the file. False,
    // and the path unchanged, when the file is no link or its target does
    // not exist.
    bool loadShellLink(const String& file);

    static constexpr std::size_t kMaxDescription = 255;

private:
    std::unique_ptr<ShellPathPrivate> d_;
};

// Where a file leads: the target path of a link file (empty when the link
// points to no local file), the final target of a symbolic link (for a
// dangling one the path it names), and any other file name unchanged.
String resolveShellLink(const String& file);

} // namespace korr
