#include "fuzz/ScriptHostAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

class BudgetAllocator final : public v8::ArrayBuffer::Allocator
{
public:
    explicit BudgetAllocator(std::size_t budget) : budget_(budget) {}

    void* Allocate(std::size_t length) override
    {
        void* data = AllocateUninitialized(length);
        if (data && length)
            std::memset(data, 0, length);
        return data;
    }
    void* AllocateUninitialized(std::size_t length) override
    {
        std::size_t used = used_.load();
        do {
            if (length > budget_ - used)
                return nullptr;
        } while (!used_.compare_exchange_weak(used, used + length));
        void* data = std::malloc(length ? length : 1);
        if (!data)
            used_ -= length;
        return data;
    }
    void Free(void* data, std::size_t length) override
    {
        if (!data)
            return;
        std::free(data);
        used_ -= length;
    }

private:
    const std::size_t budget_;
    std::atomic<std::size_t> used_{0};
};

} // namespace

v8::ArrayBuffer::Allocator* newBudgetArrayBufferAllocator(std::size_t budget)
{
    return new BudgetAllocator(budget);
}
