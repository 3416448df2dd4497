#pragma once
// Stands in for FindFirstChangeNotificationW, FindNextChangeNotification and
// FindCloseChangeNotification. On Linux a change handle is an inotify
// instance watching a folder and, for a subtree, every folder below it (new
// sub-folders are watched as they appear; symbolic links are not followed
// below the folder). Its descriptor polls readable while changes wait to be
// taken, so it can be waited on with platform::waitForAny.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korr::platform {

class FolderChangeHandle
{
public:
    // Watches the folder for created, deleted, renamed and written files and
    // folders and for attribute changes. Null with the last error set when
    // the path is not a folder that can be watched (or the system's limit of
    // watches was reached). Sub-folders that cannot be watched are skipped.
    // With `later` the sub-folders of a subtree are left to watchSubtree:
    // walking a large tree takes long, and the thread that waits on the
    // handle can take that time where the caller cannot.
    static std::unique_ptr<FolderChangeHandle> open(const std::string& path, bool subtree,
                                                    bool later = false);

    // Watches the sub-folders that open left for later, or that rearm left
    // for later (below a folder that appeared, or all after the system
    // dropped changes); nothing once done.
    // A walk that `stop` ends early (asked between folders) is not taken up
    // again. True when something below the folder changed after the handle
    // began to watch it and before the walk watched its folder: the change
    // made no event, so the caller reports it itself.
    bool watchSubtree(const std::function<bool()>& stop = {});
    bool subtreePending() const { return subtreePending_; }

    ~FolderChangeHandle();
    FolderChangeHandle(const FolderChangeHandle&) = delete;
    FolderChangeHandle& operator=(const FolderChangeHandle&) = delete;

    int fd() const { return fd_; }

    // Takes the changes that wait, so that the descriptor stops polling
    // readable, and watches the sub-folders that appeared (with `later`, the
    // folders below them are left to watchSubtree). False when the
    // handle can report nothing more: the folder itself was deleted, or
    // reading failed (the last error tells why).
    bool rearm();

private:
    struct Watches;
    FolderChangeHandle(int fd, bool subtree);
    // True when `stop` was given and an entry below changed since `since_`.
    bool watchBelow(const std::string& folder, const std::function<bool()>& stop = {},
                    bool checkChanges = false);
    void watchFolder(const std::string& folder);
    // Leaves the folders below `folder` to watchSubtree.
    void walkLater(const std::string& folder);

    int fd_;
    bool subtree_;
    bool subtreePending_ = false;
    bool walksLater_ = false;
    int rootWatch_ = -1;
    // When the handle began to watch (or to miss events), in the file
    // system's clock: what changed since then before its folder was watched
    // is found by its change time.
    std::int64_t sinceSeconds_ = 0;
    long sinceNanoseconds_ = 0;
    std::unique_ptr<Watches> watches_;
};

} // namespace korr::platform
