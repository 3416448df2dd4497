#include "ecu/a2l/NodeArena.h"

#include "ecu/a2l/LargeArray.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace A2L {

void* NodeArena::allocateSlow(std::size_t size)
{
    // Blocks come from malloc, which hands the memory of a released tree to
    // the next one (fresh pages cost more than the nodes). They double up to
    // 8 MiB; a node bigger than the next block gets one
    // of its own.
    const std::size_t bytes = std::max(nextBlock_, size);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    blocks_.push_back(block);
    capacity_ += bytes;
    nextBlock_ = std::min(nextBlock_ * 2, std::size_t(8) << 20);
    next_ = block + size;
    end_ = block + bytes;
    return block;
}

void NodeArena::reserve(std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t(7);
    if (!blocks_.empty() || bytes <= nextBlock_)
        return;
    char* block = static_cast<char*>(allocateLargeBytes(bytes));
    blocks_.push_back(block);
    capacity_ += bytes;
    next_ = block;
    end_ = block + bytes;
}

void NodeArena::release()
{
    for (void* block : blocks_)
        std::free(block);
    blocks_.clear();
    next_ = end_ = nullptr;
    nextBlock_ = std::size_t(256) << 10;
    capacity_ = 0;
}

NodeArena::Scope::Scope(NodeArena& arena) : previous_(detail::nodeArenaThread.active)
{
    detail::nodeArenaThread.active = &arena;
}

NodeArena::Scope::~Scope()
{
    detail::NodeArenaThread& t = detail::nodeArenaThread;
    t.active = previous_;
    t.fresh = t.freshEnd = nullptr;
}

} // namespace A2L
