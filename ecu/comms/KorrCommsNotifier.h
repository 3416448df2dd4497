#pragma once
// vellora::comms::KorrCommsNotifier: how the native engine's main-thread
// turn is asked for, and what the engine's thread has to report on it.
// notify posts the notifier signal to the main thread's call queue once
// until the turn has run (finishTurn); post keeps a thread event for the
// turn and notifies. The engine connects the signal to its
// notifyMainThread. The pending events and the pending flag's changes are
// guarded by the queue lock.
//
// notify and post: any thread; take and finishTurn: the main thread.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/comms/KorrCommsLocks.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vellora::comms {

// What the engine's thread has to report, carried to the main thread.
struct ThreadEvent
{
    enum Kind
    {
        OpenFailure,
        BaudChanged,
        AddressChanged,
        Failure,
    };
    explicit ThreadEvent(Kind k) : kind(k) {}
    Kind kind;
    std::uint32_t number = 0;
    bool first = false;
    korr::String text;
};

class KorrCommsNotifier
{
public:
    explicit KorrCommsNotifier(KorrCommsLocks& locks);
    KorrCommsNotifier(const KorrCommsNotifier&) = delete;
    KorrCommsNotifier& operator=(const KorrCommsNotifier&) = delete;

    // The signal the main thread's call queue carries.
    korr::Signal<>& signal() { return signal_; }

    // Asks for a main-thread turn (once while one is pending).
    void notify();
    // A turn is asked for and has not yet finished.
    bool pending() const { return pending_.load(); }
    void post(ThreadEvent event);
    // The events posted since the last call.
    std::vector<ThreadEvent> take();
    // The turn has run: the next notify asks again, and the waiting thread
    // wakes.
    void finishTurn();

private:
    KorrCommsLocks& locks_;
    std::atomic<bool> pending_{false};
    std::vector<ThreadEvent> events_;
    korr::Signal<> signal_;
};

} // namespace vellora::comms
