#pragma once
// vellora::comms::KorrCommsStatus: the working copy of the native engine's
// status word (the bits of vellora::Comms) and the engine's throughput.
// The status step sets the link bits from what the thread reports: locked
// (bit 2) from the security state; failing (bit 4) as it is given; a recent
// failure (bit 3) when a failure is reported now or came less than 500 ms
// ago. The throughput is the moving average of the operations delivered per
// second over the last 5 samples of at least a second each.
//
// Main thread only; the engine publishes the word.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vellora::comms {

class KorrCommsStatus
{
public:
    using Clock = std::chrono::steady_clock;

    KorrCommsStatus();

    std::uint32_t word() const { return word_; }
    void set(std::uint32_t bits) { word_ |= bits; }
    void clear(std::uint32_t bits) { word_ &= ~bits; }

    // The link bits at `now`: `failedNow` when a failure was counted since
    // the last step.
    void applyLink(bool locked, bool failing, bool failedNow, Clock::time_point now);

    // One more operation delivered.
    void countDelivered() { ++deliveredSinceSample_; }
    // Takes a sample when more than a second has passed since the last.
    void sampleThroughput(Clock::time_point now);
    double opsPerSecond() const { return opsPerSecond_; }

private:
    std::uint32_t word_ = 0;
    Clock::time_point lastFailureTime_;
    bool everFailed_ = false;

    std::uint32_t deliveredSinceSample_ = 0;
    Clock::time_point sampleStart_;
    std::array<double, 5> samples_{};
    std::size_t sampleCount_ = 0;
    std::size_t sampleNext_ = 0;
    double opsPerSecond_ = 0.0;
};

} // namespace vellora::comms
