// Trails and the ECU following over a real map model (MapFixture.h)
// with the ECU's data listeners as the live-data source. Times are the
// tests' own clock.
#include "app/object_views/TrailHandler.h"
#include "app/object_views/FollowEcuHandler.h"

#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace korr;
using korr::editors_test::MapFixture;
using vellora::Var;

namespace trail_handler_test {

constexpr std::uint64_t kSecond = 1000000;

// A handler over the map whose trail at the site (column 1, row 1) is 1
// after the first two samples.
struct TrailFixture : MapFixture
{
    TrailHandler trails;
    TrailFixture()
    {
        trails.setSize(4, 3);
        trails.setAxisLookups(mapModel.get());
        trails.setInfinite(false);
        // The first sample only records its time; X alone is not ready.
        EXPECT_FALSE(trails.addSampleX(Var::ofUInt32(10), 0));
        EXPECT_TRUE(trails.addSampleY(Var::ofUInt32(100), 0));
        EXPECT_FLOAT_EQ(trails.trailValue(1, 1), 1.0f);
    }
};

TEST(TrailHandler, DecaysOverTheTrailTimeUnlessInfinite)
{
    TrailFixture f;
    // Samples 0.5 s apart elsewhere: 1 -> 0.75 -> 0.5 -> 0.25 -> 0.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    std::uint64_t t = 0;
    for (float value : expected) {
        t += kSecond / 2;
        EXPECT_TRUE(f.trails.addSampleX(Var::ofUInt32(30), t));
        EXPECT_NEAR(f.trails.trailValue(1, 1), value, 1e-6);
    }
    EXPECT_FLOAT_EQ(f.trails.trailValue(3, 1), 1.0f);

    // Infinite: nothing decays, however long.
    f.trails.setInfinite(true);
    f.trails.addSampleX(Var::ofUInt32(0), t + 100 * kSecond);
    EXPECT_FLOAT_EQ(f.trails.trailValue(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(f.trails.trailValue(0, 1), 1.0f);
}

TEST(TrailHandler, EveryDecayTakesAtLeastTheSmallestStep)
{
    TrailFixture f;
    f.trails.setTrailTime(1e9);
    // The same time again: no elapsed time, still one step of 2^-23.
    f.trails.addSampleX(Var::ofUInt32(30), 0);
    EXPECT_FLOAT_EQ(f.trails.trailValue(1, 1), 1.0f - 1.0f / 8388608.0f);
}

TEST(TrailHandler, AClockThatStepsBackCountsAsNoTimePassed)
{
    TrailFixture f;
    f.trails.addSampleX(Var::ofUInt32(30), kSecond / 2); // (1, 1) at 0.75
    // Earlier than the last update: only the smallest step, never a wrapped
    // difference that wipes every trail.
    f.trails.addSampleX(Var::ofUInt32(20), kSecond / 4);
    EXPECT_NEAR(f.trails.trailValue(1, 1), 0.75 - 1.0 / 8388608.0, 1e-7);
    EXPECT_GT(f.trails.trailValue(3, 1), 0.99);
}

TEST(TrailHandler, ModesFromOutsideTheirTablesAreTheDefaults)
{
    TrailHandler trails;
    FollowEcuHandler follower;
    trails.setTrailMode(TrailMode::Enabled);
    trails.setTrailMode(static_cast<TrailMode>(7));
    EXPECT_EQ(trails.trailMode(), TrailMode::Default);
    EXPECT_TRUE(follower.setFollowMode(FollowMode::Soft));
    EXPECT_TRUE(follower.setFollowMode(static_cast<FollowMode>(-1)));
    EXPECT_EQ(follower.followMode(), FollowMode::Off);
}

TEST(TrailHandler, NegativeOrZeroTrailTimeClearsTheTrailsAtTheNextSample)
{
    TrailFixture f;
    f.trails.setTrailTime(-2.0);
    EXPECT_EQ(f.trails.trailTimeMicroseconds(), 0u);
    EXPECT_EQ(f.trails.trailTime(), 0.0);
    f.trails.addSampleX(Var::ofUInt32(30), kSecond);
    EXPECT_EQ(f.trails.trailValue(1, 1), 0.0);
    // The site of the sample itself is raised after the decay.
    EXPECT_FLOAT_EQ(f.trails.trailValue(3, 1), 1.0f);
    f.trails.setTrailTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(f.trails.trailTimeMicroseconds(), 0u);
}

TEST(TrailHandler, DepositsTheWholeSiteOrBilinearShares)
{
    struct Case
    {
        const char* what;
        int depositMode;
        std::uint32_t x, y;
        std::vector<float> expected; // row-major, 4 x 3
    };
    const Case cases[] = {
        {"mode 0 at the last column", 0, 30, 0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"mode 0 off the grid is held to its edge",
         0,
         255,
         255,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f;
        TrailHandler trails;
        trails.setSize(4, 3);
        trails.setAxisLookups(f.mapModel.get());
        trails.setDepositMode(c.depositMode);
        trails.addSampleX(Var::ofUInt32(c.x), 0); // records the time only
        EXPECT_TRUE(trails.addSampleY(Var::ofUInt32(c.y), 1));
        std::vector<float> values(trails.values().begin(), trails.values().end());
        EXPECT_EQ(values, c.expected);
    }
}

TEST(TrailHandler, BilinearDepositOfAQuarterAndAHalf)
{
    MapFixture f;
    TrailHandler trails;
    trails.setSize(4, 3);
    trails.setAxisLookups(f.mapModel.get());
    trails.setDepositMode(1);
    int index = -1;
    double fraction = 0;
    // Whole raw values: Y 125 lies a quarter past breakpoint 1, X 15
    // half-way between 1 and 2, which the lookup names (2, -0.5).
    ASSERT_TRUE(trails.yLookup().positionFromRaw(Var::ofUInt32(125), &index, &fraction));
    ASSERT_EQ(index, 1);
    ASSERT_DOUBLE_EQ(fraction, 0.25);
    ASSERT_TRUE(trails.xLookup().positionFromRaw(Var::ofUInt32(15), &index, &fraction));
    ASSERT_EQ(index, 2);
    ASSERT_DOUBLE_EQ(fraction, -0.5);
    // The first sample only records its time; the second deposits once.
    trails.addSampleX(Var::ofUInt32(15), 0);
    EXPECT_TRUE(trails.addSampleY(Var::ofUInt32(125), 1));
    // Site (2, 1) gets (1 - 0.5)(1 - 0.25), its X neighbour (1, 1)
    // 0.5 (1 - 0.25), its Y neighbour (2, 2) 0.25 (1 - 0.5), the diagonal
    // (1, 2) 0.5 x 0.25.
    EXPECT_DOUBLE_EQ(trails.trailValue(2, 1), 0.375);
    EXPECT_DOUBLE_EQ(trails.trailValue(1, 1), 0.375);
    EXPECT_DOUBLE_EQ(trails.trailValue(2, 2), 0.125);
    EXPECT_DOUBLE_EQ(trails.trailValue(1, 2), 0.125);
    double sum = 0;
    for (float v : trails.values())
        sum += v;
    EXPECT_DOUBLE_EQ(sum, 1.0);
}

TEST(TrailHandler, ATableIsReadyAfterItsXAxis)
{
    MapFixture f;
    TrailHandler trails;
    trails.setSize(4, 1);
    trails.setAxisLookups(f.tableModel.get());
    EXPECT_EQ(trails.yLookup().inputChannel(), nullptr);
    EXPECT_FALSE(trails.addSampleY(Var::ofUInt32(1), 0));
    trails.addSampleX(Var::ofUInt32(20), 0);
    EXPECT_TRUE(trails.addSampleX(Var::ofUInt32(20), 1));
    EXPECT_FLOAT_EQ(trails.trailValue(2, 0), 1.0f);
}

TEST(TrailHandler, OutsideTheGridIsZeroAndResetOnlyRecordsTheNextTime)
{
    TrailFixture f;
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100, 100}})
        EXPECT_EQ(f.trails.trailValue(c, r), 0.0) << c << "," << r;

    int changes = 0;
    f.trails.changed.connect([&] { ++changes; });
    const std::uint64_t mode = std::uint64_t(f.trails.trailMode());
    f.trails.reset();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(std::uint64_t(f.trails.trailMode()), mode);
    EXPECT_EQ(f.trails.trailValue(1, 1), 0.0);
    // After the reset a sample only records its time: nothing is raised.
    EXPECT_FALSE(f.trails.addSampleX(Var::ofUInt32(30), 100 * kSecond));
    EXPECT_EQ(f.trails.trailValue(3, 1), 0.0);
    // The next one decays from that time, not from the one before the reset.
    EXPECT_TRUE(f.trails.addSampleX(Var::ofUInt32(30), 100 * kSecond + kSecond / 2));
    EXPECT_FLOAT_EQ(f.trails.trailValue(3, 1), 1.0f);
}

TEST(TrailHandler, SettersEmitChanged)
{
    TrailHandler trails;
    int changes = 0;
    trails.changed.connect([&] { ++changes; });
    trails.setTrailMode(TrailMode::Enabled);
    trails.setTrailTime(3.5);
    trails.setInfinite(false);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(trails.trailTime(), 3.5);
    EXPECT_TRUE(trails.trailsEnabled());
    trails.setTrailMode(TrailMode::Disabled);
    EXPECT_FALSE(trails.trailsEnabled());
}

// ---- Following the ECU ----

struct Recorder : IFollowEcuDelegate
{
    std::vector<FollowSample> samples;
    void onFollowSample(const FollowSample& sample) override { samples.push_back(sample); }
};

void send(vellora::Ecu& ecu, std::uint32_t address, std::uint8_t value, std::uint64_t time)
{
    ecu.commsApi().dataListeners().dispatch({address, 1, 0}, &value, std::uint32_t(time),
                                            std::uint32_t(time >> 32));
}

TEST(FollowEcuHandler, SubscribesToBothAxisChannelsAndHandsOnTheSamples)
{
    MapFixture f;
    Recorder recorder;
    {
        FollowEcuHandler follow;
        follow.attach(f.mapModel.get(), &recorder);
        EXPECT_EQ(follow.axisCount(), 2);
        EXPECT_TRUE(follow.isSubscribed(0));
        EXPECT_TRUE(follow.isSubscribed(1));
        send(f.ecu, 0x20, 20, 5);
        send(f.ecu, 0x21, 200, (std::uint64_t(1) << 32) + 7);
        ASSERT_EQ(recorder.samples.size(), 2u);
        EXPECT_EQ(recorder.samples[0].kind, 0);
        EXPECT_EQ(recorder.samples[0].time, 5u);
        EXPECT_EQ(recorder.samples[0].raw.data[0], 20);
        EXPECT_EQ(recorder.samples[1].kind, 1);
        EXPECT_EQ(recorder.samples[1].time, (std::uint64_t(1) << 32) + 7);

        SiteSelection selection;
        selection.resize(4, 3);
        EXPECT_TRUE(follow.applyFollow(selection, FollowMode::Hard));
        EXPECT_EQ(follow.position(0), (std::pair<int, double>{2, 0.0}));
        EXPECT_EQ(follow.position(1), (std::pair<int, double>{2, 0.0}));
        EXPECT_EQ(selection.count(), 1);
        EXPECT_EQ(selection.at(0).row(), 2);
        EXPECT_EQ(selection.at(0).column(), 2);
        EXPECT_FALSE(follow.applyFollow(selection, FollowMode::Off));
    }
    // The handler's end unsubscribes: no more samples.
    send(f.ecu, 0x20, 30, 9);
    EXPECT_EQ(recorder.samples.size(), 2u);

    // A table has one axis record; without a model there is none.
    FollowEcuHandler table;
    table.attach(f.tableModel.get(), &recorder);
    EXPECT_EQ(table.axisCount(), 1);
    EXPECT_EQ(table.position(1), (std::pair<int, double>{0, 0.0}));
    table.attach(nullptr, &recorder);
    EXPECT_EQ(table.axisCount(), 0);
}

TEST(FollowEcuHandler, HardAndSoftRules)
{
    SiteSelection selection;
    selection.resize(4, 3);
    // Hard on another selection: the live site alone.
    selection.select(ModelIndex(0, 0));
    selection.add(ModelIndex(0, 1));
    EXPECT_TRUE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Hard, 2, 0.3, 1, 0.0));
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0), ModelIndex(1, 2));
    EXPECT_EQ(selection.cursor(), ModelIndex(1, 2));
    // Hard on the live site with the cursor there: nothing changes.
    EXPECT_FALSE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Hard, 2, 0.1, 1, 0.0));
    // Only the cursor moved away: it is brought back, the selection kept.
    selection.setCursor(ModelIndex(0, 0));
    EXPECT_TRUE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Hard, 2, 0.1, 1, 0.0));
    EXPECT_EQ(selection.cursor(), ModelIndex(1, 2));
    EXPECT_EQ(selection.count(), 1);

    // Soft: the live position with weights around it.
    EXPECT_TRUE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Soft, 1, 0.5, 1, 0.0));
    EXPECT_DOUBLE_EQ(selection.liveX(), 1.5);
    EXPECT_DOUBLE_EQ(selection.liveY(), 1.0);
    EXPECT_EQ(selection.cursor(), ModelIndex(1, 1));
    EXPECT_GT(selection.weight(1, 1), 0.0f);
    EXPECT_GT(selection.weight(1, 2), 0.0f);
    EXPECT_FALSE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Soft, 1, 0.5, 1, 0.0));
    EXPECT_FALSE(FollowEcuHandler::applyFollowMode(selection, FollowMode::Off, 0, 0, 0, 0));
}

} // namespace trail_handler_test
