#pragma once
// Listing one folder of the shell namespace on a worker thread for the file
// browser's list.
//
// The main thread hands a request (folder, name filter, which kinds of items)
// to request() and gets its id back; a newer request replaces a pending one
// and makes the pass in progress stop at its next item without a signal. A
// pass that reaches the end of the folder emits `finished` with its id; the
// emission is posted to the main thread, so the slots never run on the
// worker. The main thread then takes the finished list with takeResults(id),
// which hands it over only for the id being worked on. A list that nobody took
// is dropped at the start of the next pass.
//
// Besides the names the worker reads each item's file information and sort
// name, so that the main thread only sorts and draws; the list is handed over
// sorted by name ascending (folders first, case ignored), in one move. Items keep their names'
// bytes: a file name that is no UTF-8 keeps every byte (see Paths.h).
#include "core/foundation/base/String.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/Icon.h"
#include "core/runtime/shell/ItemIdListHolder.h"
#include "core/runtime/threads/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace korr {

class ShellFolder;
class ShellIdList;
class WildcardList;

// One listed item. The caches are filled on first use (or by the worker) and
// kept until the list is replaced.
struct FileListItem
{
    // The in-folder display name.
    String name;
    // The absolute identifier list.
    ItemIdListHolder idList;
    int reserved0 = -1;
    int reserved1 = 0;
    int reserved2 = 0;
    ui::Icon icon;
    String iconName;
    String sortName;
    // The file-system path (the parsing name).
    String path;
    String typeName;
    FileInfo fileInfo;
    bool fileInfoFilled = false;
    // A folder, or an item outside the file system: no name filter leaves it
    // out (see FileListRequest::filter).
    bool keptByEveryFilter = false;

    bool isFolder() const { return (fileInfo.attributes & fileAttributeDirectory) != 0; }
    // The lower-cased last element of the name; folders get a tab in front so
    // that they come before files in an ascending name sort.
    static String makeSortName(const String& name, bool folder);
    // Ascending by sort name.
    static bool sortsBefore(const FileListItem& a, const FileListItem& b);
};

// What one pass lists.
struct FileListRequest
{
    int ownerHandle = 0;
    // The folder's absolute identifier list; none means the namespace root.
    ItemIdListHolder folder;
    // ";"-separated wildcards matched against each file's path; folders and
    // items outside the file system are always listed. Empty lists all.
    String filter;
    bool includeFolders = true;
    bool foldersOnly = false;

    // The flags of a list mode: 0 files only, 1 folders only, any other both.
    static void flagsOfMode(int mode, bool& includeFolders, bool& foldersOnly);
};

class FileListThread : public Thread
{
public:
    FileListThread();
    ~FileListThread() override;

    // Emitted on the main thread with the id of a finished pass.
    Signal<int> finished;

    // Any thread: queues a copy of the request as the pending one and wakes
    // the worker. The ids count up from 0 and start at 0 again after the
    // largest int.
    int request(const FileListRequest& request);
    // When `id` is the id being worked on, hands the finished list over into
    // `items` and answers true; what `items` held is freed by the worker. Else
    // false and nothing changes.
    bool takeResults(int id, std::vector<std::unique_ptr<FileListItem>>& items);

    void requestStop() override;

    // Any thread: frees the items on the process-wide job thread
    // (RunnableThread::shared()), so that dropping a long list never holds up
    // the caller, for whom this thread may be gone already. The items must
    // hold nothing that belongs to the caller's thread (a drawn icon).
    static void freeInBackground(std::vector<std::unique_ptr<FileListItem>> items);

    // The id being worked on (or last finished), -1 before the first pass.
    int currentId() const;

protected:
    void run() override;

private:
    // Lists the folder; true when the pass reached the end.
    bool enumerate(const FileListRequest& request, int id);
    // The items of a file-system folder, in the order of `relatives`; false
    // when a newer request or a stop cut the pass short.
    bool listFileSystemItems(const ShellFolder& folder, const std::vector<ShellIdList>& relatives,
                             const WildcardList& filter, bool useFilter, int id,
                             std::vector<std::unique_ptr<FileListItem>>& items);
    bool newerPending(int id) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    FileListRequest pending_;
    int pendingId_ = -1;
    int lastId_ = -1;
    int currentId_ = -1;
    bool busy_ = false;
    std::vector<std::unique_ptr<FileListItem>> finishedList_;
    // Items the main thread let go of, freed by the worker.
    std::vector<std::unique_ptr<FileListItem>> discarded_;
};

} // namespace korr
