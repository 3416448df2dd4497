#include "ecu/comms/KorrCommsNotifier.h"

#include "core/runtime/threads/MainThreadQueue.h"

namespace vellora::comms {

KorrCommsNotifier::KorrCommsNotifier(KorrCommsLocks& locks) : locks_(locks)
{
    events_.reserve(8);
}

void KorrCommsNotifier::notify()
{
    std::lock_guard guard(locks_.queue);
    if (pending_.load())
        return;
    pending_.store(true);
    korr::postSignalToMainThread(signal_);
}

void KorrCommsNotifier::post(ThreadEvent event)
{
    {
        std::lock_guard guard(locks_.queue);
        events_.push_back(std::move(event));
    }
    notify();
}

std::vector<ThreadEvent> KorrCommsNotifier::take()
{
    std::vector<ThreadEvent> events;
    std::lock_guard guard(locks_.queue);
    if (events_.empty())
        return events;
    events.swap(events_);
    events_.reserve(8);
    return events;
}

void KorrCommsNotifier::finishTurn()
{
    std::lock_guard guard(locks_.queue);
    pending_.store(false);
    locks_.wake.notify_all();
}

} // namespace vellora::comms
