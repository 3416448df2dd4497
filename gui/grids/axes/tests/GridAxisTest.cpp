/*
 * Checks the axis classes through their public calls, mostly with tables of positions and the
 * expected cell, offset and boundary. The helpers endsOf and positionsOf turn an axis into a plain
 * vector, so that a whole layout is compared at once. The variable axis is also changed at random
 * and compared, pixel by pixel, with LinearReference, a plain scan over the same ends. Many
 * expected numbers depend on the default sizes of the classes, 16 for a fixed cell and 120 for a
 * variable one, and change with them.
 */
#include "gui/grids/axes/GridAxisAutoVariable.h"
#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/grids/axes/GridAxisVariable.h"
#include "gui/grids/axes/GridAxisVariableResize.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using namespace korr::gui;

namespace {

// Works for the variable axes, where cellValue is the end of a cell. On a fixed axis cellValue is
// the cell's share of the extent, and on the automatic axis its weight, so the result would not be
// ends there.
std::vector<int> endsOf(const GridAxis& axis)
{
    std::vector<int> ends;
    for (int i = 0; i < axis.count(); ++i)
        ends.push_back(static_cast<int>(axis.cellValue(i)));
    return ends;
}

std::vector<int> positionsOf(const GridAxis& axis)
{
    std::vector<int> positions;
    // Runs up to and including the count, so the last entry is the end of the last cell and the
    // vector has one entry more than there are cells.
    for (int i = 0; i <= axis.count(); ++i)
        positions.push_back(axis.cellPosition(i));
    return positions;
}

// A variable axis of three cells of 120 with the first set to 50.
GridAxisVariable threeColumns()
{
    GridAxisVariable axis;
    axis.setCount(3);
    axis.setCellSize(0, 50);
    return axis;
}

// ---- fixed axis

TEST(GridAxisFixed, FractionalSizeLaysOutTruncatedProducts)
{
    GridAxisFixed axis;
    axis.setSize(16.5f);
    axis.setCount(3);
    // The products are 16.5, 33 and 49.5; each is truncated by itself, which is why the middle
    // cell is one pixel wider than its neighbours.
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 16, 33, 49}));
    EXPECT_EQ(axis.cellSize(0), 16.0f);
    EXPECT_EQ(axis.cellSize(1), 17.0f);
    EXPECT_EQ(axis.cellSize(2), 16.0f);
    EXPECT_EQ(axis.extent(), 49);
    const struct
    {
        int position;
        int cell;
    } cases[] = {{-1, -1}, {0, 0}, {15, 0}, {16, 1}, {32, 1}, {33, 2}, {48, 2}, {49, 3}, {500, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(axis.cellAt(c.position), c.cell);
    }
}

// The first pixel of a cell belongs to it even where position / size falls
// just short of the cell's index (49 / 16.5 is 2.97, but cell 3 starts at 49).
TEST(GridAxisFixed, CellAtAgreesWithCellPositionsForFractionalSizes)
{
    // With 1/3 several cells share a pixel: cells 0, 1 and 2 all start at 0, and cellAt(0) has to
    // give 2, the last of them, because the start of the following cell must lie strictly above
    // the position.
    for (float size : {16.5f, 16.3f, 7.7f, 1.0f / 3.0f, 2.9f, 25.0f}) {
        SCOPED_TRACE(size);
        GridAxisFixed axis;
        axis.setSize(size);
        axis.setCount(200);
        for (int p = 0; p < axis.extent(); ++p) {
            const int cell = axis.cellAt(p);
            ASSERT_LE(axis.cellPosition(cell), p) << p;
            ASSERT_GT(axis.cellPosition(cell + 1), p) << p;
            // Inside the axis the end of the cell found is never before the position, so the
            // offset cannot be positive.
            ASSERT_LE(axis.offsetFromCellEnd(p), 0) << p;
        }
    }
}

TEST(GridAxisFixed, StretchSharesTheHeldLengthOverTheCells)
{
    const struct
    {
        bool stretch;
        int count;
        int length;
        int minLength;
        int maxLength;
        float size;
    } cases[] = {
        {true, 4, 100, 0, INT_MAX, 25.0f},
        {false, 4, 100, 0, INT_MAX, 16.0f},
        {true, 0, 100, 0, INT_MAX, 16.0f},
        {true, 4, 10, 40, INT_MAX, 10.0f},
        {true, 4, 1000, 0, 200, 50.0f},
        {true, 3, 100, 0, INT_MAX, 100.0f / 3.0f},
        // The minimum cell size is for dragging, not for stretching.
        {true, 4, 8, 0, INT_MAX, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stretch << " " << c.count << " " << c.length);
        GridAxisFixed axis;
        axis.setCount(c.count);
        axis.setStretch(c.stretch);
        axis.setMinLength(c.minLength);
        axis.setMaxLength(c.maxLength);
        // Has to come last: the size is worked out in this call from the count, flag and limits
        // already set, and setting those later does not work it out again.
        axis.setAvailableLength(c.length);
        EXPECT_EQ(axis.size(), c.size);
        EXPECT_EQ(axis.minLength(), c.minLength);
        EXPECT_EQ(axis.maxLength(), c.maxLength);
    }
}

// Beyond the extent the boundary is the extent while the position is less
// than half a cell past it, then as far again past the position.
TEST(GridAxisFixed, ResizeBoundaries)
{
    GridAxisFixed axis;
    axis.setSize(20.0f);
    axis.setCount(3); // extent 60
    const struct
    {
        int position;
        int offset;
        int boundary;
        int distance;
    } cases[] = {{5, -15, 20, 15}, {19, -1, 20, 1},  {20, -20, 40, 20},
                 {59, -1, 60, 1},  {65, 5, 60, 5},   {69, 9, 60, 9},
                 {70, 10, 80, 10}, {75, 15, 90, 15}, {-4, -4, 0, 4}};
    // Half a cell is 10 here. Position 69 is 9 past the extent and still gets the boundary 60,
    // while 70 is 10 past it and gets 70 + 10 = 80. Before the axis the boundary is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(axis.offsetFromCellEnd(c.position), c.offset);
        EXPECT_EQ(axis.resizeBoundaryAt(c.position), c.boundary);
        EXPECT_EQ(axis.distanceToResizeBoundary(c.position), c.distance);
    }
}

TEST(GridAxisFixed, SizeSettersHoldTheMinimumSize)
{
    GridAxisFixed axis;
    axis.setCount(5);
    // The minimum size is 10 here, so 3 is raised to it; the index chooses nothing, which is why
    // -7 is accepted below.
    EXPECT_TRUE(axis.setCellSize(3, 3.0f));
    EXPECT_EQ(axis.size(), 10.0f);
    EXPECT_TRUE(axis.setCellSize(-7, 24.0f));
    EXPECT_EQ(axis.size(), 24.0f);

    const int sizes[] = {4, 30};
    // A count of 0 leaves the size alone and still returns true, so the result does not tell
    // whether a size was taken.
    EXPECT_TRUE(axis.setSizes(sizes, 0));
    EXPECT_EQ(axis.size(), 24.0f);
    // Just the first value counts: 4 is raised to 10 and the 30 is not looked at.
    EXPECT_TRUE(axis.setSizes(sizes, 2));
    EXPECT_EQ(axis.size(), 10.0f);

    const float shares[] = {0.5f};
    EXPECT_FALSE(axis.setRelativeSizes(shares, 1));
    EXPECT_EQ(axis.size(), 10.0f);
    // setSize and setDefaultSize are not held.
    axis.setSize(3.0f);
    EXPECT_EQ(axis.defaultSize(), 3.0f);
}

TEST(GridAxisFixed, OneResizableFlagAndRelativeSizes)
{
    GridAxisFixed axis;
    EXPECT_EQ(axis.relativeSize(0), 0.0f); // no extent, no share
    axis.setCount(4);
    axis.setSize(25.0f);
    EXPECT_FALSE(axis.isResizable(2));
    // Both indexes lie outside the four cells on purpose: the flag belongs to the axis, so marking
    // cell 99 also marks cell -1.
    axis.setResizable(99, true);
    EXPECT_TRUE(axis.isResizable(-1));
    EXPECT_EQ(axis.relativeSize(1), 0.25f);
    EXPECT_EQ(axis.cellValue(1), 0.25f);
    EXPECT_TRUE(axis.isFixed());
}

// ---- variable axes

TEST(GridAxisVariable, ShrinkingAndGrowingBringsBackTheFormerEnds)
{
    GridAxisVariable axis;
    axis.setCount(3);
    EXPECT_EQ(endsOf(axis), (std::vector<int>{120, 240, 360}));
    // Cell 0 shrinks by 70 and the later ends move back by the same 70, so the other two cells
    // stay 120 wide.
    EXPECT_TRUE(axis.setCellSize(0, 50));
    EXPECT_EQ(endsOf(axis), (std::vector<int>{50, 170, 290}));
    // Two of the three ends now lie beyond the count. They are held, not dropped, so the next
    // setCount(3) finds them instead of laying out new cells.
    axis.setCount(1);
    EXPECT_EQ(axis.extent(), 50);
    axis.setCount(3);
    EXPECT_EQ(endsOf(axis), (std::vector<int>{50, 170, 290}));
    // Just the fourth cell is new; it takes the default size from the last end held, 290 + 120 =
    // 410.
    axis.setCount(4);
    EXPECT_EQ(endsOf(axis), (std::vector<int>{50, 170, 290, 410}));
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 50, 170, 290, 410}));
    EXPECT_EQ(axis.cellSize(1), 120.0f);
    // No fifth end is held, so there is no cell 4 to measure and the size is 0.
    EXPECT_EQ(axis.cellSize(4), 0.0f);
    EXPECT_EQ(axis.cellSize(-1), 0.0f);
    EXPECT_FALSE(axis.isFixed());
}

TEST(GridAxisVariable, OffsetsAndResizeBoundaries)
{
    const GridAxisVariable axis = threeColumns(); // ends 50, 170, 290
    const struct
    {
        int position;
        int cell;
        int offset;
        int boundary;
        int distance;
    } cases[] = {
        {45, 0, -5, 50, 5},    {0, 0, -50, 50, 50}, {50, 1, -120, 170, 120}, {169, 1, -1, 170, 1},
        {300, 3, 10, 310, 10}, {290, 3, 0, 290, 0}, {-3, -1, -53, 0, 3},
    };
    // At -3 there is no cell, yet the offset is still taken from the end of the first one, -3 - 50
    // = -53, while the resize boundary is 0. A position equal to an end belongs to the next cell,
    // so 50 is in cell 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(axis.cellAt(c.position), c.cell);
        EXPECT_EQ(axis.offsetFromCellEnd(c.position), c.offset);
        EXPECT_EQ(axis.resizeBoundaryAt(c.position), c.boundary);
        EXPECT_EQ(axis.distanceToResizeBoundary(c.position), c.distance);
    }
}

TEST(GridAxisVariable, SpacingAtTheEndOfEachCell)
{
    GridAxisVariable axis;
    axis.setCount(2);
    axis.setCellSize(0, 50); // ends 50, 170
    // The spacing is the last pixels of a cell, not a gap between cells: with 2, cell 0 has it at
    // 48 and 49, and 50 is already cell 1. Position 170 is the extent and so outside.
    axis.setSpacing(2);
    EXPECT_EQ(axis.spacing(), 2);
    const struct
    {
        int position;
        bool inSpacing;
    } cases[] = {{48, true},  {49, true},   {47, false}, {50, false}, {168, true},
                 {169, true}, {170, false}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(axis.isInSpacing(c.position), c.inSpacing);
    }
}

TEST(GridAxisVariable, ResizableOnlyWhereMarked)
{
    GridAxisVariable axis;
    axis.setCount(3);
    axis.setResizable(1, true);
    axis.setResizable(7, true); // beyond the cells: ignored
    EXPECT_FALSE(axis.isResizable(0));
    EXPECT_TRUE(axis.isResizable(1));
    EXPECT_FALSE(axis.isResizable(7));
    EXPECT_FALSE(axis.isResizable(-1));
    // Shrinking keeps the bits; new cells come unmarked.
    axis.setCount(1);
    // The bits of the first three cells were kept, with cell 1 still marked; the two added for
    // cells 3 and 4 start as false.
    axis.setCount(5);
    EXPECT_TRUE(axis.isResizable(1));
    EXPECT_FALSE(axis.isResizable(4));

    GridAxisVariableResize every;
    every.setCount(3);
    // The base class takes the call and ignores it, so every cell stays resizable.
    every.setResizable(1, false);
    EXPECT_TRUE(every.isResizable(0));
    EXPECT_TRUE(every.isResizable(1));
}

TEST(GridAxisVariable, WholeAxisSizeSetters)
{
    GridAxisVariable axis;
    axis.setCount(3);
    axis.setDefaultSize(30.0f); // changes no existing cell
    EXPECT_EQ(endsOf(axis), (std::vector<int>{120, 240, 360}));
    axis.setSize(10.5f);
    // The sums 10.5, 21 and 31.5 are truncated one by one, so the fraction is carried on to the
    // next cell.
    EXPECT_EQ(endsOf(axis), (std::vector<int>{10, 21, 31}));
    EXPECT_EQ(axis.size(), 10.5f);

    const int sizes[] = {20, 30};
    EXPECT_TRUE(axis.setSizes(sizes, 2)); // the third cell keeps its end
    // The third end was 31, below the new second end of 50, so it is raised to 50 and the cell has
    // no width left.
    EXPECT_EQ(endsOf(axis), (std::vector<int>{20, 50, 50}));

    // Set before the shares, which are multiplied by the length held at the time: 400 gives 100,
    // 100 and 200 pixels.
    axis.setAvailableLength(400);
    const float shares[] = {0.25f, 0.25f, 0.5f};
    EXPECT_TRUE(axis.setRelativeSizes(shares, 3));
    EXPECT_EQ(endsOf(axis), (std::vector<int>{100, 200, 400}));
    EXPECT_EQ(axis.relativeSize(2), 0.5f);
}

// Cell indexes outside the axis read nothing and change nothing.
TEST(GridAxisIndexes, OutsideTheCellsGiveZeroOrFalse)
{
    GridAxisVariable variable;
    variable.setCount(3);
    variable.setCount(2); // a third end is kept beyond the count
    GridAxisAutoVariable automatic;
    automatic.setCount(2);
    for (GridAxis* axis : std::vector<GridAxis*>{&variable, &automatic}) {
        // Index 2 is the telling one for the variable axis: an end is still held there, so a check
        // against the array instead of the count would read it and move it.
        for (int index : {-1, -100, 2, 3, 1000}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(axis->cellValue(index), 0.0f);
            EXPECT_FALSE(axis->setCellSize(index, 40.0f));
        }
    }
    EXPECT_EQ(endsOf(variable), (std::vector<int>{120, 240}));
    EXPECT_EQ(automatic.cellValue(0), 1.0);
    EXPECT_EQ(automatic.cellValue(1), 1.0);
}

// Sizes never go negative, so the ends never fall: a negative size, pixel
// sizes for the first cells overtaking a later end, cells kept beyond the
// count while an earlier one grew.
TEST(GridAxisVariable, EndsNeverFall)
{
    GridAxisVariable axis;
    axis.setCount(3);
    // The size is held at 0, so cell 1 ends where it starts, at 120, and the last end moves back
    // by the 120 that cell 1 lost.
    axis.setCellSize(1, -50.0f);
    EXPECT_EQ(endsOf(axis), (std::vector<int>{120, 120, 240}));

    GridAxisVariable sizes;
    sizes.setCount(3);
    const int first[] = {300};
    // This writes 300 over the first end and leaves 240 and 360. The second would fall below the
    // first and is raised to 300; the third needs no change.
    sizes.setSizes(first, 1);
    EXPECT_EQ(endsOf(sizes), (std::vector<int>{300, 300, 360}));

    GridAxisVariable kept;
    kept.setCount(3);
    kept.setCount(1);
    // The shift of 180 also reaches the ends beyond the count, 240 and 360, which become 420 and
    // 540.
    kept.setCellSize(0, 300);
    kept.setCount(3); // the kept cells come back with their sizes
    EXPECT_EQ(endsOf(kept), (std::vector<int>{300, 420, 540}));

    GridAxisVariable negative;
    negative.setDefaultSize(-5.0f);
    negative.setCount(3);
    EXPECT_EQ(endsOf(negative), (std::vector<int>{0, 0, 0}));
    // No end exceeds 0 when every cell is empty, so even position 0 lies past the last cell and
    // the count comes back.
    EXPECT_EQ(negative.cellAt(0), 3);
}

// The variable axis finds positions by a binary search over its ends; it
// must answer as the plain scan of the ends does.
struct LinearReference
{
    std::vector<int> ends;
    int spacing;

    int count() const { return static_cast<int>(ends.size()); }
    int cellAt(int p) const
    {
        if (p < 0)
            return -1;
        // The first end above the position wins, so a cell of no width, whose end equals the end
        // before it, is never chosen.
        for (int i = 0; i < count(); ++i)
            if (p < ends[i])
                return i;
        return count();
    }
    int offsetFromCellEnd(int p) const
    {
        for (int i = 0; i < count(); ++i)
            if (ends[i] > p)
                return p - ends[i];
        return ends.empty() ? p : p - ends.back();
    }
    bool isInSpacing(int p) const
    {
        const int extent = ends.empty() ? 0 : ends.back();
        if (p < 0 || p >= extent)
            return false;
        for (int i = 0; i < count(); ++i)
            if (ends[i] > p)
                return p >= ends[i] - spacing;
        return false;
    }
};

TEST(GridAxisVariable, BinarySearchAnswersAsTheLinearScan)
{
    // The fixed seed gives the same sequence on each run, so a failing round, named by the trace
    // below, can be run again.
    std::mt19937 random(20261220);
    // Gives 0 to n - 1; n has to be above 0, as it is the divisor of the remainder.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        GridAxisVariable axis;
        axis.setSpacing(below(4));
        // From -5 to 54, so some rounds begin with a negative default size and ends that must be
        // held at 0.
        axis.setDefaultSize(static_cast<float>(below(60)) - 5.0f);
        axis.setCount(below(40));
        // Random changes, zero and negative sizes among them.
        for (int step = 0, steps = below(12); step < steps; ++step) {
            switch (below(5)) {
            case 0:
                axis.setCount(below(50));
                break;
            case 1:
                // Indexes run from -2 to 47 and often miss the cells, so refused calls are mixed
                // in with those that change the layout.
                axis.setCellSize(below(50) - 2, static_cast<float>(below(90)) - 10.0f);
                break;
            case 2:
                axis.setSize(static_cast<float>(below(300)) / 7.0f);
                break;
            case 3: {
                // The list may be empty or longer than the axis; setSizes uses no more values than
                // there are cells.
                std::vector<int> sizes(below(50));
                for (int& s : sizes)
                    s = below(80) - 5;
                axis.setSizes(sizes.data(), static_cast<unsigned>(sizes.size()));
                break;
            }
            default:
                axis.setDefaultSize(static_cast<float>(below(50)));
                break;
            }
        }
        // Built after the last change, because it holds a copy of the ends and would not follow
        // the axis.
        const LinearReference reference{endsOf(axis), axis.spacing()};
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << axis.count() << " cells");
        // Checked first, since a binary search over ends that fall somewhere could give a
        // different cell than the scan.
        for (int i = 1; i < reference.count(); ++i)
            ASSERT_LE(reference.ends[i - 1], reference.ends[i]) << i;
        ASSERT_EQ(axis.extent(), reference.ends.empty() ? 0 : reference.ends.back());
        // Starts before the axis and runs past the extent, so the answers outside the cells are
        // compared as well as those for each pixel inside.
        for (int p = -3; p <= axis.extent() + 3; ++p) {
            ASSERT_EQ(axis.cellAt(p), reference.cellAt(p)) << p;
            ASSERT_EQ(axis.offsetFromCellEnd(p), reference.offsetFromCellEnd(p)) << p;
            ASSERT_EQ(axis.isInSpacing(p), reference.isInSpacing(p)) << p;
        }
    }
}

// ---- auto axis

TEST(GridAxisAutoVariable, ResizingMovesTheBoundaryWithTheNextCell)
{
    GridAxisAutoVariable axis;
    axis.setCount(2);
    axis.setAvailableLength(200);
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(axis.cellAt(99), 0);
    EXPECT_EQ(axis.cellAt(100), 1);
    EXPECT_EQ(axis.cellAt(200), 2);

    const struct
    {
        float size;
        double first;
        double second;
    } cases[] = {
        {150.0f, 1.5, 0.5},
        // Cell 1 keeps its minimum of 10 pixels.
        {195.0f, 1.9, 0.1},
        // Shrinking: cell 0 is not held to the minimum.
        {4.0f, 0.04, 1.96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A fresh axis for each case, as a resize changes the weights the next one would start
        // from.
        GridAxisAutoVariable resized;
        resized.setCount(2);
        resized.setAvailableLength(200);
        EXPECT_TRUE(resized.setCellSize(0, c.size));
        EXPECT_NEAR(resized.cellValue(0), c.first, 1e-6);
        EXPECT_NEAR(resized.cellValue(1), c.second, 1e-6);
        EXPECT_EQ(resized.weightSum(), 2.0);
    }
    // The last cell has no next cell to share a boundary with. Below, the length of 0 is the
    // reason for the refusal.
    EXPECT_FALSE(axis.setCellSize(1, 50.0f));
    axis.setAvailableLength(0);
    EXPECT_FALSE(axis.setCellSize(0, 50.0f));
}

TEST(GridAxisAutoVariable, EmptyAxisSpansTheAvailableLength)
{
    GridAxisAutoVariable axis;
    axis.setAvailableLength(150);
    // Without cells the extent is the whole available length, not 0 as on the other axes, while
    // each cell position is 0 and cellAt gives the count, 0.
    EXPECT_EQ(axis.extent(), 150);
    EXPECT_EQ(axis.cellPosition(0), 0);
    EXPECT_EQ(axis.cellPosition(3), 0);
    EXPECT_EQ(axis.cellAt(10), 0);
    EXPECT_EQ(axis.cellSize(0), 0.0f);
}

TEST(GridAxisAutoVariable, LayoutFollowsWeightsAndLength)
{
    GridAxisAutoVariable axis;
    axis.setCount(3);
    axis.setAvailableLength(300);
    const int weights[] = {1, 2, 3};
    EXPECT_TRUE(axis.setSizes(weights, 3));
    EXPECT_EQ(axis.weightSum(), 6.0);
    // The weights add up to 6 over 300 pixels, so each unit is 50 pixels and the starts are 0, 50
    // and 150. Doubling the length below doubles them without touching a weight.
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 50, 150, 300}));
    EXPECT_EQ(axis.cellSize(1), 100.0f);
    axis.setAvailableLength(600);
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 100, 300, 600}));
    EXPECT_EQ(axis.offsetFromCellEnd(120), -180);
    EXPECT_EQ(axis.resizeBoundaryAt(120), 300);
    EXPECT_EQ(axis.offsetFromCellEnd(650), 50);

    const float shares[] = {0.5f, 0.5f, 1.0f};
    EXPECT_TRUE(axis.setRelativeSizes(shares, 3));
    // The shares add up to 2, not 1; the sum is divided out, so a unit is 300 pixels and the cells
    // get 150, 150 and 300.
    EXPECT_EQ(positionsOf(axis), (std::vector<int>{0, 150, 300, 600}));

    axis.setSpacing(3);
    EXPECT_FALSE(axis.isInSpacing(146));
    EXPECT_TRUE(axis.isInSpacing(147));
    EXPECT_FALSE(axis.isInSpacing(150));
    EXPECT_FALSE(axis.isInSpacing(600));

    // Growing adds cells of weight 1; the kept weights return.
    axis.setCount(1);
    EXPECT_EQ(axis.weightSum(), 0.5);
    axis.setCount(4);
    // The kept weights 0.5 and 1 come back beside the 0.5 still in use, and the new fourth cell
    // adds 1, which makes 3.
    EXPECT_EQ(axis.weightSum(), 3.0);
    EXPECT_EQ(axis.cellValue(3), 1.0f);
}

TEST(GridAxisAutoVariable, ResizableBitsPerCell)
{
    GridAxisAutoVariable axis;
    axis.setCount(3);
    axis.setResizable(2, true);
    axis.setResizable(3, true);
    EXPECT_TRUE(axis.isResizable(2));
    EXPECT_FALSE(axis.isResizable(0));
    EXPECT_FALSE(axis.isResizable(3));
    axis.setCount(2); // the bit stays held, the cell is gone
    // Checked against the count here, unlike GridAxisVariable, which goes by the bits held and
    // would still answer true.
    EXPECT_FALSE(axis.isResizable(2));
    axis.setDefaultSize(33.0f);
    axis.setSize(50.0f); // ignored
    EXPECT_EQ(axis.size(), 33.0f);
    EXPECT_EQ(axis.minLength(), -1);
    EXPECT_EQ(axis.maxLength(), -1);
}

} // namespace
