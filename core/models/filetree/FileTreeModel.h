#pragma once
// The folder tree of the file browser: a tree model over the shell namespace
// (core/runtime/ShellPath.h) with the root as its one top-level row, showing
// the folders with their names and icons.
//
// Nothing is read until a view asks: the row count of a folder whose children
// are unknown queues the folder and answers what is known now (0 before it
// was read). The folders are read on the main thread's call queue, one folder
// per pass, the folder asked for last first, so the folder the user just
// opened comes before those scrolled past. After a folder was read, a check
// in small slices (at most kCheckNodesPerPass nodes or kCheckTimePerPass per
// pass) finds the folders without sub-folders, so that their expanders go.
// New rows reach the views as one deferred reset.
//
// The passes hold only counted references to nodes and weak references to
// the model's signals: a model destroyed meanwhile cancels them. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/TreeModel.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/foundation/ui/Icon.h"

#include <chrono>
#include <memory>
#include <vector>

class wxWindow;

namespace korr {

struct FileTreeModelData
{
    ShellNode shellNode;
    // The in-folder display name.
    String name;
    ui::Icon icon;
    ui::Icon openIcon;
    // The children have been read, or the folder is known to have none.
    bool childrenKnown = false;
    // Marks the children found again while a folder is read anew.
    bool seen = false;
};

// One column: the name, with the icon (ImageRole) and the open icon
// (SelectedImageRole).
struct FileTreeModelNodeTraits : FieldTraits<FileTreeModelData>
{
    FileTreeModelNodeTraits();
};

using FileTreeModelNode = TTreeModelValueNode<FileTreeModelData>;

class FileTreeModel;

// The load queue and the deferred reset.
class FileTreeModelPrivate : public GuardedObject
{
public:
    explicit FileTreeModelPrivate(FileTreeModel* owner);

    // Queues a folder for reading (once) and makes sure a pass is queued.
    void enqueueLoad(FileTreeModelNode* node);
    // Queues one reset of the views unless one is queued already.
    void postReset();

    FileTreeModel* model;
    std::vector<RCPtr<FileTreeModelNode>> loadQueue;
    bool loadPosted = false;
    Signal<> loadRequest;
    Signal<> resetRequest;
    bool resetPosted = false;

private:
    void onLoad();
    void onReset();
};

class FileTreeModel : public TTreeModel<FileTreeModelNode, FileTreeModelNodeTraits>
{
public:
    using Node = FileTreeModelNode;

    static constexpr int kCheckNodesPerPass = 32;
    static constexpr std::chrono::microseconds kCheckTimePerPass{2000};

    // Emitted through the call queue to run one check pass.
    Signal<> checkRequest;

    FileTreeModel();
    ~FileTreeModel() override;

    // The root's row, the tree's one top-level row.
    Node* rootNode() const { return root_.get(); }

    // 1 under the root index; for a folder whose children are unknown it
    // queues the folder and answers the children known now.
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // True for the root index, for a folder not read yet, and for a folder
    // with children.
    bool hasChildren(const ModelIndex& index) const override;
    bool canExpand(const ModelIndex&) const override { return true; }

    // The path of a row; an invalid path for the root index.
    ShellPath shellPath(const ModelIndex& index) const;
    // The deepest node already read on the way to the path, matching each
    // crumb's display name among the children; the root's row when nothing
    // below it matches, and for a path deeper than the shell walks go.
    // Reads nothing.
    Node* findNode(const ShellPath& path) const;
    // The background menu of the row's folder; when a command ran the whole
    // tree is read anew and true returned.
    bool showContextMenu(const ModelIndex& index, wxWindow* window, int x, int y);
    // Reads a folder of the tree anew, keeping what is still there (and the
    // folders below it that were read, which are read anew as well).
    void reload(Node* node);
    // Reads the whole tree anew from the root, then checks it again.
    void refreshAll();

private:
    friend class FileTreeModelPrivate;

    void loadPass();
    void checkPass();
    // Reads a folder's children (anew when `refresh`), queues a reset when
    // rows came or went and starts a check pass at the root.
    void enumerate(Node* node, const RCPtr<ShellFolder>& folder, bool refresh);
    void enumerateInto(Node* node, const RCPtr<ShellFolder>& folder, bool refresh, bool& changed);
    void startCheck(Node* from);
    // Whether the node became known to have no sub-folders.
    bool checkNode(Node* node) const;

    RCPtr<Node> root_;
    RCPtr<Node> checkCursor_;
    bool checkPosted_ = false;
    std::unique_ptr<FileTreeModelPrivate> d_;
};

} // namespace korr
