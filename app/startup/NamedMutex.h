#pragma once
// A process-wide name other processes of the same user can see: a lock file
// "<name>.lock" in $XDG_RUNTIME_DIR, held with flock(2). Holding one never
// refuses another holder (the lock is shared), so two instances of the
// program both run; the lock goes with the process, however it ends.
//
// heldElsewhere asks whether any open file description holds the lock: a
// name without its file, an empty or missing $XDG_RUNTIME_DIR, or a lock
// nobody holds give false. The file is opened without following a link.
#include "core/foundation/base/String.h"

#include <optional>

namespace korr::startup {

class NamedMutex
{
public:
    // The lock file's path; empty when $XDG_RUNTIME_DIR is not an absolute
    // folder or the name holds a slash.
    static String pathOf(const String& name);

    // Creates the file when needed and holds a shared lock on it; nothing
    // when the file cannot be opened or locked.
    static std::optional<NamedMutex> create(const String& name);
    static bool heldElsewhere(const String& name);

    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

private:
    explicit NamedMutex(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Help-generation mode from the environment variable's value (null when it is
// not set) and whether the lock of the same name is held elsewhere. The
// lock wins; otherwise the value is read as a bool. A value that is neither a
// bool word nor a number leaves the mode off and is given back in `ignored`
// so that it can be logged once the trace log is open.
struct HelpGenSetting
{
    bool on = false;
    std::optional<String> ignored;
};
HelpGenSetting readHelpGenSetting(const char* value, bool lockHeld);

} // namespace korr::startup
