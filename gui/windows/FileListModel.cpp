/*
 * Lists one shell folder as the rows of a grid, with the reading done on a worker thread. refresh
 * sends a request and keeps its id; the thread's finished signal runs onListReady, which takes the
 * list of that id and lets applyFilter pick the rows. A change of folder or mode, the directory
 * watch, a rename and a menu command all lead to refresh, while a new filter only picks the rows
 * again. Sizes, times, type names, sort names and icons are filled in on first use and kept in the
 * items, so const methods such as text, data, sort and icon write to them.
 */
#include "gui/windows/FileListModel.h"

#include "gui/windows/FileListModelIcons.h"

#include "core/foundation/base/WildcardList.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/FileListThread.h"
#include "core/runtime/shell/ShellMenu.h"
#include "core/runtime/system/RegistryKey.h"
#include "core/runtime/time/DateTime.h"
#include "core/runtime/watch/DirectoryWatcher.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/IconSourceIco.h"

#include <wx/numformatter.h>
#include <wx/window.h>

#include <algorithm>
#include <exception>

namespace korr::gui::wx {

namespace {

// An icon file larger than this is no icon the registry would name.
constexpr std::uint64_t kMaxIconFileSize = 4u * 1024 * 1024;

Variant fileTimeValue(std::uint64_t time)
{
    return Variant(static_cast<unsigned long long>(time));
}

// Zero counts as no known time and gives an empty cell rather than a formatted date.
String fileTimeCell(std::uint64_t time)
{
    return time == 0 ? String() : formatFileTime(time);
}

// A name a rename may give: one path element that names no other entry.
bool isPlainName(const String& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // A name like "a/b" would move the entry to another folder, and a system call would end the
    // name at an embedded null.
    return name.find(L'/') == String::npos && name.find(L'\0') == String::npos;
}

// Drops the items' icons here: an icon may be drawn by the GUI library, whose
// objects are never destroyed on a worker, and the list goes to one.
void releaseIcons(const std::vector<std::unique_ptr<FileListItem>>& items)
{
    for (const auto& item : items)
        if (!item->icon.isEmpty())
            item->icon = ui::Icon();
}

// The grid's rename for the item a menu was opened on. The menu may stay
// open while the list is read anew: the row is found by the item's path when
// the command comes, and an item that has gone is not renamed.
class RenameItemOfMenu : public IRename
{
public:
    RenameItemOfMenu(const FileListModel* model, IRename* target, ShellPath path)
        : model_(model), target_(target), path_(std::move(path))
    {}

    // The row passed in is ignored, as a refresh may have moved the item since the menu opened: if
    // it was row 4 then and is row 6 now, the target is asked to rename row 6.
    void rename(int) override
    {
        if (!model_)
            return;
        const int row = model_->indexOfPath(path_);
        if (row >= 0)
            target_->rename(row);
    }

private:
    GuardedPtr<const FileListModel> model_;
    // Not owned, and used without a null check: showContextMenu hands this object on only when it
    // has a target.
    IRename* target_;
    ShellPath path_;
};

} // namespace

// The model's private state. `items` points into `all`, so whatever replaces `all` must run
// applyFilter before a row is read again.
struct FileListData
{
    explicit FileListData(wxWindow* ownerWindow) : owner(ownerWindow) {}
    ~FileListData()
    {
        // The watch ends first, so that no directory change can call refresh while the thread is
        // being stopped; the thread stops before the list is taken apart.
        watch.disconnect();
        thread.stop();
        // Freeing a long list takes long: a worker does it.
        items.clear();
        releaseIcons(all);
        FileListThread::freeInBackground(std::move(all));
    }

    wxWindow* owner;
    int listMode = 2;
    ShellPath folder;
    String filter;
    FileListThread thread;
    // onListReady compares it with the id that arrives, so a list overtaken by a newer request is
    // not taken.
    int pendingId = -1;
    SignalConnectionTemporary watch;
    // The whole listing of the folder (of the list mode), unfiltered: a new
    // filter is applied to it here, without reading the folder again.
    std::vector<std::unique_ptr<FileListItem>> all;
    // The rows: the items of `all` that the filter keeps, in its order.
    std::vector<FileListItem*> items;
    // The listing hands its items over by name ascending.
    bool inNameOrder = false;
};

String fileListSizeText(std::uint64_t size)
{
    // The shift divides by 1024 and rounds down: 1023 bytes show as 0 KB and 1536 as 1 KB. The
    // result is below 2^54, so the signed cast cannot overflow.
    const auto kib = static_cast<long long>(size >> 10);
    return String(wxNumberFormatter::ToString(static_cast<wxLongLong_t>(kib),
                                              wxNumberFormatter::Style_WithThousandsSep)) +
           String(L" KB");
}

FileListModel::FileListModel(wxWindow* owner)
    : d_(std::make_unique<FileListData>(owner)), iconTheme_(desktopFileTypeIconTheme())
{
    // The slot is connected before the thread starts, so no list can finish unheard.
    d_->thread.finished.connect(this, &FileListModel::onListReady);
    d_->thread.start();
}

// Defined here because deleting d_ needs the complete FileListData, which the header only
// declares.
FileListModel::~FileListModel() = default;

void FileListModel::setFolder(const ShellPath& folder)
{
    // Stored first, since refresh and watchFolder both read the folder from here.
    d_->folder = folder;
    refresh();
    watchFolder();
}

const ShellPath& FileListModel::folder() const
{
    return d_->folder;
}

void FileListModel::setFilter(const String& filter)
{
    // The filter only chooses among the listed items: they are kept, and a
    // listing still on its way is filtered when it arrives.
    GuardedPtr<FileListModel> self(this);
    // The rows are replaced between the two reset signals, because views may hold indexes to the
    // old ones. A slot may destroy the model, so `self` is checked before a member is touched.
    emitAboutToReset();
    if (!self)
        return;
    d_->filter = filter;
    applyFilter();
    emitStructureReset();
}

// Rebuilds the rows in the order of `all`, so a filtered list is still in name order and
// inNameOrder stays true for it. It emits nothing: the callers put the reset signals around it.
void FileListModel::applyFilter()
{
    d_->items.clear();
    d_->items.reserve(d_->all.size());
    if (d_->filter.empty()) {
        for (const auto& item : d_->all)
            d_->items.push_back(item.get());
        return;
    }
    const WildcardList filter(d_->filter);
    // The flag is tested first, so an item that stays under any filter costs no pattern match.
    for (const auto& item : d_->all)
        if (item->keptByEveryFilter || filter.matches(item->path))
            d_->items.push_back(item.get());
}

const String& FileListModel::filter() const
{
    return d_->filter;
}

void FileListModel::setListMode(int mode)
{
    d_->listMode = mode;
    refresh();
}

int FileListModel::listMode() const
{
    return d_->listMode;
}

int FileListModel::pendingRequestId() const
{
    return d_->pendingId;
}

void FileListModel::refresh()
{
    FileListRequest request;
    // The request carries its own copy of the id list, so a later setFolder does not alter what a
    // running listing reads. For the desktop or an invalid path the request's folder is left as it
    // was constructed.
    if (d_->folder.isValid() && !d_->folder.isDesktop())
        request.folder = ItemIdListHolder(d_->folder.absoluteIdCopy());
    // Everything is listed; the filter is applied to the list here.
    FileListRequest::flagsOfMode(d_->listMode, request.includeFolders, request.foldersOnly);
    d_->pendingId = d_->thread.request(request);
}

void FileListModel::watchFolder()
{
    // The old watch ends before the new path is looked at, so a folder with no file-system path is
    // left unwatched instead of keeping the previous folder's watch.
    d_->watch.disconnect();
    d_->watch = SignalConnectionTemporary();
    const String path = d_->folder.fileSystemPath();
    if (path.empty())
        return;
    // Which path changed does not matter, as the whole folder is listed again. A burst of changes
    // sends several requests, and only the last id is accepted.
    d_->watch = DirectoryWatcher::instance().addWatch(
        path, [this](const String&) { refresh(); }, this);
}

void FileListModel::onListReady(int id)
{
    GuardedPtr<FileListModel> self(this);
    emitAboutToReset();
    if (!self)
        return;
    // After requests 7 and 8 pendingId is 8: the signal for 7 leaves the rows alone, the one for 8
    // takes the list.
    if (id == d_->pendingId) {
        // The list replaced is freed by the listing thread. With no newer
        // request the list is there to take, so the icons are not dropped
        // for nothing.
        releaseIcons(d_->all);
        // Once this succeeds the pointers in `items` belong to the replaced list, so applyFilter
        // must follow before anything reads a row. It uses the filter as it is now, not as it was
        // when the request was sent.
        if (d_->thread.takeResults(id, d_->all)) {
            d_->inNameOrder = true;
            applyFilter();
        }
    }
    emitStructureReset();
}

void FileListModel::setColumns(const std::vector<int>& kinds)
{
    const int oldCount = static_cast<int>(kinds_.size());
    kinds_ = kinds;
    const int newCount = static_cast<int>(kinds_.size());
    // The new kinds are already stored, so slots see the new column count. Going from 3 to 5
    // columns is told as removing 0 to 2 and inserting 0 to 4; with an equal count the reset alone
    // tells that the kinds changed. `self` is checked after each signal, as a slot may destroy the
    // model.
    if (oldCount != newCount) {
        GuardedPtr<FileListModel> self(this);
        if (oldCount > 0)
            emitColumnsRemoved(ModelIndex::root(), 0, oldCount - 1);
        if (self && newCount > 0)
            emitColumnsInserted(ModelIndex::root(), 0, newCount - 1);
        if (!self)
            return;
    }
    emitReset();
}

// Columns out of range and unknown kinds both become NoColumn, so callers can switch on the result
// without checking the column first.
int FileListModel::columnKind(int column) const
{
    if (column < 0 || column >= static_cast<int>(kinds_.size()))
        return NoColumn;
    const int kind = kinds_[column];
    return kind >= NameColumn && kind <= AccessedColumn ? kind : NoColumn;
}

bool FileListModel::isValidRow(int row) const
{
    // Counts the filtered rows, not the whole listing: with 10 items of which 3 are kept, rows 0
    // to 2 are valid.
    return row >= 0 && row < static_cast<int>(d_->items.size());
}

// Const, yet it gives a writable item, because the items serve as the cache that the const readers
// fill. The pointer holds only until a new listing replaces the items.
FileListItem* FileListModel::mutableItem(int row) const
{
    return isValidRow(row) ? d_->items[row] : nullptr;
}

const FileListItem* FileListModel::item(int row) const
{
    return mutableItem(row);
}

ShellPath FileListModel::pathAt(int row) const
{
    const FileListItem* it = item(row);
    // An item without an id list gives the same default path as a bad row, so callers have one
    // case to test.
    if (!it || !it->idList.holdsList())
        return ShellPath();
    return ShellPath(*it->idList.get());
}

String FileListModel::filePathAt(int row) const
{
    const FileListItem* it = item(row);
    if (!it)
        return String();
    // The id list is turned into a path only for an item that was listed without one.
    if (it->path.empty() && it->idList.holdsList())
        return ShellPath(*it->idList.get()).fileSystemPath();
    return it->path;
}

// Compares whole id lists row by row, so the cost grows with the list. Only the filtered rows are
// searched: an item the filter hides gives -1 although it is in the folder.
int FileListModel::indexOfPath(const ShellPath& path) const
{
    if (!path.isValid())
        return -1;
    const ShellIdList id = path.absoluteIdCopy();
    for (std::size_t row = 0; row < d_->items.size(); ++row) {
        const ShellIdList* held = d_->items[row]->idList.get();
        if (held && *held == id)
            return static_cast<int>(row);
    }
    return -1;
}

ModelSelection FileListModel::selectionFromPaths(const std::vector<ShellPath>& paths) const
{
    ModelSelection selection;
    // Paths that are gone or filtered out are skipped, so the selection may hold fewer rows than
    // there are paths.
    for (const ShellPath& path : paths) {
        const int row = indexOfPath(path);
        if (row >= 0)
            selection.add(index(row, 0));
    }
    return selection;
}

// Reads the file's information at most once with success. A failed read leaves the flag unset, so
// the next call tries again, and a caller that must tell "not read" from zero has to test the
// flag.
void FileListModel::fillFileInfo(FileListItem& it) const
{
    if (it.fileInfoFilled)
        return;
    const String path = it.path;
    if (!path.empty() && getFileInfo(path, it.fileInfo))
        it.fileInfoFilled = true;
}

// Takes two steps through the registry: the extension's default value names a class, and that
// class's DefaultIcon value names the icon file. If ".cal" gives "calfile", the second key is
// SOFTWARE/CLASSES/calfile/DefaultIcon. Whatever fails on the way leaves the result empty, and the
// icon theme is asked.
ui::Icon FileListModel::iconForExtension(const String& extension) const
{
    const std::string key = nativeBytesOfPath(extension);
    if (auto found = iconCache_.find(key); found != iconCache_.end())
        return found->second;

    ui::Icon result;
    try {
        String iconPath;
        if (!extension.empty()) {
            RegistryKey classKey(registry::HKEY_CLASSES_ROOT, extension, registry::KEY_READ);
            bool ok = false;
            const String className = classKey.queryValue(nullptr).toString(String(), &ok);
            if (ok && !className.empty()) {
                RegistryKey iconKey(registry::HKEY_LOCAL_MACHINE,
                                    RegistryKey::normalisePath(String(L"SOFTWARE/CLASSES/") +
                                                               className + String(L"/DefaultIcon")),
                                    registry::KEY_READ);
                iconPath = iconKey.queryValue(nullptr).toString(String(), &ok);
                if (!ok)
                    iconPath.clear();
            }
        }
        // The order matters: the size is asked only of a regular file, and the contents are read
        // into memory only when the size is within the limit.
        if (!iconPath.empty() && isRegularFile(iconPath) &&
            fileSize(iconPath) <= kMaxIconFileSize) {
            const std::string bytes = readTextFile(iconPath);
            const int percent = std::max(1, screenDpiPercent());
            // The size handed over shrinks as the screen scale grows: 24 at 100 percent, 16 at
            // 150, 12 at 200. The lower bound of 1 on the percentage keeps the division from
            // failing.
            auto source = std::make_shared<IconSourceIco>(
                std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 24 * 100 / percent);
            if (!source->entries().empty())
                result = ui::Icon(source, iconPath);
        }
    } catch (const std::exception&) {
        // An error while reading the registry or the file counts as no icon, so one bad entry does
        // not stop the list from drawing.
        result = ui::Icon();
    }
    if (result.isEmpty() && iconTheme_)
        result = iconTheme_->fileTypeIcon(extension);
    iconCache_[key] = result;
    return result;
}

void FileListModel::setIconTheme(std::shared_ptr<FileTypeIconTheme> theme)
{
    iconTheme_ = std::move(theme);
}

// Tries the icon kept in the item, then the one for its extension, then the shell's icon name
// drawn by the theme, and last the library's own image. The first found is kept in the item, so
// later draws of the row cost nothing more.
ui::Icon FileListModel::icon(int row) const
{
    FileListItem* it = mutableItem(row);
    if (!it)
        return ui::Icon();
    if (!it->icon.isEmpty())
        return it->icon;
    fillFileInfo(*it);
    // Folders skip this step: a folder called "notes.txt" must not get a text file's icon.
    if (!it->isFolder()) {
        ui::Icon found = iconForExtension(fileExtension(it->path));
        if (!found.isEmpty()) {
            it->icon = found;
            it->iconName = found.name();
            return found;
        }
    }
    if (const ShellIdList* id = it->idList.get()) {
        // The shell names its icon ("folder", "user-home", "text-x-generic");
        // the theme draws it, else the GUI library's own image does.
        bool open = false;
        // The open variant is asked for only when the plain one has no icon; `open` remembers this
        // so that the library's image, if needed, is chosen to match.
        ui::Icon named = ShellNode::icon(*id, shellIconSmall);
        if (named.isEmpty()) {
            named = ShellNode::icon(*id, shellIconSmall | shellIconOpen);
            open = true;
        }
        ui::Icon shown;
        if (!named.isEmpty() && iconTheme_)
            shown = iconTheme_->namedIcon(named.name());
        if (shown.isEmpty())
            shown = toolkitFileIcon(it->isFolder(), open);
        it->icon = shown;
        // The shell's name is kept when it gave one, even if the image shown came from the
        // library.
        it->iconName = named.isEmpty() ? Icon(shown).name() : named.name();
        return shown;
    }
    // Nothing is stored here, so the next call tries again.
    return ui::Icon();
}

String FileListModel::text(const ModelIndex& index, int role) const
{
    FileListItem* it = mutableItem(index.row());
    const int kind = columnKind(index.column());
    if (!it || kind == NoColumn)
        return Model::text(index, role);
    // Only the name column looks at the role: it has a display form, the full path as second text,
    // and the raw name under ValueRole, the role setData accepts for a rename. The other columns
    // give one text for every role.
    switch (kind) {
    case NameColumn:
        if (role == DisplayRole)
            return displayPathText(it->name);
        if (role == SecondTextRole)
            return filePathAt(index.row());
        if (role == ValueRole)
            return it->name;
        return String();
    case SizeColumn:
        fillFileInfo(*it);
        // A file whose information could not be read gets an empty cell, so it is not mistaken for
        // a file of 0 bytes. The fill has to come before this test.
        if (it->isFolder() || !it->fileInfoFilled)
            return String();
        return fileListSizeText(it->fileInfo.size);
    case TypeColumn:
        // Asked of the shell once and kept, unless the answer is empty, in which case the next
        // call asks again.
        if (it->typeName.empty() && it->idList.holdsList())
            it->typeName = ShellNode::typeName(*it->idList.get());
        return it->typeName;
    case ModifiedColumn:
        fillFileInfo(*it);
        return fileTimeCell(it->fileInfo.lastWrite);
    case CreatedColumn:
        fillFileInfo(*it);
        return fileTimeCell(it->fileInfo.created);
    case AccessedColumn:
        fillFileInfo(*it);
        return fileTimeCell(it->fileInfo.lastAccess);
    default:
        return String();
    }
}

Variant FileListModel::data(const ModelIndex& index, int role) const
{
    FileListItem* it = mutableItem(index.row());
    if (it && role == SortRole) {
        switch (columnKind(index.column())) {
        case NameColumn:
            // Made once per item and shared with sort, which fills the same field in the same way.
            if (it->sortName.empty()) {
                fillFileInfo(*it);
                it->sortName = FileListItem::makeSortName(it->name, it->isFolder());
            }
            return Variant(it->sortName);
        case SizeColumn:
            fillFileInfo(*it);
            // The exact byte count is given, so files of 1100 and 1900 bytes, both shown as 1 KB,
            // still have an order.
            return Variant(static_cast<unsigned long long>(it->fileInfo.size));
        case TypeColumn:
            return Variant(text(index, DisplayRole));
        case ModifiedColumn:
            fillFileInfo(*it);
            return fileTimeValue(it->fileInfo.lastWrite);
        case CreatedColumn:
            fillFileInfo(*it);
            return fileTimeValue(it->fileInfo.created);
        case AccessedColumn:
            fillFileInfo(*it);
            return fileTimeValue(it->fileInfo.lastAccess);
        default:
            break;
        }
    }
    if (it && role == ImageRole && columnKind(index.column()) == NameColumn) {
        const ui::Icon shown = icon(index.row());
        if (!shown.isEmpty())
            return Variant(shown);
    }
    return Model::data(index, role);
}

bool FileListModel::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (role != ValueRole || !isValidRow(index.row()))
        return false;
    // The rename works by path and not by row, since the refresh it starts may change the row
    // numbers.
    const ShellPath path = pathAt(index.row());
    if (!path.isValid())
        return false;
    // True means that the shell did the rename; the row shows the new name only when the next list
    // arrives.
    return renameItem(path, value.toString());
}

int FileListModel::rowCount(const ModelIndex&) const
{
    return static_cast<int>(d_->items.size());
}

int FileListModel::columnCount(const ModelIndex&) const
{
    return static_cast<int>(kinds_.size());
}

String FileListModel::columnTitle(int column, const ModelIndex&) const
{
    switch (columnKind(column)) {
    case NameColumn:
        return translate(L"Name");
    case SizeColumn:
        return translate(L"Size");
    case TypeColumn:
        return translate(L"Type");
    case ModifiedColumn:
        return translate(L"Date Modified");
    case CreatedColumn:
        return translate(L"Date Created");
    default:
        return String();
    }
}

ModelFlags FileListModel::flags(const ModelIndex&) const
{
    return ModelFlags::fromBits(3);
}

void FileListModel::sort(const Model*, std::vector<int>& rows, int column, ModelSortMode mode) const
{
    if (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending)
        return;
    // Checked up front because the comparison below indexes the items without a range check. A
    // single bad row leaves the whole order as it was.
    for (int row : rows)
        if (!isValidRow(row))
            return; // a row the list does not have: no order to give
    const int kind = columnKind(column);
    // The shortcut holds only for the complete list in its own order: with 3 rows, 0 1 2 returns
    // at once, while 2 1 0 or the part 0 1 goes on to the comparison.
    if (kind == NameColumn && mode == ModelSortMode::Ascending && d_->inNameOrder) {
        // The rows in their listed order are sorted already: no item is read.
        bool listed = rows.size() == d_->items.size();
        for (std::size_t i = 0; listed && i < rows.size(); ++i)
            listed = rows[i] == static_cast<int>(i);
        if (listed)
            return;
    }
    // Compares instead of subtracting, because a difference of unsigned 64-bit values would wrap:
    // 1 - 2 is a huge positive number.
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    auto order = [&](int a, int b) -> int {
        FileListItem& x = *d_->items[a];
        FileListItem& y = *d_->items[b];
        switch (kind) {
        case NameColumn:
            // Both sort names must exist before they are compared; each is made the first time its
            // item takes part.
            for (FileListItem* it : {&x, &y})
                if (it->sortName.empty()) {
                    fillFileInfo(*it);
                    it->sortName = FileListItem::makeSortName(it->name, it->isFolder());
                }
            return String::compareSign(x.sortName, y.sortName);
        case SizeColumn:
            fillFileInfo(x);
            fillFileInfo(y);
            return sign(x.fileInfo.size, y.fileInfo.size);
        case ModifiedColumn:
            fillFileInfo(x);
            fillFileInfo(y);
            return sign(x.fileInfo.lastWrite, y.fileInfo.lastWrite);
        case CreatedColumn:
            fillFileInfo(x);
            fillFileInfo(y);
            return sign(x.fileInfo.created, y.fileInfo.created);
        case AccessedColumn:
            fillFileInfo(x);
            fillFileInfo(y);
            return sign(x.fileInfo.lastAccess, y.fileInfo.lastAccess);
        default:
            // The type column and columns without a known kind have no direct value here and use
            // the model's general comparison.
            return compare(index(a, column), index(b, column));
        }
    };
    const bool ascending = mode == ModelSortMode::Ascending;
    // Descending tests for c > 0 rather than negating the ascending test. Equal rows thus give
    // false both ways, as std::stable_sort requires, and keep their relative order in either
    // direction.
    auto before = [&](int a, int b) {
        const int c = order(a, b);
        return ascending ? c < 0 : c > 0;
    };
    if (std::is_sorted(rows.begin(), rows.end(), before))
        return;
    std::stable_sort(rows.begin(), rows.end(), before);
}

bool FileListModel::renameItem(const ShellPath& path, const String& newName)
{
    bool renamed = false;
    const String from = path.fileSystemPath();
    if (!from.empty() && isPlainName(newName)) {
        // Only the last element changes: "/a/b.txt" with the new name "c.txt" becomes "/a/c.txt".
        // Giving the name it already has starts no operation and returns false.
        const String to = combinePath(parentPath(from), newName);
        if (to != from)
            renamed = shellFileOperation(shellRename, {from}, {to});
    }
    // Runs after a refused or failed rename too, so the rows come to show what the folder really
    // holds.
    refresh();
    return renamed;
}

bool FileListModel::showContextMenu(const ModelSelection& selection, wxWindow* grid,
                                    IRename* rename, int x, int y)
{
    std::vector<int> rows;
    for (const ModelIndex& index : selection)
        if (isValidRow(index.row()))
            rows.push_back(index.row());
    // A selection may name a row more than once, for instance by several columns: 4, 2, 2 becomes
    // 2, 4. The sort must come first, as std::unique drops only neighbouring duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    std::vector<ShellNode> nodes;
    int firstRow = -1;
    for (int row : rows) {
        const FileListItem* it = item(row);
        if (!it || !it->idList.holdsList())
            continue;
        // The first row that gives a node, not simply rows[0], whose item may have no id list. It
        // has to match nodes.front(), from which the rename object takes its path.
        if (firstRow < 0)
            firstRow = row;
        nodes.emplace_back(*it->idList.get());
    }
    // Events handled while the menu is open may destroy the model, so `self` is tested before the
    // refresh.
    GuardedPtr<FileListModel> self(this);
    bool ran = false;
    // Also the case when rows are selected but none of them has an id list.
    if (nodes.empty()) {
        ran = showBackgroundMenu(grid, d_->folder.node(), x, y);
    } else {
        RenameItemOfMenu renameFirst(this, rename, ShellPath(nodes.front()));
        ran = showItemMenu(grid, nodes, x, y, rename ? &renameFirst : nullptr, firstRow);
    }
    if (ran && self)
        refresh();
    return ran;
}

} // namespace korr::gui::wx
