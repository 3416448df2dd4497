#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <cstdint>
#include <wx/event.h>
#include <wx/module.h>

namespace korr {

namespace {

// The id of the wake-up event of the queue.
constexpr int kCallQueueMessage = 0x2401;

// Up to this many waiting entries a once-only post scans the list; beyond it
// the queue indexes the list.
constexpr std::size_t kScanLimit = 32;

// A waiting entry refers to the live signal when it shares its control block
// (its address alone may have been reused by a later signal).
bool refersTo(const std::weak_ptr<SignalImpl<>>& entry, const std::shared_ptr<SignalImpl<>>& signal)
{
    return !entry.owner_before(signal) && !signal.owner_before(entry);
}

std::size_t slotOf(const void* key, std::size_t mask)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(key) >> 4;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 17) & mask;
}

} // namespace

// The event handler whose queued wake-up event makes the main thread run the
// queue when it next processes pending events.
class MainThreadWaker : public wxEvtHandler
{
public:
    explicit MainThreadWaker(MainThreadQueue& queue) : queue_(queue) {}

    void wake() { QueueEvent(new wxThreadEvent(wxEVT_THREAD, kCallQueueMessage)); }

    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_THREAD || event.GetId() != kCallQueueMessage)
            return wxEvtHandler::ProcessEvent(event);
        queue_.emitQueuedSignals();
        return true;
    }

private:
    MainThreadQueue& queue_;
};

static_assert(MainThreadQueue::kNodeBatch == NodePool<int*>::kBatch);

MainThreadQueue::MainThreadQueue() : waker_(std::make_unique<MainThreadWaker>(*this))
{
    refillNodes();
}

MainThreadQueue::~MainThreadQueue()
{
    // The waker goes first, taking its queued wake-up events with it.
    waker_.reset();
    std::lock_guard guard(lock_);
    dropLocked(waiting_);
    dropLocked(dispatching_);
}

void MainThreadQueue::refillNodes()
{
    std::lock_guard guard(lock_);
    pool_.refill();
}

MainThreadQueue& MainThreadQueue::instance()
{
    static MainThreadQueue queue;
    return queue;
}

MainThreadQueue::Node* MainThreadQueue::takeFreeNodeLocked()
{
    // The pool has no capacity: it always answers a node.
    return pool_.acquire();
}

void MainThreadQueue::giveBackLocked(Node* node)
{
    node->signal.reset();
    node->key = nullptr;
    pool_.giveBack(node);
}

void MainThreadQueue::appendLocked(const std::shared_ptr<SignalImpl<>>& signal)
{
    Node* node = takeFreeNodeLocked();
    node->signal = signal;
    node->key = signal.get();
    waiting_.pushBack(node);
    ++waitingCount_;
    if (indexed_)
        indexLocked(node);
    if (pending_.exchange(1) == 0)
        waker_->wake();
}

void MainThreadQueue::indexLocked(Node* node)
{
    if ((indexUsed_ + 1) * 2 > index_.size()) {
        std::vector<Node*> old(std::max<std::size_t>(2 * index_.size(), 4 * kScanLimit));
        old.swap(index_);
        indexUsed_ = 0;
        for (Node* kept : old)
            if (kept)
                indexLocked(kept);
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = slotOf(node->key, mask);; slot = (slot + 1) & mask) {
        if (!index_[slot]) {
            index_[slot] = node;
            ++indexUsed_;
            return;
        }
        if (index_[slot]->key == node->key) {
            index_[slot] = node;
            return;
        }
    }
}

void MainThreadQueue::clearIndexLocked()
{
    if (indexUsed_ != 0)
        std::fill(index_.begin(), index_.end(), nullptr);
    indexUsed_ = 0;
    indexed_ = false;
}

bool MainThreadQueue::waitsLocked(const std::shared_ptr<SignalImpl<>>& signal)
{
    if (!indexed_ && waitingCount_ <= kScanLimit) {
        for (Node* node = waiting_.head; node; node = node->next)
            if (node->key == signal.get() && refersTo(node->signal, signal))
                return true;
        return false;
    }
    if (!indexed_) {
        indexed_ = true;
        for (Node* node = waiting_.head; node; node = node->next)
            indexLocked(node);
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = slotOf(signal.get(), mask); index_[slot]; slot = (slot + 1) & mask)
        if (index_[slot]->key == signal.get())
            return refersTo(index_[slot]->signal, signal);
    return false;
}

bool MainThreadQueue::post(const std::shared_ptr<SignalImpl<>>& signal)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return false;
    if (signal)
        appendLocked(signal);
    return true;
}

bool MainThreadQueue::post(const std::weak_ptr<SignalImpl<>>& signal)
{
    return post(signal.lock());
}

bool MainThreadQueue::postOnce(const std::shared_ptr<SignalImpl<>>& signal)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return false;
    if (signal && !waitsLocked(signal))
        appendLocked(signal);
    return true;
}

bool MainThreadQueue::postOnce(const std::weak_ptr<SignalImpl<>>& signal)
{
    return postOnce(signal.lock());
}

void MainThreadQueue::emitQueuedSignals()
{
    if (pending_.load() == 0)
        return;
    {
        std::lock_guard guard(lock_);
        pending_.exchange(0);
        dispatching_.takeAll(waiting_);
        waitingCount_ = 0;
        clearIndexLocked();
    }
    while (Node* node = dispatching_.popFront()) {
        std::weak_ptr<SignalImpl<>> reference = std::move(node->signal);
        {
            std::lock_guard guard(lock_);
            giveBackLocked(node);
        }
        std::shared_ptr<SignalImpl<>> signal = reference.lock();
        if (!signal)
            continue;
        try {
            signal->emit();
        } catch (...) {
            // What is left of this run stays ahead of newer entries; the queue
            // wakes itself for it.
            std::lock_guard guard(lock_);
            if (dispatching_.head && pending_.exchange(1) == 0)
                waker_->wake();
            throw;
        }
    }
}

void MainThreadQueue::dropLocked(List& list)
{
    while (Node* node = list.popFront())
        giveBackLocked(node);
}

void MainThreadQueue::open()
{
    std::lock_guard guard(lock_);
    open_ = true;
}

void MainThreadQueue::close()
{
    std::lock_guard guard(lock_);
    open_ = false;
    dropLocked(waiting_);
    dropLocked(dispatching_);
    waitingCount_ = 0;
    clearIndexLocked();
    pending_.store(0);
}

bool MainThreadQueue::isOpen() const
{
    std::lock_guard guard(lock_);
    return open_;
}

std::size_t MainThreadQueue::nodeCount() const
{
    std::lock_guard guard(lock_);
    return pool_.inUse() + pool_.spareCount();
}

std::size_t MainThreadQueue::waitingCount() const
{
    std::lock_guard guard(lock_);
    return waitingCount_;
}

namespace {

// Opens the process-wide queue when the GUI library starts and closes it when
// the library shuts down, so that a post after the application object is gone
// queues nothing and says so.
class MainThreadQueueModule : public wxModule
{
public:
    bool OnInit() override
    {
        MainThreadQueue::instance().open();
        return true;
    }
    void OnExit() override { MainThreadQueue::instance().close(); }

private:
    wxDECLARE_DYNAMIC_CLASS(MainThreadQueueModule);
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MainThreadQueueModule, wxModule);

bool postSignalToMainThread(const std::weak_ptr<SignalImpl<>>& signal)
{
    return MainThreadQueue::instance().post(signal);
}

bool postSignalToMainThread(const Signal0& signal)
{
    return MainThreadQueue::instance().post(signal.impl());
}

bool postSignalToMainThreadOnce(const std::weak_ptr<SignalImpl<>>& signal)
{
    return MainThreadQueue::instance().postOnce(signal);
}

bool postSignalToMainThreadOnce(const Signal0& signal)
{
    return MainThreadQueue::instance().postOnce(signal.impl());
}

} // namespace korr
