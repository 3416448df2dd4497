// The weighted editing tools and the raw steps of a selection on the real
// cell model, over a table held in memory: one row of four one-byte cells,
// scaled one to one.
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/WeightGrid.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace korr::weighted_editing_test {
namespace {

using korr::MetaObjectModel;
using korr::ModelSelection;
using korr::WeightGrid;

// A calibration in memory that refuses writes to one address, as a
// calibration refuses a locked site.
class RefusingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    // A write is matched by the address its reference starts at, and a refused one returns before
    // the counter, so writes holds just the calls passed on to the base class.
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        if (ref.address == refused)
            return false;
        // Counted before the base class answers, so a call that the base turns down still counts.
        ++writes;
        return MemoryCalibration::writeBytes(ref, data, state, option);
    }
    // The default lies far outside the 0x1000 bytes a Fixture gives its calibration, so nothing is
    // refused until a test sets an address.
    std::uint32_t refused = 0xFFFFFFFF;
    int writes = 0;
};

// Cells take one byte each with no gap, so column c of the table sits at kTable + c.
constexpr std::uint32_t kTable = 0x100;

// The members hold pointers to one another: cal to vdf, vdf and ecu to cal, session to ecu. Keep
// vdf declared ahead of cal, and build a Fixture in place, since a copied one would still point
// into the original.
struct Fixture
{
    vellora::Vdf vdf;
    RefusingCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    vellora::Table* table = nullptr;

    // The raw bytes of the four cells.
    explicit Fixture(std::vector<std::uint8_t> raw)
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        table = vdf.createTable();
        table->setName("table");
        table->setDataType(11);
        table->setAddress(kTable, 1);
        table->xAxis().setCount(4);
        cal.poke(kTable, raw);
    }
    // Reads the calibration itself and not the model, so a test sees what was really written
    // rather than a value the model has cached.
    std::vector<std::uint8_t> raw() const { return cal.peek(kTable, 4); }
};

// Builds a grid of one row. The constructor takes columns before rows, while setWeight takes the
// row before the column.
WeightGrid weights(std::vector<float> row)
{
    WeightGrid grid(std::uint32_t(row.size()), 1);
    for (int c = 0; c < int(row.size()); ++c)
        grid.setWeight(0, c, row[c]);
    return grid;
}

TEST(WeightedEditingTest, EachToolChangesEveryCellByItsWeight)
{
    // The member apply is a plain function pointer, so the lambdas below must capture nothing;
    // amounts are written into each of them.
    struct Case
    {
        const char* what;
        void (*apply)(MetaObjectModel&, const WeightGrid&);
        std::vector<float> weights;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    // Worked through: the half weight in "percent" adds 200 x 5 % x 0.5 = 5 and gives 205. In
    // "set" the quarter weight goes a quarter of the way from 0 to 20, which is 5. In "steps" 0.75
    // leads to 10.75, nearest to raw 11, and 0.25 leads to 10.25, nearest to raw 10. The tiny
    // weights are not zero, yet they must leave the byte as it was.
    const Case cases[] = {
        // Plus weight x 10.
        {"offset",
         [](MetaObjectModel& m, const WeightGrid& w) { m.offsetByWeights(w, 10.0f); },
         {1e-8f, 0.5f, 1.0f, 0.0f},
         {20, 20, 20, 20},
         {20, 25, 30, 20}},
        // Clamped to the object's range (0..255).
        {"offset clamped",
         [](MetaObjectModel& m, const WeightGrid& w) { m.offsetByWeights(w, -100.0f); },
         {1.0f, 0.0f, 0.0f, 0.0f},
         {20, 20, 20, 20},
         {0, 20, 20, 20}},
        // 5 % of the value added, scaled by the weight.
        {"percent",
         [](MetaObjectModel& m, const WeightGrid& w) { m.percentByWeights(w, 5.0, false); },
         {1.0f, 0.5f, 0.0f, 1.0f},
         {100, 200, 100, 200},
         {105, 205, 100, 210}},
        // Relative: 105 % of the value replaces it.
        {"percent relative",
         [](MetaObjectModel& m, const WeightGrid& w) { m.percentByWeights(w, 105.0, true); },
         {1.0f, 0.0f, 0.0f, 0.0f},
         {100, 100, 100, 100},
         {105, 100, 100, 100}},
        // Towards 20.
        {"set",
         [](MetaObjectModel& m, const WeightGrid& w) { m.setByWeights(w, 20.0); },
         {1.0f, 0.5f, 0.25f, 1e-9f},
         {0, 0, 0, 0},
         {20, 10, 5, 0}},
        // A full weight writes the next raw value; a partial one the raw
        // value nearest to its share of one scaled step.
        {"steps",
         [](MetaObjectModel& m, const WeightGrid& w) { m.stepByWeights(w, 1); },
         {1.0f, 0.75f, 0.25f, 0.0f},
         {10, 10, 10, 10},
         {11, 11, 10, 10}},
        {"steps down",
         [](MetaObjectModel& m, const WeightGrid& w) { m.stepByWeights(w, -1); },
         {1.0f, 0.0f, 0.0f, 0.0f},
         {10, 10, 10, 10},
         {9, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fixture and model, so neither bytes nor cached values carry over
        // from the case before.
        Fixture f(c.before);
        MetaObjectModel model(f.table, &f.session);
        c.apply(model, weights(c.weights));
        EXPECT_EQ(f.raw(), c.after);
    }
}

TEST(WeightedEditingTest, APartialStepMovesTheCachedValueByItsShareOfTheStep)
{
    Fixture f({10, 10, 10, 10});
    MetaObjectModel model(f.table, &f.session);
    model.stepByWeights(weights({0.25f, 0.0f, 0.0f, 0.0f}), 1);
    // The cache holds 10 + 0.25 x 1 = 10.25, a fraction the one-byte cell cannot store. The
    // nearest raw value is still 10, so the calibration is not called.
    EXPECT_DOUBLE_EQ(*model.getRVal(model.makeIndex(0, 0)), 10.25);
    EXPECT_EQ(f.cal.writes, 0);
}

TEST(WeightedEditingTest, AnUnchangedRawValueIsNotWritten)
{
    Fixture f({20, 20, 20, 20});
    MetaObjectModel model(f.table, &f.session);
    // 0.1 is a tenth of one raw step: the raw value stays.
    model.offsetByWeights(weights({1.0f, 1.0f, 1.0f, 1.0f}), 0.1f);
    EXPECT_EQ(f.cal.writes, 0);
}

TEST(WeightedEditingTest, ARefusedCellLeavesTheRestOfTheWalk)
{
    Fixture f({20, 20, 20, 20});
    // Refuses the second cell, so there are cells to change both before and after the failure.
    f.cal.refused = kTable + 1;
    MetaObjectModel model(f.table, &f.session);
    model.offsetByWeights(weights({1.0f, 1.0f, 1.0f, 1.0f}), 1.0f);
    EXPECT_EQ(f.raw(), (std::vector<std::uint8_t>{21, 20, 21, 21}));
}

TEST(WeightedEditingTest, ReadOnlyObjectsAndModelsWithoutHolderAreLeftAlone)
{
    Fixture f({20, 20, 20, 20});
    f.table->setFlag(vellora::EcuObject::kReadOnly, true);
    MetaObjectModel readOnly(f.table, &f.session);
    readOnly.offsetByWeights(weights({1.0f, 1.0f, 1.0f, 1.0f}), 10.0f);
    readOnly.stepSelection(ModelSelection(readOnly.makeIndex(0, 0)), 1);
    f.table->setFlag(vellora::EcuObject::kReadOnly, false);
    // A default-constructed model has neither object nor session; the tool has to return without
    // reaching for either.
    MetaObjectModel detached;
    detached.setByWeights(weights({1.0f}), 3.0);
    // One check covers all three calls above, because the counter is never reset.
    EXPECT_EQ(f.cal.writes, 0);
}

TEST(WeightedEditingTest, StepSelectionStepsTheSelectedCellsOnly)
{
    Fixture f({10, 10, 10, 10});
    MetaObjectModel model(f.table, &f.session);
    ModelSelection selection;
    selection.add(model.makeIndex(0, 1));
    selection.add(model.makeIndex(0, 3));
    model.stepSelection(selection, 3);
    EXPECT_EQ(f.raw(), (std::vector<std::uint8_t>{10, 13, 10, 13}));
    EXPECT_DOUBLE_EQ(*model.getRVal(model.makeIndex(0, 1)), 13.0);
    // Written as changed.
    EXPECT_EQ(f.cal.stateAt(kTable + 1) & 0x1F, 2);
    model.stepSelection(ModelSelection(), 1);
    // The count stays at two: one write for each selected cell, although each moved three steps,
    // and none for the empty selection.
    EXPECT_EQ(f.cal.writes, 2);
}
} // namespace
} // namespace korr::weighted_editing_test

namespace korr::weighted_editing_test {
namespace {

TEST(CollectParametersTest, AnObjectAndItsDependenciesGiveTheirParameters)
{
    Fixture f({0, 0, 0, 0});
    vellora::Parameter* rpm = f.vdf.createParameter();
    rpm->setName("RPM");
    rpm->setAddress(0x300, 2);
    // The axis refers to its parameter by index in the definition. This link is the only way from
    // the table to the parameter.
    f.table->xAxis().setChannelIndex(rpm->vdfIndex());
    MetaObjectModel tableModel(f.table, &f.session);
    MetaObjectList list;
    tableModel.collectParameters(list);
    EXPECT_EQ(list, MetaObjectList{rpm});
    MetaObjectModel parameterModel(rpm, &f.session);
    // Without this the parameter found through the table would still be in the list, and the next
    // check could pass even if the second call added nothing.
    list.clear();
    parameterModel.collectParameters(list);
    EXPECT_EQ(list, MetaObjectList{rpm});
}
} // namespace
} // namespace korr::weighted_editing_test

namespace korr::weighted_editing_test {
namespace {

// A view's proxy over the real model: the view moves its selection in its
// own orientation, the model moves it in the object's.
TEST(ProxyOverModelTest, AMoveDownAReversedTransposedViewMovesTheSourceLeft)
{
    Fixture f({1, 2, 3, 4});
    MetaObjectModel model(f.table, &f.session);
    MetaObjectModelProxy proxy;
    // Transposing turns the single row of four into four rows, and the inversion reverses them, so
    // view row v shows table column 3 - v.
    proxy.setSource(&model, ProxyOrientation::kTranspose | ProxyOrientation::kInvertY);
    ASSERT_EQ(proxy.rowCount(), 4);
    ModelSelection selection(model.makeIndex(0, 2));
    // The selection is kept in the model's indexes. Column 2 appears in view row 1; one row down
    // is view row 2, which is column 1.
    EXPECT_TRUE(proxy.moveSelection(selection, 0, 1));
    EXPECT_EQ(selection, ModelSelection(model.makeIndex(0, 1)));
    // The proxy's top row is the table's last cell.
    EXPECT_EQ(proxy.getScaled(proxy.makeIndex(0, 0), nullptr).toDouble(), 4.0);
}
// A map or table of random shape, type, scaling and bytes, twice over: the
// percentage change by elements and the same change by axes must leave the
// same bytes, states and cached values.
struct RandomObject
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x4000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session{&ecu};
    vellora::ComType* object = nullptr;
    std::uint32_t bytes = 0;

    // Everything is drawn from the seed, so two objects built with the same arguments are twins.
    // Adding or reordering draws changes what every seed produces.
    RandomObject(std::uint32_t seed, bool map)
    {
        std::mt19937 random(seed);
        struct Type
        {
            std::uint32_t number, size;
        };
        // Each data type is paired with its cell size in bytes; the size goes into the address and
        // the byte count, so the two must stay matched.
        const Type types[] = {{11, 1}, {10, 1}, {7, 2}, {8, 2}, {9, 2}, {1, 4}, {3, 4}};
        const Type type = types[random() % std::size(types)];
        const double factors[] = {1.0, 0.5, 0.1, 2.5, 0.01};
        const double offsets[] = {0.0, -40.0, 3.25};
        const int columns = 1 + int(random() % 11);
        const int rows = map ? 1 + int(random() % 9) : 1;
        const auto gap = std::uint16_t(random() % 2);
        if (map) {
            vellora::Map* m = vdf.createMap();
            m->axisObject(0).setCount(columns);
            m->axisObject(1).setCount(rows);
            object = m;
        } else {
            vellora::Table* t = vdf.createTable();
            t->xAxis().setCount(columns);
            object = t;
        }
        object->setName("object");
        object->setDataType(type.number);
        object->setAddress(0x100, type.size, gap);
        object->setFactor(factors[random() % std::size(factors)]);
        object->setOffsetValue(offsets[random() % std::size(offsets)]);
        // Includes the gap after each cell: 3 rows of 4 two-byte cells with a gap of 1 take 12 x 3
        // = 36 bytes. The gaps are filled and compared too, so a write that strays into one shows
        // up.
        bytes = std::uint32_t(rows * columns) * (type.size + gap);
        std::vector<std::uint8_t> data(bytes);
        for (std::uint8_t& b : data)
            b = std::uint8_t(random());
        cal.poke(0x100, data);
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
    }
    std::vector<std::uint8_t> states() const
    {
        std::vector<std::uint8_t> out;
        for (std::uint32_t a = 0x100; a < 0x100 + bytes; ++a)
            out.push_back(cal.stateAt(a));
        return out;
    }
};

// A NaN compares unequal even to itself, so all NaNs are mapped to one pattern. Other values are
// compared bit by bit, which also tells 0.0 from -0.0.
std::uint64_t bitsOf(double value)
{
    return std::isnan(value) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(value);
}

TEST(WeightedEditingTest, PercentByElementsAgreesWithPercentByAxesOnRandomObjects)
{
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(seed);
        const bool map = seed % 4 != 0;
        RandomObject fast(seed, map);
        RandomObject plain(seed, map);
        korr::RCPtr<MetaObjectModel> a(new MetaObjectModel(fast.session, *fast.object));
        korr::RCPtr<MetaObjectModel> b(new MetaObjectModel(plain.session, *plain.object));
        // If the first model did not qualify for the walk by elements, the comparison with the
        // walk by site would prove nothing, so the test stops here.
        ASSERT_TRUE(a->cellsAreElements()) << "the walk by elements is taken";
        const int rows = a->rowCount(), columns = a->columnCount();
        std::mt19937 random(seed * 7919u);
        // A grid of the object's size, a row or column short of it (the
        // cells outside weigh nothing) or one wider.
        const int gridColumns = std::max(1, columns + int(seed % 3) - 1);
        // Dividing by 3 first varies the rows independently of the columns, so nine seeds in a row
        // meet all nine pairs of offsets. Seed 5 gives one column more and the same number of
        // rows.
        const int gridRows = std::max(1, rows + int(seed / 3 % 3) - 1);
        WeightGrid weights{std::uint32_t(gridColumns), std::uint32_t(gridRows)};
        const float choices[] = {0.0f, 1.0f, 1.0f, 0.3f, -0.5f, 2.0f, 1e-9f};
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c)
                weights.setWeight(r, c, choices[random() % std::size(choices)]);
        // Gives -25 to 25 in quarter steps. The generator's result is unsigned, so it is converted
        // to int before 100 is taken off; otherwise small draws would wrap round to huge values.
        const double percent = double(int(random() % 201) - 100) / 4.0;
        const bool relative = random() % 2;
        // The second pass starts from the values and states the first one left, so a difference
        // that only matters to a later edit is caught as well.
        for (int pass = 0; pass < 2; ++pass) {
            a->percentByWeights(weights, percent, relative);
            b->percentByWeightsBySite(weights, percent, relative);
        }
        EXPECT_EQ(fast.cal.peek(0x100, fast.bytes), plain.cal.peek(0x100, plain.bytes));
        EXPECT_EQ(fast.states(), plain.states());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                EXPECT_EQ(bitsOf(*a->getRVal(a->makeIndex(r, c))),
                          bitsOf(*b->getRVal(b->makeIndex(r, c))))
                    << r << "," << c;
    }
}

} // namespace
} // namespace korr::weighted_editing_test
