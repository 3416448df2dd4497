// The axis lookup over real object models of a small definition held in
// memory, with the ECU as the calibration holder.
#include "app/calmodel/AxisLookup.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace korr {
namespace {

using vellora::Var;

// Counts the reads that fall in a watched span.
class CountingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    // Counting goes by the start address alone, with the end of the span excluded: after a test
    // sets 0x100 and 0x104, a read at 0x103 counts and one at 0x104 does not. The bytes are still
    // served by the base class, so watching never changes an answer.
    bool readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override
    {
        if (ref.address >= watchStart && ref.address < watchEnd)
            ++reads;
        return MemoryCalibration::readBytes(ref, data, states);
    }
    // Stores the bytes and announces them, as a calibration image does.
    void write(std::uint32_t address, std::vector<std::uint8_t> values)
    {
        // The list must be built before the poke, because the vector is moved into it and its size
        // is not to be relied on afterwards.
        const std::vector<vellora::ChangeDetail> list{{address, std::uint32_t(values.size())}};
        poke(address, std::move(values));
        // Both announcements come after the bytes are stored, so a listener that reads back at
        // once gets the new values.
        calChanged(list);
        changed(list);
    }
    // Both bounds start at zero, which makes the span empty, so nothing is counted until a test
    // sets them.
    std::uint32_t watchStart = 0;
    std::uint32_t watchEnd = 0;
    // Mutable because readBytes is const in the interface and still has to count.
    mutable int reads = 0;
};

// The member order matters. The calibration is built with the definition's address, so the
// definition comes first. Destruction runs backwards, so the models go before the session they
// point to.
struct Fixture
{
    // Owned so that a test can let the definition or the holder go.
    std::unique_ptr<vellora::Vdf> ownedVdf = std::make_unique<vellora::Vdf>();
    // This reference stays bound to the first definition. Once a test resets ownedVdf it must not
    // be used again, and the same holds for ecu and ownedEcu.
    vellora::Vdf& vdf = *ownedVdf;
    CountingCalibration cal{0, 0x10000, &vdf};
    std::unique_ptr<vellora::Ecu> ownedEcu = std::make_unique<vellora::Ecu>(nullptr);
    vellora::Ecu& ecu = *ownedEcu;
    korr::calmodel_test::TestSession session;
    std::vector<std::unique_ptr<MetaObjectModel>> models;

    Fixture()
    {
        // The calibration is joined to both the definition and the ECU, and the session then names
        // the ECU as its holder. Each test therefore starts with the whole chain in place.
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
    }
    // An 8-bit table of the values at `address`.
    vellora::Table* table(std::uint32_t address, std::vector<std::uint8_t> values)
    {
        // The table gets as many cells as there are values, one byte each, so four values at 0x100
        // fill 0x100 to 0x103. Tests must space their addresses accordingly.
        vellora::Table* t = vdf.createTable();
        t->setDataType(11);
        t->setAddress(address, 1);
        t->xAxis().setCount(int(values.size()));
        cal.poke(address, values);
        return t;
    }
    vellora::Parameter* channel(double scale)
    {
        // The scale turns a raw input into a real one: with scale 2, raw 7 is searched for as 14.
        vellora::Parameter* p = vdf.createParameter();
        p->setName("Input");
        p->setDataType(11);
        p->setScale(Var::ofDouble(scale));
        return p;
    }
    IMetaObjectModel* model(vellora::MetaObject* object)
    {
        // The fixture owns the model and hands out a plain pointer. That pointer survives growth
        // of the vector, because only the owning pointers move, not the models themselves.
        models.push_back(std::make_unique<MetaObjectModel>(object, &session));
        return models.back().get();
    }
};

struct Case
{
    // The fraction is the signed distance from the breakpoint at index, in units of the gap
    // between breakpoints. A negative one means that the input lies below that breakpoint.
    double input;
    int index;
    double fraction;
};

void expectPositions(AxisLookup& lookup, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The starting values -1 and 9 match no expected case, so a lookup that answers true
        // without writing its outputs fails the comparison.
        int index = -1;
        double fraction = 9;
        // A failed ASSERT leaves only this helper: the remaining cases are skipped, but the
        // calling test goes on.
        ASSERT_TRUE(lookup.positionFromReal(Var::ofDouble(c.input), &index, &fraction));
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR(fraction, c.fraction, 1e-9);
    }
}

// Breakpoints 0, 10, 20, 30 taken from a breakpoint table.
TEST(AxisLookupTest, NearestBreakpointAndSignedDistance)
{
    Fixture f;
    vellora::Table* breakpoints = f.table(0x100, {0, 10, 20, 30});
    vellora::Table* t = f.table(0x200, {1, 2, 3, 4});
    // With this kind the axis takes its breakpoints from the cells of the table whose index is set
    // on the next line, not from numbers of its own.
    t->xAxis().setKind(vellora::Axis::kCodeIndirect);
    t->xAxis().setChannelIndex(breakpoints->vdfIndex());
    AxisLookup lookup(f.model(t), 0);
    EXPECT_FALSE(lookup.definitionInverse());
    // 14 is nearest to 10, giving index 1 and (14 - 10) / 10 = 0.4. The tie at 15 goes to the
    // upper breakpoint, hence 2 and -0.5. Beyond the ends the fraction stops at half a step: -20
    // would be -2 but gives -0.5.
    expectPositions(lookup, {{10, 1, 0.0},
                             {14, 1, 0.4},
                             {15, 2, -0.5},
                             {16, 2, -0.4},
                             {-3, 0, -0.3},
                             {-5, 0, -0.5},
                             {-20, 0, -0.5},
                             {33, 3, 0.3},
                             {35, 3, 0.5},
                             {100, 3, 0.5}});
}

TEST(AxisLookupTest, ComputedAxisSaturatesAtAQuarter)
{
    Fixture f;
    vellora::Table* t = f.table(0x200, {1, 2, 3, 4, 5});
    // The breakpoints are 100, 150, 200, 250 and 300. 80 lies 0.4 of a step below the first and is
    // held at -0.25; 325 lies 0.5 above the last and is held at 0.25. 212 gives 12 / 50 = 0.24.
    t->xAxis().setStartAndStep(100, 50);
    AxisLookup lookup(f.model(t), 0);
    expectPositions(lookup, {{90, 0, -0.2}, {80, 0, -0.25}, {325, 4, 0.25}, {212, 2, 0.24}});
}

// "invert_lookup", whatever its value, searches the table's own values in
// mode 0; mode 1 searches the breakpoints, mode 2 the values again.
TEST(AxisLookupTest, InverseLookupSearchesTheCells)
{
    Fixture f;
    vellora::Table* t = f.table(0x200, {0, 10, 20, 30});
    // The axis runs 0, 1, 2, 3 while the cells run 0, 10, 20, 30, so the same input tells which of
    // the two was searched.
    t->xAxis().setStartAndStep(0, 1);
    t->setAttribute("invert_lookup", "yes");
    AxisLookup lookup(f.model(t), 0);
    EXPECT_TRUE(lookup.definitionInverse());
    expectPositions(lookup, {{14, 1, 0.4}, {-20, 0, -0.5}});
    lookup.setMode(AxisLookupMode::neverInverse);
    // Cleared after each change of mode so that the next answer is worked out under the new mode
    // and cannot come from an earlier search.
    lookup.clearCache();
    // Against the breakpoints 0 to 3, 14 lies past the end and gives index 3 with the quarter
    // limit, where the cells gave 1 and 0.4.
    expectPositions(lookup, {{14, 3, 0.25}, {1.25, 1, 0.25}});
    lookup.setMode(AxisLookupMode::alwaysInverse);
    lookup.clearCache();
    expectPositions(lookup, {{14, 1, 0.4}});
}

TEST(AxisLookupTest, EqualNeighboursWithinAMillionth)
{
    Fixture f;
    vellora::Table* t = f.table(0x200, {0, 10, 20, 20});
    t->setAttribute("invert_lookup", "1");
    AxisLookup lookup(f.model(t), 0);
    // The last two cells are equal, so there is no gap to divide by. An input within a millionth
    // of them answers the last cell with fraction 0; 21 is clearly above and gets the half step
    // limit.
    expectPositions(lookup, {{20.0000001, 3, 0.0}, {21, 3, 0.5}});
}

// A map searched along its own first row (X) or first column (Y).
TEST(AxisLookupTest, InverseAlongTheCellsOfAMap)
{
    Fixture f;
    vellora::Map* m = f.vdf.createMap();
    m->setDataType(11);
    m->setAddress(0x300, 1);
    m->axisObject(0).setCount(4);
    m->axisObject(1).setCount(3);
    // Row 0: 0, 10, 20, 30; column 0: 0, 100, 200; placed where the map
    // keeps each cell.
    auto put = [&](std::uint32_t x, std::uint32_t y, std::uint8_t value) {
        // The map itself says where cell (x, y) lies, so the test does not depend on whether cells
        // are stored by row or by column. Adding the element number to the address works because a
        // cell is one byte.
        vellora::SiteIndex sites;
        sites.count = 2;
        sites.index = {x, y, 0};
        f.cal.poke(0x300 + std::uint32_t(m->siteElement(sites)), {value});
    };
    for (std::uint32_t x = 0; x < 4; ++x)
        put(x, 0, std::uint8_t(10 * x));
    // Cell (0, 0) was set to 0 by the loop and is shared by the row and the column, so column 0
    // reads 0, 100, 200.
    put(0, 1, 100);
    put(0, 2, 200);
    // "invert_lookup_y" inverts the Y axis only, whatever its value.
    m->setAttribute("invert_lookup_y", "0");
    IMetaObjectModel* model = f.model(m);
    AxisLookup x(model, 0);
    AxisLookup y(model, 1);
    EXPECT_FALSE(x.definitionInverse());
    EXPECT_TRUE(y.definitionInverse());
    // Only Y is inverted by the attribute, so X needs the mode to search its cells.
    x.setMode(AxisLookupMode::alwaysInverse);
    expectPositions(x, {{14, 1, 0.4}, {33, 3, 0.3}});
    // 140 lies 40 above cell 1 with a gap of 100, hence 0.4. An input far below the first cell of
    // the column gives fraction 0 here, not the -0.5 seen with a table.
    expectPositions(y, {{140, 1, 0.4}, {-500, 0, 0.0}});

    // A table has no second axis to search along, and no axis has a
    // negative index: nothing is written.
    vellora::Table* t = f.table(0x400, {0, 10});
    AxisLookup none(f.model(t), 1);
    AxisLookup negative(model, -1);
    for (AxisLookup* lookup : {&none, &negative}) {
        lookup->setMode(AxisLookupMode::alwaysInverse);
        int index = 7;
        double fraction = 7;
        EXPECT_FALSE(lookup->positionFromReal(Var::ofDouble(1), &index, &fraction));
        EXPECT_EQ(index, 7);
        EXPECT_EQ(fraction, 7);
    }
}

// The raw input takes the scaling of the axis's channel.
TEST(AxisLookupTest, RawInputThroughTheChannelsScaling)
{
    Fixture f;
    vellora::Table* t = f.table(0x200, {1, 2, 3, 4});
    t->xAxis().setExplicitValues(
        {Var::ofDouble(0), Var::ofDouble(10), Var::ofDouble(20), Var::ofDouble(30)});
    int index = 0;
    double fraction = 0;
    {
        AxisLookup noChannel(f.model(t), 0);
        EXPECT_EQ(noChannel.inputChannel(), nullptr);
        EXPECT_FALSE(noChannel.positionFromRaw(Var::ofUInt32(7), &index, &fraction));
        // The index started at 0, so -1 shows that a refusal for want of a channel does write the
        // index, unlike the refusals for a missing axis or model.
        EXPECT_EQ(index, -1);
    }
    t->xAxis().setChannelIndex(f.channel(2.0)->vdfIndex());
    AxisLookup lookup(f.model(t), 0);
    ASSERT_NE(lookup.inputChannel(), nullptr);
    // Raw 7 times the channel's scale 2 is 14, which lies 0.4 of a step above breakpoint 10.
    ASSERT_TRUE(lookup.positionFromRaw(Var::ofUInt32(7), &index, &fraction));
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(fraction, 0.4, 1e-9);
}

// An unchanged input reads no breakpoint until something that may move the
// breakpoints or their scaling is announced, or the owner clears the cache;
// without a holder nothing is reused.
TEST(AxisLookupTest, RepeatedInputIsAnsweredFromTheCache)
{
    // Each row runs its action between two questions. readsAgain tells whether the first question
    // after it reads the breakpoints, keepsReading whether the one after that still does.
    struct Case
    {
        const char* what;
        std::function<void(Fixture&, AxisLookup&)> between;
        bool readsAgain;
        bool keepsReading;
    };
    const Case cases[] = {
        {"nothing", [](Fixture&, AxisLookup&) {}, false, false},
        {"copied over", [](Fixture&, AxisLookup& l) { l = AxisLookup(l); }, false, false},
        {"announced write",
         [](Fixture& f, AxisLookup&) {
             // The bytes are the same as before, so the answer stays the same: the announcement
             // alone must cause the new read, not a difference in value.
             f.cal.write(0x100, {0, 10, 20, 30});
         },
         true, false},
        {"other cells written", [](Fixture& f, AxisLookup&) { f.cal.write(0x200, {9}); }, true,
         false},
        {"user scalar changed", [](Fixture& f, AxisLookup&) { f.vdf.userScalarChanged(); }, true,
         false},
        {"image replaced",
         [](Fixture& f, AxisLookup&) {
             f.ecu.setCalibration(nullptr);
             f.ecu.setCalibration(&f.cal);
         },
         true, false},
        {"cache cleared", [](Fixture&, AxisLookup& l) { l.clearCache(); }, true, false},
        {"holder gone",
         [](Fixture& f, AxisLookup&) {
             // The session lets go of the ECU before it is destroyed, so the lookup never reaches
             // a freed holder through it. The breakpoints can still be read, and the answer must
             // stay right.
             f.session.holder = nullptr;
             f.ownedEcu.reset();
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row starts with a zero count and an empty cache, so no action
        // affects the next row.
        Fixture f;
        vellora::Table* breakpoints = f.table(0x100, {0, 10, 20, 30});
        vellora::Table* t = f.table(0x200, {1, 2, 3, 4});
        t->xAxis().setKind(vellora::Axis::kCodeIndirect);
        t->xAxis().setChannelIndex(breakpoints->vdfIndex());
        AxisLookup lookup(f.model(t), 0);
        f.cal.watchStart = 0x100;
        f.cal.watchEnd = 0x104;
        auto ask = [&] {
            int index = -1;
            double fraction = 0;
            EXPECT_TRUE(lookup.positionFromReal(Var::ofDouble(14), &index, &fraction));
            EXPECT_EQ(index, 1);
            EXPECT_NEAR(fraction, 0.4, 1e-9);
        };
        ask();
        const int first = f.cal.reads;
        // Proves that the watched span really sees the breakpoint reads. Without it, a count stuck
        // at zero would satisfy the rows that expect no further read.
        ASSERT_GT(first, 0);
        ask();
        ASSERT_EQ(f.cal.reads, first);

        c.between(f, lookup);
        ask();
        const int second = f.cal.reads;
        EXPECT_EQ(second > first, c.readsAgain);
        ask();
        EXPECT_EQ(f.cal.reads > second, c.keepsReading);
    }
}

// A new value of the breakpoints, once announced, moves the answer.
TEST(AxisLookupTest, AnnouncedBreakpointsMoveTheAnswer)
{
    Fixture f;
    vellora::Table* breakpoints = f.table(0x100, {0, 10, 20, 30});
    vellora::Table* t = f.table(0x200, {1, 2, 3, 4});
    t->xAxis().setKind(vellora::Axis::kCodeIndirect);
    t->xAxis().setChannelIndex(breakpoints->vdfIndex());
    AxisLookup lookup(f.model(t), 0);
    expectPositions(lookup, {{14, 1, 0.4}});
    f.cal.write(0x100, {0, 12, 20, 30});
    // The input is the same, so a stale cache would answer 0.4 again. With 10 moved to 12 the
    // result is (14 - 12) / (20 - 12) = 0.25.
    expectPositions(lookup, {{14, 1, 0.25}});
}

// Inputs and objects the search cannot place answer false: a NaN input,
// fewer than two breakpoints or cells, no model.
TEST(AxisLookupTest, WhatCannotBePlacedAnswersFalse)
{
    Fixture f;
    vellora::Table* t = f.table(0x200, {0, 10, 20});
    t->xAxis().setExplicitValues({Var::ofDouble(0), Var::ofDouble(10), Var::ofDouble(20)});
    vellora::Table* single = f.table(0x300, {5});
    single->xAxis().setExplicitValues({Var::ofDouble(5)});
    vellora::Table* singleCell = f.table(0x310, {5});
    singleCell->setAttribute("invert_lookup", "1");

    AxisLookup onAxis(f.model(t), 0);
    AxisLookup oneBreakpoint(f.model(single), 0);
    AxisLookup oneCell(f.model(singleCell), 0);
    AxisLookup noModel(nullptr, 0);
    struct Refusal
    {
        const char* what;
        AxisLookup* lookup;
        double input;
    };
    // The input 5 equals the only breakpoint exactly and is refused all the same, since a single
    // point gives no step to measure by.
    const Refusal refusals[] = {
        {"NaN on an axis", &onAxis, std::nan("")},
        {"one breakpoint", &oneBreakpoint, 5.0},
        {"one cell", &oneCell, 6.0},
        {"NaN in cells", &oneCell, std::nan("")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        int index = -1;
        double fraction = 0;
        EXPECT_FALSE(r.lookup->positionFromReal(Var::ofDouble(r.input), &index, &fraction));
    }
    int index = 3;
    double fraction = 0.125;
    // Without a model neither call touches its outputs, so the 3 and 0.125 set above must survive
    // both.
    EXPECT_FALSE(noModel.positionFromReal(Var::ofDouble(1), &index, &fraction));
    EXPECT_FALSE(noModel.positionFromRaw(Var::ofDouble(1), &index, &fraction));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(fraction, 0.125);
    // Null outputs are allowed.
    EXPECT_TRUE(onAxis.positionFromReal(Var::ofDouble(4), nullptr, nullptr));

    // Once the definition is gone not even the cached answer is given.
    f.ownedVdf.reset();
    // Asks for 4 again, the input just answered with null outputs, so a remembered position would
    // be at hand if the lookup failed to notice that the definition is gone.
    EXPECT_FALSE(onAxis.positionFromReal(Var::ofDouble(4), &index, &fraction));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(fraction, 0.125);
}

} // namespace
} // namespace korr
