#pragma once
// Checks of the bulk read of plain doubles against the block reads it
// stands for, over random spans: a sample cursor's readDoubles against the
// same samples taken one by one (seekIndex, currentValue, currentTime), and
// a data source's readDoubles against its readSamples into a block of the
// same layout. Values are compared by their bits. For the tests of every
// source and channel kind that reads samples; header only, the tests link
// GoogleTest.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/SampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace lumo::test {

// `rounds` random spans of the channel (and one from index 0 over the whole
// channel), with the identity conversion and with a scaling one: the bulk
// read gives what a cursor of another block size hands out sample by
// sample, and as many samples.
inline ::testing::AssertionResult bulkReadsMatchCursor(const LogChannelPtr& channel,
                                                       std::uint32_t seed, int rounds = 24)
{
    std::mt19937 random(seed);
    SampleCursor probe(channel, 2);
    const std::int64_t samples = probe.sampleCount();
    for (int round = 0; round <= rounds; ++round) {
        const bool scaled = round % 2 == 1;
        std::int64_t first = 0;
        std::size_t count = static_cast<std::size_t>(samples) + 3;
        if (round > 0) {
            first = std::uniform_int_distribution<std::int64_t>(0, samples + 4)(random);
            count = std::uniform_int_distribution<std::size_t>(1, 3000)(random);
        }
        SampleCursor bulk(channel, 256);
        SampleCursor single(channel, std::uniform_int_distribution<std::uint32_t>(1, 300)(random));
        if (scaled) {
            bulk.setConversion({1.5, -0.25});
            single.setConversion({1.5, -0.25});
        }
        std::vector<double> values(count, 12345.0);
        std::vector<TimeValue> times(count, -7);
        const std::size_t got = bulk.readDoubles(first, count, values.data(), times.data());
        std::size_t expected = 0;
        for (; expected < count; ++expected) {
            const std::int64_t index = first + static_cast<std::int64_t>(expected);
            single.seekIndex(index);
            if (!single.hasCurrent() || single.index() != index)
                break;
            if (expected >= got)
                continue;
            const double want = single.currentValue();
            if (std::bit_cast<std::uint64_t>(values[expected]) !=
                std::bit_cast<std::uint64_t>(want))
                return ::testing::AssertionFailure()
                       << "value " << index << " (first " << first << ", scaled " << scaled
                       << "): " << values[expected] << " against " << want;
            if (times[expected] != single.currentTime())
                return ::testing::AssertionFailure() << "time " << index << ": " << times[expected]
                                                     << " against " << single.currentTime();
        }
        if (got != expected)
            return ::testing::AssertionFailure() << "from " << first << " the bulk read gave "
                                                 << got << " samples, one by one " << expected;
    }
    return ::testing::AssertionSuccess();
}

// The source's bulk read of `channel` against its block read for a block
// of `layout` (times asked for when `timed`), over `rounds` random spans
// within and past the `samples` it holds. `answered` (when given) tells
// whether the source read in bulk at all (it answered -1 otherwise, which
// passes).
inline ::testing::AssertionResult
sourceBulkReadsMatchBlocks(LogDataSource& source, std::int32_t channel, const FieldLayout& layout,
                           std::int64_t samples, bool timed, std::uint32_t seed,
                           bool* answered = nullptr, int rounds = 24)
{
    std::mt19937 random(seed);
    if (answered)
        *answered = false;
    for (int round = 0; round <= rounds; ++round) {
        std::int64_t first = 0;
        std::size_t count = static_cast<std::size_t>(samples) + 3;
        if (round > 0) {
            first = std::uniform_int_distribution<std::int64_t>(0, samples + 4)(random);
            count = std::uniform_int_distribution<std::size_t>(1, 700)(random);
        }
        std::vector<double> values(count, 12345.0);
        std::vector<TimeValue> times(count, -7);
        const std::int64_t got = source.readDoubles(channel, layout, first, count, values.data(),
                                                    timed ? times.data() : nullptr);
        if (got < 0)
            return ::testing::AssertionSuccess();
        if (answered)
            *answered = true;
        SampleBlock block;
        block.setLayout(layout);
        block.resize(count);
        block.firstIndex = first;
        if (timed)
            block.times.assign(count, -7);
        std::int64_t next = 0;
        const std::int64_t read = source.readSamples(channel, block, next);
        if (got != read)
            return ::testing::AssertionFailure() << "from " << first << " the bulk read gave "
                                                 << got << " samples, the block " << read;
        for (std::int64_t i = 0; i < read; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const korr::TypedNumber entry = korr::TypedNumber::unpack(block.decoded[at].data());
            if (entry.type != korr::TypedNumber::kDouble ||
                std::bit_cast<std::uint64_t>(values[at]) != entry.value)
                return ::testing::AssertionFailure()
                       << "value " << first + i << ": type " << entry.type;
            if (timed && times[at] != block.times[at])
                return ::testing::AssertionFailure() << "time " << first + i << ": " << times[at]
                                                     << " against " << block.times[at];
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace lumo::test
