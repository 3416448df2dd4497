#pragma once
// A data source whose channels are lists of (time, typed value) samples held
// in memory, for the tests of the sample cursor and of what reads through
// it. A channel whose description reads doubles (raw type 72) gets its
// values as the block's entries, stored with their own type; any other raw
// type gets the low bytes of each value as raw records, which the cursor
// decodes; lists of doubles also read in bulk. Reads are counted, and a test may run code before
// each read (a delay, a change made by "another thread").
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logs/SampleBlock.h"

#include "core/runtime/threads/RwMutex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace lumo::test {

struct SampleList
{
    std::vector<TimeValue> times;
    std::vector<korr::TypedNumber> values;

    void add(TimeValue time, double value)
    {
        times.push_back(time);
        values.push_back(korr::TypedNumber::fromDouble(value));
    }
    void add(TimeValue time, const korr::TypedNumber& value)
    {
        times.push_back(time);
        values.push_back(value);
    }
};

class SampleSource : public FakeSource
{
public:
    explicit SampleSource(LogDataSourceHost* host = nullptr) : FakeSource(host) {}

    // A channel over the samples; its description reads `rawType` (72
    // doubles unless told), counts the samples and has `rate` (the unset
    // rate, kind 0, unless told).
    LogChannelPtr addChannel(const char* name, SampleList samples, std::int32_t rawType = 72,
                             const LogRate* rate = nullptr)
    {
        LogChannelInfoPtr d = LogChannelInfo::create();
        d->name = korr::String(name);
        d->rawField.setRawType(rawType);
        if (rate)
            d->setRate(*rate);
        d->setSampleCount(samples.values.size());
        lists.push_back(std::move(samples));
        LogChannelPtr channel(new LogChannel(d, this, static_cast<std::int32_t>(lists.size() - 1)));
        return channel;
    }

    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override
    {
        ++reads;
        lastReadCount = static_cast<std::int64_t>(block.count());
        if (beforeRead)
            beforeRead();
        const SampleList& list = lists.at(static_cast<std::size_t>(channel));
        const auto size = static_cast<std::int64_t>(list.values.size());
        const std::int64_t first = block.firstIndex;
        if (first < 0 || first >= size) {
            nextIndex = first;
            return 0;
        }
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block.count()), size - first));
        const std::uint32_t width = block.recordSize();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = static_cast<std::size_t>(first) + i;
            if (block.layout().valueType == 72) {
                block.decoded[i] = list.values[at].pack();
            } else if (width >= 1 && width <= 8) {
                std::memcpy(block.raw.data() + i * width, &list.values[at].value, width);
            }
            if (i < block.times.size())
                block.times[i] = list.times[at];
        }
        nextIndex = first + static_cast<std::int64_t>(count);
        return static_cast<std::int64_t>(count);
    }

    // The bulk read of a list whose values are all doubles, for a layout
    // of doubles; -1 for any other (counted as a read either way).
    std::int64_t readDoubles(std::int32_t channel, const FieldLayout& layout, std::int64_t first,
                             std::size_t count, double* values, TimeValue* times) override
    {
        ++reads;
        if (beforeRead)
            beforeRead();
        const SampleList& list = lists.at(static_cast<std::size_t>(channel));
        if (layout.valueType != 72 ||
            std::any_of(list.values.begin(), list.values.end(), [](const korr::TypedNumber& v) {
                return v.type != korr::TypedNumber::kDouble;
            }))
            return -1;
        const auto size = static_cast<std::int64_t>(list.values.size());
        if (first < 0 || first >= size)
            return 0;
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count), size - first));
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(first) + i;
            std::memcpy(&values[i], &list.values[at].value, 8);
            if (times)
                times[i] = list.times[at];
        }
        return static_cast<std::int64_t>(n);
    }

    // The first sample at or after the time (the count past the last), as a
    // variable-rate stream answers.
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override
    {
        ++indexLookups;
        const SampleList& list = lists.at(static_cast<std::size_t>(channel));
        index = std::lower_bound(list.times.begin(), list.times.end(), time) - list.times.begin();
        return true;
    }

    void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) override
    {
        const SampleList& list = lists.at(static_cast<std::size_t>(channel));
        time = index >= 0 && static_cast<std::size_t>(index) < list.times.size()
                   ? list.times[static_cast<std::size_t>(index)]
                   : 0;
    }

    // Runs `f` while the calling thread holds the source's write lock.
    template <class F>
    void underWriteLock(F&& f)
    {
        korr::RwMutex::WriteLock hold(lock());
        f();
    }

    std::vector<SampleList> lists;
    std::atomic<int> reads{0};
    // The samples the last readSamples asked for.
    std::atomic<std::int64_t> lastReadCount{0};
    std::atomic<int> indexLookups{0};
    std::function<void()> beforeRead;

protected:
    ~SampleSource() override = default;
};

using SampleSourcePtr = korr::RCPtr<SampleSource>;

} // namespace lumo::test
