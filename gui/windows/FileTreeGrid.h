#pragma once
// The file browser's folder tree: a tree grid over a FileTreeModel (the
// shell's folders, read as the tree opens them) whose one column is as wide
// as its widest shown row, or the window.
//
// selectPath reaches a folder however deep it lies under folders not read
// yet: each change of the model selects the deepest folder read so far on
// the way and expands it, so the tree opens one level per change until the
// folder itself is selected (and expanded only when asked). After every
// later change (a refresh, a folder read elsewhere in the tree) the current
// folder, when shown, is selected again by its path, so the selection stays
// on the same folder while rows come and go above it (a folder inside a
// folded branch is not revealed); when the folder itself has gone, its
// deepest remaining ancestor becomes the current folder.
//
// The user's selection makes the current folder (pathChanged, then pathText
// with its file-system path); a selection made by code reports nothing of
// its own. Drags and drops go as in the file list (FileDragDrop.h): the
// selected folder drags out as a file, and files dropped onto a row move
// into that folder, checked path by path; a drop onto no row does nothing.
// While files are dragged over the tree, the row a drop would go to is
// highlighted until the drag leaves or drops.
//
// Showing a row (a folder selected by code or by the keys) scrolls the tree
// up and down only and keeps it at its left edge, so that the labels start
// whole however wide the deepest row makes the column; it moves sideways
// only for a row whose label would start beyond the right edge, and then
// just far enough to show the start of that label.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/grids/AbstractTreeGrid.h"

#include <vector>

namespace korr {
class FileTreeModel;
}

namespace korr::gui::wx {

class FileTreeGrid : public AbstractTreeGrid
{
public:
    explicit FileTreeGrid(wxWindow* parent);
    ~FileTreeGrid() override;

    // The current folder's file-system path (empty for folders without one).
    Signal<String> pathText;
    Signal<ShellPath> pathChanged;

    FileTreeModel* treeModel() const { return model_.get(); }

    // Makes `path` the current folder and selects it once the tree has read
    // its way there; `expand` opens the folder itself as well.
    void selectPath(const ShellPath& path, bool expand);
    // The parent of the current folder, with the same expand choice.
    void goUp();
    // Reads the whole tree anew.
    void refresh();
    const ShellPath& currentPath() const { return currentPath_; }
    String currentPathText() const { return currentPath_.fileSystemPath(); }
    // The folder of the first selected row; invalid when none.
    ShellPath selectedPath() const;
    // Its index in the tree model; invalid when none.
    ModelIndex firstSelectedFolder() const;
    // A selectPath still waiting for the tree to read its way.
    bool selectionPending() const { return pendingSelection_; }

    // Drops files onto a shown row; true when they were moved.
    bool dropFiles(const std::vector<String>& files, int row);
    // What the drop target of the cells forwards, in the cells' window's
    // coordinates (see FileListGrid).
    void dragOverAt(int x, int y);
    void dragLeft();
    bool dropFilesAt(int x, int y, const std::vector<String>& files);
    int dropHighlightRow() const;

    // The file-system paths of the selected folders that have one.
    std::vector<String> selectedFilePaths() const;

    void autosizeColumn();

    // Vertically as the grid does; sideways as described above.
    void scrollToIndex(const ModelIndex& index) override;

private:
    void onSelectionChanged(const ModelSelection& selection);
    void onTreeChanged();
    void applyPendingSelection();
    // Selects the current folder's row again after a change of the tree.
    void keepSelection();
    // Shows and selects a row of the model.
    void selectModelIndex(const ModelIndex& index);
    void expandModelIndex(const ModelIndex& index);
    void emitPathChanged();
    void onDragStarted(GridCellEvent& event);

    RCPtr<FileTreeModel> model_;
    ShellPath currentPath_;
    bool updateGuard_ = false;
    bool pendingSelection_ = false;
    bool expandOnSelect_ = false;
    bool applying_ = false;
};

} // namespace korr::gui::wx
