// The playback engine against a log in memory, a comms API's registry and a
// clock the test moves: what reaches the listeners, when, and how pause,
// seek, rate, loop and the end of the log behave.
#include "app/logging/LogPlaybackHandler.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "app/calmodel/ISession.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace txcore;

namespace {

constexpr lumo::TimeValue kMs = 1'000'000;

lumo::ChannelProcessingQueue& quietQueue()
{
    static lumo::ChannelProcessingQueue queue(
        1, [](const lumo::LimitThreadTask&, const std::atomic<bool>&) {});
    return queue;
}

class FakeSession : public korr::GuardedObject, public korr::ISession
{
public:
    vellora::Ecu* ecu() const override { return nullptr; }
    vellora::Vdf* vdf() const override { return definition; }
    korr::ModelManager* modelManager() const override { return nullptr; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode{}; }

    vellora::Vdf* definition = nullptr;
};

// What one listener received.
struct Received
{
    std::uint32_t address = 0;
    std::uint64_t value = 0;
    std::uint64_t timeUs = 0;
};

class Playback : public ::testing::Test
{
protected:
    Playback()
    {
        addParameter("Speed", 0x5000, 2, 7);
        addParameter("Temp", 0x5004, 2, 7);
        // Its element is 4 bytes wide, its type 2: the encoded value is short.
        addParameter("Wide", 0x5008, 4, 7);
        addParameter("Fast", 0x5010, 2, 7);
        session.definition = &definition;
        for (std::uint32_t address : {0x5000u, 0x5004u, 0x5008u, 0x5010u})
            listen(address);
    }
    ~Playback() override
    {
        api.removeCommsHandler(handler.get());
        handler.reset();
        for (const vellora::DataListener& l : listeners)
            api.removeDataListener(l);
    }

    void addParameter(const char* name, std::uint32_t address, std::uint32_t size, int type)
    {
        vellora::Parameter* p = definition.createParameter();
        p->setName(korr::String(name));
        p->setAddress(address, size);
        p->setDataType(std::uint32_t(type));
    }
    void listen(std::uint32_t address)
    {
        vellora::DataListener l;
        l.address = address;
        l.size = 2;
        l.serial = address;
        l.callback = {this, [](void* o, const vellora::DataListenerRecord& r, std::uint32_t t0,
                               std::uint32_t t1) {
                          auto* self = static_cast<Playback*>(o);
                          std::uint64_t v = 0;
                          for (std::uint32_t i = 0; i < r.size; ++i)
                              v |= std::uint64_t(r.data[i]) << (8 * i);
                          self->received.push_back({r.address, v, (std::uint64_t(t1) << 32) | t0});
                      }};
        api.addDataListener(l);
        listeners.push_back(l);
    }

    void openLog(const lumo::test::MemoryLog& log)
    {
        source = new lumo::test::MemoryLogSource(nullptr, log);
        source->setProcessingQueue(&quietQueue());
        ASSERT_TRUE(source->openFile(korr::String("run.mem"), nullptr));
    }
    // Speed: 0, 10, 20 ... 90 ms with values 100, 101 ...; Temp every 50 ms.
    void openStandardLog()
    {
        lumo::test::MemoryLog log;
        std::vector<double> speed, temp;
        for (int i = 0; i < 10; ++i)
            speed.push_back(100 + i);
        log.addEvenly("Speed", "", 10 * kMs, speed);
        log.addEvenly("Temp", "", 50 * kMs, {20, 21});
        log.updateDuration();
        openLog(log);
    }
    void map(const char* source, const char* output, double m = 1, double c = 0)
    {
        LogChannelMapping mapping{korr::String(source), korr::String(output)};
        if (m != 1 || c != 0) {
            mapping.setMultiplier(vellora::Var::ofDouble(m));
            mapping.setOffset(vellora::Var::ofDouble(c));
        }
        mappings.push_back(mapping);
    }
    void start(bool registered = true)
    {
        handler->setMappings(mappings);
        PlaybackSession s{&session, korr::GuardedPtr<korr::GuardedObject>(&session)};
        handler->resolveMappings(s);
        if (registered)
            api.addCommsHandler(handler.get());
        int cycles = 0;
        korr::SignalConnectionTemporary c = handler->dataReady.connect([&] { ++cycles; });
        handler->start(source.get(), s);
        // The clock moves only once the thread has taken its start.
        if (handler->isRunning())
            EXPECT_TRUE(waitFor([&] { return cycles > 0; }));
        c.disconnect();
    }

    // The main thread's turn: what the playback thread posted.
    void pump()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard g(postLock);
            calls.swap(posted);
        }
        for (auto& call : calls)
            call();
    }
    std::size_t postedCount()
    {
        std::lock_guard g(postLock);
        return posted.size();
    }
    // Pumps until the condition holds (at most 5 s of real time).
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            pump();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pump();
        return condition();
    }
    std::vector<std::uint64_t> valuesAt(std::uint32_t address) const
    {
        std::vector<std::uint64_t> out;
        for (const Received& r : received)
            if (r.address == address)
                out.push_back(r.value);
        return out;
    }
    void advance(std::uint32_t ms) { clock += ms; }

    vellora::Vdf definition;
    FakeSession session;
    vellora::CommsApi api{nullptr};
    std::vector<vellora::DataListener> listeners;
    std::vector<Received> received;
    korr::RCPtr<lumo::test::MemoryLogSource> source;
    LogChannelMappingList mappings;
    std::atomic<std::uint32_t> clock{1000};
    std::mutex postLock;
    std::deque<std::function<void()>> posted;
    std::unique_ptr<LogPlaybackHandler> handler = std::make_unique<LogPlaybackHandler>(
        [this](std::function<void()> call) {
            std::lock_guard g(postLock);
            posted.push_back(std::move(call));
        },
        [this] { return clock.load(); });
};

TEST_F(Playback, PlaysTheMappedChannelsIntoTheRegistryInRealTime)
{
    openStandardLog();
    map("Speed", "speed"); // found without regard to case
    map("Temp", "Temp", 2, 1);
    int started = 0;
    std::vector<lumo::TimeValue> positions;
    handler->started.connect([&] { ++started; });
    handler->positionChanged.connect([&](lumo::TimeValue t) { positions.push_back(t); });
    start();
    ASSERT_TRUE(waitFor([&] { return started == 1; }));
    ASSERT_EQ(handler->channels().size(), 2u);
    EXPECT_TRUE(handler->isActive());
    EXPECT_TRUE(api.hasActiveCommsHandler());

    // 25 ms on: the samples at 0, 10 and 20 ms are due, the one at 30 ms not.
    advance(25);
    ASSERT_TRUE(waitFor([&] { return valuesAt(0x5000).size() >= 3; }));
    EXPECT_EQ(valuesAt(0x5000), (std::vector<std::uint64_t>{100, 101, 102}));
    // Temp's first sample through its mapping: 20 x 2 + 1.
    EXPECT_EQ(valuesAt(0x5004), (std::vector<std::uint64_t>{41}));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 25 * kMs);

    // Times: the log's, moved by the time of day at the start, in µs.
    std::vector<std::uint64_t> times;
    for (const Received& r : received)
        if (r.address == 0x5000)
            times.push_back(r.timeUs);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 10'000u);
    EXPECT_EQ(times[2] - times[0], 20'000u);
    EXPECT_LT(times[0], 2ull * 86'400'000'000ull);
}

TEST_F(Playback, TheEndOfTheLogEndsPlaybackOrLoops)
{
    openStandardLog();
    map("Speed", "Speed");
    std::vector<korr::String> finished, stopped;
    handler->finished.connect([&](const korr::String& t) { finished.push_back(t); });
    handler->stopped.connect([&](const korr::String& t) { stopped.push_back(t); });

    // Looping: past the end the log starts again from its first samples.
    handler->setLoop(true);
    start();
    advance(95);
    // Ten samples were due at once: the newest eight went out.
    ASSERT_TRUE(waitFor([&] { return valuesAt(0x5000).size() >= 8; }));
    EXPECT_EQ(valuesAt(0x5000).back(), 109u);
    received.clear();
    advance(15);
    ASSERT_TRUE(waitFor([&] { return !valuesAt(0x5000).empty(); }));
    EXPECT_EQ(valuesAt(0x5000).front(), 100u);
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(handler->isRunning());

    // Without the loop the end stops the thread with an empty text.
    handler->setLoop(false);
    advance(200);
    ASSERT_TRUE(waitFor([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<korr::String>{korr::String()});
    EXPECT_EQ(stopped, finished);
    EXPECT_FALSE(handler->isRunning());
    EXPECT_FALSE(handler->isActive());
}

TEST_F(Playback, ARateChangeGoesOnFromTheSamePosition)
{
    openStandardLog();
    map("Speed", "Speed");
    start();
    advance(20);
    ASSERT_TRUE(waitFor([&] { return handler->position() == 20 * kMs; }));
    handler->setRate(4.0);
    // The thread takes the new rate at 20 ms of log time ...
    ASSERT_TRUE(waitFor([&] { return handler->position() == 20 * kMs; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(handler->position(), 20 * kMs);
    // ... and from there 5 ms of the clock are 20 of the log.
    advance(5);
    ASSERT_TRUE(waitFor([&] { return handler->position() == 40 * kMs; })) << handler->position();

    struct Case
    {
        double requested;
        double stored;
    };
    for (const Case c : {Case{0.5, 0.5}, Case{0.0, 1.0}, Case{-2.0, 1.0}, Case{4.0, 4.0}}) {
        handler->setRate(c.requested);
        EXPECT_EQ(handler->rate(), c.stored) << c.requested;
    }
}

TEST_F(Playback, SeekingWhilePausedDeliversAtOnce)
{
    openStandardLog();
    map("Speed", "Speed");
    start();
    handler->setPaused(true);
    EXPECT_FALSE(handler->isActive());
    EXPECT_FALSE(api.hasActiveCommsHandler());
    pump();
    received.clear();
    handler->seek(50 * kMs);
    // At once, without a turn of the main thread.
    EXPECT_EQ(valuesAt(0x5000), (std::vector<std::uint64_t>{105}));

    // Resuming plays on from the sought time.
    received.clear();
    handler->setPaused(false);
    // The thread takes its new start from the clock before the clock moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    advance(12);
    ASSERT_TRUE(waitFor([&] { return valuesAt(0x5000).size() >= 2; }));
    EXPECT_EQ(valuesAt(0x5000), (std::vector<std::uint64_t>{105, 106}));
}

TEST_F(Playback, MappingsChooseWhatIsFed)
{
    openStandardLog();
    map("Speed", "Speed");
    map("Speed", "Fast", 1, 1000); // one source onto two outputs
    map("Missing", "Temp");        // no such channel in the log
    map("Temp", "Wide");           // too few bytes for the element
    map("Temp", "NoSuchParameter");
    start();
    advance(15);
    ASSERT_TRUE(waitFor([&] { return valuesAt(0x5010).size() >= 2; }));
    EXPECT_EQ(valuesAt(0x5000), (std::vector<std::uint64_t>{100, 101}));
    EXPECT_EQ(valuesAt(0x5010), (std::vector<std::uint64_t>{1100, 1101}));
    EXPECT_TRUE(valuesAt(0x5004).empty());
    EXPECT_TRUE(valuesAt(0x5008).empty());
    EXPECT_FALSE(handler->mappings()[4].target);
}

TEST_F(Playback, WithoutRegistryNothingIsHandedOverOrAnnounced)
{
    openStandardLog();
    map("Speed", "Speed");
    int positions = 0;
    handler->positionChanged.connect([&](lumo::TimeValue) { ++positions; });
    start(false);
    advance(30);
    // The thread publishes the position; a direct delivery finds no
    // registry.
    ASSERT_TRUE(waitFor([&] { return handler->position() == 30 * kMs; }));
    handler->process();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(positions, 0);
}

TEST_F(Playback, OnlyTheNewestEightSamplesOfADeliveryAndOneNoticeInFlight)
{
    lumo::test::MemoryLog log;
    std::vector<double> values;
    for (int i = 0; i < 200; ++i)
        values.push_back(i);
    log.addEvenly("Speed", "", kMs, values);
    log.updateDuration();
    openLog(log);
    map("Speed", "Speed");
    int started = 0;
    handler->started.connect([&] { ++started; });
    start();
    ASSERT_TRUE(waitFor([&] { return started == 1; }));

    // While the main thread does not look, one notice waits, however many
    // cycles pass; what it did not collect is dropped (the newest win).
    advance(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(postedCount(), 1u);
    pump();
    EXPECT_TRUE(valuesAt(0x5000).empty());

    // Samples 10..29 are due in one hand-over: the newest 8 go out.
    advance(20);
    ASSERT_TRUE(waitFor([&] { return !valuesAt(0x5000).empty(); }));
    EXPECT_EQ(valuesAt(0x5000), (std::vector<std::uint64_t>{22, 23, 24, 25, 26, 27, 28, 29}));
}

TEST_F(Playback, EachHandOverOfAnEvenChannelDeliversTheNewestEightDue)
{
    // Stretches shorter and longer than eight, one longer than a block of
    // the cursor, one that ends on a sample's time.
    struct Case
    {
        int periodMs;
        std::vector<std::uint32_t> advances;
    };
    const Case cases[] = {
        {1, {5, 9, 700, 1, 8, 300}},
        {3, {2, 30, 27, 1200, 3}},
        {7, {100, 7, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodMs);
        handler = std::make_unique<LogPlaybackHandler>(
            [this](std::function<void()> call) {
                std::lock_guard g(postLock);
                posted.push_back(std::move(call));
            },
            [this] { return clock.load(); });
        mappings.clear();
        lumo::test::MemoryLog log;
        std::vector<double> values;
        for (int i = 0; i < 4000; ++i)
            values.push_back(i);
        log.addEvenly("Speed", "", c.periodMs * kMs, values);
        log.updateDuration();
        openLog(log);
        map("Speed", "Speed");
        start();
        ASSERT_TRUE(waitFor([&] { return postedCount() == 0; }));
        received.clear();
        std::uint32_t played = 0;
        for (std::uint32_t step : c.advances) {
            SCOPED_TRACE(step);
            // Due in this step: the samples from the last play time on to
            // the first not before the new one.
            const std::uint32_t period = std::uint32_t(c.periodMs);
            const std::uint64_t from = (played + period - 1) / period;
            played += step;
            const std::uint64_t to = (played + period - 1) / period;
            std::vector<std::uint64_t> expected;
            for (std::uint64_t i = to > from + 8 ? to - 8 : from; i < to; ++i)
                expected.push_back(i);
            advance(step);
            ASSERT_TRUE(waitFor([&] { return valuesAt(0x5000).size() >= expected.size(); }));
            EXPECT_EQ(valuesAt(0x5000), expected);
            received.clear();
        }
        api.removeCommsHandler(handler.get());
        handler->stop();
    }
}

TEST_F(Playback, ALongStretchDueAtOnceDeliversItsNewestEight)
{
    // Uneven times, several samples sharing one time: sample i at
    // (i - i % 3) ms, value i.
    lumo::test::MemoryLog log;
    std::vector<lumo::TimeValue> times;
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        times.push_back(lumo::TimeValue(i - i % 3) * kMs);
        values.push_back(i);
    }
    log.add("Speed", "", times, values);
    log.updateDuration();
    openLog(log);
    map("Speed", "Speed");
    start();
    ASSERT_TRUE(waitFor([&] { return postedCount() == 0; }));
    received.clear();

    // Up to 1500 ms: samples 0..1499 are due (1500 lies at 1500 ms).
    advance(1500);
    ASSERT_TRUE(waitFor([&] { return valuesAt(0x5000).size() >= 8; }));
    EXPECT_EQ(valuesAt(0x5000),
              (std::vector<std::uint64_t>{1492, 1493, 1494, 1495, 1496, 1497, 1498, 1499}));
}

TEST_F(Playback, ARestartDropsTheNoticesOfTheRunBefore)
{
    openStandardLog();
    map("Speed", "Speed");
    int started = 0;
    std::vector<korr::String> finished;
    handler->started.connect([&] { ++started; });
    handler->finished.connect([&](const korr::String& t) { finished.push_back(t); });
    start();
    ASSERT_EQ(started, 1);
    // The first run ends as the second starts; its end notice arrives after
    // the restart and is not the second run's.
    start();
    ASSERT_TRUE(waitFor([&] { return started == 2; }));
    pump();
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(handler->isRunning());
    handler->stop();
    pump();
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(Playback, NothingStartsWithoutADefinition)
{
    openStandardLog();
    session.definition = nullptr;
    start();
    EXPECT_FALSE(handler->isRunning());
    EXPECT_EQ(handler->source(), nullptr);

    // Stop drops source, channels and mappings.
    session.definition = &definition;
    map("Speed", "Speed");
    start();
    EXPECT_TRUE(handler->isRunning());
    EXPECT_FALSE(handler->channels().empty());
    handler->stop();
    EXPECT_FALSE(handler->isRunning());
    EXPECT_EQ(handler->source(), nullptr);
    EXPECT_TRUE(handler->channels().empty());
    EXPECT_TRUE(handler->mappings().empty());
}

} // namespace
