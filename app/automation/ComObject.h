#pragma once
// The base of every object the automation server hands out: the reference
// count of IUnknown. The count starts at 1, the creator's reference, which
// it hands on without a further AddRef; AddRef and Release change it
// atomically, so the last reference may go on any thread, and the object
// then deletes itself through its virtual destructor. Each concrete class
// answers QueryInterface itself (answerQuery serves the usual three ids).
#include "app/scripting/ComTypes.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace korr {

// The threading policy of the bases: interlocked counts, no other state.
struct ComMultiThreaded
{
    static std::int32_t increment(std::atomic<std::int32_t>& count)
    {
        return count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    static std::int32_t decrement(std::atomic<std::int32_t>& count)
    {
        // Release order so that the deleting thread sees every write made
        // through the other references.
        return count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
};

template <class I, class Threading = ComMultiThreaded>
class ComObject : public I
{
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    std::uint32_t AddRef() override
    {
        return static_cast<std::uint32_t>(Threading::increment(references_));
    }
    std::uint32_t Release() override
    {
        const std::int32_t left = Threading::decrement(references_);
        if (left == 0)
            delete this;
        return static_cast<std::uint32_t>(left);
    }

    virtual ~ComObject() = default;

protected:
    // QueryInterface for IUnknown, IDispatch (when I is a dispatch
    // interface) and `own`: S_OK with a reference added; else null and
    // E_NOINTERFACE. A null out pointer: E_POINTER.
    HRESULT answerQuery(const Guid& iid, void** result, const Guid& own)
    {
        if (!result)
            return E_POINTER;
        constexpr bool dispatch = std::is_base_of_v<ComDispatch, I>;
        if (iid == IID_IUnknown || iid == own || (dispatch && iid == IID_IDispatch)) {
            *result = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<std::int32_t> references_{1};
};

} // namespace korr
