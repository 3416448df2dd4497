// The log file: loading on its own thread with the result on the main
// thread, the failures as error texts, the global layer, the channels and
// laps it answers, the track computations' reads through it (and their end
// once the file is aborted), and range requests answered through the pool.
#include "analysis/logdata/LogFile.h"

#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/tests/LogFileTesting.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace lumo;
using lumo::test::EventRecorder;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;

namespace logfiletest {

namespace {

// Times in these tests are multiples of this step; a bare 1 is the smallest TimeValue step, which
// the lookup cases use to probe just past a sample.
constexpr TimeValue kMs = 1'000'000;

// Six Distance samples land at 0, 100, up to 500 kMs. The values grow by uneven steps, so a value
// can't be mistaken for its index: index 3 holds 6, index 5 holds 15. The single mark at 250 kMs
// splits the log into two laps, 0 to 250 and 250 to 500. The tests below depend on these numbers,
// so a change here shifts their expected results.
MemoryLog distanceLog()
{
    MemoryLog log;
    log.addEvenly("Distance", "distance:m", 100 * kMs, {0, 1, 3, 6, 10, 15});
    log.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    log.laps = {250 * kMs};
    return log;
}

} // namespace

// The load is held halfway by a handshake, so the loading state can be checked without a race. The
// hook records its thread's name and blocks; the test waits for that name, checks the state, then
// releases the hook and pumps until the result arrives.
TEST(LogFile, LoadsOnItsThreadAndAnnouncesTheResultOnTheMainThread)
{
    MemoryLog memory = distanceLog();
    std::mutex mutex;
    std::condition_variable opened;
    std::string thread;
    bool release = false;
    // Runs on the loading thread. It captures the locals by reference, which is why the mutex,
    // condition variable and flags are declared before the file and so outlive it.
    memory.beforeOpen = [&] {
        char name[32] = {};
        // Linux keeps at most 15 characters of a thread name plus the terminator, and "LogFile
        // Thread:" is exactly 15, so the file name is cut off.
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::unique_lock lock(mutex);
        thread = name;
        opened.notify_all();
        // The wait gives up the mutex, which lets the test take it. The predicate guards against
        // spurious wakeups and against a release that came first.
        opened.wait(lock, [&] { return release; });
    };
    const LogFilePtr file(new LogFile(nullptr, korr::String("/logs/run 7.qlo")));
    const LayerPtr layer(new Layer(file.get(), Layer::kAllLaps));
    EventRecorder recorder;
    file->setSourceFactory(test::MemoryLogSource::factory(memory));
    file->setLayer(layer.get());
    file->events().addListener(&recorder);
    file->load();
    {
        std::unique_lock lock(mutex);
        // The predicate also holds if the hook ran before this wait began, so an early
        // notification isn't lost.
        opened.wait(lock, [&] { return !thread.empty(); });
        // The hook can't return before release is set, so the load is surely unfinished here.
        EXPECT_TRUE(file->isLoading());
        EXPECT_FALSE(file->isLoaded());
        release = true;
        opened.notify_all();
    }
    // "LogFile Thread: run 7.qlo" as far as the system keeps a thread name.
    EXPECT_EQ(thread, "LogFile Thread:");
    // The event reaches the recorder while this thread pumps, so the results may be checked only
    // after this wait.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == 1; }));

    EXPECT_FALSE(file->isLoading());
    EXPECT_TRUE(file->isLoaded());
    EXPECT_TRUE(recorder.loaded.success);
    EXPECT_TRUE(recorder.loaded.firstLoad);
    EXPECT_EQ(recorder.loaded.log.get(), file.get());
    EXPECT_EQ(recorder.loaded.layer.get(), layer.get());
    EXPECT_EQ(file->name(), korr::String("run 7.qlo"));
    EXPECT_EQ(file->errorText(), korr::String());
    EXPECT_TRUE(file->channelByName("Throttle"));
    EXPECT_FALSE(file->channelByName("Brake"));
    EXPECT_EQ(file->distanceLogChannel(), file->channelByName("Distance"));
    EXPECT_EQ(file->channel("Brake"), nullptr);
    EXPECT_EQ(file->lapCount(), 2);
    EXPECT_EQ(file->lapRange(0), (TRange<TimeValue>{0, 250 * kMs}));
    // Lap -1 stands for the whole log, from 0 to the last Distance sample at 500 kMs.
    EXPECT_EQ(file->lapRange(-1), (TRange<TimeValue>{0, 500 * kMs}));
    LogDataLapInfoPtr holder;
    ASSERT_NE(file->lapEntry(1, holder), nullptr);
    EXPECT_EQ(file->lapEntry(1, holder)->start, 250 * kMs);
    // With two laps the valid indexes are 0 and 1; the one past the end gives null.
    EXPECT_EQ(file->lapEntry(2, holder), nullptr);
}

// An error reported by the source and an exception thrown while opening must end the same way: a
// LogLoaded event with success false, and the same text in the event and in the file.
TEST(LogFile, FailuresBecomeTheErrorText)
{
    MemoryLog refused = distanceLog();
    refused.openError = korr::String("cannot open");
    MemoryLog throwing = distanceLog();
    throwing.openError = korr::String("broken header");
    throwing.openThrows = true;
    struct Case
    {
        MemoryLog log;
        const char* error;
    };
    for (const Case& c : {Case{refused, "cannot open"}, Case{throwing, "broken header"}}) {
        LoadedLog log(c.log, "bad.qlo");
        ASSERT_TRUE(log.loaded);
        EXPECT_FALSE(log.recorder.loaded.success);
        EXPECT_EQ(log.recorder.loaded.error, korr::String(c.error));
        EXPECT_EQ(log.file->errorText(), korr::String(c.error));
        EXPECT_FALSE(log.file->isLoaded());
        EXPECT_FALSE(log.file->isLoading());
        EXPECT_FALSE(log.layer->isLoaded());
        // The log does contain Distance, but a failed load must not expose its channels.
        EXPECT_FALSE(log.file->channelByName("Distance"));
    }

    // A file the default loader cannot read: the file's own error.
    korr::testing::TempDir dir;
    const LogFilePtr missing(new LogFile(nullptr, korr::String((dir / "missing.log").wstring())));
    EventRecorder recorder;
    missing->events().addListener(&recorder);
    missing->load();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == 1; }));
    EXPECT_FALSE(recorder.loaded.success);
    // Only the presence of a text is checked here, not its wording.
    EXPECT_FALSE(recorder.loaded.error.empty());

    // Kinds without a data source are refused by name.
    try {
        // The message is compared too, so the exception is caught by hand; reaching the next line
        // means nothing was thrown.
        createLogDataSource(logkind::CommaSeparated, korr::String("a.csv"), nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(korr::String(e.what()), korr::String("Unrecognised file type for 'a.csv'"));
    }
}

TEST(LogFile, LoadsGeneratedFilesThroughTheirKind)
{
    korr::testing::TempDir dir;
    lumo::test::QloGeneratorOptions options;
    options.channels = 2;
    options.samples = 50;
    options.unclosedChannel = false;
    lumo::test::QloGeneratedLog generated = lumo::test::generateQlo(options);
    const korr::String pcLog((dir / "pc.qlo").wstring());
    ASSERT_TRUE(lumo::test::writeQlo(generated, pcLog));
    lumo::test::ITLogGeneratorOptions itOptions;
    itOptions.records = 100;
    const korr::String itLog((dir / "run.itlog").wstring());
    lumo::test::ITLogGenerator(itOptions).write(itLog);
    lumo::test::StfBuilder stf(6);
    stf.runTime(1000).timeUnit(1, 1000);
    const korr::String stfLog((dir / "run.stf").wstring());
    ASSERT_TRUE(stf.save(stfLog));

    for (const korr::String& path : {pcLog, itLog, stfLog}) {
        SCOPED_TRACE(path.toStdString());
        const LogFilePtr file(new LogFile(nullptr, path));
        EventRecorder recorder;
        file->events().addListener(&recorder);
        file->load();
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == 1; }));
        ASSERT_TRUE(recorder.loaded.success) << recorder.loaded.error.toStdString();
        const LogDataSource* source = file->dataSource().get();
        // Each path is checked against all three source types, so a file must match its own type
        // and fail the other two casts.
        EXPECT_EQ(dynamic_cast<const LogDataSourceQlo*>(source) != nullptr, path == pcLog);
        EXPECT_EQ(dynamic_cast<const LogDataSourceITLog*>(source) != nullptr, path == itLog);
        EXPECT_EQ(dynamic_cast<const LogDataSourceStf*>(source) != nullptr, path == stfLog);
        EXPECT_EQ(file->dataSource()->fileName(), path);
    }
}

TEST(LogFile, TheGlobalLayerLoadsTheGlobalSource)
{
    const LogFilePtr file(new LogFile(nullptr));
    EventRecorder recorder;
    file->events().addListener(&recorder);
    // The file is built without a path; after this call and the load it reports kGlobalLayerPath
    // and the name "Global".
    file->setUpGlobalLayer();
    file->load();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == 1; }));
    EXPECT_TRUE(file->isGlobal());
    EXPECT_TRUE(recorder.loaded.success);
    ASSERT_TRUE(file->dataSource());
    EXPECT_TRUE(file->dataSource()->isGlobal());
    EXPECT_EQ(file->path(), korr::String(kGlobalLayerPath));
    EXPECT_EQ(file->name(), korr::String("Global"));
}

TEST(LogFile, TrackReadsGoThroughTheDataSourceUntilTheFileIsAborted)
{
    LoadedLog log(distanceLog(), "d.qlo");
    ASSERT_TRUE(log.loaded);
    const TrackLogChannel* distance = log.file->distanceChannel();
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance, log.file->channel("Distance"));
    EXPECT_EQ(distance->sampleCount(), 6);

    struct Case
    {
        TimeValue time;
        std::int64_t index;
    };
    // The answer is the first index whose time is not before the given one. Time 1 is past sample
    // 0 and gives 1; 499 kMs gives 5, the sample at 500; 501 kMs is past the end and gives 6, the
    // sample count.
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{100 * kMs, 1},
                          Case{499 * kMs, 5}, Case{500 * kMs, 5}, Case{501 * kMs, 6}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(distance->firstSampleAtOrAfter(c.time), c.index);
    }
    std::int64_t times[4] = {};
    double values[4] = {};
    // Four samples are asked for from index 3, but only 3, 4 and 5 exist, so three come back with
    // the values 6, 10 and 15.
    ASSERT_EQ(distance->readSamples(3, 4, times, values), 3u);
    EXPECT_EQ(times[0], 300 * kMs);
    EXPECT_EQ(values[0], 6.0);
    EXPECT_EQ(values[2], 15.0);
    // A start past the end reads nothing and is not an error.
    EXPECT_EQ(distance->readSamples(9, 4, times, values), 0u);

    const auto toKm = distance->conversionTo("distance", "km");
    ASSERT_TRUE(toKm);
    EXPECT_DOUBLE_EQ(toKm->apply(1500.0), 1.5);
    // A conversion needs a matching quantity: distance can't become speed, and Throttle, which has
    // no unit, can't become distance.
    EXPECT_FALSE(distance->conversionTo("speed", "m/s"));
    EXPECT_FALSE(log.file->channel("Throttle")->conversionTo("distance", "m"));

    // The channel pointer fetched earlier is used again after the abort. Its reads must now throw
    // instead of returning data, which is how a running computation learns that the file is gone.
    log.file->abort();
    EXPECT_TRUE(log.file->channelByName("Distance")->isSourceGone());
    EXPECT_THROW(distance->readSamples(0, 4, times, values), LogFileAccessException);
    EXPECT_THROW(distance->sampleCount(), LogFileAccessException);
}

TEST(LogFile, RangeRequestsAreAnsweredOnTheMainThread)
{
    LoadedLog log(distanceLog(), "d.qlo");
    ASSERT_TRUE(log.loaded);
    int calls = 0;
    LogDataFutureHandle handle = log.file->request(1, 2, [&](LogDataFuture* future) {
        ++calls;
        LogDataRanges ranges;
        EXPECT_TRUE(future->result(ranges));
    });
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->owner(), &log.file->futureOwner());
    // The callback runs while this thread pumps, so the plain counter needs no lock.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return calls == 1; }));
    EXPECT_TRUE(handle->isDone());
    // The handle must be dropped before the count is read, as the pool is expected to have no
    // records in use only once the request is released.
    handle.reset();
    EXPECT_EQ(log.file->requestPool().recordsInUse(), 0u);
}

// The second close must change nothing. The count is read without pumping, so LogClosed has to be
// delivered before close returns.
TEST(LogFile, CloseAnnouncesTheLayerOnce)
{
    LoadedLog log(distanceLog(), "d.qlo");
    ASSERT_TRUE(log.loaded);
    log.file->close();
    log.file->close();
    EXPECT_EQ(log.recorder.count("LogClosed"), 1);
    EXPECT_TRUE(log.file->isClosed());
    EXPECT_FALSE(log.file->isLoaded());
    EXPECT_FALSE(log.layer->isLoaded());
}

} // namespace logfiletest
