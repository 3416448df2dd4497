#pragma once
// Stands in for a manual-reset event and WaitForMultipleObjects (any one of
// the objects, the lowest index first). On Linux the event is an eventfd and
// the objects are descriptors that poll readable while they are signalled.
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace korr::platform {

// Set stays set until reset.
class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the system refused the event (the last error tells why).
    bool isValid() const { return fd_ >= 0; }
    void set();
    void reset();
    // Polls readable while the event is set.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

inline constexpr int kWaitFailed = -1;
inline constexpr int kWaitTimeout = -2;

// Waits at most timeoutMs (-1: no limit) until one of the descriptors polls
// readable (or reports an error or a hang-up) and returns the lowest such
// index; kWaitTimeout, or kWaitFailed with the last error set. Up to eight
// descriptors are waited on without an allocation (the XCP transports wait
// once per command).
int waitForAny(const int* fds, std::size_t count, int timeoutMs);
int waitForAny(std::initializer_list<int> fds, int timeoutMs);
int waitForAny(const std::vector<int>& fds, int timeoutMs);

// Tests only: while the switch is on, waitForAny fails with
// ERROR_INVALID_HANDLE; the failures it made are counted.
// A switch is on while a guard holds its one value (a pointer hook: read in
// one atomic load and never read through, so a thread that checks it may run
// while the test's guard ends).
struct WaitFailureSwitch
{};
inline constexpr WaitFailureSwitch kFailWaits{};
using WaitFailureHook = korr::GlobalHook<WaitFailureSwitch, const WaitFailureSwitch*>;
unsigned long injectedWaitFailures();

} // namespace korr::platform
