#include "ecu/objects/Axis.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/NumberFormat.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace axis_test {

using namespace vellora;
using vellora::test::MemoryCalibration;

struct AxisFixture
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
    AxisFixture() { vdf.attachCalibration(&cal); }

    Option* option(const char* name, std::uint32_t address, double scale = 1.0)
    {
        Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        o->setScale(Var::ofDouble(scale));
        return o;
    }
    Parameter* parameter(const char* name)
    {
        Parameter* p = vdf.createParameter();
        p->setName(name);
        return p;
    }
    std::vector<double> breakpoints(Axis& axis)
    {
        std::vector<double> out;
        for (int i = 0; i < axis.siteCount(); ++i)
            out.push_back(axis.getReal(i).toDouble());
        return out;
    }
};

TEST(AxisTest, ComputedBreakpoints)
{
    AxisFixture f;
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setCount(4);
    axis.setStartAndStep(0.0, 0.0); // a zero step counts as 1
    EXPECT_EQ(f.breakpoints(axis), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(axis.getText(3), "3");

    UserScalar* us = f.vdf.createUserScalar();
    us->setM(Var::ofDouble(2.0));
    us->setC(Var::ofDouble(10.0));
    us->setScaled(true);
    axis.setUserScalarIndex(us->vdfIndex());
    axis.setStartAndStep(5.0, 1.0);
    EXPECT_EQ(f.breakpoints(axis), (std::vector<double>{20, 22, 24, 26}));
    EXPECT_EQ(axis.getDependency(1), us);

    Var low, high;
    axis.setUserScalarIndex(-1);
    axis.realRange(low, high, 0);
    EXPECT_DOUBLE_EQ(low.toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(high.toDouble(), 9.0);
}

TEST(AxisTest, OptionsTakeWritesAndFixedValuesAreRefused)
{
    AxisFixture f;
    Option* start = f.option("start", 0x10);
    Option* step = f.option("step", 0x11, 0.5);
    f.cal.poke(0x10, {10});
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setKind(Axis::kCodeOptions);
    axis.setCount(4);
    axis.setStartOptionIndex(0); // value objects: start 0, step 1
    axis.setStepOptionIndex(1);
    ASSERT_EQ(axis.startOption(), start);
    ASSERT_EQ(axis.stepOption(), step);
    // Breakpoint 3 to 40: the step becomes (40 - 10) / 3 = 10, raw 20.
    EXPECT_TRUE(axis.setReal(Var::ofDouble(40.0), 3));
    EXPECT_EQ(step->getRaw(0, nullptr).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(axis.getReal(3).toDouble(), 40.0);
    EXPECT_TRUE(axis.setReal(Var::ofDouble(12.0), 0));
    EXPECT_EQ(start->getRaw(0, nullptr).toDouble(), 12.0);
    EXPECT_TRUE(axis.isWritable());
    EXPECT_EQ(axis.getDependency(3), start);
    EXPECT_EQ(axis.getDependency(4), step);

    try {
        axis.setFixedStart(Var::ofDouble(1.0));
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Cannot set fixed start on Axis that uses a start option");
    }
    try {
        axis.setFixedStep(Var::ofDouble(1.0));
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Cannot set fixed offset on Axis that uses a offset option");
    }
}

TEST(AxisTest, IndirectAxesAndLabels)
{
    AxisFixture f;
    Parameter* tps = f.parameter("TPS");
    Table* throttle = f.vdf.createTable();
    throttle->setName("Throttle");
    throttle->setAddress(0x100, 1);
    throttle->xAxis().setCount(8);
    throttle->xAxis().setChannelIndex(tps->vdfIndex());
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setKind(Axis::kCodeIndirect);
    axis.setCount(10);
    axis.setChannelIndex(throttle->vdfIndex());
    EXPECT_EQ(axis.siteCount(), 8);
    EXPECT_EQ(axis.indirectTable(), throttle);
    EXPECT_EQ(axis.displayName(), "Throttle: TPS");
    EXPECT_EQ(axis.getDependency(0), throttle);
    tps->setName("throttle");
    EXPECT_EQ(axis.displayName(), "Throttle");
    EXPECT_TRUE(throttle->usedAsAxisTable());
    EXPECT_TRUE(throttle->hasInvertLookup());
    EXPECT_EQ(axis.maximumCount(), 10);
    // A table renumbering follows an indirect axis, a parameter one a plain axis.
    axis.renumber(IndexKind::Table, throttle->vdfIndex(), 7);
    EXPECT_EQ(axis.channelIndex(), 7);
    axis.renumber(IndexKind::Parameter, 7, 3);
    EXPECT_EQ(axis.channelIndex(), 7);
}

// A definition whose indirect axes name each other must not recurse.
TEST(AxisTest, IndirectCyclesGiveNoTable)
{
    AxisFixture f;
    Table* a = f.vdf.createTable();
    Table* b = f.vdf.createTable();
    for (Table* t : {a, b}) {
        t->xAxis().setKind(Axis::kCodeIndirect);
        t->xAxis().setCount(3);
    }
    a->xAxis().setChannelIndex(a->vdfIndex());
    EXPECT_EQ(a->xAxis().indirectTable(), nullptr);
    EXPECT_EQ(a->siteCount(), 3);
    a->xAxis().setChannelIndex(b->vdfIndex());
    b->xAxis().setChannelIndex(a->vdfIndex());
    EXPECT_EQ(a->xAxis().indirectTable(), nullptr);
    EXPECT_EQ(b->siteCount(), 3);
    EXPECT_EQ(a->xAxis().maximumCount(), 3);
    EXPECT_EQ(a->xAxis().displayName(), "");
}

struct PositionCase
{
    double value;
    int index;
    double fraction;
};

void expectPositions(Axis& axis, std::initializer_list<PositionCase> cases)
{
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<Axis::Position> at = axis.positionOf(Var::ofDouble(c.value));
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->index, c.index);
        EXPECT_NEAR(at->fraction, c.fraction, 1e-9);
    }
}

// A computed axis places a value by (value - start) / step, held a quarter
// step beyond either end.
TEST(AxisTest, PositionOnAComputedAxis)
{
    AxisFixture f;
    f.option("step", 0x20); // value object 0
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setCount(5);
    axis.setStartAndStep(0.0, 10.0);
    expectPositions(axis, {{12, 1, 0.2},
                           {-5, 0, -0.25},
                           {-2, 0, -0.2},
                           {-2.5, 0, -0.25},
                           {15, 2, -0.5}, // halves away from zero
                           {14.9, 1, 0.49},
                           {42, 4, 0.2},
                           {43, 4, 0.25},
                           {1e300, 4, 0.25},
                           {-HUGE_VAL, 0, -0.25}});
    // Integral values divide as reals.
    const std::optional<Axis::Position> integral = axis.positionOf(Var::ofInt32(12));
    ASSERT_TRUE(integral.has_value());
    EXPECT_DOUBLE_EQ(integral->fraction, 0.2);
    EXPECT_FALSE(axis.positionOf(Var::ofDouble(std::nan(""))).has_value());
    EXPECT_FALSE(axis.positionOf(Var()).has_value());

    axis.setStartAndStep(100.0, 50.0);
    expectPositions(axis, {{90, 0, -0.2}, {80, 0, -0.25}, {325, 4, 0.25}, {212, 2, 0.24}});
    // A stored step of 0 counts as 1.
    axis.setStartAndStep(0.0, 0.0);
    expectPositions(axis, {{2.3, 2, 0.3}});
    // The user scalar's breakpoints 20, 22, 24, 26, 28.
    UserScalar* us = f.vdf.createUserScalar();
    us->setM(Var::ofDouble(2.0));
    us->setC(Var::ofDouble(10.0));
    us->setScaled(true);
    axis.setUserScalarIndex(us->vdfIndex());
    axis.setStartAndStep(5.0, 1.0);
    expectPositions(axis, {{23, 2, -0.5}, {27.5, 4, -0.25}});

    // A step option at 0 places nothing; no breakpoints place nothing.
    axis.setUserScalarIndex(-1);
    axis.setKind(Axis::kFlagForm | Axis::kStepFromOption);
    axis.setStepOptionIndex(0);
    EXPECT_FALSE(axis.positionOf(Var::ofDouble(3.0)).has_value());
    f.cal.poke(0x20, {4});
    expectPositions(axis, {{13, 2, 0.0}});
    axis.setCount(0);
    EXPECT_FALSE(axis.positionOf(Var::ofDouble(3.0)).has_value());
}

// Breakpoints of a table, or listed: the nearest one and a fraction within
// half an interval, the missing intervals beyond the ends as wide as the
// ones inside them.
TEST(AxisTest, PositionAmongBreakpoints)
{
    AxisFixture f;
    // The breakpoint table shows its values through its input channel.
    Parameter* input = f.parameter("Input");
    input->setDataType(11);
    input->setAddress(0x300, 1);
    Table* source = f.vdf.createTable();
    source->setName("Breakpoints");
    source->setDataType(11);
    source->setAddress(0x100, 1);
    source->xAxis().setCount(4);
    source->xAxis().setChannelIndex(input->vdfIndex());
    f.cal.poke(0x100, {0, 10, 20, 30});
    Table* indirect = f.vdf.createTable();
    indirect->xAxis().setKind(Axis::kCodeIndirect);
    indirect->xAxis().setCount(4);
    indirect->xAxis().setChannelIndex(source->vdfIndex());
    Table* listed = f.vdf.createTable();
    listed->xAxis().setExplicitValues(
        {Var::ofDouble(0), Var::ofDouble(10), Var::ofDouble(20), Var::ofDouble(30)});
    for (Axis* axis : {&indirect->xAxis(), &listed->xAxis()}) {
        SCOPED_TRACE(axis->isIndirect() ? "indirect" : "listed");
        expectPositions(*axis, {{10, 1, 0.0},
                                {14, 1, 0.4},
                                {15, 2, -0.5},
                                {16, 2, -0.4},
                                {-3, 0, -0.3},
                                {-5, 0, -0.5},
                                {-20, 0, -0.5},
                                {33, 3, 0.3},
                                {35, 3, 0.5},
                                {100, 3, 0.5},
                                {0, 0, 0.0},
                                {30, 3, 0.0}});
        EXPECT_FALSE(axis->positionOf(Var::ofDouble(std::nan(""))).has_value());
    }
    // Equal end breakpoints: no interval beyond them, within 1e-6 is on them.
    f.cal.poke(0x100, {0, 10, 20, 20});
    expectPositions(indirect->xAxis(), {{20.0000001, 3, 0.0}, {21, 3, 0.5}, {20, 2, 0.0}});
    f.cal.poke(0x100, {5, 5, 20, 30});
    expectPositions(indirect->xAxis(), {{4.9999999, 0, 0.0}, {4, 0, -0.5}});
    // One breakpoint.
    listed->xAxis().setExplicitValues({Var::ofDouble(7)});
    expectPositions(listed->xAxis(), {{7, 0, 0.0}, {8, 0, 0.5}, {6, 0, -0.5}});
    // An indirect axis without its table places nothing.
    indirect->xAxis().setChannelIndex(99);
    EXPECT_FALSE(indirect->xAxis().positionOf(Var::ofDouble(3.0)).has_value());
}

TEST(AxisTest, HexFormatUsesTheSmallestIntegerOfTheRange)
{
    AxisFixture f;
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setCount(31);
    axis.setStartAndStep(-10.0, 10.0); // -10 to 300
    axis.setFormatString("x");
    EXPECT_EQ(axis.formatReal(Var::ofDouble(-1.0)), "0xFFFF");
    EXPECT_EQ(axis.formatReal(Var::ofDouble(300.0)), "0x012C");
}

// An integral axis shows a floating value as a 64-bit integer: NaN as 0,
// values beyond the range as its nearest end, never undefined behaviour.
TEST(AxisTest, OutOfRangeDoublesHaveDefinedTexts)
{
    AxisFixture f;
    Table* t = f.vdf.createTable();
    Axis& axis = t->xAxis();
    axis.setCount(4);
    struct Case
    {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{2.75, "2"}, Case{-2.75, "-2"}, Case{std::nan(""), "0"},
                          Case{1e30, "9223372036854775807"}, Case{-1e30, "-9223372036854775808"},
                          Case{HUGE_VAL, "9223372036854775807"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(axis.formatReal(Var::ofDouble(c.value)).toUtf8(), c.text);
    }
}

TEST(TableTest, InvertLookupRules)
{
    struct Case
    {
        const char* attribute; // null: none
        bool usedAsAxis;
        bool inverted;
    };
    for (const Case& c :
         {Case{"0", true, false}, Case{"yes", false, true}, Case{"sideways", false, true},
          Case{nullptr, false, false}, Case{nullptr, true, true}}) {
        SCOPED_TRACE(c.attribute ? c.attribute : "(none)");
        AxisFixture f;
        Table* t = f.vdf.createTable();
        t->setName("Axis table");
        if (c.attribute)
            t->setAttribute("invert_lookup", c.attribute);
        if (c.usedAsAxis) {
            Map* m = f.vdf.createMap();
            m->axisObject(1).setKind(Axis::kFlagForm | Axis::kIndirect);
            m->axisObject(1).setChannelIndex(t->vdfIndex());
        }
        EXPECT_EQ(t->hasInvertLookup(), c.inverted);
    }
}

// Every table an option can choose for an axis serves as an axis table,
// whichever one the option's value chooses at the moment; the definition
// links them all when it finishes loading.
TEST(TableTest, TablesAnAxisCanChooseAreAxisTables)
{
    AxisFixture f;
    Enumeration* choices = f.vdf.createEnumeration();
    choices->addEntry("TA", Var::ofInt32(0));
    choices->addEntry("TB", Var::ofInt32(1));
    choices->addEntry("Missing", Var::ofInt32(2));
    Option* chooser = f.option("Axis choice", 0x20);
    chooser->setEnumerationIndex(choices->vdfIndex());
    f.cal.poke(0x20, {0}); // TA chosen now
    Table* ta = f.vdf.createTable();
    ta->setName("TA");
    Table* tb = f.vdf.createTable();
    tb->setName("TB");
    Table* other = f.vdf.createTable();
    other->setName("Other");
    Table* self = f.vdf.createTable();
    self->setName("Self");
    self->xAxis().setKind(Axis::kCodeIndirect);
    self->xAxis().setChannelIndex(self->vdfIndex());
    Map* m = f.vdf.createMap();
    m->axisObject(0).setKind(Axis::kCodeIndirect);
    m->axisObject(0).setIndirectTableOption(0); // value object 0: the option
    ASSERT_EQ(m->axisObject(0).indirectTable(), ta);

    struct Case
    {
        Table* table;
        bool axisTable;
    };
    const Case cases[] = {{ta, true}, {tb, true}, {other, false}, {self, false}};
    for (bool linked : {false, true}) {
        if (linked)
            f.vdf.finishLoading();
        else
            for (const Case& c : cases)
                c.table->resetCache();
        for (const Case& c : cases) {
            EXPECT_EQ(c.table->usedAsAxisTable(), c.axisTable) << c.table->name() << linked;
            EXPECT_EQ(c.table->hasInvertLookup(), c.axisTable) << c.table->name() << linked;
        }
    }
}

// The definition keeps which tables axes read from once it has walked them;
// each change below must make it walk again, so that a table asked for the
// first time after the change answers as the changed definition says.
TEST(TableTest, AxisTableAnswerFollowsTheDefinition)
{
    AxisFixture f;
    Enumeration* choices = f.vdf.createEnumeration();
    choices->addEntry("Chosen", Var::ofInt32(0));
    Option* chooser = f.option("Axis choice", 0x20);
    chooser->setEnumerationIndex(choices->vdfIndex());
    std::vector<Table*> tables;
    for (int i = 0; i < 5; ++i) {
        tables.push_back(f.vdf.createTable());
        tables.back()->setName(korr::String(("T" + std::to_string(i)).c_str()));
    }
    Map* byIndex = f.vdf.createMap();
    byIndex->axisObject(0).setKind(Axis::kCodeIndirect);
    byIndex->axisObject(0).setChannelIndex(tables[0]->vdfIndex());
    Map* byName = f.vdf.createMap();
    byName->axisObject(0).setKind(Axis::kCodeIndirect);
    byName->axisObject(0).setIndirectTableOption(0); // value object 0: the option
    Map* added = nullptr;

    struct Step
    {
        const char* change;
        std::function<void()> apply;
        // (table, whether an axis reads it), each table asked first here
        // or after a change that drops every table's answer.
        std::vector<std::pair<int, bool>> answers;
    };
    const Step steps[] = {
        {"none", [] {}, {{0, true}}},
        {"axis moved to another table",
         [&] { byIndex->axisObject(0).setChannelIndex(tables[1]->vdfIndex()); }, {{1, true}}},
        {"table renamed to the option's choice", [&] { tables[2]->setName("Chosen"); },
         {{2, true}}},
        {"choice added to the option's names", [&] { choices->addEntry("T3", Var::ofInt32(1)); },
         {{3, true}}},
        {"map added reading a table",
         [&] {
             added = f.vdf.createMap();
             added->axisObject(1).setKind(Axis::kCodeIndirect);
             added->axisObject(1).setChannelIndex(tables[4]->vdfIndex());
         },
         {{4, true}}},
        {"that map removed", [&] { f.vdf.removeMap(added->vdfIndex()); },
         {{4, false}, {0, false}, {1, true}, {2, true}, {3, true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        for (const auto& [table, axisTable] : step.answers)
            EXPECT_EQ(tables[std::size_t(table)]->usedAsAxisTable(), axisTable) << table;
    }
}

TEST(MapTest, FuelDependenciesAndCode)
{
    AxisFixture f;
    Parameter* rpm = f.parameter("RPM");
    Parameter* load = f.parameter("Load");
    Map* m = f.vdf.createMap();
    m->setName("FUEL THROTTLE");
    EXPECT_TRUE(m->isFuelObject());
    m->setName("fuel trim");
    EXPECT_FALSE(m->isFuelObject());
    m->setAttribute("fuel", "");
    EXPECT_TRUE(m->isFuelObject());

    m->axisObject(0).setChannelIndex(rpm->vdfIndex());
    m->axisObject(1).setChannelIndex(load->vdfIndex());
    EXPECT_EQ(m->dependencyCount(), 17);
    EXPECT_EQ(m->getDependency(3), rpm);
    EXPECT_EQ(m->getDependency(10), load);
    EXPECT_EQ(m->getDependency(16), nullptr);

    EXPECT_TRUE(m->setMapCode(127));
    EXPECT_FALSE(m->setMapCode(200));
    EXPECT_EQ(m->mapCode(), 127);
}

TEST(ParameterTableTest, SitesAndDependencies)
{
    AxisFixture f;
    for (int i = 0; i < 8; ++i)
        f.parameter(("P" + std::to_string(i)).c_str());
    ParameterTable* pt = f.vdf.createParameterTable();
    pt->setParameters({4, -1, 7});
    EXPECT_EQ(pt->siteCount(), 3);
    EXPECT_TRUE(pt->getRaw(1, nullptr).isUndefined());
    EXPECT_EQ(pt->getText(1), "");
    EXPECT_EQ(pt->getDependency(2), f.vdf.parameterAt(4));
    EXPECT_EQ(pt->getDependency(3), nullptr);
    EXPECT_EQ(pt->getDependency(4), f.vdf.parameterAt(7));
    EXPECT_EQ(pt->getDependency(5), nullptr);
    ParameterTable empty;
    EXPECT_EQ(empty.rawType(), VarType::Double);
}

std::vector<std::uint8_t> written(VdfItem& item, int id)
{
    VdfArchive ar(id);
    ar.beginRecord();
    item.serializeRecord(ar);
    return std::vector<std::uint8_t>(ar.data(), ar.data() + ar.size());
}

void readInto(VdfItem& item, const std::vector<std::uint8_t>& bytes, int id)
{
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    ar.setVersion(id);
    ar.beginRecord();
    item.serializeRecord(ar);
}

// Before V3.15 the channel of a parameter table is 16 bits wide, from it 32;
// there is no V3.14 file, so V3.13 stands for the older width.
TEST(ParameterTableTest, ChannelWidthAndHostileCounts)
{
    ParameterTable pt(korr::String("PT"), nullptr);
    pt.setParameters({1, 2});
    pt.xAxis().setChannelIndex(5);
    const auto v313 = written(pt, vdfversion::v3(13));
    const auto v315 = written(pt, vdfversion::v3(15));
    EXPECT_EQ(v315.size(), v313.size() + 2);
    for (int id : {vdfversion::v3(13), vdfversion::v3(15)}) {
        ParameterTable back;
        readInto(back, id == vdfversion::v3(13) ? v313 : v315, id);
        EXPECT_EQ(back.xAxis().channelIndex(), 5);
        EXPECT_EQ(back.parameterIndices(), (std::vector<std::int16_t>{1, 2}));
    }
    // A count that the record cannot hold is refused before anything is made:
    // the name (a text of 2 bytes) and the axis record (26 bytes) come first.
    pt.setParameters({1, 2, 3});
    auto bytes = written(pt, 35);
    ASSERT_EQ(bytes[32], 3);
    bytes[32] = 0xFF;
    bytes[33] = 0xFF;
    ParameterTable back;
    EXPECT_THROW(readInto(back, bytes, 35), korr::Exception);
}

TEST(MapTest, RecordKeepsItsAxesAndRefusesLargeCodes)
{
    Map m(korr::String("M"), nullptr);
    m.axisObject(0).setCount(3);
    m.axisObject(1).setKind(Axis::kFlagForm | Axis::kStartFromOption);
    m.axisObject(1).setStartOptionIndex(4);
    m.axisObject(1).setCount(2);
    m.setMapCode(9);
    m.setCarriedWords({7, 8, 9});
    auto bytes = written(m, 35);
    Map back;
    readInto(back, bytes, 35);
    EXPECT_EQ(back.axisObject(0).count(), 3);
    EXPECT_TRUE(back.axisObject(1).startFromOption());
    EXPECT_EQ(back.axisObject(1).startOptionIndex(), 4);
    EXPECT_EQ(back.mapCode(), 9);
    EXPECT_EQ(back.carriedWords()[1], 8);
    EXPECT_EQ(written(back, 35), bytes);

    // The map code follows the three carried words; 128 and above are refused.
    const std::uint8_t words[12] = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(words), std::end(words));
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(at[12], 9);
    at[12] = 200;
    Map refused;
    readInto(refused, bytes, 35);
    EXPECT_EQ(refused.mapCode(), 0);
}

// The oldest fixed layout: after the export record, 3 zero bytes, the axis
// (table: u16 count and kind, singles start and step, u16 channel) and the
// user scalar twice as i32; read back, the axis is the same.
TEST(TableTest, OldestLayoutRecord)
{
    Table t(korr::String("T"), nullptr);
    t.xAxis().setCount(4);
    t.xAxis().setStartAndStep(1.5, 0.5);
    t.xAxis().setChannelIndex(3);
    t.xAxis().setUserScalarIndex(0x12345);
    VdfArchive head(35);
    t.writeExportRecord(head);
    VdfArchive ar(35);
    t.serializeV306Record(ar);
    ASSERT_EQ(ar.size(), head.size() + 3 + 2 + 2 + 4 + 4 + 2 + 4 + 4);
    const std::uint8_t* p = ar.data() + head.size();
    auto u16 = [](const std::uint8_t* q) { return std::uint32_t(q[0] | q[1] << 8); };
    auto i32 = [](const std::uint8_t* q) {
        return std::int32_t(std::uint32_t(q[0]) | std::uint32_t(q[1]) << 8 |
                            std::uint32_t(q[2]) << 16 | std::uint32_t(q[3]) << 24);
    };
    EXPECT_EQ(p[0] | p[1] | p[2], 0);
    EXPECT_EQ(u16(p + 3), 4u);
    EXPECT_EQ(u16(p + 5), 0u);
    float start, step;
    std::memcpy(&start, p + 7, 4);
    std::memcpy(&step, p + 11, 4);
    EXPECT_FLOAT_EQ(start, 1.5f);
    EXPECT_FLOAT_EQ(step, 0.5f);
    EXPECT_EQ(u16(p + 15), 3u);
    EXPECT_EQ(i32(p + 17), 0x2345);
    EXPECT_EQ(i32(p + 21), 0x12345);

    VdfArchive in;
    in.resetForReading(ar.data(), ar.size());
    Table back;
    back.serializeV306Record(in);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.name(), "T");
    EXPECT_EQ(back.xAxis().count(), 4);
    EXPECT_DOUBLE_EQ(back.xAxis().start(), 1.5);
    EXPECT_DOUBLE_EQ(back.xAxis().step(), 0.5);
    EXPECT_EQ(back.xAxis().channelIndex(), 3);
    EXPECT_EQ(back.xAxis().userScalarIndex(), 0x12345);

    // Start and step from options travel as their option indices; no
    // channel reads back as none.
    Table options(korr::String("O"), nullptr);
    options.xAxis().setKind(Axis::kCodeOptions);
    options.xAxis().setStartOptionIndex(7);
    options.xAxis().setStepOptionIndex(9);
    VdfArchive out(35);
    options.serializeV306Record(out);
    VdfArchive again;
    again.resetForReading(out.data(), out.size());
    Table optionsBack;
    optionsBack.serializeV306Record(again);
    EXPECT_EQ(optionsBack.xAxis().startOptionIndex(), 7);
    EXPECT_EQ(optionsBack.xAxis().stepOptionIndex(), 9);
    EXPECT_EQ(optionsBack.xAxis().channelIndex(), -1);
    EXPECT_EQ(optionsBack.xAxis().userScalarIndex(), -1);
}

// A map's V3.06 record keeps 16 bits of its scaling source and axis user
// scalars (sign-extended), when written and when read, so that a record
// holding wider values reads as its writer would write it.
TEST(MapTest, OldestLayoutRecordKeepsSixteenBitIndices)
{
    Map m(korr::String("M"), nullptr);
    m.setScalingSourceIndex(0x12345);
    m.axisObject(0).setCount(2);
    m.axisObject(1).setUserScalarIndex(0x10003);
    m.setMapCode(9);
    m.setCarriedWords({4, 5, 6});
    VdfArchive out(7);
    m.serializeV306Record(out);
    // The scaling source after the export record (81 bytes), 3 zero bytes,
    // two axes (18 bytes each), the carried words and the map code.
    const std::size_t scalingAt = 81 + 3 + 2 * 18 + 12 + 1;
    std::vector<std::uint8_t> bytes(out.data(), out.data() + out.size());
    ASSERT_EQ(bytes[scalingAt] | bytes[scalingAt + 1] << 8, 0x2345);
    bytes[scalingAt + 2] = 0x01; // a wider value than any writer writes
    VdfArchive in;
    in.resetForReading(bytes.data(), bytes.size());
    Map back;
    back.serializeV306Record(in);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.scalingSourceIndex(), 0x2345);
    EXPECT_EQ(back.axisObject(0).count(), 2);
    EXPECT_EQ(back.axisObject(0).userScalarIndex(), -1);
    EXPECT_EQ(back.axisObject(1).userScalarIndex(), 3);
    EXPECT_EQ(back.mapCode(), 9);
    EXPECT_EQ(back.carriedWords()[1], 5);
}

} // namespace axis_test
