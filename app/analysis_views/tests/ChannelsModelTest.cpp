// The channel list of a log context over logs loaded from memory: rows by
// name over the layers, colours handed out from the palette, common units,
// cursor texts and renames; the range rounding and the interpolation names.
#include "app/analysis_views/ChannelsModel.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogContext.h"
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/Palette.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace channelsmodeltest {

using lumo::ChannelsModel;
using lumo::test::MemoryLog;
using lumo::test::MemoryLogSource;

constexpr lumo::TimeValue kMs = 1'000'000;

class Context : public lumo::LogContext
{
public:
    Context() : model_(nullptr) {}
    void addEventHandler(korr::GuardedObject* handler) override { model_.addListener(handler); }
    void removeEventHandler(const korr::GuardedObject* handler) override
    {
        model_.removeListener(handler);
    }
    lumo::LogFileModel& logFileModel() const override { return model_; }

private:
    mutable lumo::LogFileModel model_;
};

// Records LogLoaded so a test can wait for a load.
class LoadWatcher : public korr::GuardedObject, public korr::EventHandler<lumo::events::LogLoaded>
{
public:
    void handleEvent(const lumo::events::LogLoaded&) override { ++loads; }
    int loads = 0;
};

class ChannelsModelTest : public ::testing::Test
{
protected:
    ChannelsModelTest() { context.addEventHandler(&watcher); }

    lumo::LayerPtr open(const MemoryLog& log, const char* name)
    {
        const int before = watcher.loads;
        lumo::LayerPtr layer =
            context.logFileModel().openFile(korr::String(name), MemoryLogSource::factory(log));
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return watcher.loads == before + 1; }));
        return layer;
    }

    static MemoryLog engineLog(const char* pressureUnit)
    {
        MemoryLog log;
        log.addEvenly("RPM", "rpm", 100 * kMs, {800, 1200, 3000, 4700});
        log.addEvenly("Boost", pressureUnit, 100 * kMs, {3, 10, 47, 20});
        log.updateDuration();
        return log;
    }

    static std::vector<std::string> rows(const ChannelsModel& model)
    {
        std::vector<std::string> names;
        for (const korr::String& name : model.names())
            names.push_back(name.toUtf8());
        return names;
    }

    Context context;
    LoadWatcher watcher;
    lumo::Palette palette{true};
};

TEST(ChannelRange, RoundsOutwardToOneTwoOrFiveSteps)
{
    struct Case
    {
        double lo, hi, roundedLo, roundedHi;
    };
    const Case cases[] = {
        {3, 47, 0, 50},    {-3, 47, -5, 50},       {3, 3, 3, 3},
        {0, 0, 0, 0},      {47, 3, 0, 50},         {-47, -3, -50, 0},
        {0.12, 0.9, 0, 1}, {-0.3, 0.3, -0.5, 0.5}, {1000, 1900, 1000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        const auto r = lumo::roundChannelRange(c.lo, c.hi);
        ASSERT_TRUE(r.has_value());
        EXPECT_DOUBLE_EQ(r->first, c.roundedLo);
        EXPECT_DOUBLE_EQ(r->second, c.roundedHi);
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    for (const auto& [lo, hi] : std::vector<std::pair<double, double>>{
             {std::nan(""), 1}, {0, inf}, {-inf, 0}, {-big, big}}) {
        EXPECT_FALSE(lumo::roundChannelRange(lo, hi).has_value());
    }
}

TEST(InterpolationName, TableAndUnknownValues)
{
    EXPECT_EQ(lumo::interpolationName(-3).toUtf8(), "MultiSelect");
    EXPECT_EQ(lumo::interpolationName(-2).toUtf8(), "Default");
    EXPECT_EQ(lumo::interpolationName(3).toUtf8(), "Cubic");
    EXPECT_TRUE(lumo::interpolationName(4).empty());
}

TEST(ChannelsModelWithoutContext, ListsNothingAndAnswersNeutrally)
{
    lumo::Palette palette;
    ChannelsModel model(nullptr, &palette);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.decimalPlaces(korr::String("x")), 0);
    EXPECT_TRUE(model.cursorText(korr::String("x"), 0).empty());
    int removals = 0;
    model.rowsRemoved.connect([&](const korr::ModelIndex&, int, int) { ++removals; });
    model.removeAll();
    EXPECT_EQ(removals, 0);
}

TEST_F(ChannelsModelTest, ANewRecordTakesTheNextPaletteRowAndDefaults)
{
    ChannelsModel model(&context, &palette);
    for (int i = 0; i < 10; ++i)
        model.settings(korr::String("n" + std::to_string(i)));
    lumo::ChannelSettings& eleventh = model.settings(korr::String("eleventh"));
    EXPECT_EQ(eleventh.colour.qualifiedName(), palette.colour(0, 0).qualifiedName());
    EXPECT_EQ(eleventh.interpolation, -2);
    EXPECT_EQ(eleventh.decimalPlaces, -1);
    EXPECT_EQ(&model.settings(korr::String("eleventh")), &eleventh);
    EXPECT_EQ(model.settings(korr::String("n3")).colour.qualifiedName(),
              palette.colour(3, 0).qualifiedName());
}

TEST_F(ChannelsModelTest, RowsComeFromEveryLoadedLayerLayerZeroFirst)
{
    ChannelsModel model(&context, &palette);
    int resets = 0;
    model.channelsChanged.connect([&] { ++resets; });
    const lumo::LayerPtr first = open(engineLog("pressure:bar"), "a.qlo");
    EXPECT_GE(resets, 1);
    // The internal channels are listed too, first as the log has them.
    EXPECT_EQ(rows(model), (std::vector<std::string>{":Time", ":LapTime", ":Lap", "RPM", "Boost"}));
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columnTitle(0).toUtf8(), "Channel");
    EXPECT_EQ(model.columnTitle(1).toUtf8(), "All");
    EXPECT_EQ(model.text(model.indexOf(korr::String("Boost")), 5).toUtf8(), "Boost [bar]");
    // Colours go in the order the names were first touched.
    EXPECT_EQ(model.colour(korr::String(":Time")).first.qualifiedName(),
              palette.colour(0, 0).qualifiedName());
    EXPECT_EQ(model.colour(korr::String("RPM")).first.qualifiedName(),
              palette.colour(3, 0).qualifiedName());
    EXPECT_FALSE(model.colour(korr::String("RPM")).second);
    model.setGlobalColourAll(true);
    EXPECT_TRUE(model.colour(korr::String("RPM")).second);

    // A second log with the same names and one more, in kPa: one row per
    // name, the new one after, and a mixed unit.
    MemoryLog other = engineLog("pressure:kPa");
    other.addEvenly("Lambda", "", 100 * kMs, {1, 1, 1, 1});
    const lumo::LayerPtr second = open(other, "b.qlo");
    ASSERT_EQ(context.layers().count(), 2u);
    EXPECT_EQ(rows(model),
              (std::vector<std::string>{":Time", ":LapTime", ":Lap", "RPM", "Boost", "Lambda"}));
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.channelLabel(korr::String("Boost")).toUtf8(), "Boost [mixed]");
    EXPECT_EQ(model.channelLabel(korr::String("RPM")).toUtf8(), "RPM [rpm]");
    model.setDisplayUnits(korr::String("Boost"), korr::units::UnitRef(korr::String("psi")));
    EXPECT_EQ(model.channelLabel(korr::String("Boost")).toUtf8(), "Boost [psi]");

    // Layers gone: fewer columns.
    context.layers().removeLayer(context.layers().layer(1));
    EXPECT_EQ(model.columnCount(), 2);
}

// A channel that takes a description under another name is a rename, told
// once after the rebuild; an old name another channel still has is none,
// and another log's channel of a new name is none either (it has another
// key).
TEST_F(ChannelsModelTest, ARenamedChannelIsToldOnceAfterTheRebuild)
{
    ChannelsModel model(&context, &palette);
    std::vector<std::pair<std::string, std::string>> renames;
    model.channelRenamed.connect([&](const korr::String& from, const korr::String& to) {
        renames.emplace_back(from.toUtf8(), to.toUtf8());
    });
    const lumo::LayerPtr first = open(engineLog("pressure:bar"), "a.qlo");
    const auto rename = [&](lumo::Layer& layer, const char* from, const char* to) {
        const lumo::LogChannelPtr channel = layer.logFile()->channelByName(korr::String(from));
        ASSERT_TRUE(channel);
        // Under the channel's lock, as the statistics of the load may still
        // be replacing the description on their thread.
        const lumo::LogChannel::ChannelLock lock(*channel);
        lumo::LogChannelInfoPtr d = channel->description()->cloneWithSensor();
        d->name = korr::String(to);
        channel->setDescription(d);
    };
    rename(*first, "Boost", "Manifold");
    model.rebuild();
    EXPECT_EQ(renames, (std::vector<std::pair<std::string, std::string>>{{"Boost", "Manifold"}}));
    EXPECT_EQ(rows(model),
              (std::vector<std::string>{":Time", ":LapTime", ":Lap", "RPM", "Manifold"}));
    model.rebuild();
    EXPECT_EQ(renames.size(), 1u) << "told once";

    // A second log still has "RPM": renaming the first log's is no rename.
    const lumo::LayerPtr second = open(engineLog("pressure:bar"), "b.qlo");
    renames.clear();
    rename(*first, "RPM", "Speed");
    model.rebuild();
    EXPECT_TRUE(renames.empty());

    // The second log closed and another opened in its place, with a new
    // name: its channels have their own keys.
    context.layers().removeLayer(second.get());
    MemoryLog other;
    other.addEvenly("Pressure", "", 100 * kMs, {1, 2});
    other.updateDuration();
    const lumo::LayerPtr third = open(other, "c.qlo");
    EXPECT_TRUE(renames.empty());
}

// Units are labelled as the units show them: a known unit by its symbol,
// an unknown one by its id.
TEST_F(ChannelsModelTest, UnitLabelsAreTheSymbolsOfTheUnits)
{
    ChannelsModel model(&context, &palette);
    MemoryLog log;
    log.addEvenly("Heading", "angle:degrees", 100 * kMs, {1, 2});
    log.addEvenly("Odd", "furlongs", 100 * kMs, {1, 2});
    log.updateDuration();
    const lumo::LayerPtr layer = open(log, "u.qlo");
    EXPECT_EQ(model.channelLabel(korr::String("Heading")).toUtf8(), "Heading [\u00b0]");
    EXPECT_EQ(model.channelLabel(korr::String("Odd")).toUtf8(), "Odd [furlongs]");
    // Display units the units do not know show nothing.
    model.setDisplayUnits(korr::String("Heading"), korr::units::UnitRef(korr::String("grads?")));
    EXPECT_EQ(model.channelLabel(korr::String("Heading")).toUtf8(), "Heading");
}

// The zero offsets reach every layer's channel of the name as the two
// list flags of its description: the name's, then the global one.
TEST_F(ChannelsModelTest, ZeroOffsetsReachTheChannelsOfTheName)
{
    ChannelsModel model(&context, &palette);
    const lumo::LayerPtr first = open(engineLog("pressure:bar"), "a.qlo");
    const lumo::LayerPtr second = open(engineLog("pressure:bar"), "b.qlo");
    const auto flags = [&](lumo::Layer& layer, const char* name) {
        const std::uint32_t word =
            layer.logFile()->channelByName(korr::String(name))->description()->flags;
        return std::pair{(word & lumo::LogChannelInfoFields::kListFlagFirst) != 0,
                         (word & lumo::LogChannelInfoFields::kListFlagSecond) != 0};
    };
    EXPECT_EQ(flags(*first, "Boost"), std::pair(true, true));
    model.setZeroOffset(korr::String("Boost"), false);
    for (lumo::Layer* layer : {first.get(), second.get()}) {
        EXPECT_EQ(flags(*layer, "Boost"), std::pair(false, true));
        EXPECT_EQ(flags(*layer, "RPM"), std::pair(true, true));
    }
    model.setGlobalZeroOffset(false);
    EXPECT_EQ(flags(*second, "RPM"), std::pair(true, false));
    EXPECT_EQ(flags(*second, "Boost"), std::pair(false, false));
    // A log opened later takes them at the rebuild.
    const lumo::LayerPtr third = open(engineLog("pressure:bar"), "c.qlo");
    EXPECT_EQ(flags(*third, "Boost"), std::pair(false, false));
}

TEST_F(ChannelsModelTest, TheDataRangeIsRoundedOnceTheStatisticsCome)
{
    ChannelsModel model(&context, &palette);
    open(engineLog("pressure:bar"), "a.qlo");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return model.settings(korr::String("Boost")).data.maximum.value == 50.0; }));
    const lumo::ChannelSettings& boost = model.settings(korr::String("Boost"));
    EXPECT_DOUBLE_EQ(boost.data.minimum.value, 0.0);
    EXPECT_DOUBLE_EQ(boost.data.maximum.value, 50.0);
    EXPECT_DOUBLE_EQ(boost.effectiveView.maximum.value, 50.0);

    lumo::ChannelLimits fixed;
    fixed.minimum = {true, -1.0, lumo::ViewRangeMode::Fixed};
    fixed.maximum = {true, 99.0, lumo::ViewRangeMode::Fixed};
    int settingsChanges = 0;
    model.settingsChanged.connect([&] { ++settingsChanges; });
    model.setViewRange(korr::String("Boost"), fixed);
    model.setViewRange(korr::String("Boost"), fixed);
    EXPECT_EQ(settingsChanges, 1);
    EXPECT_DOUBLE_EQ(boost.effectiveView.minimum.value, -1.0);
    EXPECT_DOUBLE_EQ(boost.effectiveView.maximum.value, 99.0);
}

TEST_F(ChannelsModelTest, CursorTextsByLayer)
{
    ChannelsModel model(&context, &palette);
    const lumo::LayerPtr layer = open(engineLog("pressure:bar"), "a.qlo");
    EXPECT_EQ(model.cursorText(korr::String("Boost"), 0).toUtf8(), "-");
    EXPECT_TRUE(model.cursorText(korr::String("Boost"), 5).empty());

    lumo::LayerCursorData data;
    data.position = lumo::XPosition::fromTime(200 * kMs);
    data.values.push_back({korr::String("Boost"), {korr::TypedNumber::fromDouble(47.25), false}});
    layer->reportCursorData(data);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return model.cursorValue(korr::String("Boost"), 0) == 47.25; }));
    model.setDecimalPlaces(korr::String("Boost"), 1);
    EXPECT_EQ(model.cursorText(korr::String("Boost"), 0).toUtf8(), "47.2");
    EXPECT_EQ(model.cursorText(korr::String("Nothing"), 0).toUtf8(), "-");
}

TEST_F(ChannelsModelTest, InterpolationReachesTheChannelsOfTheName)
{
    ChannelsModel model(&context, &palette);
    const lumo::LayerPtr layer = open(engineLog("pressure:bar"), "a.qlo");
    std::vector<std::string> changed;
    model.interpolationChanged.connect(
        [&](const korr::String& name) { changed.push_back(name.toUtf8()); });
    model.setInterpolation(korr::String("Boost"), 1);
    model.setInterpolation(korr::String("Boost"), 1);
    EXPECT_EQ(changed, std::vector<std::string>{"Boost"});
    const lumo::LogChannelPtr boost = layer->logFile()->channelByName(korr::String("Boost"));
    ASSERT_TRUE(boost);
    EXPECT_EQ(boost->info()->interpolation, lumo::LCInterpolation::Linear);
}

} // namespace channelsmodeltest
