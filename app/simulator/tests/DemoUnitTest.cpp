// The demo unit: its committed source reads and builds a definition whose
// objects show the source's values, the reader refuses bad sources with a
// message naming the item, the engine model moves the live channels and
// answers the fuel map, and the simulator set up with the unit runs the
// model on its host-read path, leaving the channels held by hand alone.
#include "app/simulator/DemoUnit.h"
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "app/simulator/tests/EcuSimulationTestAccess.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace demounittest {

using namespace txcore;
using vellora::VdfObjectId;

// The committed source, found by walking up from the test's folder.
std::string committedSource()
{
    // Tries the current folder first and then up to seven parents, so the test runs from a build
    // folder nested in the source tree. At the file system's root parent_path() returns the root
    // itself, so the remaining passes only repeat the same lookup.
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
    // The fatal ASSERT macros need a function that returns void, so this records the failure and
    // returns an empty text for the caller to go on with.
    ADD_FAILURE() << "resources/demo/demo-unit.json not found";
    return {};
}

const DemoUnitSource& source()
{
    // Read once, on the first call, and then shared by the tests as a constant. If the read
    // throws, the static stays uninitialised and the next call reads the source again.
    static const DemoUnitSource s = readDemoUnitSource(committedSource());
    return s;
}

vellora::EcuObject* object(vellora::Vdf& vdf, VdfObjectId kind, const char* name)
{
    // The result has the base type. Callers static_cast it to the class that belongs to the kind
    // they asked for, so kind and cast must be changed together.
    return vdf.findObject(kind, korr::String(name));
}

// A definition with the base values written into a memory calibration. The member order matters:
// cal takes vdf.get() in its initialiser, so vdf must be declared first.
struct DemoDefinition
{
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source());
    vellora::test::MemoryCalibration cal{0x4000, 0x2100, vdf.get()};
    DemoDefinition()
    {
        vdf->attachCalibration(&cal);
        writeDemoBaseValues(source(), cal);
    }
    // The definition holds a plain pointer to cal and is shared, so it could outlive this fixture.
    // The destructor's body runs before the members are destroyed, so the pointer is cleared while
    // cal still exists.
    ~DemoDefinition() { vdf->attachCalibration(nullptr); }
    double real(VdfObjectId kind, const char* name, int element = 0)
    {
        vellora::EcuObject* o = object(*vdf, kind, name);
        EXPECT_NE(o, nullptr) << name;
        // A missing object gives NaN, which fails every EXPECT_NEAR made with it, because a
        // comparison with NaN is false. The test then reports the name and goes on instead of
        // crashing.
        return o ? o->getReal(element, &cal).toDouble() : std::nan("");
    }
};

TEST(DemoUnit, TheCommittedSourceHoldsWhatTheDemoNeeds)
{
    // Lookups that are dereferenced afterwards are checked with ASSERT_NE, so a renamed item ends
    // the test with a message rather than a null access. The names are the ones the other tests
    // use as well.
    const DemoUnitSource& s = source();
    EXPECT_EQ(s.name, "DEMO16");
    const DemoMapSpec* fuel = s.map("Fuel Map");
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->values.size(), 256u);
    ASSERT_NE(s.map("Ignition Map"), nullptr);
    EXPECT_EQ(s.map("Ignition Map")->values.size(), 256u);
    ASSERT_NE(s.table("Warm-up Enrichment"), nullptr);
    EXPECT_EQ(s.table("Warm-up Enrichment")->values.size(), 12u);
    for (const char* name : {"Engine Speed", "Manifold Pressure", "Throttle", "Coolant Temp",
                             "Air Temp", "Lambda", "Battery Voltage", "Injector Duty"}) {
        const DemoValueSpec* channel = s.channel(name);
        ASSERT_NE(channel, nullptr) << name;
        EXPECT_FALSE(channel->units.empty()) << name;
    }
    EXPECT_EQ(s.scalars.size(), 3u);
    EXPECT_EQ(s.switches.size(), 1u);
    EXPECT_EQ(s.enumerations.size(), 1u);
    // Engine speed across, load up.
    EXPECT_EQ(fuel->axes, (std::vector<std::string>{"speed", "load"}));
    // A smooth surface: every cell positive, rising with load at every
    // engine speed, no step between neighbours larger than a fifth of the
    // cell. Site (x, y) is element x * 16 + y.
    const auto at = [&](std::size_t x, std::size_t y) { return fuel->values[x * 16 + y]; };
    // Values are stored one engine speed after another, each with its 16 loads. Site (3, 1) is
    // therefore element 3 * 16 + 1 = 49, although the source text lists its rows by load.
    for (std::size_t x = 0; x < 16; ++x)
        for (std::size_t y = 0; y < 16; ++y) {
            EXPECT_GT(at(x, y), 0.5);
            // Equal neighbours pass here: fuel may stay level as load rises but may not fall. The
            // first load has no lower neighbour to compare with.
            if (y > 0)
                EXPECT_GE(at(x, y), at(x, y - 1));
            // The limit is relative to the cell itself and is taken along engine speed. At the
            // cell holding 3.22, the neighbour one speed lower must differ by less than 0.644.
            if (x > 0)
                EXPECT_LT(std::abs(at(x, y) - at(x - 1, y)), 0.2 * at(x, y));
        }
    // The source's second row (30 kPa), fourth column (2,000 rpm).
    EXPECT_DOUBLE_EQ(at(3, 1), 3.22);
}

TEST(DemoUnit, TheDefinitionShowsTheSourcesValuesThroughItsObjects)
{
    // The numbers make a round trip here: from the source into raw bytes in the calibration, and
    // back through each object's scaling. The tolerance of 1e-9 leaves no room for a source value
    // that falls between two raw steps.
    DemoDefinition d;
    const DemoMapSpec& fuel = *source().map("Fuel Map");
    EXPECT_NEAR(d.real(VdfObjectId::Map, "Fuel Map", 0), fuel.values[0], 1e-9);
    // Element 255 is site (15, 15), the last one, so together with element 0 it shows that the
    // whole map was written and not just its start.
    EXPECT_NEAR(d.real(VdfObjectId::Map, "Fuel Map", 255), fuel.values[255], 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Map, "Ignition Map", 17),
                source().map("Ignition Map")->values[17], 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Table, "Warm-up Enrichment", 0), 160.0, 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Option, "Idle Target"), 900.0, 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Option, "Rev Limit"), 6800.0, 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Option, "Launch Control"), 0.0, 1e-9);
    // "Fuel Trim" is the live trim of the fuel map, at 0 in the base values.
    vellora::Parameter* trim = d.vdf->findParameter(korr::String("Fuel Trim"));
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isModifier());
    // A modifier reaches the map it trims through a dependency, the one at index 3. This is the
    // link that the "modifies" entry of a channel in the source asks for.
    vellora::MetaObject* modified = trim->getDependency(3);
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->name(), korr::String("Fuel Map"));
    EXPECT_NEAR(d.real(VdfObjectId::Parameter, "Fuel Trim"), 0.0, 1e-9);

    // The live values' RAM is no calibration region.
    ASSERT_EQ(d.vdf->regionCount(), 1);
    EXPECT_EQ(d.vdf->regionAt(0)->name(), korr::String("CAL"));

    auto* map = static_cast<vellora::Map*>(object(*d.vdf, VdfObjectId::Map, "Fuel Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->axisObject(0).count(), 16);
    EXPECT_EQ(map->axisObject(1).count(), 16);
    EXPECT_EQ(map->unitsRecord().scriptId(), korr::String("time:ms"));
    // The axes place an operating point: engine speed 3,560 rpm nearest
    // 3,500 on x, load 56.1 kPa nearest 60 on y.
    const auto atLoad = map->axisObject(1).positionOf(vellora::Var::ofDouble(56.1), &d.cal);
    // positionOf can give no result, hence the check before the access. The load axis runs from 20
    // in steps of 10, so 56.1 lies at (56.1 - 20) / 10 = 3.61, and the nearest point is index 4.
    ASSERT_TRUE(atLoad);
    EXPECT_EQ(atLoad->index, 4);
    const auto atSpeed = map->axisObject(0).positionOf(vellora::Var::ofDouble(3560), &d.cal);
    // The speed axis starts at 500 and rises by 500, so 3560 lies at 6.12 and the nearest point is
    // index 6. One value rounds up and the other down, so simple truncation would fail the load
    // check.
    ASSERT_TRUE(atSpeed);
    EXPECT_EQ(atSpeed->index, 6);
    auto* loadChannel = static_cast<vellora::EcuObject*>(
        object(*d.vdf, VdfObjectId::Parameter, "Manifold Pressure"));
    // The pressure channel counts tenths: raw 561 is 56.1 kPa.
    EXPECT_NEAR(loadChannel->realFromRaw(vellora::Var::ofUInt32(561)).toDouble(), 56.1, 1e-9);
    // Compares pointers, not names: each axis must lead to the definition's own channel object,
    // since that is where a live operating point is read from.
    EXPECT_EQ(map->axisChannel(0), object(*d.vdf, VdfObjectId::Parameter, "Engine Speed"));
    EXPECT_EQ(map->axisChannel(1), object(*d.vdf, VdfObjectId::Parameter, "Manifold Pressure"));

    auto* enumerated =
        static_cast<vellora::Option*>(object(*d.vdf, VdfObjectId::Option, "Fuel Type"));
    ASSERT_NE(enumerated, nullptr);
    EXPECT_EQ(enumerated->getText(0, &d.cal), korr::String("Petrol"));
}

TEST(DemoUnit, TheDefinitionFileRoundTrips)
{
    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source());
    const korr::String path = korr::testing::pathText(dir.path() / "DEMO16.vdf");
    // The save hands back a text or list that must be empty here, so a complaint about the
    // definition fails the test even if a file was written.
    EXPECT_TRUE(vellora::saveVdfFile(*vdf, path, 35).empty());
    std::unique_ptr<vellora::Vdf> back = vellora::loadVdfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), korr::String("DEMO16"));
    // The counts are compared with the definition in memory rather than with fixed numbers, so an
    // item added to the demo source needs no change here.
    EXPECT_EQ(back->mapCount(), vdf->mapCount());
    EXPECT_EQ(back->tableCount(), vdf->tableCount());
    EXPECT_EQ(back->parameterCount(), vdf->parameterCount());
    EXPECT_EQ(back->optionCount(), vdf->optionCount());
    auto* map = static_cast<vellora::Map*>(object(*back, VdfObjectId::Map, "Fuel Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->axisObject(1).count(), 16);
    // The axes keep their breakpoints through the file.
    for (int axis = 0; axis < 2; ++axis) {
        // A map names its axes, x first, and the breakpoints are kept under that name in the
        // source's axes. Axis 0 of the fuel map leads to "speed" and axis 1 to "load".
        const std::vector<double>& points =
            source().axes.at(source().map("Fuel Map")->axes[std::size_t(axis)]).values;
        // The two end points are enough, because the reader accepts only evenly spaced axes: with
        // the number of points known, the ends fix all those between. The comparison is exact, so
        // the file may not round them.
        for (int i : {0, 15})
            EXPECT_EQ(map->axisObject(axis).getReal(i).toDouble(), points[std::size_t(i)])
                << "axis " << axis << " point " << i;
    }
    // The fuel map keeps its view range through the file: its graph and grid
    // colours spread over the 2 to 17 ms it holds, not the raw type's span.
    vellora::Var low;
    vellora::Var high;
    map->viewRange(low, high);
    EXPECT_EQ(low.toDouble(), 0.0);
    EXPECT_EQ(high.toDouble(), 20.0);
    // The default values travel as the items' default data: the fuel map's
    // and the warm-up table's, none for the ignition map.
    struct Default
    {
        VdfObjectId kind;
        const char* name;
        // No value means that the item must carry no default data at all, which differs from a
        // default of 0.
        std::optional<double> value;
    };
    for (const Default& expected : {Default{VdfObjectId::Map, "Fuel Map", 3.0},
                                    Default{VdfObjectId::Table, "Warm-up Enrichment", 100.0},
                                    Default{VdfObjectId::Map, "Ignition Map", std::nullopt}})
        for (vellora::Vdf* definition : {vdf.get(), back.get()}) {
            // The dynamic_cast gives null both for a missing item and for one that is no ComType,
            // so the single check below covers the two.
            auto* item =
                dynamic_cast<vellora::ComType*>(object(*definition, expected.kind, expected.name));
            ASSERT_NE(item, nullptr) << expected.name;
            const std::vector<vellora::Var>& defaults = item->defaults();
            // Fatal on purpose: front() below needs the one element, and calling it on an empty
            // vector is undefined.
            ASSERT_EQ(defaults.size(), expected.value ? 1u : 0u) << expected.name;
            if (expected.value) {
                EXPECT_DOUBLE_EQ(defaults.front().toDouble(), *expected.value) << expected.name;
            }
        }
    EXPECT_FALSE(back->noDefaultValues);
    // The channels decode the ECU's little-endian bytes, before and after
    // the file.
    for (vellora::Vdf* definition : {vdf.get(), back.get()}) {
        auto* speed = static_cast<vellora::EcuObject*>(
            object(*definition, VdfObjectId::Parameter, "Engine Speed"));
        ASSERT_NE(speed, nullptr);
        // Low byte first this is 0x0DE9 = 13 * 256 + 233 = 3561. Read in the other order it would
        // be 0xE90D = 59661, so a byte order lost in the file cannot pass.
        const std::uint8_t bytes[2] = {0xE9, 0x0D};
        EXPECT_EQ(speed->decodeRaw(vellora::EcuRaw(bytes, 2)).toDouble(), 3561.0);
    }
}

// "Fan Output" holds an output pin's code: the definition marks it as one,
// in memory and through the file, so the editors give it a pin selector.
TEST(DemoUnit, ThePinCodedScalarIsAnOutputPinThroughTheFile)
{
    DemoDefinition d;
    auto* fan = static_cast<vellora::Option*>(object(*d.vdf, VdfObjectId::Option, "Fan Output"));
    ASSERT_NE(fan, nullptr);
    // The source's "pin" entry can name an output, a2d, pwm or switch pin, so the test also makes
    // sure that the option is not taken for a switch input.
    EXPECT_TRUE(fan->isOutputPin());
    EXPECT_FALSE(fan->isSwitchInput());
    EXPECT_EQ(fan->readRaw({}, &d.cal).toInt32(), 3);

    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir.path() / "DEMO16.vdf");
    EXPECT_TRUE(vellora::saveVdfFile(*d.vdf, path, 35).empty());
    std::unique_ptr<vellora::Vdf> back = vellora::loadVdfFile(path);
    ASSERT_NE(back, nullptr);
    auto* loaded = static_cast<vellora::Option*>(object(*back, VdfObjectId::Option, "Fan Output"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isOutputPin());
    // The sign belongs to the raw type and has to come through the file as well; without it a raw
    // value with its top bit set would read as a large positive number.
    EXPECT_TRUE(loaded->isSigned());
}

// The unit's scalings are user scalars, one per quantity, shared by every
// value and axis of that quantity: the units dialog lists them and a
// display unit chosen for one shows all of its values in that unit, while
// the values keep their own scaling and format.
TEST(DemoUnit, EveryQuantityIsOneUserScalarOfItsValuesAndAxes)
{
    DemoDefinition d;
    std::vector<std::string> names;
    for (int i = 0; i < d.vdf->userScalarCount(); ++i)
        names.push_back(d.vdf->userScalarAt(i)->name().toUtf8());
    // Sorted so that the order in which the definition creates its scalars does not matter.
    // Comparing the complete list also catches a second scalar made for a quantity that already
    // has one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Angle", "Engine Speed", "Pressure", "Ratio",
                                               "Temperature", "Time", "Voltage"}));
    const auto scalingOf = [&](VdfObjectId kind, const char* name) -> std::string {
        // Gives "-" both for an object that is not found and for one that has no user scalar
        // behind it. Lambda is the case that expects it: its scaling is its own.
        vellora::EcuObject* o = object(*d.vdf, kind, name);
        vellora::UserScalar* s = o ? o->scalingSource(&d.cal) : nullptr;
        return s ? s->name().toUtf8() : std::string("-");
    };
    // A null text leaves out the display check, and the element is then unused; the -1 entries are
    // those. Where a text is given, it shows that the value keeps its own format although the
    // scaling is shared.
    struct Case
    {
        VdfObjectId kind;
        const char* name;
        const char* scaling;
        int element;
        const char* text;
    };
    const Case cases[] = {
        {VdfObjectId::Parameter, "Coolant Temp", "Temperature", -1, nullptr},
        {VdfObjectId::Parameter, "Engine Speed", "Engine Speed", -1, nullptr},
        {VdfObjectId::Parameter, "Lambda", "-", -1, nullptr},
        {VdfObjectId::Map, "Fuel Map", "Time", 0, "2.25"},
        {VdfObjectId::Map, "Ignition Map", "Angle", 17, "19.5"},
        {VdfObjectId::Table, "Warm-up Enrichment", "Ratio", 0, "160"},
        {VdfObjectId::Option, "Idle Target", "Engine Speed", 0, "900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scalingOf(c.kind, c.name), c.scaling);
        if (c.text) {
            EXPECT_EQ(object(*d.vdf, c.kind, c.name)->getText(c.element, &d.cal),
                      korr::String(c.text));
        }
    }
    auto* warmUp =
        static_cast<vellora::Table*>(object(*d.vdf, VdfObjectId::Table, "Warm-up Enrichment"));
    auto* fuel = static_cast<vellora::Map*>(object(*d.vdf, VdfObjectId::Map, "Fuel Map"));
    EXPECT_EQ(warmUp->xAxis().scalingSource(&d.cal)->name(), korr::String("Temperature"));
    EXPECT_EQ(fuel->axisObject(0).scalingSource(&d.cal)->name(), korr::String("Engine Speed"));
    EXPECT_EQ(fuel->axisObject(1).scalingSource(&d.cal)->name(), korr::String("Pressure"));

    // Fahrenheit for the temperatures, as the units dialog applies a
    // choice: the coolant channel and the warm-up table's axis both follow.
    d.vdf->setUnitSystem(korr::units::UnitSystem::createDefault());
    auto* coolant =
        static_cast<vellora::EcuObject*>(object(*d.vdf, VdfObjectId::Parameter, "Coolant Temp"));
    // Taken before the unit is changed, because it is the base for the Fahrenheit value expected
    // of the same axis point below.
    const double celsius = warmUp->xAxis().getReal(0, &d.cal).toDouble();
    // Raw 900 is 90.0 degrees Celsius. After the change the same raw value must read 90 * 1.8 + 32
    // = 194 degrees Fahrenheit, so only the display moves and not the stored number.
    EXPECT_NEAR(coolant->realFromRaw(vellora::Var::ofUInt32(900), &d.cal).toDouble(), 90.0, 1e-9);
    vellora::UserScalar* temperature = coolant->scalingSource(&d.cal);
    // The choice is made once, on the Temperature scalar by its index, and neither the channel nor
    // the axis is touched directly. That both change shows that they really share the scalar.
    d.vdf->setUnitObjectUnits(temperature->vdfIndex(), korr::units::UnitRef(),
                              korr::units::UnitRef(korr::String("F"), korr::String("temperature")));
    d.vdf->notifyUnitsChanged();
    EXPECT_NEAR(coolant->realFromRaw(vellora::Var::ofUInt32(900), &d.cal).toDouble(), 194.0, 1e-6);
    EXPECT_NEAR(warmUp->xAxis().getReal(0, &d.cal).toDouble(), celsius * 1.8 + 32.0, 1e-6);

    // The file keeps them.
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir.path() / "DEMO16.vdf");
    // Saves a freshly built definition, not d.vdf, which has Fahrenheit chosen by now. The check
    // of the file thus does not depend on the unit change above.
    ASSERT_TRUE(vellora::saveVdfFile(*buildDemoDefinition(source()), path, 35).empty());
    std::unique_ptr<vellora::Vdf> back = vellora::loadVdfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->userScalarCount(), d.vdf->userScalarCount());
    auto* again = static_cast<vellora::Map*>(object(*back, VdfObjectId::Map, "Fuel Map"));
    ASSERT_NE(again, nullptr);
    // Asked without a calibration, since none is attached to the loaded definition: the link to
    // the scalar must be part of the definition itself.
    ASSERT_NE(again->scalingSource(), nullptr);
    EXPECT_EQ(again->scalingSource()->name(), korr::String("Time"));
    ASSERT_NE(again->axisObject(1).scalingSource(), nullptr);
    EXPECT_EQ(again->axisObject(1).scalingSource()->name(), korr::String("Pressure"));
}

TEST(DemoUnit, BadSourcesAreRefusedWithTheItemNamed)
{
    // The region covers 0x100 to 0x13F. In the cases below 0x110 therefore lies inside, 0x1000
    // lies outside, and 0x13F is the last byte that still belongs to it.
    const std::string regions = R"("regions": [{"name": "CAL", "start": "0x100", "size": 64}])";
    // Ends in a comma, so a case adds its own keys and the closing brace. What comes before is
    // valid, so the refusal has to come from the part the case adds.
    const std::string head = R"({"name": "D", "version": "1", )" + regions + ", ";
    // One channel and one axis of two points, for the cases whose fault lies further on. A table
    // on this axis needs exactly two values, and a map with it on both sides needs two rows of
    // two.
    const std::string axes =
        R"("channels": [{"name": "rpm", "address": "0x100", "type": "u16"}], "axes": {"x": {"channel": "rpm", "values": [0, 1000]}}, )";
    struct Case
    {
        const char* what;
        std::string text;
        const char* message;
    };
    // Some cases sit right at a limit. A region of 512 bytes from 0xFF00 would end at 0x100FF,
    // past the 16-bit range. The telemetry data at 0x13F starts on the region's last byte and runs
    // out of it. The value 300 is refused although the table names no type, so the limit of the
    // default raw type applies.
    const Case cases[] = {
        {"not JSON", "{", "not a JSON text"},
        {"no name", R"({"version": "1", )" + regions + "}", "\"name\" is missing"},
        {"no region", R"({"name": "D", "version": "1", "regions": []})", "no region"},
        {"beyond 16 bits",
         R"({"name": "D", "version": "1", "regions": [{"name": "R", "start": "0xFF00", "size": 512}]})",
         "region \"R\" ends beyond address 0xFFFF"},
        {"over the header",
         R"({"name": "D", "version": "1", "regions": [{"name": "R", "start": "0x1E00", "size": 512}]})",
         "region \"R\" covers the identity header"},
        {"a trim of no map",
         head + R"("channels": [{"name": "a", "address": "0x100", "modifies": "Nothing"}]})",
         "channel \"a\": no map \"Nothing\" to modify"},
        {"unknown type", head + R"("channels": [{"name": "a", "address": 256, "type": "f64"}]})",
         "unknown type \"f64\""},
        {"outside", head + R"("channels": [{"name": "a", "address": "0x1000", "type": "u8"}]})",
         "\"a\" lies outside every region"},
        {"bad address", head + R"("channels": [{"name": "a", "address": "0xZZ"}]})",
         "channel \"a\": \"address\" is not an address"},
        {"unknown axis",
         head + axes +
             R"("tables": [{"name": "t", "address": "0x110", "axis": "y", "values": [1, 2]}]})",
         "table \"t\": no axis \"y\""},
        {"count",
         head + axes +
             R"("tables": [{"name": "t", "address": "0x110", "axis": "x", "values": [1, 2, 3]}]})",
         "table \"t\": 3 values where the axes hold 2"},
        {"map rows",
         head + axes +
             R"("maps": [{"name": "m", "address": "0x110", "x": "x", "y": "x", "values": [[1, 2]]}]})",
         "map \"m\": 1 rows where the y axis holds 2"},
        {"out of range",
         head + axes +
             R"("tables": [{"name": "t", "address": "0x110", "axis": "x", "values": [1, 300]}]})",
         "\"t\": the value 300 does not fit its raw type"},
        {"falling axis",
         head +
             R"("channels": [{"name": "rpm", "address": "0x100"}], "axes": {"x": {"channel": "rpm", "values": [5, 1]}}})",
         "axis \"x\": the points do not rise"},
        {"uneven axis",
         head +
             R"("channels": [{"name": "rpm", "address": "0x100"}], "axes": {"x": {"channel": "rpm", "values": [0, 1, 3]}}})",
         "axis \"x\": the points are not evenly spaced"},
        {"model channel", head + axes + R"("model": {"speed": "nope"}})",
         "model: no channel \"nope\""},
        {"printf format",
         head + R"("channels": [{"name": "a", "address": 256, "format": "%.2f"}]})",
         "channel \"a\": \"format\" \"%.2f\" is no display format"},
        {"falling range", head + R"("channels": [{"name": "a", "address": 256, "range": [5, 1]}]})",
         "channel \"a\": \"range\" is not [minimum, maximum]"},
        {"short range", head + R"("channels": [{"name": "a", "address": 256, "range": [5]}]})",
         "channel \"a\": \"range\" is not [minimum, maximum]"},
        {"zero scale", head + R"("channels": [{"name": "a", "address": 256, "scale": 0}]})",
         "channel \"a\": \"scale\" is 0"},
        {"pin kind",
         head + axes +
             R"("scalars": [{"name": "p", "address": "0x110", "type": "i8", "value": 1, "pin": "relay"}]})",
         "scalar \"p\": \"pin\" \"relay\" is not output, a2d, pwm or switch"},
        {"telemetry setting",
         head + axes +
             R"("serial_telemetry": [{"channel": 1, "address": 256, "settings": {"speed": 1}, "slots": []}]})",
         "serial telemetry 1: no setting \"speed\""},
        {"telemetry byte",
         head + axes +
             R"("serial_telemetry": [{"channel": 1, "address": "0x110", "slots": [{"channel": "rpm", "byte": 2}]}]})",
         "serial telemetry 1 slot 1: \"byte\" lies outside the channel"},
        {"telemetry channel",
         head + axes +
             R"("serial_telemetry": [{"channel": 1, "address": 256, "slots": [{"channel": "x"}]}]})",
         "serial telemetry 1 slot 1: no channel \"x\""},
        {"telemetry outside",
         head + axes +
             R"("serial_telemetry": [{"channel": 2, "address": "0x13F", "slots": [{"fixed": 1}]}]})",
         "\"tele2 data\" lies outside every region"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Must throw, so the result is dropped and reaching the next line is the failure. Only
            // korr::Exception is caught: any other exception leaves the loop and fails the whole
            // test.
            readDemoUnitSource(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const korr::Exception& e) {
            const std::string message = e.what();
            // rfind with position 0 can match only at the very start, so this is a test for the
            // prefix. The case's own message may stand anywhere after it, which leaves the rest of
            // the wording free.
            EXPECT_EQ(message.rfind("Demo unit: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(DemoUnit, TheEngineSweepsAndLambdaAnswersTheFuelMapsActiveCell)
{
    DemoDefinition d;
    const DemoEngineModel model(source());
    // The sweep is a cycle: up from idle to the top in the first half of the period and back in
    // the second. A quarter of the period is used below as a point where the engine is well away
    // from both ends.
    const double period = source().model.periodSeconds;
    // Idle at the start, the top of the sweep half a period later, every
    // point inside the load axis.
    EXPECT_NEAR(model.operatingPoint(0).speed, source().model.idle, 1e-6);
    EXPECT_NEAR(model.operatingPoint(period / 2).speed, source().model.top, 1e-6);
    for (double t = 0; t < period; t += 0.5) {
        const DemoEngineModel::State s = model.operatingPoint(t);
        // These limits are the first and last points of the fuel map's load axis, so the model
        // never asks for a cell beyond the map.
        EXPECT_GE(s.load, 20.0);
        EXPECT_LE(s.load, 170.0);
    }

    // The base calibration: lambda 1 wherever the engine runs; the channels
    // read back through the definition's scaling.
    const double t = period / 4;
    // One step does two things: it writes the channels into the calibration's memory and returns
    // the unrounded state. The checks below compare the two.
    DemoEngineModel::State s = model.step(d.cal, t);
    EXPECT_NEAR(s.lambda, 1.0, 1e-9);
    EXPECT_NEAR(d.real(VdfObjectId::Parameter, "Engine Speed"), std::round(s.speed), 1e-9);
    // The channel stores tenths of a kPa, so rounding can move the value by up to 0.05; the
    // tolerance is just above that. Engine speed is stored in whole rpm and is compared with the
    // rounded state instead.
    EXPECT_NEAR(d.real(VdfObjectId::Parameter, "Manifold Pressure"), s.load, 0.051);
    EXPECT_NEAR(d.real(VdfObjectId::Parameter, "Lambda"), 1.0, 1e-9);
    EXPECT_GT(d.real(VdfObjectId::Parameter, "Injector Duty"), 0.0);
    // A four-stroke cycle takes two turns, 120000 / rpm milliseconds. At 4000 rpm that is 30 ms,
    // so an injection of 6 ms gives 100 * 6 * 4000 / 120000 = 20 percent.
    EXPECT_NEAR(s.duty, 100.0 * s.fuel * s.speed / 120000.0, 1e-9);

    // A quarter more fuel in every cell around the operating point: richer.
    auto* map = static_cast<vellora::Map*>(object(*d.vdf, VdfObjectId::Map, "Fuel Map"));
    // Every cell is raised, not just the nearest, so the result does not depend on how the model
    // weighs the cells around its operating point.
    for (int i = 0; i < 256; ++i)
        map->setReal(vellora::Var::ofDouble(map->getReal(i, &d.cal).toDouble() * 1.25), i, &d.cal);
    s = model.step(d.cal, t);
    // The same time gives the same operating point, so only the fuel differs: 1 / 1.25 = 0.8. The
    // tolerance is wider than before because the raised cells are rounded to their raw step when
    // stored.
    EXPECT_NEAR(s.lambda, 0.8, 0.002);
    EXPECT_NEAR(d.real(VdfObjectId::Parameter, "Lambda"), 0.8, 0.002);
}

TEST(DemoUnit, TheSimulatorRunsTheModelOnEveryHostRead)
{
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source());
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    sim.setup(korr::String("COM"), vdf.get());
    // The simulator's thread reads the time while the test sets it, hence the atomic. The clock
    // holds its own shared pointer: sim is declared first and destroyed last, so a plain reference
    // to a local would dangle by then.
    auto now = std::make_shared<std::atomic<std::uint64_t>>(1000);
    sim.setClock([now] { return now->load(); });
    // Comes after the set-up, because it writes into the memory the simulator holds from then on.
    writeDemoBaseValues(source(), *sim.memory());
    auto model = std::make_shared<DemoEngineModel>(source());
    sim.setEngineModel(
        [model](vellora::ICalibration& memory, double seconds) { model->step(memory, seconds); });
    EXPECT_TRUE(sim.hasEngineModel());
    const std::uint32_t speedAddress = source().channel("Engine Speed")->address;
    auto speed = [&] {
        // Reads the channel's two bytes straight from the simulator's memory, low byte first, so
        // that looking at the speed is not itself a host read that steps the model.
        const simtest::Bytes b = simtest::peekMemory(sim, speedAddress, 2);
        return int(b[0] | (b[1] << 8));
    };
    // The host's reads step the model: an idle engine at first, faster a
    // quarter of the sweep later.
    simtest::Host host(sim);
    sim.start();
    host.receive(1, 50);
    // The step runs on the simulator's thread, so the test waits for its effect. The speed word is
    // 0 until the model has written it once, which is what ends the wait.
    korr::testing::pumpUntil([&] { return speed() != 0; }, std::chrono::seconds(10));
    EXPECT_EQ(speed(), int(source().model.idle));
    // The period is in seconds and the clock in milliseconds, so a factor of 250 is a quarter of
    // the period. Only the test moves this clock, so the expected speed does not depend on how
    // long the waits take.
    now->store(1000 + std::uint64_t(source().model.periodSeconds * 250));
    host.receive(1, 50);
    korr::testing::pumpUntil([&] { return speed() > int(source().model.idle); },
                             std::chrono::seconds(10));
    // A quarter of the way through, the sweep is half way between idle and top. The margin of 1
    // covers the rounding to whole rpm.
    EXPECT_NEAR(speed(), (source().model.idle + source().model.top) / 2, 1.0);
    sim.stop();
    // Removed only after stop(), when the simulator's thread can no longer be in the middle of a
    // step.
    sim.setEngineModel({});
    EXPECT_FALSE(sim.hasEngineModel());
}

// A channel held by hand (the simulator window's rows) keeps its value
// through the model's steps on the host's reads while its hold is renewed;
// once it lapses, or the simulator is set up again, the model moves it again.
TEST(DemoUnit, AChannelHeldByHandWinsOverTheModel)
{
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source());
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    sim.setup(korr::String("COM"), vdf.get());
    auto now = std::make_shared<std::atomic<std::uint64_t>>(1000);
    sim.setClock([now] { return now->load(); });
    writeDemoBaseValues(source(), *sim.memory());
    auto model = std::make_shared<DemoEngineModel>(source());
    sim.setEngineModel(
        [model](vellora::ICalibration& memory, double seconds) { model->step(memory, seconds); });
    const auto word = [&](const char* name) {
        const simtest::Bytes b = simtest::peekMemory(sim, source().channel(name)->address, 2);
        return int(b[0] | (b[1] << 8));
    };
    const SimChannelRef speed =
        SimChannelRef::fromObject(object(*vdf, VdfObjectId::Parameter, "Engine Speed"));
    ASSERT_TRUE(speed.isPresent());
    // The simulator is not started in this test. The step that precedes a host read is called
    // directly on the test's thread, so the time of each read is exact and nothing has to be
    // waited for.
    const auto readAt = [&](std::uint64_t ms) {
        now->store(ms);
        EcuSimulationTestAccess::beforeRead(sim);
    };
    // Half way up the sweep the model's speed is far from the held 3000.
    const std::uint64_t half = 1000 + std::uint64_t(source().model.periodSeconds * 500);
    const int modelSpeed = int(std::lround(model->operatingPoint((half - 1000) / 1000.0).speed));
    // Guards the test itself: if a changed source put the model's speed near 3000 at this time,
    // the checks of the hold would pass without showing anything.
    ASSERT_GT(std::abs(modelSpeed - 3000), 100);

    now->store(half);
    sim.holdChannel(speed, 2500);
    sim.holdChannel(speed, 3000); // the same bits: the later hold replaces the first
    EXPECT_EQ(sim.heldChannelCount(), 1u);
    readAt(half);
    EXPECT_EQ(word("Engine Speed"), 3000);
    // The throttle is not held, so a value other than 0 shows that the model did run on this read
    // and that the held speed was kept in spite of it.
    EXPECT_NE(word("Throttle"), 0) << "the model still moves the channels not held";

    // Renewed within the hold: still the user's value.
    now->store(half + EcuSimulation::kChannelHoldMs);
    sim.holdChannel(speed, 3000);
    // This is one full hold time after the renewal, so the last millisecond still counts as held.
    // It is two hold times after the first hold, which would have lapsed without the renewal.
    readAt(half + 2 * EcuSimulation::kChannelHoldMs);
    EXPECT_EQ(word("Engine Speed"), 3000);

    // Not renewed: the hold lapses and the model writes the channel again.
    const std::uint64_t later = half + 3 * EcuSimulation::kChannelHoldMs + 1;
    // More than two hold times after the last renewal. The read itself drops the lapsed hold, so
    // the count is 0 afterwards, and the model writes the speed in the same pass.
    readAt(later);
    EXPECT_EQ(sim.heldChannelCount(), 0u);
    EXPECT_NEAR(word("Engine Speed"), model->operatingPoint((later - 1000) / 1000.0).speed, 1.0);

    // A new setup forgets the holds: they point into the old layout.
    sim.holdChannel(speed, 3000);
    sim.setup(korr::String("COM"), vdf.get());
    // The clock has not moved since the hold was made, so it is the set-up that removes it and not
    // its age.
    EXPECT_EQ(sim.heldChannelCount(), 0u);
    sim.setEngineModel({});
}

TEST(DemoUnit, TheCanOptionsHoldTheirValuesAndCodes)
{
    DemoDefinition d;
    const auto raw = [&](const char* name) {
        vellora::Option* o = d.vdf->findOption(korr::String(name));
        EXPECT_NE(o, nullptr) << name;
        // The payload is compared rather than a scaled value, because these options hold codes
        // whose bits matter.
        return o ? o->readRaw({}, &d.cal).payload() : 0;
    };
    vellora::EcuComCode speed(0x6000, 0);
    speed.setSize(2);
    // The expected code is built with the definition's own class for the same address and a size
    // of two bytes, so the test states which word is sent and not how the code packs it.
    EXPECT_EQ(raw("ctele1 m01w1"), *speed.encode24());
    EXPECT_EQ(raw("ctele1 m02b3"), 0x7F41u);
    // The identifier is stored shifted left by five bits: 0x100 becomes 0x2000.
    EXPECT_EQ(raw("ctele1 id01"), 0x100u << 5);
    vellora::Option* choice = d.vdf->findOption(korr::String("ctele1 speed"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->valueText({}, &d.cal), korr::String("500 kHz"));
    vellora::Parameter* word = d.vdf->findParameter(korr::String("CAN1 RX2 W4"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->address().address, 0x602Eu);

    // Leaves the list of options open. Each case supplies one option, and the closing "]}}" ends
    // the list, the "can" object and the document.
    const std::string head =
        R"({"name": "D", "version": "1", "regions": [{"name": "CAL", "start": "0x100", "size": 64}], )"
        R"("channels": [{"name": "a", "address": "0x100", "type": "u16"}], "can": {"options": [)";
    // Channel "a" exists and "b" does not, so the two "sends" cases before the fixed bytes fail
    // for different reasons: the first for its type, the second for its target. Items count from
    // 0, so the value 2 names none of two. The region ends at 0x13F, which puts 0x200 outside.
    const struct
    {
        const char* option;
        const char* message;
    } cases[] = {
        {R"({"name": "x", "address": "0x110", "type": "u16", "sends": "a"})",
         "needs a comms-code type"},
        {R"({"name": "x", "address": "0x110", "type": "cc24", "sends": "b"})",
         "no channel, scalar"},
        {R"({"name": "x", "address": "0x110", "type": "cc24", "fixed": 1})",
         "a byte 0 to 255 of a cc16"},
        {R"({"name": "x", "address": "0x110", "type": "cc16", "fixed": 300})", "a byte 0 to 255"},
        {R"({"name": "x", "address": "0x110", "type": "u8", "value": 256})", "does not fit"},
        {R"({"name": "x", "address": "0x110", "type": "u8", "value": 2, "items": ["a", "b"]})",
         "names no item"},
        {R"({"name": "x", "address": "0x110", "type": "cc16", "sends": "a", "value": 1})",
         "give one of"},
        {R"({"name": "x", "address": "0x200", "type": "u8"})", "\"x\" lies outside every region"},
    };
    for (const auto& c : cases) {
        try {
            readDemoUnitSource(head + c.option + "]}}");
            ADD_FAILURE() << c.option;
        } catch (const korr::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace demounittest
