/*
 * Turns the single transfers of a concrete port into whole-answer reads and a vector write.
 * readExact asks readTimeoutFor for a bound and then repeats readWithin under one deadline, or
 * plain read when there is no bound. The vector form grows the caller's buffer, runs the raw form
 * on the new tail and trims what did not arrive.
 */
#include "core/ports/PortBase.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {

std::uint32_t PortBase::readTimeoutFor(std::size_t) const
{
    return 0;
}

// Ignores the limit, so a port whose readTimeoutFor answers non-zero must override this one too.
unsigned PortBase::readWithin(void* buffer, std::size_t n, std::size_t& count,
                              PortCanRunChecker& checker, std::uint32_t)
{
    return read(buffer, n, count, checker);
}

unsigned PortBase::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t count = 0;
    return write(bytes.data(), bytes.size(), count);
}

unsigned PortBase::readExact(void* buffer, std::size_t n, std::size_t& count,
                             PortCanRunChecker& checker, unsigned pauseMs)
{
    using Clock = std::chrono::steady_clock;
    // Held across all repeats and pauses, so no other caller can take bytes from the middle of the
    // answer.
    CriticalSection::ScopedLock guard(lock_);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    count = 0;
    // One time-out for the whole answer: a short read that used it up is
    // not followed by another full wait.
    const std::uint32_t limitMs = n > 0 ? readTimeoutFor(n) : 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (count < n) {
        if (!checker.canRun())
            return ErrorNone;
        std::size_t got = 0;
        unsigned status;
        if (limitMs == 0) {
            status = read(bytes + count, n - count, got, checker);
        } else {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return count > 0 ? ErrorTimeout | ErrorPartial : ErrorTimeout;
            status = readWithin(bytes + count, n - count, got, checker,
                                static_cast<std::uint32_t>(left));
        }
        // The clamp keeps count at or below n, so n - count cannot wrap.
        count += std::min(got, n - count);
        if (status != ErrorNone) {
            if (count > 0 && count < n)
                status |= ErrorPartial;
            return status;
        }
        if (count < n && pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return ErrorNone;
}

unsigned PortBase::readExact(std::vector<std::uint8_t>& buffer, std::size_t n,
                             PortCanRunChecker& checker, unsigned pauseMs)
{
    const std::size_t before = buffer.size();
    buffer.resize(before + n);
    std::size_t count = 0;
    const unsigned status = readExact(buffer.data() + before, n, count, checker, pauseMs);
    // With 3 bytes held, 8 asked and 5 received, the size goes 3, 11, 8.
    buffer.resize(before + count);
    return status;
}

} // namespace korr
