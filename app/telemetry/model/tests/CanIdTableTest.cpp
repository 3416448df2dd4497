#include "app/telemetry/model/CanIdTable.h"

#include "app/telemetry/model/TelemetryErrors.h"
#include "app/telemetry/model/tests/TelemetryFixture.h"

#include <gtest/gtest.h>

using korr::CanIdAccessor;
using korr::CanIdTable;
using korr::test::TelemetryDefinition;

TEST(CanIdTable, AStandardIdentifierSitsInBits15To5)
{
    TelemetryDefinition d;
    vellora::Option* id = d.add("ctele1 id01", 0x2460);
    const CanIdTable table(d.vdf, 1, CanIdTable::Form::Telemetry);
    ASSERT_EQ(table.standardIds().size(), 2u) << "indexed by the number, 0 unused";
    EXPECT_EQ(CanIdTable::at(table.standardIds(), 0), nullptr);
    CanIdAccessor* accessor = CanIdTable::at(table.standardIds(), 1);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->id(), 0x123u);
    EXPECT_EQ(accessor->idMask(), 0x7FFu);
    EXPECT_TRUE(accessor->setId(0x7FF));
    EXPECT_EQ(TelemetryDefinition::raw(id), 0xFFE0u);
    EXPECT_TRUE(accessor->setId(0xFFFF)) << "bits past the identifier are dropped";
    EXPECT_EQ(TelemetryDefinition::raw(id), 0xFFE0u);
}

TEST(CanIdTable, BitRangesComposeAnExtendedIdentifier)
{
    TelemetryDefinition d;
    vellora::Option* high = d.add("ctele1 id01x b28-16", 0, 4);
    vellora::Option* low = d.add("CTELE1 ID01X B15-0", 0, 4);
    const CanIdTable table(d.vdf, 1, CanIdTable::Form::Telemetry);
    EXPECT_TRUE(table.standardIds().empty());
    CanIdAccessor* accessor = CanIdTable::at(table.extendedIds(), 1);
    ASSERT_NE(accessor, nullptr);
    ASSERT_EQ(accessor->parts().size(), 2u);
    EXPECT_EQ(accessor->idMask(), 0x1FFFFFFFu);
    accessor->setId(0x1ABCDEF1);
    EXPECT_EQ(TelemetryDefinition::raw(high), 0x1ABCu);
    EXPECT_EQ(TelemetryDefinition::raw(low), 0xDEF1u);
    EXPECT_EQ(accessor->id(), 0x1ABCDEF1u);
    EXPECT_EQ(accessor->idText(true, 16), korr::String("0x1ABCDEF1"));

    // Bits an option holds above its range belong to no identifier bit.
    TelemetryDefinition::set(low, 0x3DEF1);
    EXPECT_EQ(accessor->id(), 0x1ABCDEF1u);
}

TEST(CanIdTable, AMaskedOptionCarriesItsBitsWhereItsMaskSits)
{
    TelemetryDefinition d;
    vellora::Option* id = d.add("ctele1 id02 b10-3", 0, 2);
    id->setMask(0x0FF0);
    d.poke(id->address().address, 2, 0xF5A5);
    const CanIdTable table(d.vdf, 1, CanIdTable::Form::Telemetry);
    CanIdAccessor* accessor = CanIdTable::at(table.standardIds(), 2);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->id(), 0x5Au << 3);
    accessor->setId(0x33u << 3);
    EXPECT_EQ(d.calibration.peek(id->address().address, 2),
              (std::vector<std::uint8_t>{0x35, 0xF3}))
        << "only the masked bits change";
}

TEST(CanIdTable, InvalidBitRangesRaiseTheSetupError)
{
    for (const char* name : {"ctele1 id01x b32-0", "ctele1 id01 b3-5", "can1 rxid01 b40-1"}) {
        SCOPED_TRACE(name);
        TelemetryDefinition d;
        d.add(name, 0, 4);
        const auto form = name[0] == 'c' && name[1] == 't' ? CanIdTable::Form::Telemetry
                                                           : CanIdTable::Form::Receive;
        try {
            CanIdTable table(d.vdf, 1, form);
            ADD_FAILURE() << "no error";
        } catch (const korr::InvalidCTeleSetup& e) {
            EXPECT_NE(e.message().toStdString().find(name), std::string::npos) << e.message();
        }
    }
    TelemetryDefinition d;
    d.add("ctele1 id01x b31-31", 0, 4);
    EXPECT_NO_THROW(CanIdTable(d.vdf, 1, CanIdTable::Form::Telemetry)) << "bit 31 is the limit";
}

TEST(CanIdTable, TheReceiveFormSortsByMarkers)
{
    TelemetryDefinition d;
    d.add("can2 rxid03");
    d.add("can2 rxidm03");
    d.add("can2 rxid03x b28-0", 0, 4);
    d.add("can2 rxidm03x b28-0", 0, 4);
    d.add("can2 rxid04 ext", 1, 1);
    d.add("ctele2 id05");
    const CanIdTable table(d.vdf, 2, CanIdTable::Form::Receive);
    EXPECT_EQ(table.standardIds().size(), 4u) << "the flag of message 4 is not a part";
    EXPECT_NE(CanIdTable::at(table.standardIds(), 3), nullptr);
    EXPECT_NE(CanIdTable::at(table.idMasks(), 3), nullptr);
    EXPECT_NE(CanIdTable::at(table.extendedIds(), 3), nullptr);
    EXPECT_NE(CanIdTable::at(table.extendedIdMasks(), 3), nullptr);
    const CanIdTable telemetry(d.vdf, 2, CanIdTable::Form::Telemetry);
    EXPECT_EQ(telemetry.standardIds().size(), 6u);
    EXPECT_TRUE(telemetry.idMasks().empty());
}

TEST(CanIdText, HexadecimalIsPaddedByKind)
{
    struct Case
    {
        std::uint32_t value;
        bool extended;
        int base;
        const char* text;
    };
    const Case cases[] = {
        {0x1F, true, 16, "0x0000001F"}, {0x12, false, 16, "0x012"}, {0xabc, false, 16, "0xABC"},
        {0x1FFFFFFF, false, 16, "0x1FFFFFFF"}, {291, false, 10, "291"}, {5, true, 2, "101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::canIdText(c.value, c.extended, c.base), korr::String(c.text)) << c.text;
}

TEST(CanIdAccessor, SetIdFromTextWritesOnlyANumber)
{
    struct Case
    {
        const char* text;
        int base;
        bool ok;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"0x123", 16, true, 0x123}, {"7ff", 16, true, 0x7FF}, {"291", 10, true, 291},
        {"zz", 16, false, 0},       {"", 10, false, 0},       {"-1", 10, false, 0},
        {"12 ", 10, false, 0},      {"0x", 16, false, 0},     {"4294967296", 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TelemetryDefinition d;
        vellora::Option* id = d.add("ctele1 id01", 0x0020);
        const CanIdTable table(d.vdf, 1, CanIdTable::Form::Telemetry);
        CanIdAccessor* accessor = CanIdTable::at(table.standardIds(), 1);
        const std::uint32_t changes = d.calibration.changeCount();
        EXPECT_EQ(accessor->setIdFromText(korr::String(c.text), c.base), c.ok);
        if (c.ok) {
            EXPECT_EQ(accessor->id(), c.id);
        } else {
            EXPECT_EQ(d.calibration.changeCount(), changes);
            EXPECT_EQ(TelemetryDefinition::raw(id), 0x20u);
        }
    }
}
