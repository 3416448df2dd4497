#pragma once
// The file browser's list: a sortable grid over a FileListModel (through a
// sorting proxy), with the columns Name, Size, Type and Date Modified, sorted
// by name ascending; a first click on Size or a date sorts descending.
//
// The selection is kept as shell paths: a refreshed list selects again the
// items that are still there. Activation (double click, Return) reports the
// item's path. Files dropped onto the list are moved into the folder of the
// row under the point (a file row: its folder), or into the listed folder;
// every dropped path is checked, so a folder is never moved into itself or
// below itself, and a move never replaces an existing entry.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/shell/ShellMenu.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/grids/AbstractModelGrid.h"

#include <vector>

namespace korr::gui::wx {

class FileListModel;

// The files of a drop that move into `targetFolder`, each with its
// destination. Nothing (false) when there is nothing to drop, the folder has
// no path, or any dropped path is the folder itself or one of its ancestors.
// Files that already lie in the folder are left out.
bool planFileDrop(const std::vector<String>& files, const String& targetFolder,
                  std::vector<String>& sources, std::vector<String>& destinations);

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

    // Drops files onto a row of the grid (-1: the listed folder); true when
    // they were moved.
    bool dropFiles(const std::vector<String>& files, int row);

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

private:
    void onRenameCommitted(const String& text);
    void onSelectionChanged(const ModelSelection& selection);
    void reapplySelection();
    std::vector<int> selectedModelRows() const;

    RCPtr<FileListModel> model_;
    RCPtr<ModelProxySort> proxy_;
    String filter_;
    String defaultExtension_;
    std::vector<ShellPath> selectedPaths_;
    bool selectionGuard_ = false;
    bool listReplacing_ = false;
    ShellPath renamedPath_;
    String renamedName_; // the name being renamed, with every byte
};

} // namespace korr::gui::wx
