#include "core/ports/PortBase.h"

#include "core/ports/testsupport/PortTestSupport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using korr::CommsDirection;
using korr::PortCanRunCheckerAlways;
using korr::testing::RecordingSink;

namespace {

// A port whose reads hand out scripted chunks: (bytes, status).
class ScriptedPort : public korr::PortBase
{
public:
    std::deque<std::pair<std::string, unsigned>> script;
    int reads = 0;

    bool isOpen() const override { return true; }
    void close() override {}
    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  korr::PortCanRunChecker&) override
    {
        ++reads;
        count = 0;
        if (script.empty())
            return korr::ErrorTimeout;
        auto [bytes, status] = script.front();
        script.pop_front();
        count = std::min(n, bytes.size());
        std::copy_n(bytes.data(), count, static_cast<char*>(buffer));
        return status;
    }
    unsigned write(const void*, std::size_t n, std::size_t& count) override
    {
        count = n;
        return 0;
    }
    using PortBase::write;
    unsigned purge() override { return 0; }
    std::size_t bytesPending() override { return 0; }
    void setTimeout(unsigned) override {}
    unsigned timeout() const override { return 0; }

    void trace(CommsDirection d, const char* text) { traceData(d, text, std::strlen(text)); }
    void traceFailure(CommsDirection d, unsigned status) { traceError(d, status); }
};

// A scripted port with a read time-out for the whole transfer. Each read
// keeps the limit readExact gave it; with `useUpLimit` it waits that long
// (and a little more) after taking its bytes, as a serial read that got a
// partial answer does.
class TimedScriptedPort : public ScriptedPort
{
public:
    std::uint32_t timeoutMs = 0;
    bool useUpLimit = false;
    std::vector<std::uint32_t> limits;

protected:
    std::uint32_t readTimeoutFor(std::size_t) const override { return timeoutMs; }
    unsigned readWithin(void* buffer, std::size_t n, std::size_t& count,
                        korr::PortCanRunChecker& checker, std::uint32_t limitMs) override
    {
        limits.push_back(limitMs);
        const unsigned status = read(buffer, n, count, checker);
        // The time-out is on the steady clock: using it up takes the time.
        if (useUpLimit)
            std::this_thread::sleep_for(std::chrono::milliseconds(limitMs + 1));
        return status;
    }
};

} // namespace

TEST(PortBase, ReadExactKeepsOneReadTimeoutAcrossItsRepeats)
{
    PortCanRunCheckerAlways always;
    {
        SCOPED_TRACE("a short read that used up the time-out is not repeated");
        korr::RefCountedGuardedPtr<TimedScriptedPort> port(new TimedScriptedPort);
        port->script = {{"ab", 0}, {"cd", 0}};
        port->timeoutMs = 20;
        port->useUpLimit = true;
        std::vector<std::uint8_t> buffer;
        EXPECT_EQ(port->readExact(buffer, 4, always, 0), korr::ErrorTimeout | korr::ErrorPartial);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "ab");
        EXPECT_EQ(port->reads, 1);
        ASSERT_EQ(port->limits.size(), 1u);
        EXPECT_LE(port->limits[0], 20u);
    }
    {
        SCOPED_TRACE("a short read within the time-out is repeated with what is left");
        korr::RefCountedGuardedPtr<TimedScriptedPort> port(new TimedScriptedPort);
        port->script = {{"ab", 0}, {"cd", 0}};
        port->timeoutMs = 60000;
        std::vector<std::uint8_t> buffer;
        EXPECT_EQ(port->readExact(buffer, 4, always, 0), 0u);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcd");
        ASSERT_EQ(port->limits.size(), 2u);
        EXPECT_LE(port->limits[0], 60000u);
        EXPECT_GT(port->limits[1], 0u);
        EXPECT_LE(port->limits[1], port->limits[0]);
    }
}

TEST(PortBase, ReadExactRepeatsShortReadsAndMarksPartialFailures)
{
    struct Case
    {
        const char* name;
        std::deque<std::pair<std::string, unsigned>> script;
        std::size_t want;
        unsigned status;
        std::string got;
        int reads;
    } cases[] = {
        {"short reads are repeated", {{"ab", 0}, {"", 0}, {"cd", 0}}, 4, 0, "abcd", 3},
        {"a failure after some bytes is partial",
         {{"ab", 0}, {"", korr::ErrorTimeout}},
         4,
         korr::ErrorTimeout | korr::ErrorPartial,
         "ab",
         2},
        {"a failure before any byte is not", {{"", korr::ErrorIo}}, 4, korr::ErrorIo, "", 1},
        {"a failure with the last bytes is not partial",
         {{"abcd", korr::ErrorRxParity}},
         4,
         korr::ErrorRxParity,
         "abcd",
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        korr::RefCountedGuardedPtr<ScriptedPort> port(new ScriptedPort);
        port->script = c.script;
        PortCanRunCheckerAlways always;
        std::vector<std::uint8_t> buffer;
        EXPECT_EQ(port->readExact(buffer, c.want, always, 0), c.status);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.got);
        EXPECT_EQ(port->reads, c.reads);
    }
}

TEST(PortBase, ReadExactAsksTheCheckerBeforeEveryRead)
{
    korr::RefCountedGuardedPtr<ScriptedPort> port(new ScriptedPort);
    port->script = {{"a", 0}, {"b", 0}, {"c", 0}};
    korr::testing::CountdownChecker checker(2);
    std::vector<std::uint8_t> buffer;
    EXPECT_EQ(port->readExact(buffer, 3, checker, 0), 0u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "ab");
    EXPECT_EQ(port->reads, 2);
}

TEST(PortMonitor, RecordsNothingWithoutASinkAndEachKindWithOne)
{
    korr::RefCountedGuardedPtr<ScriptedPort> port(new ScriptedPort);
    port->trace(CommsDirection::Transmit, "lost");
    EXPECT_EQ(port->monitor(), nullptr);

    auto sink = std::make_shared<RecordingSink>();
    port->setMonitor(sink);
    port->setMonitorChannel(19);
    port->trace(CommsDirection::Transmit, "tx");
    port->trace(CommsDirection::Receive, "rx");
    port->portMonitor().traceText("Rate: 500000");
    port->traceFailure(CommsDirection::Transmit, 0x40000000);
    port->traceFailure(CommsDirection::Receive, 0x1000000);

    const auto r = sink->records();
    ASSERT_EQ(r.size(), 5u);
    const struct
    {
        int type;
        int kind;
        const char* payload;
        std::optional<std::uint32_t> extra;
    } expected[] = {
        {1, 19, "tx", {}},           {2, 19, "rx", {}},
        {3, 3, "Rate: 500000", {}},  {7, 3, "ERROR", 0x40000000u},
        {8, 3, "ERROR", 0x1000000u},
    };
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].info.type, expected[i].type);
        EXPECT_EQ(r[i].info.dataKind, expected[i].kind);
        EXPECT_EQ(r[i].payload, expected[i].payload);
        EXPECT_EQ(r[i].info.extra, expected[i].extra);
        if (i > 0) {
            EXPECT_GE(r[i].info.time, r[i - 1].info.time);
        }
    }

    // A sink that has stopped gets nothing more; removing it ends the records.
    sink->running = false;
    port->trace(CommsDirection::Transmit, "late");
    port->setMonitor(nullptr);
    sink->running = true;
    port->trace(CommsDirection::Transmit, "later");
    EXPECT_EQ(sink->records().size(), 5u);
}

namespace {

// Adds the records it took to a total when it goes; a write after that would
// be a use of a released sink.
class CountingSink : public korr::CaptureSink
{
public:
    explicit CountingSink(std::atomic<int>& total) : total_(total) {}
    ~CountingSink() override { total_ += count_.load(); }
    bool isRunning() const override { return true; }
    void write(const korr::CaptureRecordInfo&, const korr::CaptureChunk*, std::uint32_t) override
    {
        ++count_;
    }

private:
    std::atomic<int>& total_;
    std::atomic<int> count_{0};
};

} // namespace

TEST(PortMonitor, ASinkReplacedWhileOtherThreadsTraceLivesUntilTheirWritesEnd)
{
    constexpr int kThreads = 4;
    constexpr int kTraces = 2000;
    std::atomic<int> total{0};
    {
        korr::RefCountedGuardedPtr<ScriptedPort> port(new ScriptedPort);
        std::atomic<bool> done{false};
        // Each replacement releases the sink before, possibly amid a write.
        std::thread swapper([&] {
            for (int i = 0; !done.load(); ++i)
                port->setMonitor(i % 3 == 2 ? nullptr : std::make_shared<CountingSink>(total));
        });
        std::vector<std::thread> tracers;
        for (int t = 0; t < kThreads; ++t)
            tracers.emplace_back([&] {
                for (int i = 0; i < kTraces; ++i) {
                    port->trace(CommsDirection::Transmit, "tx");
                    if (const auto sink = port->monitor())
                        sink->isRunning();
                }
            });
        for (std::thread& t : tracers)
            t.join();
        done = true;
        swapper.join();

        port->setMonitor(std::make_shared<CountingSink>(total));
        port->trace(CommsDirection::Receive, "rx");
        EXPECT_NE(port->monitor(), nullptr);
    }
    // The last sink went with the port and counted its one record.
    EXPECT_GE(total.load(), 1);
    EXPECT_LE(total.load(), kThreads * kTraces + 1);
}
