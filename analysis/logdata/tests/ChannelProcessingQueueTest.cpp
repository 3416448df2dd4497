// The channel processing queue: the worker slots, the order in which tasks
// are handed out (urgent first, other work only while every worker is idle),
// tasks of channels that lost their source, cancelling, and shutting down
// with busy workers; and the statistics scan the workers run.
#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/PeakBlocks.h"

#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/tests/GatedWork.h"
#include "analysis/logdata/tests/SampleCursorTestSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace channelprocessingqueuetest {

using lumo::ChannelProcessingQueue;
using lumo::LimitThreadTask;
using lumo::LogChannel;
using lumo::LogChannelInfo;
using lumo::LogChannelPtr;
using lumo::test::Gate;
using Names = std::vector<std::string>;

// Bit 15 of a channel's flags, 0x8000. The queue treats a channel carrying it as urgent: it goes
// to the front and may start while another worker is busy.
constexpr std::uint32_t kUrgent = 1u << 15;

// Builds a channel without a source, which is enough for the queue tests because their work
// function is the gate and reads no samples. The flag is set before the channel is made, so the
// queue sees it from the first queueChannel call.
LogChannelPtr channel(const char* name, bool urgent = false)
{
    lumo::LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = korr::String(name);
    if (urgent)
        d->flags |= kUrgent;
    return LogChannelPtr(new LogChannel(d));
}

// Workers start at once, in any order among themselves.
Names sorted(Names list)
{
    // The list was taken by value, so sorting leaves the gate's record of the start order as it
    // was.
    std::sort(list.begin(), list.end());
    return list;
}

// Turns a snapshot of the queue into names, so that an order can be compared with a braced list
// and a failure prints readable text.
Names names(const std::vector<LogChannelPtr>& channels)
{
    Names out;
    for (const LogChannelPtr& c : channels)
        out.push_back(c->name().ToStdString());
    return out;
}

// Member order matters: the queue's workers call into gate, so gate is declared first and
// destroyed last. The work function hands each task and its cancel flag to the gate, which lets a
// test hold workers busy for as long as it needs.
class QueueTest : public ::testing::Test
{
protected:
    Gate gate;
    // One processor: two worker slots.
    ChannelProcessingQueue queue{
        1, [this](const LimitThreadTask& t, const std::atomic<bool>& c) { gate.work(t, c); }};
};

TEST(ChannelProcessingQueue, TwoSlotsPerProcessorAndAtLeastTwo)
{
    // Two slots for each processor, with a floor of two: 4 gives 8 and 1 gives 2, while 0 and -3
    // would give 0 or less and are raised to 2.
    const std::pair<int, std::size_t> cases[] = {{4, 8}, {1, 2}, {0, 2}, {-3, 2}};
    for (const auto& [processors, slots] : cases)
        EXPECT_EQ(ChannelProcessingQueue::slotsFor(processors), slots) << processors;
    // The count behind a 0 depends on the machine, so just the lower bound can be checked.
    EXPECT_GE(ChannelProcessingQueue(0).slotCount(), 2u) << "the system's count";
}

TEST_F(QueueTest, OtherWorkWaitsForIdleWorkersWhileUrgentWorkStartsOnAFreeOne)
{
    const LogChannelPtr first = channel("first");
    const LogChannelPtr waiting = channel("waiting");
    const LogChannelPtr urgent = channel("urgent", true);

    queue.queueChannel(first);
    // Waiting here makes sure one worker is busy before the next channel is queued; otherwise
    // "first" might still be in the queue when its contents are compared.
    gate.waitStarted(1);
    queue.queueChannel(waiting);
    queue.queueChannel(waiting);
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"waiting"}))
        << "queued once, and not started while a worker is busy";
    EXPECT_EQ(queue.busyWorkers(), 1u);

    // Two slots, one of them held by "first": the urgent channel takes the free one at once,
    // although "waiting" was queued before it and stays queued.
    queue.queueChannel(urgent);
    gate.waitStarted(2);
    EXPECT_EQ(queue.busyWorkers(), 2u);
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"waiting"}));

    // Once the gate opens, both workers can finish and become idle, which is what "waiting" needs
    // to start. The starts can be compared unsorted, because each was waited for before the next
    // became possible.
    gate.open();
    gate.waitStarted(3);
    EXPECT_EQ(gate.started(), (Names{"first", "urgent", "waiting"}));
    EXPECT_TRUE(gate.cancelled().empty());
    EXPECT_LE(queue.startedWorkers(), queue.slotCount());
}

TEST_F(QueueTest, UrgentAndPromotedChannelsGoToTheFront)
{
    const LogChannelPtr busy1 = channel("busy1", true);
    const LogChannelPtr busy2 = channel("busy2", true);
    // Two urgent channels fill both slots behind the closed gate. From here on nothing can be
    // handed out, so the queue's order can be looked at without a race.
    queue.queueChannel(busy1);
    queue.queueChannel(busy2);
    gate.waitStarted(2);

    const LogChannelPtr a = channel("a");
    const LogChannelPtr b = channel("b");
    const LogChannelPtr c = channel("c");
    const LogChannelPtr urgent = channel("urgent", true);
    // The steps give: a; a, b; then urgent goes to the front for urgent, a, b; and c joins the end
    // for urgent, a, b, c.
    queue.queueChannel(a);
    queue.queueChannel(b);
    queue.queueChannel(urgent);
    queue.queueChannel(c);
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"urgent", "a", "b", "c"}));
    // Promotion moves c ahead even of the urgent channel. Promoting it again, when it is already
    // in front, must neither duplicate it nor change the order.
    queue.promoteChannel(c.get());
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"c", "urgent", "a", "b"}));
    queue.promoteChannel(c.get());
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"c", "urgent", "a", "b"}));
    queue.unqueueChannel(a.get());
    EXPECT_EQ(names(queue.queuedChannels()), (Names{"c", "urgent", "b"}));

    gate.open();
    // Five tasks finish: the two that were busy plus c, urgent and b. The channel a was taken out
    // before it started, so it must not appear. Two workers share the rest, hence the sorted
    // comparison.
    gate.waitFinished(5);
    EXPECT_EQ(sorted(gate.started()), sorted({"busy1", "busy2", "c", "urgent", "b"}));
}

TEST_F(QueueTest, ChannelsThatLostTheirSourceAreNeverHandedOut)
{
    const LogChannelPtr busy1 = channel("busy1", true);
    const LogChannelPtr busy2 = channel("busy2", true);
    queue.queueChannel(busy1);
    queue.queueChannel(busy2);
    gate.waitStarted(2);

    const LogChannelPtr goneFirst = channel("goneFirst", true);
    const LogChannelPtr kept = channel("kept");
    const LogChannelPtr goneLater = channel("goneLater");
    const LogChannelPtr last = channel("last");
    // With both slots taken, all four stay queued, goneFirst in front because it is urgent. That
    // puts one channel that will lose its source at the head of the queue and one between two that
    // are kept.
    for (const LogChannelPtr& c : {goneFirst, kept, goneLater, last})
        queue.queueChannel(c);
    // The sources go after queueing, so a check made while queueing would not be enough to keep
    // these two from the workers.
    goneFirst->markSourceGone();
    goneLater->markSourceGone();

    gate.open();
    // Four finishes are expected: busy1, busy2, kept and last. The further dispatch shows that the
    // two gone channels are not left behind in the queue.
    gate.waitFinished(4);
    queue.dispatch();
    EXPECT_EQ(sorted(gate.started()), sorted({"busy1", "busy2", "kept", "last"}));
    EXPECT_TRUE(queue.queuedChannels().empty());
}

TEST_F(QueueTest, QueueingOrUnqueueingAChannelCancelsItsRunningWork)
{
    const LogChannelPtr requeued = channel("requeued", true);
    const LogChannelPtr dropped = channel("dropped", true);
    queue.queueChannel(requeued);
    queue.queueChannel(dropped);
    gate.waitStarted(2);

    // The gate stays closed in this test, so the finish waited for next comes from the cancel flag
    // and not from work running to its end. The other worker goes on and is not cancelled.
    queue.unqueueChannel(dropped.get());
    gate.waitFinished(1);
    EXPECT_EQ(gate.cancelled(), (Names{"dropped"}));

    // Queueing a channel whose work is running does two things: the running task is cancelled, and
    // a new one is queued. That makes the second finish and the third start, counted after the
    // first starts of requeued and dropped.
    queue.queueChannel(requeued);
    gate.waitFinished(2);
    gate.waitStarted(3);
    EXPECT_EQ(gate.cancelled(), (Names{"dropped", "requeued"}));
    EXPECT_EQ(gate.started().back(), "requeued") << "the new task runs";
}

TEST_F(QueueTest, ShutdownStopsBusyWorkersAndTheQueueTakesNothingMore)
{
    queue.queueChannel(channel("one", true));
    queue.queueChannel(channel("two", true));
    // Both slots go to the urgent channels, so "three" is still queued when the shutdown comes.
    // This lets one call show both effects: running work is cancelled and queued work is dropped.
    queue.queueChannel(channel("three"));
    gate.waitStarted(2);

    // The gate is still closed, so the shutdown has to cancel the two running tasks before their
    // workers can end. Afterwards no worker is left, two tasks are recorded as cancelled and the
    // queue is empty.
    queue.shutdown();
    EXPECT_EQ(queue.startedWorkers(), 0u);
    EXPECT_EQ(gate.cancelled().size(), 2u);
    EXPECT_TRUE(queue.queuedChannels().empty());

    // After a shutdown even an urgent channel is neither kept nor given a worker.
    queue.queueChannel(channel("late", true));
    EXPECT_TRUE(queue.queuedChannels().empty());
    EXPECT_EQ(queue.startedWorkers(), 0u);
    // A second shutdown, with no workers left to stop, must return normally.
    queue.shutdown();
}

// ---- The statistics scan ----

using lumo::test::SampleList;
using lumo::test::SampleSource;

TEST(ChannelStatisticsScan, FiguresOfTheSamplesNaNSkipped)
{
    lumo::test::RecordingHost host;
    korr::RCPtr<SampleSource> source(new SampleSource);
    SampleList samples;
    // The NaN must not count in any figure. -1.25 is the minimum and also the value that needs two
    // decimal places.
    const double values[] = {2.5, -1.25, std::nan(""), 4.0, 2.5};
    for (std::size_t i = 0; i < std::size(values); ++i)
        samples.add(lumo::TimeValue(i) * 1000, values[i]);
    // More samples than a block holds: 600 more of 1.0.
    for (int i = 0; i < 600; ++i)
        samples.add(10'000 + i, 1.0);
    const LogChannelPtr c = source->addChannel("c", samples);

    const std::atomic<bool> running{false};
    const auto result = lumo::scanChannelStatistics(*c, running);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->range, (std::pair<double, double>{-1.25, 4.0}));
    EXPECT_EQ(result->decimals, 2);
    // 605 entries less the NaN leave 604 values. Their sum is 7.75 + 600 = 607.75, so the mean is
    // about 1.0062; counting the NaN entry would divide by 605.
    const double n = 604;
    const double mean = (2.5 - 1.25 + 4.0 + 2.5 + 600) / n;
    EXPECT_NEAR(result->mean, mean, 1e-12);
    // The expected deviation is the square root of the summed squared distances over n, not n - 1.
    // The 600 equal values are added as one product.
    double m2 = 0;
    for (double x : {2.5, -1.25, 4.0, 2.5})
        m2 += (x - mean) * (x - mean);
    m2 += 600 * (1.0 - mean) * (1.0 - mean);
    EXPECT_NEAR(result->standardDeviation, std::sqrt(m2 / n), 1e-12) << "population deviation";

    // The scan above returned its figures without storing them. computeChannelLimits scans again
    // and stores them, the automatic range included, and that filled range is why the last scan
    // below returns nothing.
    lumo::computeChannelLimits(LimitThreadTask(c), running);
    EXPECT_EQ(c->statistics(), *result);
    EXPECT_EQ(c->description()->autoRangeB, (std::pair<double, double>{-1.25, 4.0}))
        << "the automatic range";
    EXPECT_FALSE(lumo::scanChannelStatistics(*c, running)) << "a channel with its range";
}

TEST(ChannelStatisticsScan, NothingWhenCancelledGoneOrNotAskedFor)
{
    korr::RCPtr<SampleSource> source(new SampleSource);
    SampleList samples;
    // There are samples enough to scan, so each empty result below comes from the condition under
    // test and not from missing data.
    for (int i = 0; i < 2000; ++i)
        samples.add(i, double(i));
    const std::atomic<bool> running{false};
    const std::atomic<bool> cancelled{true};

    const LogChannelPtr fixed = source->addChannel("fixed", samples);
    // The flag is cleared on a copy that then replaces the channel's description, so the
    // description in use is exchanged as a whole and not edited in place.
    auto d = fixed->description()->cloneWithSensor();
    d->flags &= ~LogChannelInfo::kAutoRange;
    fixed->setDescription(d);
    EXPECT_FALSE(lumo::scanChannelStatistics(*fixed, running)) << "no automatic range";

    const LogChannelPtr c = source->addChannel("c", samples);
    EXPECT_FALSE(lumo::scanChannelStatistics(*c, cancelled));
    c->markSourceGone();
    EXPECT_FALSE(lumo::scanChannelStatistics(*c, running));
}

// A channel that asks for no automatic range keeps its declared range and
// statistics; long enough, it still gets its peak blocks from the samples,
// once; too short for them, its samples are not read.
TEST(ChannelStatisticsScan, ADeclaredRangeStandsAndOnlyThePeakBlocksAreComputed)
{
    korr::RCPtr<SampleSource> source(new SampleSource);
    // Makes a channel of values 0 to 99 repeating, with the automatic range switched off and a
    // declared range of -10 to 500. That range is wider than the samples, so a range taken from
    // them by mistake would show up as 0 to 99.
    const auto declared = [&](const char* name, int count) {
        SampleList samples;
        for (int i = 0; i < count; ++i)
            samples.add(i, double(i % 100));
        const LogChannelPtr channel = source->addChannel(name, samples);
        auto d = channel->description()->cloneWithSensor();
        d->flags &= ~LogChannelInfo::kAutoRange;
        d->storedMinimum = -10.0;
        d->storedMaximum = 500.0;
        channel->setDescription(d);
        return channel;
    };
    const std::atomic<bool> running{false};
    // Long enough for peak blocks: the statistics, autoRangeB and the displayed range must stay as
    // they were, while the peak data appears.
    const LogChannelPtr longer = declared("long", 10'000);
    const LogChannel::Statistics before = longer->statistics();
    lumo::computeChannelLimits(LimitThreadTask(longer), running);
    EXPECT_EQ(longer->statistics(), before);
    EXPECT_EQ(longer->description()->autoRangeB, (std::pair<double, double>{0, 0}));
    EXPECT_EQ(longer->description()->displayMinimum(), -10.0);
    EXPECT_EQ(longer->description()->displayMaximum(), 500.0);
    // A bucket of 8 samples: the first one covers the values 0 to 7, whose centre is 3.5.
    ASSERT_EQ(longer->peakBucketSize(), 8);
    lumo::PeakEntry first;
    ASSERT_EQ(longer->readPeakData(0, &first, 1), 1u);
    EXPECT_FLOAT_EQ(lumo::peakCentre(first), 3.5);
    // Peak data already there: nothing is read again.
    int reads = source->reads;
    lumo::computeChannelLimits(LimitThreadTask(longer), running);
    EXPECT_EQ(source->reads, reads);

    // 2,000 samples are too few for peak blocks and the range is declared, so there is nothing to
    // compute: no read takes place and the bucket size stays 0.
    const LogChannelPtr shorter = declared("short", 2'000);
    reads = source->reads;
    lumo::computeChannelLimits(LimitThreadTask(shorter), running);
    EXPECT_EQ(source->reads, reads);
    EXPECT_EQ(shorter->peakBucketSize(), 0);
}

TEST(ChannelStatisticsScan, ProvisionalFiguresFollowTheRunningRangeUntilOneIsRefused)
{
    korr::RCPtr<SampleSource> source(new SampleSource);
    SampleList samples;
    // Rising through four blocks, then a flat block that moves nothing.
    for (int i = 0; i < 4 * 512; ++i)
        samples.add(i, double(i));
    for (int i = 0; i < 512; ++i)
        samples.add(4 * 512 + i, 100.0);
    const LogChannelPtr c = source->addChannel("c", samples);
    const std::atomic<bool> running{false};

    // Every moving block heard with no interval; the final figures stay the
    // scan's own.
    std::vector<std::pair<double, double>> heard;
    // A zero interval removes the limit on how often the callback runs, which leaves the range as
    // the sole condition. Four calls are heard, none for the flat fifth block.
    const auto result = lumo::scanChannelStatistics(
        *c, running, nullptr,
        [&](const LogChannel::Statistics& sofar) {
            heard.push_back(sofar.range);
            return true;
        },
        std::chrono::steady_clock::duration::zero());
    ASSERT_TRUE(result);
    EXPECT_EQ(heard,
              (std::vector<std::pair<double, double>>{{0, 511}, {0, 1023}, {0, 1535}, {0, 2047}}));
    EXPECT_EQ(result->range, (std::pair<double, double>{0, 2047}));

    // With the usual interval only the first block is heard at once.
    heard.clear();
    // The scan above stored nothing, so the same channel can be scanned again. The first block is
    // reported straight away; the later ones follow well within the usual interval and are held
    // back.
    ASSERT_TRUE(
        lumo::scanChannelStatistics(*c, running, nullptr, [&](const LogChannel::Statistics& sofar) {
            heard.push_back(sofar.range);
            return true;
        }));
    EXPECT_EQ(heard.size(), 1u);

    // A refusal ends the scan without figures.
    int calls = 0;
    // The callback returns true on the first call and false on the second. The scan then gives up:
    // no result, and no third call although two more blocks would have moved the range.
    EXPECT_FALSE(lumo::scanChannelStatistics(
        *c, running, nullptr, [&](const LogChannel::Statistics&) { return ++calls < 2; },
        std::chrono::steady_clock::duration::zero()));
    EXPECT_EQ(calls, 2);
}

TEST(ChannelStatisticsScan, ProvisionalLimitsLeaveTheAutomaticRangeToTheFinalFigures)
{
    korr::RCPtr<SampleSource> source(new SampleSource);
    SampleList samples;
    // 1,536 samples counting modulo 700: the first block reaches 511, and the whole channel covers
    // 0 to 699. The provisional range therefore differs from the final one.
    for (int i = 0; i < 3 * 512; ++i)
        samples.add(i, double(i % 700));
    const LogChannelPtr c = source->addChannel("c", samples);

    // Provisional figures: the statistics, not the automatic range, so a
    // scan still runs and its final figures set both.
    LogChannel::Statistics sofar;
    // These are the figures of the first 512 samples: values 0 to 511 with the mean (0 + 511) / 2
    // = 255.5.
    sofar.range = {0, 511};
    sofar.decimals = 0;
    sofar.mean = 255.5;
    ASSERT_TRUE(lumo::publishProvisionalLimits(*c, sofar));
    EXPECT_EQ(c->statistics().range, (std::pair<double, double>{0, 511}));
    // autoRangeB must stay empty here. A filled one counts as a known range, and the scan started
    // next would then be skipped, leaving the provisional 0 to 511 in place.
    EXPECT_EQ(c->description()->autoRangeB, (std::pair<double, double>{0, 0}));
    const std::atomic<bool> running{false};
    lumo::computeChannelLimits(LimitThreadTask(c), running,
                               std::chrono::steady_clock::duration::zero());
    EXPECT_EQ(c->statistics().range, (std::pair<double, double>{0, 699}));
    EXPECT_EQ(c->description()->autoRangeB, (std::pair<double, double>{0, 699}));

    // A channel that lost its source takes none.
    const LogChannelPtr gone = source->addChannel("gone", samples);
    gone->markSourceGone();
    // The refusal also has to leave the description alone, so autoRangeA is still (0, 0).
    EXPECT_FALSE(lumo::publishProvisionalLimits(*gone, sofar));
    EXPECT_EQ(gone->description()->autoRangeA, (std::pair<double, double>{0, 0}));
}

// A source that notes the size of every block read from it.
class BlockRecordingSource : public SampleSource
{
public:
    std::vector<std::size_t> blockSizes;

    // Gives 0 when nothing has been read, since calling front on an empty vector is undefined.
    std::size_t firstBlock() const { return blockSizes.empty() ? 0 : blockSizes.front(); }

    // Notes the requested size before passing the call on, so the list shows what the caller asked
    // for and not how many samples came back.
    std::int64_t readSamples(std::int32_t channel, lumo::SampleBlock& block,
                             std::int64_t& nextIndex) override
    {
        blockSizes.push_back(block.count());
        return SampleSource::readSamples(channel, block, nextIndex);
    }
};

TEST(ChannelStatisticsScan, EachCallerReadsItsOwnBlocksAndAllFindTheSameFigures)
{
    korr::RCPtr<BlockRecordingSource> source(new BlockRecordingSource);
    SampleList samples;
    // The values run from -3 to 3. Index 10 held a 0 and becomes empty; index 20 held a 3 and
    // becomes 9, the new maximum. That leaves 4,999 values with the sum 1, so a mean of 1/4999.
    for (int i = 0; i < 5000; ++i)
        samples.add(i, korr::TypedNumber::fromInt64(i % 7 - 3));
    // An empty entry is no sample (not a 0), and an unsigned one orders by
    // its value.
    samples.values[10] = korr::TypedNumber();
    samples.values[20] = korr::TypedNumber::fromUInt64(9);
    double sum = 0;
    int count = 0;
    for (const korr::TypedNumber& v : samples.values)
        if (v.isSet()) {
            sum += v.toDouble();
            ++count;
        }

    const std::atomic<bool> running{false};
    // Runs one scan in one of three ways: through the scan function, through it with the
    // statistics marked as requested, or through the channel itself. A scan without a result comes
    // back as default statistics, which the range check further down would expose.
    const auto scanned = [&](const LogChannelPtr& c, bool urgent, bool byTheChannel) {
        if (urgent) {
            auto d = c->description()->cloneWithSensor();
            d->flags |= LogChannelInfo::kStatisticsRequested;
            c->setDescription(d);
        }
        // Cleared before each scan, because firstBlock would otherwise still report the size used
        // by the previous caller.
        source->blockSizes.clear();
        if (byTheChannel) {
            c->computeStatistics();
            return c->statistics();
        }
        const auto result = lumo::scanChannelStatistics(*c, running);
        return result ? *result : LogChannel::Statistics{};
    };
    // Each way gets its own channel with the same samples: computeStatistics stores a range, and a
    // channel that has its range is not scanned again.
    const LogChannel::Statistics queued =
        scanned(source->addChannel("queued", samples), false, false);
    EXPECT_EQ(source->firstBlock(), lumo::LimitsThread::kBlockSize);
    const LogChannel::Statistics urgent =
        scanned(source->addChannel("urgent", samples), true, false);
    EXPECT_EQ(source->firstBlock(), lumo::LimitsThread::kUrgentBlockSize);
    const LogChannel::Statistics own = scanned(source->addChannel("own", samples), false, true);
    EXPECT_EQ(source->firstBlock(), LogChannel::kStatisticsBlock);

    EXPECT_EQ(queued.range, (std::pair<double, double>{-3.0, 9.0}));
    EXPECT_EQ(queued.decimals, 0);
    EXPECT_NEAR(queued.mean, sum / count, 1e-12);
    EXPECT_GT(queued.standardDeviation, 0.0);
    // The block size decides how the samples are cut up for reading, but must not show in the
    // figures, so the three results are compared for equality.
    EXPECT_EQ(urgent, queued);
    EXPECT_EQ(own, queued);
}

// A source whose reads fail for one channel, as a file does whose samples
// do not match their description.
class FailingSource : public SampleSource
{
public:
    // The index of the channel whose reads throw. The test sets it after both channels have been
    // added, as the index is known only then.
    std::int32_t failing = -1;

    std::int64_t readSamples(std::int32_t channel, lumo::SampleBlock& block,
                             std::int64_t& nextIndex) override
    {
        if (channel == failing)
            throw std::runtime_error("unreadable samples");
        return SampleSource::readSamples(channel, block, nextIndex);
    }
    // Both ways of reading have to fail. If just one threw, a scan could still get its figures
    // through the other.
    std::int64_t readDoubles(std::int32_t channel, const lumo::FieldLayout& layout,
                             std::int64_t first, std::size_t count, double* values,
                             lumo::TimeValue* times) override
    {
        if (channel == failing)
            throw std::runtime_error("unreadable samples");
        return SampleSource::readDoubles(channel, layout, first, count, values, times);
    }
};

TEST(ChannelStatisticsScan, AChannelWhoseReadsFailKeepsNoStatisticsAndTheWorkerGoesOn)
{
    korr::RCPtr<FailingSource> source(new FailingSource);
    SampleList samples;
    for (int i = 0; i < 100; ++i)
        samples.add(i, double(i));
    const LogChannelPtr bad = source->addChannel("bad", samples);
    const LogChannelPtr good = source->addChannel("good", samples);
    source->failing = bad->index();

    const std::atomic<bool> running{false};
    const LogChannel::Statistics before = bad->statistics();
    // The exception from the read must not leave computeChannelLimits, or the test would end here.
    // The range is the same as before the call.
    lumo::computeChannelLimits(LimitThreadTask(bad), running);
    EXPECT_EQ(bad->statistics().range, before.range) << "no figures from a failed read";

    // Through the queue's one-processor workers: work that throws for the bad
    // channel must leave its worker able to take the good one.
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> finished;
    // The lambda uses mutex, done and finished by reference from worker threads. They are declared
    // before the queue and so outlive it. The limits are stored before the name is added, so
    // whoever sees the name under the lock also finds the range.
    ChannelProcessingQueue queue(1, [&](const LimitThreadTask& task, const std::atomic<bool>& c) {
        if (task.channel() == bad)
            throw std::runtime_error("unreadable samples");
        lumo::computeChannelLimits(task, c);
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(task.channel()->name().ToStdString());
        done.notify_all();
    });
    // None of these is urgent, so "good" starts only when every worker is idle. A worker that
    // threw must therefore both survive and count as idle again; otherwise the wait below would
    // not end.
    queue.queueChannel(bad);
    queue.queueChannel(bad);
    queue.queueChannel(good);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before sleeping, so a notification sent before the wait began
        // is not lost.
        done.wait(lock, [&] { return !finished.empty(); });
    }
    EXPECT_EQ(finished, Names{"good"});
    EXPECT_EQ(good->statistics().range, (std::pair<double, double>{0.0, 99.0}));
    queue.shutdown();
}

} // namespace channelprocessingqueuetest
