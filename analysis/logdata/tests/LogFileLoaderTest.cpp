// The log file's loader: the open errors, the load's failure texts and the
// access check, the batched main-thread notification and its order, the
// global layer's channels, the idle loader, and the main-thread handshakes
// ending when the log is closed, also with the log destroyed before the
// main thread answers.
#include "analysis/logdata/LogFile.h"

#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logdata/LogChannelProxy.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/tests/LogFileTesting.h"
#include "analysis/logs/SetupAccessList.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/definition/EcuIdentity.h"
#include "testing/PathText.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

using namespace lumo;
using lumo::test::EventRecorder;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;

namespace logfileloadertest {

namespace {

// Time values count nanoseconds, so this is one millisecond.
constexpr TimeValue kMs = 1'000'000;

// Four samples at 0, 100, 200 and 300 ms and one lap marker at 150 ms, which makes two laps. The
// channel name can be chosen so that two logs can differ in it.
MemoryLog smallLog(const char* channel = "Throttle")
{
    MemoryLog log;
    log.addEvenly(channel, "", 100 * kMs, {1, 2, 3, 4});
    log.laps = {150 * kMs};
    return log;
}

// A protected log's access control that grants "view_log" only when told.
class FakeAccess : public SetupAclInterface
{
public:
    // The log description refers to this object by plain pointer, so it has to be declared before
    // the logs that use it.
    explicit FakeAccess(bool grants) : grants_(grants) {}

    // Marks the log as protected, which makes the load check the right at all. The default, group
    // and user queries below all say no, leaving isGranted as the one way in.
    bool hasAccessControl() const override { return true; }
    bool grantsByDefault(const std::string&) const override { return false; }
    SetupAclGroup groupEntry(const korr::String&) const override { return {}; }
    bool grantsToGroup(const std::string&, const korr::String&) const override { return false; }
    bool hasGroup(const korr::String&) const override { return false; }
    bool currentUserListed() const override { return false; }
    bool isGranted(const std::string& right) const override
    {
        // Any right other than "view_log" is refused even by a granting object, so a load that
        // asked for the wrong right would fail.
        return grants_ && right == "view_log";
    }
    // The calls that would change or copy the access control do nothing, so one object can serve
    // several logs in turn.
    void removeAccessControl() override {}
    bool copyAccessControlFrom(SetupAclInterface&) override { return false; }
    bool copyAccessControlTo(SetupAclInterface&) const override { return false; }
    bool sameAccessControl(const SetupAclInterface&) const override { return false; }

private:
    bool grants_;
};

// A services record with an access prompt that records what it was asked.
struct PromptScope
{
    explicit PromptScope(bool answer)
    {
        auto record = std::make_shared<lumo::AnalysisServices>();
        // The callback keeps a pointer to this scope. The scope must outlive each log that has its
        // services, and also any prompt call still queued on the main thread. The mutex member
        // rules out copying it to another address.
        record->accessPrompt = [this, answer](SetupAclInterface&, const std::string& right,
                                              const korr::String& text) {
            // The lists are filled under the lock, whichever thread runs the prompt.
            std::lock_guard guard(lock);
            rights.push_back(right);
            texts.push_back(text.toStdString());
            return answer;
        };
        services = record;
    }

    std::mutex lock;
    std::vector<std::string> rights;
    std::vector<std::string> texts;
    AnalysisServicesPtr services;
};

// A log file over the memory log that is not loaded yet.
struct Log
{
    // Both the source factory and the listener are in place before open(), so the loader finds its
    // source and the recorder sees events from the first one on.
    Log(const MemoryLog& memory, const char* name, LogFile* global = nullptr,
        AnalysisServicesPtr services = nullptr)
        : file(new LogFile(std::move(services), korr::String(name), global))
    {
        file->setSourceFactory(lumo::test::MemoryLogSource::factory(memory));
        file->events().addListener(&recorder);
    }

    // A failed load raises "LogLoaded" too. A true result means that the load has ended, and
    // callers check its success separately.
    bool loadAndWait()
    {
        file->open();
        return korr::testing::pumpUntil([this] { return recorder.count("LogLoaded") == 1; });
    }

    LogFilePtr file;
    EventRecorder recorder;
};

// Holds a loader thread in a callback until released.
struct Gate
{
    // Runs on the loader thread: reports that it has arrived, then blocks until release(). Both
    // directions share one condition variable, hence notify_all and a predicate on each wait.
    void wait()
    {
        std::unique_lock guard(lock);
        reached = true;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
    }
    void waitUntilReached()
    {
        // Returns at once if the loader got here first, because the flag remembers the arrival.
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard guard(lock);
        // The gate stays open once released, so a wait() that comes later passes straight through.
        open = true;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

// Turns the outcome into text, so that a missing exception fails the comparison with a readable
// message. Exceptions that are not a korr::Exception pass through to the test framework.
std::string exceptionText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const korr::Exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(LogFileLoader, OpenRefusesAMissingNameAndASecondThread)
{
    // Has neither services nor a name. The name is checked on the calling thread, so the exception
    // comes straight out of open().
    const LogFilePtr unnamed(new LogFile(nullptr));
    EXPECT_EQ(exceptionText([&] { unnamed->open(); }), "LogFile::open: filename not set");

    Log log(smallLog(), "a.qlo");
    ASSERT_TRUE(log.loadAndWait());
    // The load is over, but the loader thread stays on for the file's later jobs, so a second
    // open() is refused.
    EXPECT_EQ(exceptionText([&] { log.file->open(); }), "LogFile::open: thread is already running");
    // A failed load ends its thread but keeps it until close.
    MemoryLog broken = smallLog();
    broken.openError = korr::String("bad header");
    Log failed(broken, "b.qlo");
    // True for the failed load as well, since its "LogLoaded" has arrived.
    ASSERT_TRUE(failed.loadAndWait());
    EXPECT_EQ(exceptionText([&] { failed.file->open(); }),
              "LogFile::open: thread is already running");
}

TEST(LogFileLoader, EveryFailureIsReportedOnceWithItsText)
{
    korr::testing::TempDir dir;
    const std::string unknown = (dir / "notes.txt").string();
    {
        // Text without the marks of any log kind.
        std::ofstream out(unknown);
        for (int line = 0; line < 20; ++line)
            out << "no log in here at all\n";
    }

    // useFile chooses between the real text file, opened with the file's own choice of source, and
    // the memory log, whose error text must come through unchanged.
    struct Case
    {
        const char* what;
        MemoryLog log;
        bool useFile;
        std::string error;
    };
    MemoryLog silent = smallLog();
    silent.openError = korr::String();
    MemoryLog refused = smallLog();
    refused.openError = korr::String("cannot open");
    std::vector<Case> cases = {
        {"a kind without a source", smallLog(), true,
         "Unrecognised file type for '" + unknown + "'"},
        {"the source's own text", refused, false, "cannot open"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built without the Log helper, because the helper installs a memory source and the first
        // case must run without one.
        const LogFilePtr file(
            new LogFile(nullptr, c.useFile ? korr::String(unknown) : korr::String("x.qlo")));
        if (!c.useFile)
            file->setSourceFactory(lumo::test::MemoryLogSource::factory(c.log));
        EventRecorder recorder;
        file->events().addListener(&recorder);
        // A failure is reported both as a listener event and through the error signal. Collecting
        // the signals in a list shows a repeated one.
        std::vector<LogFileError> signalled;
        const auto connection = file->error.connect(
            [&](const LogFileError& e, const korr::RCPtr<LogFile>&) { signalled.push_back(e); });
        file->open();
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == 1; }));
        EXPECT_FALSE(recorder.loaded.success);
        EXPECT_EQ(recorder.loaded.error.toStdString(), c.error);
        EXPECT_EQ(file->errorMessage().toStdString(), c.error);
        // The event, the stored message and the signal must all carry the same text.
        ASSERT_EQ(signalled.size(), 1u);
        EXPECT_FALSE(signalled[0].ok);
        EXPECT_EQ(signalled[0].message.toStdString(), c.error);
        // A source that failed to open must not be left behind as the file's source.
        EXPECT_FALSE(file->dataSource());
        // Nothing about channels follows a failed load.
        EXPECT_EQ(recorder.names, std::vector<std::string>{"LogLoaded"});
    }

    // A source that fails without a text.
    Log log(smallLog(), "y.qlo");
    // Replaces the factory that the helper installed. A null source gives no reason for the
    // failure, so the file falls back on its general text.
    log.file->setSourceFactory([](LogFileKind, const korr::String&, LogDataSourceHost*,
                                  const AnalysisServicesPtr&) { return LogDataSourcePtr(); });
    ASSERT_TRUE(log.loadAndWait());
    EXPECT_EQ(log.recorder.loaded.error.toStdString(), "Failed to load file");
}

// The log file hands its services to the source it makes; without a math
// channel factory a log with math channels fails to load with the factory's
// error, and a math set or a distance made from speed is refused at once.
TEST(LogFileLoader, TheServicesReachTheSourceAndAMissingFactoryIsAnError)
{
    // The flag turns a plain description into that of a math channel, which the source cannot make
    // without a factory.
    LogChannelInfoPtr math = lumo::test::fixedChannel("Math", 10);
    math->flags |= LogChannelInfo::kMathChannel;
    const auto fakeSource = [math](LogFileKind, const korr::String&, LogDataSourceHost* host,
                                   const AnalysisServicesPtr& services) {
        korr::RCPtr<lumo::test::FakeSource> source(new lumo::test::FakeSource(host, services));
        // One math and one data channel, so the count of math channels at the end also shows that
        // the data channel is not among them.
        source->descriptions = {math, lumo::test::fixedChannel("RPM", 10)};
        return LogDataSourcePtr(source.get());
    };
    const std::string refused = lumo::kNoMathChannelFactoryText;
    {
        // Made without services. A single math channel is enough to fail the whole load, and no
        // source remains.
        Log log(smallLog(), "m.qlo");
        log.file->setSourceFactory(fakeSource);
        ASSERT_TRUE(log.loadAndWait());
        EXPECT_FALSE(log.recorder.loaded.success);
        EXPECT_EQ(log.recorder.loaded.error.toStdString(), refused);
        EXPECT_FALSE(log.file->dataSource());
    }
    {
        Log log(smallLog(), "plain.qlo");
        ASSERT_TRUE(log.loadAndWait());
        EXPECT_TRUE(log.recorder.loaded.success) << "a log of data channels needs no factory";
        MathLibrary set;
        set.addChannel(lumo::test::fixedChannel("Doubled", 0, 0));
        // The exception must come out of the call itself, on the caller's thread, and not turn up
        // later in the loader. A call that returns is therefore a failure.
        try {
            log.file->setMathSet1(set);
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message().toStdString(), refused);
        }
        // An empty set creates no channel and so needs no factory. Clearing a set must work on any
        // log.
        EXPECT_NO_THROW(log.file->setMathSet2(MathLibrary())) << "an empty set";
        DistanceChannelOptions speed;
        // Making a distance from speed needs a computed channel and so a factory, while linking an
        // existing channel, as below, does not.
        speed.integrateSpeed = true;
        EXPECT_THROW(log.file->setDistanceConfig(speed), korr::Exception);
        DistanceChannelOptions existing;
        existing.useExisting = true;
        EXPECT_NO_THROW(log.file->setDistanceConfig(existing));
        log.file->close();
    }
    const auto services = lumo::test::servicesWith(std::make_shared<lumo::test::FakeMathFactory>());
    Log log(smallLog(), "m.qlo", nullptr, services);
    log.file->setSourceFactory(fakeSource);
    ASSERT_TRUE(log.loadAndWait());
    ASSERT_TRUE(log.recorder.loaded.success) << log.recorder.loaded.error.toStdString();
    // The same record must be found at the file and at the source, not an equal copy.
    EXPECT_EQ(log.file->analysisServices(), services);
    EXPECT_EQ(log.file->dataSource()->analysisServices(), services);
    EXPECT_EQ(log.file->dataSource()->channelsState()->logMath.size(), 1u);
    log.file->close();
}

TEST(LogFileLoader, AProtectedLogAsksTheMainThreadForTheRight)
{
    // Both objects are shared by the cases and stand before the loop, so they outlive every log
    // that points to them.
    FakeAccess granting(true);
    FakeAccess locked(false);
    struct Case
    {
        SetupAclInterface* access;
        bool answer;
        bool asked;
        bool loads;
    };
    // The right is granted and nobody is asked; it is not granted and the prompt's yes lets the
    // load go on; it is not granted and the prompt's no ends it.
    for (const Case& c : {Case{&granting, false, false, true}, Case{&locked, true, true, true},
                          Case{&locked, false, true, false}}) {
        // Declared ahead of the log, whose services call back into it. A new one for each case
        // starts with empty lists.
        PromptScope prompt(c.answer);
        MemoryLog memory = smallLog();
        memory.access = c.access;
        Log log(memory, "/logs/secret run.qlo", nullptr, prompt.services);
        // This waits by pumping main-thread events, which is what lets the prompt run while the
        // loader waits for its answer.
        ASSERT_TRUE(log.loadAndWait());
        EXPECT_EQ(log.recorder.loaded.success, c.loads);
        EXPECT_EQ(static_cast<bool>(log.file->dataSource()), c.loads);
        if (!c.loads)
            EXPECT_EQ(log.recorder.loaded.error.toStdString(), "Access denied");
        // Exactly one question when the right is missing, none when it is there.
        ASSERT_EQ(prompt.rights.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompt.rights[0], "view_log");
            // The text names the file without its folder.
            EXPECT_EQ(prompt.texts[0], "A password is required to open secret run.qlo");
        }
    }
}

TEST(LogFileLoader, ALoadArrivesAsOneNotification)
{
    Gate gate;
    MemoryLog memory = smallLog();
    // Runs on the loader thread and holds the load right after the source has been opened, long
    // enough for this thread to report changes in the middle of it.
    memory.afterOpen = [&] { gate.wait(); };
    LogDataSource* source = nullptr;
    Log log(memory, "a.qlo");
    // Wraps the usual factory to get hold of the source, as the file cannot be relied on to hand
    // it out before the load has ended.
    log.file->setSourceFactory([&](LogFileKind kind, const korr::String& name,
                                   LogDataSourceHost* host, const AnalysisServicesPtr& services) {
        LogDataSourcePtr made =
            lumo::test::MemoryLogSource::factory(memory)(kind, name, host, services);
        source = made.get();
        return made;
    });
    log.file->open();
    // The loader set the pointer before it reached the gate, and the gate's lock makes that write
    // visible here. Using the source any earlier would be a race.
    gate.waitUntilReached();
    // Changes reported while the load runs wait for its end.
    source->host()->limitsChanged();
    source->host()->baseUnitsChanged();
    // The condition is never met, so this simply pumps for 20 ms to let a notification that came
    // too early show itself.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(log.recorder.names.empty());
    gate.release();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return log.recorder.count("LogLoaded") == 1; }));
    // Delivery follows a fixed order, not the order of the reports: the limits were reported first
    // and come last. The lap change belongs to the load, as the test does not report it.
    EXPECT_EQ(log.recorder.names, (std::vector<std::string>{"LogLoaded", "LapDataChanged",
                                                            "BaseUnitsChanged", "LimitsChanged"}));
}

TEST(LogFileLoader, ChangesReachTheMainThreadInTheirOrderOncePerChannel)
{
    Log log(smallLog(), "a.qlo");
    ASSERT_TRUE(log.loadAndWait());
    const LogChannelPtr throttle = log.file->findChannel(korr::String("Throttle"));
    ASSERT_TRUE(throttle);
    LogDataSourceHost* host = log.file->dataSource()->host();
    // Drops the events of the load, so that the run looked for below starts with this test's
    // reports.
    log.recorder.names.clear();
    int channelSignals = 0;
    const auto connection =
        log.file->channelChangedSignal.connect([&](LogChannel*) { ++channelSignals; });
    // From another thread, in an order unlike the delivery's.
    std::thread([&] {
        // Seven reports, two of them repeats. The join keeps this thread from delivering anything
        // until all of them are in.
        host->limitsChanged();
        host->peakDataChanged(throttle.get());
        host->baseUnitsChanged();
        host->channelChanged(throttle.get());
        host->channelChanged(throttle.get());
        host->lapDataChanged();
        host->peakDataChanged(throttle.get());
    }).join();
    // The load's background statistics may announce limits of their own, in
    // a notification before or after this one: this one is the run of six
    // from its first event.
    const auto batch = [&] {
        const auto& names = log.recorder.names;
        // Before the run has arrived this finds the end, and the slice is empty. The min keeps a
        // run that is still short from reading past the list.
        const auto first = std::find(names.begin(), names.end(), "LapDataChanged");
        return std::vector<std::string>(
            first, first + std::min<std::ptrdiff_t>(6, std::distance(first, names.end())));
    };
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return batch().size() == 6; }));
    // The repeated reports for Throttle are merged into one event of each kind. "ChannelsChanged"
    // is in the run although the thread did not report it as such.
    EXPECT_EQ(batch(), (std::vector<std::string>{"LapDataChanged", "ChannelChanged Throttle",
                                                 "PeakDataChanged Throttle", "BaseUnitsChanged",
                                                 "ChannelsChanged", "LimitsChanged"}));
    // The signal follows the merged event, so two reports give one call.
    EXPECT_EQ(channelSignals, 1);
}

TEST(LogFileLoader, ChannelsMissingHereAreFoundInTheGlobalLayer)
{
    Log global(smallLog("Lambda"), "global.qlo");
    ASSERT_TRUE(global.loadAndWait());
    // The global layer is handed over as a plain pointer, so it is declared first and destroyed
    // last.
    Log log(smallLog("Throttle"), "a.qlo", global.file.get());
    // The file has no channels before its load, so even its own are not found yet.
    EXPECT_FALSE(log.file->channelInfo(korr::String("Throttle")));
    ASSERT_TRUE(log.loadAndWait());
    // The very same channel object is returned, not a copy made for this log.
    EXPECT_EQ(log.file->findChannel(korr::String("Lambda")),
              global.file->findChannel(korr::String("Lambda")));
    EXPECT_TRUE(log.file->findChannel(korr::String("Throttle")));
    ASSERT_TRUE(log.file->channelInfo(korr::String("Lambda")));
    EXPECT_EQ(log.file->channelInfo(korr::String("Lambda"))->name, korr::String("Lambda"));
    // The global layer's own look-ups stop at itself.
    EXPECT_FALSE(global.file->findChannel(korr::String("Throttle")));
    // In neither of the two logs, so the search ends with null.
    EXPECT_FALSE(log.file->findChannel(korr::String("Brake")));
    // The published list is the source's channels, then the global layer's
    // channels whose names this log lacks.
    std::vector<LogChannelPtr> expected = log.file->dataSource()->channelsState()->all;
    // Lambda is the single addition, because the internal channels of the global log have names
    // that this log has as well.
    expected.push_back(global.file->findChannel(korr::String("Lambda")));
    EXPECT_EQ(log.file->channels(), expected);
    // A log without a global layer publishes exactly its source's list.
    EXPECT_EQ(global.file->channels(), global.file->dataSource()->channelsState()->all);
}

TEST(LogFileLoader, ALoadedLogListsItsInternalChannelsAndProxies)
{
    MemoryLog memory = smallLog();
    // The proxy index makes the source list a proxy for this channel, so the name Speed appears
    // twice in the list below.
    memory.addEvenly("Speed", "", 100 * kMs, {10, 20, 30}).proxyIndex = 0;
    Log log(memory, "a.qlo");
    ASSERT_TRUE(log.loadAndWait());
    std::vector<std::string> names;
    for (const LogChannelPtr& channel : log.file->channels())
        names.push_back(channel->name().toStdString());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Speed", ":Time", ":LapTime", ":Lap", "Throttle", "Speed"}))
        << "the proxy first, then the internal and the logged channels";

    // The lap channel reads the log's laps (a marker at 150 ms).
    const LogChannelPtr lap = log.file->findChannel(korr::String(":Lap"));
    ASSERT_TRUE(lap);
    SampleCursor cursor(lap, 64);
    // Laps count from 0 and the marker stands at 150 ms, so 200 ms is in lap 1 and 149 ms still in
    // lap 0.
    ASSERT_TRUE(cursor.seekTime(200 * kMs));
    EXPECT_EQ(cursor.currentEntry().toInt64(), 1);
    ASSERT_TRUE(cursor.seekTime(149 * kMs));
    EXPECT_EQ(cursor.currentEntry().toInt64(), 0);

    // The track computations read the logged channel behind the proxy.
    const LogChannelPtr speed = log.file->findChannel(korr::String("Speed"));
    // findChannel returns the first entry of that name, the proxy, while channel() below goes on
    // to the logged channel with its three samples.
    ASSERT_TRUE(dynamic_cast<LogChannelProxy*>(speed.get()));
    const TrackLogChannel* reader = log.file->channel(korr::String("Speed"));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->sampleCount(), 3);
    std::int64_t times[3] = {};
    double values[3] = {};
    // Starts at sample 0 and asks for three. The return value is the number actually read, and
    // times and values land in the two arrays.
    ASSERT_EQ(reader->readSamples(0, 3, times, values), 3u);
    EXPECT_EQ(values[2], 30.0);
    EXPECT_EQ(times[2], 200 * kMs);
}

TEST(LogFileLoader, TheLoadTakesTheStatisticsCachesOfItsChannels)
{
    korr::testing::TempDir dir;
    // Sends the roaming data to the temporary folder, so the cache written here neither touches
    // nor picks up the user's own. It must stay in force for both loads.
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir.path() / "data"));
    const std::filesystem::path path = dir.path() / "run.qlo";
    std::ofstream(path) << "log";
    const std::string name = korr::testing::pathText(path).toStdString();
    MemoryLog memory = smallLog();
    // Both loads use the same description and so the same cache time. That leaves the saved
    // statistics as the one thing the second load can differ by.
    memory.channels[0].cacheTime = 133'000'000'000'000'000ull;
    memory.channels[0].autoRange = false;
    {
        Log first(memory, name.c_str());
        ASSERT_TRUE(first.loadAndWait());
        const LogChannelPtr throttle = first.file->findChannel(korr::String("Throttle"));
        ASSERT_TRUE(throttle);
        // Without a cache the decimals are -1, which tells the two loads apart.
        EXPECT_EQ(throttle->statistics().decimals, -1) << "no cache yet";
        // The samples run from 1 to 4, so a range of -7 to 70 cannot have been computed from them.
        // Finding it after the second load proves that it came from the cache.
        throttle->setStatistics({-7.0, 70.0}, 3, false, 1.5, 2.5);
        throttle->saveStatisticsCache();
        first.file->close();
    }
    // A new file object under the same name, so nothing held in memory by the first can answer.
    Log second(memory, name.c_str());
    ASSERT_TRUE(second.loadAndWait());
    const LogChannelPtr throttle = second.file->findChannel(korr::String("Throttle"));
    ASSERT_TRUE(throttle);
    const LogChannel::Statistics loaded = throttle->statistics();
    EXPECT_EQ(loaded.range, (std::pair<double, double>{-7.0, 70.0}));
    EXPECT_EQ(loaded.decimals, 3);
    EXPECT_EQ(loaded.mean, 1.5);
    second.file->close();
}

TEST(LogFileLoader, EveryRebuildRefreshesTheChannelsFirst)
{
    // The factory counts how often its channels are compiled, which makes the refresh visible from
    // outside.
    const auto maths = std::make_shared<lumo::test::FakeMathFactory>();
    Log log(smallLog(), "a.qlo", nullptr, lumo::test::servicesWith(maths));
    ASSERT_TRUE(log.loadAndWait());
    const int afterLoad = maths->compiles.load();
    const auto channels = static_cast<int>(log.file->dataSource()->channelsState()->all.size());
    // A lower bound, as channels may be compiled more than once during a load.
    EXPECT_GE(afterLoad, channels) << "every channel compiled before the list was published";
    log.recorder.names.clear();
    log.file->dataSource()->host()->requestChannelRebuild();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return log.recorder.count("ChannelsChanged") == 1; }));
    // At least one further compile for each channel by the time the rebuilt list is announced.
    EXPECT_GE(maths->compiles.load(), afterLoad + channels);
    log.file->close();
}

TEST(LogFileLoader, LayersReachEveryChannelOfTheSource)
{
    Log log(smallLog(), "a.qlo", nullptr,
            lumo::test::servicesWith(std::make_shared<lumo::test::FakeMathFactory>()));
    ASSERT_TRUE(log.loadAndWait());
    const LogDataSourcePtr source = log.file->dataSource();
    LogChannelInfoPtr math = LogChannelInfo::create();
    math->name = "m";
    math->script = "1";
    // Set directly at the source, past the file and its loader, so the new channel can be read on
    // the next line.
    source->setMathSet(LogDataSource::MathSet::B, {math}, nullptr);
    // The cast holds because the services of this log make their math channels with the fake
    // factory.
    auto& channel =
        static_cast<lumo::test::FakeMathChannel&>(*source->channelsState()->mathSetB.at(0));
    const int calls = channel.layerCalls.load();
    EXPECT_GE(calls, 1) << "a new math set gets the layers";

    // The second layer has no source. It still counts as a layer, so the channel must see two.
    const std::vector<LayerEntry> layers{LayerEntry(source), LayerEntry()};
    log.file->setLayers(layers, 1);
    // One call hands over the whole list, not one call for each layer.
    EXPECT_EQ(channel.layerCalls.load(), calls + 1);
    EXPECT_EQ(channel.layerCount.load(), 2u);
    EXPECT_EQ(channel.layerAlignment.load(), 1);
    const auto state = source->channelsState();
    ASSERT_EQ(state->layers.size(), 2u);
    EXPECT_EQ(state->alignment, 1);
    EXPECT_EQ(state->layers[0].source, source);
    // The entry went in with just its source. The laps were added when the layers were set.
    EXPECT_EQ(state->layers[0].laps, source->lapInfo());
    EXPECT_EQ(state->layers[0].lapStartDistances, (std::vector<double>{-1.0, -1.0}))
        << "one per lap, not worked out";
    EXPECT_EQ(state->layers[0].reference, LayerReference{});
    log.file->close();
    // The state is fetched again, as the one read above belongs to the time before the close. The
    // local pointer keeps the source alive past it.
    EXPECT_TRUE(source->channelsState()->layers.empty()) << "closing empties the layers";
}

TEST(LogFileLoader, AnIdleLoaderSleepsAndWakesForARebuild)
{
    Log log(smallLog(), "a.qlo");
    // Before the load there are no samples to go by, and the range is a default of one second.
    // After it, the range ends at the last sample, 300 ms.
    EXPECT_EQ(log.file->logTimeRange(), (TRange<TimeValue>{0, 1'000'000'000}));
    ASSERT_TRUE(log.loadAndWait());
    EXPECT_EQ(log.file->logTimeRange(), (TRange<TimeValue>{0, 300 * kMs}));
    ASSERT_TRUE(korr::testing::waitUntil([&] { return log.file->idleWaits() >= 1; }));
    // A wake-up with nothing to do ends the step as idle.
    log.file->setActive(true);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return !log.file->isBusy(); }));
    // Counted once the loader has finished with the wake-up above, so that a higher value later
    // means a further sleep.
    const long waits = log.file->idleWaits();
    log.recorder.names.clear();
    log.file->dataSource()->host()->requestChannelRebuild();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return log.recorder.count("ChannelsChanged") == 1; }));
    // After the rebuild the loader has to go back to sleep and not keep turning.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return log.file->idleWaits() > waits; }));
}

TEST(LogFileLoader, ARenameIsAnnouncedWithTheOldName)
{
    // Neither opened nor given a source: a rename does not need the loader.
    const LogFilePtr file(new LogFile(nullptr));
    EventRecorder recorder;
    file->events().addListener(&recorder);
    file->setFileName(korr::String("/logs/a.qlo"));
    file->setFileName(korr::String("/logs/a.qlo"));
    file->setFileName(korr::String("/logs/b.qlo"));
    // The first call replaces an empty name and the second changes nothing, so neither is
    // announced. The events are there without any pumping, as they are raised inside the call.
    EXPECT_EQ(recorder.names, std::vector<std::string>{"LogFileRenamed /logs/a.qlo"});
    EXPECT_EQ(file->shortName(), korr::String("b.qlo"));
    file->notifyOffsetsChanged();
    EXPECT_EQ(recorder.names.back(), "OffsetsChanged");
}

TEST(LogFileLoader, HandshakesEndWhenTheLogIsClosed)
{
    // The password: the loader waits for a prompt that the main thread has
    // not run yet; closing refuses it.
    {
        // The prompt would say yes, so the failure checked below can only stem from the close.
        PromptScope prompt(true);
        FakeAccess locked(false);
        MemoryLog memory = smallLog();
        memory.access = &locked;
        Log log(memory, "a.qlo", nullptr, prompt.services);
        log.file->open();
        // No event is pumped between open() and close(), so the prompt cannot have run on this
        // thread. A close that waited for its answer would hang here.
        log.file->close();
        // Still nothing has been pumped: close() itself delivers the end of the load.
        EXPECT_EQ(log.recorder.count("LogLoaded"), 1);
        EXPECT_EQ(log.recorder.loaded.error.toStdString(), "Aborted loading");
        // The prompt call that comes late asks nothing.
        korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_TRUE(prompt.rights.empty());
    }

    // The ECU definition and the math context, asked by a worker of the
    // loaded log; the log is destroyed before the main thread answers.
    Log log(smallLog(), "b.qlo");
    ASSERT_TRUE(log.loadAndWait());
    LogDataSourceHost* host = log.file->dataSource()->host();
    std::string vdfOutcome;
    // Starts out non-null, so the null found later shows that getMathInfo returned it and was not
    // merely skipped.
    MathInfoPtr math(new MathInfo());
    std::thread worker([&] {
        try {
            // Blocks the worker until the main thread answers or the log is closed. Here this
            // thread does not answer, so the call must end with the abort exception.
            host->openVdf(vellora::EcuIdentity());
            vdfOutcome = "answered";
        } catch (const korr::OperationAbortedException&) {
            vdfOutcome = "aborted";
        }
        // Asked once the first handshake has ended, so on a log that is closing or closed. It
        // returns null where openVdf throws.
        math = log.file->getMathInfo();
    });
    // Waits until the worker's call is queued, so that the close meets a handshake in progress.
    // Pumping here would answer it.
    while (korr::MessageDelegateServer::instance().pendingCount() == 0)
        std::this_thread::yield();
    log.file->close();
    // The worker writes plain variables and uses the log's host, so it has to be finished before
    // they are read and before the file is destroyed.
    worker.join();
    EXPECT_EQ(vdfOutcome, "aborted");
    EXPECT_FALSE(math);
    // The calls the worker posted are still queued at this point, which is the case the last lines
    // are about.
    log.file.reset();
    // The posted calls find the log gone and only mark their records.
    korr::testing::pumpUntil(
        [] { return korr::MessageDelegateServer::instance().pendingCount() == 0; });
}

// Forty protected loads are cut off at varying stages: before the prompt has run, around it, or
// after the load. The test passes if nothing hangs or crashes and no load is announced twice.
TEST(LogFileLoader, ClosingAtRandomPointsOfAProtectedLoad)
{
    PromptScope prompt(true);
    FakeAccess locked(false);
    // The fixed seed gives the same sequence of choices in every run, though the timing between
    // the threads still varies.
    std::mt19937 random(49);
    for (int round = 0; round < 40; ++round) {
        MemoryLog memory = smallLog();
        memory.access = &locked;
        Log log(memory, "r.qlo", nullptr, prompt.services);
        log.file->open();
        const int turns = static_cast<int>(random() % 4);
        int turn = 0;
        // The condition holds on its call number turns + 1, so a value of 0 stops at the first
        // check and 3 lets three checks fail first.
        korr::testing::pumpUntil([&] { return turn++ >= turns; });
        // About half of the rounds skip the close, so destroying the file must end the loader by
        // itself.
        if (random() % 2)
            log.file->close();
        log.file.reset();
        // Zero is allowed, as a log destroyed early may not get to announce anything.
        EXPECT_LE(log.recorder.count("LogLoaded"), 1);
    }
    // Empties the queue of calls left by the destroyed logs while the prompt and the access object
    // they may refer to still exist.
    korr::testing::pumpUntil(
        [] { return korr::MessageDelegateServer::instance().pendingCount() == 0; });
}

} // namespace logfileloadertest
