#pragma once
// vellora::comms::KorrCommsLocks: the two locks of the native comms engine,
// owned by the engine (KorrComms) and shared by its parts.
//
// The queue lock (a mutex with a condition variable) guards the request
// lists, index, queues, pools and the exclusive request (KorrCommsQueues),
// the pending thread events (KorrCommsNotifier), the port facts, the pending
// Ethernet address and the "isp enable code" object (KorrCommsThread), the
// gateway's batching flag and the definition change. The send lock
// (recursive) is held by the engine's thread for a whole send and by the
// main thread while it removes operations or changes the protocol, so no
// operation is removed while it is on the wire.
//
// The send lock is always taken before the queue lock, and the queue lock
// is never held across a request's fillOp or onOpDone or a wire exchange.
#include <condition_variable>
#include <mutex>

namespace vellora::comms {

struct KorrCommsLocks
{
    mutable std::mutex queue;
    // With the queue lock: the thread waits on it for a stop, the main
    // thread's collection or a retry's time.
    std::condition_variable wake;
    mutable std::recursive_mutex send;
};

} // namespace vellora::comms
