#include "core/runtime/threads/MainThreadQueue.h"

#include <deque>
#include <mutex>
#include <wx/event.h>

namespace korr {

namespace {

// The id of the wake-up event of the queue.
constexpr int kCallQueueMessage = 0x2401;

class CallQueue : public wxEvtHandler
{
public:
    static CallQueue& instance()
    {
        static CallQueue queue;
        return queue;
    }

    bool post(std::weak_ptr<SignalImpl<>> signal)
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(signal));
        wakeLocked();
        return true;
    }

    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_THREAD || event.GetId() != kCallQueueMessage)
            return wxEvtHandler::ProcessEvent(event);
        runQueued();
        return true;
    }

private:
    // One wake-up event is queued while the queue has work.
    void wakeLocked()
    {
        if (hasWork_)
            return;
        hasWork_ = true;
        QueueEvent(new wxThreadEvent(wxEVT_THREAD, kCallQueueMessage));
    }

    // Emits what was queued when the event arrived; signals queued by those
    // emissions get a wake-up event of their own, behind other pending events.
    void runQueued()
    {
        std::deque<std::weak_ptr<SignalImpl<>>> batch;
        {
            std::lock_guard guard(lock_);
            batch.swap(queue_);
            hasWork_ = false;
        }
        while (!batch.empty()) {
            std::shared_ptr<SignalImpl<>> signal = batch.front().lock();
            batch.pop_front();
            if (!signal)
                continue;
            try {
                signal->emit();
            } catch (...) {
                // The rest of the batch stays first in line for the next turn.
                std::lock_guard guard(lock_);
                for (auto& queued : queue_)
                    batch.push_back(std::move(queued));
                queue_.swap(batch);
                if (!queue_.empty())
                    wakeLocked();
                throw;
            }
        }
    }

    std::mutex lock_;
    std::deque<std::weak_ptr<SignalImpl<>>> queue_;
    bool hasWork_ = false;
};

} // namespace

bool postSignalToMainThread(const std::weak_ptr<SignalImpl<>>& signal)
{
    return CallQueue::instance().post(signal);
}

bool postSignalToMainThread(const Signal0& signal)
{
    return CallQueue::instance().post(signal.impl());
}

} // namespace korr
