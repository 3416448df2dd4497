#include "analysis/logs/RateHistogram.h"

#include <bit>
#include <string>

namespace lumo {

int RateHistogram::bucketOf(std::uint64_t milliseconds)
{
    if (milliseconds <= 1)
        return 0;
    const int log2 = 63 - std::countl_zero(milliseconds);
    return log2 < kBuckets ? log2 : kBuckets - 1;
}

int RateHistogram::typicalBucket() const
{
    std::uint64_t largest = 0;
    for (std::uint64_t c : counts_)
        if (c > largest)
            largest = c;
    std::uint64_t threshold = largest / 4;
    if (threshold == 0)
        threshold = 1;
    for (int b = 0; b < kBuckets; ++b)
        if (counts_[b] >= threshold)
            return b;
    return 0;
}

korr::String RateHistogram::format() const
{
    std::string text;
    for (int b = 0; b < kBuckets; ++b) {
        if (b != 0)
            text += ", ";
        text += std::to_string(counts_[b]);
    }
    return korr::String(text);
}

} // namespace lumo
