/*
 * Keeps the link bits of the status word and a moving average of delivered operations, both driven
 * by the time the caller passes in.
 */
#include "ecu/comms/KorrCommsStatus.h"

#include "ecu/commsapi/Comms.h"

#include <algorithm>

namespace vellora::comms {

KorrCommsStatus::KorrCommsStatus() : sampleStart_(Clock::now()) {}

void KorrCommsStatus::applyLink(bool locked, bool failing, bool failedNow, Clock::time_point now)
{
    word_ = locked ? (word_ | Comms::kStatusLocked) : (word_ & ~Comms::kStatusLocked);
    word_ = failing ? (word_ | Comms::kStatusFailing) : (word_ & ~Comms::kStatusFailing);
    bool recent = false;
    if (failedNow) {
        lastFailureTime_ = now;
        everFailed_ = true;
        recent = true;
    } else {
        // everFailed_ is needed because lastFailureTime_ holds no real time before the first
        // failure. A failure 499 ms old still counts, one of 500 ms does not.
        recent = everFailed_ && now - lastFailureTime_ < std::chrono::milliseconds(500);
    }
    word_ = recent ? (word_ | Comms::kStatusRecentFailure) : (word_ & ~Comms::kStatusRecentFailure);
}

void KorrCommsStatus::sampleThroughput(Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - sampleStart_).count();
    if (seconds <= 1.0)
        return;
    sampleStart_ = now;
    // Dividing by the real span keeps late samples right: 120 operations in 1.5 s give 80.
    samples_[sampleNext_] = deliveredSinceSample_ / seconds;
    sampleNext_ = (sampleNext_ + 1) % samples_.size();
    sampleCount_ = std::min(sampleCount_ + 1, samples_.size());
    deliveredSinceSample_ = 0;
    double sum = 0;
    // Until the ring has filled, only the samples taken so far are averaged.
    for (std::size_t i = 0; i < sampleCount_; ++i)
        sum += samples_[i];
    opsPerSecond_ = sum / double(sampleCount_);
}

} // namespace vellora::comms
