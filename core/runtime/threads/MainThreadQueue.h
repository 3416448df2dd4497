#pragma once
// The main thread's call queue: signals queued from any thread are emitted on
// the main thread, in the order they were queued, when it next processes
// pending events. Only weak references travel: a signal that has died by then
// is skipped.
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/NodePool.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace korr {

class MainThreadWaker;

// The queue behind postSignalToMainThread. Entries live in three node lists:
// the waiting list that posts append to, the dispatch list the main thread
// emits from, and a pool of free nodes, so that posting allocates nothing once
// the pool is large enough. The queue accepts posts while it is open: the
// process-wide queue opens when the GUI library starts and closes when the
// application object goes away.
class MainThreadQueue
{
public:
    // Nodes made when the queue is built and whenever a post finds the pool
    // empty.
    static constexpr std::size_t kNodeBatch = 64;

    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    static MainThreadQueue& instance();

    // Appends the signal to the waiting list and wakes the main thread.
    // Returns false, queueing nothing, while the queue is closed. A signal
    // that is already dead is not queued (it has nothing to emit).
    bool post(const std::shared_ptr<SignalImpl<>>& signal);
    bool post(const std::weak_ptr<SignalImpl<>>& signal);
    // As post, but appends only when no waiting entry refers to the same
    // signal. Entries already taken for dispatch are not searched. A long
    // waiting list is searched through an index built on first need.
    bool postOnce(const std::shared_ptr<SignalImpl<>>& signal);
    bool postOnce(const std::weak_ptr<SignalImpl<>>& signal);

    // Main thread: emits what is queued, outside the lock, in order. A slot
    // that posts lands behind this run: the next wake-up emits it. A slot that
    // throws ends the run; the entries after it stay first in line and the
    // queue wakes itself again for them.
    void emitQueuedSignals();

    // Accepting posts. close() also drops every queued entry unemitted.
    void open();
    void close();
    bool isOpen() const;

    // Brings the spare nodes to exactly one batch (the application object
    // does so once at its construction).
    void refillNodes();

    // What tests look at: the nodes that exist (in use and spare) and the
    // entries waiting.
    std::size_t nodeCount() const;
    std::size_t waitingCount() const;

private:
    struct Node
    {
        std::weak_ptr<SignalImpl<>> signal;
        // The signal's address when it was queued; only compared, never used.
        const void* key = nullptr;
        Node* next = nullptr;
    };
    using List = NodeList<Node>;

    Node* takeFreeNodeLocked();
    void giveBackLocked(Node* node);
    void appendLocked(const std::shared_ptr<SignalImpl<>>& signal);
    void dropLocked(List& list);
    bool waitsLocked(const std::shared_ptr<SignalImpl<>>& signal);
    void indexLocked(Node* node);
    void clearIndexLocked();

    mutable std::mutex lock_;
    List waiting_;
    List dispatching_; // main thread only, spliced into under the lock
    NodePool<Node> pool_;
    std::size_t waitingCount_ = 0;
    bool open_ = false;
    // 1 while the waiting list may hold entries; a post that turns it from 0
    // to 1 wakes the main thread, later ones find a wake-up under way.
    std::atomic<int> pending_{0};
    std::unique_ptr<MainThreadWaker> waker_;
    // Open-addressed index of the waiting list by key (the newest node of each
    // key), kept only while a once-only post has met a long waiting list; it
    // is emptied, keeping its memory, when the waiting list is taken.
    std::vector<Node*> index_;
    std::size_t indexUsed_ = 0;
    bool indexed_ = false;
};

// Queues one emission of the signal; never blocks and never emits inside the
// call. Returns true when the emission was queued, false when the application
// is gone (or not yet there).
bool postSignalToMainThread(const Signal0& signal);
bool postSignalToMainThread(const std::weak_ptr<SignalImpl<>>& signal);

// As postSignalToMainThread, but a signal that is still waiting for its
// emission is not queued a second time.
bool postSignalToMainThreadOnce(const Signal0& signal);
bool postSignalToMainThreadOnce(const std::weak_ptr<SignalImpl<>>& signal);

} // namespace korr
