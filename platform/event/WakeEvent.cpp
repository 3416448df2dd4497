#include "platform/event/WakeEvent.h"

#include "platform/errors/WinError.h"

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

int waitForAny(const std::vector<int>& fds, int timeoutMs)
{
    if (WaitFailureHook::get()) {
        ++failedWaits;
        setLastError(ERROR_INVALID_HANDLE);
        return kWaitFailed;
    }
    std::vector<pollfd> polled(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i)
        polled[i] = {fds[i], POLLIN, 0};
    for (;;) {
        int r = ::poll(polled.data(), polled.size(), timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            setLastErrorFromErrno();
            return kWaitFailed;
        }
        if (r == 0)
            return kWaitTimeout;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents != 0)
                return static_cast<int>(i);
        return kWaitTimeout;
    }
}

unsigned long injectedWaitFailures()
{
    return failedWaits.load();
}

} // namespace korr::platform
