#pragma once
// The folders the path bar offers and the workers that list them.
//
// FileAddressBarItem is one folder of a menu, of the drop-down list or of
// the completion list: its absolute identifier list, its in-folder and
// address-bar names, its depth below the desktop and its icon. Names, depth
// and path are worked out once. The item's ShellPath is tied to the thread
// that built it: a copy starts without one and builds its own on first use,
// as does an item asked on another thread. The bitmap is loaded on first use
// and belongs to the main thread.
//
// listAddressItems lists the folders of a request: the sub-folders of a
// folder (menus), the surrounding folders of a folder (the drop-down list:
// Computer, Documents, Network, the desktop and the ancestors, the folder's
// earlier siblings, the folder, its sub-folders, its later siblings) or the
// candidates for a typed path (completion). Folders that cannot be read add
// nothing; the cancel test is asked between items.
//
// FileAddressBarThread lists one request at a time on its own thread; a
// newer request abandons the one under way. Its `finished` signal is emitted
// on the main thread with the id of the listing that ended; takeResults
// hands over copies of the newest listing only. Requests and takeResults
// belong to the main thread.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/Icon.h"
#include "core/runtime/shell/ItemIdListHolder.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/threads/Thread.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <wx/bitmap.h>

namespace korr::gui::wx {

class FileAddressBarItem
{
public:
    FileAddressBarItem() = default;
    // The item of a path; a depth of -1 is computed on first use.
    explicit FileAddressBarItem(const ShellPath& path, int depth = -1);
    FileAddressBarItem(const FileAddressBarItem& other);
    FileAddressBarItem& operator=(const FileAddressBarItem& other);

    const ItemIdListHolder& idList() const { return idList_; }
    // The item's path, built again from the identifier list on a thread
    // other than the one that built the cached one; invalid without a list.
    ShellPath path() const;
    // The in-folder display name.
    const String& name() const { return name_; }
    const String& addressBarName() const { return addressBarName_; }
    // The file-system path, or the normal display name when there is none.
    const String& completionText() const { return completionText_; }
    // Parent steps to the desktop (ShellPath::getDepth, which throws
    // ShellException for a path deeper than its walk goes); 0 for the
    // special entries.
    int depth() const;
    const ui::Icon& icon() const { return icon_; }
    // The small icon (main thread); invalid when the theme has none.
    const wxBitmap& bitmap() const;

private:
    ItemIdListHolder idList_;
    mutable std::optional<ShellPath> path_;
    mutable std::thread::id owner_;
    String name_;
    String addressBarName_;
    String completionText_;
    mutable int depth_ = -1;
    ui::Icon icon_;
    mutable wxBitmap bitmap_;
    mutable bool bitmapLoaded_ = false;
};

struct FileAddressBarRequest
{
    int id = -1;
    // The folder (list and menu mode); none means the desktop.
    ItemIdListHolder folder;
    // The typed text (completion mode).
    String text;
    bool completion = false;
    bool list = false;
};

// Fills `items` as the request's mode asks (see above); false when the
// cancel test ended the listing.
bool listAddressItems(const FileAddressBarRequest& request, std::vector<FileAddressBarItem>& items,
                      const std::function<bool()>& cancel = {});

// The sub-folders of a folder (the desktop's for an invalid path) that are or
// hold file-system folders; false when cancelled.
bool listAddressSubFolders(const ShellPath& folder, std::vector<FileAddressBarItem>& items,
                           const std::function<bool()>& cancel = {});

// The in-folder name order of the menus and the drop-down list: ascending,
// letter case aside.
void sortAddressItems(std::vector<FileAddressBarItem>& items);

class FileAddressBarThread : public Thread
{
public:
    FileAddressBarThread();
    ~FileAddressBarThread() override;

    // Main thread: a new request (completion of the text; the surrounding
    // folders of the folder); returns its id and wakes the thread.
    int requestCompletion(const String& text);
    int requestList(const ShellIdList& folder);
    // Main thread: copies of the finished listing when it is that of `id`.
    bool takeResults(int id, std::vector<FileAddressBarItem>& out);

    void requestStop() override;

    // Main thread: the id of a listing that ended (not cancelled).
    Signal<int> finished;

protected:
    void run() override;

private:
    int issue(FileAddressBarRequest request);
    void onPosted();

    std::mutex mutex_;
    std::condition_variable wake_;
    int pendingId_ = -1;
    FileAddressBarRequest pending_;
    int lastId_ = -1;
    int currentId_ = -1;
    bool busy_ = false;
    int finishedId_ = -1;
    std::vector<FileAddressBarItem> finishedItems_;
    std::vector<FileAddressBarItem> workingItems_;
    // Posted from the thread; emits `finished` on the main thread.
    Signal0 posted_;
    std::vector<int> postedIds_;
};

} // namespace korr::gui::wx
