// The sample follower's runs of times: atEach answers, time by time, what
// at() answers, over channels sampled at the asked times and at others.
#include "app/analysis_views/SampleFollower.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace samplefollowertest {

using lumo::SampleFollower;
using lumo::TimeValue;
using lumo::test::kMs;
using lumo::test::MemoryLog;

// Builds a log with three differently sampled channels and asks two followers for the same times,
// one in runs through atEach and one singly through at(). The answers must agree bit for bit.
// SetUp stores the channels and opens the log; the test then pairs each channel with a list of
// times and a run length, so that runs end at different places among the samples.
class SampleFollowerTest : public ::testing::Test
{
protected:
    SampleFollowerTest() { context.addListener(&recorder); }

    static constexpr std::size_t kSamples = 10'000; // more than two chunks

    // Not in the constructor, because a fatal gtest assertion returns from its function and is not
    // allowed there.
    void SetUp() override
    {
        MemoryLog log;
        std::vector<double> even(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i)
            even[i] = double(i) * 0.5;
        log.addEvenly("Even", "", 10 * kMs, even);
        // The even times with every seventh sample doubled (the second
        // value at the same time) and a gap now and then.
        std::vector<TimeValue> times;
        std::vector<double> values;
        for (std::size_t i = 0; i < kSamples; ++i) {
            // Leaves out samples 100, 601, 1102 and so on, so a time asked there has no sample of
            // its own.
            if (i % 501 == 100)
                continue;
            times.push_back(TimeValue(i) * 10 * kMs);
            values.push_back(double(i));
            // The negated value makes the two samples of a pair distinguishable: at 30 ms they are
            // 3 and -3. They are added back to back so that the times stay in order.
            if (i % 7 == 3) {
                times.push_back(TimeValue(i) * 10 * kMs);
                values.push_back(-double(i));
            }
        }
        log.add("Doubled", "", times, values);
        times.clear();
        values.clear();
        for (std::size_t i = 0; i < kSamples / 2; ++i) {
            // Starts at 30,000 ms, so the first 3,000 of the even times lie before this channel's
            // first sample.
            times.push_back(TimeValue(i) * 20 * kMs + 30'000 * kMs);
            values.push_back(double(i) * 3.0);
        }
        log.add("LateHalf", "", times, values);
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "follow.qlo");
        ASSERT_TRUE(layer);
    }

    lumo::LogChannelPtr channel(const char* name)
    {
        return layer->logFile()->dataSource()->channelByName(name);
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
};

TEST_F(SampleFollowerTest, AtEachAnswersWhatAtAnswersTimeByTime)
{
    std::vector<TimeValue> evenTimes;
    for (std::size_t i = 0; i < kSamples; ++i)
        evenTimes.push_back(TimeValue(i) * 10 * kMs);
    // Between the samples, a time asked twice, and a step back (a new pass).
    std::vector<TimeValue> mixed;
    for (std::size_t i = 0; i < 3000; ++i) {
        // Every fifth time lies 4 ms past a sample: i = 5 asks for 54 ms, between the samples at
        // 50 and 60.
        mixed.push_back(TimeValue(i) * 10 * kMs + (i % 5 == 0 ? 4 * kMs : 0));
        if (i % 11 == 0)
            mixed.push_back(mixed.back());
        // After 20,004 ms the list jumps back to 500 ms, then goes on from 20,010 ms.
        if (i == 2000)
            mixed.push_back(500 * kMs);
    }
    struct Case
    {
        const char* name;
        const char* channel;
        const std::vector<TimeValue>* times;
        std::size_t step; // the times handed to atEach at a time
    };
    const Case cases[] = {
        {"the channel's own times in one go", "Even", &evenTimes, kSamples},
        {"the channel's own times in odd runs", "Even", &evenTimes, 777},
        {"doubled samples and gaps", "Doubled", &evenTimes, 4096},
        {"a channel that starts late at half the rate", "LateHalf", &evenTimes, 4096},
        {"times between samples, repeated and stepping back", "Even", &mixed, 1000},
        {"the same over doubled samples", "Doubled", &mixed, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Separate followers, so that reading in runs cannot influence the single answers it is
        // compared with.
        SampleFollower runs, single;
        runs.setChannel(channel(c.channel));
        single.setChannel(channel(c.channel));
        ASSERT_TRUE(runs.channel());
        const std::vector<TimeValue>& times = *c.times;
        std::vector<double> got(times.size());
        // The last run may be shorter: 10,000 times in runs of 777 leave 676, and std::min keeps
        // atEach inside both arrays.
        for (std::size_t first = 0; first < times.size(); first += c.step)
            runs.atEach(times.data() + first, std::min(c.step, times.size() - first),
                        got.data() + first);
        std::size_t differ = 0;
        for (std::size_t k = 0; k < times.size(); ++k) {
            const double want = single.at(times[k]);
            // Comparing bits lets equal NaNs match and tells 0.0 from -0.0. The count rises on
            // each mismatch, but only the first five are printed.
            if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got[k]) &&
                differ++ < 5)
                ADD_FAILURE() << "time " << times[k] << ": " << got[k] << ", at() " << want;
        }
        EXPECT_EQ(differ, 0u);
    }
}

} // namespace samplefollowertest
