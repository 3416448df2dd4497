// The log file model over memory logs: the cursor's conversions on a time
// and a distance axis and its events, the cursor data the layers owe, the
// distance unit and range of the main layer, the pending main layer, the
// forwarded layer events, and the track handed to the track creator.
#include "analysis/logdata/LogFileModel.h"

#include "analysis/logdata/LogContext.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/tests/LogFileTesting.h"
#include "analysis/logdata/testsupport/GpsCourse.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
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

using lumo::test::distanceLog;
using lumo::test::kMs;

// Holds one model with a recorder listening to it, built anew for each test. Loading runs
// asynchronously: a test opens memory logs through open(), which pumps the event loop until
// LogLoaded arrives, and then calls the model or impl() directly and compares state and recorded
// event names. Counts run from the last recorder.names.clear(), or from the start of the test if
// there was none.
class LogFileModelTest : public ::testing::Test
{
protected:
    // Units are a constructor parameter because the model takes them when it is built; a fixture
    // that needs other units passes them up from its own constructor. Null is what the plain
    // fixture hands on.
    explicit LogFileModelTest(std::shared_ptr<const korr::units::UnitsModel> units = nullptr)
        : model(lumo::test::servicesWith(maths), std::move(units))
    {
        // The recorder is declared after the model, so it does not exist yet while the model is
        // being constructed. Registering in the body is the first point where both are complete.
        model.addListener(&recorder);
    }

    // Opens the log and waits for its LogLoaded.
    LayerPtr open(const MemoryLog& log, const char* name)
    {
        // Taken before openFile so that the wait is for this log's own LogLoaded. Opening the
        // second log in a test, for instance, starts with before at 1 and waits for 2.
        const int before = recorder.count("LogLoaded");
        LayerPtr layer = model.openFile(korr::String(name), MemoryLogSource::factory(log));
        // A failed load also ends the wait, since its LogLoaded comes with success false. EXPECT
        // is used because the ASSERT macros return without a value and cannot stand in a function
        // that returns a LayerPtr.
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == before + 1; }));
        return layer;
    }

    // Gives the tests the parts that are reached through the implementation: the layer sets, the
    // cursor, the track and the global file.
    LogFileModelImpl& impl() { return model.impl(); }

    // The recorded names without the relayed events of the logs' data
    // (laps, channels, limits...), which come as the loaders get to them.
    std::vector<std::string> modelEvents() const
    {
        // These names are matched whole. An event with more text after its name, such as a
        // channel, would not be found here and is matched by its prefix below.
        static const std::vector<std::string> relayed = {"LapDataChanged",  "LimitsChanged",
                                                         "ChannelsChanged", "BaseUnitsChanged",
                                                         "OffsetsChanged",  "DistanceScaleChanged"};
        std::vector<std::string> result;
        for (const std::string& name : recorder.names) {
            // rfind with position 0 tests for a prefix. "ChannelChanged" as a prefix does not
            // catch "ChannelsChanged", whose eighth letter differs, so that name has to stand in
            // the list above as well.
            if (std::find(relayed.begin(), relayed.end(), name) == relayed.end() &&
                name.rfind("ChannelChanged", 0) != 0 && name.rfind("PeakDataChanged", 0) != 0)
                result.push_back(name);
        }
        return result;
    }

    // The math library stand-in of the model's services.
    std::shared_ptr<lumo::test::FakeMathFactory> maths =
        std::make_shared<lumo::test::FakeMathFactory>();
    // Built from maths, so it must stay declared after it: members are initialised in the order of
    // their declaration, whatever the initialiser list says.
    LogFileModel model;
    EventRecorder recorder;
};

} // namespace

// Runs one model through four cursor settings, two on the time axis and two on the distance axis.
// The kind of the resulting cursor follows the axis and not the coordinate that was given, and
// both coordinates end up valid. The log's distances are 0, 1, 3, 6, 10 and 15 m at steps of 100
// ms, with straight lines between them.
TEST_F(LogFileModelTest, TheCursorTakesTheOtherCoordinateInTheAxisKind)
{
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    // The conversions use the main layer's distances, so the test depends on the first log opened
    // having become the main layer.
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
    // The cases build on each other: the cursor left by one is what the next is compared with. For
    // 8 m the segment runs from 6 m at 300 ms to 10 m at 400 ms, which gives 350 ms; 450 ms lies
    // halfway between 10 m and 15 m, which gives 12.5 m.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        impl().setDistanceAxis(c.distanceAxis);
        impl().setCursor(c.given);
        const XPosition& cursor = impl().cursor();
        EXPECT_EQ(cursor.kind, c.kind);
        EXPECT_EQ(cursor.flags, XPosition::TimeValid | XPosition::DistanceValid);
        EXPECT_EQ(cursor.time, c.time);
        EXPECT_DOUBLE_EQ(cursor.distance, c.distance);
        // The model's cursor, the layer's and the global file's must agree as soon as setCursor
        // returns; no event loop runs in between.
        EXPECT_EQ(layer->cursor(), cursor);
        EXPECT_EQ(impl().globalFile().cursor(), cursor);
    }
    // The second case gives the position of the first: no change.
    EXPECT_EQ(recorder.count("CursorChanged"), 3);
}

// The comparison that decides about CursorChanged is made on the converted position. A test on the
// given coordinate alone would report a change when a time is followed by the distance that
// belongs to it.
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
    // 1.5 m is a quarter of the way from 1 m at 100 ms to 3 m at 200 ms, so the cursor moves to
    // 125 ms and a second event is due.
    impl().setCursor(XPosition::fromDistance(1.5));
    EXPECT_EQ(recorder.count("CursorChanged"), 2);
}

// After a cursor move every layer owes one report. Each report is passed on as CursorData, and the
// one that brings the count of owing layers to zero is followed by CursorDataAll. The reports are
// made by hand here, without pumping the event loop after setCursor, so the exact list of names
// can be compared.
TEST_F(LogFileModelTest, CursorDataAllFollowsTheLastLayerThatOwedData)
{
    const LayerPtr first = open(distanceLog(), "a.qlo");
    const LayerPtr second = open(distanceLog(), "b.qlo");
    // The result tells whether any layer now owes data. With two layers it is true; without layers
    // it is false, as the next test shows.
    EXPECT_TRUE(impl().setCursor(XPosition::fromTime(200 * kMs)));
    EXPECT_EQ(impl().layersOwingCursorData(), 2u);
    EXPECT_FALSE(first->hasCompletedCursorData());
    recorder.names.clear();

    LayerCursorData data;
    data.position = impl().cursor();
    data.values.push_back({korr::String("Distance"), {korr::TypedNumber::fromDouble(3.0), false}});
    // The first layer is the main one, so its single value is what mainCursorData() returns. One
    // layer still owes data, hence CursorData comes alone.
    first->reportCursorData(data);
    EXPECT_EQ(recorder.names, std::vector<std::string>{"CursorData"});
    EXPECT_EQ(impl().mainCursorData().values.size(), 1u);
    // An empty report settles the debt just as a filled one does. It comes from a layer that is
    // not the main one, so it must not replace the value kept from the first.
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
    // Closing has to take the layer out of the owing set. If it stayed there, the count could not
    // reach zero and CursorDataAll would not come for this cursor.
    model.closeLayer(second.get());
    EXPECT_EQ(impl().layersOwingCursorData(), 1u);
    EXPECT_FALSE(impl().owesCursorData(second.get()));
}

// The position is stored even when there is nobody to ask for data. No main layer means no
// distances to convert with, so the distance stays 0 and the unit falls back to metres.
TEST_F(LogFileModelTest, WithoutLayersNothingIsOwed)
{
    EXPECT_FALSE(impl().setCursor(XPosition::fromTime(5)));
    EXPECT_EQ(impl().cursor().time, 5);
    EXPECT_EQ(impl().cursor().distance, 0.0);
    EXPECT_EQ(impl().distanceUnit(), korr::String("m"));
}

// Checks the order of the model's own events on opening and closing a log, and that the layer rows
// were refreshed by the time LogLoaded had been delivered. The relayed data events are filtered
// out, because their timing depends on the loaders.
TEST_F(LogFileModelTest, TheLayerEventsAreForwardedAfterTheRowsAreRefreshed)
{
    const int layerRows = model.layerRowRefreshes();
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    EXPECT_EQ(modelEvents(), (std::vector<std::string>{"LayersChanged", "LogLoaded"}));
    EXPECT_GT(model.layerRowRefreshes(), layerRows);
    // Sent on the layer set itself, not on the model, to show that the model passes it on with the
    // index.
    impl().layers().notifyConfigChanged(0);
    EXPECT_EQ(recorder.names.back(), "LayerConfigChanged 0");

    recorder.names.clear();
    ASSERT_TRUE(model.closeLayer(layer.get()));
    EXPECT_EQ(modelEvents(), (std::vector<std::string>{"LayersChanged", "LogClosed"}));
    EXPECT_EQ(impl().layers().count(), 0u);
    EXPECT_EQ(model.openCount(), 0u);
    // The local LayerPtr still holds the layer, so the pointer is valid for the second call. The
    // model no longer knows it and answers false instead of announcing another close.
    EXPECT_FALSE(model.closeLayer(layer.get()));
}

// The layer sets stay empty after a failed load, and the error text of the data source reaches the
// listener in LogLoaded.
TEST_F(LogFileModelTest, AFailedLoadIsForwardedWithoutALayer)
{
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    open(broken, "broken.qlo");
    EXPECT_FALSE(recorder.loaded.success);
    EXPECT_EQ(recorder.loaded.error, korr::String("cannot open"));
    EXPECT_EQ(impl().layers().count(), 0u);
}

// A pending name is kept until a log with that short name loads; the layer then becomes main and
// the name is cleared. Without the pending name the first log would have stayed main.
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
    // Made by hand and given straight to the model's handler, so that the only difference from a
    // first load is the firstLoad flag. The layer count must stay at 2, which it would not if the
    // layer were added again.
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

// A loaded log loaded again in place: its old channels lose their source,
// the new ones read the file, its LogLoaded is no first load and the layer
// stays in the layer sets. A log still loading, a closed one and the global layer
// are not reloaded.
TEST_F(LogFileModelTest, AReloadLoadsTheLogAgainInItsLayer)
{
    const LayerPtr first = open(distanceLog(), "a.qlo");
    const LayerPtr second = open(distanceLog(), "b.qlo");
    lumo::LogFile* file = first->logFile();
    ASSERT_TRUE(file);
    // Held across the reload on purpose: the old channel must still exist to be asked about its
    // source, and while it exists the new channel cannot be given the same address.
    const lumo::LogChannelPtr before = file->channelByName(korr::String("Distance"));
    ASSERT_TRUE(before);
    // The first log is already loaded, so this name stays pending until the reload, which must
    // clear it.
    impl().setPendingMainLayer(korr::String("a.qlo"));
    const int loads = recorder.count("LogLoaded");
    ASSERT_TRUE(file->reload());
    EXPECT_FALSE(file->reload()) << "still loading";
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == loads + 1; }));
    EXPECT_FALSE(recorder.loaded.firstLoad);
    EXPECT_TRUE(recorder.loaded.success);
    EXPECT_EQ(recorder.loaded.layer.get(), first.get());
    EXPECT_TRUE(before->isSourceGone());
    const lumo::LogChannelPtr after = file->channelByName(korr::String("Distance"));
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_FALSE(after->isSourceGone());
    lumo::SampleCursor cursor(after);
    // The sixth sample of the distance channel is 15 m. Reading it through the new channel shows
    // that the data are reachable again, not just that a channel object was made.
    cursor.seekIndex(5);
    EXPECT_EQ(cursor.currentValue(), 15.0);
    ASSERT_EQ(impl().layers().count(), 2u);
    // Only membership is checked; the position of a layer in the set is left open.
    EXPECT_TRUE(impl().layers().layer(0) == first.get() || impl().layers().layer(1) == first.get());
    EXPECT_EQ(impl().pendingMainLayer(), korr::String());

    // The refusals come last because they leave the second log closed.
    EXPECT_FALSE(impl().globalFile().reload());
    second->logFile()->close();
    EXPECT_FALSE(second->logFile()->reload());
}

// The information is made on request and kept. Repeated calls give the same object until something
// marks it stale, and the call that makes a new one also hands it to the loaded layers and the
// global file.
TEST_F(LogFileModelTest, MathInformationIsMadeAnewWhenStaleAndHandedToLoadedLayers)
{
    const LayerPtr layer = open(distanceLog(), "d.qlo");
    // The load made it stale.
    const MathInfoPtr first = impl().mathInfo();
    ASSERT_TRUE(first);
    // Asked a second time to show that the object is kept. The layer and the global file are
    // compared after this request, since the request is what brings them up to date.
    EXPECT_EQ(impl().mathInfo(), first);
    EXPECT_EQ(layer->mathInfo(), first);
    EXPECT_EQ(impl().globalFile().mathInfo(), first);

    // A change of a log's channels makes it stale and resets the rows.
    const int channelRows = model.channelRowRefreshes();
    model.handleEvent(events::ChannelsChanged{layer->logFile()});
    EXPECT_GT(model.channelRowRefreshes(), channelRows);
    const MathInfoPtr second = impl().mathInfo();
    // The old object is still held by first, so a different address proves a new object and cannot
    // be an old address used again.
    EXPECT_NE(second, first);
    EXPECT_EQ(layer->mathInfo(), second);
}

namespace {

// A units model whose preferred distance unit is the kilometre.
std::shared_ptr<const korr::units::UnitsModel> kilometreUnits()
{
    // The preferred unit is set on a copy, so the shared instance that other tests use keeps its
    // own. The cast to the base reference makes this the copy constructor of UnitsModel.
    auto units = std::make_shared<korr::units::UnitsModel>(
        static_cast<const korr::units::UnitsModel&>(korr::units::UnitSystem::instance()));
    units->setPreferredUnit(korr::units::UnitRef(korr::String("km"), korr::String("distance")));
    return units;
}

class LogFileModelUnitsTest : public LogFileModelTest
{
protected:
    // The units go to the base constructor because the model is a member of the base and is
    // already built when this body runs.
    LogFileModelUnitsTest() : LogFileModelTest(kilometreUnits()) {}
};

} // namespace

// Three things are derived from the distance channel of the main layer: the unit shown is the
// channel's, the scale leads from that unit to the preferred kilometre, and the range is in
// metres. A channel without a unit counts as metres.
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
    // The channel's last value is 15 in each case. Read as metres it gives a range up to 15 and a
    // factor of 0.001; read as kilometres it gives 15 * 1000 = 15000 and a factor of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const LayerPtr layer = open(distanceLog(c.unit), "d.qlo");
        EXPECT_EQ(impl().distanceUnit(), korr::String(c.text));
        EXPECT_DOUBLE_EQ(impl().distanceScale().m, c.scale);
        EXPECT_EQ(impl().distanceRange(), (TRange<double>{0.0, c.last}));
        // The layer is closed so that the log of the next case becomes the main layer; otherwise
        // the unit of the first would go on being reported.
        model.closeLayer(layer.get());
    }
}

namespace {

// Adds a log with a GPS course and helpers for tracks on it. A calculation sends TrackChanged
// twice: once at its start, with the text "Calculating Track...", and once when the result or the
// failure is handed back on the event loop. That is why most waits below are for a count of 2.
class LogFileModelTrackTest : public LogFileModelTest
{
protected:
    LogFileModelTrackTest()
    {
        lumo::test::GpsCourseOptions options;
        // A course of 0.3 laps is enough for a track with points; the track's end time is taken
        // from the same course object, so the two cannot drift apart.
        options.laps = 0.3;
        course = std::make_unique<lumo::test::GpsCourse>(options);
        log.addCourse(*course);
    }

    // The track names its layer by text only. The model looks the name up, which is why a track
    // can be made before its log is open or for a log that does not exist.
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

    // The comparison is "at least", because several TrackChanged may arrive within one pump of the
    // event loop and an exact count could be passed over. The count starts at the last clearing of
    // the recorded names.
    bool waitForTracks(int count)
    {
        return korr::testing::pumpUntil([&] { return recorder.count("TrackChanged") >= count; });
    }

    std::unique_ptr<lumo::test::GpsCourse> course;
    MemoryLog log;
};

} // namespace

// Covers the three stages: without a track nothing starts and no creator is made, then the start
// is announced at once, then the finished track arrives with its points and its layer bound.
TEST_F(LogFileModelTrackTest, TheTrackIsComputedForItsLayerAndHandedBack)
{
    const LayerPtr layer = open(log, "course.qlo");
    impl().calculateTrack(); // no track: nothing happens
    EXPECT_EQ(impl().trackCreator(), nullptr);

    impl().setTrack(gpsTrack("course.qlo", false));
    impl().calculateTrack();
    // Read before the event loop runs again, so this is the state between start and result. The
    // count of 1 also shows that the result has not been delivered yet.
    EXPECT_EQ(impl().track()->errorText, korr::String("Calculating Track..."));
    EXPECT_EQ(recorder.count("TrackChanged"), 1);
    ASSERT_TRUE(waitForTracks(2));

    // Fetched from the model after the wait, since the computed track need not be the object that
    // was set.
    const korr::RCPtr<Track> track = impl().track();
    EXPECT_EQ(track->errorText, korr::String());
    EXPECT_FALSE(track->points.empty());
    EXPECT_EQ(track->layer.get(), layer.get());
    EXPECT_EQ(track->params.layerName, korr::String("course.qlo"));
    // The model's points must be those of the current track, so whoever draws them and whoever
    // reads the track see the same course.
    EXPECT_EQ(model.trackPoints(), track->points);
}

// The sectors given to the track: one split point each, TrackChanged, and
// kept by the computed track and by the fresh one of an automatic track
// whose layer closes.
TEST_F(LogFileModelTrackTest, TheTracksSectorsOutliveItsComputations)
{
    const std::vector<TrackSector> sectors{{korr::String("Start"), 0, TrackSector::Neither},
                                           {korr::String("Turn 3"), 120, TrackSector::RightCorner}};
    // Without a track one is made to hold them.
    impl().setTrackSectors(sectors);
    ASSERT_TRUE(impl().track());
    EXPECT_EQ(impl().track()->sectors, sectors);
    EXPECT_EQ(recorder.count("TrackChanged"), 1);
    ASSERT_EQ(model.splitPoints().size(), 2u);
    EXPECT_EQ(model.splitPoints()[1].distanceOffset, 120);
    EXPECT_EQ(model.splitPoints()[1].name, korr::String("Turn 3"));

    const LayerPtr layer = open(log, "course.qlo");
    impl().setTrack(gpsTrack("course.qlo", true));
    // The track set one line earlier is a new one and carries no sectors, so they are given again
    // before the calculation.
    impl().setTrackSectors(sectors);
    recorder.names.clear();
    impl().calculateTrack();
    ASSERT_TRUE(waitForTracks(2));
    ASSERT_FALSE(impl().track()->points.empty());
    EXPECT_EQ(impl().track()->sectors, sectors);
    recorder.names.clear();
    // An automatic track is replaced by an empty one when its layer closes. The points go, as they
    // came from the closed log, while the sectors are carried over to the new track.
    model.closeLayer(layer.get());
    EXPECT_TRUE(impl().track()->points.empty());
    EXPECT_EQ(impl().track()->sectors, sectors);
    // Its log is gone: the calculation fails, the sectors stay.
    ASSERT_TRUE(waitForTracks(2));
    EXPECT_EQ(impl().track()->sectors, sectors);
}

// A missing layer is no reason to skip the calculation: it starts, announces itself and fails with
// a text. A caller can therefore wait for the second TrackChanged in the failing case too.
TEST_F(LogFileModelTrackTest, ATrackWithoutItsLayerFails)
{
    open(log, "course.qlo");
    impl().setTrack(gpsTrack("elsewhere.qlo", false));
    impl().calculateTrack();
    ASSERT_TRUE(waitForTracks(2));
    EXPECT_EQ(impl().track()->errorText, korr::String("Failed to create track"));
    EXPECT_TRUE(impl().track()->points.empty());
}

// Runs the close for an automatic track and for one that is not. Both send the same events and
// start a calculation that fails for lack of the log. They differ in what becomes of the track
// object: the automatic one is replaced by an empty track, the other stays and loses its layer.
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

        // Cleared so that the list below holds the events of the close alone and the later count
        // of 2 means the start and the failure of the new calculation.
        recorder.names.clear();
        model.closeLayer(layer.get());
        // TrackChanged lies between the other two: the layer has left the sets when the track is
        // told, and LogClosed comes after both.
        EXPECT_EQ(modelEvents(),
                  (std::vector<std::string>{"LayersChanged", "TrackChanged", "LogClosed"}));
        if (automatic) {
            EXPECT_NE(impl().track(), computed);
            EXPECT_TRUE(impl().track()->points.empty());
        } else {
            EXPECT_EQ(impl().track(), computed);
            // The test still holds the LayerPtr, so the track's link to the layer was cleared by
            // the close itself and not by the layer's destruction.
            EXPECT_FALSE(computed->layer);
        }
        EXPECT_EQ(impl().track()->errorText, korr::String("Calculating Track..."));
        // Its log is gone: the calculation fails.
        ASSERT_TRUE(waitForTracks(2));
        EXPECT_EQ(impl().track()->errorText, korr::String("Failed to create track"));
    }
}

// The other direction of the binding: the track is there first and the log comes later. The load
// finds the name in the track, binds the layer, gives it the track's settings and starts a
// calculation although the track is not automatic.
TEST_F(LogFileModelTrackTest, ALoadedLayerNamedByTheTrackIsBoundAndRecalculated)
{
    // A track with points, computed before, names the layer.
    korr::RCPtr<Track> track = gpsTrack("course.qlo", false);
    // Three empty points make the track count as one with points. A computed course has more, so
    // "greater than 3" at the end tells the new result from these.
    track->points.resize(3);
    impl().setTrack(track);
    // Set after setTrack through the local pointer; the model holds the same object, so the load
    // sees the list.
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

// The same two events are sent for both kinds of track. Each starts a calculation for the
// automatic one, which gives two TrackChanged at once; the other track is left alone and the count
// stays 0.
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

// Forces the close to fall into the middle of a computation. A read on the creator's thread is
// caught and held, the main thread closes the log, and the held read goes on when the creator
// stops or the file is gone. If the close waited for the computation without stopping it, neither
// would happen.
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
    // Shared, not a local object: the callback goes along with the log and holds its own
    // reference, so the state lives as long as a thread can still call it.
    auto hold = std::make_shared<Hold>();
    log.onRead = [hold] {
        // Loading reads the log as well, so nothing is held until armed is set. The main thread
        // has to pass in any case, because it is the one that closes the log and would otherwise
        // wait for itself.
        if (!hold->armed || std::this_thread::get_id() == hold->main)
            return;
        // Only the track's reads are held: the statistics workers read the
        // same channels, and closing the log waits for them.
        char name[32] = {};
        // The buffer is zeroed first, so if the name cannot be read it is empty and the thread is
        // treated as one to hold.
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string_view(name) == "LimitsThread")
            return;
        // Set before the wait, as the signal for the main thread that a read is now in progress
        // and the log can be closed.
        hold->held = true;
        korr::testing::waitUntil([&] {
            // Loaded anew in each round, because the read can be caught before the main thread has
            // stored the creator. Until then the pointer is null and the read stays held.
            TrackCreator* creator = hold->creator.load();
            return !hold->file.isValid() || (creator && !creator->isRunning());
        });
    };
    const LayerPtr layer = open(log, "course.qlo");
    hold->file = layer->logFile();
    impl().setTrack(gpsTrack("course.qlo", true));
    // Armed after the load and before the calculation. Earlier it would catch reads of the load,
    // later the computation could be through before a read is held.
    hold->armed = true;
    impl().calculateTrack();
    // The creator does not exist until the first calculation has been started, so it cannot be
    // stored any earlier.
    hold->creator = impl().trackCreator();
    ASSERT_TRUE(korr::testing::waitUntil([&] { return hold->held.load(); }));

    // The log goes while its track is being read: the computation ends
    // before it does, and the next one (without a log) fails.
    recorder.loaded = events::LogLoaded();
    model.closeLayer(layer.get());
    EXPECT_EQ(model.openCount(), 0u);
    // Checked without pumping: the file must be destroyed by the time closeLayer returns, which
    // means that the computation reading it has ended by then.
    EXPECT_FALSE(hold->file.isValid());
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return impl().track()->errorText == korr::String("Failed to create track"); }));
}

// ---- Rows, finding logs and channels, the active logs ----

namespace {

// A folder of its own with empty files in it, removed afterwards.

} // namespace

// A view needs the insertion announced before the reset that refreshes the contents. The test also
// fixes what is returned for a row, role or log that does not exist: an empty text or null, not a
// failure.
TEST_F(LogFileModelTest, RowsCarryTheShortAndTheFileNameAndAreInsertedBeforeTheReset)
{
    std::vector<std::string> order;
    // Both signals write into one list, so that their order relative to each other can be
    // compared. A changed signal with an empty selection stands for a reset of the whole model.
    model.rowsInserted.connect([&](const korr::ModelIndex& parent, int first, int last) {
        EXPECT_TRUE(parent.isRoot());
        order.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    model.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
        if (selection.isEmpty())
            order.push_back("reset");
    });
    open(distanceLog(), "/logs/a.qlo");
    // More resets may follow while the log is loading, so the first two entries are checked and
    // the length is only bounded from below.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "inserted 0-0");
    EXPECT_EQ(order[1], "reset");
    order.clear();
    open(distanceLog(), "/logs/b.qlo");
    EXPECT_EQ(order.front(), "inserted 1-1");

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.text(1, LogFileModel::kShortNameRole), korr::String("b.qlo"));
    EXPECT_EQ(model.text(1, LogFileModel::kFileNameRole), korr::String("/logs/b.qlo"));
    EXPECT_EQ(model.text(1, 0), korr::String());
    EXPECT_EQ(model.text(2, LogFileModel::kShortNameRole), korr::String());
    EXPECT_EQ(model.logFileCount(), 2u);
    EXPECT_EQ(model.logFileAt(0)->shortName(), korr::String("a.qlo"));
    EXPECT_EQ(model.logFileAt(2), nullptr);
    EXPECT_TRUE(model.isOwnLogFile(model.logFileAt(0)));
    // The global file has no row, yet it counts as the model's own.
    EXPECT_TRUE(model.isOwnLogFile(&impl().globalFile()));
    EXPECT_FALSE(model.isOwnLogFile(nullptr));

    model.removeAllLogFiles();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.logFileAt(0), nullptr);
    EXPECT_EQ(recorder.count("LogClosed"), 2);
}

// The comparison is by file and not by text: a relative name, a path with "." in it and a symbolic
// link all lead to the row of the file they denote. The files must exist for that, but their
// content is not read, as the logs' data come from the memory source.
TEST_F(LogFileModelTest, ALogIsFoundByTheFileOnDiskItsNameDenotes)
{
    const korr::testing::TempDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    korr::testing::writeFile(scratch / "a.qlo", "x");
    korr::testing::writeFile(scratch / "b.qlo", "x");
    const korr::String first((scratch / "a.qlo").string());
    const korr::String second((scratch / "b.qlo").string());
    std::error_code error;
    // The overload with an error code does not throw, so a file system that refuses links ends the
    // test with an assertion.
    std::filesystem::create_symlink(scratch.path() / "b.qlo", scratch.path() / "link.qlo", error);
    ASSERT_FALSE(error);
    open(distanceLog(), first.toStdString().c_str());
    open(distanceLog(), second.toStdString().c_str());
    // Appending an empty path adds the trailing separator, which the base folder needs for names
    // such as "b.qlo" to be joined to it.
    model.setBaseFolder(korr::String((scratch.path() / "").string()));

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

// The base is cut off as plain text, but only where a folder ends. With "/logs/" the name
// "/logs/run/a.qlo" becomes "run/a.qlo"; with "/logs" the separator stays in front. Without a
// base, or outside it, the name is returned unchanged.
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
    // A base without its separator still ends at a whole folder.
    model.setBaseFolder(korr::String("/logs"));
    struct Case
    {
        const char* name;
        const char* relative;
    } cases[] = {{"/logs/run/a.qlo", "/run/a.qlo"},
                 {"/logs2/a.qlo", "/logs2/a.qlo"},
                 {"/logsrun.qlo", "/logsrun.qlo"}};
    // "/logs2/a.qlo" and "/logsrun.qlo" begin with the same letters as the base "/logs" but lie
    // outside that folder, so they must come back whole.
    for (const Case& c : cases) {
        model.relativeName(out, korr::String(c.name));
        EXPECT_EQ(out, korr::String(c.relative)) << c.name;
    }
    model.setBaseFolder(korr::String("/logs/"));
    // The way back: a relative name is put behind the base, an absolute one is left as it is.
    EXPECT_EQ(model.resolveName(korr::String("run/a.qlo")), korr::String("/logs/run/a.qlo"));
    EXPECT_EQ(model.resolveName(korr::String("/x/a.qlo")), korr::String("/x/a.qlo"));
}

// Both logs have a channel of the same name, so which of the two objects is returned shows where
// the search looked first.
TEST_F(LogFileModelTest, AChannelIsFoundInTheMainLayerFirstThenInTheLayersThenInTheRows)
{
    MemoryLog withSpeed = distanceLog();
    withSpeed.addEvenly("Speed", "speed:km/h", 100 * kMs, {1, 2, 3});
    const LayerPtr first = open(withSpeed, "/logs/a.qlo");
    const LayerPtr second = open(withSpeed, "/logs/b.qlo");
    const korr::String speed("Speed");
    ASSERT_EQ(impl().layers().mainLayer(), first.get());
    EXPECT_EQ(model.findChannel(speed), first->logFile()->findChannel(speed));
    // Moving the main layer changes the answer although neither the logs nor their rows have
    // changed.
    impl().layers().makeMainLayer(second.get());
    EXPECT_EQ(model.findChannel(speed), second->logFile()->findChannel(speed));
    // A log outside the layers is still searched, as one of the rows.
    impl().layers().removeLayer(second.get());
    impl().layers().removeLayer(first.get());
    // With no layers left the rows are searched in their order, and the first log has the first
    // row.
    EXPECT_EQ(model.findChannel(speed), first->logFile()->findChannel(speed));
    EXPECT_FALSE(model.findChannel(korr::String("Nothing")));
}

// The global channel is the last resort over all logs together. A search that asked each log in
// turn for any match would stop at the main log, which itself falls back to the global channel,
// and miss the real channel in the second log.
TEST_F(LogFileModelTest, AGlobalChannelIsFoundOnlyWhenNoLogHasTheName)
{
    // A global math channel "Speed": one that reads the layers.
    const LogChannelInfoPtr definition = LogChannelInfo::create();
    definition->name = korr::String("Speed");
    definition->script = korr::String("layer(1)");
    impl().mathLibrary(1).addChannel(definition);
    // Adding the definition to the set is followed by this call, which hands it to the logs and
    // the global file. The channel is then made in the background, hence the wait.
    model.updateMathDefinition(*definition);
    const korr::String speed("Speed");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return impl().globalFile().findChannel(speed) != nullptr; }));
    const LogChannelPtr global = impl().globalFile().findChannel(speed);
    EXPECT_EQ(model.findChannel(speed), global);

    MemoryLog withSpeed = distanceLog();
    withSpeed.addEvenly("Speed", "speed:km/h", 100 * kMs, {1, 2, 3});
    const LayerPtr first = open(distanceLog(), "/logs/a.qlo");
    const LayerPtr second = open(withSpeed, "/logs/b.qlo");
    ASSERT_EQ(impl().layers().mainLayer(), first.get());
    // The main log lacks the name: its own search would answer the global
    // channel, yet the other layer's channel comes first.
    ASSERT_EQ(first->logFile()->findChannel(speed), global);
    // channelByName looks at the log's own channels, whereas findChannel may answer with the
    // global one. The test needs the log's own channel to compare with.
    const LogChannelPtr own = second->logFile()->channelByName(speed);
    ASSERT_TRUE(own);
    EXPECT_EQ(model.findChannel(speed), own);
    // The same among the rows outside the layers.
    impl().layers().removeLayer(second.get());
    impl().layers().removeLayer(first.get());
    EXPECT_EQ(model.findChannel(speed), own);
    model.closeLayer(second.get());
    EXPECT_EQ(model.findChannel(speed), global);
}

// A log in the layers is live however many there are: all four are at the start. Once outside, a
// log stays live only while it is among the three that left last. Leaving in the order a, b, c, d
// keeps b, c and d and drops a.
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
    // The log leaves the recent list although it is no longer in the layer sets, so closing must
    // not depend on finding it there.
    EXPECT_EQ(model.recentLogs().size(), 2u);
}

// A failed log keeps its row but has no part in the rest: it is not among the recent logs, and its
// layer is not given the cursor that was set before it was opened.
TEST_F(LogFileModelTest, AFailedLoadStillRunsTheActiveLogBookkeeping)
{
    open(distanceLog(), "/logs/a.qlo");
    impl().setCursor(XPosition::fromTime(100 * kMs));
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    const LayerPtr layer = open(broken, "/logs/broken.qlo");
    EXPECT_EQ(model.rowCount(), 2);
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
    // Holds the model by reference, so the model must outlive the context. In the test it does,
    // being a member of the fixture.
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

// The context overrides just the handler registration and the access to the model, so the other
// answers checked here are derived from the model. Without a layer they are null and the range 0
// to 0.
TEST_F(LogFileModelTest, AContextAnswersThroughItsModel)
{
    FakeLogContext context(model);
    EXPECT_EQ(context.currentLayer(), nullptr);
    EXPECT_EQ(context.currentTimeRange().start, 0);
    EXPECT_EQ(context.currentTimeRange().end, 0);

    const LayerPtr layer = open(distanceLog(), "/logs/d.qlo");
    // Seen through its LogFileSource base, to check that the log queries also work for code that
    // knows no more than that interface.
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
    // A value that is no known alignment falls back to 0 and is not stored.
    impl().setLayerAlignment(7);
    EXPECT_EQ(context.layerAlignment(), 0);
    context.setSplitPoints({{50.0, korr::String("S")}});
    EXPECT_EQ(model.splitPoints().size(), 1u);
}

} // namespace logfilemodeltest

// ---- The relay of the logs' events, the math sets and the rows ----

namespace logfilemodeltest {

namespace {

// Records the relayed events and the model's mathInfoChanged in one list,
// so that the model's part can be placed before or after the relay.
class RelayRecorder : public korr::GuardedObject,
                      public korr::EventHandler<events::LapDataChanged>,
                      public korr::EventHandler<events::ChannelChanged>,
                      public korr::EventHandler<events::ChannelsChanged>,
                      public korr::EventHandler<events::PeakDataChanged>,
                      public korr::EventHandler<events::BaseUnitsChanged>,
                      public korr::EventHandler<events::LimitsChanged>,
                      public korr::EventHandler<events::OffsetsChanged>,
                      public korr::EventHandler<events::LogFileRenamed>,
                      public korr::EventHandler<events::DistanceScaleChanged>,
                      public korr::EventHandler<events::ChannelSelected>
{
public:
    // Connects to both channels of notification, the listener events and the mathInfoChanged
    // signal. A recorder made after a log has loaded starts with an empty list.
    explicit RelayRecorder(LogFileModel& model)
    {
        model.addListener(this);
        model.mathInfoChanged.connect([this] { names.push_back("mathInfoChanged"); });
    }
    void handleEvent(const events::LapDataChanged&) override { names.push_back("LapData"); }
    void handleEvent(const events::ChannelChanged&) override { names.push_back("Channel"); }
    void handleEvent(const events::ChannelsChanged&) override { names.push_back("Channels"); }
    void handleEvent(const events::PeakDataChanged&) override { names.push_back("PeakData"); }
    void handleEvent(const events::BaseUnitsChanged&) override { names.push_back("BaseUnits"); }
    void handleEvent(const events::LimitsChanged&) override { names.push_back("Limits"); }
    void handleEvent(const events::OffsetsChanged&) override { names.push_back("Offsets"); }
    void handleEvent(const events::LogFileRenamed& e) override
    {
        names.push_back("Renamed " + e.oldName.toStdString());
    }
    void handleEvent(const events::DistanceScaleChanged&) override
    {
        names.push_back("DistanceScale");
    }
    void handleEvent(const events::ChannelSelected& e) override { selected.push_back(e.channel); }

    std::vector<std::string> names;
    // Kept apart from names, since the selected channel itself is compared and not just the fact
    // that an event came.
    std::vector<LogChannelPtr> selected;
};

} // namespace

// Each case sends one event to the model and compares two results: the order of the relayed event
// and mathInfoChanged, and whether the math information is replaced. The two are independent: a
// single changed channel makes the information stale without the signal.
TEST_F(LogFileModelTest, EveryLogEventIsRelayedAfterTheModelsPart)
{
    const LayerPtr layer = open(distanceLog(), "/logs/d.qlo");
    const LogFilePtr log(layer->logFile());
    const LogChannelPtr channel = log->findChannel(korr::String("Distance"));
    ASSERT_TRUE(channel);
    RelayRecorder relay(model);

    struct Case
    {
        const char* what;
        std::function<void()> send;
        std::vector<std::string> expected;
        // Whether the math information is made anew afterwards.
        bool stale;
    };
    // For channels, base units and offsets mathInfoChanged comes before the relay; for laps it
    // comes after. Peaks, limits, a rename and the distance scale leave the math information as it
    // is.
    const Case cases[] = {
        {"laps",
         [&] { model.handleEvent(events::LapDataChanged{log}); },
         {"LapData", "mathInfoChanged"},
         true},
        {"channel",
         [&] {
             model.handleEvent(events::ChannelChanged{log, channel});
         },
         {"Channel"},
         true},
        {"channels",
         [&] { model.handleEvent(events::ChannelsChanged{log}); },
         {"mathInfoChanged", "Channels"},
         true},
        {"peak",
         [&] {
             model.handleEvent(events::PeakDataChanged{log, channel});
         },
         {"PeakData"},
         false},
        {"base units",
         [&] { model.handleEvent(events::BaseUnitsChanged{log}); },
         {"mathInfoChanged", "BaseUnits"},
         true},
        {"limits", [&] { model.handleEvent(events::LimitsChanged{log}); }, {"Limits"}, false},
        {"offsets",
         [&] { model.handleEvent(events::OffsetsChanged{log}); },
         {"mathInfoChanged", "Offsets"},
         true},
        {"renamed",
         [&] {
             model.handleEvent(events::LogFileRenamed{log, korr::String("x")});
         },
         {"Renamed x"},
         false},
        {"distance scale",
         [&] { model.handleEvent(events::DistanceScaleChanged{log}); },
         {"DistanceScale"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asking for the information first makes sure it is fresh, so a new object after the event
        // is due to that event. Holding it also keeps its address from being used again.
        const MathInfoPtr before = model.mathInfo();
        relay.names.clear();
        c.send();
        EXPECT_EQ(relay.names, c.expected);
        EXPECT_EQ(model.mathInfo() != before, c.stale);
    }

    model.selectChannel(channel);
    EXPECT_EQ(relay.selected, std::vector<LogChannelPtr>{channel});
}

// The pending main layer and the track refer to a log by its short name. A rename must carry both
// along, or they would go on naming a log that no longer exists under that name.
TEST_F(LogFileModelTest, ARenamedLogKeepsThePendingMainLayerAndTheTrackOnIt)
{
    const LayerPtr layer = open(distanceLog(), "/logs/a.qlo");
    impl().setPendingMainLayer(korr::String("a.qlo"));
    TrackParams params;
    params.layerName = korr::String("a.qlo");
    impl().setTrack(korr::RCPtr<Track>(new Track(params)));
    RelayRecorder relay(model);
    layer->logFile()->setFileName(korr::String("/logs/b.qlo"));
    // The event carries the old name with its full path, while the two references hold the short
    // form.
    EXPECT_EQ(relay.names, std::vector<std::string>{"Renamed /logs/a.qlo"});
    EXPECT_EQ(impl().pendingMainLayer(), korr::String("b.qlo"));
    EXPECT_EQ(impl().track()->params.layerName, korr::String("b.qlo"));
    // Another log's rename leaves them alone.
    const LayerPtr other = open(distanceLog(), "/logs/c.qlo");
    other->logFile()->setFileName(korr::String("/logs/e.qlo"));
    EXPECT_EQ(impl().pendingMainLayer(), korr::String("b.qlo"));
}

// A log that failed to load has a row but adds nothing to the math information or to the list of
// files. A name that occurs once in the logs must also appear once in the list.
TEST_F(LogFileModelTest, TheMathInformationNamesTheChannelsOfTheLoadedRows)
{
    MemoryLog withSpeed = distanceLog();
    withSpeed.addEvenly("Speed", "speed:km/h", 100 * kMs, {1, 2, 3});
    open(withSpeed, "/logs/a.qlo");
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    open(broken, "/logs/broken.qlo");
    const MathInfoPtr info = model.getMathInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->findChannel(korr::String("Speed")));
    EXPECT_TRUE(info->findChannel(korr::String("Distance")));
    const std::vector<korr::String> names = info->channelNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), korr::String("Distance")), 1);

    std::vector<LogFile*> files;
    model.appendLogFiles(files);
    EXPECT_EQ(files, std::vector<LogFile*>{model.logFileAt(0)});
}

// One services object is shared: the log, its data source and the global file must have the same
// pointer as the model, not copies of its contents.
TEST_F(LogFileModelTest, TheServicesGoToEveryLogAndTheGlobalFile)
{
    const lumo::AnalysisServicesPtr& services = model.analysisServices();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->mathChannels, maths);
    const LayerPtr layer = open(distanceLog(), "/logs/a.qlo");
    EXPECT_EQ(layer->logFile()->analysisServices(), services);
    EXPECT_EQ(layer->logFile()->dataSource()->analysisServices(), services);
    EXPECT_EQ(impl().globalFile().analysisServices(), services);

    // The math information takes the built-ins of the services.
    auto withSymbols = std::make_shared<lumo::AnalysisServices>();
    withSymbols->math.appendBuiltinSymbols = [](std::vector<lumo::MathConstant>& symbols) {
        symbols.push_back({"PI", lumo::MathValue::ofReal(3.141592653589793), ""});
    };
    // A second model with its own services shows that the built-in symbols come from the services
    // and not from a common table: the fixture's model does not know the symbol.
    LogFileModel other(withSymbols);
    EXPECT_NE(other.mathInfo()->findSymbol("PI"), nullptr);
    EXPECT_EQ(model.mathInfo()->findSymbol("PI"), nullptr);
    EXPECT_TRUE(LogFileModel(nullptr).analysisServices()) << "none: the empty record";
}

// A definition is recognised by an identity that a clone takes along, not by its name. The edited
// clone is called "Torque", yet it updates the stored "Power" in place; a newly created definition
// matches nothing and is ignored.
TEST_F(LogFileModelTest, AMathDefinitionIsUpdatedInTheSecondSetAndHandedToTheLoadedLogs)
{
    const LogChannelInfoPtr definition = LogChannelInfo::create();
    definition->name = korr::String("Power");
    impl().mathLibrary(1).addChannel(definition);
    const LayerPtr layer = open(distanceLog(), "/logs/a.qlo");
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    const LayerPtr failed = open(broken, "/logs/broken.qlo");
    // The wake counts are read before the change, as loading has already woken the loaded log.
    // Compared afterwards, they show which logs were handed the new definition.
    const long loadedWakes = layer->logFile()->jobWakes();
    const long failedWakes = failed->logFile()->jobWakes();
    const MathInfoPtr before = model.mathInfo();

    const LogChannelInfoPtr edited = definition->cloneWithoutSensor();
    edited->name = korr::String("Torque");
    model.updateMathDefinition(*edited);
    ASSERT_EQ(impl().mathLibrary(1).channelCount(), 1u);
    // The stored definition stays the same object with the new contents.
    EXPECT_EQ(impl().mathLibrary(1).channelAt(0), definition);
    EXPECT_EQ(definition->name, korr::String("Torque"));
    EXPECT_GT(layer->logFile()->jobWakes(), loadedWakes);
    EXPECT_EQ(layer->mathLibrary(1).channelCount(), 1u);
    EXPECT_EQ(failed->logFile()->jobWakes(), failedWakes);
    EXPECT_NE(model.mathInfo(), before);

    // A definition the set does not hold changes nothing in it.
    const LogChannelInfoPtr unknown = LogChannelInfo::create();
    unknown->name = korr::String("Other");
    model.updateMathDefinition(*unknown);
    ASSERT_EQ(impl().mathLibrary(1).channelCount(), 1u);
    EXPECT_EQ(definition->name, korr::String("Torque"));
}

// Split points set before a log opens are given to it when it loads, and a failed load gets none.
// Setting them later goes to every row, the failed one included.
TEST_F(LogFileModelTest, OnlyALogThatLoadedGetsTheMathSetsAndSplitPoints)
{
    model.setSplitPoints({{100.0, korr::String("S1")}});
    const LayerPtr loaded = open(distanceLog(), "/logs/a.qlo");
    MemoryLog broken = distanceLog();
    broken.openError = korr::String("cannot open");
    const LayerPtr failed = open(broken, "/logs/broken.qlo");
    // The loaded log was woken for its math sets and split points; the
    // failed one for nothing.
    EXPECT_GT(loaded->logFile()->jobWakes(), 0);
    EXPECT_EQ(failed->logFile()->jobWakes(), 0);
    EXPECT_FALSE(failed->cursor().hasTime());
    // Split points set later reach every row.
    const long before = failed->logFile()->jobWakes();
    model.setSplitPoints({{200.0, korr::String("S2")}});
    EXPECT_GT(failed->logFile()->jobWakes(), before);
}

// The model keeps the whole list, and each log picks out the targets whose log pointer is its own.
// A target for an unknown log is kept in the list but reaches no log.
TEST_F(LogFileModelTest, CursorTargetsReachEachLogWhenSetAndWhenItLoads)
{
    const LayerPtr first = open(distanceLog(), "/logs/a.qlo");
    LogFile* a = first->logFile();
    CursorTarget onA;
    onA.log = a;
    onA.kind = CursorTarget::Reference;
    onA.referenceTime = 100 * kMs;
    CursorTarget elsewhere;
    // The address of a local object serves as a log that the model does not have. It may be
    // compared but not dereferenced.
    elsewhere.log = reinterpret_cast<const LogFile*>(&onA);
    elsewhere.id = 7;
    model.setCursorTargets({onA, elsewhere});
    // Each log keeps the targets that belong to it.
    EXPECT_EQ(a->cursorTargets(), std::vector<CursorTarget>{onA});
    // A log that loads later gets the kept list; a change of the offsets
    // hands it again.
    const LayerPtr second = open(distanceLog(), "/logs/b.qlo");
    CursorTarget onB;
    // The target needs the address of the log, so it can be made only after the log has been
    // opened, and the list is then set again as a whole.
    onB.log = second->logFile();
    onB.id = 9;
    model.setCursorTargets({onA, onB});
    EXPECT_EQ(second->logFile()->cursorTargets(), std::vector<CursorTarget>{onB});
    EXPECT_EQ(model.cursorTargets().size(), 2u);
}

// The global file has no row and no layer, yet it must compute targets of its own when the cursor
// moves. The result comes later, so the test waits until it belongs to this position and is marked
// as current.
TEST_F(LogFileModelTest, TheGlobalFileComputesItsTargetsAtTheCursor)
{
    open(distanceLog(), "/logs/a.qlo");
    CursorTarget global;
    global.log = &impl().globalFile();
    global.kind = CursorTarget::Reference;
    model.setCursorTargets({global});
    ASSERT_TRUE(impl().setCursor(XPosition::fromTime(250 * kMs)));
    bool current = false;
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return impl().globalFile().cursorData(&current).time == 250 * kMs && current; }));
}

// The counterpart to the test with reports made by hand: here the logs compute their cursor data
// themselves, and the event loop delivers it.
TEST_F(LogFileModelTest, CursorDataAllFollowsTheLogsOwnCursorComputation)
{
    open(distanceLog(), "/logs/a.qlo");
    open(distanceLog(), "/logs/b.qlo");
    recorder.names.clear();
    ASSERT_TRUE(impl().setCursor(XPosition::fromTime(250 * kMs)));
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("CursorDataAll false") == 1; }));
    EXPECT_EQ(impl().layersOwingCursorData(), 0u);
    // The main layer's result is the log's: the cursor with its distance.
    EXPECT_EQ(impl().mainCursorData().position.time, 250 * kMs);
    // 250 ms lies halfway between 3 m at 200 ms and 6 m at 300 ms, hence 4.5 m.
    EXPECT_DOUBLE_EQ(impl().mainCursorData().position.distance, 4.5);
    // Once only, however many results follow.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(recorder.count("CursorDataAll false"), 1);
}

// The row count recorded inside the signal shows that the rows are already gone when their removal
// is announced. Closing one log is announced as one row; removing all is one range for the
// remaining rows, not one signal each.
TEST_F(LogFileModelTest, RemovingAllRowsAnnouncesTheRemovalBeforeTheLogsClose)
{
    open(distanceLog(), "/logs/a.qlo");
    open(distanceLog(), "/logs/b.qlo");
    open(distanceLog(), "/logs/c.qlo");
    std::vector<std::string> order;
    model.rowsRemoved.connect([&](const korr::ModelIndex&, int first, int last) {
        order.push_back("removed " + std::to_string(first) + "-" + std::to_string(last) + " of " +
                        std::to_string(model.rowCount()));
    });
    model.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
        if (selection.isEmpty())
            order.push_back("reset");
    });
    model.mathInfoChanged.connect([&] { order.push_back("mathInfoChanged"); });
    recorder.names.clear();

    // The middle row is closed, so the third log must move up to row 1, which the text checked
    // below confirms.
    ASSERT_TRUE(model.closeLayer(model.logFileAt(1)->layer()));
    EXPECT_EQ(order, (std::vector<std::string>{"removed 1-1 of 2", "reset"}));
    EXPECT_EQ(model.text(1, LogFileModel::kShortNameRole), korr::String("c.qlo"));
    order.clear();
    model.removeAllLogFiles();
    // Two rows were left, so the range is 0-1 and the count after it 0. mathInfoChanged comes
    // once, after the reset.
    EXPECT_EQ(order, (std::vector<std::string>{"removed 0-1 of 0", "reset", "mathInfoChanged"}));
    EXPECT_EQ(recorder.count("LogClosed"), 3);
    EXPECT_EQ(model.rowCount(), 0);
    // Nothing left: nothing announced.
    order.clear();
    model.removeAllLogFiles();
    EXPECT_TRUE(order.empty());
}

} // namespace logfilemodeltest
