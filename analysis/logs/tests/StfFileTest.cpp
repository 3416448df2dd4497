// The STF file object: opening the sample logs of every logger type and the
// ways an open fails, marker kinds and edits, logger types and beacons, data
// items matched to sources, saving (renamed sources keep their data, notes
// alone), setup extraction and selection export read back from their files,
// the channel lists' edits and the calibration checks.
#include "analysis/logs/StfFile.h"

#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "ecu/values/StoreItems.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace stffiletest {

using namespace lumo;
using namespace lumo::stf;
using namespace lumo::test;

// Gives a filesystem path in the string type that the file object's calls take, reading the narrow
// form of the path as UTF-8.
korr::String pathText(const std::filesystem::path& path)
{
    return korr::String::fromUtf8(path.string());
}

// A file object that looks up no installed ECU definitions.
std::unique_ptr<File> newFile()
{
    // The finder answers null for whatever identity it is asked about, so an open depends on the
    // log alone and gives the same result on a machine that has ECU definitions installed.
    auto file = std::make_unique<File>();
    file->setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    return file;
}

// Base of the tests here. The usual round trip is to fill a builder, save and open it with
// openBuilt, edit the file object, save under a second name and read that back with reopen.
class StfFileTest : public ::testing::Test
{
protected:
    // Saves the builder's store under the name and opens it.
    std::unique_ptr<File> openBuilt(StfBuilder& builder, const char* name = "log.stf",
                                    bool forUpdate = true)
    {
        const korr::String path = pathText(dir_ / name);
        // The checks in this helper are EXPECT, since ASSERT can't be used in a function that
        // returns a value. After a failed save or open the test therefore goes on with the file
        // object as it stands.
        EXPECT_TRUE(builder.save(path));
        auto file = newFile();
        const bool opened = forUpdate ? file->openForUpdate(path) : file->openReadOnly(path);
        EXPECT_TRUE(opened) << file->lastError();
        return file;
    }
    // Opens a stored file in a fresh object, so that checks see what reached the store and not
    // what the first object still holds in memory. It expects the open to succeed, so it doesn't
    // suit a logger setup: its run time is zero and the open returns false. Tests of setups use
    // newFile and openReadOnly instead.
    std::unique_ptr<File> reopen(const korr::String& path)
    {
        auto file = newFile();
        EXPECT_TRUE(file->openForUpdate(path)) << file->lastError();
        return file;
    }
    korr::String path(const char* name) const { return pathText(dir_ / name); }

    // GoogleTest builds a new fixture object for every test, so this directory object belongs to
    // one test and several tests can use the same short name, such as s.stf.
    korr::testing::TempDir dir_;
};

// Lists the names in the file's own order. Comparing the result with an expected vector therefore
// checks the count and the order of the channels as well as their names.
std::vector<korr::String> namesOf(const File& file, bool outputs)
{
    std::vector<korr::String> names;
    const std::size_t count = outputs ? file.outputCount() : file.sourceCount();
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(outputs ? file.output(i)->name : file.source(i)->name);
    return names;
}

// Returns the first source of that name, or null when there is none. The file keeps ownership, so
// the pointer must not be used after the source is removed or the file object is gone.
Source* sourceNamed(File& file, const char* name)
{
    for (const auto& source : file.channels().sources)
        if (source->description()->name == korr::String(name))
            return source.get();
    return nullptr;
}

// Reads all of a source's samples as raw bytes. The buffer holds sample count times bytes per
// sample, so 3 samples of 2 bytes need 6 bytes; no samples give an empty vector. It goes through
// readRaw, so it works the same for data held in memory and data left in a streamed file.
std::vector<std::uint8_t> samplesOf(const Source& source)
{
    std::vector<std::uint8_t> bytes(source.sampleCount() *
                                    std::uint64_t(source.description()->rawField.byteCount));
    readRaw(source, 0, source.sampleCount(), bytes.data());
    return bytes;
}

// ---- The sample logs ----

class StfFileSamples : public StfFileTest, public ::testing::WithParamInterface<std::uint16_t>
{};

// Runs once for each entry of kStfSampleLoggerTypes. The sample structure carries both the file
// image and the values that went into it, so the expectations come from the builder and not from a
// second read of the file.
TEST_P(StfFileSamples, openReadsTheWholeLogAndItsDerivedNotes)
{
    const StfSample sample = buildSampleStf(GetParam());
    // The image is written to disk byte for byte, so the open below goes through a real file like
    // any other log.
    korr::testing::writeFile(
        dir_ / "sample.stf",
        {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    auto file = newFile();
    ASSERT_TRUE(file->openReadOnly(path("sample.stf"))) << file->lastError();

    EXPECT_EQ(file->loggerType(), sample.loggerType);
    EXPECT_EQ(file->runTime(), sample.runTime);
    EXPECT_EQ(file->headerText(), sample.header);
    EXPECT_EQ(file->isEcuLog(), sample.loggerType == 6);
    EXPECT_EQ(file->isDisplayLogger(), sample.loggerType == 23);
    EXPECT_EQ(file->path(), path("sample.stf"));
    EXPECT_EQ(file->userNotes(), sample.notes.user);
    EXPECT_EQ(file->outputCount(), sample.outputs.size());
    EXPECT_EQ(file->mathChannelCount(), sample.mathChannels.size());
    ASSERT_FALSE(file->ecuIdentities().empty());

    // Every source with samples got its data item, cut to the run time.
    std::uint64_t total = 0;
    for (const StfSampleSource& spec : sample.sources) {
        Source* source = sourceNamed(*file, spec.name.toUtf8().c_str());
        ASSERT_NE(source, nullptr) << spec.name;
        EXPECT_EQ(source->hasData(), !spec.samples.empty()) << spec.name;
        if (source->hasData()) {
            const std::vector<std::uint8_t> read = samplesOf(*source);
            // This must be an ASSERT and come before the comparison: std::equal with three
            // iterators takes as many elements from the second range as the first one has, and
            // would run past the end of the specified samples if more had been read. Fewer are
            // allowed, because the data may be cut.
            ASSERT_LE(read.size(), spec.samples.size());
            EXPECT_TRUE(std::equal(read.begin(), read.end(), spec.samples.begin())) << spec.name;
        }
        // Counts samples, not bytes, over all sources. The sum is compared below with the
        // total_samples note.
        total += source->sampleCount();
    }

    const LogNotes& notes = file->notesDocument();
    EXPECT_EQ(notes.value("notes/main/logger/serial"), korr::String("4711"));
    EXPECT_EQ(notes.value("notes/main/log/total_samples"), korr::String(std::to_string(total)));
    EXPECT_FALSE(notes.value("notes/main/log/run_time").empty());
    // Three cases for the logger's type text: an ECU log, which also gets a logger name and
    // version; the display logger with its fixed text; and the other types, which take their text
    // from loggerTypeName.
    if (sample.loggerType == 6) {
        // An ECU log takes the logger's name and version from its identity.
        EXPECT_EQ(notes.value("notes/main/logger/type"), loggerTypeName(6));
        EXPECT_EQ(notes.loggerName(), korr::String("SAMPLE ECU"));
        EXPECT_EQ(notes.loggerVersion(), korr::String("1.00"));
    } else if (sample.loggerType == 23) {
        EXPECT_EQ(notes.value("notes/main/logger/type"), korr::String("Display Logger"));
    } else {
        EXPECT_EQ(notes.value("notes/main/logger/type"), loggerTypeName(sample.loggerType));
    }

    // The markers in time order, kinds normalised unless overridden.
    ASSERT_EQ(file->markers().size(), 3u);
    EXPECT_EQ(file->markers()[0].name, korr::String("Lap 1"));
    EXPECT_EQ(file->markers()[0].kind, 32); // 20
    EXPECT_EQ(file->markers()[1].kind, 1);
    EXPECT_EQ(file->markers()[2].name, korr::String("Pit"));
    EXPECT_EQ(file->markers()[2].kind, 44); // kept: overridden
    EXPECT_EQ(file->lapMarkerKind(), 32);
}

// Each logger type becomes a test of its own, so a failure shows which type broke and the other
// types still run.
INSTANTIATE_TEST_SUITE_P(LoggerTypes, StfFileSamples, ::testing::ValuesIn(kStfSampleLoggerTypes));

// ---- Opening ----

TEST_F(StfFileTest, openFailsWithTheReasonAndZeroRunTimeKeepsTheStructure)
{
    {
        // A valid store whose root holds a notes item but no logger item. The inner scope ends the
        // session's life before the file is opened below.
        Zephrin5::Session empty;
        Zephrin5::Item(ZP5_getRoot(empty.handle())).appendChild(TID_NOTES);
        ASSERT_EQ(empty.save(Zephrin5::Location::path(path("noroot.stf").toUtf16())), ZP5_OK);
    }
    // The run time is set so that a zero run time can't be what makes this open fail. What differs
    // from a log that opens is the access list version 1; the access control test further down
    // opens a list of version 0.
    StfBuilder newer(28);
    newer.runTime(1000);
    newer.root()
        .child(TID_ACL)
        .set<std::uint16_t>(VID_ACL_RESERVED, 0)
        .set<std::uint16_t>(VID_ACL_VERSION, 1);
    ASSERT_TRUE(newer.save(path("newer.stf")));
    korr::testing::writeFile(dir_ / "junk.stf", "not a store at all");

    // The last column tells two kinds of failure apart: a store without a logger root stays
    // attached to the file object after the failed open, while the other three leave no session
    // behind.
    const struct
    {
        const char* name;
        const char* error; // the start of the text; null: the library's own text
        bool closed;       // the store is let go
    } cases[] = {{"noroot.stf", kInvalidFormatText, false},
                 {"newer.stf", "This file can only be opened with a more recent version of ", true},
                 {"junk.stf", nullptr, true},
                 {"missing.stf", nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = newFile();
        EXPECT_FALSE(file->openReadOnly(path(c.name)));
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the message begins with the expected text. What follows it, such as the name after
        // "version of ", isn't compared.
        if (c.error)
            EXPECT_EQ(file->lastError().toUtf8().rfind(c.error, 0), 0u) << file->lastError();
        else
            EXPECT_FALSE(file->lastError().empty());
        EXPECT_EQ(file->session() == nullptr, c.closed);
    }

    // No run time is set here. The open then returns false with its own message, yet keeps the
    // session and the channel structure, which is how logger setups are read. The data item for
    // Speed is present in the store but isn't attached to the source.
    StfBuilder setup(25);
    setup.source(korr::String("Speed"));
    setup.data(korr::String("Speed"), {1, 2, 3, 4});
    ASSERT_TRUE(setup.save(path("setup.stf")));
    auto file = newFile();
    EXPECT_FALSE(file->openReadOnly(path("setup.stf")));
    EXPECT_EQ(file->lastError(), korr::String(kZeroRunTimeText));
    ASSERT_NE(file->session(), nullptr);
    EXPECT_EQ(file->sourceCount(), 1u);
    EXPECT_FALSE(file->channels().sources[0]->hasData());
}

TEST_F(StfFileTest, dataItemsGoToTheFirstSourceOfTheirNameWithoutData)
{
    StfBuilder builder(25);
    builder.runTime(1000);
    // One byte per sample, so each byte of the data items below is one sample and the sample
    // vectors can be compared directly.
    builder.source(korr::String("Twin")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.source(korr::String("Twin")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.source(korr::String("Alone")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.data(korr::String("Twin"), {1, 2});
    // No source has this name, so the item is passed over. It must not end up at "Alone", the
    // source that is still without data.
    builder.data(korr::String("Nobody"), {9});
    // The first "Twin" already took {1, 2}, so this second item of the same name goes on to the
    // second "Twin". Matching by name alone would give both items to the first source and lose one
    // of them.
    builder.data(korr::String("Twin"), {3, 4, 5});
    auto file = openBuilt(builder);
    ASSERT_EQ(file->sourceCount(), 3u);
    const auto& sources = file->channels().sources;
    EXPECT_EQ(samplesOf(*sources[0]), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(samplesOf(*sources[1]), (std::vector<std::uint8_t>{3, 4, 5}));
    EXPECT_FALSE(sources[2]->hasData());
}

TEST_F(StfFileTest, markerKindsAndTheLapMarkerKind)
{
    // Pairs of stored and read kind, chosen at the band edges: 5 to 35 read as 32, 40 to 45 as 42
    // and 231 to 236 as 233. The neighbours 4, 36, 46 and 237 come back unchanged.
    const struct
    {
        std::uint8_t raw;
        std::uint8_t read;
    } kinds[] = {{0, 0},     {4, 4},     {5, 32},    {20, 32},  {35, 32}, {36, 36},
                 {37, 37},   {40, 42},   {44, 42},   {45, 42},  {46, 46}, {231, 233},
                 {236, 233}, {237, 237}, {240, 240}, {255, 255}};
    for (const auto& k : kinds)
        EXPECT_EQ(normaliseMarkerKind(k.raw), k.read) << int(k.raw);

    struct Case
    {
        const char* name;
        std::vector<StfMarkerValues> markers;
        // When this is empty the value is left out of the store, and the file has to work out the
        // lap marker kind from its markers.
        std::optional<std::uint8_t> stored; // 1117
        std::uint8_t lapKind;
    };
    // Kind 2 is the highest that doesn't count as a lap marker, so this marker must be passed over
    // although it is the earliest.
    StfMarkerValues early;
    early.kind = 2;
    early.timeSinceStart = 10;
    // The override keeps kind 44 from being turned into 42 and also keeps the marker out of the
    // search for the lap marker kind.
    StfMarkerValues overridden;
    overridden.kind = 44;
    overridden.kindOverride = 7;
    overridden.timeSinceStart = 20;
    // The same stored kind as the marker before but without an override, so it reads as 42 and can
    // give the lap marker kind.
    StfMarkerValues banded;
    banded.kind = 44;
    banded.timeSinceStart = 30;
    // In the first case kind 2 is too low and 44 is overridden, which leaves the default 32. In
    // the second the banded marker qualifies and its 44 gives 42. In the third the stored 9 wins
    // over the 42 that the marker would give.
    const Case cases[] = {
        {"none above 2", {early, overridden}, std::nullopt, 32},
        {"the first above 2 without override", {banded, early, overridden}, std::nullopt, 42},
        {"stored", {banded}, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StfBuilder builder(28);
        builder.runTime(100);
        for (const StfMarkerValues& m : c.markers)
            builder.marker(m);
        if (c.stored)
            builder.loggerRoot().set<std::uint8_t>(VID_LAP_MARKER_KIND, *c.stored);
        auto file = openBuilt(builder);
        EXPECT_EQ(file->lapMarkerKind(), c.lapKind);
        // The override value 7 picks out the one marker whose kind must stay as stored. The third
        // case has no such marker, so the loop checks nothing there.
        for (const MarkerRecord& record : file->markers())
            if (record.kindOverride == 7)
                EXPECT_EQ(record.kind, 44);
    }
}

TEST_F(StfFileTest, markersOfTheSameTimeKeepTheirStoredOrder)
{
    StfBuilder builder(28);
    builder.runTime(100);
    // Stored out of time order, with equal times apart from each other. Sorting by time must put
    // the three markers at 10 first and keep them as a1, a2, a3; a sort that isn't stable could
    // swap them.
    const struct
    {
        const char* name;
        std::uint32_t time;
    } stored[] = {{"c", 30}, {"a1", 10}, {"b1", 20}, {"a2", 10}, {"b2", 20}, {"a3", 10}};
    for (const auto& m : stored) {
        StfMarkerValues values;
        values.name = m.name;
        values.timeSinceStart = m.time;
        builder.marker(values);
    }
    auto file = openBuilt(builder);
    std::vector<std::string> names;
    for (const MarkerRecord& record : file->markers())
        names.push_back(korr::toUtf8String(record.name));
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "c"}));
}

// The list handed to setMarkers replaces the markers as a whole. An entry with a known identifier
// changes that marker, one with a new identifier makes a marker, and a marker whose identifier
// isn't in the list is removed.
TEST_F(StfFileTest, setMarkersPairsMarkersByIdentifier)
{
    StfBuilder builder(28);
    builder.runTime(5000);
    StfMarkerValues a;
    a.name = "A";
    a.timeSinceStart = 100;
    StfMarkerValues b = a;
    b.name = "B";
    b.timeSinceStart = 200;
    builder.marker(a);
    builder.marker(b);
    auto file = openBuilt(builder);
    ASSERT_EQ(file->markers().size(), 2u);

    MarkerInput moved;
    // Taken from the open file, so this entry is paired with "A". Nothing in the list carries the
    // identifier of "B".
    moved.identifier = file->markers()[0].identifier;
    // The input is in nanoseconds and the store in milliseconds. The rest is cut off and not
    // rounded: 3,000,999,999 ns becomes 3000 ms, not 3001.
    moved.time = 3'000'999'999; // whole milliseconds are kept
    moved.kind = 40;
    moved.name = "A moved";
    moved.hour = 7;
    moved.date = MarkerInput::Date{2024, 2, 29};
    MarkerInput added;
    added.identifier = korr::Uuid(korr::Uuid::CreateNew);
    added.time = 1'000'000'000;
    added.kind = 3;
    added.kindOverride = 1;
    added.name = "New";
    // The second argument is the lap marker kind. The list is given with the later marker first;
    // the file puts it in time order, so "New" at 1 s comes before "A moved" at 3 s.
    file->setMarkers({moved, added}, 40);

    ASSERT_EQ(file->markers().size(), 2u);
    EXPECT_EQ(file->markers()[0].name, korr::String("New"));
    EXPECT_EQ(file->markers()[1].identifier, moved.identifier);
    ASSERT_TRUE(file->save(path("markers.stf"))) << file->lastError();

    auto back = reopen(path("markers.stf"));
    ASSERT_EQ(back->markers().size(), 2u); // "B" is gone
    // The lap marker kind is read back as the 40 that was set, whereas the marker kind 40 below
    // comes back as 42. The stored lap marker kind doesn't go through the bands.
    EXPECT_EQ(back->lapMarkerKind(), 40);
    const MarkerRecord& first = back->markers()[0];
    EXPECT_EQ(first.name, korr::String("New"));
    EXPECT_EQ(first.timeSinceStart, 1000u);
    EXPECT_EQ(first.kindOverride, 1);
    // A marker without a date is stored as January 2000, so a reader gets a valid month and not
    // zero.
    EXPECT_EQ(first.year, 2000); // no date given
    EXPECT_EQ(first.month, 1);
    const MarkerRecord& second = back->markers()[1];
    EXPECT_EQ(second.name, korr::String("A moved"));
    EXPECT_EQ(second.timeSinceStart, 3000u);
    EXPECT_EQ(second.kind, 42); // read back through the bands
    EXPECT_EQ(second.hour, 7);
    EXPECT_EQ(second.year, 2024);
    EXPECT_EQ(second.day, 29);
}

// ---- Logger types ----

TEST_F(StfFileTest, setLoggerTypeMakesTheBeaconOrRenamesTheOpenRoot)
{
    const struct
    {
        std::uint16_t type;
        const char* beacon;
    } beacons[] = {{25, "RQ1 BEACON"},
                   {28, "RQ2 BEACON"},
                   {30, "RQ3 BEACON"},
                   {31, "BUNOX3 BEACON"},
                   {6, nullptr}};
    for (const auto& c : beacons) {
        // No store is open here, so setting the type makes the beacon channel for it. Type 6 has
        // none and leaves the beacon null.
        File file;
        file.setLoggerType(c.type);
        EXPECT_EQ(file.loggerType(), c.type);
        if (c.beacon) {
            ASSERT_NE(file.beaconChannel(), nullptr);
            EXPECT_EQ(file.beaconChannel()->name, korr::String(c.beacon));
        } else {
            EXPECT_EQ(file.beaconChannel(), nullptr);
        }
    }

    StfBuilder builder(25);
    builder.runTime(100);
    auto file = openBuilt(builder);
    ASSERT_EQ(file->beaconChannel()->name, korr::String("RQ1 BEACON"));
    // With a store open the call works differently: the logger root's item type is the logger
    // type, so the item is given the new type 28 while the channels already in memory stay as they
    // are.
    file->setLoggerType(28);
    EXPECT_EQ(ZP5_getTid(file->loggerRoot().handle(), nullptr), 28);
    EXPECT_EQ(file->loggerType(), 28);
    EXPECT_EQ(file->beaconChannel()->name, korr::String("RQ1 BEACON")); // nothing else changes
    ASSERT_TRUE(file->save(path("retyped.stf")));
    // The beacon follows the type when the file is read, so the new name shows after the save and
    // a fresh open. The temporary file object lives to the end of the whole statement, which keeps
    // the beacon pointer valid for the comparison.
    EXPECT_EQ(reopen(path("retyped.stf"))->beaconChannel()->name, korr::String("RQ2 BEACON"));
}

// ---- Saving ----

TEST_F(StfFileTest, aRenamedSourceKeepsItsDataThroughASave)
{
    // Data items are matched to sources by name when a log is opened. A save that wrote the new
    // source name but left the old one on the data item would lose the samples at the next open.
    StfBuilder builder(25);
    builder.runTime(1000);
    builder.source(korr::String("Speed")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.data(korr::String("Speed"), {7, 8, 9});
    auto file = openBuilt(builder);
    file->source(0)->name = korr::String("Road Speed");
    ASSERT_TRUE(file->save(path("renamed.stf"))) << file->lastError();
    // After a save the file object goes by the new path.
    EXPECT_EQ(file->path(), path("renamed.stf"));

    auto back = reopen(path("renamed.stf"));
    ASSERT_EQ(back->sourceCount(), 1u);
    EXPECT_EQ(back->source(0)->name, korr::String("Road Speed"));
    EXPECT_EQ(samplesOf(*back->channels().sources[0]), (std::vector<std::uint8_t>{7, 8, 9}));
}

// Finds the first sensor of that name, or null; the file still owns it. Sensor names can carry a
// suffix that the builder wasn't given: "Speed" is found as "Speed_SC" and "Map" as "Map_FT".
LogSensorInfo* sensorNamed(File& file, const char* name)
{
    for (const auto& sensor : file.channels().sensors)
        if (sensor->name() == korr::String(name))
            return sensor.get();
    return nullptr;
}

// Builds a lookup table from pairs of raw and real value, kept in the order given.
vellora::FunctionTable tableOf(std::initializer_list<std::pair<double, double>> entries)
{
    vellora::FunctionTable table;
    for (const auto& [raw, real] : entries)
        table.append(vellora::Var::ofDouble(raw), vellora::Var::ofDouble(real));
    return table;
}

// Edits a scaling sensor and a table sensor, leaves a math function sensor alone, and checks after
// a save that the edits are stored and that what the file object doesn't read wasn't dropped.
TEST_F(StfFileTest, editedSensorsAreWrittenBackIntoTheirItemsOnSave)
{
    StfBuilder builder(25);
    builder.runTime(1000);
    builder.scalingSensor(korr::String("Speed"), 2.0, 1.0);
    vellora::writeFunctionTableItem(builder.loggerRoot().item(), korr::String("Map"),
                                    tableOf({{0, 10}, {1, 20}}));
    // A math function sensor with its token items, which are not read.
    StfItemBuilder math = builder.loggerRoot().child(130);
    math.text(VID_NAME, korr::String("Sum")).text(4007, korr::String("a + b"));
    // Two token items under the math function. They are counted again at the end, because a save
    // that rebuilt the sensor's item from memory would lose them.
    math.child(110);
    math.child(110);
    auto file = openBuilt(builder);
    // One scaling sensor, one table sensor and one math function. The token items don't count as
    // sensors.
    ASSERT_EQ(file->channels().sensors.size(), 3u);

    LogSensorInfo* speed = sensorNamed(*file, "Speed_SC");
    LogSensorInfo* map = sensorNamed(*file, "Map_FT");
    ASSERT_TRUE(speed && map);
    speed->setScaling(
        vellora::RationalFunction(vellora::Var::ofDouble(0.5), vellora::Var::ofDouble(-40.0),
                                  vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(1.0)));
    speed->setMask(0x0FF0);
    // The numbers used here, such as 0.5, -40 and 87.5, have exact binary forms, so they can be
    // compared for equality after the round trip.
    speed->setRange(-40.0, 87.5);
    speed->setSigned(true);
    // The new table has three entries where the stored one has two, so the save has to add an
    // entry and can't just overwrite the values that are there.
    map->setLookupTable(tableOf({{0, 5}, {2, 50}, {4, 500}}));
    map->setMask(0xFF);
    ASSERT_TRUE(file->save(path("sensors.stf"))) << file->lastError();

    auto back = reopen(path("sensors.stf"));
    const LogSensorInfo* speedBack = sensorNamed(*back, "Speed_SC");
    const LogSensorInfo* mapBack = sensorNamed(*back, "Map_FT");
    const LogSensorInfo* sumBack = sensorNamed(*back, "Sum");
    ASSERT_TRUE(speedBack && mapBack && sumBack);
    EXPECT_EQ(speedBack->scaling().a().toDouble(), 0.5);
    EXPECT_EQ(speedBack->scaling().b().toDouble(), -40.0);
    EXPECT_EQ(speedBack->mask(), 0x0FF0u);
    EXPECT_EQ(speedBack->minimum(), -40.0);
    EXPECT_EQ(speedBack->maximum(), 87.5);
    EXPECT_TRUE(speedBack->isSigned());

    ASSERT_EQ(mapBack->lookupTable().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The raw values were set to 0, 2 and 4, which is twice the index. The real values are
        // compared with those of the first file's sensor, which is still alive and reachable
        // through its pointer.
        EXPECT_EQ(mapBack->lookupTable().entries()[i].raw.toDouble(), 2.0 * double(i)) << i;
        EXPECT_EQ(mapBack->lookupTable().entries()[i].real.toDouble(),
                  map->lookupTable().entries()[i].real.toDouble())
            << i;
    }
    EXPECT_EQ(mapBack->mask(), 0xFFu);

    // The math function's token items are still there.
    const Zephrin5::Item sumItem(ZP5_getBookmark(back->session()->handle(), sumBack->bookmark()));
    // The item is reached through the sensor's bookmark in the reopened store. The count is taken
    // there because the sensor object doesn't show its token items.
    EXPECT_EQ(sumItem.childCount(110), 2u);
}

TEST_F(StfFileTest, saveNotesWritesTheNotesOrTellsWhy)
{
    // The call reports through its error argument and needs an open store; this object has none,
    // so it must fail with the text for that case.
    File closed;
    korr::String error;
    EXPECT_FALSE(closed.saveNotes(path("x.stf"), error));
    EXPECT_EQ(error, korr::String(kNotOpenText));

    StfBuilder builder(28);
    builder.runTime(100);
    // Opened read-only, so writing the notes fails even though the target is another path than the
    // file's own. The reason differs from that of a closed file.
    auto readOnly = openBuilt(builder, "ro.stf", false);
    EXPECT_FALSE(readOnly->saveNotes(path("ro2.stf"), error));
    EXPECT_EQ(error, korr::String(kSaveFailedText));

    auto file = openBuilt(builder, "notes.stf");
    file->setUserNotes(korr::String("Wet track"));
    file->notesDocument().setLoggerSerial(korr::String("99"));
    ASSERT_TRUE(file->saveNotes(path("notes2.stf"), error)) << error;
    auto back = reopen(path("notes2.stf"));
    EXPECT_EQ(back->userNotes(), korr::String("Wet track"));
    EXPECT_EQ(back->notesDocument().value("notes/main/logger/serial"), korr::String("99"));
    EXPECT_FALSE(back->notesDocument().value("notes/main/dates/modified").empty());
}

// Channels can be added before there is any store. The save then makes one, which holds the setup
// and no run data.
TEST_F(StfFileTest, aFileWithoutStoreSavesAsALoggerSetup)
{
    File file;
    file.setLoggerType(28);
    LogChannelInfoPtr speed = LogChannelInfo::create();
    speed->name = korr::String("Speed");
    ASSERT_TRUE(file.addSource(speed));
    LogChannelInfoPtr shown = LogChannelInfo::create();
    shown->name = korr::String("Speed kph");
    // Links the output to its source by object. The last check makes sure the link was stored too:
    // the output read back must point at the very source object in the new file's list.
    shown->setSource(speed);
    ASSERT_TRUE(file.addOutput(shown));
    EXPECT_TRUE(file.isModified());
    ASSERT_TRUE(file.save(path("setup.stf"))) << file.lastError();

    auto back = newFile();
    // The open returns false but still reads the setup, so the checks below work on a file object
    // whose open failed.
    EXPECT_FALSE(back->openReadOnly(path("setup.stf"))); // a setup has no run time
    EXPECT_EQ(back->loggerType(), 28);
    EXPECT_EQ(namesOf(*back, false), (std::vector<korr::String>{korr::String("Speed")}));
    EXPECT_EQ(namesOf(*back, true), (std::vector<korr::String>{korr::String("Speed kph")}));
    Output& output = *back->channels().outputs[0];
    EXPECT_EQ(output.dataSource(), back->channels().sources[0].get());
}

TEST_F(StfFileTest, theCanTransmitSetupIsWrittenOnEverySaveIntoTheSameItems)
{
    File file;
    file.setLoggerType(28);
    auto message = std::make_shared<CanTxMessage>();
    message->identifier = 0x123;
    file.canTransmitSetup().enabled = true;
    // The message is shared with the setup, not copied. Setting its period after the first save
    // therefore changes what the second save writes.
    file.canTransmitSetup().channel(0)->messages.append(message);
    ASSERT_TRUE(file.save(path("setup.stf"))) << file.lastError();
    message->period = 20;
    ASSERT_TRUE(file.save(path("setup.stf"))) << file.lastError();
    file.close();

    auto back = newFile();
    EXPECT_FALSE(back->openReadOnly(path("setup.stf"))); // a setup has no run time
    const Zephrin5::Item transmit(ZP5_getItem(back->channels().loggerRoot.handle(), TID_CAN_TX, 0));
    // Two saves must leave one channel item. Adding items anew on each save would give two here,
    // and the open could read the older one.
    EXPECT_EQ(transmit.childCount(TID_CAN_TX_CHANNEL), 1u);
    CanTxSetup& setup = back->canTransmitSetup();
    EXPECT_TRUE(setup.enabled);
    ASSERT_EQ(setup.channel(0)->messages.count(), 1);
    EXPECT_EQ(setup.channel(0)->messages.at(0)->period, 20);
}

// ---- Channel edits ----

TEST_F(StfFileTest, removingChannelsUnlinksThemAndKeepsTheOthersReachable)
{
    StfBuilder builder(25);
    builder.runTime(1000);
    StfItemBuilder a = builder.source(korr::String("A"));
    a.set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    StfItemBuilder b = builder.source(korr::String("B"));
    b.set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.data(korr::String("A"), {1});
    builder.data(korr::String("B"), {2, 3});
    // Each output refers to its source's item, so that removing "A" must leave the link of "B out"
    // to "B" whole.
    builder.output(korr::String("A out")).reference(kRefSource, a);
    builder.output(korr::String("B out")).reference(kRefSource, b);
    auto file = openBuilt(builder);
    ASSERT_EQ(file->sourceCount(), 2u);
    ASSERT_EQ(file->outputCount(), 2u);

    // Removing the first source moves "B" from place 0 + 1 to place 0. The lookups from an item to
    // its channel must follow this move, or they would find the wrong channel or none.
    file->removeSource(file->source(0));
    file->removeOutput(file->outputByName(korr::String("A out")));
    ASSERT_EQ(file->sourceCount(), 1u);
    // The source after the removed one is still found at its new place.
    Source& left = *file->channels().sources[0];
    EXPECT_EQ(utf16Or(left.item(file->sessionHandle()), VID_NAME, korr::String()),
              korr::String("B"));
    // Goes there and back: from the channel to its item in the store and from that item to the
    // channel again. It must end at the same object, not just one of the same name.
    EXPECT_EQ(file->channelForItem(left.item(file->sessionHandle())).get(),
              static_cast<Channel*>(&left));
    const Output& out = *file->channels().outputs[0];
    EXPECT_EQ(file->channelForItem(out.item(file->sessionHandle())).get(),
              static_cast<const Channel*>(&out));
    EXPECT_EQ(file->outputByName(korr::String("A out")), nullptr);

    ASSERT_TRUE(file->save(path("removed.stf")));
    auto back = reopen(path("removed.stf"));
    EXPECT_EQ(namesOf(*back, false), (std::vector<korr::String>{korr::String("B")}));
    EXPECT_EQ(namesOf(*back, true), (std::vector<korr::String>{korr::String("B out")}));
    EXPECT_EQ(back->loggerRoot().childCount(TID_DATA), 1u); // A's data went with it
    EXPECT_EQ(samplesOf(*back->channels().sources[0]), (std::vector<std::uint8_t>{2, 3}));
}

TEST_F(StfFileTest, mathInfoIsBuiltAgainAfterTheChannelsChange)
{
    const StfSample sample = buildSampleStf(25);
    korr::testing::writeFile(
        dir_ / "s.stf", {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    auto file = reopen(path("s.stf"));
    const MathInfoPtr info = file->mathInfo();
    // The outputs come first and the math channels after them, which is why front and back are
    // checked against the first output and a math channel.
    ASSERT_EQ(info->channels().size(), file->outputCount() + file->mathChannelCount());
    EXPECT_EQ(info->channels().front().name, file->output(0)->name);
    EXPECT_EQ(info->channels().back().name, korr::String("Speed Ratio"));
    EXPECT_EQ(file->mathInfo().get(), info.get()); // cached

    LogChannelInfoPtr math = LogChannelInfo::create();
    math->name = korr::String("Twice");
    math->script = korr::String("2 * 'Engine Speed'");
    // Adding a channel must discard the cached math information, so the next call builds a new
    // object that includes "Twice". The same channel is refused when it is added a second time.
    ASSERT_TRUE(file->addMathChannel(math));
    EXPECT_FALSE(file->addMathChannel(math));
    const MathInfoPtr again = file->mathInfo();
    EXPECT_NE(again.get(), info.get());
    EXPECT_EQ(again->channels().back().name, korr::String("Twice"));
}

// The math functions handed to the file object: its open compiles the
// formula outputs with them and its math information carries their
// built-ins.
TEST_F(StfFileTest, theMathFunctionsHandedInCompileFormulasAndGiveTheBuiltins)
{
    const StfSample sample = buildSampleStf(25);
    korr::testing::writeFile(
        dir_ / "s.stf", {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    std::vector<korr::String> compiled;
    auto math = std::make_shared<MathHooks>();
    // Stands in for the real compiler: it notes the output's name and the formula text and reports
    // success, so the test shows when the hook is called and with what.
    math->compileFormula = [&](const std::shared_ptr<LogChannelInfo>& output,
                               const korr::String& text, const MathLibrary&) {
        compiled.push_back(output->name + ": " + text);
        return true;
    };
    math->appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        symbols.push_back({"PI", MathValue::ofReal(3.141592653589793), ""});
    };
    auto file = newFile();
    // The hooks have to be set before the open, since the formulas are compiled while the file is
    // being read.
    file->setMathHooks(math);
    ASSERT_TRUE(file->openForUpdate(path("s.stf"))) << file->lastError();
    EXPECT_EQ(compiled, (std::vector<korr::String>{"Power: Engine Spd * Throttle / 100 + "}));
    EXPECT_NE(file->mathInfo()->findSymbol("PI"), nullptr);

    auto plain = reopen(path("s.stf"));
    EXPECT_EQ(plain->mathInfo()->findSymbol("PI"), nullptr) << "a file without them";
    // Still one entry: opening the same log in a file object without the hooks didn't call them.
    EXPECT_EQ(compiled.size(), 1u);
}

// ---- Streamed stores ----

// A streamed read-only open leaves the sample data in the file: the sources
// read it through their value handles and give the samples an open into
// memory gives; setup extraction, export and the move to memory lose none
// of them.
TEST_F(StfFileTest, aStreamedOpenReadsOnDemandAndLosesNothing)
{
    const StfSample sample = buildSampleStf(28);
    korr::testing::writeFile(
        dir_ / "s.stf", {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    auto memory = newFile();
    ASSERT_TRUE(memory->openReadOnly(path("s.stf"))) << memory->lastError();
    auto streamed = newFile();
    ASSERT_TRUE(streamed->openReadOnly(path("s.stf"), true)) << streamed->lastError();
    EXPECT_FALSE(memory->isStreamed());
    ASSERT_TRUE(streamed->isStreamed());

    // Collects the samples of the sources and then of the time sources' counters. Both files list
    // them in the same order, so the results can be compared as a whole.
    const auto allSamples = [](const File& file) {
        std::vector<std::vector<std::uint8_t>> all;
        for (const auto& source : file.channels().sources)
            all.push_back(samplesOf(*source));
        for (const auto& time : file.channels().timeSources)
            all.push_back(samplesOf(*time->counter));
        return all;
    };
    const std::vector<std::vector<std::uint8_t>> expected = allSamples(*memory);
    // Guards the comparison that follows: if the sample held next to no data, two sets of empty
    // vectors would be equal and prove nothing.
    ASSERT_GT(
        std::count_if(expected.begin(), expected.end(), [](const auto& s) { return s.size() > 0; }),
        2);
    EXPECT_EQ(allSamples(*streamed), expected);
    bool someInFile = false;
    // In a streamed file a source with data has no memory block. At least one of them must hold a
    // value handle, which shows that the data really is read from the file.
    for (const auto& source : streamed->channels().sources)
        if (source->hasData()) {
            EXPECT_EQ(source->data, nullptr);
            someInFile = someInFile || source->value != nullptr;
        }
    EXPECT_TRUE(someInFile);

    // Its own copy serves a source's samples, and goes again.
    Source& first = *streamed->channels().sources.front();
    ASSERT_TRUE(first.hasData());
    // The copy takes the full byte length of the source's data and gives the same samples. After
    // its release the source goes back to reading from the file.
    ASSERT_TRUE(streamed->makeOwnCopy(first));
    EXPECT_EQ(first.ownCopy.size(), first.dataBytes);
    EXPECT_EQ(samplesOf(first), expected.front());
    streamed->releaseOwnCopy(first);
    EXPECT_TRUE(first.ownCopy.empty());

    auto setup = newFile();
    ASSERT_TRUE(streamed->extractSetup(*setup)) << setup->lastError();
    EXPECT_EQ(namesOf(*setup, true), namesOf(*memory, true));
    EXPECT_EQ(setup->loggerRoot().childCount(TID_DATA), 0u);

    // An export of every output over the whole run holds what the file held.
    LogExportRequest request;
    for (std::size_t i = 0; i < memory->outputCount(); ++i)
        request.channelNames.push_back(memory->output(i)->name);
    request.start = 0;
    // The run time is in milliseconds and the request in nanoseconds, so 1000 ms becomes
    // 1,000,000,000 ns. The cast comes first so that the product is formed in TimeValue and not in
    // the run time's own type.
    request.end = TimeValue(memory->runTime()) * 1'000'000;
    // The request is shared by both calls, and each sets its path before using it. Null is passed
    // for the progress callback and the continue flag, as both are optional.
    const auto exported = [&](File& file, const char* name) {
        request.path = path(name);
        EXPECT_TRUE(file.exportSelection(request, nullptr, nullptr)) << file.lastError();
        auto back = newFile();
        EXPECT_TRUE(back->openReadOnly(request.path)) << back->lastError();
        return allSamples(*back);
    };
    EXPECT_EQ(exported(*streamed, "streamed-export.stf"), exported(*memory, "memory-export.stf"));

    // Brings the sample data into memory in the same file object. The channels stay usable and
    // must give the same samples as before.
    ASSERT_TRUE(streamed->makeResident());
    EXPECT_FALSE(streamed->isStreamed());
    EXPECT_EQ(allSamples(*streamed), expected);
}

// ---- Setup extraction ----

TEST_F(StfFileTest, extractSetupCopiesTheSetupWithoutRunData)
{
    const StfSample sample = buildSampleStf(28);
    korr::testing::writeFile(
        dir_ / "s.stf", {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    auto file = reopen(path("s.stf"));
    // Changed in memory and not saved. The extraction must take the settings as they are now and
    // not as the store last held them.
    file->recordingSettings().member8033 = 1234;
    auto target = newFile();
    ASSERT_TRUE(file->extractSetup(*target)) << target->lastError();

    EXPECT_EQ(target->loggerType(), 28);
    EXPECT_EQ(target->runTime(), 0u);
    // The run time value must be absent from the store, not just zero.
    EXPECT_FALSE(hasValue(target->loggerRoot(), VID_RUN_TIME));
    EXPECT_EQ(target->loggerRoot().childCount(TID_DATA), 0u);
    EXPECT_EQ(namesOf(*target, false), namesOf(*file, false));
    EXPECT_EQ(namesOf(*target, true), namesOf(*file, true));
    EXPECT_EQ(target->channels().sensors.size(), file->channels().sensors.size());
    EXPECT_EQ(target->mathChannelCount(), file->mathChannelCount());
    EXPECT_EQ(target->recordingSettings().member8033, 1234);
    for (const auto& source : target->channels().sources)
        EXPECT_FALSE(source->hasData());
    EXPECT_FALSE(target->isStreamed());

    // The target is a setup of its own: it saves and reads back.
    ASSERT_TRUE(target->save(path("setup.stf"))) << target->lastError();
    auto back = newFile();
    EXPECT_FALSE(back->openReadOnly(path("setup.stf")));
    EXPECT_EQ(back->lastError(), korr::String(kZeroRunTimeText));
    EXPECT_EQ(namesOf(*back, true), namesOf(*file, true));
    EXPECT_EQ(back->recordingSettings().member8033, 1234);
}

TEST_F(StfFileTest, extractSetupCutsBlocksToTheirLengthAndNeverBeyond)
{
    StfBuilder builder(25);
    builder.runTime(100);
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    // Blocks elsewhere than the data items, whose lengths disagree with them.
    StfItemBuilder shorter = builder.root().child(300);
    // The length 3 is less than the 8 bytes stored, so the copy is cut to 3.
    shorter.bytes(VID_DATA, bytes).set<std::uint32_t>(VID_DATA_SIZE, 3);
    StfItemBuilder longer = builder.root().child(301);
    // The length claims far more than the 8 bytes there are. The copy must stop at 8; going by the
    // claim would read beyond the block.
    longer.bytes(VID_DATA, bytes).set<std::uint32_t>(VID_DATA_SIZE, 1'000'000);
    StfItemBuilder unsized = builder.root().child(302);
    // Without a length value the whole block of 8 bytes is copied.
    unsized.bytes(VID_DATA, bytes);
    // A data item two levels under a type-170 item keeps no values.
    StfItemBuilder bare = builder.root().child(170).child(5).child(TID_DATA);
    bare.bytes(VID_DATA, bytes).set<std::uint32_t>(VID_DATA_SIZE, 8).set<std::uint8_t>(77, 1);
    StfItemBuilder kept = builder.root().child(171).child(5).child(TID_DATA);
    // The same nesting under an item of type 171. It shows that dropping the values is tied to
    // type 170 and not to the depth or to the data item itself.
    kept.set<std::uint8_t>(77, 1);
    auto file = openBuilt(builder);
    auto target = newFile();
    ASSERT_TRUE(file->extractSetup(*target));

    const Zephrin5::Item root(ZP5_getRoot(target->sessionHandle()));
    const struct
    {
        std::uint16_t tid;
        std::uint64_t size;
    } blocks[] = {{300, 3}, {301, 8}, {302, 8}};
    for (const auto& c : blocks) {
        SCOPED_TRACE(c.tid);
        const Zephrin5::Item item = root.child(c.tid, 0);
        EXPECT_EQ(ZP5_getValueSize(item.handle(), VID_DATA), c.size);
        // The length has done its work once the block is cut, so the copy doesn't carry it. A
        // stale 1,000,000 would disagree with the 8 bytes there.
        EXPECT_FALSE(hasValue(item, VID_DATA_SIZE));
        std::optional<std::vector<std::uint8_t>> copied = readBytes(item, VID_DATA);
        ASSERT_TRUE(copied);
        EXPECT_TRUE(std::equal(copied->begin(), copied->end(), bytes.begin()));
    }
    const Zephrin5::Item bareCopy = root.child(170, 0).child(5, 0).child(TID_DATA, 0);
    ASSERT_TRUE(bareCopy.handle());
    // The item itself is copied but comes without its values, so its value list is empty.
    EXPECT_EQ(ZP5_getValueList(bareCopy.handle(), nullptr, 0), 0u);
    const Zephrin5::Item keptCopy = root.child(171, 0).child(5, 0).child(TID_DATA, 0);
    EXPECT_TRUE(hasValue(keptCopy, 77));
}

TEST_F(StfFileTest, extractSetupAsksTheAccessControl)
{
    // One and the same list, with the flag of the right as the single difference: 0 refuses the
    // extraction and 1 allows it for everyone.
    const struct
    {
        const char* name;
        std::uint8_t granted;
        bool extracted;
    } cases[] = {{"refused", 0, false}, {"granted to everyone", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StfBuilder builder(28);
        builder.runTime(100);
        StfItemBuilder acl = builder.root().child(TID_ACL);
        // Version 0 is accepted by the open. With version 1 the file would be turned away before
        // any right is asked.
        acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, 0);
        StfItemBuilder everyone = acl.child(TID_ACL_GROUP);
        everyone.utf8(VID_ACL_NAME, kEveryoneGroup);
        everyone.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightExtractSetup)
            .set<std::uint8_t>(VID_ACL_FLAG, c.granted);
        auto file = openBuilt(builder);
        EXPECT_TRUE(file->hasAccessControl());
        auto target = newFile();
        EXPECT_EQ(file->extractSetup(*target), c.extracted);
        if (c.extracted) {
            // The list came along.
            EXPECT_TRUE(target->hasAccessControl());
            EXPECT_TRUE(target->sameAccessControl(*file));
        }
    }
    // A file without an access list is open to all: the right is granted and even a group name
    // that exists nowhere counts as held.
    File unprotected;
    EXPECT_FALSE(unprotected.hasAccessControl());
    EXPECT_TRUE(unprotected.isGranted(kRightExtractSetup));
    EXPECT_TRUE(unprotected.hasGroup(korr::String("Nobody")));
}

// ---- Export ----

TEST_F(StfFileTest, exportSelectionWritesTheChannelsAndRangeAsked)
{
    StfBuilder builder(25);
    builder.runTime(1000); // 100 samples at 10 ms
    StfItemBuilder fast = builder.source(korr::String("Fast"));
    // The rate's middle value is the sample interval in microseconds, so 10,000 is 10 ms and gives
    // 100 samples in the 1000 ms run. The 100,000 of the slow source gives 10.
    fast.set<std::uint8_t>(VID_BYTE_LENGTH, 1).rate(StfRate{std::nullopt, 10'000, std::nullopt});
    StfItemBuilder slow = builder.source(korr::String("Slow"));
    slow.set<std::uint8_t>(VID_BYTE_LENGTH, 1).rate(StfRate{std::nullopt, 100'000, std::nullopt});
    std::vector<std::uint8_t> fastSamples(100), slowSamples(10);
    // Each fast sample holds its own index and the slow ones start at 200, so the exported bytes
    // show which samples were taken and from which source.
    for (std::size_t i = 0; i < fastSamples.size(); ++i)
        fastSamples[i] = std::uint8_t(i);
    for (std::size_t i = 0; i < slowSamples.size(); ++i)
        slowSamples[i] = std::uint8_t(200 + i);
    builder.data(korr::String("Fast"), fastSamples);
    builder.data(korr::String("Slow"), slowSamples);
    builder.output(korr::String("Fast out")).reference(kRefSource, fast);
    builder.output(korr::String("Slow out")).reference(kRefSource, slow);
    builder.mathChannel(korr::String("Unwanted"), korr::String("1"));
    // One marker lies before the range and must be dropped. The other is kept, and its time is
    // counted from the aligned start: 450 ms less 230 ms is 220 ms.
    StfMarkerValues before, inside;
    before.timeSinceStart = 100;
    before.name = "Before";
    inside.timeSinceStart = 450;
    inside.name = "Inside";
    builder.marker(before);
    builder.marker(inside);
    auto file = openBuilt(builder);

    LogExportRequest request;
    // Only one output is asked for. Its source must come along, while the other output, its slow
    // source and the math channel stay out.
    request.channelNames = {korr::String("Fast out")};
    // Aligned to the 10 ms of the one source left: 230 ms to 560 ms.
    request.start = 235'000'000;
    request.end = 555'000'000;
    request.path = path("export.stf");
    std::vector<double> told;
    // Any thread may clear this flag to stop the export; 1 lets it go on.
    std::atomic<std::uint8_t> go{1};
    ASSERT_TRUE(file->exportSelection(
        request, [&](double f) { told.push_back(f); }, &go))
        << file->lastError();
    EXPECT_EQ(told, (std::vector<double>{0.1, 0.2, 0.3}));

    auto out = reopen(request.path);
    EXPECT_EQ(namesOf(*out, true), request.channelNames);
    EXPECT_EQ(namesOf(*out, false), (std::vector<korr::String>{korr::String("Fast")}));
    EXPECT_EQ(out->mathChannelCount(), 0u);
    // The last sample starts at 560 ms and lasts 10 ms, so the run ends at 570 ms; less the start
    // at 230 ms this gives 340 ms, or 34 samples.
    EXPECT_EQ(out->runTime(), 340u); // up to the end of the sample at 560 ms
    // Samples 23 to 56 (230 ms to 560 ms, both ends).
    std::vector<std::uint8_t> expected(fastSamples.begin() + 23, fastSamples.begin() + 57);
    EXPECT_EQ(samplesOf(*out->channels().sources[0]), expected);
    ASSERT_EQ(out->markers().size(), 1u);
    EXPECT_EQ(out->markers()[0].name, korr::String("Inside"));
    EXPECT_EQ(out->markers()[0].timeSinceStart, 220u);

    // The source file is as it was.
    EXPECT_EQ(file->outputCount(), 2u);
    EXPECT_EQ(file->channels().sources[0]->sampleCount(), 100u);
}

TEST_F(StfFileTest, exportSelectionStopsWhenTheContinueFlagIsCleared)
{
    StfBuilder builder(25);
    builder.runTime(100);
    builder.source(korr::String("A")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.output(korr::String("A out"));
    auto file = openBuilt(builder);
    LogExportRequest request;
    request.end = 100'000'000;
    request.path = path("cancelled.stf");
    std::atomic<std::uint8_t> go{1};
    std::vector<double> told;
    // The progress callback clears the flag on its first call. The export must notice this before
    // the next step, so 0.1 is the one value told, and it must leave no file at the target path.
    EXPECT_FALSE(file->exportSelection(
        request,
        [&](double f) {
            told.push_back(f);
            go = 0;
        },
        &go));
    EXPECT_EQ(told, (std::vector<double>{0.1}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancelled.stf"));
}

// ---- Setups loaded from a file, calibration ----

TEST_F(StfFileTest, loadSetupFromDropsRunDataAndMarkers)
{
    StfBuilder builder(28);
    builder.runTime(500);
    builder.source(korr::String("A")).set<std::uint8_t>(VID_BYTE_LENGTH, 1);
    builder.data(korr::String("A"), {1, 2});
    builder.marker(StfMarkerValues{});
    ASSERT_TRUE(builder.save(path("setup.stf")));
    auto file = newFile();
    // Unlike an open, this succeeds although the resulting run time is zero. The 500 ms, the data
    // item and the marker in the file are dropped from the store, not just hidden.
    ASSERT_TRUE(file->loadSetupFrom(path("setup.stf"))) << file->lastError();
    EXPECT_EQ(file->runTime(), 0u);
    EXPECT_EQ(file->sourceCount(), 1u);
    EXPECT_EQ(file->loggerRoot().childCount(TID_DATA), 0u);
    EXPECT_EQ(file->loggerRoot().childCount(TID_MARKER), 0u);
    EXPECT_TRUE(file->markers().empty());
    // The store no longer needs its file.
    std::filesystem::remove(dir_ / "setup.stf");
    EXPECT_TRUE(file->save(path("again.stf")));

    // A store without a logger root. The failed load also lets go of the setup loaded before it,
    // so the file object ends with no session and the earlier setup can't be mistaken for the new
    // one.
    Zephrin5::Session empty;
    ASSERT_EQ(empty.save(Zephrin5::Location::path(path("empty.stf").toUtf16())), ZP5_OK);
    EXPECT_FALSE(file->loadSetupFrom(path("empty.stf")));
    EXPECT_EQ(file->lastError(), korr::String(kNoLoggerRootText));
    EXPECT_EQ(file->session(), nullptr);
}

TEST_F(StfFileTest, loadCalibrationDataTellsWhyItLoadsNothing)
{
    File closed;
    korr::String error;
    EXPECT_FALSE(closed.loadCalibrationData(error));
    EXPECT_EQ(error, korr::String(kCalibrationNotOpenText));

    StfBuilder plain(28);
    plain.runTime(100);
    // The log opens, but it holds no ECU identity. That gives a reason of its own, different from
    // that of a file that isn't open. The temporary file object lives until the call has returned.
    EXPECT_FALSE(openBuilt(plain, "plain.stf")->loadCalibrationData(error));
    EXPECT_EQ(error, korr::String(kCalibrationNoEcuText));

    StfBuilder ecu(6);
    ecu.runTime(100);
    ecu.ecuInfo(R"([{"Name":"SAMPLE ECU","Version":"1.00"}])");
    ASSERT_TRUE(ecu.save(path("ecu.stf")));
    File file;
    std::vector<std::string> asked;
    // Notes the name of each identity it is asked for and finds no definition for any, which makes
    // the load fail at its last stage.
    file.setEcuDefinitionFinder([&](const vellora::EcuIdentity& identity) {
        asked.push_back(identity.name());
        return nullptr;
    });
    ASSERT_TRUE(file.openReadOnly(path("ecu.stf")));
    // The open may already have asked the finder. Clearing the list here leaves the questions that
    // the calibration load itself asks, which must be exactly one.
    asked.clear();
    EXPECT_FALSE(file.loadCalibrationData(error));
    EXPECT_EQ(error, korr::String(kCalibrationFailedText));
    EXPECT_EQ(asked, (std::vector<std::string>{"SAMPLE ECU"}));
}

} // namespace stffiletest
