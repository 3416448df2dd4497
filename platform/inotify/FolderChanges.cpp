#include "platform/inotify/FolderChanges.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace korr::platform {

namespace {

// File and folder names, attributes, sizes and write times; and the end of
// the watched folder itself.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The clock the file system stamps change times with: the coarse real time.
// A change made after this call has a change time that is not earlier.
void fileSystemNow(std::int64_t& seconds, long& nanoseconds)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    seconds = now.tv_sec;
    nanoseconds = now.tv_nsec;
}

} // namespace

struct FolderChangeHandle::Watches
{
    std::string root;
    std::unordered_map<int, std::string> paths; // watch descriptor -> folder
    // Folders whose sub-folders are left to watchSubtree.
    std::vector<std::string> later;
};

FolderChangeHandle::FolderChangeHandle(int fd, bool subtree)
    : fd_(fd), subtree_(subtree), watches_(std::make_unique<Watches>())
{}

FolderChangeHandle::~FolderChangeHandle()
{
    // Closing the instance removes all of its watches.
    ::close(fd_);
}

std::unique_ptr<FolderChangeHandle> FolderChangeHandle::open(const std::string& path, bool subtree,
                                                             bool later)
{
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        setLastErrorFromErrno();
        return nullptr;
    }
    std::int64_t sinceSeconds = 0;
    long sinceNanoseconds = 0;
    fileSystemNow(sinceSeconds, sinceNanoseconds);
    int wd = ::inotify_add_watch(fd, path.c_str(), kMask);
    if (wd < 0) {
        std::uint32_t code = setLastErrorFromErrno();
        ::close(fd);
        setLastError(code);
        return nullptr;
    }
    std::unique_ptr<FolderChangeHandle> handle(new FolderChangeHandle(fd, subtree));
    handle->rootWatch_ = wd;
    handle->sinceSeconds_ = sinceSeconds;
    handle->sinceNanoseconds_ = sinceNanoseconds;
    handle->watches_->root = path;
    handle->watches_->paths[wd] = path;
    handle->walksLater_ = later;
    if (subtree) {
        handle->watches_->later.push_back(path);
        handle->subtreePending_ = true;
    }
    if (!later)
        handle->watchSubtree();
    return handle;
}

void FolderChangeHandle::walkLater(const std::string& folder)
{
    // The earliest time of those waiting counts for all of them.
    if (watches_->later.empty())
        fileSystemNow(sinceSeconds_, sinceNanoseconds_);
    watches_->later.push_back(folder);
    subtreePending_ = true;
}

bool FolderChangeHandle::watchSubtree(const std::function<bool()>& stop)
{
    if (!subtreePending_)
        return false;
    subtreePending_ = false;
    std::vector<std::string> folders;
    folders.swap(watches_->later);
    bool changed = false;
    for (const std::string& folder : folders) {
        if (stop && stop())
            break;
        // Only a walk left for later runs while the folder is already watched.
        changed = watchBelow(folder, stop, walksLater_) || changed;
    }
    return changed;
}

void FolderChangeHandle::watchFolder(const std::string& folder)
{
    int wd = ::inotify_add_watch(fd_, folder.c_str(), kMask | IN_DONT_FOLLOW);
    if (wd >= 0)
        watches_->paths[wd] = folder; // a folder moved within the tree keeps its watch
}

bool FolderChangeHandle::watchBelow(const std::string& folder, const std::function<bool()>& stop,
                                    bool checkChanges)
{
    namespace fs = std::filesystem;
    bool changed = false;
    // Changed at or after the watch began: the file system's stamps are
    // coarse, so one made just before in the same tick counts too.
    auto changedSince = [&](const fs::path& path) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        return st.st_ctim.tv_sec > sinceSeconds_ ||
               (st.st_ctim.tv_sec == sinceSeconds_ && st.st_ctim.tv_nsec >= sinceNanoseconds_);
    };
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (stop && stop())
            return changed;
        // The entry's type comes with the listing: no status query per
        // entry, which in a folder of many files kept the caller waiting.
        std::error_code typeError;
        if (it->is_symlink(typeError))
            continue;
        const bool isFolder = it->is_directory(typeError);
        if (isFolder)
            watchFolder(it->path().string());
        // The folder's own watch covers its files; below it, what changed
        // before its folder was watched left no event. A folder's change
        // time is read once it is watched, so nothing falls between.
        if (checkChanges && !changed && (isFolder || it.depth() > 0))
            changed = changedSince(it->path());
    }
    return changed;
}

bool FolderChangeHandle::rearm()
{
    alignas(inotify_event) char buffer[16384];
    bool rootGone = false;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            setLastErrorFromErrno();
            return false;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: sub-folders that appeared meanwhile are
                // found by looking again (by watchSubtree when the walks were
                // left to the caller).
                if (subtree_ && walksLater_)
                    walkLater(watches_->root);
                else if (subtree_)
                    watchBelow(watches_->root);
                continue;
            }
            if (event->mask & IN_IGNORED) {
                if (event->wd == rootWatch_)
                    rootGone = true;
                watches_->paths.erase(event->wd);
                continue;
            }
            if (subtree_ && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                event->len > 0) {
                auto parent = watches_->paths.find(event->wd);
                if (parent != watches_->paths.end()) {
                    std::string folder = parent->second + "/" + event->name;
                    watchFolder(folder);
                    // What was made inside before the watch existed; a
                    // large tree moved in is walked by the caller's thread,
                    // which may hold a lock while it rearms.
                    if (walksLater_)
                        walkLater(folder);
                    else
                        watchBelow(folder);
                }
            }
        }
    }
    if (rootGone) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace korr::platform
