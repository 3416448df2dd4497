// The automapping engine of a log map over a small definition held in
// memory, with the ECU as the holder of the cells and the base map, fed
// samples by hand on a fake clock.
#include "app/calmodel/LogMapHandler.h"

#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace korr {
namespace log_map_handler_test {

using vellora::Var;
using Feed = LogMapHandler::Feed;

// Base map 4 x 3 of 8-bit values 100; x breakpoints 0, 40, 80, 120 and y
// breakpoints 0, 100, 200, each fed by its own 8-bit channel; the logged
// channel is 8-bit with a factor of 0.1.
struct HandlerFixture
{
    vellora::Vdf vdf;
    // Declared after vdf, whose address it is given, and so destroyed before it.
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    calmodel_test::TestSession session;
    vellora::Map* base = nullptr;
    vellora::Parameter* xChannel = nullptr;
    vellora::Parameter* yChannel = nullptr;
    vellora::Parameter* logged = nullptr;
    vellora::LogMap* logMap = nullptr;
    // Declared before the handler, which reaches this model through the lookup in make(), so the
    // handler is destroyed first.
    std::unique_ptr<MetaObjectModel> baseModel;
    std::unique_ptr<LogMapHandler> handler;
    // The handler reads this through a lambda that holds the fixture's address, so a test moves
    // time by assigning it. The fixture must stay where it was built: a copy's handler would still
    // read the old one.
    std::int64_t now = 0;

    HandlerFixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        xChannel = channel("RPM", 0x10, 1.0);
        yChannel = channel("Load", 0x11, 1.0);
        logged = channel("Lambda", 0x12, 0.1);
        base = vdf.createMap();
        base->setName("Fuel");
        base->setDataType(11);
        base->setAddress(0x200, 1);
        base->axisObject(0).setCount(4);
        // The breakpoints lie 40 apart on X and 100 on Y, and the channels are one to one, so a
        // raw byte is the axis value: x = 50 is a quarter of the way from site 1 to site 2.
        base->axisObject(0).setExplicitValues(
            {Var::ofDouble(0), Var::ofDouble(40), Var::ofDouble(80), Var::ofDouble(120)});
        // These links are how the handler learns which channel moves along which axis;
        // xAxisChannel() and yAxisChannel() give them back.
        base->axisObject(0).setChannelIndex(xChannel->vdfIndex());
        base->axisObject(1).setCount(3);
        base->axisObject(1).setExplicitValues(
            {Var::ofDouble(0), Var::ofDouble(100), Var::ofDouble(200)});
        base->axisObject(1).setChannelIndex(yChannel->vdfIndex());
        // Twelve bytes, one for each of the 4 x 3 sites. At 100, a change in raw steps is also the
        // change in percent.
        cal.poke(0x200, std::vector<std::uint8_t>(12, 100));
        logMap = vdf.createLogMap();
        logMap->setName("Lambda Log");
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(logged);
        baseModel = std::make_unique<MetaObjectModel>(base, &session);
        // The memory calibration keeps only the cells it was given.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                cal.setLogMapCell(*logMap, x, y, 0.0f, 0.0f, 0);
    }
    // The factor scales what is shown and compared, not what is fed: a raw 50 on the logged
    // channel counts as 5.0 in the errors, while the log map's cell averages the raw 50.
    vellora::Parameter* channel(const char* name, std::uint32_t address, double factor)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(11);
        p->setAddress(address, 1);
        p->setFactor(factor);
        return p;
    }
    // Tests that need limits or a secondary channel set them on the log map before calling this. A
    // second call replaces the handler and ends the references to the first.
    LogMapHandler& make()
    {
        handler = std::make_unique<LogMapHandler>(
            logMap, &ecu, [this](vellora::MetaObject* o) -> IMetaObjectModel* {
                // The handler is given a model for the base map alone; for another object the
                // lookup answers null.
                return o == base ? baseModel.get() : nullptr;
            });
        handler->setClock([this](std::uint64_t) { return now; });
        return *handler;
    }
    // One byte, as the channels are 8 bits wide. The pointer is to the parameter and ends with the
    // call.
    void feed(Feed which, std::uint8_t raw) { handler->feed(which, &raw, 1, 0); }
    // Arrives at (x raw, y raw) at time t.
    void arrive(std::uint8_t x, std::uint8_t y, std::int64_t t)
    {
        // Time is set before the feeds because the handler reads the clock while it takes them.
        // Both axes must report before there is a site.
        now = t;
        feed(Feed::x, x);
        feed(Feed::y, y);
    }
    void sample(std::uint8_t raw, std::int64_t t)
    {
        now = t;
        feed(Feed::log, raw);
    }
    void setCell(int x, int y, float value, float weight)
    {
        // A failed ASSERT leaves this helper, not the test that called it, so the test would run
        // on with the cell as it was.
        ASSERT_TRUE(cal.setLogMapCell(*logMap, x, y, value, weight, 1));
    }
    std::pair<float, float> cell(int x, int y)
    {
        // EXPECT and not ASSERT, as ASSERT returns without a value and cannot stand in a function
        // that has a result.
        float value = 0, weight = 0;
        EXPECT_TRUE(cal.logMapCell(*logMap, x, y, value, weight));
        return {value, weight};
    }
    // The bytes run along Y first with a stride of three rows: site (2, 0) is at 0x206. The stride
    // is fixed, so after the base map has been resized this no longer addresses the site by its x
    // and y.
    int baseAt(int x, int y) { return cal.byteAt(0x200 + std::uint32_t(x * 3 + y)); }
};

TEST(LogMapHandlerTest, SettingsComeFromTheLogMap)
{
    HandlerFixture f;
    // Set before make(), since the handler takes its limits from the log map. The positive
    // absolute limit and the negative percent limit are separate values, so each is checked
    // through its own getter.
    f.logMap->setMaxAbsoluteChange(4.0);
    f.logMap->setMaxNegativePercentChange(20.0);
    LogMapHandler& h = f.make();
    EXPECT_EQ(h.baseMap(), f.base);
    EXPECT_EQ(h.xAxisChannel(), f.xChannel);
    EXPECT_EQ(h.yAxisChannel(), f.yChannel);
    EXPECT_EQ(h.removeTimeMs(), 200);
    EXPECT_EQ(h.weightTimeMs(), 400);
    EXPECT_EQ(h.maxValueChangePositive(), 4.0);
    EXPECT_EQ(h.maxPercentChangeNegative(), 20.0);
    // No axis has been fed yet, so there is no site. The base map's values are already in the
    // snapshot by then.
    EXPECT_EQ(h.siteX(), LogMapHandler::kNoSite);
    EXPECT_EQ(h.snapshotValue(2, 1).toDouble(), 100.0);
}

// remove 200 ms, weight 400 ms: dropped, half, full.
TEST(LogMapHandlerTest, TheDwellTimeWeighsASample)
{
    struct Case
    {
        std::int64_t dt;
        double weight;
    };
    // The weight rises from the remove time to the weight time: (300 - 200) / (400 - 200) = 0.5.
    // At 200 exactly it is still 0, and 500 is held at 1.
    for (const Case c : {Case{150, 0.0}, Case{200, 0.0}, Case{300, 0.5}, Case{500, 1.0}}) {
        SCOPED_TRACE(c.dt);
        HandlerFixture f;
        LogMapHandler& h = f.make();
        // Exactly on the breakpoints of site (1, 1), so the distance takes nothing off and the
        // dwell time alone sets the weight.
        f.arrive(40, 100, 1000);
        ASSERT_EQ(h.siteX(), 1);
        ASSERT_EQ(h.siteY(), 1);
        f.sample(50, 1000 + c.dt);
        EXPECT_DOUBLE_EQ(h.lastSampleWeight(), c.weight);
        EXPECT_FLOAT_EQ(f.cell(1, 1).second, float(c.weight));
        // A sample of weight 0 leaves the cell's average alone, so there is no 50 to expect. The
        // average is the raw 50, not the scaled 5.0.
        if (c.weight > 0)
            EXPECT_FLOAT_EQ(f.cell(1, 1).first, 50.0f);
    }
}

// Site accuracy 75 %, weight 100 % inside 25 %: 10 % of a spacing weighs 1,
// 25 % a half, 37.5 % and beyond are excluded.
TEST(LogMapHandlerTest, TheDistanceToTheSiteWeighsASample)
{
    struct Case
    {
        std::uint8_t x;
        double distance;
        double weight;
    };
    // The spacing is 40 and site 1 sits at 40, so x = 44 is 4 / 40 = 10 % away and x = 58 is 45 %.
    // A straight fall from 1 at 12.5 % to 0 at 37.5 % gives (37.5 - 25) / 25 = 0.5 at x = 50.
    for (const Case c :
         {Case{44, 10.0, 1.0}, Case{50, 25.0, 0.5}, Case{55, 37.5, 0.0}, Case{58, 45.0, 0.0}}) {
        SCOPED_TRACE(int(c.x));
        HandlerFixture f;
        LogMapHandler& h = f.make();
        f.arrive(c.x, 0, 0);
        // The nearest site is still site 1 at x = 58, as the midpoint is 60. Being too far away
        // excludes the sample, not the site.
        EXPECT_EQ(h.siteX(), 1);
        EXPECT_NEAR(h.xDistance(), c.distance, 1e-9);
        // 500 ms after the arrival, past the weight time, so the distance alone sets the weight.
        f.sample(30, 500);
        EXPECT_NEAR(h.lastSampleWeight(), c.weight, 1e-9);
        EXPECT_NEAR(f.cell(1, 0).second, c.weight, 1e-6);
    }
}

TEST(LogMapHandlerTest, AFullCellKeepsItsWeightAndMovesByTheNewShare)
{
    HandlerFixture f;
    LogMapHandler& h = f.make();
    // A weight of 100 is where this cell stops gathering. From there a new sample replaces a share
    // of the average: 50 + 0.70 - 0.50 = 50.2, and old readings fade instead of pinning the value.
    f.setCell(2, 0, 50.0f, 100.0f);
    f.arrive(80, 0, 0);
    f.sample(70, 500);
    // x·h/100 − v·h/100 with h = 1.
    EXPECT_FLOAT_EQ(f.cell(2, 0).first, 50.0f + 70.0f / 100 - 50.0f / 100);
    EXPECT_FLOAT_EQ(f.cell(2, 0).second, 100.0f);
    EXPECT_DOUBLE_EQ(h.siteWeight(), 100.0);
}

TEST(LogMapHandlerTest, AutomappingChangesTheMapOnceTheWeightIsReached)
{
    HandlerFixture f;
    LogMapHandler& h = f.make();
    h.setAutomappingEnabled(true);
    // Asked back because the request can be refused: without a base map it stays off, as the test
    // of missing objects shows.
    ASSERT_TRUE(h.isAutomappingEnabled());
    // Two full samples are enough. With the additive method, multiplier 1 and no offset set here,
    // the proposed change is the error itself.
    h.setWeightBeforeChange(2.0);
    h.setModMethod(LogMapModMethod::Additive);
    h.setModMultiplier(1.0);
    f.arrive(40, 0, 0);
    // Logged 0.05 against a target of 0: within the accuracy of 0.1.
    h.setTargetAccuracy(0.1);
    f.sample(0, 500);
    f.sample(0, 600);
    f.sample(0, 700);
    EXPECT_EQ(f.baseAt(1, 0), 100);
    // Three samples of weight 1 came in, but the cell stops at the limit of 2. An error within the
    // accuracy neither moves the map nor clears the weight.
    EXPECT_FLOAT_EQ(f.cell(1, 0).second, 2.0f);

    // Logged 5.0: outside it; the first sample gathers weight, the second
    // reaches the limit and moves the map.
    f.arrive(80, 0, 1000);
    // Raw 50 x 0.1 = 5.0 against a target of 0. The error and the proposal are available after
    // this first sample, while the map waits for the weight.
    f.sample(50, 1500);
    EXPECT_EQ(f.baseAt(2, 0), 100);
    EXPECT_FLOAT_EQ(f.cell(2, 0).second, 1.0f);
    EXPECT_NEAR(h.targetError(), 5.0, 1e-6);
    EXPECT_NEAR(h.proposedChange(), 5.0, 1e-6);
    f.sample(50, 1600);
    // 100 + 5 = 105. The weight goes to 0 with the write, so the next change has to rest on
    // samples taken with the new value.
    EXPECT_EQ(f.baseAt(2, 0), 105);
    EXPECT_FLOAT_EQ(f.cell(2, 0).second, 0.0f);
    // The site gathers again from the change on.
    EXPECT_EQ(h.arrivalTime(), 1600);
    // The change counts as a new arrival: 1700 - 1600 = 100 ms is below the remove time of 200, so
    // readings still reflecting the old value are not used.
    f.sample(50, 1700);
    EXPECT_EQ(f.baseAt(2, 0), 105) << "dropped: within the remove time of the change";
}

TEST(LogMapHandlerTest, AProposalIsCutToTheAbsoluteThenThePercentLimit)
{
    struct Case
    {
        double offset;
        double percentLimit;
        int proposed;
    };
    // The base is 100 and the absolute limit left at 10 both ways, so 30 is cut to 10 first. A
    // percent limit of 50 lets that pass, one of 5 cuts it to 105. An offset of 4 is under both
    // and stays.
    for (const Case c : {Case{30.0, 50.0, 110}, Case{30.0, 5.0, 105}, Case{-30.0, 50.0, 90},
                         Case{-30.0, 3.0, 97}, Case{4.0, 50.0, 104}}) {
        SCOPED_TRACE(c.offset);
        HandlerFixture f;
        LogMapHandler& h = f.make();
        h.setModMethod(LogMapModMethod::Additive);
        // With a multiplier of 0 the error drops out and the offset alone is the proposal,
        // whatever was logged.
        h.setModMultiplier(0.0);
        h.setModOffset(c.offset);
        h.setMaxPercentChangePositive(c.percentLimit);
        h.setMaxPercentChangeNegative(c.percentLimit);
        f.arrive(0, 0, 0);
        f.sample(10, 500);
        const LogMapProposal p = h.computeProposal();
        EXPECT_EQ(p.proposedRaw.toDouble(), c.proposed);
        EXPECT_NEAR(p.proposedChange, c.proposed - 100, 1e-9);
        // A percentage of the base, which equals the change in raw steps because the base is 100.
        EXPECT_NEAR(p.proposedPercentRaw, c.proposed - 100, 1e-9);
        // Applied on request: automapping is not switched on in this test. The write clears the
        // cell's weight here too.
        h.applyOneAdjustment();
        EXPECT_EQ(f.baseAt(0, 0), c.proposed);
        EXPECT_FLOAT_EQ(f.cell(0, 0).second, 0.0f);
    }
}

TEST(LogMapHandlerTest, ABaseValueOfZeroNeverChanges)
{
    HandlerFixture f;
    // Just the byte of site (0, 0) is changed. A percent limit of 0 is 0, so the offset of 5 is
    // cut away completely, and the percentage comes out as 0 and not as a division by zero.
    f.cal.poke(0x200, {0});
    LogMapHandler& h = f.make();
    h.setModMethod(LogMapModMethod::Additive);
    h.setModOffset(5.0);
    f.arrive(0, 0, 0);
    f.sample(10, 500);
    const LogMapProposal p = h.computeProposal();
    EXPECT_EQ(p.proposedRaw.toDouble(), 0.0);
    EXPECT_EQ(p.proposedPercentRaw, 0.0);
    h.applyOneAdjustment();
    EXPECT_EQ(f.baseAt(0, 0), 0);
}

TEST(LogMapHandlerTest, RestartingClearsTheWeightsAndKeepsTheAverages)
{
    HandlerFixture f;
    LogMapHandler& h = f.make();
    f.setCell(0, 0, 12.5f, 3.0f);
    f.setCell(3, 2, 7.0f, 1.0f);
    std::vector<std::pair<int, int>> sites;
    // Collects the announcements in order. Two cells carry a weight, and just those two are
    // announced; the ten that had none stay silent.
    h.siteChanged.connect([&](int x, int y) { sites.emplace_back(x, y); });
    EXPECT_EQ(h.resetCapture(), 3);
    // The average survives with weight 0, so it can still be shown, but the next counted sample
    // starts the site's weight over.
    EXPECT_EQ(f.cell(0, 0), std::make_pair(12.5f, 0.0f));
    EXPECT_EQ(f.cell(3, 2), std::make_pair(7.0f, 0.0f));
    EXPECT_EQ(f.cell(1, 1).second, 0.0f);
    EXPECT_EQ(sites, (std::vector<std::pair<int, int>>{{0, 0}, {3, 2}}));
}

TEST(LogMapHandlerTest, ExclusionsAndMissingObjectsCaptureNothing)
{
    HandlerFixture f;
    vellora::Parameter* gate = f.channel("Temp", 0x13, 1.0);
    f.logMap->setSecondaryParameter(gate);
    f.logMap->setSecondaryMinimum(60);
    f.logMap->setSecondaryMaximum(90);
    LogMapHandler& h = f.make();
    int updates = 0;
    h.updated.connect([&] { ++updates; });
    // No site yet.
    f.sample(10, 100);
    // updated fires for a sample that could not be stored, as there is no site yet; a listener
    // must not take the signal for a changed cell.
    EXPECT_EQ(updates, 1);
    f.arrive(0, 0, 0);
    // 50 is below the range of 60 to 90. The dwell time and the distance would both give the next
    // sample full weight, so the secondary channel alone keeps it out.
    f.feed(Feed::secondary, 50);
    EXPECT_FALSE(h.secondaryInRange());
    f.sample(10, 500);
    EXPECT_EQ(f.cell(0, 0).second, 0.0f);
    f.feed(Feed::secondary, 75);
    EXPECT_TRUE(h.secondaryInRange());
    f.sample(10, 600);
    EXPECT_EQ(f.cell(0, 0).second, 1.0f);
    // A sample from before the arrival is dropped.
    f.arrive(40, 0, 1000);
    // The dwell would be 900 - 1000 = -100 ms. A negative time counts as too short and gives no
    // weight.
    f.sample(10, 900);
    EXPECT_EQ(f.cell(1, 0).second, 0.0f);

    vellora::LogMap* bare = f.vdf.createLogMap();
    bare->setBaseMapIndex(-1);
    // No base map and no model lookup. Each call must cope: automapping stays off, the proposal is
    // no change, and applying it has nothing to write.
    LogMapHandler none(bare, &f.ecu);
    none.setAutomappingEnabled(true);
    EXPECT_FALSE(none.isAutomappingEnabled());
    EXPECT_EQ(none.computeProposal().proposedChange, 0.0);
    none.applyOneAdjustment();
}

// After the base map's size changed the snapshot is the map's, not zeros:
// otherwise every proposal would be held to 0 and automapping would write
// zeros into the map.
TEST(LogMapHandlerTest, AResizedBaseMapIsSnapshotAgainFromItsValues)
{
    HandlerFixture f;
    LogMapHandler& h = f.make();
    // Two rows instead of three change the stride as well: site (x, y) is now byte x * 2 + y,
    // which puts (1, 1) at 0x203, where 93 is poked.
    f.base->axisObject(1).setCount(2);
    f.base->axisObject(1).setExplicitValues({Var::ofDouble(0), Var::ofDouble(100)});
    f.cal.poke(0x200, {90, 91, 92, 93, 94, 95, 96, 97});
    // The handler was made for the old shape and takes its new snapshot on this signal. Row 2 is
    // gone, so asking for it gives an undefined value rather than a 0.
    f.ecu.calibrationReset();
    EXPECT_EQ(h.snapshotValue(1, 1).toDouble(), 93.0);
    EXPECT_TRUE(h.snapshotValue(0, 2).isUndefined());
    h.setModMethod(LogMapModMethod::Additive);
    h.setModMultiplier(0.0);
    h.setModOffset(2.0);
    f.arrive(40, 100, 0);
    f.sample(10, 500);
    const LogMapProposal p = h.computeProposal();
    // The limits are measured from this snapshot value. From 93 the offset of 2 leads to 95; with
    // a snapshot of 0 the percent limit would leave no room.
    EXPECT_EQ(p.baseRaw.toDouble(), 93.0);
    EXPECT_EQ(p.proposedRaw.toDouble(), 95.0);
    h.applyOneAdjustment();
    EXPECT_EQ(f.cal.byteAt(0x203), 95);
}

TEST(LogMapHandlerTest, SettingsTravelInTheArchive)
{
    HandlerFixture f;
    LogMapHandler& h = f.make();
    // The values differ from one another, so two fields written under each other's names would
    // show when they are read back.
    h.setTargetAccuracy(0.25);
    h.setWeightBeforeChange(40);
    h.setModMethod(LogMapModMethod::Additive);
    h.setModOffset(1.5);
    h.setModMultiplier(-2);
    h.setMaxValueChangePositive(3);
    h.setMaxPercentChangeNegative(7);
    ArchiveXml out(ArchiveWrite);
    {
        // The element is open for the life of this object, so the block must end before the text
        // is taken from the archive.
        ArchiveElement root(L"log_map_handler", out);
        h.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    // The offset under "err_m", the multiplier under "err_c".
    EXPECT_NE(text.find(String("<err_m>1.5</err_m>")), String::npos) << text.toUtf8();
    EXPECT_NE(text.find(String("<err_c>-2</err_c>")), String::npos) << text.toUtf8();

    HandlerFixture g;
    LogMapHandler& back = g.make();
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"log_map_handler", in);
        back.serialize(in);
    }
    EXPECT_EQ(back.targetAccuracy(), 0.25);
    EXPECT_EQ(back.weightBeforeChange(), 40);
    EXPECT_EQ(back.modMethod(), LogMapModMethod::Additive);
    EXPECT_EQ(back.modOffset(), 1.5);
    EXPECT_EQ(back.modMultiplier(), -2);
    EXPECT_EQ(back.maxValueChangePositive(), 3);
    EXPECT_EQ(back.maxPercentChangeNegative(), 7);

    // Absent limits are the log map's.
    g.logMap->setMaxAbsoluteChange(6);
    ArchiveXml empty(ArchiveRead);
    empty.readFromString(String("<log_map_handler/>"));
    {
        ArchiveElement root(L"log_map_handler", empty);
        back.serialize(empty);
    }
    // The handler had just read 3 and 7. Missing elements do not leave those in place: the limits
    // fall back to the log map, 6 as set above and 50 where nothing was set.
    EXPECT_EQ(back.maxValueChangePositive(), 6);
    EXPECT_EQ(back.maxPercentChangeNegative(), 50);
}

// The remembered conversions against every conversion asked of its object:
// two fixtures fed the same random samples, one handler remembering, the
// other not, must keep the same cells, base map and state bit for bit, also
// after each change below has reached the definition or the image (a
// remembered conversion that outlives one shows as a difference).
TEST(LogMapHandlerTest, RememberedConversionsAnswerAsTheObjects)
{
    struct Change
    {
        const char* what;
        // A plain function pointer: the lambdas capture nothing, so both fixtures receive exactly
        // the same change.
        void (*apply)(HandlerFixture& f);
    };
    // The changes add up over the run, so their order matters: "user scalar factor" needs the
    // scalar the entry before it creates, and the end of the test relies on the values poked by
    // "base map values".
    const Change changes[] = {
        {"none", [](HandlerFixture&) {}},
        {"base map factor", [](HandlerFixture& f) { f.base->setFactor(0.5); }},
        {"base map offset", [](HandlerFixture& f) { f.base->setOffsetValue(-20.0); }},
        {"base map raw type", [](HandlerFixture& f) { f.base->setDataType(10); }},
        {"logged channel factor", [](HandlerFixture& f) { f.logged->setFactor(0.25); }},
        {"logged channel offset", [](HandlerFixture& f) { f.logged->setOffsetValue(3.0); }},
        {"base map values",
         [](HandlerFixture& f) {
             // From 40 up to 40 + 17 x 11 = 227, so the sites differ from one another and still
             // fit a byte.
             for (std::uint32_t i = 0; i < 12; ++i)
                 f.cal.poke(0x200 + i, {std::uint8_t(40 + 17 * i)});
         }},
        {"announced scaling",
         [](HandlerFixture& f) {
             // The factor changes with the signal sent this time; the earlier "base map factor"
             // changes it silently. A remembered conversion has to be dropped in both cases.
             f.base->setFactor(2.0);
             f.ecu.emitScalingChanged();
         }},
        {"another image",
         [](HandlerFixture& f) {
             // The same image is taken away and put back, so the handler goes through a time
             // without a calibration and must not keep conversions from before it.
             f.ecu.setCalibration(nullptr);
             f.ecu.setCalibration(&f.cal);
         }},
        {"user scalar",
         [](HandlerFixture& f) {
             vellora::UserScalar* scalar = f.vdf.createUserScalar();
             scalar->setScaled(true);
             scalar->setM(Var::ofDouble(1.5));
             scalar->setActive(true);
             f.vdf.setUserScalarsActive(true);
             f.base->setUserScalarIndex(scalar->vdfIndex());
         }},
        {"user scalar factor",
         [](HandlerFixture& f) {
             // The scalar is found through the base map's scaling source, since the base map
             // itself does not change here: the new factor sits one object further away.
             f.vdf.userScalarAt(f.base->scalingSourceIndex())->setM(Var::ofDouble(0.75));
         }},
        {"limits",
         [](HandlerFixture& f) {
             f.handler->setMaxValueChangePositive(4.0);
             f.handler->setMaxValueChangeNegative(25.0);
             f.handler->setMaxPercentChangePositive(8.0);
         }},
        {"resized base map",
         [](HandlerFixture& f) {
             f.base->axisObject(1).setCount(2);
             f.ecu.setCalibration(nullptr);
             f.ecu.setCalibration(&f.cal);
         }},
    };
    HandlerFixture fast, plain;
    LogMapHandler& a = fast.make();
    LogMapHandler& b = plain.make();
    b.setRemembersConversions(false);
    ASSERT_TRUE(a.remembersConversions());
    for (LogMapHandler* h : {&a, &b}) {
        h->setAutomappingEnabled(true);
        // A low weight, so that proposals are applied many times within 300 steps and conversions
        // are used on both the reading and the writing side.
        h->setWeightBeforeChange(3.0);
        h->setTargetAccuracy(0.2);
        h->setMaxPercentChangePositive(20.0);
        h->setMaxPercentChangeNegative(15.0);
    }
    for (HandlerFixture* f : {&fast, &plain})
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                f->cal.setLogMapTarget(
                    *f->logMap, x, y,
                    Var(std::uint64_t(40 + 9 * x + 5 * y), vellora::VarType::UInt8));

    // Compared as bits, because == takes 0.0 and -0.0 for equal and a NaN for unequal to itself.
    const auto bits = [](double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    const auto fbits = [](float v) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    // A fixed seed gives the same run each time, so the change and step named in a failure can be
    // reached again.
    std::mt19937 random(20270101);
    std::int64_t t = 0;
    int step = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(fast);
        change.apply(plain);
        // Additive and percentage methods alternate from change to change, starting with
        // percentage.
        const bool additive = step++ % 2 == 1;
        for (LogMapHandler* h : {&a, &b}) {
            h->setModMethod(additive ? LogMapModMethod::Additive : LogMapModMethod::Percentage);
            h->setModMultiplier(additive ? 1.5 : -4.0);
        }
        for (int n = 0; n < 300; ++n) {
            SCOPED_TRACE(n);
            // The random numbers are drawn once a step, outside the loop over the fixtures, so
            // both get the same event. About one in eight is an arrival, the rest are samples.
            const unsigned event = random() % 8;
            // Steps of 0 to 249 ms fall on both sides of the 200 ms remove time, and time never
            // runs backwards.
            t += std::int64_t(random() % 250);
            const auto raw = std::uint8_t(random());
            for (HandlerFixture* f : {&fast, &plain}) {
                if (event == 0)
                    f->arrive(std::uint8_t(raw % 130), std::uint8_t((raw * 7) % 220), t);
                else
                    f->sample(raw, t);
            }
            // ASSERT stops at the first difference. Once the two have parted, later steps would
            // fail as a consequence and hide where it began.
            ASSERT_EQ(a.siteX(), b.siteX());
            ASSERT_EQ(a.siteY(), b.siteY());
            ASSERT_EQ(bits(a.siteWeight()), bits(b.siteWeight()));
            ASSERT_EQ(bits(a.lastSampleWeight()), bits(b.lastSampleWeight()));
            ASSERT_EQ(bits(a.targetError()), bits(b.targetError()));
            ASSERT_EQ(bits(a.mapAdjustment()), bits(b.mapAdjustment()));
            ASSERT_EQ(bits(a.proposedChange()), bits(b.proposedChange()));
            ASSERT_EQ(bits(a.proposedPercentRaw()), bits(b.proposedPercentRaw()));
            ASSERT_EQ(a.arrivalTime(), b.arrivalTime());
            const LogMapProposal p = a.computeProposal();
            const LogMapProposal q = b.computeProposal();
            for (const auto& [x, y] : {std::pair{p.currentRaw, q.currentRaw},
                                       {p.currentScaled, q.currentScaled},
                                       {p.proposedScaled, q.proposedScaled},
                                       {p.proposedRaw, q.proposedRaw},
                                       {p.baseRaw, q.baseRaw},
                                       {p.baseScaled, q.baseScaled}})
                ASSERT_TRUE(x.isIdentical(y)) << x.toTypedString() << " " << y.toTypedString();
            ASSERT_EQ(bits(p.proposedScaledValue), bits(q.proposedScaledValue));
            // The loop keeps to the old 4 x 3 addresses even after the resize. That is enough
            // here, since both fixtures are read at the same places.
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 3; ++y) {
                    ASSERT_EQ(fast.baseAt(x, y), plain.baseAt(x, y)) << x << ", " << y;
                    const auto [fv, fw] = fast.cell(x, y);
                    const auto [pv, pw] = plain.cell(x, y);
                    ASSERT_EQ(fbits(fv), fbits(pv)) << x << ", " << y;
                    ASSERT_EQ(fbits(fw), fbits(pw)) << x << ", " << y;
                }
        }
    }
    // The samples reached the map: the comparison saw proposals applied.
    bool moved = false;
    // The bytes were last set by hand to 40 + 17 x index in "base map values", so one that differs
    // now was written by a handler. Without this, two handlers that did nothing would agree too.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            moved = moved || fast.baseAt(x, y) != 40 + 17 * (x * 3 + y);
    EXPECT_TRUE(moved);
}

} // namespace log_map_handler_test
} // namespace korr
