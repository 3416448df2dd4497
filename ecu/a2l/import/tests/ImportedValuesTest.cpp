// Imported objects as the user sees their values: the texts in the display
// formats of the description, the position of a value on an axis of fixed
// breakpoints, the pin names of an output-pin option the definition
// extension names, and a lookup table kept as store items.
#include "core/units/UnitSystem.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/tests/A2lImportTestSupport.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/pins/testsupport/PinTestFixture.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace imported_values_test {

struct Display
{
    a2limporttest::CollectingReporter reporter;
    std::shared_ptr<vellora::Vdf> vdf;
    std::unique_ptr<vellora::testing::ExtendedCalibration> cal;

    Display()
    {
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        options.units = korr::units::UnitSystem::createDefault();
        vdf = vellora::importA2lFile(
            korr::String::fromUtf8(korr::testing::dataPath("display.a2l").string()), options);
        if (vdf) {
            cal = std::make_unique<vellora::testing::ExtendedCalibration>(0x4000, 0x100, vdf.get());
            vdf->attachCalibration(cal.get());
        }
    }
    ~Display()
    {
        if (vdf)
            vdf->attachCalibration(nullptr);
    }

    vellora::ComType* object(const char* name)
    {
        vellora::VdfItem* item = vdf->findItem(name);
        return item ? item->asComType() : nullptr;
    }
    void poke(std::uint32_t address, const void* data, std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        std::memcpy(bytes.data(), data, size);
        cal->poke(address, bytes);
    }
};

// FORMAT of the object, else of its COMPU_METHOD, and the KORR format: each
// gives the object's texts and decimals, beside a unit's scalar too.
TEST(A2lImportedValues, ShownInTheirDisplayFormats)
{
    Display d;
    ASSERT_NE(d.vdf, nullptr);
    EXPECT_TRUE(d.reporter.messages.empty());
    const float rail = 12.3456f;
    const float boost = 1.456f;
    d.poke(0x4000, &rail, 4);
    d.cal->poke(0x4004, {0xD2, 0x04});
    d.cal->poke(0x4006, {0xD2, 0x04});
    d.cal->poke(0x4010, {0x52, 0x03});
    d.poke(0x4014, &boost, 4);
    d.cal->poke(0x4018, {0xFF, 0x00});
    struct Case
    {
        const char* name;
        const char* format;
        const char* text;
        int decimals;
    };
    const Case cases[] = {
        {"Rail.Pressure", "#####.999", "12.346", 3}, {"Engine.Speed", "#####", "1234", 0},
        {"Battery", "####.99", "1234.00", 2},        {"Idle.Target", "#####.9", "850.0", 1},
        {"Boost.Limit", "##.99", "1.46", 2},         {"Fan.Flags", "x", "0x00FF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vellora::ComType* o = d.object(c.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->displayFormat().toUtf8(), c.format);
        EXPECT_EQ(o->getText(0).toUtf8(), c.text);
        EXPECT_EQ(o->decimals(), c.decimals);
    }
    // The unit's scalar neither formats nor is floating point: the object's
    // own format stays.
    EXPECT_NE(d.object("Idle.Target")->scalingSource(), nullptr);
    // Typed in the format, read back.
    vellora::ComType* idle = d.object("Idle.Target");
    EXPECT_TRUE(idle->setText("900.0", 0));
    EXPECT_EQ(d.cal->peek(0x4010, 2), (std::vector<std::uint8_t>{0x84, 0x03}));
}

// Conversions that give fractions show them in their formats, also beside a
// unit that whole-numbered values share; a text typed in goes back to the
// nearest raw value, and whole-numbered values stay whole.
TEST(A2lImportedValues, FractionsOfTheirConversionsAreShownAndTypedBack)
{
    Display d;
    ASSERT_NE(d.vdf, nullptr);
    EXPECT_TRUE(d.reporter.messages.empty());
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> raw;
        const char* text;
        const char* typed;
        std::vector<std::uint8_t> typedRaw;
    };
    const auto floatBytes = [](float value) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    const Case cases[] = {
        // Factor 0.1: 1234 is 123.4; 123.46 is 1234.6, nearest 1235.
        {"Lambda.Target", {0xD2, 0x04}, "123.400", "123.46", {0xD3, 0x04}},
        // Offset -273.15: 300 is 26.85; -20.5 is 252.65, nearest 253.
        {"Coolant.Limit", {0x2C, 0x01}, "26.85", "-20.5", {0xFD, 0x00}},
        // Interpolated between 100 -> 50.5 and 200 -> 75.25.
        {"Pump.Duty", {0x64, 0x00}, "50.5", "75.25", {0xC8, 0x00}},
        // A floating-point value with a unit.
        {"Boost.Target", floatBytes(12.345f), "12.345", "7.25", floatBytes(7.25f)},
        // Factor 2 and no conversion beside it, in the same unit: whole.
        {"Boost.Step", {0x69, 0x02}, "1234", "1235", {0x6A, 0x02}},
        {"Boost.Trim", {0xFB}, "-5", "-6.4", {0xFA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vellora::ComType* o = d.object(c.name);
        ASSERT_NE(o, nullptr);
        const std::uint32_t address = o->baseAddress();
        d.cal->poke(address, c.raw);
        EXPECT_EQ(o->getText(0).toUtf8(), c.text);
        EXPECT_TRUE(o->setText(c.typed, 0));
        EXPECT_EQ(d.cal->peek(address, c.typedRaw.size()), c.typedRaw);
    }
    // The unit's scalar serves both kinds.
    EXPECT_EQ(d.object("Boost.Target")->scalingSource(), d.object("Boost.Step")->scalingSource());
    EXPECT_NE(d.object("Boost.Target")->scalingSource(), nullptr);
}

// The curve's fixed breakpoints 0, 10, ..., 40 place the engine speed.
TEST(A2lImportedValues, TheEngineSpeedOnTheFixedAxis)
{
    Display d;
    vellora::Table* curve = d.vdf->findTable("Idle.Curve");
    ASSERT_NE(curve, nullptr);
    vellora::Axis& axis = curve->xAxis();
    vellora::Parameter* speed = d.vdf->findParameter("Engine.Speed");
    ASSERT_EQ(axis.channel(), speed);
    struct Case
    {
        std::uint8_t raw;
        int index;
        double fraction;
    };
    for (const Case& c :
         {Case{12, 1, 0.2}, Case{0, 0, 0.0}, Case{38, 4, -0.2}, Case{200, 4, 0.25}}) {
        SCOPED_TRACE(int(c.raw));
        d.cal->poke(0x4004, {c.raw, 0});
        const std::optional<vellora::Axis::Position> at = axis.positionOf(speed->getReal(0));
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->index, c.index);
        EXPECT_NEAR(at->fraction, c.fraction, 1e-9);
    }
}

// The definition extension makes the imported option an output-pin selector:
// it shows and takes the pin names.
TEST(A2lImportedValues, AnOutputPinOptionShowsPinNames)
{
    Display d;
    vellora::Option* pin = d.vdf->findOption("Fan.Pin");
    ASSERT_NE(pin, nullptr);
    d.cal->extension = vellora::EcuDefExtension::create();
    ASSERT_TRUE(d.cal->extension->parseText("dash.korredx", "{out_pin_options: 'Fan.Pin'}"));
    ASSERT_TRUE(pin->isOutputPin());
    d.cal->poke(0x4030, {0xFB});
    EXPECT_EQ(pin->getText(0), "!O5 (Inverted)");
    EXPECT_TRUE(pin->setText("O12", 0));
    EXPECT_EQ(d.cal->peek(0x4030, 1)[0], 12);
    EXPECT_TRUE(pin->setText("-3", 0));
    EXPECT_EQ(pin->getText(0), "!O3 (Inverted)");
}

// The lookup table of a TAB_INTP conversion as store items: every point
// with the type of its raw value, read back the same.
TEST(A2lImportedValues, TheLookupTableAsStoreItems)
{
    Display d;
    vellora::ComType* duty = d.object("Pump.Duty");
    ASSERT_NE(duty, nullptr);
    ASSERT_NE(duty->functionTable(), nullptr);
    const vellora::FunctionTable& table = *duty->functionTable();
    ZP5_Session* session = ZP5_newSession();
    ZP5_addRefCount(session);
    {
        const Zephrin5::Item root(ZP5_getRoot(session));
        const Zephrin5::Item item = vellora::writeFunctionTableItem(root, "Pump.Duty", table);
        ASSERT_EQ(item.childCount(108), table.size());
        for (std::uint32_t i = 0; i < table.size(); ++i) {
            std::uint8_t type = 0;
            ZP5_getValue(ZP5_getItem(item.handle(), 108, i), 6056, &type, 1);
            EXPECT_EQ(type, vellora::storageTypeCode(table.entries()[i].raw.code(), false));
            EXPECT_NE(type, 255);
        }
        const vellora::FunctionTable back = vellora::readFunctionTableItem(item);
        ASSERT_EQ(back.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_TRUE(back.entries()[i].raw.isIdentical(table.entries()[i].raw)) << i;
            EXPECT_EQ(back.entries()[i].real.toDouble(), table.entries()[i].real.toDouble()) << i;
        }
    }
    ZP5_remRefCount(session);
}

} // namespace imported_values_test
