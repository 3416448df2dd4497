#pragma once
// Memory for the objects of a tree read from a file: while a
// NodeArena::Scope lives, the nodes the thread makes (keywords, values,
// records, A2ML classes and instances, IF_DATA items) are carved out of the
// arena's blocks instead of being allocated one by one, and the arena frees
// all of them at once in release(). A node made outside a scope is an
// ordinary heap object.
//
// Every operation of the tree keeps working on such nodes: removing one
// (a list cleared, an optional child reset) runs its destructor at once and
// leaves its bytes to the arena until release(); a node made in memory later
// is a heap object and freed as usual. The owner (A2L::File) destroys the
// tree before it releases the arena.
//
// How a node knows where it lives: the allocation a scope hands out is
// remembered per thread, and the first Node constructed inside it (the
// object itself, or the value of an IF_DATA item) marks itself as arena
// memory; its destructor passes that on to the deallocation, which then
// leaves the bytes alone. Nodes must be at most 8-byte aligned.
// An arena and the nodes in it are single-threaded; scopes are per thread.
#include <cstddef>
#include <vector>

namespace A2L {

class NodeArena
{
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() { release(); }

    // `size` bytes, 8-byte aligned; std::bad_alloc when memory runs out.
    void* allocate(std::size_t size)
    {
        size = (size + 7) & ~std::size_t(7);
        if (static_cast<std::size_t>(end_ - next_) < size)
            return allocateSlow(size);
        char* p = next_;
        next_ += size;
        return p;
    }
    // Makes the next block hold at least `bytes` (when the arena holds no
    // block yet and that is more than the first block would). Such a block
    // comes from allocateLarge: its full huge pages are backed by huge pages,
    // which a tree of hundreds of megabytes fills far faster than ordinary
    // pages. A hint above what the tree takes leaves the rest untouched (at
    // most one huge page of it resident).
    void reserve(std::size_t bytes);
    // Frees every block; nothing may live in them any more.
    void release();
    // Bytes held in blocks.
    std::size_t capacity() const { return capacity_; }

    // Routes node allocations of this thread to the arena while it lives.
    class Scope
    {
    public:
        explicit Scope(NodeArena& arena);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        NodeArena* previous_;
    };

private:
    void* allocateSlow(std::size_t size);

    std::vector<void*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t nextBlock_ = std::size_t(256) << 10;
    std::size_t capacity_ = 0;
};

namespace detail {

struct NodeArenaThread
{
    NodeArena* active = nullptr;
    // The last allocation handed out by the active arena, until a Node in it
    // has claimed it.
    const char* fresh = nullptr;
    const char* freshEnd = nullptr;
    // The arena node destroyed last, until its bytes are "freed".
    const void* destroyed = nullptr;
};

inline thread_local NodeArenaThread nodeArenaThread;

// Storage for a node: from the active arena, else from the heap.
inline void* allocateNode(std::size_t size)
{
    NodeArenaThread& t = nodeArenaThread;
    if (!t.active)
        return ::operator new(size);
    char* p = static_cast<char*>(t.active->allocate(size));
    t.fresh = p;
    t.freshEnd = p + size;
    return p;
}

// Gives back what allocateNode handed out: nothing to do for arena memory.
inline void freeNode(void* p, std::size_t size)
{
    NodeArenaThread& t = nodeArenaThread;
    const char* first = static_cast<const char*>(p);
    const char* d = static_cast<const char*>(t.destroyed);
    if (d && d >= first && d < first + size) {
        t.destroyed = nullptr;
        return;
    }
    ::operator delete(p);
}

// True (once) for the first node constructed in the latest arena allocation.
inline bool claimArenaNode(const void* self)
{
    NodeArenaThread& t = nodeArenaThread;
    const char* s = static_cast<const char*>(self);
    if (s >= t.fresh && s < t.freshEnd) {
        t.fresh = t.freshEnd = nullptr;
        return true;
    }
    return false;
}

inline void arenaNodeDestroyed(const void* self)
{
    nodeArenaThread.destroyed = self;
}

} // namespace detail
} // namespace A2L
