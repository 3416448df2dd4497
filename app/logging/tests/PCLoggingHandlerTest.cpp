/*
 * Feeds PCLoggingHandler from a fake ECU source and judges each log by reading the closed file
 * back with QloFileReader. A delivered sample goes straight into the handler's callback on the
 * delivering thread, waits in a queue, and is written by the handler's worker. Notices from the
 * worker reach the delegate only when the test pumps its events, so each wait for the end of a log
 * must pump. A log is run as addChannel, start, deliver, requestStop, the wait for onStopped,
 * finish and close, and the file is opened for reading only after that.
 */
#include "app/logging/PCLoggingHandler.h"
#include "app/logging/PCLoggingDelegate.h"
#include "app/logging/PCLoggingSource.h"

#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/base/Logger.h"
#include "testing/FileSizeLimit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace txcore;
using korr::testing::pumpUntil;

namespace {

class FakeSource : public PCLoggingSource
{
public:
    explicit FakeSource(bool swap = false) : swap_(swap) {}
    korr::String name() const override { return L"SimECU"; }
    korr::String version() const override { return L"1.02"; }
    bool needsByteSwap() const override { return swap_; }
    void subscribe(const vellora::DataListener& l) override { subscribed.push_back(l); }
    // Only records the call: the listener stays in `subscribed`, so deliver would still call it
    // afterwards.
    void unsubscribe(const vellora::DataListener& l) override { unsubscribed.push_back(l); }

    // Delivers a sample to the listener of the address as the live-data
    // thread would.
    void deliver(std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                 std::uint64_t microseconds)
    {
        for (const vellora::DataListener& l : subscribed) {
            if (l.address != address)
                continue;
            vellora::DataListenerRecord r;
            r.serial = l.serial;
            r.address = l.address;
            // The size is that of the delivered bytes, not the one subscribed, so a test can send
            // more bytes than a channel asked for.
            r.size = static_cast<std::uint32_t>(bytes.size());
            r.page = l.page;
            // Points into the caller's vector, so the record is good only for the duration of the
            // callback.
            r.data = bytes.data();
            // The 64-bit time travels as two 32-bit halves, low half first. Twelve hours,
            // 43,200,000,000 µs, goes out as low 250,327,040 and high 10.
            l.callback.function(l.callback.object, r, static_cast<std::uint32_t>(microseconds),
                                static_cast<std::uint32_t>(microseconds >> 32));
        }
    }

    std::vector<vellora::DataListener> subscribed;
    std::vector<vellora::DataListener> unsubscribed;

private:
    bool swap_;
};

// Keeps the notices in order of arrival, so that a test can check their sequence as well as their
// presence.
struct Delegate : PCLoggingDelegate
{
    std::vector<std::string> calls;
    korr::String error;
    std::thread::id startingThread;
    void onStarting() override
    {
        calls.push_back("starting");
        startingThread = std::this_thread::get_id();
    }
    void onStarted() override { calls.push_back("started"); }
    void onStopped(const korr::String& e) override
    {
        calls.push_back("stopped");
        error = e;
    }
    // Looks at the last notice only: a new "starting" after a "stopped" makes this false again,
    // which lets one delegate serve two logs in a row.
    bool stopped() const { return !calls.empty() && calls.back() == "stopped"; }
};

// Collects log lines in a vector that the test owns; the vector must outlive the logger holding
// this policy.
struct Lines : korr::logging::LoggerPolicy
{
    std::vector<std::string>* lines;
    explicit Lines(std::vector<std::string>* l) : lines(l) {}
    void write(const std::string& l) override { lines->push_back(l); }
    void flush() override {}
};

// The name goes into the attribute unescaped, so it must hold no quotes or other XML special
// characters.
korr::String channelXml(const char* name)
{
    return korr::String(std::string("<channel src_name=\"") + name +
                        "\" address=\"0\" size=\"2\" comcode=\"0\" comcode32=\"0\" signed=\"0\"/>");
}

// Least significant byte first: 0x1234 gives {0x34, 0x12}. Bits above the sixteenth are dropped.
std::vector<std::uint8_t> le16(unsigned v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

struct PCLogging : ::testing::Test
{
    korr::testing::TempDir dir;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    Delegate delegate;
    // Declared last so that it is destroyed first, while the delegate it points to, the source and
    // the directory still exist.
    PCLoggingHandler handler;

    PCLogging()
    {
        handler.setSource(source);
        handler.setDelegate(&delegate);
    }
    korr::String path(const char* name) const { return korr::String((dir / name).string()); }

    // Stops, waits for onStopped and closes the log.
    void stopAndClose()
    {
        handler.requestStop();
        // The stop is only a request; the worker still has to drain its queues. Pumping lets the
        // posted onStopped through.
        ASSERT_TRUE(pumpUntil([&] { return delegate.stopped(); }));
        // finish hands over the writer, and the file is complete only once close has succeeded.
        std::unique_ptr<PCLogWriter> writer = handler.finish();
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->close());
    }
};

// Every sample of a channel as (time in ms, value).
std::vector<std::pair<std::uint64_t, std::uint64_t>> samplesOf(lumo::QloReaderStream& s)
{
    // Room for 100,000 samples; a longer log would be cut off here. The tests deliver at most
    // 60,000 per channel.
    std::vector<std::uint64_t> values(100000), times(100000);
    const std::uint32_t n = s.readSamples8(values.data(), times.data(), 100000);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (std::uint32_t i = 0; i < n; ++i)
        out.emplace_back(times[i] / 1000, values[i]);
    return out;
}

} // namespace

TEST(PCLoggingTime, ElapsedMillisecondsFollowTheTimeOfDay)
{
    constexpr std::uint64_t day = 86'400'000'000ull, hour = 3'600'000'000ull;
    struct Case
    {
        const char* what;
        std::vector<std::uint64_t> stamps;   // µs
        std::vector<std::uint64_t> expected; // ms
    };
    // Each row feeds its stamps in order to one handler. Across midnight, 23 h followed by 2 h
    // must give 3 h, or 10,800,000 ms. In the false wrap, 23 h then 1 h gives 2 h; 23.5 h would
    // then be 24.5 h after the start, and taking a day off leaves 0.5 h, or 1,800,000 ms.
    const Case cases[] = {
        {"first at 0, then on", {5 * day + 1000, 5 * day + 11000}, {0, 10}},
        {"earlier time of day", {10 * hour, 10 * hour - 5000}, {0, 0}},
        {"across midnight",
         {23 * hour, day + 1000, 2 * hour},
         {0, hour / 1000 + 1, 3 * hour / 1000}},
        // Midnight in the log's first hour: the time goes on rising.
        {"midnight soon after the start", {day - 2000, day + 3000, day + 10000}, {0, 5, 12}},
        // More than a day into the log, a jump forward of over an hour is
        // taken as a false wrap: one day comes off.
        {"false wrap", {23 * hour, hour, 23 * hour + hour / 2}, {0, 2 * hour / 1000, hour / 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new handler for each case, because elapsedMs measures from the first stamp it was
        // given and remembers wraps between calls.
        PCLoggingHandler h;
        for (std::size_t i = 0; i < c.stamps.size(); ++i)
            EXPECT_EQ(h.elapsedMs(c.stamps[i]), c.expected[i]) << i;
    }
}

TEST(PCLoggingRaw, ByteSwapKeepsTheWidth)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        std::uint64_t value;
        std::uint8_t length;
    };
    // Swapping is defined for 0 to 4 and 8 bytes. For 5, 6 and 7 bytes both value and length
    // become 0.
    const Case cases[] = {
        {{}, 0, 0},
        {{0x12}, 0x12, 1},
        {{0x12, 0x34}, 0x1234, 2},
        {{0x12, 0x34, 0x56}, 0x123456, 3},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678, 4},
        {{1, 2, 3, 4, 5}, 0, 0},
        {{1, 2, 3, 4, 5, 6}, 0, 0},
        {{1, 2, 3, 4, 5, 6, 7}, 0, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 0x0102030405060708ull, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // As they came: least significant byte first, at the full length.
        std::uint64_t asCame = 0;
        // Counts down from the last byte, so {0x12, 0x34, 0x56} gives 0x563412, which the swap
        // turns into 0x123456. With no bytes the loop does not run and the value stays 0.
        for (std::size_t i = c.bytes.size(); i-- > 0;)
            asCame = (asCame << 8) | c.bytes[i];
        const PCLogRaw raw =
            PCLogRaw::fromBytes(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_EQ(raw.value, asCame);
        EXPECT_EQ(raw.length, c.bytes.size());
        const PCLogRaw swapped =
            PCLogRaw::fromBytes(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()))
                .byteSwapped();
        EXPECT_EQ(swapped.value, c.value);
        EXPECT_EQ(swapped.length, c.length);
    }
}

TEST_F(PCLogging, LogsChannelsWithMarkersAndEcuInfoAndDrainsOnStop)
{
    std::vector<std::string> lines;
    // Declared after `lines`, so the global logger is put back before the vector it writes to goes
    // away.
    korr::logging::ScopedGlobalLogger logger(
        std::make_unique<korr::logging::Logger>(std::make_unique<Lines>(&lines)));

    handler.addChannel({0x100, 2, 0}, 3, 2, channelXml("RPM"));
    handler.addChannel({0x200, 2, 0}, 3, 0, korr::String()); // no description
    // The channels are subscribed as soon as they are added, before any log is started; the serial
    // is the channel's place, counted from 0.
    ASSERT_EQ(source->subscribed.size(), 2u);
    EXPECT_EQ(source->subscribed[1].serial, 1u);
    EXPECT_EQ(source->subscribed[1].requestClass, 3u);
    EXPECT_EQ(source->subscribed[1].flag, 0);

    // Before the start, samples are dropped.
    source->deliver(0x100, le16(99), 1000);

    ASSERT_TRUE(handler.start(path("run.qlo")));
    // onStarting is called inside start, on the caller's thread. "started" is not in the list yet
    // because nothing has been pumped.
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"starting"});
    EXPECT_EQ(delegate.startingThread, std::this_thread::get_id());
    EXPECT_TRUE(handler.isRunning());
    EXPECT_FALSE(handler.start(path("other.qlo"))); // already logging

    const std::uint64_t t0 = 12 * 3'600'000'000ull;
    for (unsigned i = 0; i < 500; ++i) {
        source->deliver(0x100, le16(i), t0 + i * 10'000);
        // Four bytes for a two-byte channel. Only the low byte counts up, so sample 300 reads back
        // as 44, hence the 0xFF mask below.
        source->deliver(0x200, {static_cast<std::uint8_t>(i), 0, 0, 0},
                        t0 + i * 10'000); // cut to 2
        // Added after sample 250 of both channels, so the marker takes that sample's time: 250 ×
        // 10 ms = 2500 ms.
        if (i == 250)
            handler.addMarker();
    }
    // Microseconds since the first sample, not the time of day: 499 × 10,000.
    EXPECT_EQ(handler.status().lastSampleTime, 4990'000u);
    stopAndClose();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"starting", "started", "stopped"}));
    EXPECT_TRUE(delegate.error.empty());
    // The stop must write what is still queued, not discard it; the 500 samples per channel read
    // back below depend on it.
    EXPECT_EQ(handler.status().queueLength, 0u);
    EXPECT_EQ(source->unsubscribed.size(), 2u);

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path("run.qlo")));
    EXPECT_EQ(reader.ecuType(), L"SimECU");
    EXPECT_EQ(reader.ecuVersion(), L"1.02");
    ASSERT_EQ(reader.channelCount(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        auto samples = samplesOf(reader.channel(c));
        ASSERT_EQ(samples.size(), 500u);
        for (unsigned i = 0; i < 500; ++i) {
            ASSERT_EQ(samples[i].first, i * 10u) << c;
            ASSERT_EQ(samples[i].second, i & (c == 0 ? 0xFFFF : 0xFF)) << c;
        }
    }
    ASSERT_EQ(reader.markers().size(), 1u);
    EXPECT_EQ(reader.markers()[0], lumo::QloMarker::at(2500));

    // One histogram line per stream: 10-ms samples count in bucket 3, the
    // first (no interval) in bucket 0; the stream without "src_name" is
    // named by its place.
    std::vector<std::string> histogram;
    for (const std::string& l : lines)
        if (l.find("rate histogram") != std::string::npos)
            histogram.push_back(l);
    ASSERT_EQ(histogram.size(), 2u);
    EXPECT_NE(histogram[0].find("RPM rate histogram: 1, 0, 0, 499, 0"), std::string::npos)
        << histogram[0];
    EXPECT_NE(histogram[1].find("Stream 2 rate histogram: 1, 0, 0, 499, 0"), std::string::npos)
        << histogram[1];
}

TEST_F(PCLogging, AByteSwappingSourceWritesOddLengthsAsZero)
{
    auto swapping = std::make_shared<FakeSource>(true);
    // Replaces the fixture's source before the channels are added, so that they subscribe to the
    // swapping one.
    handler.setSource(swapping);
    handler.addChannel({0x300, 4, 0}, 3, 4, korr::String());
    handler.addChannel({0x400, 5, 0}, 3, 8, korr::String());
    ASSERT_TRUE(handler.start(path("swap.qlo")));
    swapping->deliver(0x300, {0x12, 0x34, 0x56, 0x78}, 1000);
    // Five bytes have no swapped form, so the sample is still written, but with the value 0.
    swapping->deliver(0x400, {1, 2, 3, 4, 5}, 1000);
    stopAndClose();

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path("swap.qlo")));
    ASSERT_EQ(reader.channelCount(), 2u);
    // Keyed by value type, so the check does not depend on the order of the channels in the file.
    std::map<std::uint32_t, std::uint64_t> byType;
    for (std::size_t c = 0; c < 2; ++c) {
        auto samples = samplesOf(reader.channel(c));
        ASSERT_EQ(samples.size(), 1u);
        byType[reader.channel(c).header().valueTypeCode()] = samples[0].second;
    }
    EXPECT_EQ(byType[4], 0x12345678u);
    EXPECT_EQ(byType[8], 0u);
}

TEST_F(PCLogging, AFileThatCannotBeCreatedIsNotStarted)
{
    // The directory "missing" does not exist. start must fail before onStarting, and finish then
    // has no writer to give.
    EXPECT_FALSE(handler.start(korr::String((dir / "missing" / "x.qlo").string())));
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_FALSE(handler.isRunning());
    EXPECT_FALSE(handler.finish());
}

// The disk fills during a log (the file may grow no further once the first
// samples are written): the log stops with the file's error, and finishing
// it, the disk still full, puts what was written before the failure at the
// log's path, every sample from the first on.
TEST_F(PCLogging, AFailedWriteStopsTheLogAndKeepsWhatWasWritten)
{
    handler.addChannel({0x100, 4, 0}, 3, 4, korr::String());
    ASSERT_TRUE(handler.start(path("full.qlo")));
    const auto deliver = [&](unsigned i) {
        // The value is the sample's number and the time is that number in ms after the first
        // sample, so a gap or a shift in the file shows at once.
        source->deliver(0x100, {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16), 0},
                        1000 + i * 1000ull);
    };
    unsigned delivered = 0;
    for (; delivered < 2000; ++delivered)
        deliver(delivered);
    // The first 2000 samples must have left the queue before the limit applies; the lower bound on
    // the count read back rests on this.
    ASSERT_TRUE(pumpUntil([&] { return handler.status().queueLength == 0; }));
    {
        // In force until the end of this block, so finish and close also run with the file unable
        // to grow past 65,536 bytes.
        korr::testing::FileSizeLimit limit(64 * 1024);
        // Ends when the stop notice arrives, which can happen only at the pump after every
        // thousandth sample; 60,000 bounds the loop if no failure comes.
        for (; delivered < 60000 && !delegate.stopped(); ++delivered) {
            deliver(delivered);
            if (delivered % 1000 == 0)
                korr::testing::pumpEvents();
        }
        ASSERT_TRUE(pumpUntil([&] { return delegate.stopped(); }));
        EXPECT_NE(std::string(delegate.error.ToUTF8()).find("Write failure"), std::string::npos)
            << delegate.error.ToUTF8();
        EXPECT_FALSE(handler.isRunning());
        std::unique_ptr<PCLogWriter> writer = handler.finish();
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->close());
    }
    std::size_t files = 0;
    // One regular file in the directory: the log itself, with no temporary file left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path("full.qlo")));
    ASSERT_EQ(reader.channelCount(), 1u);
    const auto samples = samplesOf(reader.channel(0));
    EXPECT_GE(samples.size(), 2000u);
    // Fewer than were delivered, which shows that the limit really cut the log short.
    EXPECT_LT(samples.size(), delivered);
    for (unsigned i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].first, i);
        ASSERT_EQ(samples[i].second, i);
    }
}

TEST_F(PCLogging, DestroyingWhileLoggingStopsTheWorker)
{
    // A handler of its own, since the fixture's cannot be destroyed in the middle of a test.
    auto h = std::make_unique<PCLoggingHandler>();
    h->setSource(source);
    h->setDelegate(&delegate);
    h->addChannel({0x100, 2, 0}, 3, 2, korr::String());
    ASSERT_TRUE(h->start(path("gone.qlo")));
    source->deliver(0x100, le16(1), 1000);
    // The fake source keeps its listeners after unsubscribe; emptying the list leaves it no
    // callback into the destroyed handler.
    source->subscribed.clear();
    h.reset();
    // Runs the notices posted before the destruction; they must neither touch the dead handler nor
    // tell the delegate of a stop.
    korr::testing::runPendingCalls();
    // The posted notices found the handler gone.
    EXPECT_EQ(delegate.calls.front(), "starting");
    EXPECT_NE(delegate.calls.back(), "stopped");
}

TEST_F(PCLogging, AProducerNeverWaitsForTheWriter)
{
    handler.addChannel({0x100, 2, 0}, 3, 2, korr::String());
    // The worker is held inside its first batch, as a slow disk would.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    // Set before start so that the very first batch is caught. Once the promise is fulfilled, the
    // wait in later batches returns at once.
    handler.worker().setBatchHook([&] {
        held = true;
        released.wait();
    });
    ASSERT_TRUE(handler.start(path("slow.qlo")));
    source->deliver(0x100, le16(0), 1000);
    // Without this wait the samples below might be queued before the worker is held, and the test
    // would prove nothing.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return held.load(); }));
    // Every further sample is queued while the writer is held.
    for (unsigned i = 1; i < 20000; ++i)
        source->deliver(0x100, le16(i), 1000 + i * 1000ull);
    EXPECT_TRUE(held.load());
    // Sample 0 is counted too, although its batch is in the worker's hands: 1 + 19,999 = 20,000.
    EXPECT_EQ(handler.status().queueLength, 20000u);
    // Must come before the stop: a held worker could never drain its queue, and onStopped would
    // not arrive.
    release.set_value();
    stopAndClose();

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path("slow.qlo")));
    ASSERT_EQ(reader.channelCount(), 1u);
    EXPECT_EQ(samplesOf(reader.channel(0)).size(), 20000u);
}

TEST_F(PCLogging, ALateNoticeOfTheLastLogLeavesTheNextOneRunning)
{
    handler.addChannel({0x100, 2, 0}, 3, 2, korr::String());
    ASSERT_TRUE(handler.start(path("first.qlo")));
    source->deliver(0x100, le16(1), 1000);
    // Ended without the main thread running in between: its notices wait.
    std::unique_ptr<PCLogWriter> first = handler.finish();
    // finish also ends a log that is still running, without a requestStop or a wait for onStopped.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->close());
    handler.addChannel({0x100, 2, 0}, 3, 2, korr::String());
    ASSERT_TRUE(handler.start(path("second.qlo")));
    // The first log's notices are delivered only now, with the second log running. Taken for the
    // second's, they would end it or report it stopped.
    korr::testing::runPendingCalls();
    EXPECT_TRUE(handler.isRunning());
    EXPECT_FALSE(delegate.stopped());
    stopAndClose();
    EXPECT_TRUE(delegate.stopped());
}

TEST_F(PCLogging, SamplesFromTheLiveDataThreadArriveWholeAndInOrder)
{
    // Three streams filled past many chunks of their queues by another
    // thread while the worker takes them and the main thread reads the
    // status, as the page's timer does.
    constexpr unsigned kSamples = 20000;
    const std::uint32_t addresses[] = {0x100, 0x200, 0x300};
    // All channels are added before the producer starts, because deliver walks the source's
    // listener list without a lock.
    for (std::uint32_t a : addresses)
        handler.addChannel({a, 2, 0}, 3, 2, korr::String());
    ASSERT_TRUE(handler.start(path("threads.qlo")));
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (unsigned i = 0; i < kSamples; ++i)
            for (std::uint32_t a : addresses)
                source->deliver(a, le16((i + a) & 0xFFFF), 1000 + i * 1000ull);
        done = true;
    });
    std::uint32_t most = 0;
    while (!done)
        most = std::max(most, handler.status().queueLength);
    producer.join();
    // The length is read while both other threads change it; a count that slipped below zero would
    // show up as a huge unsigned number.
    EXPECT_LE(most, 3 * kSamples);
    // Stopped only after the join, so all 60,000 samples are queued before the stop is requested.
    stopAndClose();
    EXPECT_EQ(handler.status().queueLength, 0u);

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path("threads.qlo")));
    ASSERT_EQ(reader.channelCount(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        auto samples = samplesOf(reader.channel(c));
        ASSERT_EQ(samples.size(), kSamples) << c;
        // The channels in the file are expected in the order in which they were added.
        const std::uint32_t a = addresses[c];
        for (unsigned i = 0; i < kSamples; ++i) {
            ASSERT_EQ(samples[i].first, i) << c;
            ASSERT_EQ(samples[i].second, (i + a) & 0xFFFF) << c << " " << i;
        }
    }
}
