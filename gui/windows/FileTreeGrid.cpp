#include "gui/windows/FileTreeGrid.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/filetree/FileTreeModel.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/files/Files.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/windows/FileDragDrop.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

} // namespace

FileTreeGrid::FileTreeGrid(wxWindow* parent)
    : AbstractTreeGrid(parent, wxVSCROLL | wxHSCROLL), model_(new FileTreeModel)
{
    setSelectionUnit(1);
    setModel(model_.get());
    selectionChanged.connect(this, &FileTreeGrid::onSelectionChanged);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        autosizeColumn();
    });
    expandedChanged.connect(this, [this](const ModelIndex&, bool) { autosizeColumn(); });
    // After the tree proxy and the grid have taken the change.
    model_->changed.connect(this, [this](const ModelSelection&, const Model*) { onTreeChanged(); });
    viewport()->SetDropTarget(new GridFileDropTarget<FileTreeGrid>(this));
    dragStarted.connect(this, &FileTreeGrid::onDragStarted);
    contextMenuRequestedAt.connect(this, [this](ModelIndex, wxPoint screen) {
        const ModelIndex folder = firstSelectedFolder();
        if (folder.isValid())
            model_->showContextMenu(folder, this, screen.x, screen.y);
    });
    autosizeColumn();
}

FileTreeGrid::~FileTreeGrid()
{
    // A grid going away reports nothing: its selection goes with the model.
    updateGuard_ = true;
    applying_ = true;
    selectionChanged.disconnect(this);
    expandedChanged.disconnect(this);
    dragStarted.disconnect(this);
    contextMenuRequestedAt.disconnect(this);
    model_->changed.disconnect(this);
    viewport()->SetDropTarget(nullptr);
    detachModel();
}

ModelIndex FileTreeGrid::firstSelectedFolder() const
{
    // The selection holds whole rows of the flattened tree; the model's
    // index is that of the row's first cell.
    const ModelSelection& shown = AbstractModelGrid::selection();
    Model* view = model();
    if (shown.isEmpty() || !view)
        return ModelIndex();
    return view->mapToRoot(view->index(shown.first().row(), 0));
}

ShellPath FileTreeGrid::selectedPath() const
{
    return model_->shellPath(firstSelectedFolder());
}

void FileTreeGrid::onSelectionChanged(const ModelSelection&)
{
    // Rows that go with a change of the tree take the selection with them (a
    // last row gone leaves none): that is not the user's choice, and the
    // change's own handler settles the current folder (keepSelection).
    if (updateGuard_ || model_->emitDepth() > 0)
        return;
    pendingSelection_ = false;
    const ShellPath path = selectedPath();
    if (path.equals(currentPath_))
        return;
    currentPath_ = path;
    emitPathChanged();
}

void FileTreeGrid::emitPathChanged()
{
    const ShellPath path = currentPath_;
    GuardedPtr<FileTreeGrid> self(this);
    pathChanged.emit(path);
    if (self)
        pathText.emit(path.fileSystemPath());
}

void FileTreeGrid::selectPath(const ShellPath& path, bool expand)
{
    pendingSelection_ = true;
    expandOnSelect_ = expand;
    currentPath_ = path;
    GuardedPtr<FileTreeGrid> self(this);
    emitPathChanged();
    if (self)
        applyPendingSelection();
}

void FileTreeGrid::goUp()
{
    const ShellPath parent = currentPath_.parent();
    if (!parent.isValid())
        return;
    FlagScope guard(updateGuard_);
    selectPath(parent, expandOnSelect_);
}

void FileTreeGrid::refresh()
{
    model_->refreshAll();
}

void FileTreeGrid::onTreeChanged()
{
    GuardedPtr<FileTreeGrid> self(this);
    if (pendingSelection_)
        applyPendingSelection();
    else
        keepSelection();
    if (self)
        autosizeColumn();
}

void FileTreeGrid::selectModelIndex(const ModelIndex& index)
{
    tree().ensureVisible(index);
    ModelSelection selection(index);
    selection.setAnchorAndCurrent(index, index);
    setRootSelection(selection);
    scrollToRootIndex(index);
}

void FileTreeGrid::expandModelIndex(const ModelIndex& index)
{
    if (!isExpandedRoot(index))
        setExpandedRoot(index, true);
}

void FileTreeGrid::applyPendingSelection()
{
    if (!pendingSelection_ || applying_ || !currentPath_.isValid())
        return;
    FlagScope applying(applying_);
    FlagScope guard(updateGuard_);
    FileTreeModel::Node* node = model_->findNode(currentPath_);
    if (!node)
        return;
    const ModelIndex index = model_->indexOf(node);
    selectModelIndex(index);
    if (model_->shellPath(index).equals(currentPath_)) {
        pendingSelection_ = false;
        if (expandOnSelect_)
            expandModelIndex(index);
    } else {
        // Expanding makes the model read the folder; its change comes back
        // here for the next level.
        expandModelIndex(index);
    }
}

void FileTreeGrid::keepSelection()
{
    if (applying_ || !currentPath_.isValid())
        return;
    FileTreeModel::Node* node = model_->findNode(currentPath_);
    if (!node)
        return;
    const ModelIndex index = model_->indexOf(node);
    const ShellPath found = model_->shellPath(index);
    const bool same = found.equals(currentPath_);
    const ModelIndex selected = firstSelectedFolder();
    if (same && selected.isValid() && model_->node(selected) == node &&
        AbstractModelGrid::selection().count() == 1)
        return;
    // A folder the user folded away stays folded: it is not revealed.
    if (tree().mapFromRoot(index).isValid()) {
        FlagScope applyingScope(applying_);
        FlagScope guard(updateGuard_);
        selectModelIndex(index);
    }
    if (!same) {
        // The folder has gone: its nearest remaining ancestor is current.
        currentPath_ = found;
        emitPathChanged();
    }
}

bool FileTreeGrid::dropFiles(const std::vector<String>& files, int row)
{
    if (files.empty() || row < 0 || row >= rowCount())
        return false;
    const ShellPath path = model_->shellPath(rootIndexOf(row, 0));
    String target = path.fileSystemPath();
    if (path.isFile())
        target = parentPath(target);
    if (target.empty())
        return false;
    const bool moved = moveDroppedFiles(files, target);
    model_->refreshAll();
    return moved;
}

void FileTreeGrid::dragOverAt(int x, int y)
{
    markDropRowAt(x, y);
}

void FileTreeGrid::dragLeft()
{
    clearDropIndicators();
}

int FileTreeGrid::dropHighlightRow() const
{
    return dropOntoRow();
}

bool FileTreeGrid::dropFilesAt(int x, int y, const std::vector<String>& files)
{
    dragOverAt(x, y);
    const int row = dropHighlightRow();
    clearDropIndicators();
    return dropFiles(files, row);
}

std::vector<String> FileTreeGrid::selectedFilePaths() const
{
    std::vector<int> rows;
    for (const ModelIndex& index : AbstractModelGrid::selection())
        if (index.row() >= 0)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<String> paths;
    Model* view = model();
    if (!view)
        return paths;
    for (int row : rows) {
        String path = model_->shellPath(view->mapToRoot(view->index(row, 0))).fileSystemPath();
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

void FileTreeGrid::onDragStarted(GridCellEvent&)
{
    const std::vector<String> paths = selectedFilePaths();
    if (paths.empty())
        return;
    GuardedPtr<FileTreeGrid> self(this);
    // The platform's loop takes the pointer: the press that began the drag
    // never sees its release here.
    if (viewport()->HasCapture())
        viewport()->ReleaseMouse();
    runFileDrag(this, paths);
    if (!self)
        return;
    wxMouseCaptureLostEvent lost;
    onCaptureLost(lost);
    // A drag that ended over this grid leaves no highlight behind.
    clearDropIndicators();
    endDrag();
    if (self)
        model_->refreshAll();
}

void FileTreeGrid::scrollToIndex(const ModelIndex& index)
{
    AbstractTreeGrid::scrollToIndex(index);
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return;
    // The label's start, in the column's coordinates, and how much of the
    // label is to show beside it: two indents' worth, or the whole view.
    const int start = cellRect(index.row(), 0).x;
    const int view = viewport()->GetClientSize().x;
    const int room = std::min(view, 2 * indentWidth());
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    ux = std::max(ux, 1);
    const int target = start + room <= view ? 0 : (start + room - view + ux - 1) / ux;
    if (viewStart().x / ux == target)
        return;
    Scroll(target, -1);
    invalidateLayout();
    Refresh();
}

void FileTreeGrid::autosizeColumn()
{
    if (columnCount() < 1)
        return;
    int width = GetClientSize().GetWidth();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    Model* view = model();
    for (int row = 0, rows = rowCount(); view && row < rows; ++row) {
        const int level = depthOf(view->index(row, 0));
        const int text = dc.GetTextExtent(cellText(row, 0)).GetWidth();
        width = std::max(width, level * indentWidth() + text + 72);
    }
    if (width != columnWidth(0))
        setColWidth(0, width);
}

} // namespace korr::gui::wx
