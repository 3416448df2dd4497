/*
 * Implements the nodes and paths that address items of the shell namespace, and the following of
 * link files and symbolic links. A node pairs a bound folder with an identifier list relative to
 * it, and passes questions about attributes, names and file paths to that folder. Its absolute
 * list is cached, so whatever changes the folder or the relative list must replace or reset the
 * cache too. Paths wrap a node and climb by dropping the last item of the absolute list, and each
 * upward walk counts its steps against kMaxDepth. Failures show as empty nodes and invalid paths,
 * so results can be chained and checked at the end.
 */
#include "core/runtime/shell/ShellPath.h"

#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellDropTarget.h"
#include "core/runtime/shell/ShellLink.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace korr {
namespace {

// Adds nothing to its base. The single instance only identifies where an icon's name belongs; no
// image is loaded here.
class ThemeIconSource : public ui::IconSource
{};

// The location key of a special folder; null when there is none.
const char* specialFolderKey(int csidl)
{
    // csidlDesktop is not among the cases because locateSpecialFolder handles the root before
    // asking for a key.
    switch (csidl) {
    case csidlPersonal:
        return "documents";
    case csidlMyMusic:
        return "music";
    case csidlMyVideo:
        return "videos";
    case csidlDesktopDirectory:
        return "desktop";
    case csidlDrives:
        return "filesystem";
    case csidlNetwork:
        return kNetworkFolderKey;
    case csidlMyPictures:
        return "pictures";
    case csidlProfile:
        return "home";
    default:
        return nullptr;
    }
}

} // namespace

// Created on the first call and kept, so all icons made by ShellNode::icon refer to the same
// source object.
const std::shared_ptr<ui::IconSource>& shellIconSource()
{
    static const std::shared_ptr<ui::IconSource> source = std::make_shared<ThemeIconSource>();
    return source;
}

// ---- ShellNode ---------------------------------------------------------------

ShellNode::ShellNode() = default;
ShellNode::ShellNode(const ShellNode& other) = default;
ShellNode& ShellNode::operator=(const ShellNode& other) = default;
ShellNode::~ShellNode() = default;

// An early return leaves the members empty, which is how a failed lookup shows. The absolute list
// is left unset and worked out when first asked for.
ShellNode::ShellNode(const ShellNode& parent, const String& displayName)
{
    RCPtr<ShellFolder> folder = parent.bindFolder();
    ShellIdList relative;
    if (!folder || !folder->parseDisplayName(displayName, relative))
        return;
    folder_ = folder;
    relativeId_ = relative;
}

// The path is parsed from the root, so the relative list is also the absolute one and the cache
// can be filled at once. That list may hold several items, a case displayName has to handle.
ShellNode::ShellNode(const String& path)
{
    RCPtr<ShellFolder> root = ShellFolder::root();
    ShellIdList relative;
    if (!root->parseDisplayName(normalisePath(path), relative))
        return;
    folder_ = root;
    relativeId_ = relative;
    absoluteId_ = relative;
}

// Takes the list as it is, without asking the folder whether such an item exists.
ShellNode::ShellNode(const RCPtr<ShellFolder>& folder, const ShellIdList& relative)
{
    if (!folder)
        return;
    folder_ = folder;
    relativeId_ = relative;
}

ShellNode::ShellNode(const ShellIdList& absoluteId)
{
    setAbsolute(absoluteId);
}

void ShellNode::clear()
{
    folder_.reset();
    relativeId_ = ShellIdList();
    // The cached list must go as well, or absoluteId() would keep answering for the former item.
    absoluteId_.reset();
}

// For a list a, b, c this binds the folder a, b and keeps c. Only the parent is resolved here:
// success does not show that the last item exists, which attributes() has to tell.
bool ShellNode::setAbsolute(const ShellIdList& idList)
{
    if (idList.isEmpty())
        return setDesktop();
    RCPtr<ShellFolder> parent = ShellFolder::root()->bindToFolder(idList.parentList());
    if (!parent) {
        clear();
        return false;
    }
    folder_ = parent;
    relativeId_ = idList.lastItemList();
    absoluteId_ = idList;
    return true;
}

// The root is a bound folder with empty lists, whereas an empty node has no folder at all.
bool ShellNode::setDesktop()
{
    folder_ = ShellFolder::root();
    relativeId_ = ShellIdList();
    absoluteId_ = ShellIdList();
    return true;
}

bool ShellNode::locateSpecialFolder(int csidl)
{
    if (csidl == csidlDesktop)
        return setDesktop();
    const char* key = specialFolderKey(csidl);
    std::uint32_t mask = shellAttrFolder;
    // setAbsolute binds only the parent, here the root, so the attributes call is what shows that
    // the location resolves and is a folder.
    if (key && setAbsolute(ShellIdList::fromItem(key)) && attributes(mask) == shellOk &&
        (mask & shellAttrFolder))
        return true;
    clear();
    return false;
}

// Computed once and kept in a mutable member. The reference holds only until the node is next
// changed.
const ShellIdList& ShellNode::absoluteId() const
{
    if (!absoluteId_)
        absoluteId_ = folder_ ? folder_->location() + relativeId_ : ShellIdList();
    return *absoluteId_;
}

// For an empty node the mask is left as passed in, so callers must test the result before they
// trust the bits.
std::int32_t ShellNode::attributes(std::uint32_t& mask) const
{
    if (isEmpty())
        return shellNoResult;
    return folder_->attributesOf(relativeId_, mask);
}

RCPtr<ShellFolder> ShellNode::bindFolder() const
{
    if (isEmpty())
        return {};
    return folder_->bindToFolder(relativeId_);
}

String ShellNode::displayName(unsigned flags) const
{
    if (isEmpty())
        return String();
    String name;
    // The bound folder names itself or an item directly below it. A deeper list such as a, b is
    // first rebound to folder a with item b, and the name stays empty if that fails. Parsing names
    // are asked of the original folder at any depth.
    if (relativeId_.itemCount() < 2 || (flags & shellNameForParsing)) {
        folder_->displayNameOf(relativeId_, flags, name);
        return name;
    }
    ShellNode own;
    if (own.setAbsolute(absoluteId()))
        own.folder_->displayNameOf(own.relativeId_, flags, name);
    return name;
}

String ShellNode::fileSystemPath() const
{
    std::uint32_t mask = shellAttrFileSystem;
    if (attributes(mask) != shellOk || !(mask & shellAttrFileSystem))
        return String();
    return folder_->itemPath(relativeId_);
}

// The folder bit is asked for only to see it cleared: a file leaves just the file-system bit, a
// folder leaves both.
bool ShellNode::isFile() const
{
    std::uint32_t mask = shellAttrFileSystem | shellAttrFolder;
    return attributes(mask) == shellOk && mask == shellAttrFileSystem;
}

std::unique_ptr<ShellDropTarget> ShellNode::dropTarget() const
{
    std::uint32_t mask = shellAttrFolder | shellAttrFileSystem;
    if (attributes(mask) != shellOk || mask != (shellAttrFolder | shellAttrFileSystem))
        return nullptr;
    String path = folder_->itemPath(relativeId_);
    if (path.empty())
        return nullptr;
    return std::make_unique<ShellDropTarget>(std::move(path));
}

// Absolute lists are compared because the same item can be reached through different folders, with
// different relative lists.
int ShellNode::compare(const ShellNode& other) const
{
    if (isEmpty() || other.isEmpty())
        return isEmpty() == other.isEmpty() ? 0 : isEmpty() ? -1 : 1;
    return ShellFolder::root()->compareIds(absoluteId(), other.absoluteId());
}

bool ShellNode::isDesktop() const
{
    // An empty node also has an empty absolute list, so it must be ruled out first.
    return !isEmpty() && absoluteId().isEmpty();
}

String ShellNode::typeName(const ShellIdList& absoluteId)
{
    const ShellNode node(absoluteId);
    std::uint32_t mask = shellAttrFolder | shellAttrFileSystem;
    if (node.attributes(mask) != shellOk)
        return String();
    // Tested before the extension, so a folder with a dot in its name is still a folder.
    if (mask & shellAttrFolder)
        return translate("Folder");
    const String extension = extensionText(node.displayName(shellNameForEditing));
    if (extension.empty())
        return translate("File");
    return String(translate("%1 File")).arg(extension.Upper());
}

ui::Icon ShellNode::icon(const ShellIdList& absoluteId, unsigned flags)
{
    const ShellNode node(absoluteId);
    std::uint32_t mask = shellAttrFolder;
    if (node.attributes(mask) != shellOk)
        return ui::Icon();
    String name;
    ShellLocation location;
    // The special cases come before the folder test, which would otherwise give a folder among
    // them the plain folder icon. shellIconOpen therefore affects ordinary folders only.
    if (node.isDesktop())
        name = "computer";
    else if (absoluteId == ShellIdList::fromItem(kNetworkFolderKey))
        name = "network-workgroup";
    else if (absoluteId.itemCount() == 1 && findShellLocation(absoluteId.lastItem(), location))
        name = location.iconName;
    else if (mask & shellAttrFolder)
        name = (flags & shellIconOpen) ? "folder-open" : "folder";
    else
        name = "text-x-generic";
    return ui::Icon(shellIconSource(), name);
}

// ---- ShellPath ---------------------------------------------------------------

ShellPath::ShellPath() : d_(new ShellPathPrivate) {}

ShellPath::ShellPath(const ShellNode& node) : d_(new ShellPathPrivate(node)) {}

ShellPath::ShellPath(const ShellIdList& absoluteId) : d_(new ShellPathPrivate)
{
    d_->node.setAbsolute(absoluteId);
}

ShellPath::ShellPath(const ShellPath& other) : d_(new ShellPathPrivate(*other.d_)) {}

ShellPath& ShellPath::operator=(const ShellPath& other)
{
    // Assigns into the existing private part, so a reference obtained from node() before the
    // assignment still refers to this path's node.
    if (this != &other)
        *d_ = *other.d_;
    return *this;
}

ShellPath::~ShellPath() = default;

ShellPath ShellPath::fromIdList(const ShellIdList& absoluteId)
{
    return ShellPath(absoluteId);
}

ShellPath ShellPath::specialFolder(int csidl)
{
    ShellNode node;
    // The result needs no check: on failure the node is empty and the path made from it is
    // invalid.
    node.locateSpecialFolder(csidl);
    return ShellPath(node);
}

ShellPath ShellPath::fromPath(const String& text)
{
    return ShellPath(ShellNode(text));
}

ShellPath ShellPath::networkRoot()
{
    return specialFolder(csidlNetwork);
}

bool ShellPath::isValid() const
{
    return !d_->node.isEmpty();
}

bool ShellPath::equals(const ShellPath& other) const
{
    return this == &other || d_->node.equals(other.d_->node);
}

ShellPath ShellPath::parent() const
{
    if (!isValid())
        return ShellPath();
    ShellIdList id = absoluteIdCopy();
    // For a, b this leaves a; for a alone it leaves the empty list, which is the root. The root's
    // own list has nothing to remove, so its parent is invalid.
    if (!id.removeLast())
        return ShellPath();
    return ShellPath(id);
}

ShellPath ShellPath::child(const String& name) const
{
    return ShellPath(ShellNode(d_->node, name));
}

void ShellPath::normalize()
{
    // Passes a copy, because setAbsolute overwrites the member that absoluteId() refers to.
    // Afterwards the folder is the item's direct parent; if that no longer resolves, the path
    // becomes invalid.
    if (isValid())
        d_->node.setAbsolute(absoluteIdCopy());
}

int ShellPath::getDepth() const
{
    int depth = 0;
    for (ShellPath p = *this; p.isValid() && !p.isDesktop(); p = p.parent()) {
        // Tested before counting, so a path of exactly 256 levels still gets its depth and one of
        // 257 throws.
        if (depth == kMaxDepth)
            throw ShellException("ShellPath::getDepth");
        ++depth;
    }
    return depth;
}

// Appends to `out` without clearing it. If the walk throws, the crumbs added so far stay there.
void ShellPath::getBreadCrumbsReversed(std::vector<ShellPath>& out) const
{
    int steps = 0;
    for (ShellPath p = *this; p.isValid() && !p.isDesktop(); p = p.parent()) {
        if (steps++ == kMaxDepth)
            throw ShellException("ShellPath::getBreadCrumbsReversed");
        out.push_back(p);
    }
}

void ShellPath::getBreadCrumbs(std::vector<ShellPath>& out) const
{
    // Collected apart first, so `out` is untouched when the walk throws.
    std::vector<ShellPath> crumbs;
    getBreadCrumbsReversed(crumbs);
    out.insert(out.end(), crumbs.rbegin(), crumbs.rend());
}

String ShellPath::getDisplayPathAddressBar() const
{
    String text = d_->node.displayName(shellNameInFolder);
    // Starts at 1 because the path's own name is already in the text, which keeps the limit at the
    // same 256 levels as the other walks.
    int steps = 1;
    for (ShellPath p = parent(); p.isValid() && !p.isDesktop(); p = p.parent(), ++steps) {
        if (steps == kMaxDepth)
            throw ShellException("ShellPath::getDisplayPathAddressBar");
        text = p.node().displayName(shellNameInFolder) + "/" + text;
    }
    return text;
}

ShellPath ShellPath::rebase(const ShellPath& onto) const
{
    const String target = onto.fileSystemPath();
    if (target.empty())
        return ShellPath();
    std::vector<ShellPath> crumbs;
    getBreadCrumbsReversed(crumbs);
    // Runs from this path upwards, so the nearest match wins. Crumbs without a file-system path
    // never match, as `target` is not empty here.
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        if (crumbs[i].fileSystemPath() != target)
            continue;
        // crumbs[i - 1] is the child of the matching crumb, crumbs[0] this path.
        ShellPath result = onto;
        // With crumbs a.txt, work, docs and a match on docs, i is 2 and the loop looks up work and
        // then a.txt below `onto`. A match at i = 0 skips the loop and gives `onto` itself.
        for (std::size_t k = i; k-- > 0;) {
            result = result.child(crumbs[k].displayName());
            if (!result.isValid())
                return ShellPath();
        }
        return result;
    }
    return ShellPath();
}

bool ShellPath::saveShellLink(const String& file)
{
    if (!isValid())
        return false;
    const String target = fileSystemPath();
    if (target.empty())
        return false;
    ShellLinkFile link;
    link.name = displayName();
    link.description = d_->description;
    link.url = fileUrlOfPath(target);
    if (!writeShellLinkFile(file, link))
        return false;
    // Remembered only after the write succeeded, so a failed save keeps the former link file.
    d_->linkFile = file;
    return true;
}

bool ShellPath::loadShellLink(const String& file)
{
    ShellLinkFile link;
    if (!readShellLinkFile(file, link))
        return false;
    const String target = link.targetPath();
    if (target.empty())
        return false;
    // Built apart from the path; the three members change only after every check has passed.
    ShellNode node(target);
    if (node.isEmpty())
        return false;
    d_->node = node;
    d_->description = link.description.Left(kMaxDescription);
    d_->linkFile = file;
    return true;
}

String resolveShellLink(const String& file)
{
    ShellLinkFile link;
    // A link file settles the answer even when its URL is not local, so the result is then empty
    // and not the link's own name.
    if (readShellLinkFile(file, link))
        return link.targetPath();
    namespace fs = std::filesystem;
    const fs::path path = native_path::toPath(file);
    std::error_code ec;
    // Also false when the file cannot be examined, so a missing file comes back unchanged.
    if (!fs::is_symlink(path, ec))
        return file;
    // Follows the whole chain of links, and fails when the final target does not exist.
    const fs::path target = fs::canonical(path, ec);
    if (!ec)
        return native_path::fromPath(target);
    // A dangling link: the path it names, taken from the link's folder.
    const fs::path named = fs::read_symlink(path, ec);
    if (ec)
        return file;
    // A relative name counts from the link's folder: /home/u/link naming ../x gives /home/x. An
    // absolute name replaces the folder when joined. Only this one link is followed.
    return native_path::fromPath((path.parent_path() / named).lexically_normal());
}

} // namespace korr
