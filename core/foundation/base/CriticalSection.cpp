#include "core/foundation/base/CriticalSection.h"

#include "platform/thread/ThreadId.h"

namespace korr {

void CriticalSection::lock()
{
    const std::uint32_t self = platform::currentThreadId();
    mutex_.lock();
    ++depth_;
    ownerThread_.store(self, std::memory_order_relaxed);
}

bool CriticalSection::tryLock()
{
    const std::uint32_t self = platform::currentThreadId();
    if (!mutex_.try_lock())
        return false;
    ++depth_;
    ownerThread_.store(self, std::memory_order_relaxed);
    return true;
}

void CriticalSection::unlock()
{
    if (--depth_ == 0)
        ownerThread_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
}

} // namespace korr
