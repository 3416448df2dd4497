#pragma once
// The file browser's list: a sortable grid over a FileListModel (through a
// sorting proxy), with the columns Name, Size, Type and Date Modified, sorted
// by name ascending; a first click on Size or a date sorts descending.
//
// The selection is kept as shell paths: a refreshed list selects again the
// items that are still there. Activation (double click, Return) reports the
// item's path. Rows select as whole rows; Ctrl and Shift select several.
//
// Dragging the selected rows offers their paths as a file list
// (FileDragDrop.h); the list is read anew when the drag ends. While files are
// dragged over the list, the row a drop would go to is highlighted, until the
// drag leaves or drops. Files dropped onto the list are moved into the folder
// of that row (a file row: its folder), or into the listed folder; every
// dropped path is checked, so a folder is never moved into itself or below
// itself, and a move never replaces an existing entry.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/shell/ShellMenu.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/windows/FileDragDrop.h"

#include <vector>

namespace korr::gui::wx {

class FileListModel;

// The extension new files get from a filter: the text after the first "." of
// the first pattern whose text after that "." holds no "*" ("cal" for
// "*.cal;*.*"); empty when there is none.
String defaultExtensionOfFilter(const String& filter);

class FileListGrid : public AbstractModelGrid, public IRename
{
public:
    FileListGrid(wxWindow* parent, int unused = 0);
    ~FileListGrid() override;

    Signal<String> selectedFileText;
    Signal<String> folderActivated;
    Signal<String> fileActivated;
    Signal<ShellPath> selectionPath;
    Signal<ShellPath> activatedPath;

    FileListModel* fileModel() const { return model_.get(); }
    ModelProxySort* sortProxy() const { return proxy_.get(); }

    void setColumns(const std::vector<int>& kinds);
    void setFolder(const ShellPath& folder);
    const ShellPath& folder() const;
    void refresh();
    void showFilesAndFolders();
    void setFilter(const String& filter);
    const String& filter() const { return filter_; }
    const String& defaultExtension() const { return defaultExtension_; }

    const std::vector<ShellPath>& selectedPaths() const { return selectedPaths_; }
    String selectedName() const;
    String selectedPathText() const;
    // Selects the path's row once the list holds it.
    void setSelectedPath(const ShellPath& path);

    // Drops files onto a row of the model (-1: the listed folder); true when
    // they were moved.
    bool dropFiles(const std::vector<String>& files, int row);

    // What the drop target of the cells forwards, in the cells' window's
    // coordinates: the row under the point becomes the drop highlight; a
    // leave clears it; a drop goes to the highlighted row (none: the listed
    // folder) and clears it.
    void dragOverAt(int x, int y);
    void dragLeft();
    bool dropFilesAt(int x, int y, const std::vector<String>& files);
    // The shown row of the drop highlight; -1 when none.
    int dropHighlightRow() const;

    // The file-system paths of the selected rows, in row order.
    std::vector<String> selectedFilePaths() const;

    // Asks for a name and makes a new folder in the listed one; it is
    // selected once listed.
    void newFolder();
    // Makes the folder `name` in the listed one and selects it once listed;
    // false when it could not be made.
    bool createFolder(const String& name);

    // IRename: selects the model row and starts editing it.
    void rename(int row) override;

    void activateCurrent();

    // The path of the item being renamed in place; invalid when none.
    const ShellPath& renamedPath() const { return renamedPath_; }

protected:
    // The in-place editor of the name: a text edit with the item's name.
    wxWindow* createEditorWindow(int row, int column) override;
    void destroyEditor(wxWindow* editor, int row, int column) override;
    // Return and the keypad's Enter open the selected item (the grid's own
    // handling would start a rename).
    void onKeyDown(wxKeyEvent& event) override;

private:
    // Drags the selected rows out as files.
    void onDragStarted(GridCellEvent& event);
    void onRenameCommitted(const String& text);
    void onSelectionChanged(const ModelSelection& selection);
    void reapplySelection();
    // Opens again a rename that the list's replacement closed.
    void resumeRename();
    std::vector<int> selectedModelRows() const;

    RCPtr<FileListModel> model_;
    RCPtr<ModelProxySort> proxy_;
    String filter_;
    String defaultExtension_;
    std::vector<ShellPath> selectedPaths_;
    bool selectionGuard_ = false;
    bool listReplacing_ = false;
    bool reapplyAfterRename_ = false;
    ShellPath renamedPath_;
    String renamedName_; // the name being renamed, with every byte
    ShellPath resumePath_;
    String resumeText_;
};

} // namespace korr::gui::wx
