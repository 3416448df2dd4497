#include "app/analysis_views/ColumnFold.h"

#include <cstring>

namespace lumo {

namespace {

// The first of `start` and values [from, end) that equals zero.
double firstZero(double start, const double* values, std::size_t from, std::size_t end)
{
    if (start == 0.0)
        return start;
    for (std::size_t j = from; j < end; ++j)
        if (values[j] == 0.0)
            return values[j];
    return start;
}

} // namespace

// Where the column ends among samples [from, count) (the first at or after
// hi), the low and high of the samples before it folded into `low` and
// `high`, and how many of them lie at another time than `first`.
//
// Bit for bit one std::min and std::max after the other, four samples at a
// time with four running values each, so that no comparison waits for the
// one before: a NaN never replaces a number (and a NaN start stays), equal
// numbers have equal bits except the zeros, and of those the first in
// order wins, as in the single fold. Kept out of line, so that its running
// values stay in registers.
std::size_t foldColumn(const TimeValue* times, const double* values, std::size_t from,
                       std::size_t count, TimeValue hi, TimeValue first, double& low, double& high,
                       std::uint64_t& other)
{
    double l0 = low, l1 = low, l2 = low, l3 = low;
    double h0 = high, h1 = high, h2 = high, h3 = high;
    std::uint64_t others = 0;
    std::size_t j = from;
    for (; j + 4 <= count; j += 4) {
        const TimeValue* t = times + j;
        if (!((t[0] < hi) & (t[1] < hi) & (t[2] < hi) & (t[3] < hi)))
            break;
        others += std::uint64_t(t[0] != first) + std::uint64_t(t[1] != first) +
                  std::uint64_t(t[2] != first) + std::uint64_t(t[3] != first);
        const double a = values[j], b = values[j + 1], c = values[j + 2], d = values[j + 3];
        l0 = a < l0 ? a : l0;
        l1 = b < l1 ? b : l1;
        l2 = c < l2 ? c : l2;
        l3 = d < l3 ? d : l3;
        h0 = h0 < a ? a : h0;
        h1 = h1 < b ? b : h1;
        h2 = h2 < c ? c : h2;
        h3 = h3 < d ? d : h3;
    }
    for (; j < count && times[j] < hi; ++j) {
        others += times[j] != first ? 1 : 0;
        const double v = values[j];
        l0 = v < l0 ? v : l0;
        h0 = h0 < v ? v : h0;
    }
    double lo = l0;
    lo = l1 < lo ? l1 : lo;
    lo = l2 < lo ? l2 : lo;
    lo = l3 < lo ? l3 : lo;
    double up = h0;
    up = up < h1 ? h1 : up;
    up = up < h2 ? h2 : up;
    up = up < h3 ? h3 : up;
    if (lo == 0.0)
        lo = firstZero(low, values, from, j);
    if (up == 0.0)
        up = firstZero(high, values, from, j);
    low = lo;
    high = up;
    other = others;
    return j;
}

namespace {

#if defined(__x86_64__)
// The same fold with the vector unit of AVX2, where the processor has it:
// four samples a step in one register each for their times, lows and
// highs (the lanes' comparisons are those of the single fold).
using WideTimes = std::int64_t __attribute__((vector_size(32)));
using WideValues = double __attribute__((vector_size(32)));

[[gnu::target("avx2")]] std::size_t foldWide(const TimeValue* times, const double* values,
                                             std::size_t from, std::size_t count, TimeValue hi,
                                             TimeValue first, double& low, double& high,
                                             std::uint64_t& other)
{
    WideValues l = {low, low, low, low};
    WideValues h = {high, high, high, high};
    const WideTimes his = {hi, hi, hi, hi};
    const WideTimes firsts = {first, first, first, first};
    WideTimes others = {0, 0, 0, 0};
    std::size_t j = from;
    for (; j + 4 <= count; j += 4) {
        WideTimes t;
        std::memcpy(&t, times + j, sizeof t);
        const WideTimes below = t < his;
        if (__builtin_ia32_movmskpd256(reinterpret_cast<WideValues>(below)) != 0xF)
            break;
        others -= t != firsts;
        WideValues v;
        std::memcpy(&v, values + j, sizeof v);
        l = v < l ? v : l;
        h = h < v ? v : h;
    }
    double lo = l[0];
    lo = l[1] < lo ? l[1] : lo;
    lo = l[2] < lo ? l[2] : lo;
    lo = l[3] < lo ? l[3] : lo;
    double up = h[0];
    up = up < h[1] ? h[1] : up;
    up = up < h[2] ? h[2] : up;
    up = up < h[3] ? h[3] : up;
    std::uint64_t counted = std::uint64_t(others[0] + others[1] + others[2] + others[3]);
    for (; j < count && times[j] < hi; ++j) {
        counted += times[j] != first ? 1 : 0;
        const double v = values[j];
        lo = v < lo ? v : lo;
        up = up < v ? v : up;
    }
    if (lo == 0.0)
        lo = firstZero(low, values, from, j);
    if (up == 0.0)
        up = firstZero(high, values, from, j);
    low = lo;
    high = up;
    other = counted;
    return j;
}

const bool kWideFold = __builtin_cpu_supports("avx2");
#else
constexpr bool kWideFold = false;
#endif

} // namespace

bool hasWideColumnFold()
{
    return kWideFold;
}

std::size_t foldColumnWide(const TimeValue* times, const double* values, std::size_t from,
                           std::size_t count, TimeValue hi, TimeValue first, double& low,
                           double& high, std::uint64_t& other)
{
#if defined(__x86_64__)
    if (kWideFold)
        return foldWide(times, values, from, count, hi, first, low, high, other);
#endif
    return foldColumn(times, values, from, count, hi, first, low, high, other);
}

std::size_t foldColumnFast(const TimeValue* times, const double* values, std::size_t from,
                           std::size_t count, TimeValue hi, TimeValue first, double& low,
                           double& high, std::uint64_t& other)
{
    return foldColumnWide(times, values, from, count, hi, first, low, high, other);
}

} // namespace lumo
