#include "app/startup/NamedMutex.h"

#include "core/foundation/base/StringToNumber.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace korr::startup {

namespace {

int openLockFile(const String& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.toStdString().c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

String NamedMutex::pathOf(const String& name)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/' || name.IsEmpty() || name.Contains(L"/"))
        return String();
    return String(folder) + L"/" + name + L".lock";
}

std::optional<NamedMutex> NamedMutex::create(const String& name)
{
    const String path = pathOf(name);
    if (path.IsEmpty())
        return std::nullopt;
    const int fd = openLockFile(path, O_CREAT);
    if (fd < 0)
        return std::nullopt;
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (locked < 0 && errno == EINTR);
    if (locked < 0) {
        ::close(fd);
        return std::nullopt;
    }
    return NamedMutex(fd);
}

bool NamedMutex::heldElsewhere(const String& name)
{
    const String path = pathOf(name);
    if (path.IsEmpty())
        return false;
    const int fd = openLockFile(path, 0);
    if (fd < 0)
        return false;
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked < 0 && errno == EINTR);
    const bool held = locked < 0 && errno == EWOULDBLOCK;
    ::close(fd); // also lets go of a lock just taken
    return held;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

NamedMutex::~NamedMutex()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HelpGenSetting readHelpGenSetting(const char* value, bool lockHeld)
{
    HelpGenSetting setting;
    if (lockHeld) {
        setting.on = true;
        return setting;
    }
    if (!value)
        return setting;
    bool ok = false;
    const bool on = parseBool(String(value), &ok);
    if (ok)
        setting.on = on;
    else
        setting.ignored = String(value);
    return setting;
}

} // namespace korr::startup
