// The editing members every model offers (fill, interpolate, locks, value
// states, labels), over a plain grid model.
#include "app/calmodel/tests/FakeCellModel.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <vector>

namespace korr::model_editing_test {
namespace {

using test::FakeCellModel;

using Grid = std::vector<std::vector<double>>;

Grid valuesOf(FakeCellModel& model)
{
    Grid grid(model.rowCount(), std::vector<double>(model.columnCount()));
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            grid[r][c] = model.value(r, c);
    return grid;
}

// Every cell of a 2 x 3 grid but (0, 1): values 0 1 2 / 10 11 12.
ModelSelection allButTopMiddle()
{
    ModelSelection selection;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != 0 || c != 1)
                selection.add(ModelIndex(r, c));
    return selection;
}

TEST(ModelEditingTest, FillCopiesTheFirstSelectedValueInTheScanDirection)
{
    struct Case
    {
        FillDirection direction;
        Grid expected;
    };
    const Case cases[] = {
        {FillDirection::Right, {{0, 1, 0}, {10, 10, 10}}},
        {FillDirection::Left, {{2, 1, 2}, {12, 12, 12}}},
        // Column 1 has one cell only.
        {FillDirection::Down, {{0, 1, 2}, {0, 11, 2}}},
        {FillDirection::Up, {{10, 1, 12}, {10, 11, 12}}},
        // Not a direction.
        {static_cast<FillDirection>(1), {{0, 1, 2}, {10, 11, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        FakeCellModel model(2, 3);
        model.fill(allButTopMiddle(), c.direction);
        EXPECT_EQ(valuesOf(model), c.expected);
        // Written cells are marked pasted; the first of each scan and the
        // cell outside the selection keep their state.
        EXPECT_EQ(model.state(0, 1), 0);
        if (c.direction == FillDirection::Right) {
            EXPECT_EQ(model.state(0, 0), 0);
            EXPECT_EQ(model.state(0, 2), ValueState::Pasted);
        }
    }
}

TEST(ModelEditingTest, FillAndInterpolateNeedACalibrationHolderAndASelection)
{
    FakeCellModel model(2, 3);
    model.ecu = nullptr;
    model.fill(allButTopMiddle(), FillDirection::Right);
    model.interpolate(allButTopMiddle(), 0);
    EXPECT_EQ(model.writes, 0);
    FakeCellModel other(2, 3);
    other.fill(ModelSelection(), FillDirection::Right);
    other.interpolate(ModelSelection(), 0);
    EXPECT_EQ(other.writes, 0);
}

// The holder is held for the whole run of writes: its views hear of the
// cells changed in one batch, not one change per cell.
TEST(ModelEditingTest, FillAndInterpolatePassTheirChangesOnAsOneBatch)
{
    auto image = std::make_shared<vellora::Calibration>(std::make_shared<vellora::Vdf>());
    FakeCellModel model(2, 3);
    model.ecu->attachCalibration(image);
    std::vector<std::size_t> batches;
    image->changed.connect([&](const std::vector<vellora::ChangeDetail>& changes) {
        batches.push_back(changes.size());
    });
    model.fill(allButTopMiddle(), FillDirection::Right);
    EXPECT_EQ(batches, std::vector<std::size_t>{3});
    batches.clear();
    model.interpolate(allButTopMiddle(), 0);
    EXPECT_EQ(batches, std::vector<std::size_t>{5});
    model.ecu->attachCalibration(nullptr);
}

TEST(ModelEditingTest, InterpolateFillsTheBoxFromItsCornersOrEdges)
{
    struct Case
    {
        int kind;
        Grid expected;
    };
    // Corners 0, 4, 8, 16; the edge cells of the middle row and column
    // hold 1 (left), 3 (right), 5 (top) and 7 (bottom).
    const Grid start = {{0, 5, 4}, {1, 99, 3}, {8, 7, 16}};
    const Case cases[] = {
        {0, {{0, 2, 4}, {4, 7, 10}, {8, 12, 16}}},
        {1, {{0, 2, 4}, {1, 2, 3}, {8, 12, 16}}},
        {2, {{0, 5, 4}, {4, 6, 10}, {8, 7, 16}}},
        {3, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeCellModel model(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                model.value(r, col) = start[r][col];
        ModelSelection all(ModelIndex(0, 0), ModelIndex(2, 2));
        model.interpolate(all, c.kind);
        EXPECT_EQ(valuesOf(model), c.expected);
        if (c.kind != 3) {
            EXPECT_EQ(model.state(1, 1), ValueState::Calculated);
        }
    }
}

TEST(ModelEditingTest, InterpolatingOneCellWritesItsOwnValueBack)
{
    FakeCellModel model(2, 2);
    model.interpolate(ModelSelection(ModelIndex(1, 0)), 0);
    EXPECT_EQ(model.value(1, 0), 10.0);
    EXPECT_EQ(model.writes, 1);
    EXPECT_EQ(model.state(1, 0), ValueState::Calculated);
}

class LockSwitchOn : public ::testing::Test
{
protected:
    const vellora::Calibration::LockSwitchScope on_{true};
};

TEST_F(LockSwitchOn, LockingRewritesTheCellOnlyWhenTheLockChanges)
{
    FakeCellModel model(1, 2);
    const ModelIndex cell(0, 1);
    model.state(0, 1) = ValueState::Changed;
    EXPECT_FALSE(model.isLocked(cell));
    model.setLocked(cell, true);
    EXPECT_TRUE(model.isLocked(cell));
    EXPECT_EQ(model.state(0, 1), ValueState::Changed | ValueState::Locked);
    EXPECT_EQ(model.value(0, 1), 1.0);
    EXPECT_EQ(model.writes, 1);

    model.setLocked(cell, true);
    EXPECT_EQ(model.writes, 1) << "a locked cell locked again is not written";

    // Unlocking writes past the switch, which is on again afterwards.
    model.setLocked(cell, false);
    EXPECT_FALSE(model.isLocked(cell));
    EXPECT_EQ(model.state(0, 1), ValueState::Changed);
    EXPECT_TRUE(vellora::Calibration::lockSwitch());
}

TEST_F(LockSwitchOn, AFailedLockWriteRestoresTheSwitch)
{
    FakeCellModel model(1, 1);
    model.failWrites = true;
    EXPECT_THROW(model.setLocked(ModelIndex(0, 0), true), std::runtime_error);
    EXPECT_TRUE(vellora::Calibration::lockSwitch());
}

TEST_F(LockSwitchOn, ALockedCellRefusesOtherEdits)
{
    FakeCellModel model(1, 3);
    model.setLocked(ModelIndex(0, 2), true);
    model.fill(ModelSelection(ModelIndex(0, 0), ModelIndex(0, 2)), FillDirection::Right);
    EXPECT_EQ(model.value(0, 1), 0.0);
    EXPECT_EQ(model.value(0, 2), 2.0);
}

TEST(ModelEditingTest, SetValueStateRewritesTheCurrentValue)
{
    FakeCellModel model(1, 1);
    model.value(0, 0) = 4.5;
    model.setValueState(ModelIndex(0, 0), ValueState::Optimised);
    EXPECT_EQ(model.state(0, 0), ValueState::Optimised);
    EXPECT_EQ(model.value(0, 0), 4.5);
}

TEST(ModelEditingTest, AxisLabelAddsTheUnitInBrackets)
{
    FakeCellModel model(1, 1);
    EXPECT_EQ(model.getAxisLabel(0).toUtf8(), "X axis");
    model.unit = vellora::UnitsRecord(String("rpm"));
    EXPECT_EQ(model.getAxisUnitText(0).toUtf8(), "rpm");
    EXPECT_EQ(model.getAxisLabel(1).toUtf8(), "Y axis [rpm]");
}

} // namespace
} // namespace korr::model_editing_test
