#include "gui/windows/FileListGrid.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/FileListThread.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/HeaderView.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileListModel.h"
#include "gui/windows/FileListModelRenderer.h"

#include <wx/dnd.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

namespace korr::gui::wx {

namespace {

class SelectionGuard
{
public:
    explicit SelectionGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~SelectionGuard() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

} // namespace

String defaultExtensionOfFilter(const String& filter)
{
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find(L';', start);
        if (end == String::npos)
            end = filter.size();
        const String pattern = filter.substr(start, end - start);
        const std::size_t dot = pattern.find(L'.');
        if (dot != String::npos) {
            const String extension = pattern.substr(dot + 1);
            if (extension.find(L'*') == String::npos)
                return extension;
        }
        start = end + 1;
    }
    return String();
}

FileListGrid::FileListGrid(wxWindow* parent, int)
    : AbstractModelGrid(parent, wxVSCROLL | wxHSCROLL), model_(new FileListModel(this)),
      proxy_(new ModelProxySort)
{
    proxy_->setSourceModel(model_.get());
    proxy_->setSortPolicy(model_.get());
    setModel(proxy_.get());
    HeaderView* header = headerView();
    header->setSortable(true);
    header->sortChanged.connect(this, [this](int column, int order) {
        proxy_->setSort(column, static_cast<ModelSortMode>(order));
        proxy_->emitReset();
    });
    setCellRenderer(new FileListModelRenderer(model_.get()));
    setSelectionUnit(1);
    setSelectionMode(4);
    setColumns({FileListModel::NameColumn, FileListModel::SizeColumn, FileListModel::TypeColumn,
                FileListModel::ModifiedColumn});
    header->setSortOrder(0, ModelSortMode::Ascending);
    // On the cells' window, whose coordinates the hit test takes.
    viewport()->SetDropTarget(new GridFileDropTarget<FileListGrid>(this));
    dragStarted.connect(this, &FileListGrid::onDragStarted);
    selectionChanged.connect(this, &FileListGrid::onSelectionChanged);
    activated.connect(this, [this](ModelIndex) { activateCurrent(); });
    contextMenuRequestedAt.connect(this, [this](ModelIndex, wxPoint screen) {
        model_->showContextMenu(proxy_->mapSelectionToSource(AbstractModelGrid::selection()), this,
                                this, screen.x, screen.y);
    });
    // While the list is replaced the grid's own selection follows the rows
    // that go; the paths stay and are selected again afterwards.
    model_->aboutToReset.connect(this, [this] { listReplacing_ = true; });
    model_->changed.connect(this, [this](const ModelSelection&) {
        listReplacing_ = false;
        GuardedPtr<FileListGrid> self(this);
        reapplySelection();
        if (self)
            resumeRename();
    });
}

FileListGrid::~FileListGrid()
{
    // A rename still open goes unfinished: the editor's focus leaving as it
    // closes must not commit what was typed so far.
    if (auto* edit = dynamic_cast<TextEdit*>(editor()))
        edit->editingFinished.disconnect(this);
    renamedPath_ = ShellPath();
    reapplyAfterRename_ = false;
    closeEditor(CloseEditorAction::Cancel);
    viewport()->SetDropTarget(nullptr);
    detachModel();
}

void FileListGrid::setColumns(const std::vector<int>& kinds)
{
    model_->setColumns(kinds);
    HeaderView* header = headerView();
    for (int column = 0; column < static_cast<int>(kinds.size()); ++column) {
        const int kind = model_->columnKind(column);
        const wchar_t* sample = kind == FileListModel::NameColumn ? L"AAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                : kind == FileListModel::SizeColumn ? L"99999999"
                                                                    : L"9999-99-99 99:99ZZZX";
        setColWidth(column, GetTextExtent(sample).GetWidth());
        // Sizes line up on the right.
        setColumnAlignment(kind == FileListModel::SizeColumn ? 2 : 0, column);
        const bool descending = kind == FileListModel::SizeColumn ||
                                kind == FileListModel::ModifiedColumn ||
                                kind == FileListModel::CreatedColumn;
        header->setDefaultSortOrder(column, descending ? 2 : 1);
    }
    header->setSortOrder(proxy_->sortColumn(), proxy_->sortMode());
}

void FileListGrid::setFolder(const ShellPath& folder)
{
    wxBusyCursor busy;
    model_->setFolder(folder);
}

const ShellPath& FileListGrid::folder() const
{
    return model_->folder();
}

void FileListGrid::refresh()
{
    model_->refresh();
}

void FileListGrid::showFilesAndFolders()
{
    model_->setListMode(2);
}

void FileListGrid::setFilter(const String& filter)
{
    filter_ = filter;
    defaultExtension_ = defaultExtensionOfFilter(filter);
    model_->setFilter(filter);
}

std::vector<int> FileListGrid::selectedModelRows() const
{
    std::vector<int> rows;
    for (const ModelIndex& index : AbstractModelGrid::selection()) {
        const ModelIndex source = proxy_->mapToSource(index);
        if (model_->isValidRow(source.row()))
            rows.push_back(source.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

String FileListGrid::selectedName() const
{
    const std::vector<int> rows = selectedModelRows();
    if (rows.empty())
        return String();
    return model_->item(rows.front())->name;
}

String FileListGrid::selectedPathText() const
{
    return selectedPaths_.empty() ? String() : selectedPaths_.front().fileSystemPath();
}

void FileListGrid::onSelectionChanged(const ModelSelection&)
{
    if (selectionGuard_ || listReplacing_)
        return;
    selectedPaths_.clear();
    for (int row : selectedModelRows())
        selectedPaths_.push_back(model_->pathAt(row));
    const ShellPath first = selectedPaths_.empty() ? ShellPath() : selectedPaths_.front();
    if (selectionPath.hasConnections())
        selectionPath.emit(first);
    else if (selectedFileText.hasConnections())
        selectedFileText.emit(selectedPaths_.empty() ? String() : first.fileSystemPath());
}

void FileListGrid::reapplySelection()
{
    // Moving the selection would close an open rename and commit what was
    // typed so far; the selection follows once the editor has gone.
    if (renamedPath_.isValid() && editor()) {
        reapplyAfterRename_ = true;
        return;
    }
    const ModelSelection wanted =
        proxy_->mapSelectionFromSource(model_->selectionFromPaths(selectedPaths_));
    if (wanted.indexes() == AbstractModelGrid::selection().indexes())
        return;
    SelectionGuard guard(selectionGuard_);
    setSelection(wanted);
}

void FileListGrid::setSelectedPath(const ShellPath& path)
{
    selectedPaths_ = {path};
    reapplySelection();
}

void FileListGrid::activateCurrent()
{
    const std::vector<int> rows = selectedModelRows();
    if (rows.empty())
        return;
    const int row = rows.front();
    if (activatedPath.hasConnections()) {
        activatedPath.emit(model_->pathAt(row));
        return;
    }
    const FileListItem* item = model_->item(row);
    const String path = model_->filePathAt(row);
    const bool folder = item->fileInfoFilled ? item->isFolder() : isDirectory(path);
    (folder ? folderActivated : fileActivated).emit(path);
}

void FileListGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        activateCurrent();
        return;
    }
    AbstractModelGrid::onKeyDown(event);
}

bool FileListGrid::dropFiles(const std::vector<String>& files, int row)
{
    if (files.empty())
        return false;
    String target;
    if (model_->isValidRow(row)) {
        target = model_->filePathAt(row);
        if (!target.empty() && !isDirectory(target))
            target = parentPath(target);
    } else {
        target = model_->folder().fileSystemPath();
    }
    // A failed move leaves the files where they were; the list shows it.
    const bool moved = moveDroppedFiles(files, target);
    model_->refresh();
    return moved;
}

void FileListGrid::dragOverAt(int x, int y)
{
    markDropRowAt(x, y);
}

void FileListGrid::dragLeft()
{
    clearDropIndicators();
}

int FileListGrid::dropHighlightRow() const
{
    return dropOntoRow();
}

bool FileListGrid::dropFilesAt(int x, int y, const std::vector<String>& files)
{
    dragOverAt(x, y);
    const int shown = dropHighlightRow();
    clearDropIndicators();
    if (files.empty())
        return false;
    const int row = shown < 0 ? -1 : proxy_->mapToSource(proxy_->index(shown, 0)).row();
    return dropFiles(files, row);
}

std::vector<String> FileListGrid::selectedFilePaths() const
{
    std::vector<String> paths;
    for (int row : selectedModelRows()) {
        String path = model_->filePathAt(row);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

void FileListGrid::onDragStarted(GridCellEvent&)
{
    const std::vector<String> paths = selectedFilePaths();
    if (paths.empty())
        return;
    GuardedPtr<FileListGrid> self(this);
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
        model_->refresh();
}

bool FileListGrid::createFolder(const String& name)
{
    const String folderPath = model_->folder().fileSystemPath();
    if (folderPath.empty() || name.empty())
        return false;
    const String created = combinePath(folderPath, name);
    const bool made = createDirectories(created);
    model_->refresh();
    setSelectedPath(ShellPath::fromPath(created));
    return made;
}

void FileListGrid::newFolder()
{
    const String name = msgbox::AppGetTextFromUser(
        translate(L"Name for New Folder"), String(translate(L"New Folder - %0")).arg(appName()),
        loadIcon("folder-open.48x48.png"), this, String());
    if (!name.empty())
        createFolder(name);
}

wxWindow* FileListGrid::createEditorWindow(int row, int column)
{
    const ModelIndex source = proxy_->mapToSource(makeCellIndex(row, column));
    const ShellPath path = model_->pathAt(source.row());
    if (!path.isValid())
        return nullptr;
    const String text = model_->text(model_->index(source.row(), 0), ValueRole);
    if (text.empty())
        return nullptr;
    // The editor shows bytes that are no UTF-8 as U+FFFD; what the user leaves
    // untouched keeps its bytes when the rename is committed.
    auto* edit = new TextEdit(viewport(), displayPathText(text));
    renamedPath_ = path;
    renamedName_ = text;
    edit->SetFocus();
    edit->editingFinished.connect(this, [this](const String& name) { onRenameCommitted(name); });
    return edit;
}

void FileListGrid::destroyEditor(wxWindow* editor, int row, int column)
{
    auto* edit = dynamic_cast<TextEdit*>(editor);
    if (edit)
        edit->editingFinished.disconnect(this);
    if (listReplacing_ && renamedPath_.isValid()) {
        resumePath_ = renamedPath_;
        resumeText_ = edit ? String(edit->GetValue()) : String();
    }
    renamedPath_ = ShellPath();
    renamedName_ = String();
    AbstractModelGrid::destroyEditor(editor, row, column);
    if (reapplyAfterRename_) {
        reapplyAfterRename_ = false;
        CallAfter([this] { reapplySelection(); });
    }
}

void FileListGrid::onRenameCommitted(const String& text)
{
    // The list being replaced may close the editor (its row has gone past
    // the end): what was typed so far is no name the user chose, and the
    // rename goes on once the list is there (resumeRename).
    if (listReplacing_)
        return;
    const ShellPath path = renamedPath_;
    const String name = pathFromEditedText(renamedName_, text);
    renamedPath_ = ShellPath();
    renamedName_ = String();
    if (path.isValid())
        model_->renameItem(path, name);
    closeEditor(CloseEditorAction::Cancel);
}

void FileListGrid::resumeRename()
{
    const ShellPath path = std::exchange(resumePath_, ShellPath());
    const String text = std::exchange(resumeText_, String());
    const int row = path.isValid() ? model_->indexOfPath(path) : -1;
    if (row < 0)
        return;
    rename(row);
    // As typed: the text counts as the user's edit.
    if (auto* edit = dynamic_cast<TextEdit*>(editor())) {
        edit->SelectAll();
        edit->WriteText(text);
    }
}

void FileListGrid::rename(int row)
{
    const ModelIndex shown = proxy_->mapFromSource(model_->index(row, 0));
    if (!shown.isValid())
        return;
    selectRow(shown.row());
    editCurrent(true);
}

} // namespace korr::gui::wx
