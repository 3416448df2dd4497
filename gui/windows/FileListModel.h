#pragma once
// The item model behind the file browser's list: one row per item of one
// folder of the shell namespace, with a configurable set of columns.
//
// Column kinds (the int kept per column): 0 "Name", 1 "Size" (KiB, truncated,
// with the locale's grouping, " KB"; empty for folders), 2 "Type", 3 "Date
// Modified", 4 "Date Created", 5 (no title) the last access. Any other kind
// shows nothing. SortRole gives the sort name (folders first, case ignored),
// the size in bytes or the file time as 64-bit values.
//
// The folder is listed by a FileListThread; until its list arrives the model
// keeps the previous rows, and only the list of the newest request is taken.
// The whole listing is kept, and the filter chooses the rows from it.
// The folder is watched and listed again when it changes. Renaming goes
// through the shell's file operation, which never replaces an existing entry.
// A file's icon is the registry's DefaultIcon file for its extension, else
// the icon theme's for the MIME type its name gives, else the icon theme's
// (or, lacking one, the GUI library's own) file or folder image. Icons by
// extension are cached for the life of the model, failures too.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/runtime/shell/ShellPath.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class wxWindow;

namespace korr {
class IRename;
struct FileListItem;
} // namespace korr

namespace korr::gui::wx {

struct FileListData;
class FileTypeIconTheme;

// Also the sort policy of the list's sorting proxy: it orders rows by the
// values the listing prepared, without a variant per comparison, and a list
// that is already in order (the listing hands it over by name) costs one
// look over it.
class FileListModel : public Model, public ModelSortPolicy
{
public:
    enum ColumnKind : int
    {
        NameColumn = 0,
        SizeColumn = 1,
        TypeColumn = 2,
        ModifiedColumn = 3,
        CreatedColumn = 4,
        AccessedColumn = 5,
        NoColumn = 6,
    };

    explicit FileListModel(wxWindow* owner);
    ~FileListModel() override;

    // Stores the folder, lists it and watches it.
    void setFolder(const ShellPath& folder);
    const ShellPath& folder() const;
    // ";"-separated wildcard patterns; files that match none are left out
    // (folders and items outside the file system always stay). The rows
    // change at once: the folder's listing is kept and filtered anew, not
    // read again (refresh and setFolder read it).
    void setFilter(const String& filter);
    const String& filter() const;
    // 0 files only, 1 folders only, any other value both (the initial mode).
    void setListMode(int mode);
    int listMode() const;
    // Lists the folder again; the rows change when the list arrives.
    void refresh();
    // The id of the newest request, -1 before the first.
    int pendingRequestId() const;

    void setColumns(const std::vector<int>& kinds);
    const std::vector<int>& columns() const { return kinds_; }
    int columnKind(int column) const;
    bool isValidRow(int row) const;

    const FileListItem* item(int row) const;
    // The item's shell path; invalid when out of range.
    ShellPath pathAt(int row) const;
    // The item's file-system path; empty when out of range.
    String filePathAt(int row) const;
    // The first row whose item is the path's, -1 when none.
    int indexOfPath(const ShellPath& path) const;
    ModelSelection selectionFromPaths(const std::vector<ShellPath>& paths) const;

    ui::Icon icon(int row) const;
    // The icon for files of an extension (".cal"): the registry's, else the
    // icon theme's by MIME type; cached, an empty result too.
    ui::Icon iconForExtension(const String& extension) const;
    // The icon theme asked after the registry (the desktop's at first); null
    // for none. Icons found before stay cached.
    void setIconTheme(std::shared_ptr<FileTypeIconTheme> theme);

    String text(const ModelIndex& index, int role) const override;
    Variant data(const ModelIndex& index, int role) const override;
    // ValueRole renames the row's item.
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    // The order of compare() over SortRole, stable.
    void sort(const Model* requester, std::vector<int>& rows, int column,
              ModelSortMode mode) const override;

    // Renames an item of the folder to `newName` (a plain name: no separator,
    // not "." or ".."); never replaces an existing entry. Lists the folder
    // again; false when the rename failed.
    bool renameItem(const ShellPath& path, const String& newName);

    // The shell menu of the selected rows, or of the folder when none is
    // selected, at a screen point; true (and the folder listed again) when a
    // command ran.
    bool showContextMenu(const ModelSelection& selection, wxWindow* grid, IRename* rename, int x,
                         int y);

    // The slot of the thread's finished signal.
    void onListReady(int id);

private:
    void watchFolder();
    void applyFilter();
    FileListItem* mutableItem(int row) const;
    void fillFileInfo(FileListItem& item) const;

    std::unique_ptr<FileListData> d_;
    std::vector<int> kinds_{0};
    mutable std::unordered_map<std::string, ui::Icon> iconCache_;
    std::shared_ptr<FileTypeIconTheme> iconTheme_;
};

// The size column's text: size / 1024 (truncated) with the locale's grouping
// and " KB".
String fileListSizeText(std::uint64_t size);

} // namespace korr::gui::wx
