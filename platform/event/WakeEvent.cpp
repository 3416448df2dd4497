#include "platform/event/WakeEvent.h"

#include "platform/errors/WinError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korr::platform {

namespace {

std::atomic<unsigned long> failedWaits{0};

} // namespace

WakeEvent::WakeEvent()
{
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0)
        setLastErrorFromErrno();
}

WakeEvent::~WakeEvent()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeEvent::set()
{
    std::uint64_t one = 1;
    // The counter only needs to be non-zero; a full counter is as good.
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeEvent::reset()
{
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
}

int waitForAny(const int* fds, std::size_t count, int timeoutMs)
{
    if (WaitFailureHook::get()) {
        ++failedWaits;
        setLastError(ERROR_INVALID_HANDLE);
        return kWaitFailed;
    }
    constexpr std::size_t kInline = 8;
    std::array<pollfd, kInline> inlined;
    std::vector<pollfd> spilled;
    pollfd* polled = inlined.data();
    if (count > kInline) {
        spilled.resize(count);
        polled = spilled.data();
    }
    for (std::size_t i = 0; i < count; ++i)
        polled[i] = {fds[i], POLLIN, 0};
    for (;;) {
        int r = ::poll(polled, nfds_t(count), timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            setLastErrorFromErrno();
            return kWaitFailed;
        }
        if (r == 0)
            return kWaitTimeout;
        for (std::size_t i = 0; i < count; ++i)
            if (polled[i].revents != 0)
                return static_cast<int>(i);
        return kWaitTimeout;
    }
}

int waitForAny(std::initializer_list<int> fds, int timeoutMs)
{
    return waitForAny(fds.begin(), fds.size(), timeoutMs);
}

int waitForAny(const std::vector<int>& fds, int timeoutMs)
{
    return waitForAny(fds.data(), fds.size(), timeoutMs);
}

unsigned long injectedWaitFailures()
{
    return failedWaits.load();
}

} // namespace korr::platform
