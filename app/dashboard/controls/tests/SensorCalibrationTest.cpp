// The sensor calibration engine over a small definition in plain memory:
// headroom texts, the unit and pull-up conversions, the sampling of points
// onto the table's sites, the scaling optimisation with its dependent
// objects, the read-back check and the order in which apply fails.
#include "app/dashboard/controls/SensorCalibration.h"

#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sensorcaltest {

using korr::String;
using txcore::SensorCalibration;
using txcore::SensorMargin;
using vellora::FunctionTable;
using vellora::Var;
namespace VarType = vellora::VarType;
using vellora::testing::valueObjectIndexOf;

// Puts one small sensor table into plain memory, runs a SensorCalibration over it and checks what
// the engine computes, writes or refuses. SensorFixture owns the definition and the memory; a test
// adds the table and any options first, then calls make(), which hands the current table pointer
// to a new engine. The helper here turns number pairs into the description passed to
// setFunctionTable. From there a test samples with computeTablePoints or calls apply, and reads
// the outcome back from the same memory through tableReals or the option objects.
std::shared_ptr<FunctionTable> points(std::vector<std::pair<double, double>> entries)
{
    auto table = std::make_shared<FunctionTable>();
    for (const auto& [x, y] : entries)
        table->append(Var::ofDouble(x), Var::ofDouble(y));
    return table;
}

// A definition of one sensor table over a calibration in memory: its axis
// lists its breakpoints, its values are of the given raw type at 0x100.
struct SensorFixture
{
    // Members are built in declaration order, so the definition has to stand before the
    // calibration that takes its address.
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    std::shared_ptr<korr::units::UnitSystem> units = korr::units::UnitSystem::createDefault();
    vellora::Table* table = nullptr;

    SensorFixture() { vdf.attachCalibration(&cal); }
    // The destructor body runs before the members are destroyed, so the definition drops its
    // pointer while the calibration still exists.
    ~SensorFixture() { vdf.attachCalibration(nullptr); }

    vellora::Table* addTable(std::vector<double> breakpoints, std::uint32_t rawType,
                             const char* axisUnit = "voltage:V", const char* unit = "temperature:C")
    {
        vellora::Table* t = vdf.createTable();
        t->setName("Sensor");
        t->setRawType(rawType);
        // The floating-point flag follows from the raw type, so a caller cannot pass a type and a
        // flag that disagree.
        t->setFloatingPoint((rawType & VarType::FloatingBit) != 0);
        t->setAddress(0x100, 4);
        // Narrower than a byte's 0 to 255. The tests that expect a scaling fitted over the full
        // byte set the range to 0 to 255 themselves.
        t->setRawRange(0, 200);
        t->setUnitRef(korr::units::UnitRef::fromScriptId(String(unit)));
        std::vector<Var> values;
        for (double b : breakpoints)
            values.push_back(Var::ofDouble(b));
        t->xAxis().setExplicitValues(values);
        t->xAxis().setUnits(korr::units::UnitRef::fromScriptId(String(axisUnit)));
        // make and tableReals go through this pointer, so they need addTable to have run and work
        // on the table added last.
        table = t;
        return t;
    }
    vellora::Option* addOption(const char* name, std::uint32_t address, std::uint32_t rawType)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setRawType(rawType);
        // The tests place their options from 0x10 to 0x44, below the table at 0x100, so writing
        // one object does not disturb another.
        o->setAddress(address, 4);
        o->setFloatingPoint((rawType & VarType::FloatingBit) != 0);
        return o;
    }
    // A user scalar whose scale is the float option "scale" and whose
    // offset is the float option "offset" (raw x scale + offset).
    vellora::UserScalar* addOptionScaling(vellora::Option*& scale, vellora::Option*& offset)
    {
        scale = addOption("scale", 0x10, VarType::Float);
        offset = addOption("offset", 0x20, VarType::Float);
        vellora::UserScalar* us = vdf.createUserScalar();
        us->setName("Scaling");
        us->setScaled(true);
        // The scalar refers to its options by their index among the definition's value objects, so
        // both options must exist before the lookup.
        us->setScaleOption(valueObjectIndexOf(vdf, scale));
        us->setOffsetOption(valueObjectIndexOf(vdf, offset));
        // Scale 1 and offset 0 make the real value equal the raw one. Tests later look for exactly
        // these two numbers to see that no scaling was fitted.
        scale->setReal(Var::ofDouble(1.0), 0, &cal);
        offset->setReal(Var::ofDouble(0.0), 0, &cal);
        // The reset follows both writes, so that a scaling worked out from earlier option values
        // is not used afterwards.
        us->resetCache();
        return us;
    }
    // Settings such as units, pull-up and headroom belong to the engine returned, while the values
    // it writes stay in the fixture and are seen by the next engine.
    SensorCalibration make() { return SensorCalibration(table, units->quantities, &cal); }
    std::vector<double> tableReals()
    {
        std::vector<double> reals;
        for (int i = 0; i < table->siteCount(&cal); ++i)
            reals.push_back(table->getReal(i, &cal).toDouble());
        return reals;
    }
};

TEST(SensorCalibrationMargin, Texts)
{
    // A decimal point or comma without a percent sign makes the margin a real value: "0.5" is
    // real, "12" is not, and "2.5%" is a percentage but not real. Hexadecimal is taken with 0x, $
    // or a trailing h, so "10h" is 16; 0b101 is binary 5. Letters after a decimal number are
    // ignored, as in "12abc".
    struct Case
    {
        const char* text;
        double value;
        bool percent;
        bool real;
    } cases[] = {
        {"", 0, false, false},      {"0.5", 0.5, false, true},  {"1,5", 1.5, false, true},
        {"5%", 5, true, false},     {"2.5%", 2.5, true, false}, {"0x10", 16, false, false},
        {"10h", 16, false, false},  {"10H", 16, false, false},  {"$10", 16, false, false},
        {"0b101", 5, false, false}, {"12", 12, false, false},   {"12abc", 12, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SensorMargin margin = SensorCalibration::parseMargin(String(c.text));
        EXPECT_DOUBLE_EQ(margin.value, c.value);
        EXPECT_EQ(margin.isPercent, c.percent);
        EXPECT_EQ(margin.isReal, c.real);
    }
    // A margin has to start with a digit or with a prefix that digits follow. A minus sign or a
    // leading space is therefore refused, and so is a bare "0x" or "$".
    for (const char* text : {"abc", "%", "-5", " 5", "0x", "$"}) {
        SCOPED_TRACE(text);
        try {
            SensorCalibration::parseMargin(String(text));
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& error) {
            // The message repeats the text unchanged, so for " 5" two spaces follow the colon.
            EXPECT_EQ(error.message(), String("Invalid sensor margin: ") + String(text));
        }
    }
}

TEST(SensorCalibrationConversions, NullTableAndPullupDivider)
{
    SensorFixture f;
    try {
        // The constructor itself refuses the null table; no later call is needed to bring out the
        // error.
        SensorCalibration(nullptr, f.units->quantities, &f.cal);
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& error) {
        EXPECT_EQ(error.message(), String("SensorCalibration: sensor_table is null"));
    }

    // The axis is in millivolts instead of the fixture's default volts, so the checks below also
    // cover the step from the divider's volts to the axis unit.
    f.addTable({0, 1, 2, 3, 4, 5}, VarType::UInt8, "voltage:mV");
    SensorCalibration s = f.make();
    s.setInputUnit(korr::units::UnitID::fromScriptId(String("resistance:ohm")));
    s.setPullupMode(true);
    s.setPullupResistance(1000);
    // 1000 ohms under a 1000 ohm pull-up: half the 5 V supply, in mV.
    EXPECT_DOUBLE_EQ(s.toAxisValue(Var::ofDouble(1000)).toDouble(), 2500.0);
    // The way back solves the divider for the resistance: 1000 x 2.5 / (5 - 2.5) = 1000 ohms.
    EXPECT_DOUBLE_EQ(s.fromAxisValue(Var::ofDouble(2500)).toDouble(), 1000.0);
    // Kilohms convert first.
    s.setInputUnit(korr::units::UnitID::fromScriptId(String("resistance:kohm")));
    EXPECT_DOUBLE_EQ(s.toAxisValue(Var::ofDouble(1)).toDouble(), 2500.0);
    // Minus the pull-up leaves the divider without a value, and so does the
    // supply voltage itself on the way back.
    s.setInputUnit(korr::units::UnitID::fromScriptId(String("resistance:ohm")));
    // Both divisors are zero here: -1000 + 1000 ohms, and 5 V - 5 V. The result is an undefined
    // value, neither an infinity nor an exception.
    EXPECT_TRUE(s.toAxisValue(Var::ofDouble(-1000)).isUndefined());
    EXPECT_TRUE(s.fromAxisValue(Var::ofDouble(5000)).isUndefined());
    // Without the pull-up mode the input converts to the axis unit.
    s.setPullupMode(false);
    s.setInputUnit(korr::units::UnitID::fromScriptId(String("voltage:V")));
    EXPECT_DOUBLE_EQ(s.toAxisValue(Var::ofDouble(1.5)).toDouble(), 1500.0);
    s.setInputUnit(korr::units::UnitID::fromScriptId(String("temperature:C")));
    // A temperature has no conversion to a voltage axis. inputValid tells this beforehand, and the
    // conversion itself gives an undefined value without throwing.
    EXPECT_FALSE(s.inputValid());
    EXPECT_TRUE(s.toAxisValue(Var::ofDouble(1.5)).isUndefined());
}

TEST(SensorCalibrationPoints, SitesFromTheAxis)
{
    SensorFixture f;
    std::vector<double> breakpoints;
    for (int i = 0; i < 16; ++i)
        breakpoints.push_back(i);
    f.addTable(breakpoints, VarType::UInt8);
    SensorCalibration s = f.make();
    // The slope is (160 - 10) / 15 = 10, so site i is expected at 10 + 10 x i.
    s.setFunctionTable(points({{0, 10}, {15, 160}}));
    SensorCalibration::Points out;
    ASSERT_TRUE(s.computeTablePoints(out).ok);
    ASSERT_EQ(out.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(out[i].first.toDouble(), i);
        EXPECT_DOUBLE_EQ(out[i].second.toDouble(), 10 + 10.0 * i);
    }
    // Entered as they are: two computed sites, then 14 copies of the second.
    s.setInterpolateOutput(false);
    // The same vector is passed again and still ends with 16 entries, so the call replaces its
    // contents and does not append.
    ASSERT_TRUE(s.computeTablePoints(out).ok);
    ASSERT_EQ(out.size(), 16u);
    // As many sites are computed as the description has points. Here that is x = 0 with 10 and x =
    // 1 with 20; the second point (15, 160) does not itself appear.
    EXPECT_DOUBLE_EQ(out[0].second.toDouble(), 10.0);
    for (int i = 1; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(out[i].first.toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(out[i].second.toDouble(), 20.0);
    }
    // An output unit converts into the table's.
    s.setInterpolateOutput(true);
    s.setOutputUnit(korr::units::UnitID::fromScriptId(String("temperature:F")));
    EXPECT_TRUE(s.outputValid());
    ASSERT_TRUE(s.computeTablePoints(out).ok);
    // The description's values now count as Fahrenheit: 10 °F at the first site is (10 - 32) /
    // 1.8, about -12.2 °C.
    EXPECT_NEAR(out[0].second.toDouble(), (10 - 32) / 1.8, 1e-9);
}

TEST(SensorCalibrationPoints, FewerThanTwoSitesAreRefused)
{
    SensorFixture f;
    f.addTable({1.0}, VarType::UInt8);
    SensorCalibration s = f.make();
    // The description has two points, so it is the axis with its single site that causes the
    // refusal.
    s.setFunctionTable(points({{0, 0}, {5, 50}}));
    const SensorCalibration::Result result = s.apply();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, String("Error applying sensor calibration\n\nThe sensor table has "
                                     "less than 2 steps and cannot be calibrated."));
}

TEST(SensorCalibrationPoints, StartAndStepOptionsFollowTheRange)
{
    SensorFixture f;
    f.addTable({0, 1, 2, 3}, VarType::UInt8);
    vellora::Option* start = f.addOption("start", 0x30, VarType::Float);
    vellora::Option* step = f.addOption("step", 0x34, VarType::Float);
    vellora::Axis& axis = f.table->xAxis();
    // The axis now takes its first breakpoint and its spacing from two options, and the number of
    // sites from setCount.
    axis.setKind(vellora::Axis::kCodeOptions);
    axis.setStartOptionIndex(valueObjectIndexOf(f.vdf, start));
    axis.setStepOptionIndex(valueObjectIndexOf(f.vdf, step));
    axis.setCount(4);
    SensorCalibration s = f.make();
    s.setFunctionTable(points({{1, 0}, {9, 80}}));
    SensorCalibration::Points out;
    // Sampling alone already writes the two options into the calibration; apply is not called in
    // this test.
    ASSERT_TRUE(s.computeTablePoints(out).ok);
    EXPECT_DOUBLE_EQ(start->getReal(0, &f.cal).toDouble(), 1.0);
    // The step divides by the site count, not by the intervals.
    EXPECT_DOUBLE_EQ(step->getReal(0, &f.cal).toDouble(), 2.0);
    ASSERT_EQ(out.size(), 4u);
    // The points run from 1 to 9 over 4 sites, so the step is 8 / 4 = 2 and the sites are 1, 3, 5
    // and 7. The last site stops short of 9, and its value is (7 - 1) x 80 / 8 = 60.
    EXPECT_DOUBLE_EQ(out[3].first.toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(out[3].second.toDouble(), 60.0);
}

TEST(SensorCalibrationApply, WritesTheTableAndChecksTheTolerance)
{
    SensorFixture f;
    f.addTable({0, 1, 2, 3}, VarType::UInt8);
    SensorCalibration s = f.make();
    s.setFunctionTable(points({{0, 10}, {3, 40}}));
    // Pending changes come from comparing the description with the table, so they are gone once
    // the same values have been written.
    ASSERT_TRUE(s.hasPendingChanges());
    ASSERT_TRUE(s.apply().ok);
    EXPECT_EQ(f.tableReals(), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_FALSE(s.hasPendingChanges());

    // The range is the raw type's, 0 to 255: 20 % of it is exactly 51. A
    // value held at 255 from 306 is off by exactly the tolerance and passes;
    // from 307 it fails, with the largest error in percent of the range. The
    // values are written all the same.
    struct Case
    {
        double last;
        const char* message;
    } cases[] = {
        {306, ""},
        {307, "Error applying sensor table - there are significant errors (up to 20%) in the "
              "values that were set."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        SensorCalibration held = f.make();
        held.setFunctionTable(points({{0, 12}, {3, c.last}}));
        // With 306 the sites are 12, 110, 208 and 306, and only the last exceeds the byte: 306 -
        // 255 = 51 passes. With 307 the error is 52, and 52 / 255 is 20.4 %, which the message
        // shows as 20%.
        held.setAcceptableTableError(20);
        const SensorCalibration::Result result = held.apply();
        // A case with an empty message expects success, so one field describes both outcomes.
        EXPECT_EQ(result.ok, *c.message == 0);
        EXPECT_EQ(result.message, String(c.message));
        EXPECT_DOUBLE_EQ(f.tableReals()[0], 12.0);
        EXPECT_DOUBLE_EQ(f.tableReals()[3], 255.0);
    }
}

TEST(SensorCalibrationApply, ConversionFailuresComeFirstAndWriteNothing)
{
    SensorFixture f;
    f.addTable({0, 1, 2, 3}, VarType::UInt8);
    vellora::Option *scale = nullptr, *offset = nullptr;
    f.table->setUserScalar(f.addOptionScaling(scale, offset));
    struct Case
    {
        const char* name;
        bool pullup;
        const char* inputUnit;
        const char* outputUnit;
        const char* message;
    } cases[] = {
        {"pull-up of 0", true, "resistance:ohm", "",
         "Error applying sensor table - invalid "
         "pullup resistance value."},
        {"input unit", false, "pressure:kPa", "",
         "Error applying sensor table - failed to "
         "convert input units."},
        {"output unit", false, "", "voltage:V",
         "Error applying sensor table - failed to "
         "convert output units."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorCalibration s = f.make();
        // At scale 1 the value 600 does not fit a byte, so a fit would have to change the scale.
        // Finding it still at 1 below shows that the conversions are checked before the scaling is
        // touched.
        s.setFunctionTable(points({{0, 0}, {3, 600}}));
        // No test case sets a resistance, so in pull-up mode the engine's initial one is used, and
        // it is refused.
        s.setPullupMode(c.pullup);
        s.setInputUnit(korr::units::UnitID::fromScriptId(String(c.inputUnit)));
        s.setOutputUnit(korr::units::UnitID::fromScriptId(String(c.outputUnit)));
        const SensorCalibration::Result result = s.apply();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, String(c.message));
        // The scaling options were not fitted to a description that cannot
        // be applied.
        EXPECT_DOUBLE_EQ(scale->getReal(0, &f.cal).toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(offset->getReal(0, &f.cal).toDouble(), 0.0);
        EXPECT_EQ(f.tableReals(), (std::vector<double>{0, 0, 0, 0}));
    }
}

TEST(SensorCalibrationScaling, OptionsFitTheRawRange)
{
    SensorFixture f;
    f.addTable({0, 1, 2, 3}, VarType::UInt8);
    vellora::Option *scale = nullptr, *offset = nullptr;
    vellora::UserScalar* scaling = f.addOptionScaling(scale, offset);
    f.table->setUserScalar(scaling);
    // The fit spreads the description over this range, so it has to be the full byte for the
    // numbers below.
    f.table->setRawRange(0, 255);

    // The description spans 0 to 510, and the headroom shortens the raw range it is laid onto. A
    // lower margin of 15 counts leaves 240: the scale is 510 / 240 = 2.125 and the offset -15 x
    // 2.125 = -31.875. An upper margin of 51 leaves 204 and a scale of 2.5. Ten percent is 25.5
    // counts, leaving 229.5.
    struct Case
    {
        const char* lower;
        const char* upper;
        double scale;
        double offset;
    } cases[] = {
        {"", "", 2.0, 0.0},           // 0..255 onto 0..510
        {"0x0F", "", 2.125, -31.875}, // 15..255
        {"", "51", 2.5, 0.0},         // 0..204
        {"10%", "", 2.0 * 255 / 229.5, -25.5 * 2.0 * 255 / 229.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        // The previous case left its fitted scaling in the calibration, so each case starts again
        // from scale 1 and offset 0.
        scale->setReal(Var::ofDouble(1.0), 0, &f.cal);
        offset->setReal(Var::ofDouble(0.0), 0, &f.cal);
        scaling->resetCache();
        SensorCalibration s = f.make();
        s.setFunctionTable(points({{0, 0}, {3, 510}}));
        s.setLowerHeadroom(SensorCalibration::parseMargin(String(c.lower)));
        s.setUpperHeadroom(SensorCalibration::parseMargin(String(c.upper)));
        const SensorCalibration::Result result = s.apply();
        ASSERT_TRUE(result.ok) << result.message;
        // The options are stored as single-precision floats, so a scale such as 510 / 229.5 comes
        // back slightly rounded.
        EXPECT_NEAR(scale->getReal(0, &f.cal).toDouble(), c.scale, 1e-5);
        EXPECT_NEAR(offset->getReal(0, &f.cal).toDouble(), c.offset, 1e-4);
        const std::vector<double> reals = f.tableReals();
        // A stored value can miss its target by rounding to a whole count, and one count is worth
        // the scale in real units.
        EXPECT_NEAR(reals[3], 510.0, c.scale);
    }

    // A floating-point table keeps its scaling whatever the flag says.
    SensorFixture g;
    g.addTable({0, 1, 2, 3}, VarType::Float);
    vellora::Option *gScale = nullptr, *gOffset = nullptr;
    g.table->setUserScalar(g.addOptionScaling(gScale, gOffset));
    SensorCalibration floating = g.make();
    floating.setFunctionTable(points({{0, 0}, {3, 510}}));
    EXPECT_TRUE(floating.affectedObjects().empty());
    ASSERT_TRUE(floating.apply().ok);
    EXPECT_DOUBLE_EQ(gScale->getReal(0, &g.cal).toDouble(), 1.0);
    // A float holds 510 directly, so nothing has to be scaled to make it fit.
    EXPECT_DOUBLE_EQ(g.table->getReal(3, &g.cal).toDouble(), 510.0);
}

TEST(SensorCalibrationScaling, DependentObjectsKeepTheirPhysicalValues)
{
    SensorFixture f;
    f.addTable({0, 1, 2, 3}, VarType::UInt8);
    vellora::Option *scale = nullptr, *offset = nullptr;
    vellora::UserScalar* scaling = f.addOptionScaling(scale, offset);
    f.table->setUserScalar(scaling);
    f.table->setRawRange(0, 255);
    vellora::Option* limit = f.addOption("Limit", 0x40, VarType::UInt8);
    limit->setUserScalar(scaling);
    // Written after the scalar is assigned and while its scale is 1, so the raw value is 100 as
    // well.
    limit->setReal(Var::ofDouble(100), 0, &f.cal);
    vellora::Option* plain = f.addOption("Plain", 0x44, VarType::UInt8);
    plain->setReal(Var::ofDouble(100), 0, &f.cal);

    SensorCalibration s = f.make();
    s.setFunctionTable(points({{0, 0}, {3, 510}}));
    // Only the object that shares the scalar is listed. The table itself, its scale and offset
    // options and the unscaled "Plain" are not.
    const std::vector<vellora::MetaObject*> affected = s.affectedObjects();
    ASSERT_EQ(affected.size(), 1u);
    EXPECT_EQ(affected[0], limit);
    // Asking changed nothing.
    EXPECT_DOUBLE_EQ(scale->getReal(0, &f.cal).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(limit->getRaw(0, nullptr, &f.cal).toDouble(), 100.0);

    s.setObjectsToRescale(affected);
    ASSERT_TRUE(s.apply().ok);
    EXPECT_DOUBLE_EQ(scale->getReal(0, &f.cal).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(limit->getReal(0, &f.cal).toDouble(), 100.0);
    // To stay at 100 in real units under a scale of 2, the raw value has to drop from 100 to 50.
    EXPECT_DOUBLE_EQ(limit->getRaw(0, nullptr, &f.cal).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(plain->getRaw(0, nullptr, &f.cal).toDouble(), 100.0);
    // Applied, the description asks nothing more.
    SensorCalibration again = f.make();
    // 510 over 255 counts gives scale 2 and offset 0 again, which are already stored, so no
    // dependent object would move.
    again.setFunctionTable(points({{0, 0}, {3, 510}}));
    EXPECT_TRUE(again.affectedObjects().empty());
    EXPECT_FALSE(again.hasPendingChanges());
}

} // namespace sensorcaltest
