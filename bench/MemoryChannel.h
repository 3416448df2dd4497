#pragma once
// A log channel whose samples are two arrays in memory (times and double
// values), read through the channel operations the sample cursor uses: for
// the benchmarks of sample lookup and statistics.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/SampleBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace benchsupport {

using lumo::TimeValue;

struct Samples
{
    std::vector<TimeValue> times;
    std::vector<double> values;
};

class MemoryChannel : public lumo::LogChannel
{
public:
    MemoryChannel(lumo::LogChannelInfoPtr description, const Samples& samples)
        : LogChannel(std::move(description)), samples_(samples)
    {}

    std::int64_t readSamples(lumo::SampleBlock& block, std::int64_t& nextIndex) override
    {
        const auto size = static_cast<std::int64_t>(samples_.values.size());
        const std::int64_t first = block.firstIndex;
        if (first < 0 || first >= size) {
            nextIndex = first;
            return 0;
        }
        const auto count =
            std::min<std::int64_t>(static_cast<std::int64_t>(block.count()), size - first);
        // The packed doubles as a decoder writes them, in place, and the
        // times in one copy.
        const double* values = samples_.values.data() + first;
        lumo::PackedValue* entries = block.decoded.data();
        for (std::int64_t i = 0; i < count; ++i) {
            lumo::PackedValue& entry = entries[i];
            entry[0] = korr::TypedNumber::kDouble;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&entry[1], &values[i], 8);
            } else {
                std::uint64_t bits;
                std::memcpy(&bits, &values[i], 8);
                for (int b = 0; b < 8; ++b)
                    entry[1 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
        }
        const auto timed =
            std::min<std::int64_t>(count, static_cast<std::int64_t>(block.times.size()));
        if (timed > 0)
            std::memcpy(block.times.data(), samples_.times.data() + first,
                        static_cast<std::size_t>(timed) * sizeof(TimeValue));
        nextIndex = first + count;
        return count;
    }
    // The same samples straight into plain doubles.
    std::int64_t readDoubles(const lumo::FieldLayout&, std::int64_t first, std::size_t count,
                             double* values, TimeValue* times) override
    {
        const auto size = static_cast<std::int64_t>(samples_.values.size());
        if (first < 0 || first >= size)
            return 0;
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count), size - first));
        std::memcpy(values, samples_.values.data() + first, n * sizeof(double));
        if (times)
            std::memcpy(times, samples_.times.data() + first, n * sizeof(TimeValue));
        return static_cast<std::int64_t>(n);
    }
    bool indexAtTime(TimeValue time, std::int64_t& index) override
    {
        index = std::lower_bound(samples_.times.begin(), samples_.times.end(), time) -
                samples_.times.begin();
        return true;
    }
    void timeAtIndex(TimeValue& time, std::int64_t index) override
    {
        time = index >= 0 && static_cast<std::size_t>(index) < samples_.times.size()
                   ? samples_.times[index]
                   : 0;
    }
    bool hasSamples() override { return !samples_.values.empty(); }
    void decodeBlock(lumo::SampleBlock&) override {}

private:
    ~MemoryChannel() override = default;
    const Samples& samples_;
};

// A description of `samples` at `rate`, raw type 72 (doubles), linear.
inline lumo::LogChannelPtr channelOver(const Samples& samples, const lumo::LogRate& rate)
{
    lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
    d->name = "bench";
    d->rawField.setRawType(72);
    d->setRate(rate);
    d->setSampleCount(samples.values.size());
    d->interpolation = lumo::LCInterpolation::Linear;
    return lumo::LogChannelPtr(new MemoryChannel(d, samples));
}

// The traces' benchmarks' log: 10,000,000 samples 1 ms apart, a slow sine
// with a small saw on it.
inline const Samples& sineSamples()
{
    static const Samples samples = [] {
        Samples s;
        const std::size_t n = 10'000'000;
        s.times.resize(n);
        s.values.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            s.times[i] = TimeValue(i) * 1'000'000;
            s.values[i] = std::sin(double(i) * 1e-3) * 100.0 + double(i % 7);
        }
        return s;
    }();
    return samples;
}

// The traces' baseline: each column's minimum and maximum over the plain
// arrays, the columns bounded by `bounds` (one more bound than columns);
// nanoseconds a pass, over at least 200 ms of passes.
inline double minMaxBaselineNs(const Samples& s, const std::vector<TimeValue>& bounds)
{
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    int rounds = 0;
    const std::size_t columns = bounds.empty() ? 0 : bounds.size() - 1;
    do {
        std::size_t i = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            const TimeValue end = bounds[c + 1];
            for (; i < s.times.size() && s.times[i] < end; ++i) {
                lo = std::min(lo, s.values[i]);
                hi = std::max(hi, s.values[i]);
            }
            sum += lo + hi;
        }
        ++rounds;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
    benchmark::DoNotOptimize(sum);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

} // namespace benchsupport
