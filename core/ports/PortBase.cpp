#include "core/ports/PortBase.h"

#include <chrono>
#include <thread>

namespace korr {

unsigned PortBase::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t count = 0;
    return write(bytes.data(), bytes.size(), count);
}

unsigned PortBase::readExact(void* buffer, std::size_t n, std::size_t& count,
                             PortCanRunChecker& checker, unsigned pauseMs)
{
    CriticalSection::ScopedLock guard(lock_);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    count = 0;
    while (count < n) {
        if (!checker.canRun())
            return ErrorNone;
        std::size_t got = 0;
        unsigned status = read(bytes + count, n - count, got, checker);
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
    buffer.resize(before + count);
    return status;
}

} // namespace korr
