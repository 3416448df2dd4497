#include "platform/process/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korr::platform {
namespace {

// A real folder of the effective user that no one else may write to.
bool isPrivateFolder(const std::string& path)
{
    struct stat st
    {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0022) == 0;
}

bool validName(const std::string& name)
{
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The lock file "<name><suffix>" opened without following a link; -1 when
// it cannot be had.
int openLockFile(const std::string& name, bool create, const char* suffix = ".lock")
{
    if (!validName(name))
        return -1;
    const std::string dir = NamedMutex::folder();
    if (dir.empty())
        return -1;
    const std::string path = dir + "/" + name + suffix;
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd;
    do
        fd = ::open(path.c_str(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::string NamedMutex::folder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        if (*runtime == '/' && isPrivateFolder(runtime))
            return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string own = base + "/korr-" + std::to_string(geteuid());
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(own) ? own : std::string();
}

NamedMutex::NamedMutex(const std::string& name)
{
    fd_ = openLockFile(name, true);
    if (fd_ < 0)
        return;
    int rc;
    do
        rc = ::flock(fd_, LOCK_SH);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

NamedMutex::~NamedMutex()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool NamedMutex::exists(const std::string& name)
{
    const int fd = openLockFile(name, false);
    if (fd < 0)
        return false;
    // Probes take turns through "<name>.probe": two at the same moment would
    // each find the other's exclusive lock below and take it for a holder.
    const int turn = openLockFile(name, true, ".probe");
    if (turn >= 0) {
        int rc;
        do
            rc = ::flock(turn, LOCK_EX);
        while (rc != 0 && errno == EINTR);
    }
    // An exclusive lock is refused while any holder's shared lock lives. The
    // probe's own lock is let go at once.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (turn >= 0)
        ::close(turn);
    return held;
}

} // namespace korr::platform
