#include "analysis/logs/ValueStatistics.h"

#include <cmath>

namespace lumo {

void ValueStatistics::finish()
{
    standardDeviation = count > 0 ? std::sqrt(sumOfSquares / double(count)) : 0.0;
}

void ValueCache::resize(std::size_t n)
{
    if (capacity_ < n) {
        entries_.reset(new CachedValue[n]);
        capacity_ = n;
    }
    count_ = n;
}

} // namespace lumo
