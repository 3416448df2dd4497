#pragma once
// How often a channel's samples came: 16 counters of sample intervals in
// milliseconds on a logarithmic scale. The PC logging worker keeps one per
// stream and writes it to the trace log at the end of a log; the PC log
// export measures a stream's typical interval with one. Plain value; one
// thread at a time.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>

namespace lumo {

class RateHistogram
{
public:
    static constexpr int kBuckets = 16;

    // Interval 0 or 1 ms counts in bucket 0, d in floor(log2 d), and every
    // interval of 32768 ms or more in bucket 15.
    static int bucketOf(std::uint64_t milliseconds);

    void add(std::uint64_t milliseconds) { ++counts_[bucketOf(milliseconds)]; }
    void clear() { counts_.fill(0); }

    // The lowest bucket that holds at least a quarter (at least 1) of the
    // largest count; on equal largest counts the lower bucket wins. 0 for an
    // empty histogram.
    int typicalBucket() const;

    std::uint64_t count(int bucket) const { return counts_.at(bucket); }
    const std::array<std::uint64_t, kBuckets>& counts() const { return counts_; }

    // The counters in decimal, bucket 0 first, joined by ", ".
    korr::String format() const;

private:
    std::array<std::uint64_t, kBuckets> counts_{};
};

} // namespace lumo
