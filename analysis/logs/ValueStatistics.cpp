#include "analysis/logs/ValueStatistics.h"

#include <cmath>

namespace lumo {

bool ValueStatistics::add(double x)
{
    if (std::isnan(x))
        return true;
    const std::int64_t next = count + 1;
    const double delta = x - mean;
    mean += delta / double(next);
    sumOfSquares += double(count) / double(next) * delta * delta;
    count = next;
    return false;
}

void ValueStatistics::finish()
{
    standardDeviation = count > 0 ? std::sqrt(sumOfSquares / double(count)) : 0.0;
}

void DecimalsEstimate::add(double x)
{
    if (divisor <= 1 || x == last || std::isnan(x))
        return;
    last = x;
    const double a = std::fabs(x);
    if (a > 1e-12 && a < 1e-8) {
        divisor = 0;
        return;
    }
    double whole;
    const double fraction = std::modf(a, &whole); // 0 for infinities
    const std::uint64_t f = std::uint64_t(std::llround(fraction * 1e8));
    while (f % divisor != 0) {
        ++decimals;
        divisor /= 10;
        if (divisor <= 1)
            break;
    }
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
