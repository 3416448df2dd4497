#pragma once
// vellora::ZEthernetClock: the time a connection to an Ethernet ECU runs on:
// its age (a link silent for ten seconds says so) and its waits for
// datagrams. The system's steady clock unless a test gives the port its own,
// whose waits for datagrams that never come may end at once and move its
// time on by their length.
//
// The port's thread waits and reads the time; the connection's worker thread
// only notifies the condition waited on.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vellora {

class ZEthernetClock
{
public:
    virtual ~ZEthernetClock() = default;
    // Milliseconds from an arbitrary start.
    virtual std::uint64_t nowMs() = 0;
    // With `lock` held: waits on `condition` until `ready` answers true or
    // `ms` milliseconds passed; answers ready().
    virtual bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                         unsigned ms, const std::function<bool()>& ready) = 0;

    // The steady clock of the system.
    static ZEthernetClock& system();
};

} // namespace vellora
