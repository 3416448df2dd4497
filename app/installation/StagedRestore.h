#pragma once
// txcore::StagedRestore: puts a set of files in place below their roots (the
// user's folder, the definition store) all together or not at all, as a
// backup restore needs.
//
// Every entry is first written into a staging folder beside its root
// ("<root>.staging", or "<root>.staging (n)" when that is taken), so that
// nothing of the root changes while the package is read. Then each staged
// file is renamed into place; a file or a link already at the destination is
// first moved into a keeping folder beside the root ("<root>.replaced"), so a
// link is replaced, never followed. A folder part below the root that is a
// link or a file fails the restore. On any failure every file moved in goes
// out again, every kept file goes back, the folders the restore made go,
// and both folders beside the root are removed: the roots are as they were.
// The staged files are on the disk before the first one moves in, and the
// moves before the kept files go. After success the kept files are removed.
//
// Every change goes through RestoreFileOperations, which tests replace to
// fail one chosen operation. Names are "/"-separated relative paths;
// anything but a plain relative name (PackageEntryName.h) fails the restore
// before anything is written. Main thread or any one thread.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace txcore {

class RestoreFileOperations
{
public:
    enum class Kind
    {
        None,
        File,
        Folder,
        Link,
        Other,
    };

    virtual ~RestoreFileOperations() = default;
    // Creates the folder and its missing parents.
    virtual bool createFolders(const korr::String& path) = 0;
    // Writes a new file (none is at the path).
    virtual bool writeFile(const korr::String& path, std::string_view bytes) = 0;
    // Renames a file or link; one at `to` is replaced, never followed.
    virtual bool rename(const korr::String& from, const korr::String& to) = 0;
    // Removes an empty folder.
    virtual bool removeFolder(const korr::String& path) = 0;
    // Removes a folder with everything in it; links in it are removed, never
    // followed.
    virtual bool removeTree(const korr::String& path) = 0;
    // What is at the path, a link not followed.
    virtual Kind kind(const korr::String& path) = 0;
    // Puts what was written below the folder on the disk.
    virtual bool flush(const korr::String& folder) = 0;
};

// The file system's own operations.
RestoreFileOperations& diskFileOperations();

class StagedRestore
{
public:
    // Writes an entry's content to the staged path through the operations.
    using Writer = std::function<bool(RestoreFileOperations& ops, const korr::String& path)>;

    explicit StagedRestore(RestoreFileOperations& ops = diskFileOperations()) : ops_(ops) {}

    // An entry below `root` at the relative path `name`.
    void add(const korr::String& root, const korr::String& name, Writer write);
    // An entry with these bytes.
    void addBytes(const korr::String& root, const korr::String& name, std::string bytes);

    // True when every entry is in place; false leaves every root as it was
    // (error() says why).
    bool run();

    const korr::String& error() const { return error_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry
    {
        korr::String root;
        korr::String name;
        Writer write;
    };
    struct Moved
    {
        korr::String staged;
        korr::String destination;
        korr::String kept; // empty: nothing was at the destination
    };

    bool fail(const korr::String& reason);
    bool stage();
    bool moveIn();
    bool rollBack();
    // Makes the folders of `name` below `root`; false for a part that is a
    // link or not a folder.
    bool prepareFolders(const korr::String& root, const korr::String& name);

    RestoreFileOperations& ops_;
    std::vector<Entry> entries_;
    std::vector<korr::String> roots_;
    std::vector<korr::String> staging_; // per root
    std::vector<korr::String> keeping_; // per root
    std::vector<std::size_t> rootOf_;   // per entry
    std::vector<Moved> moved_;
    std::vector<korr::String> madeFolders_;
    korr::String error_;
};

// Replaces an installed file by one extracted beside it: `extract` writes
// the new file to destination + ".tmp" (an older such file removed first),
// which is then renamed over the destination, so that the installed file
// stays whole until the new one is complete. False (the temporary file
// removed, the destination unchanged) when either step fails.
bool replaceWithExtracted(const korr::String& destination,
                          const std::function<bool(const korr::String& path)>& extract,
                          RestoreFileOperations& ops = diskFileOperations());

} // namespace txcore
