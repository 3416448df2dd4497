#include "core/foundation/base/CriticalSection.h"

#include "platform/thread/ThreadId.h"

namespace korr {

void CriticalSection::lock()
{
    const std::uint32_t self = platform::currentThreadId();
    mutex_.lock();
    ++depth_;
    ownerThread_ = self;
}

bool CriticalSection::tryLock()
{
    const std::uint32_t self = platform::currentThreadId();
    if (!mutex_.try_lock())
        return false;
    ++depth_;
    ownerThread_ = self;
    return true;
}

void CriticalSection::unlock()
{
    if (--depth_ == 0)
        ownerThread_ = 0;
    mutex_.unlock();
}

} // namespace korr
