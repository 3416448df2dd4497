#pragma once
// vellora::comms::CommsThrottle: the pacing of the native engine's thread.
// The level (0 to 20) climbs by 2 for every loop that finds more than 256
// finished operations waiting and falls by 1 only after 4000 further loops
// without that; each cycle then takes at least level x 0.5 ms. A reset may
// be requested from the main thread (resetThrottle, or an exclusive request
// that ended); the thread's open loop carries it out. Any thread: the
// counters and the request are atomics.
#include <atomic>
#include <cstddef>

namespace vellora::comms {

class CommsThrottle
{
public:
    static constexpr int kMaxLevel = 20;
    static constexpr int kQuietLoops = 4000;
    static constexpr std::size_t kBacklog = 256;

    // One loop's look at the done queue; answers whether the thread must
    // wait for the main thread to collect.
    bool onLoop(std::size_t doneCount, bool throttling);
    void reset();
    int level() const { return level_.load(std::memory_order_relaxed); }
    int countdown() const { return countdown_.load(std::memory_order_relaxed); }

    // Asks for a reset at the thread's next open attempt.
    void requestReset() { resetRequested_.store(true); }
    // Answers whether a reset was asked for, and forgets the request.
    bool takeResetRequest() { return resetRequested_.exchange(false); }

private:
    std::atomic<int> level_{0};
    std::atomic<int> countdown_{0};
    std::atomic<bool> resetRequested_{false};
};

} // namespace vellora::comms
