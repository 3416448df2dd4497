/*
 * Translates between identifier lists of the shell namespace and file-system paths, and answers
 * queries on the items. The root's items come from one process-wide list of locations behind a
 * mutex; below a location, each item adds one name to the location's path. The queries on relative
 * items go through resolve, which builds the path from text and leaves it to its callers to look
 * at the disk, while parseDisplayName goes the other way, from text to a list. The root and the
 * Network folder have no path, so several methods must branch on them before they resolve
 * anything.
 */
#include "core/runtime/shell/ShellFolder.h"

#include "core/foundation/paths/Paths.h"

#include "platform/files/FileSystem.h"
#include "platform/folders/KnownFolders.h"
#include "platform/mounts/Mounts.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace korr {
namespace {

namespace fs = std::filesystem;

// A path without trailing separators ("/" stays).
std::string trimSlashes(std::string path)
{
    // "/media/stick//" gives "/media/stick" and "///" gives "/"; an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "/media/stick/" gives "stick", a text without a separator comes back whole, and "/" gives an
// empty name.
std::string lastComponent(const std::string& path)
{
    const std::string trimmed = trimSlashes(path);
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Adds a name to a path in place: a path built a name at a time grows
// without a copy of the whole per name.
void appendName(std::string& path, const std::string& name)
{
    // "/" plus "etc" gives "/etc", and "/srv" plus "data" gives "/srv/data", so the separator is
    // never doubled.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
}

// A name that stands for one entry of its folder.
bool isPlainName(const std::string& name)
{
    // A '/' would make one item stand for several entries, ".." would leave the folder, and a zero
    // byte would end the path early in a C call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isHiddenName(const std::string& name)
{
    return !name.empty() && name[0] == '.';
}

// Looks at the entry itself and not at a link's target, so a dangling symbolic link exists. A
// lookup that fails, for instance below a folder that may not be searched, counts as absent.
bool entryExists(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(fs::path(path), ec).type() != fs::file_type::not_found && !ec;
}

// Follows symbolic links, so a link to a folder is a folder; an error gives false.
bool isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

// Whether the folder holds a folder that an enumeration would show. A folder
// that cannot be read keeps its expander.
bool hasVisibleSubfolder(const std::string& path)
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return true;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return true;
        if (isHiddenName(it->path().filename().native()))
            continue;
        // Kept apart from the iteration's own error: an entry whose type cannot be found is passed
        // over and the search goes on. A link counts by its target.
        std::error_code typeError;
        if (it->is_directory(typeError))
            return true;
    }
    return false;
}

// The file-system type is tested before the mount point, so a "cifs" share mounted at
// "/media/share" gets "folder-remote" and not the removable icon.
String volumeIcon(const platform::MountEntry& volume)
{
    static const char* const kRemote[] = {"nfs",   "nfs4", "cifs",       "smb3",
                                          "smbfs", "9p",   "fuse.sshfs", "davfs"};
    for (const char* type : kRemote)
        if (volume.type == type)
            return "folder-remote";
    const std::string& point = volume.mountPoint;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (point.rfind("/media/", 0) == 0 || point.rfind("/run/media/", 0) == 0)
        return "drive-removable-media";
    return "drive-harddisk";
}

// The locations shared by all ShellFolder objects. `lock` guards the other fields, and they are
// read and written only in locations().
struct LocationCache
{
    std::mutex lock;
    std::vector<ShellLocation> list;
    // Tells a list that was never taken from one that was taken and came back empty.
    bool loaded = false;
    // The source's count of changes when the list was taken.
    unsigned long long sourceChanges = 0;
};

LocationCache& locationCache()
{
    static LocationCache cache;
    return cache;
}

// Runs with the cache's lock held, so a source must not ask for the locations itself: one thread
// cannot lock a std::mutex twice.
std::vector<ShellLocation> loadLocations()
{
    const ShellLocationSource& source = ShellLocationSourceHook::get();
    return source ? source() : systemShellLocations();
}

// The locations as last seen; a new look when asked or not yet taken.
std::vector<ShellLocation> locations(bool refresh)
{
    LocationCache& cache = locationCache();
    std::lock_guard guard(cache.lock);
    // Read before the list is loaded. If the source changes during the load, the stored count is
    // already behind and the next call loads again; read afterwards, it could mark an old list as
    // current.
    const unsigned long long changes = ShellLocationSourceHook::changes();
    if (refresh || !cache.loaded || cache.sourceChanges != changes) {
        cache.list = loadLocations();
        cache.loaded = true;
        cache.sourceChanges = changes;
    }
    // The copy is made while the guard still holds the lock, so callers own their list and may
    // move from it.
    return cache.list;
}

// Compares bytes as unsigned values, whatever the locale, and reduces the result to -1, 0 or 1.
int compareBytes(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

// Tries the cached list and then a fresh one, so an unknown key costs a full load on each call,
// while a cached key is answered without a look at the system. `out` is left alone when nothing
// matches.
bool findShellLocation(const std::string& key, ShellLocation& out)
{
    // A volume mounted since the last look makes for one new look.
    for (bool refresh : {false, true}) {
        for (ShellLocation& location : locations(refresh)) {
            if (location.key == key) {
                out = std::move(location);
                return true;
            }
        }
    }
    return false;
}

// The order matters to parseDisplayName, which takes the first location when two have the same
// name or the same path.
std::vector<ShellLocation> systemShellLocations()
{
    std::vector<ShellLocation> out;
    // Trimmed in the same way as the user folders below, or "/home/u/" and "/home/u" would not
    // compare equal.
    const std::string home = trimSlashes(platform::homeFolder());
    if (!home.empty())
        out.push_back({"home", translate("Home"), pathFromNativeBytes(home), "user-home"});

    struct UserFolder
    {
        const char* key;
        std::string path;
        const char* icon;
    };
    const UserFolder userFolders[] = {
        {"desktop", platform::xdgUserFolderPath("DESKTOP", "Desktop"), "user-desktop"},
        {"documents", platform::specialFolderPath(4), "folder-documents"},
        {"downloads", platform::specialFolderPath(7), "folder-download"},
        {"music", platform::xdgUserFolderPath("MUSIC", "Music"), "folder-music"},
        {"pictures", platform::xdgUserFolderPath("PICTURES", "Pictures"), "folder-pictures"},
        {"videos", platform::xdgUserFolderPath("VIDEOS", "Videos"), "folder-videos"},
    };
    for (const UserFolder& folder : userFolders) {
        // A user folder that is switched off points at the home folder itself.
        const std::string path = trimSlashes(folder.path);
        // "/" is left out as well, since the "filesystem" item below already stands for it.
        if (path.empty() || path == home || path == "/" || !isFolder(path))
            continue;
        // The name shown is the folder's own name on disk, while the key is fixed: a documents
        // folder at "/home/u/Dokumente" shows as "Dokumente" and keeps the key "documents", so
        // identifier lists survive a change of path.
        out.push_back({folder.key, pathFromNativeBytes(lastComponent(path)),
                       pathFromNativeBytes(path), folder.icon});
    }

    out.push_back({"filesystem", translate("File System"), "/", "drive-harddisk"});
    // The mount point makes the key unique where names may repeat: "/media/stick" gives the key
    // "volume:/media/stick" and the name "stick".
    for (const platform::MountEntry& volume : platform::mountedVolumes())
        out.push_back({"volume:" + volume.mountPoint,
                       pathFromNativeBytes(lastComponent(volume.mountPoint)),
                       pathFromNativeBytes(volume.mountPoint), volumeIcon(volume)});
    return out;
}

// The two arguments must describe the same folder, as nothing is checked here. The path is empty
// for the root and for the Network folder.
ShellFolder::ShellFolder(ShellIdList location, String path)
    : location_(std::move(location)), path_(std::move(path))
{}

RCPtr<ShellFolder> ShellFolder::root()
{
    return RCPtr<ShellFolder>(new ShellFolder(ShellIdList(), String()));
}

namespace {

// The list names the Network folder itself, relative to the root.
bool isNetworkItem(const ShellIdList& relative)
{
    return relative.itemCount() == 1 && relative.lastItem() == kNetworkFolderKey;
}

} // namespace

// location_ is absolute, which is the same as relative to the root, so the root's test applies to
// it.
bool ShellFolder::isNetwork() const
{
    return isNetworkItem(location_);
}

// Only the location is looked up; the names after it are joined as text, and the result need not
// exist. With "documents" at "/home/u/Documents", the root's list {"documents", "a", "b"} gives
// "/home/u/Documents/a/b". In a file-system folder an empty list gives the folder's own path.
// `out` is written only on success.
bool ShellFolder::resolve(const ShellIdList& relative, String& out) const
{
    const std::vector<std::string> items = relative.items();
    std::string path;
    std::size_t first = 0;
    if (isNetwork())
        return false;
    if (isRoot()) {
        ShellLocation location;
        if (items.empty() || !findShellLocation(items[0], location))
            return false;
        path = nativeBytesOfPath(location.path);
        // The first item was a location key and is used up. It skips the name test below, which a
        // key such as "volume:/media/stick" would fail for its slashes.
        first = 1;
    } else {
        path = nativeBytesOfPath(path_);
    }
    for (std::size_t i = first; i < items.size(); ++i) {
        // A list read by ShellIdList::fromBytes has had only its sizes checked, so every name is
        // tested before it joins the path.
        if (!isPlainName(items[i]))
            return false;
        appendName(path, items[i]);
    }
    out = pathFromNativeBytes(path);
    return true;
}

bool ShellFolder::enumerate(unsigned flags, std::vector<ShellIdList>& items) const
{
    items.clear();
    if (isNetwork())
        return true;
    if (isRoot()) {
        // Taken before the flags are tested, so enumerating the root renews the shared list even
        // when no folders are asked for.
        const std::vector<ShellLocation> list = locations(true);
        if (!(flags & shellEnumFolders))
            return true;
        // A location whose folder is missing is not listed, but it stays in the cache and its key
        // can still be found.
        for (const ShellLocation& location : list)
            if (isFolder(nativeBytesOfPath(location.path)))
                items.push_back(ShellIdList::fromItem(location.key));
        return true;
    }

    // One read of the folder's entries: their types come with the names
    // (only a link or an entry of unknown type is looked up).
    std::vector<platform::FolderEntry> entries;
    if (!platform::readFolderEntries(nativeBytesOfPath(path_), entries))
        return false;
    const bool ordered = !(flags & shellEnumUnordered);
    std::vector<std::pair<String, std::string>> names;
    names.reserve(entries.size());
    for (platform::FolderEntry& entry : entries) {
        if (isHiddenName(entry.name) && !(flags & shellEnumHidden))
            continue;
        // Folders and other entries each need their own flag; with neither set the result is empty
        // and still a success.
        if (entry.isFolder ? !(flags & shellEnumFolders) : !(flags & shellEnumNonFolders))
            continue;
        // The display text is made once per entry instead of at each comparison, and not at all
        // when no order is asked for. std::move only casts here: the name is moved when the pair
        // is built, after both arguments have been evaluated.
        names.emplace_back(ordered ? pathFromNativeBytes(entry.name) : String(),
                           std::move(entry.name));
    }
    if (ordered)
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
            // Names that differ only in case fall back to byte order, "README" before "readme".
            // Without this the order of such names would be open, as std::sort is not stable.
            const int c = a.first.CmpNoCase(b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
    items.reserve(names.size());
    for (const auto& name : names)
        items.push_back(ShellIdList::fromItem(name.second));
    return true;
}

// Collects a start path in `base` and the names below it in `parts`, then builds the list and the
// path from them side by side. `relative` changes only on success.
bool ShellFolder::parseDisplayName(const String& name, ShellIdList& relative) const
{
    const std::string text = nativeBytesOfPath(name);
    std::vector<std::string> parts;
    std::string base; // the path the parts are taken from
    ShellIdList result;

    if (isNetwork())
        return false;
    if (isRoot() && text == kNetworkFolderKey) {
        relative = ShellIdList::fromItem(kNetworkFolderKey);
        return true;
    }
    if (isRoot() && !text.empty() && text[0] == '/') {
        // "." and ".." are folded as text, without looking at links: "/home/u/../x/" becomes
        // "/home/x".
        const std::string path = trimSlashes(fs::path(text).lexically_normal().string());
        const ShellLocation* best = nullptr;
        std::string bestPath;
        const std::vector<ShellLocation> list = locations(false);
        for (const ShellLocation& location : list) {
            const std::string lp = trimSlashes(nativeBytesOfPath(location.path));
            // The byte after the prefix must be a separator, or "/home/u/Documents" would also
            // claim "/home/u/Documents2/a".
            const bool holds = lp == "/" || path == lp ||
                               (path.size() > lp.size() && path.compare(0, lp.size(), lp) == 0 &&
                                path[lp.size()] == '/');
            // The longest path wins; at equal length the earlier location stays, because the
            // comparison is strict.
            if (holds && (!best || lp.size() > bestPath.size())) {
                best = &location;
                bestPath = lp;
            }
        }
        // `best` points into `list`, so its key has to be taken before this block ends.
        if (!best || !result.append(best->key))
            return false;
        base = bestPath;
        // For "/home/u/Documents/a" under "/home/u/Documents" this leaves "/a", which a path
        // iterates as "/" and "a"; the loop drops the "/". Under the "/" location the rest has no
        // leading separator.
        const std::string rest = path.substr(std::min(path.size(), bestPath.size()));
        for (const auto& part : fs::path(rest))
            if (part.native() != "/" && !part.empty())
                parts.push_back(part.native());
    } else {
        if (text.empty() || text[0] == '/')
            return false;
        for (const auto& part : fs::path(text)) {
            const std::string p = part.native();
            if (p.empty() || p == ".")
                continue;
            // Takes back the part before it, as text: "a/../b" gives "b", while "../b" fails
            // because it would climb out of the folder.
            if (p == "..") {
                if (parts.empty())
                    return false;
                parts.pop_back();
                continue;
            }
            parts.push_back(p);
        }
        // "." or "a/.." leaves no parts. Refusing them here means that a success gives at least
        // one item.
        if (parts.empty())
            return false;
        if (isRoot()) {
            // The first part names a location, by its name or its key.
            const String first = pathFromNativeBytes(parts.front());
            const std::vector<ShellLocation> list = locations(false);
            auto it = std::find_if(list.begin(), list.end(), [&](const ShellLocation& l) {
                return l.name == first || l.key == parts.front();
            });
            if (it == list.end() || !result.append(it->key))
                return false;
            base = nativeBytesOfPath(it->path);
            parts.erase(parts.begin());
        } else {
            base = nativeBytesOfPath(path_);
        }
    }

    std::string path = base;
    for (const std::string& part : parts) {
        if (!isPlainName(part) || !result.append(part))
            return false;
        appendName(path, part);
    }
    // One test of the whole path is enough, since an entry cannot exist without the folders above
    // it.
    if (!entryExists(path))
        return false;
    relative = result;
    return true;
}

bool ShellFolder::displayNameOf(const ShellIdList& relative, unsigned flags, String& name) const
{
    const std::vector<std::string> items = relative.items();
    if (items.empty()) {
        // The root names a folder from its absolute list, so a folder bound to a location gets the
        // location's name and not that of its directory. That list is not empty, so the call goes
        // only one level deep.
        if (!isRoot())
            return root()->displayNameOf(location_, flags, name);
        if (flags & shellNameForParsing)
            return false;
        name = translate("Computer");
        return true;
    }
    if (isRoot() && isNetworkItem(relative)) {
        if (flags & shellNameForParsing)
            return false;
        name = translate("Network");
        return true;
    }
    String path;
    // Needed for a plain name too: it rejects an unknown location or a malformed name before any
    // text is given out.
    if (!resolve(relative, path))
        return false;
    const bool location = isRoot() && items.size() == 1;
    if (flags & shellNameForParsing) {
        // A location's identifier is a key and not a file name, so it gives its full path even
        // with shellNameInFolder.
        if (!(flags & shellNameInFolder) || location) {
            name = path;
        } else {
            std::string inFolder;
            // At the root the location key is skipped: {"documents", "a", "b"} gives "a/b".
            for (std::size_t i = isRoot() ? 1 : 0; i < items.size(); ++i)
                inFolder = inFolder.empty() ? items[i] : inFolder + "/" + items[i];
            name = pathFromNativeBytes(inFolder);
        }
        return true;
    }
    if (location) {
        ShellLocation found;
        if (!findShellLocation(items[0], found))
            return false;
        name = found.name;
        return true;
    }
    name = pathFromNativeBytes(items.back());
    return true;
}

// `mask` works both ways: the caller sets the bits it asks about and gets back those that apply.
std::int32_t ShellFolder::attributesOf(const ShellIdList& relative, std::uint32_t& mask) const
{
    const std::size_t count = relative.itemCount();
    std::uint32_t attributes = 0;
    // The root claims subfolders without checking its locations.
    if (count == 0 && isRoot()) {
        attributes = shellAttrFolder | shellAttrFileSysAncestor | shellAttrHasSubfolder;
        mask &= attributes;
        return shellOk;
    }
    if ((count == 0 && isNetwork()) || (isRoot() && isNetworkItem(relative))) {
        mask &= shellAttrFolder;
        return shellOk;
    }
    String path;
    if (count == 0)
        path = path_;
    else if (!resolve(relative, path)) {
        mask = 0;
        return shellFailed;
    }
    const std::string native = nativeBytesOfPath(path);
    std::error_code ec;
    // Follows symbolic links: a link to a folder gets the folder attributes, and a link whose
    // target is missing fails.
    const fs::file_status status = fs::status(fs::path(native), ec);
    if (ec || status.type() == fs::file_type::not_found) {
        mask = 0;
        return shellFailed;
    }
    const bool location = isRoot() ? count == 1 : false;
    if (fs::is_directory(status)) {
        attributes = shellAttrFolder | shellAttrFileSystem | shellAttrFileSysAncestor;
        // This reads the folder's entries, so it is done only when the bit was asked for.
        if ((mask & shellAttrHasSubfolder) && hasVisibleSubfolder(native))
            attributes |= shellAttrHasSubfolder;
    } else {
        attributes = shellAttrFileSystem;
    }
    if (!location && native != "/")
        attributes |= shellAttrCanRename | shellAttrCanDelete;
    mask &= attributes;
    return shellOk;
}

RCPtr<ShellFolder> ShellFolder::bindToFolder(const ShellIdList& relative) const
{
    if (relative.isEmpty())
        return RCPtr<ShellFolder>(new ShellFolder(location_, path_));
    // Must come before resolve, which needs a file-system path that the Network folder does not
    // have.
    if (isRoot() && isNetworkItem(relative))
        return RCPtr<ShellFolder>(new ShellFolder(relative, String()));
    String path;
    if (!resolve(relative, path) || !isFolder(nativeBytesOfPath(path)))
        return {};
    // Joining the two lists keeps the new folder's identifier absolute, however deep this folder
    // lies.
    return RCPtr<ShellFolder>(new ShellFolder(location_ + relative, path));
}

// Works on the bytes alone and never touches the disk. This is not the order of enumerate: "B"
// comes before "a" here and after it there. A list that is the start of a longer one comes first.
int ShellFolder::compareIds(const ShellIdList& a, const ShellIdList& b) const
{
    const std::vector<std::string> x = a.items();
    const std::vector<std::string> y = b.items();
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (const int c = compareBytes(x[i], y[i]))
            return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// An empty list gives this folder's own path. For other items the path is built but not checked
// against the disk.
String ShellFolder::itemPath(const ShellIdList& relative) const
{
    if (relative.isEmpty())
        return path_;
    String path;
    return resolve(relative, path) ? path : String();
}

} // namespace korr
