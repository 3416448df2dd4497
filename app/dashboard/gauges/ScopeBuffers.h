#pragma once
// The scope's sample store: one bucket per pixel column of the plot for each
// channel, each bucket holding the minimum, maximum, first and last value
// that fell into its time slice. A sample costs O(channels) plus the columns
// it skips; memory is bounded by the plot width whatever the sample rate.
//
// Time base: bucket 0 of the current sweep starts at baseTime; a bucket
// covers bucketPeriod microseconds (P = time per division x 1000 / 30, 30
// pixels a division). A time per division that is not a finite number of at
// least 0.03 ms gives P = 0, and so does a negative one; while P or the
// bucket count is 0 every sample is ignored. The first sample after a reset
// starts a sweep at bucket 0; a time before the sweep's start, or a gap of
// two sweeps or more, restarts it with every bucket holding the last known
// value (not valid); buckets a sample skips hold the value of the bucket
// written before them (not valid), so a gap draws flat at the last level.
//
// Values: NaN is dropped (the time bookkeeping still happens), an infinity
// is held to the largest finite double of its sign. A sample for a channel
// the store does not have only advances the time bookkeeping.
//
// Resizing to another plot width keeps the current sweep in place: wider
// inserts empty buckets after the write position, narrower drops the oldest
// buckets of the previous sweep (or, when the write position lies beyond the
// new width, the buckets after it and the oldest of the current sweep,
// advancing baseTime, so that the newest data stays at the right). A width
// of 0 forgets everything and resets the time base.
//
// Plain value type, no GUI; one thread at a time.
#include <cstdint>
#include <vector>

namespace txcore {

struct ScopeBucket
{
    double min = 0.0;
    double max = 0.0;
    double first = 0.0;
    double last = 0.0;
    bool valid = false;
};
// The bucket as the trace geometry knows it.
using ScopeSample = ScopeBucket;

class ScopeBuffers
{
public:
    using Buffer = std::vector<ScopeBucket>;

    // Microseconds a bucket covers at that time per division (ms per 30 px).
    static std::uint64_t bucketPeriodFor(double timePerDivision);

    // Grows by empty buffers or drops the last ones.
    void setChannelCount(std::size_t count);
    std::size_t channelCount() const { return buffers_.size(); }
    // Empties every buffer (the time base stays) and sizes them again to the
    // bucket count.
    void clear();
    // The plot width (negative counts as 0) and the time per division.
    void resize(int width, double timePerDivision);
    // True when the value landed in a bucket of its channel.
    bool addSample(std::size_t channel, std::uint64_t time, double value);

    const std::vector<Buffer>& buffers() const { return buffers_; }
    std::vector<Buffer>& buffers() { return buffers_; }
    Buffer& buffer(std::size_t channel) { return buffers_[channel]; }

    std::uint32_t bucketCount() const { return bucketCount_; }
    std::uint32_t writeIndex() const { return writeIndex_; }
    // The trace geometry reads the write position through a reference.
    const std::uint32_t& writePosition() const { return writeIndex_; }
    std::uint64_t baseTime() const { return baseTime_; }
    std::uint64_t bucketPeriod() const { return bucketPeriod_; }
    std::uint64_t sweepDuration() const { return sweepDuration_; }
    bool resetPending() const { return resetPending_; }

private:
    std::vector<Buffer> buffers_;
    std::uint32_t bucketCount_ = 0;
    std::uint32_t writeIndex_ = 0;
    std::uint64_t baseTime_ = 0;
    std::uint64_t bucketPeriod_ = 0;
    std::uint64_t sweepDuration_ = 0;
    bool resetPending_ = true;
};

} // namespace txcore
