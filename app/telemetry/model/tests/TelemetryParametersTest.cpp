#include "app/telemetry/model/TelemetryParameters.h"

#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TeleDetails.h"
#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using korr::SerialTeleChannel;
using korr::TelemetryParameterBuilder;
using korr::TelemetrySlotGroup;
using korr::test::TelemetryDefinition;
using vellora::EndianMode;
using vellora::Var;

namespace {

struct Stream
{
    explicit Stream(EndianMode mode, std::vector<std::uint64_t> codes)
    {
        d.vdf.setEndianMode(mode);
        // Written through the option, in the definition's byte order.
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const korr::String name = korr::String("tele1 data%1").arg(unsigned(i + 1), 2, 10, '0');
            TelemetryDefinition::set(d.add(name.toUtf8().c_str()), codes[i]);
        }
    }
    TelemetryParameterBuilder build()
    {
        channel = std::make_unique<SerialTeleChannel>(1, d.vdf);
        TelemetryParameterBuilder builder(*channel, d.vdf.endianMode() == EndianMode::LittleEndian,
                                          channel->slotCount());
        builder.build();
        return builder;
    }
    TelemetryDefinition d;
    std::unique_ptr<SerialTeleChannel> channel;
};

double decode(const korr::sdlm::ParamSetup& p, std::uint64_t raw)
{
    return p.scaling.evaluate(Var::ofDouble(double(raw))).toDouble();
}

} // namespace

TEST(TelemetryParameterBuilder, SlotGroupsFollowTheObjectsTheStreamCarries)
{
    struct Case
    {
        const char* what;
        EndianMode mode;
        std::vector<std::uint64_t> codes;
        // Width and first slot of each group.
        std::vector<std::pair<unsigned, unsigned>> groups;
    };
    const Case cases[] = {
        {"a word in memory order", EndianMode::BigEndian, {0x0120, 0x0121}, {{2, 0}}},
        {"its high byte alone", EndianMode::BigEndian, {0x0120}, {{1, 0}}},
        {"four bytes of a long", EndianMode::BigEndian, {0x0200, 0x0201, 0x0202, 0x0203}, {{4, 0}}},
        {"four bytes, little-endian",
         EndianMode::LittleEndian,
         {0x0200, 0x0201, 0x0202, 0x0203},
         {{4, 0}}},
        {"a fifth byte stays apart",
         EndianMode::BigEndian,
         {0x0200, 0x0201, 0x0202, 0x0203, 0x0204},
         {{4, 0}, {1, 4}}},
        {"two longs span eight bytes",
         EndianMode::BigEndian,
         {0x0200, 0x0201, 0x0202, 0x0203, 0x0204, 0x0205, 0x0206, 0x0207},
         {{8, 0}}},
        {"a zero slot is dropped", EndianMode::BigEndian, {0x0120, 0x0000}, {{1, 0}}},
        {"a fixed byte never merges", EndianMode::BigEndian, {0x7F21, 0x0122}, {{1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.mode, c.codes);
        s.d.parameter("RPM", 0x0120, 2);
        s.d.parameter("Odo", 0x0200, 4);
        s.d.parameter("Trip", 0x0204, 4);
        const TelemetryParameterBuilder b = s.build();
        ASSERT_EQ(b.groups().size(), c.groups.size());
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            EXPECT_EQ(b.groups()[g].width, c.groups[g].first) << "group " << g;
            EXPECT_EQ(b.groups()[g].firstSlot, c.groups[g].second) << "group " << g;
            EXPECT_EQ(b.groups()[g].code.size(), b.groups()[g].width) << "group " << g;
        }
        EXPECT_EQ(b.perSlot().size(), c.codes.size());
        for (const TelemetrySlotGroup& entry : b.perSlot())
            EXPECT_EQ(entry.descriptions.size(), 1u) << "one per slot";
    }
}

TEST(TelemetryParameterBuilder, DescriptionsPlaceTheObjectsBits)
{
    // A word sent whole: shift 0, position 0, its own scaling.
    {
        Stream s(EndianMode::BigEndian, {0x0120, 0x0121});
        vellora::Parameter* rpm = s.d.parameter("RPM", 0x0120, 2);
        rpm->setFactor(0.5);
        rpm->setOffsetValue(-40);
        const auto b = s.build();
        ASSERT_EQ(b.groups().size(), 1u);
        const korr::sdlm::ParamSetup& p = b.groups()[0].descriptions.at(0);
        EXPECT_EQ(p.name, korr::String("RPM"));
        EXPECT_EQ(p.bitOffset, 0);
        EXPECT_FALSE(p.bigEndian);
        EXPECT_DOUBLE_EQ(decode(p, 0x1234), 0.5 * 0x1234 - 40);
        EXPECT_EQ(p.comCode, vellora::EcuComCode(0x0120, 2));
        EXPECT_EQ(p.objectComCode, vellora::EcuComCode(0x0120, 2));
        EXPECT_EQ(p.object, rpm);
    }
    // Its high byte alone: shift 8, the mask shifted down, raw times 256.
    {
        Stream s(EndianMode::BigEndian, {0x0120});
        vellora::Parameter* rpm = s.d.parameter("RPM", 0x0120, 2);
        rpm->setFactor(0.5);
        rpm->setOffsetValue(-40);
        rpm->setMask(0x3F00);
        const auto b = s.build();
        const korr::sdlm::ParamSetup& p = b.groups().at(0).descriptions.at(0);
        EXPECT_EQ(p.bitmask, 0x3Fu);
        EXPECT_EQ(p.bitOffset, -8);
        EXPECT_DOUBLE_EQ(decode(p, 0x12), 0.5 * 0x1200 - 40);
        EXPECT_EQ(p.comCode, vellora::EcuComCode(0x0120, 1));
    }
    // Eight bytes of two longs: the first long is the upper half, its
    // position 4 counting bytes, so 32 bits up.
    {
        Stream s(EndianMode::BigEndian,
                 {0x0200, 0x0201, 0x0202, 0x0203, 0x0204, 0x0205, 0x0206, 0x0207});
        vellora::Parameter* odo = s.d.parameter("Odo", 0x0200, 4);
        odo->setMask(0xFFFF0000);
        s.d.parameter("Trip", 0x0204, 4);
        const auto b = s.build();
        ASSERT_EQ(b.groups().size(), 1u);
        const auto& descriptions = b.groups()[0].descriptions;
        ASSERT_EQ(descriptions.size(), 2u);
        EXPECT_EQ(descriptions[0].name, korr::String("Odo"));
        EXPECT_EQ(descriptions[0].bitOffset, 32);
        EXPECT_EQ(descriptions[0].bitmask, 0xFFFF000000000000u);
        EXPECT_DOUBLE_EQ(decode(descriptions[0], 0x0000000500000000u), 5.0);
        EXPECT_EQ(descriptions[1].name, korr::String("Trip"));
        EXPECT_EQ(descriptions[1].bitOffset, 0);
    }
}

TEST(TelemetryParameterBuilder, OverlappingObjectsEachGetADescription)
{
    Stream s(EndianMode::BigEndian, {0x0120, 0x0121, 0x0000});
    s.d.parameter("RPM", 0x0120, 2);
    s.d.parameter("RPM high", 0x0120, 1);
    const auto b = s.build();
    ASSERT_EQ(b.groups().size(), 1u);
    ASSERT_EQ(b.groups()[0].descriptions.size(), 2u);
    EXPECT_EQ(b.groups()[0].descriptions[0].name, korr::String("RPM"));
    EXPECT_EQ(b.groups()[0].descriptions[1].name, korr::String("RPM high"));
    ASSERT_EQ(b.perSlot().size(), 3u);
    EXPECT_EQ(b.perSlot()[0].descriptions.at(0).name, korr::String("RPM"));
    EXPECT_EQ(b.perSlot()[1].descriptions.at(0).name, korr::String("RPM"));
    EXPECT_TRUE(b.perSlot()[2].descriptions.at(0).isEmpty()) << "the zero slot keeps its entry";
}

TEST(TelemetryParameterBuilder, SlotsWithoutTypedObjectsGetPlaceholders)
{
    struct Case
    {
        std::uint64_t code;
        const char* name;
    };
    const Case cases[] = {{0x7F41, "Fixed 0x41"},
                          {0x7F00 + 0xFF, "Fixed 0xFF"},
                          {0x0500, "Channel 0x0500"},
                          {0x2501, "Channel 0x2501"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s(EndianMode::LittleEndian, {c.code});
        const auto b = s.build();
        ASSERT_EQ(b.groups().size(), 1u);
        const korr::sdlm::ParamSetup& p = b.groups()[0].descriptions.at(0);
        EXPECT_EQ(p.name, korr::String(c.name));
        EXPECT_TRUE(p.placeholder);
        EXPECT_EQ(b.perSlot()[0].descriptions.at(0).name, korr::String(c.name));
    }
    TelemetrySlotGroup wide;
    wide.fixed = true;
    wide.fixedValue = 0x1234;
    EXPECT_EQ(TelemetryParameterBuilder::placeholder(wide).name, korr::String("Fixed 0x1234"));
    wide.fixedValue = 0x123456;
    EXPECT_EQ(TelemetryParameterBuilder::placeholder(wide).name, korr::String("Fixed 0x00123456"));
}

TEST(TeleSlotExtractor, SizesNoCodeHoldsAreDomainErrors)
{
    vellora::EcuComCode code(0x100, 1);
    for (unsigned width : {5u, 6u, 7u, 9u}) {
        try {
            korr::setComCodeSize(code, width);
            ADD_FAILURE() << width;
        } catch (const std::domain_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid comcode size: " + std::to_string(width));
        }
    }
    korr::setComCodeSize(code, 8);
    EXPECT_EQ(code.size(), 8u);
    const korr::TeleSlotExtractor tooWide(1, 16, 2, 0, false, true, {0x100, 2, 0});
    try {
        tooWide.extract();
        ADD_FAILURE();
    } catch (const std::domain_error& e) {
        EXPECT_EQ(std::string(e.what()), "TeleSlotExtractor: Invalid cc size");
    }
    // A table far longer than the code: only the bytes in reach are mapped.
    const korr::TeleSlotExtraction x =
        korr::TeleSlotExtractor(2, 2, 4096, -100, true, true, {0x1000, 4096, 0}).extract();
    EXPECT_EQ(x.count, 2u);
    EXPECT_EQ(x.transmitted.address, 0x1000u + 100);
}

TEST(ParamSetup, ReadTakesValuesOnlyAtTheirWidth)
{
    Zephrin5::LegacySession session;
    ZP5_Item* root = session.currentItem();
    ZP5_appendItems(root, 107, 3);
    ZP5_Item* full = ZP5_getItem(root, 107, 0);
    ZP5_Item* odd = ZP5_getItem(root, 107, 1);
    ZP5_Item* rational = ZP5_getItem(root, 107, 2);
    const std::uint8_t three = 3;
    const std::uint16_t low = 0x00F0;
    const std::uint64_t mask = 0xF0F0;
    const std::uint32_t code = 0x01000120;
    ZP5_setUtf16(full, 1002, u"Speed");
    ZP5_setValue(full, 6100, &three, 1);
    ZP5_setValue(full, 1048, &low, 2);
    ZP5_setValue(full, 13500, &mask, 8);
    ZP5_setValue(full, 10030, &code, 4);
    ZP5_setValue(odd, 6100, &low, 2);
    ZP5_setValue(odd, 1048, &low, 2);
    ZP5_setValue(odd, 10030, &low, 2);
    ZP5_setValue(odd, 1008, &low, 2);
    const double c = 2.0;
    ZP5_setValue(rational, 1143, &c, 8);
    ZP5_setValue(rational, 12011, &three, 1);

    const auto p = korr::sdlm::ParamSetup::read(Zephrin5::Item(full));
    EXPECT_EQ(p.name, korr::String("Speed"));
    EXPECT_EQ(p.decimalPlaces, 3);
    EXPECT_EQ(p.bitmask, mask) << "13500 overrides 1048";
    EXPECT_EQ(p.comCode, vellora::EcuComCode(0x0120, 1));
    EXPECT_TRUE(p.realValued);
    const auto q = korr::sdlm::ParamSetup::read(Zephrin5::Item(odd));
    EXPECT_EQ(q.decimalPlaces, -1) << "255, automatic";
    EXPECT_EQ(q.bitmask, 0xF0u) << "1048 alone gives the low bits";
    EXPECT_TRUE(q.comCode.isEmpty());
    EXPECT_TRUE(q.realValued) << "a 2-byte 1008 counts as absent";
    const auto r = korr::sdlm::ParamSetup::read(Zephrin5::Item(rational));
    EXPECT_DOUBLE_EQ(r.scaling.c().toDouble(), 2.0) << "12011 marks the rational form";

    // A function table within the bound is read, a longer one left out.
    ZP5_appendItems(full, 108, korr::sdlm::ParamSetup::kMaxTableEntries);
    const auto bounded = korr::sdlm::ParamSetup::read(Zephrin5::Item(full));
    ASSERT_TRUE(bounded.functionTable);
    EXPECT_EQ(bounded.functionTable->size(), korr::sdlm::ParamSetup::kMaxTableEntries);
    ZP5_appendItems(full, 108, 1);
    EXPECT_FALSE(korr::sdlm::ParamSetup::read(Zephrin5::Item(full)).functionTable);
}

TEST(ParamSetup, ADescriptionWrittenReadsBackTheSame)
{
    Stream s(EndianMode::BigEndian, {0x0120, 0x0121});
    vellora::Parameter* rpm = s.d.parameter("RPM", 0x0120, 2);
    rpm->setFactor(0.25);
    rpm->setOffsetValue(10);
    rpm->setMask(0x0FFF);
    auto table = std::make_shared<vellora::FunctionTable>();
    table->append(Var(std::uint64_t(0), vellora::VarType::UInt16), Var::ofDouble(-1.0));
    table->append(Var(std::uint64_t(100), vellora::VarType::UInt16), Var::ofDouble(7.0));
    rpm->setFunctionTable(table);
    auto b = s.build();
    korr::sdlm::ParamSetup p = b.groups().at(0).descriptions.at(0);
    p.decimalPlaces = 2;
    p.scaling = vellora::RationalFunction(Var::ofDouble(1), Var::ofDouble(2), Var::ofDouble(3),
                                          Var::ofDouble(4));

    Zephrin5::LegacySession session;
    korr::writeDescription(session, 5, p);
    const Zephrin5::Item item(ZP5_getItem(session.currentItem(), 107, 0));
    EXPECT_EQ(item.valueUInt32(8000, 0), 0u) << "8000 is two bytes";
    std::uint16_t slot = 0;
    ASSERT_EQ(ZP5_getValue(item.handle(), 8000, &slot, 2), 2u);
    EXPECT_EQ(slot, 5);
    const auto r = korr::sdlm::ParamSetup::read(item);
    EXPECT_EQ(r.name, p.name);
    EXPECT_EQ(r.units, p.units);
    EXPECT_EQ(r.bitmask, p.bitmask);
    EXPECT_EQ(r.comCode, p.comCode);
    EXPECT_EQ(r.objectComCode, p.objectComCode);
    EXPECT_EQ(r.decimalPlaces, 2);
    EXPECT_EQ(r.bigEndian, p.bigEndian);
    EXPECT_EQ(r.isSigned, p.isSigned);
    EXPECT_DOUBLE_EQ(r.scaling.evaluate(Var::ofDouble(5)).toDouble(),
                     p.scaling.evaluate(Var::ofDouble(5)).toDouble());
    EXPECT_DOUBLE_EQ(r.minimum.toDouble(), p.minimum.toDouble());
    EXPECT_DOUBLE_EQ(r.maximum.toDouble(), p.maximum.toDouble());
    ASSERT_TRUE(r.functionTable);
    ASSERT_EQ(r.functionTable->size(), 2u);
    EXPECT_DOUBLE_EQ(r.functionTable->entries()[1].real.toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(r.functionTable->entries()[1].raw.toDouble(), 100.0);
}
