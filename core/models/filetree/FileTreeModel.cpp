/*
 * Presents the shell's folders as a tree that is read piece by piece. When a view asks for the
 * rows of an unread node, the node is queued, and a signal posted to the main thread later reads
 * one folder and reports the change as a reset. A second posted signal walks the tree in short
 * passes to find folders without subfolders, so that they stop being shown as expandable.
 * childrenKnown links the two: until it is set, a node claims to have children. Each kind of
 * signal has a flag that keeps it from being posted twice.
 */
#include "core/models/filetree/FileTreeModel.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/BusyCursor.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/shell/ShellMenu.h"

#include <algorithm>
#include <unordered_map>

namespace korr {
namespace {

// Shown in the tree: folders, and what holds folders.
constexpr std::uint32_t kTreeItem = shellAttrFolder | shellAttrFileSysAncestor;

} // namespace

FileTreeModelNodeTraits::FileTreeModelNodeTraits()
{
    Field& name = addField(translate("Name"));
    // A name's bytes that are no UTF-8 are shown as U+FFFD; the node keeps them.
    name.displayTextFunction = [](const FileTreeModelData& d) { return displayPathText(d.name); };
    name.dataFunctions[ImageRole] = [](const FileTreeModelData& d) { return Variant(d.icon); };
    name.dataFunctions[SelectedImageRole] = [](const FileTreeModelData& d) {
        return Variant(d.openIcon);
    };
    name.showsIcon = true;
}

// ---- FileTreeModelPrivate ----------------------------------------------------

FileTreeModelPrivate::FileTreeModelPrivate(FileTreeModel* owner) : model(owner)
{
    loadRequest.connect(this, &FileTreeModelPrivate::onLoad);
    resetRequest.connect(this, &FileTreeModelPrivate::onReset);
}

// Views ask for row counts again and again, so a node that is already waiting is not queued twice.
// The queue holds a counted reference, which keeps the node alive even if it leaves the tree
// meanwhile.
void FileTreeModelPrivate::enqueueLoad(FileTreeModelNode* node)
{
    const bool queued = std::any_of(loadQueue.begin(), loadQueue.end(),
                                    [node](const auto& n) { return n.get() == node; });
    if (!queued)
        loadQueue.emplace_back(node);
    if (!loadPosted) {
        loadPosted = true;
        postSignalToMainThread(loadRequest);
    }
}

// Changes made before the signal is handled share one reset.
void FileTreeModelPrivate::postReset()
{
    if (resetPosted)
        return;
    resetPosted = true;
    postSignalToMainThread(resetRequest);
}

void FileTreeModelPrivate::onLoad()
{
    model->loadPass();
}

void FileTreeModelPrivate::onReset()
{
    // Cleared before the signal goes out, so that a slot which changes the tree can post the next
    // reset. Nothing follows emitReset, since a slot may destroy the model.
    resetPosted = false;
    model->emitReset();
}

// ---- FileTreeModel -----------------------------------------------------------

FileTreeModel::FileTreeModel() : d_(std::make_unique<FileTreeModelPrivate>(this))
{
    FileTreeModelData desktop;
    desktop.shellNode.setDesktop();
    desktop.name = desktop.shellNode.displayName(shellNameInFolder);
    const ShellIdList& id = desktop.shellNode.absoluteId();
    desktop.icon = ShellNode::icon(id, shellIconSmall);
    desktop.openIcon = ShellNode::icon(id, shellIconSmall | shellIconOpen);
    // The desktop is the single child of the hidden top node and the start of the searches,
    // reloads and checks below.
    root_ = RCPtr<Node>(new Node(std::move(desktop)));
    topNode()->insertChild(0, root_);
    checkRequest.connect(this, &FileTreeModel::checkPass);
}

FileTreeModel::~FileTreeModel() = default;

int FileTreeModel::rowCount(const ModelIndex& parent) const
{
    if (parent.isRoot())
        return topNode()->childCount();
    Node* n = rowNode(parent);
    if (!n)
        return 0;
    // The count returned now is that of the children known so far; the others appear with the
    // reset after the load.
    if (!n->value.childrenKnown)
        d_->enqueueLoad(n);
    return n->childCount();
}

// An unread node counts as having children, so that a view lets the user open it and thereby asks
// for its rows.
bool FileTreeModel::hasChildren(const ModelIndex& index) const
{
    if (index.isRoot())
        return true;
    const Node* n = rowNode(index);
    return n && (!n->value.childrenKnown || n->hasChildren());
}

ShellPath FileTreeModel::shellPath(const ModelIndex& index) const
{
    const Node* n = rowNode(index);
    return n ? ShellPath(n->value.shellNode) : ShellPath();
}

// Walks down from the desktop through nodes that are already loaded and reads nothing itself.
// Returns the deepest node reached, not null: for the crumbs A, B, C with nothing loaded below A,
// it returns A.
FileTreeModel::Node* FileTreeModel::findNode(const ShellPath& path) const
{
    std::vector<ShellPath> crumbs;
    try {
        path.getBreadCrumbs(crumbs);
    } catch (const ShellException&) {
        // Its top crumbs are beyond the walk: there is no way down to it.
        return root_.get();
    }
    Node* n = root_.get();
    for (const ShellPath& crumb : crumbs) {
        if (!n->hasChildren())
            break;
        const String name = crumb.displayName();
        const auto& children = n->children();
        auto it = std::find_if(children.begin(), children.end(),
                               [&](const RCPtr<Node>& c) { return c->value.name == name; });
        if (it == children.end())
            break;
        n = it->get();
    }
    return n;
}

bool FileTreeModel::showContextMenu(const ModelIndex& index, wxWindow* window, int x, int y)
{
    const Node* n = rowNode(index);
    if (!n)
        return false;
    // The menu may run long enough for the tree to change; the node's item is copied.
    const ShellNode folder = n->value.shellNode;
    // Becomes null if the model is destroyed while the menu is open. It is tested before any
    // member is used again.
    GuardedPtr<FileTreeModel> self(this);
    if (!showBackgroundMenu(window, folder, x, y) || !self)
        return false;
    refreshAll();
    return true;
}

void FileTreeModel::reload(Node* node)
{
    // A node that has left the tree is passed over, and so is the top node, which stands for no
    // folder.
    if (!node || !node->isWithin(topNode()) || node == topNode())
        return;
    RCPtr<Node> keep(node);
    RCPtr<ShellFolder> folder = node->value.shellNode.bindFolder();
    if (folder)
        enumerate(node, folder, true);
}

void FileTreeModel::refreshAll()
{
    // Drops the position of the running check; enumerate sets it to the desktop again. If the
    // desktop cannot be opened it stays empty, and a pass still pending returns at once.
    checkCursor_.reset();
    reload(root_.get());
}

void FileTreeModel::loadPass()
{
    // Cleared first, so that a request made while this pass runs can post the next one.
    d_->loadPosted = false;
    // The folder asked for last goes first. Folders that have been read (or
    // have left the tree) since they were queued are passed over.
    while (!d_->loadQueue.empty()) {
        // Taken out of the queue before the folder is read, so that requests added meanwhile do
        // not disturb it. The counted reference keeps the node alive.
        RCPtr<Node> n = std::move(d_->loadQueue.back());
        d_->loadQueue.pop_back();
        if (n->value.childrenKnown || !n->isWithin(topNode()))
            continue;
        RCPtr<ShellFolder> folder = n->value.shellNode.bindFolder();
        if (folder) {
            enumerate(n.get(), folder, false);
        } else {
            // A folder that cannot be opened shows no children.
            n->value.childrenKnown = true;
            d_->postReset();
        }
        // One folder per pass. The rest wait for another signal, which lets the main thread handle
        // other messages in between.
        break;
    }
    if (!d_->loadQueue.empty() && !d_->loadPosted) {
        d_->loadPosted = true;
        postSignalToMainThread(d_->loadRequest);
    }
}

void FileTreeModel::enumerate(Node* node, const RCPtr<ShellFolder>& folder, bool refresh)
{
    const ui::BusyCursor busy;
    bool changed = false;
    // The recursion collects its changes in one flag, so refreshing a whole branch posts a single
    // reset.
    enumerateInto(node, folder, refresh, changed);
    if (changed)
        d_->postReset();
    startCheck(root_.get());
}

void FileTreeModel::enumerateInto(Node* node, const RCPtr<ShellFolder>& folder, bool refresh,
                                  bool& changed)
{
    std::vector<ShellIdList> items;
    if (!folder->enumerate(shellEnumFolders, items))
        items.clear();

    // Children by the last item of their id, to match them with the new listing. Plain pointers
    // are enough, as this node's children are not removed until the listing has been worked
    // through.
    std::unordered_map<std::string, Node*> existing;
    if (refresh) {
        for (const RCPtr<Node>& child : node->children()) {
            child->value.seen = false;
            existing.emplace(child->value.shellNode.relativeId().lastItem(), child.get());
        }
    }

    for (const ShellIdList& item : items) {
        // Goes in as the attributes asked for and comes back as those the item has. Both bits must
        // still be set, so a folder without the ancestor attribute is left out.
        std::uint32_t mask = kTreeItem;
        if (folder->attributesOf(item, mask) != shellOk || mask != kTreeItem)
            continue;
        FileTreeModelData data;
        if (!folder->displayNameOf(item, shellNameInFolder, data.name))
            break;
        data.shellNode = ShellNode(folder, item);
        const ShellIdList& id = data.shellNode.absoluteId();
        data.icon = ShellNode::icon(id, shellIconSmall);
        data.openIcon = ShellNode::icon(id, shellIconSmall | shellIconOpen);

        auto found = refresh ? existing.find(item.lastItem()) : existing.end();
        if (found == existing.end()) {
            data.seen = true;
            node->insertChild(-1, RCPtr<Node>(new Node(std::move(data))));
            changed = true;
            continue;
        }
        Node* child = found->second;
        // Carried over before the whole value is replaced; otherwise the child would count as
        // unread although its children are in place.
        data.childrenKnown = child->value.childrenKnown;
        data.seen = true;
        child->value = std::move(data);
        // Descends only into folders that were read before, so a refresh does not load unopened
        // branches.
        if (child->value.childrenKnown)
            if (RCPtr<ShellFolder> sub = folder->bindToFolder(item))
                enumerateInto(child, sub, true, changed);
    }
    node->value.childrenKnown = true;

    if (refresh) {
        // Runs from the last row to the first, because taking a child out moves the rows after it:
        // removing row 2 leaves rows 0 and 1, still to be visited, where they were.
        for (int row = node->childCount(); row-- > 0;) {
            if (!node->child(row)->value.seen) {
                node->takeChild(row);
                changed = true;
            }
        }
    }
}

// Moves the position even when a signal is already pending; that pass then starts from the new
// place.
void FileTreeModel::startCheck(Node* from)
{
    checkCursor_ = from;
    if (checkPosted_)
        return;
    checkPosted_ = true;
    postSignalToMainThread(checkRequest);
}

// Returns true if it has just established that the node has no children to show. In any doubt it
// returns false and leaves the node unread, so it stays expandable.
bool FileTreeModel::checkNode(Node* node) const
{
    FileTreeModelData& v = node->value;
    if (v.childrenKnown)
        return false;
    RCPtr<ShellFolder> folder = v.shellNode.bindFolder();
    if (!folder)
        return false;
    std::uint32_t mask = shellAttrFileSysAncestor;
    if (v.shellNode.attributes(mask) != shellOk || !(mask & shellAttrFileSysAncestor))
        return false;
    mask = shellAttrHasSubfolder | shellAttrFileSystem | shellAttrFileSysAncestor;
    if (v.shellNode.attributes(mask) != shellOk)
        return false;
    if (!(mask & shellAttrHasSubfolder)) {
        v.childrenKnown = true;
        return true;
    }
    if (!(mask & shellAttrFileSystem))
        return false;
    if (!(mask & shellAttrFileSysAncestor)) {
        v.childrenKnown = true;
        return true;
    }
    // Reading a folder to be sure is cheap only on a local disk.
    const String path = v.shellNode.fileSystemPath();
    if (driveType(path) != driveFixed || isUncPath(path))
        return false;
    std::vector<ShellIdList> items;
    if (!folder->enumerate(shellEnumFolders, items))
        return false;
    // The same test as in enumerateInto, so a node settled here is one that a load would also
    // leave empty. One matching folder ends the search.
    for (const ShellIdList& item : items) {
        std::uint32_t m = kTreeItem;
        if (folder->attributesOf(item, m) == shellOk && m == kTreeItem)
            return false;
    }
    v.childrenKnown = true;
    return true;
}

void FileTreeModel::checkPass()
{
    checkPosted_ = false;
    Node* n = checkCursor_.get();
    if (!n)
        return;
    // A cursor whose node has left the tree starts over at the root.
    if (!n->isWithin(topNode()))
        n = root_.get();
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    // A pass is limited by count and by time. The clock is not consulted before the first node, so
    // every pass with a node to check moves on by at least one.
    for (int count = 0; n && count < kCheckNodesPerPass; ++count) {
        if (count > 0 && std::chrono::steady_clock::now() - start >= kCheckTimePerPass)
            break;
        // checkNode stands first because || would skip the call once changed is true.
        changed = checkNode(n) || changed;
        n = static_cast<Node*>(n->next(topNode()));
    }
    // Null at the end of the tree, which ends the walk until the next startCheck.
    checkCursor_ = n;
    if (n)
        startCheck(n);
    // Last: a slot of the reset may destroy the model.
    if (changed)
        emitReset();
}

} // namespace korr
