#include "analysis/logs/StfSettings.h"

#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "analysis/logs/testsupport/StfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>

namespace lumo::stf {
namespace {

// A store of the logger type with sources and outputs loaded as the file
// object loads them.
struct Loaded
{
    explicit Loaded(test::StfBuilder& builder)
    {
        lists.session = builder.session().handle();
        lists.loggerRoot = builder.loggerRoot().item();
        lists.loggerType = builder.loggerType();
        loadSources(lists);
        loadSensors(lists);
        loadOutputs(lists);
        context.lists = &lists;
    }
    ChannelLists lists;
    SettingsContext context;
};

TEST(StfSettings, PackedFlagsReadAsTheBitsSay)
{
    test::StfBuilder builder(3);
    builder.loggerRoot().set<std::uint8_t>(VID_SETTINGS_FLAGS, 0x85);
    Loaded loaded(builder);
    RecordingSettings settings;
    settings.member6009 = 7;
    readSettings(loaded.context, settings);
    EXPECT_EQ(settings.member6008, 1);
    EXPECT_EQ(settings.member6063, 0);
    EXPECT_TRUE(settings.recordingEnable);
    EXPECT_FALSE(settings.secondEnable);
    EXPECT_FALSE(settings.furtherFlag);
    EXPECT_EQ(settings.member6009, 0);
    EXPECT_EQ(settings.words10026[0], 1408);
    EXPECT_EQ(settings.words10026[1], 1408);

    ASSERT_TRUE(writeSettings(loaded.context, settings));
    EXPECT_EQ(valueOr<std::uint8_t>(loaded.lists.loggerRoot, VID_SETTINGS_FLAGS, 0), 0x85);
}

TEST(StfSettings, PackedRateCodeFieldsGoToEverySourceOfTheKind)
{
    test::StfBuilder builder(3);
    builder.source(korr::String("A"))
        .set<std::uint16_t>(VID_SOURCE_KIND, 4)
        .rateCode(((3u << 11) | (6u << 4)) >> 5);
    builder.source(korr::String("B")).set<std::uint16_t>(VID_SOURCE_KIND, 4).rateCode(1);
    Loaded loaded(builder);
    RecordingSettings settings;
    readSettings(loaded.context, settings);
    EXPECT_EQ(settings.member6003, 3);
    EXPECT_EQ(settings.member6026, 6);
    settings.member6003 = 1;
    ASSERT_TRUE(writeSettings(loaded.context, settings));
    for (const auto& source : loaded.lists.sources) {
        const auto stored =
            optionalValue<std::uint16_t>(source->item(loaded.lists.session), VID_RATE_CODE_SHORT);
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored >> 11) & 0x1F, 1u);
        EXPECT_EQ((*stored >> 4) & 0x7F, 6u);
    }
}

TEST(StfSettings, SeparateValuesRoundTrip)
{
    test::StfBuilder builder(25);
    builder.loggerRoot().set<std::uint32_t>(VID_SETTINGS_10054, 0x1234);
    Loaded loaded(builder);
    RecordingSettings settings;
    readSettings(loaded.context, settings);
    EXPECT_EQ(settings.member8033, 5000);
    EXPECT_EQ(settings.member10054A, 0x34);
    EXPECT_EQ(settings.member10054B, 0x12);
    ASSERT_EQ(settings.triggerSets.size(), 2u);
    EXPECT_FALSE(settings.triggerSets[0].present);

    settings.member8033 = 77;
    settings.triggerSets[0].present = true;
    settings.triggerSets[0].mode = 1;
    settings.triggerSets[0].start.comparison = 3;
    settings.triggerSets[0].start.threshold = 12.5;
    ASSERT_TRUE(writeSettings(loaded.context, settings));
    EXPECT_EQ(loaded.lists.loggerRoot.childCount(TID_TRIGGER_SET), 1u);
    EXPECT_EQ(loaded.lists.loggerRoot.childCount(TID_CONDITION), 0u);

    RecordingSettings back;
    readSettings(loaded.context, back);
    EXPECT_EQ(back.member8033, 77);
    EXPECT_TRUE(back.triggerSets[0].present);
    EXPECT_EQ(back.triggerSets[0].mode, 1);
    EXPECT_EQ(back.triggerSets[0].start.comparison, 3);
    EXPECT_EQ(back.triggerSets[0].start.threshold, 12.5);
    EXPECT_FALSE(back.triggerSets[1].present);
}

TEST(StfSettings, CombinedModeByteOfType28)
{
    test::StfBuilder builder(28);
    builder.source(korr::String("Speed"));
    Loaded loaded(builder);
    ASSERT_FALSE(loaded.lists.sources.empty());
    korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo);
    sensor->setLaneCode(9);
    loaded.lists.sources[0]->description()->setSensor(sensor);
    auto channel = ChannelPtr(loaded.lists.sources[0].get());
    RecordingSettings settings;
    readSettings(loaded.context, settings);
    settings.triggerSets[0].present = true;
    settings.triggerSets[0].mode = 2;
    settings.triggerSets[0].start.comparison = 2;
    settings.triggerSets[0].start.channel = channel;
    settings.triggerSets[0].start.threshold = 1;
    ASSERT_TRUE(writeSettings(loaded.context, settings));
    const Zephrin5::Item set = attachedChild(loaded.lists.loggerRoot, TID_TRIGGER_SET);
    // 4 for mode 2, 1 for comparison kind 2 on the start condition, 16 for
    // a start channel whose sensor reads the byte from bit 8.
    EXPECT_EQ(valueOr<std::uint8_t>(set, VID_TRIGGER_MODE, 0), 21);
    EXPECT_EQ(valueOr<std::uint8_t>(attachedChild(set, TID_TRIGGER), VID_TRIGGER_MODE, 0), 2);
}

TEST(StfSettings, BeaconConditionStores255AndReadsTheBeacon)
{
    test::StfBuilder builder(28);
    builder.source(korr::String("Beacon"));
    Loaded loaded(builder);
    loaded.context.beacon = ChannelPtr(loaded.lists.sources[0].get());
    RecordingSettings settings;
    settings.standalone.channel = loaded.context.beacon;
    settings.standalone.threshold = 2;
    ASSERT_TRUE(writeSettings(loaded.context, settings));
    const Zephrin5::Item item = attachedChild(loaded.lists.loggerRoot, TID_CONDITION);
    EXPECT_EQ(valueOr<std::uint8_t>(item, VID_CHANNEL_NUMBER, 0), 255);
    RecordingSettings back;
    readSettings(loaded.context, back);
    EXPECT_EQ(back.standalone.channel.get(), loaded.context.beacon.get());
}

// A condition written first on a channel, then without one or on the beacon
// (which has no item), must not read back as the first channel through the
// reference left behind.
TEST(StfSettings, AConditionMovedOffAChannelLosesItsReference)
{
    test::StfBuilder builder(28);
    builder.source(korr::String("Speed"));
    Loaded loaded(builder);
    ASSERT_EQ(loaded.lists.sources.size(), 1u);
    const ChannelPtr speed(loaded.lists.sources[0].get());
    const ChannelPtr beacon(new Source());
    beacon->description()->name = korr::String("RQ2 BEACON");
    loaded.context.beacon = beacon;

    const struct
    {
        const char* name;
        ChannelPtr next;
        const Channel* readBack;
    } cases[] = {{"no channel", nullptr, nullptr}, {"the beacon", beacon, beacon.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSettings settings;
        settings.standalone.channel = speed;
        settings.standalone.threshold = 1;
        ASSERT_TRUE(writeSettings(loaded.context, settings));
        const Zephrin5::Item item = attachedChild(loaded.lists.loggerRoot, TID_CONDITION);
        ASSERT_NE(ZP5_getReference(item.handle(), REF_SOURCE), nullptr);

        settings.standalone.channel = c.next;
        ASSERT_TRUE(writeSettings(loaded.context, settings));
        EXPECT_EQ(ZP5_getReference(item.handle(), REF_SOURCE), nullptr);
        RecordingSettings back;
        readSettings(loaded.context, back);
        EXPECT_EQ(back.standalone.channel.get(), c.readBack);
    }
}

TEST(StfSettings, ANewRecordHoldsTheLoggersDefaults)
{
    const RecordingSettings fresh;
    EXPECT_FALSE(fresh.recordingEnable);
    EXPECT_EQ(fresh.member10011, 9600u);
    EXPECT_EQ(fresh.member6026, 11);
    EXPECT_EQ(fresh.rateCode, 0u);
    EXPECT_EQ(fresh.member8033, 5000);
    EXPECT_EQ(fresh.words10026, (std::array<std::uint16_t, 2>{1408, 1408}));
    EXPECT_TRUE(fresh.triggerSets.empty());
    for (const LoggerBusRecord& bus : fresh.buses)
        for (const LoggerBusRecord::Half& half : bus.halves)
            EXPECT_EQ(std::tie(half.flag, half.port.byte, half.port.first, half.port.second,
                               half.port.shared),
                      std::make_tuple(0, 0, 0u, 0u, nullptr));
    EXPECT_TRUE(fresh.busList.empty());
    EXPECT_EQ(fresh.sharedSettings, nullptr);

    // Copies share the shared parts; a move takes the bus list.
    LoggerSettingsRecord record;
    record.sharedSettings = std::make_shared<int>(5);
    record.buses[1].halves[0].port.shared = std::make_shared<int>(6);
    record.busList.resize(3);
    const LoggerSettingsRecord copy = record;
    EXPECT_EQ(copy.sharedSettings, record.sharedSettings);
    EXPECT_EQ(copy.buses[1].halves[0].port.shared, record.buses[1].halves[0].port.shared);
    EXPECT_EQ(copy.busList.size(), 3u);
    const LoggerSettingsRecord moved = std::move(record);
    EXPECT_EQ(moved.busList.size(), 3u);
    EXPECT_TRUE(record.busList.empty()); // NOLINT(bugprone-use-after-move)

    // A store without the values reads them as 0, whatever a new record holds.
    for (const std::uint16_t type : {25, 3}) {
        SCOPED_TRACE(type);
        test::StfBuilder builder(type);
        Loaded loaded(builder);
        RecordingSettings settings;
        readSettings(loaded.context, settings);
        EXPECT_EQ(settings.member6026, 0);
        if (type == 25)
            EXPECT_EQ(settings.member10011, 0u);
    }
}

TEST(StfSettings, OtherLoggerTypesKeepAnEmptyRecord)
{
    test::StfBuilder builder(6);
    builder.loggerRoot().set<std::uint8_t>(VID_RECORDING_ENABLE, 1);
    Loaded loaded(builder);
    RecordingSettings settings;
    settings.recordingEnable = true;
    readSettings(loaded.context, settings);
    EXPECT_FALSE(settings.recordingEnable);
    EXPECT_TRUE(settings.triggerSets.empty());
}

} // namespace
} // namespace lumo::stf

namespace lumo {
namespace {

TEST(LoggerSetupStu, BuildsFromABoundStore)
{
    LoggerSetupStu setup;
    EXPECT_TRUE(setup.isEmpty());
    test::StfBuilder builder(25);
    CanTransmitSetup can;
    can.enabled = true;
    can.channel(4);
    ASSERT_TRUE(can.write(builder.loggerRoot().item()));
    ASSERT_TRUE(setup.bind(builder.session()));
    EXPECT_FALSE(setup.isEmpty());
    EXPECT_EQ(setup.loggerType(), 25);
    ASSERT_EQ(setup.canTransmit().channels().size(), 1u);
    EXPECT_EQ(setup.canTransmit().channels().begin()->second->number, 4);
    // A copy: the bound store changing leaves the setup as it was.
    builder.loggerRoot().item().deleteChildren(stf::TID_CAN_TX);
    EXPECT_EQ(setup.loggerRoot().childCount(stf::TID_CAN_TX), 1u);
}

} // namespace
} // namespace lumo
