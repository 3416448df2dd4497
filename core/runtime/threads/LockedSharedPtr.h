#pragma once
// korr::LockedSharedPtr: a shared pointer that several threads copy and
// replace, guarded by a critical section held only for the copy or the swap.
#include "core/foundation/base/CriticalSection.h"

#include <memory>
#include <utility>

namespace korr {

template <class T>
class LockedSharedPtr
{
public:
    LockedSharedPtr() = default;
    explicit LockedSharedPtr(std::shared_ptr<T> pointer) : pointer_(std::move(pointer)) {}
    LockedSharedPtr(const LockedSharedPtr&) = delete;
    LockedSharedPtr& operator=(const LockedSharedPtr&) = delete;

    std::shared_ptr<T> get() const
    {
        CriticalSection::ScopedLock lock(section_);
        return pointer_;
    }

    // The data replaced is let go after the section is left, so its
    // destructor never runs inside it.
    void set(std::shared_ptr<T> pointer)
    {
        {
            CriticalSection::ScopedLock lock(section_);
            pointer_.swap(pointer);
        }
    }

private:
    mutable CriticalSection section_;
    std::shared_ptr<T> pointer_;
};

} // namespace korr
