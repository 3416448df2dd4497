// The demo unit's serial telemetry channel, as the simulator's definition
// and base calibration hold it.
#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TelemetryParameters.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Looks in the working directory and its seven nearest parents, so the test can run from a build
// folder below the source tree. If nothing is found the test is marked as failed but goes on with
// an empty text: FAIL() returns without a value and cannot stand in a function that returns a
// string.
std::string demoSource()
{
    std::filesystem::path at = std::filesystem::current_path();
    for (int i = 0; i < 8; ++i, at = at.parent_path()) {
        const std::filesystem::path candidate = at / "resources" / "demo" / "demo-unit.json";
        if (std::filesystem::exists(candidate)) {
            std::ifstream in(candidate, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    ADD_FAILURE() << "resources/demo/demo-unit.json not found";
    return {};
}

struct Demo
{
    // The members depend on this order: the definition is built from the source, and the
    // calibration takes a pointer to the definition.
    txcore::DemoUnitSource source = txcore::readDemoUnitSource(demoSource());
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    vellora::test::MemoryCalibration cal{0x4000, 0x2100, vdf.get()};
    Demo()
    {
        vdf->attachCalibration(&cal);
        txcore::writeDemoBaseValues(source, cal);
    }
    // Members are destroyed in reverse order, the calibration before the definition, so the
    // definition has to let go of its pointer first.
    ~Demo() { vdf->attachCalibration(nullptr); }
    std::vector<std::uint64_t> slots(const korr::SerialTeleChannel& channel) const
    {
        std::vector<std::uint64_t> raws;
        for (unsigned i = 0; i < channel.slotCount(); ++i)
            raws.push_back(channel.slotRawValue(i).payload());
        return raws;
    }
};

} // namespace

TEST(DemoSerialTelemetry, ChannelOneSendsTheLiveChannelsAfterAFixedByte)
{
    Demo demo;
    EXPECT_TRUE(korr::HasSerialTelemetry(&demo.cal));
    korr::SerialTeleChannelList list;
    list.rebuild(&demo.cal);
    ASSERT_EQ(list.count(), 1u);
    const korr::SerialTeleChannel& channel = *list.channelAt(0);
    EXPECT_EQ(channel.slotCount(), 13u);
    EXPECT_EQ(channel.byteCount(), 13u);
    std::uint8_t fixed = 0;
    // The return value tells whether slot 0 holds a constant; the constant itself comes out
    // through the second argument.
    EXPECT_TRUE(channel.fixedByte(0, fixed));
    EXPECT_EQ(fixed, 0x5A);
    ASSERT_TRUE(channel.referencedObject(1));
    EXPECT_EQ(channel.referencedObject(1)->name(), korr::String("Engine Speed"));
    EXPECT_EQ(channel.slotComCode(2), vellora::EcuComCode(0x6001, 1));
    ASSERT_TRUE(channel.baudOption());
    EXPECT_EQ(channel.baudOption()->valueText({}), korr::String("19200"));

    korr::TelemetryParameterBuilder builder(channel, true, channel.byteCount());
    builder.build();
    // The first four words lie end to end over eight bytes: one group, each
    // word 16 bits further up; lambda and the battery voltage follow apart.
    ASSERT_EQ(builder.groups().size(), 4u);
    EXPECT_TRUE(builder.groups()[0].fixed);
    const auto& eight = builder.groups()[1];
    EXPECT_EQ(eight.width, 8u);
    ASSERT_EQ(eight.descriptions.size(), 4u);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(eight.descriptions[w].bitOffset, 16 * w) << w;
    // One fixed byte, eight and two make 11 of the channel's 13 bytes, which leaves two for the
    // battery voltage in the last group.
    EXPECT_EQ(builder.groups()[2].width, 2u);
    EXPECT_EQ(builder.groups()[3].descriptions.at(0).name, korr::String("Battery Voltage"));
    EXPECT_EQ(builder.groups()[1].descriptions[0].name, korr::String("Engine Speed"));
}

TEST(DemoSerialTelemetry, TheChannelExportedAndImportedGivesTheSameSlots)
{
    Demo source;
    korr::SerialTeleChannel exported(1, *source.vdf);
    const korr::testing::TempDir dir;
    const korr::String path((dir / "demo.sts").string());
    exported.exportSetup(path);

    Demo fresh;
    korr::SerialTeleChannel channel(1, *fresh.vdf);
    // Both units come from the same source and would agree without any import, so the slots and
    // the header are cleared first.
    for (unsigned i = 0; i < channel.slotCount(); ++i)
        channel.slotObject(i)->writeRaw(
            vellora::Var(std::uint64_t(0), channel.slotObject(i)->rawType()), {}, 2);
    channel.headerOption()->writeRaw(vellora::Var::ofUInt32(0), {}, 2);
    // The count follows the current slot values: once they are all 0, the same channel object goes
    // from 13 bytes to 0 without being rebuilt.
    ASSERT_EQ(channel.byteCount(), 0u);
    std::vector<korr::String> missing;
    channel.importSetup(path, missing, *fresh.vdf);
    EXPECT_TRUE(missing.empty());
    // Raw values can be compared directly because both definitions are built from the same source,
    // so a parameter found by name has the same address in each.
    EXPECT_EQ(fresh.slots(channel), source.slots(exported));
    EXPECT_EQ(channel.headerOption()->valueText({}), korr::String("165"));
    EXPECT_EQ(channel.byteCount(), 13u);
}
