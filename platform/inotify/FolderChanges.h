#pragma once
// Stands in for FindFirstChangeNotificationW, FindNextChangeNotification and
// FindCloseChangeNotification. On Linux a change handle is an inotify
// instance watching a folder and, for a subtree, every folder below it (new
// sub-folders are watched as they appear; symbolic links are not followed
// below the folder). Its descriptor polls readable while changes wait to be
// taken, so it can be waited on with platform::waitForAny.
//
// Opening watches the folder itself at once; the folders below it are found
// by reading the whole tree, which in a large folder takes long, so that is
// left to watchSubtree(), called by whoever waits on the handle. A handle is
// used by one thread at a time.
#include <memory>
#include <string>

namespace korr::platform {

class FolderChangeHandle
{
public:
    // Watches the folder for created, deleted, renamed and written files and
    // folders and for attribute changes. Null with the last error set when
    // the path is not a folder that can be watched (or the system's limit of
    // watches was reached). For a subtree only the folder itself is watched
    // on return: subtreePending() is true until watchSubtree() ran.
    static std::unique_ptr<FolderChangeHandle> open(const std::string& path, bool subtree);

    ~FolderChangeHandle();
    FolderChangeHandle(const FolderChangeHandle&) = delete;
    FolderChangeHandle& operator=(const FolderChangeHandle&) = delete;

    int fd() const { return fd_; }

    // Takes the changes that wait, so that the descriptor stops polling
    // readable, and watches the sub-folders that appeared. False when the
    // handle can report nothing more: the folder itself was deleted, or
    // reading failed (the last error tells why).
    bool rearm();

    // True while folders below the watched one may lack their watch: after
    // open, and after the system dropped changes (then sub-folders made
    // meanwhile are unknown).
    bool subtreePending() const { return subtreePending_; }
    // Reads the tree below the folder and watches every sub-folder (those
    // that cannot be watched are skipped). A change in a sub-folder made
    // after this returned is reported; one made while it runs may be missed
    // (sub-folders made meanwhile are watched all the same).
    void watchSubtree();

private:
    struct Watches;
    FolderChangeHandle(int fd, bool subtree);
    void watchBelow(const std::string& folder);
    void watchFolder(const std::string& folder);

    int fd_;
    bool subtree_;
    bool subtreePending_ = false;
    int rootWatch_ = -1;
    std::unique_ptr<Watches> watches_;
};

} // namespace korr::platform
