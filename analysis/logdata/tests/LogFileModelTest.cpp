// The log file model over memory logs: the cursor's conversions on a time
// and a distance axis and its events, the cursor data the layers owe, the
// distance unit and range of the main layer, the pending main layer, the
// forwarded layer events, and the track handed to the track creator.
#include "analysis/logdata/LogFileModel.h"

#include "analysis/logdata/LogContext.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/tests/LogFileTesting.h"
#include "analysis/logdata/testsupport/GpsCourse.h"
#include "core/units/UnitSystem.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <string_view>
#include <thread>

using namespace lumo;
using lumo::test::EventRecorder;
using lumo::test::MemoryLog;
using lumo::test::MemoryLogSource;

namespace logfilemodeltest {

namespace {

constexpr TimeValue kMs = 1'000'000;

MemoryLog distanceLog(const char* unit = "distance:m")
{
    MemoryLog log;
    log.addEvenly("Distance", unit, 100 * kMs, {0, 1, 3, 6, 10, 15});
    return log;
}

class LogFileModelTest : public ::testing::Test
{
protected:
    explicit LogFileModelTest(std::shared_ptr<const korr::units::UnitsModel> units = nullptr)
        : model(std::move(units))
    {
        model.addListener(&recorder);
    }

    // Opens the log and waits for its LogLoaded.
    LayerPtr open(const MemoryLog& log, const char* name)
    {
        const int before = recorder.count("LogLoaded");
        LayerPtr layer = model.openFile(korr::String(name), MemoryLogSource::factory(log));
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == before + 1; }));
        return layer;
    }

    LogFileModelImpl& impl() { return model.impl(); }

    LogFileModel model;
    EventRecorder recorder;
};

} // namespace

TEST_F(LogFileModelTest, TheCursorTakesTheOtherCoordinateInTheAxisKind)
{
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    ASSERT_EQ(impl().layers().mainLayer(), layer.get());
    struct Case
    {
        bool distanceAxis;
        XPosition given;
        XPosition::Kind kind;
        TimeValue time;
        double distance;
    };
    // 150 ms lies halfway between the samples 1 m and 3 m.
    const Case cases[] = {
        {false, XPosition::fromTime(150 * kMs), XPosition::Time, 150 * kMs, 2.0},
        {false, XPosition::fromDistance(2.0), XPosition::Time, 150 * kMs, 2.0},
        {true, XPosition::fromDistance(8.0), XPosition::Distance, 350 * kMs, 8.0},
        {true, XPosition::fromTime(450 * kMs), XPosition::Distance, 450 * kMs, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        impl().setDistanceAxis(c.distanceAxis);
        impl().setCursor(c.given);
        const XPosition& cursor = impl().cursor();
        EXPECT_EQ(cursor.kind, c.kind);
        EXPECT_EQ(cursor.flags, XPosition::TimeValid | XPosition::DistanceValid);
        EXPECT_EQ(cursor.time, c.time);
        EXPECT_DOUBLE_EQ(cursor.distance, c.distance);
        EXPECT_EQ(layer->cursor(), cursor);
        EXPECT_EQ(impl().globalFile().cursor(), cursor);
    }
    // The second case gives the position of the first: no change.
    EXPECT_EQ(recorder.count("CursorChanged"), 3);
}

TEST_F(LogFileModelTest, TheSamePositionTwiceChangesTheCursorOnce)
{
    open(distanceLog(), "d.qlo");
    impl().setCursor(XPosition::fromTime(100 * kMs));
    impl().setCursor(XPosition::fromTime(100 * kMs));
    EXPECT_EQ(recorder.count("CursorChanged"), 1);
    ASSERT_EQ(recorder.cursors.size(), 1u);
    EXPECT_EQ(recorder.cursors[0], impl().cursor());
    // A distance that converts to the same position changes nothing either.
    impl().setCursor(XPosition::fromDistance(1.0));
    EXPECT_EQ(recorder.count("CursorChanged"), 1);
    impl().setCursor(XPosition::fromDistance(1.5));
    EXPECT_EQ(recorder.count("CursorChanged"), 2);
}

TEST_F(LogFileModelTest, CursorDataAllFollowsTheLastLayerThatOwedData)
{
    const LayerPtr first = open(distanceLog(), "a.qlo");
    const LayerPtr second = open(distanceLog(), "b.qlo");
    EXPECT_TRUE(impl().setCursor(XPosition::fromTime(200 * kMs)));
    EXPECT_EQ(impl().layersOwingCursorData(), 2u);
    EXPECT_FALSE(first->hasCompletedCursorData());
    recorder.names.clear();

    LayerCursorData data;
    data.position = impl().cursor();
    data.values.push_back({korr::String("Distance"), {korr::TypedNumber::fromDouble(3.0), false}});
    first->reportCursorData(data);
    EXPECT_EQ(recorder.names, std::vector<std::string>{"CursorData"});
    EXPECT_EQ(impl().mainCursorData().values.size(), 1u);
    second->reportCursorData(LayerCursorData{});
    EXPECT_EQ(recorder.names,
              (std::vector<std::string>{"CursorData", "CursorData", "CursorDataAll false"}));
    // Reported again, nothing is owed: no second CursorDataAll.
    second->reportCursorData(LayerCursorData{});
    EXPECT_EQ(recorder.count("CursorDataAll false"), 1);
    // The main layer's data is the one kept.
    EXPECT_EQ(impl().mainCursorData().values.size(), 1u);

    // A moved cursor is owed again; a closed layer owes nothing.
    EXPECT_TRUE(impl().setCursor(XPosition::fromTime(300 * kMs)));
    model.closeLayer(second.get());
    EXPECT_EQ(impl().layersOwingCursorData(), 1u);
    EXPECT_FALSE(impl().owesCursorData(second.get()));
}

TEST_F(LogFileModelTest, WithoutLayersNothingIsOwed)
{
    EXPECT_FALSE(impl().setCursor(XPosition::fromTime(5)));
    EXPECT_EQ(impl().cursor().time, 5);
    EXPECT_EQ(impl().cursor().distance, 0.0);
    EXPECT_EQ(impl().distanceUnit(), korr::String("m"));
}

TEST_F(LogFileModelTest, TheLayerEventsAreForwardedAfterTheRowsAreRefreshed)
{
    const int layerRows = model.layerRowRefreshes();
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"LayersChanged", "LogLoaded"}));
    EXPECT_GT(model.layerRowRefreshes(), layerRows);
    impl().layers().notifyConfigChanged(0);
    EXPECT_EQ(recorder.names.back(), "LayerConfigChanged 0");

    recorder.names.clear();
    ASSERT_TRUE(model.closeLayer(layer.get()));
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"LayersChanged", "LogClosed"}));
    EXPECT_EQ(impl().layers().count(), 0u);
    EXPECT_EQ(model.openCount(), 0u);
    EXPECT_FALSE(model.closeLayer(layer.get()));
}

TEST_F(LogFileModelTest, AFailedLoadIsForwardedWithoutALayer)
{
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    open(broken, "broken.qlo");
    EXPECT_FALSE(recorder.loaded.success);
    EXPECT_EQ(recorder.loaded.error, korr::String("cannot open"));
    EXPECT_EQ(impl().layers().count(), 0u);
}

TEST_F(LogFileModelTest, APendingMainLayerBecomesMainWhenLoaded)
{
    const LayerPtr first = open(distanceLog(), "a.qlo");
    impl().setPendingMainLayer(korr::String("b.qlo"));
    const LayerPtr second = open(distanceLog(), "b.qlo");
    EXPECT_EQ(impl().layers().mainLayer(), second.get());
    EXPECT_EQ(impl().pendingMainLayer(), korr::String());

    // A reload of a layer changes nothing about the main layer; it clears a
    // pending name that is its own.
    impl().setPendingMainLayer(korr::String("a.qlo"));
    events::LogLoaded reload;
    reload.success = true;
    reload.log = first->logFile();
    reload.layer = first;
    reload.firstLoad = false;
    model.handleEvent(reload);
    EXPECT_EQ(impl().layers().mainLayer(), second.get());
    EXPECT_EQ(impl().layers().count(), 2u);
    EXPECT_EQ(impl().pendingMainLayer(), korr::String());
}

TEST_F(LogFileModelTest, MathInformationIsMadeAnewWhenStaleAndHandedToLoadedLayers)
{
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    // The load made it stale.
    const MathInfoPtr first = impl().mathInfo();
    ASSERT_TRUE(first);
    EXPECT_EQ(impl().mathInfo(), first);
    EXPECT_EQ(layer->mathInfo(), first);
    EXPECT_EQ(impl().globalFile().mathInfo(), first);

    // A change of a log's channels makes it stale and resets the rows.
    const int channelRows = model.channelRowRefreshes();
    model.handleEvent(events::ChannelsChanged{layer->logFile()});
    EXPECT_GT(model.channelRowRefreshes(), channelRows);
    const MathInfoPtr second = impl().mathInfo();
    EXPECT_NE(second, first);
    EXPECT_EQ(layer->mathInfo(), second);
}

namespace {

// A units model whose preferred distance unit is the kilometre.
std::shared_ptr<const korr::units::UnitsModel> kilometreUnits()
{
    auto units = std::make_shared<korr::units::UnitsModel>(
        static_cast<const korr::units::UnitsModel&>(korr::units::UnitSystem::instance()));
    units->setPreferredUnit(korr::units::UnitRef(korr::String("km"), korr::String("distance")));
    return units;
}

class LogFileModelUnitsTest : public LogFileModelTest
{
protected:
    LogFileModelUnitsTest() : LogFileModelTest(kilometreUnits()) {}
};

} // namespace

TEST_F(LogFileModelUnitsTest, TheDistanceAxisFollowsTheMainLayersDistanceChannel)
{
    struct Case
    {
        const char* unit;
        const char* text;
        double last;  // m
        double scale; // to km
    };
    const Case cases[] = {
        {"", "m", 15, 0.001},
        {"distance:m", "m", 15, 0.001},
        {"distance:km", "km", 15000, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const LayerPtr layer = open(distanceLog(c.unit), "d.qlo");
        EXPECT_EQ(impl().distanceUnit(), korr::String(c.text));
        EXPECT_DOUBLE_EQ(impl().distanceScale().m, c.scale);
        EXPECT_EQ(impl().distanceRange(), (TRange<double>{0.0, c.last}));
        model.closeLayer(layer.get());
    }
}

namespace {

class LogFileModelTrackTest : public LogFileModelTest
{
protected:
    LogFileModelTrackTest()
    {
        lumo::test::GpsCourseOptions options;
        options.laps = 0.3;
        course = std::make_unique<lumo::test::GpsCourse>(options);
        log.addCourse(*course);
    }

    korr::RCPtr<Track> gpsTrack(const char* layer, bool automatic) const
    {
        TrackParams p;
        p.useGps = true;
        p.latitudeChannel = lumo::test::GpsCourseChannels::latitude;
        p.longitudeChannel = lumo::test::GpsCourseChannels::longitude;
        p.gpsValidChannel = lumo::test::GpsCourseChannels::valid;
        p.endTime = course->endTime();
        p.layerName = korr::String(layer);
        p.autoRecalculate = automatic;
        return korr::RCPtr<Track>(new Track(p));
    }

    bool waitForTracks(int count)
    {
        return korr::testing::pumpUntil([&] { return recorder.count("TrackChanged") >= count; });
    }

    std::unique_ptr<lumo::test::GpsCourse> course;
    MemoryLog log;
};

} // namespace

TEST_F(LogFileModelTrackTest, TheTrackIsComputedForItsLayerAndHandedBack)
{
    const LayerPtr layer = open(log, "course.qlo");
    impl().calculateTrack(); // no track: nothing happens
    EXPECT_EQ(impl().trackCreator(), nullptr);

    impl().setTrack(gpsTrack("course.qlo", false));
    impl().calculateTrack();
    EXPECT_EQ(impl().track()->errorText, korr::String("Calculating Track..."));
    EXPECT_EQ(recorder.count("TrackChanged"), 1);
    ASSERT_TRUE(waitForTracks(2));

    const korr::RCPtr<Track> track = impl().track();
    EXPECT_EQ(track->errorText, korr::String());
    EXPECT_FALSE(track->points.empty());
    EXPECT_EQ(track->layer.get(), layer.get());
    EXPECT_EQ(track->params.layerName, korr::String("course.qlo"));
    EXPECT_EQ(model.trackPoints(), track->points);
}

TEST_F(LogFileModelTrackTest, ATrackWithoutItsLayerFails)
{
    open(log, "course.qlo");
    impl().setTrack(gpsTrack("elsewhere.qlo", false));
    impl().calculateTrack();
    ASSERT_TRUE(waitForTracks(2));
    EXPECT_EQ(impl().track()->errorText, korr::String("Failed to create track"));
    EXPECT_TRUE(impl().track()->points.empty());
}

TEST_F(LogFileModelTrackTest, ClosingTheTracksLayerWithAutomaticRecalculationEmptiesIt)
{
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        recorder.names.clear();
        const LayerPtr layer = open(log, "course.qlo");
        impl().setTrack(gpsTrack("course.qlo", automatic));
        impl().calculateTrack();
        ASSERT_TRUE(waitForTracks(2));
        const korr::RCPtr<Track> computed = impl().track();
        ASSERT_FALSE(computed->points.empty());

        recorder.names.clear();
        model.closeLayer(layer.get());
        EXPECT_EQ(recorder.names,
                  (std::vector<std::string>{"LayersChanged", "TrackChanged", "LogClosed"}));
        if (automatic) {
            EXPECT_NE(impl().track(), computed);
            EXPECT_TRUE(impl().track()->points.empty());
        } else {
            EXPECT_EQ(impl().track(), computed);
            EXPECT_FALSE(computed->layer);
        }
        EXPECT_EQ(impl().track()->errorText, korr::String("Calculating Track..."));
        // Its log is gone: the calculation fails.
        ASSERT_TRUE(waitForTracks(2));
        EXPECT_EQ(impl().track()->errorText, korr::String("Failed to create track"));
    }
}

TEST_F(LogFileModelTrackTest, ALoadedLayerNamedByTheTrackIsBoundAndRecalculated)
{
    // A track with points, computed before, names the layer.
    korr::RCPtr<Track> track = gpsTrack("course.qlo", false);
    track->points.resize(3);
    impl().setTrack(track);
    track->params.layerList = {korr::String("setting")};
    const LayerPtr layer = open(log, "course.qlo");
    EXPECT_EQ(layer->trackSettings(), track->params.layerList);
    // The load noted a recalculation for the layer it found (the computed
    // track may already have come back while the load was waited for).
    EXPECT_GE(recorder.count("TrackChanged"), 1);
    EXPECT_EQ(track->layer.get(), layer.get());
    ASSERT_TRUE(waitForTracks(2));
    EXPECT_GT(impl().track()->points.size(), 3u);
}

TEST_F(LogFileModelTrackTest, ChannelAndScaleChangesRecalculateOnlyAnAutomaticTrack)
{
    const LayerPtr layer = open(log, "course.qlo");
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        impl().setTrack(gpsTrack("course.qlo", automatic));
        recorder.names.clear();
        model.handleEvent(events::ChannelsChanged{layer->logFile()});
        model.handleEvent(events::DistanceScaleChanged{});
        EXPECT_EQ(recorder.count("TrackChanged"), automatic ? 2 : 0);
    }
    // The results are awaited, so that the creator is idle at the end.
    ASSERT_TRUE(waitForTracks(3));
}

TEST_F(LogFileModelTrackTest, ClosingALogWhileItsTrackIsComputedEndsTheComputation)
{
    // Once armed, a read on the creator's thread waits until either the
    // creator stops or the log file is gone, then goes on reading.
    struct Hold
    {
        std::atomic<bool> armed{false};
        std::atomic<bool> held{false};
        std::atomic<TrackCreator*> creator{nullptr};
        korr::GuardedPtr<LogFile> file;
        std::thread::id main = std::this_thread::get_id();
    };
    auto hold = std::make_shared<Hold>();
    log.onRead = [hold] {
        if (!hold->armed || std::this_thread::get_id() == hold->main)
            return;
        // Only the track's reads are held: the statistics workers read the
        // same channels, and closing the log waits for them.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string_view(name) == "LimitsThread")
            return;
        hold->held = true;
        korr::testing::waitUntil([&] {
            TrackCreator* creator = hold->creator.load();
            return !hold->file.isValid() || (creator && !creator->isRunning());
        });
    };
    const LayerPtr layer = open(log, "course.qlo");
    hold->file = layer->logFile();
    impl().setTrack(gpsTrack("course.qlo", true));
    hold->armed = true;
    impl().calculateTrack();
    hold->creator = impl().trackCreator();
    ASSERT_TRUE(korr::testing::waitUntil([&] { return hold->held.load(); }));

    // The log goes while its track is being read: the computation ends
    // before it does, and the next one (without a log) fails.
    recorder.loaded = events::LogLoaded();
    model.closeLayer(layer.get());
    EXPECT_EQ(model.openCount(), 0u);
    EXPECT_FALSE(hold->file.isValid());
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return impl().track()->errorText == korr::String("Failed to create track"); }));
}

// ---- Rows, finding logs and channels, the active logs ----

namespace {

// A folder of its own with empty files in it, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "logmodelXXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    korr::String file(const char* name) const
    {
        const std::filesystem::path path = path_ / name;
        std::ofstream(path.string()).put('x');
        return korr::String(path.string());
    }
    korr::String folder() const { return korr::String((path_ / "").string()); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

TEST_F(LogFileModelTest, RowsCarryTheShortAndTheFileNameAndAreInsertedBeforeTheReset)
{
    std::vector<std::string> order;
    model.rowsInserted.connect([&](std::size_t first, std::size_t last) {
        order.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    model.rowsRefreshed.connect([&](bool layers) {
        if (layers)
            order.push_back("reset");
    });
    open(distanceLog(), "/logs/a.qlo");
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "inserted 0-0");
    EXPECT_EQ(order[1], "reset");
    order.clear();
    open(distanceLog(), "/logs/b.qlo");
    EXPECT_EQ(order.front(), "inserted 1-1");

    EXPECT_EQ(model.rowCount(), 2u);
    EXPECT_EQ(model.text(1, LogFileModel::kShortNameRole), korr::String("b.qlo"));
    EXPECT_EQ(model.text(1, LogFileModel::kFileNameRole), korr::String("/logs/b.qlo"));
    EXPECT_EQ(model.text(1, 0), korr::String());
    EXPECT_EQ(model.text(2, LogFileModel::kShortNameRole), korr::String());
    EXPECT_EQ(model.logFileCount(), 2u);
    EXPECT_EQ(model.logFileAt(0)->shortName(), korr::String("a.qlo"));
    EXPECT_EQ(model.logFileAt(2), nullptr);
    EXPECT_TRUE(model.isOwnLogFile(model.logFileAt(0)));
    EXPECT_TRUE(model.isOwnLogFile(&impl().globalFile()));
    EXPECT_FALSE(model.isOwnLogFile(nullptr));

    model.removeAllLogFiles();
    EXPECT_EQ(model.rowCount(), 0u);
    EXPECT_EQ(model.logFileAt(0), nullptr);
    EXPECT_EQ(recorder.count("LogClosed"), 2);
}

TEST_F(LogFileModelTest, ALogIsFoundByTheFileOnDiskItsNameDenotes)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const korr::String first = scratch.file("a.qlo");
    const korr::String second = scratch.file("b.qlo");
    std::error_code error;
    std::filesystem::create_symlink(scratch.path() / "b.qlo", scratch.path() / "link.qlo", error);
    ASSERT_FALSE(error);
    open(distanceLog(), first.toStdString().c_str());
    open(distanceLog(), second.toStdString().c_str());
    model.setBaseFolder(scratch.folder());

    struct Case
    {
        korr::String name;
        LogFile* expected;
    };
    const Case cases[] = {
        {first, model.logFileAt(0)},
        {korr::String("b.qlo"), model.logFileAt(1)},
        {korr::String("link.qlo"), model.logFileAt(1)},
        {korr::String((scratch.path() / "." / "a.qlo").string()), model.logFileAt(0)},
        {korr::String("missing.qlo"), nullptr},
        {korr::String(), nullptr},
        // The global file only by its exact name.
        {korr::String(kGlobalLayerPath), &impl().globalFile()},
        {korr::String("Global"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(model.findLogFile(c.name), c.expected);
    }
}

TEST_F(LogFileModelTest, TheRelativeNameLeavesOutTheBaseFolder)
{
    korr::String out;
    model.relativeName(out, korr::String("/logs/run/a.qlo"));
    EXPECT_EQ(out, korr::String("/logs/run/a.qlo"));
    model.setBaseFolder(korr::String("/logs/"));
    model.relativeName(out, korr::String("/logs/run/a.qlo"));
    EXPECT_EQ(out, korr::String("run/a.qlo"));
    model.relativeName(out, korr::String("/other/a.qlo"));
    EXPECT_EQ(out, korr::String("/other/a.qlo"));
    EXPECT_EQ(model.resolveName(korr::String("run/a.qlo")), korr::String("/logs/run/a.qlo"));
    EXPECT_EQ(model.resolveName(korr::String("/x/a.qlo")), korr::String("/x/a.qlo"));
}

TEST_F(LogFileModelTest, AChannelIsFoundInTheMainLayerFirstThenInTheLayersThenInTheRows)
{
    MemoryLog withSpeed = distanceLog();
    withSpeed.addEvenly("Speed", "speed:km/h", 100 * kMs, {1, 2, 3});
    const LayerPtr first = open(withSpeed, "/logs/a.qlo");
    const LayerPtr second = open(withSpeed, "/logs/b.qlo");
    const korr::String speed("Speed");
    ASSERT_EQ(impl().layers().mainLayer(), first.get());
    EXPECT_EQ(model.findChannel(speed), first->logFile()->findChannel(speed));
    impl().layers().makeMainLayer(second.get());
    EXPECT_EQ(model.findChannel(speed), second->logFile()->findChannel(speed));
    // A log outside the layers is still searched, as one of the rows.
    impl().layers().removeLayer(second.get());
    impl().layers().removeLayer(first.get());
    EXPECT_EQ(model.findChannel(speed), first->logFile()->findChannel(speed));
    EXPECT_FALSE(model.findChannel(korr::String("Nothing")));
}

TEST_F(LogFileModelTest, OutsideTheLayersOnlyTheThreeMostRecentlyActiveLogsStayActive)
{
    std::vector<LayerPtr> layers;
    for (const char* name : {"/logs/a.qlo", "/logs/b.qlo", "/logs/c.qlo", "/logs/d.qlo"})
        layers.push_back(open(distanceLog(), name));
    for (const LayerPtr& layer : layers)
        EXPECT_TRUE(layer->logFile()->isLive());
    // Each log leaves the layers in turn: the one that leaves first is the
    // one no longer among the three most recent.
    for (const LayerPtr& layer : layers)
        impl().layers().removeLayer(layer.get());
    EXPECT_FALSE(layers[0]->logFile()->isLive());
    for (std::size_t i = 1; i < layers.size(); ++i)
        EXPECT_TRUE(layers[i]->logFile()->isLive()) << i;
    EXPECT_EQ(model.recentLogs().size(), 3u);
    EXPECT_TRUE(impl().globalFile().isLive());

    // A closed log leaves the recent ones.
    model.closeLayer(layers[3].get());
    EXPECT_EQ(model.recentLogs().size(), 2u);
}

TEST_F(LogFileModelTest, AFailedLoadStillRunsTheActiveLogBookkeeping)
{
    open(distanceLog(), "/logs/a.qlo");
    impl().setCursor(XPosition::fromTime(100 * kMs));
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    const LayerPtr layer = open(broken, "/logs/broken.qlo");
    EXPECT_EQ(model.rowCount(), 2u);
    EXPECT_EQ(model.recentLogs(), std::vector<LogFile*>{model.logFileAt(0)});
    EXPECT_FALSE(layer->cursor().hasTime());
}

} // namespace logfilemodeltest

namespace logfilemodeltest {

namespace {

// A context as a front end builds one around a model.
class FakeLogContext : public LogContext
{
public:
    explicit FakeLogContext(LogFileModel& model) : model_(model) {}
    void addEventHandler(korr::GuardedObject* handler) override { events.addListener(handler); }
    void removeEventHandler(const korr::GuardedObject* handler) override
    {
        events.removeListener(handler);
    }
    LogFileModel& logFileModel() const override { return model_; }

    korr::EventSender events;

private:
    LogFileModel& model_;
};

} // namespace

TEST_F(LogFileModelTest, AContextAnswersThroughItsModel)
{
    FakeLogContext context(model);
    EXPECT_EQ(context.currentLayer(), nullptr);
    EXPECT_EQ(context.currentTimeRange().start, 0);
    EXPECT_EQ(context.currentTimeRange().end, 0);

    const LayerPtr layer = open(distanceLog(), "/logs/d.qlo");
    LogFileSource& source = context;
    EXPECT_EQ(source.logFileCount(), 1u);
    EXPECT_EQ(source.logFileAt(0), layer->logFile());
    EXPECT_EQ(source.findLogFile(korr::String(kGlobalLayerPath)), &impl().globalFile());
    korr::String relative;
    model.setBaseFolder(korr::String("/logs/"));
    source.relativeName(relative, korr::String("/logs/d.qlo"));
    EXPECT_EQ(relative, korr::String("d.qlo"));

    EXPECT_EQ(context.currentLayer(), layer.get());
    EXPECT_EQ(context.currentTimeRange().end, layer->logFile()->duration());
    EXPECT_GT(context.currentTimeRange().end, 0);
    EXPECT_DOUBLE_EQ(context.distanceAtTime(150 * kMs), 2.0);
    EXPECT_EQ(context.timeAtDistance(2.0), 150 * kMs);
    EXPECT_EQ(context.findChannel(korr::String("Distance")),
              layer->logFile()->findChannel(korr::String("Distance")));
    impl().setLayerAlignment(LogFileModelImpl::kAlignByDistance);
    EXPECT_EQ(context.layerAlignment(), 1);
    EXPECT_TRUE(impl().isDistanceAxis());
    impl().setLayerAlignment(7);
    EXPECT_EQ(context.layerAlignment(), 0);
}

} // namespace logfilemodeltest
