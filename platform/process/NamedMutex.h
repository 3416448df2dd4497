#pragma once
// Named mutexes between processes of one user, in place of the system's named
// mutex objects: a mutex is a lock file "<name>.lock" in $XDG_RUNTIME_DIR
// (or, when that is unset or not a private folder of this user, in the
// private folder "korr-<uid>" of the temporary folder), held with flock for
// as long as the NamedMutex object lives. Any number of processes may hold
// one mutex at once (a shared lock); exists() asks whether any process holds
// it now. A lock dies with its process, so a crashed run leaves none behind.
//
// Names are plain file names: one with a '/' or a leading '.', or an empty
// one, is refused (valid() false, exists() false).
//
// Any thread; one object is not shared between threads.
#include <string>

namespace korr::platform {

class NamedMutex
{
public:
    // Creates (or opens) the mutex and holds it.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when the mutex is held by this object.
    bool valid() const { return fd_ >= 0; }

    // True when some process (this one included) holds the mutex. Probes
    // take turns through the file "<name>.probe", so that one probe is never
    // taken for a holder by another.
    static bool exists(const std::string& name);
    // The folder of the lock files; empty when there is none to be had.
    static std::string folder();

private:
    int fd_ = -1;
};

} // namespace korr::platform
