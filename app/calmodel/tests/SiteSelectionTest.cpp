/*
 * Exercises a SiteSelection on small grids: the entries it holds, the weight each site gets from
 * them, and the cursor, hover and drag sites it remembers. Most tests size a grid with grid(),
 * change the selection and read the weights back, singly through weight(row, column) or as the
 * flat weights(). Tests that go through select or selectRange call updateWeights() before they
 * rely on weights; those using add, moveBy or selectRows read them straight away. The archive
 * tests send a selection through saved() and load(), which run the same serialize() with the
 * archive in opposite modes.
 */
#include "app/calmodel/SiteSelection.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace korr {
namespace {

// Takes columns before rows, the reverse of ModelIndex: in grid(7, 3) the last site is
// ModelIndex(2, 6).
SiteSelection grid(std::uint32_t columns, std::uint32_t rows)
{
    SiteSelection s;
    s.resize(columns, rows);
    return s;
}

// The selection is not const because serialize() both reads and writes it. The bytes are taken
// while the archive still exists, so they must have reached the stream by then.
std::string saved(SiteSelection& s)
{
    std::ostringstream out;
    Archive ar(out, ArchiveWrite);
    s.serialize(ar);
    return out.str();
}

// Reads over whatever the selection already holds. An ArchiveException passes through to the
// caller, which the refusal test relies on.
void load(SiteSelection& s, const std::string& bytes)
{
    std::istringstream in(bytes);
    Archive ar(in, ArchiveRead);
    s.serialize(ar);
}

TEST(SiteSelectionTest, NewSelectionIsEmptyWithoutSoftRange)
{
    SiteSelection s;
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.rows(), 0u);
    EXPECT_TRUE(s.weights().empty());
    EXPECT_FALSE(s.cursor().isValid());
    EXPECT_EQ(s.softRange(), 0.0);
    EXPECT_EQ(s.liveX(), -1.0);
}

TEST(SiteSelectionTest, HardAndSoftWeights)
{
    struct Case
    {
        double sigma;
        float side, diagonal, far;
    };
    // The columns are exp(-d² / 2σ²) at squared distances 1, 2 and 4 from the selected site; for σ
    // 2 the far one is exp(-4 / 8) = exp(-0.5). A σ of zero or below leaves a hard selection, with
    // no weight beside the site itself.
    const Case cases[] = {
        {0.0, 0, 0, 0},
        {-2.0, 0, 0, 0},
        {1.0, float(std::exp(-0.5)), float(std::exp(-1.0)), float(std::exp(-2.0))},
        {2.0, float(std::exp(-0.125)), float(std::exp(-0.25)), float(std::exp(-0.5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sigma);
        SiteSelection s = grid(5, 5);
        s.add(ModelIndex(2, 2));
        // Set after the site was added, so a change of range has to reweigh the entries already
        // there. The next test takes the opposite order.
        s.setSoftRange(c.sigma);
        EXPECT_EQ(s.weight(2, 2), 1.0f);
        EXPECT_NEAR(s.weight(2, 3), c.side, 1e-6);
        EXPECT_NEAR(s.weight(1, 1), c.diagonal, 1e-6);
        EXPECT_NEAR(s.weight(2, 0), c.far, 1e-6);
    }
}

// Each site takes the weight of the nearest selected site.
TEST(SiteSelectionTest, SoftWeightFollowsTheNearestSelectedSite)
{
    SiteSelection s = grid(7, 3);
    s.setSoftRange(1.5);
    s.add(ModelIndex(0, 0));
    s.add(ModelIndex(2, 6));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) {
            SCOPED_TRACE(::testing::Message() << r << "," << c);
            const double d1 = r * r + c * c;
            const double d2 = (r - 2) * (r - 2) + (c - 6) * (c - 6);
            // The nearer site decides and the two contributions are not summed. At (0, 3) the
            // squared distances are 9 and 13, so the weight is exp(-9 / 4.5), about 0.135.
            const double expected = std::exp(-std::min(d1, d2) / (2 * 1.5 * 1.5));
            EXPECT_NEAR(s.weight(r, c), expected, 1e-6);
        }
}

// The soft weights against the plain formula: each site the largest
// exp(-(dx^2 + dy^2) / 2σ^2) over the selected sites, on uneven grids with
// scattered selections, an edge site and a whole row.
TEST(SiteSelectionTest, SoftWeightsMatchTheFormula)
{
    struct Case
    {
        std::uint32_t columns, rows;
        double sigma;
        int sites;
        bool wholeRow;
    };
    // Single-column, single-row and lopsided grids expose swapped axes. The σ values run from 0.4,
    // where a direct neighbour gets about 0.04, to 16, which is wider than its six columns.
    const Case cases[] = {
        {1, 9, 0.7, 1, false},  {9, 1, 2.5, 2, false},  {13, 7, 1.0, 3, false},
        {16, 16, 3.3, 5, true}, {31, 5, 0.4, 8, false}, {6, 40, 16.0, 2, true},
    };
    // The fixed seed gives the same sites on each run. The generator is shared by all cases, so
    // inserting or reordering a case changes the sites of those after it.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " σ " << c.sigma);
        SiteSelection s = grid(c.columns, c.rows);
        s.setSoftRange(c.sigma);
        std::vector<std::pair<int, int>> seeds;
        for (int i = 0; i < c.sites; ++i) {
            const int r = int(random() % c.rows);
            // The first site of each case is put on the last column, so the edge is covered
            // whatever the generator gives. Later sites may repeat an earlier one; the maximum is
            // the same either way.
            const int col = i == 0 ? int(c.columns) - 1 : int(random() % c.columns);
            s.add(ModelIndex(r, col));
            seeds.emplace_back(r, col);
        }
        if (c.wholeRow) {
            const int r = int(random() % c.rows);
            // Column -1 stands for the whole row. The expected side lists its sites one by one
            // instead.
            s.add(ModelIndex(r, -1));
            for (int col = 0; col < int(c.columns); ++col)
                seeds.emplace_back(r, col);
        }
        for (int r = 0; r < int(c.rows); ++r)
            for (int col = 0; col < int(c.columns); ++col) {
                double expected = 0;
                for (const auto& [sr, sc] : seeds) {
                    const double d2 = double(r - sr) * (r - sr) + double(col - sc) * (col - sc);
                    expected = std::max(expected, std::exp(-d2 / (2 * c.sigma * c.sigma)));
                }
                // The comparison is relative, within a few units in the last place of a float. An
                // absolute 1e-6 would accept 0 for the small weights far from a site.
                EXPECT_FLOAT_EQ(s.weight(r, col), float(expected)) << r << "," << col;
            }
    }
}

TEST(SiteSelectionTest, LivePositionSpreadsOverFourSites)
{
    SiteSelection s = grid(4, 4);
    s.add(ModelIndex(0, 0));
    // Given as x, y. Columns 2 and 3 share 0.75 and 0.25, rows 1 and 2 share 0.5 each, so (1, 2)
    // gets 0.75 * 0.5 = 0.375 and the four weights add up to 1.
    s.setLivePosition(2.25, 1.5);
    EXPECT_FLOAT_EQ(s.weight(1, 2), 0.375f);
    EXPECT_FLOAT_EQ(s.weight(1, 3), 0.125f);
    EXPECT_FLOAT_EQ(s.weight(2, 3), 0.125f);
    EXPECT_FLOAT_EQ(s.weight(2, 2), 0.375f);
    EXPECT_EQ(s.weight(0, 0), 1.0f); // the selection stays
    // On the last column only that column's two sites.
    s.clear();
    // Half the weight would fall on column 4, which does not exist. That half is dropped and not
    // handed to column 3, so the total checked below is 0.5.
    s.setLivePosition(3.5, 1.25);
    EXPECT_FLOAT_EQ(s.weight(1, 3), 0.375f);
    EXPECT_FLOAT_EQ(s.weight(2, 3), 0.125f);
    float total = 0;
    for (float w : s.weights())
        total += w;
    EXPECT_FLOAT_EQ(total, 0.5f);
    // Beyond the grid: nothing.
    s.setLivePosition(4.0, 0.0);
    // Every site is checked, so weights left over from the previous live position would show too.
    for (float w : s.weights())
        EXPECT_EQ(w, 0.0f);
}

// Entries spanning a row or a column weigh that row or column; entries
// outside the grid weigh nothing (and write nowhere).
TEST(SiteSelectionTest, SpanningAndOutsideEntries)
{
    SiteSelection s = grid(3, 3);
    s.add(ModelIndex(1, -1));
    s.add(ModelIndex(-1, 2));
    s.add(ModelIndex(5, 0));
    s.add(ModelIndex(0, 9));
    // Site (1, 2) lies in both the row and the column entry and still weighs 1, not 2.
    const float expected[3][3] = {{0, 0, 1}, {1, 1, 1}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.weight(r, c), expected[r][c]) << r << "," << c;
}

TEST(SiteSelectionTest, MovesAtTheEdgeChangeNothing)
{
    SiteSelection s = grid(4, 3);
    s.selectRange(ModelIndex(0, 2), ModelIndex(1, 3));
    s.updateWeights();
    // Copies the ModelSelection part alone, so the weights are checked separately.
    const ModelSelection before = s;
    // The block covers columns 2 and 3 of 4. A step to the right is refused for the whole block;
    // it is not squeezed into column 3.
    EXPECT_FALSE(s.moveBy(1, 0));
    EXPECT_EQ(static_cast<const ModelSelection&>(s), before);
    EXPECT_EQ(s.weight(0, 3), 1.0f);
    // extendBy towards the edge the current end already reached.
    EXPECT_FALSE(s.extendBy(1, 0));
    EXPECT_EQ(static_cast<const ModelSelection&>(s).count(), 4);
}

TEST(SiteSelectionTest, MoveAndExtend)
{
    SiteSelection s = grid(4, 3);
    s.setCursor(ModelIndex(0, 0));
    s.select(ModelIndex(0, 0));
    s.updateWeights();
    EXPECT_TRUE(s.moveBy(1, 1));
    EXPECT_EQ(s.first(), ModelIndex(1, 1));
    EXPECT_EQ(s.anchor(), ModelIndex(1, 1));
    EXPECT_EQ(s.cursor(), ModelIndex(1, 1));
    EXPECT_EQ(s.weight(1, 1), 1.0f);
    EXPECT_EQ(s.weight(0, 0), 0.0f);

    // Unlike moveBy at an edge, extending is clamped: from (1, 1) by five each way ends at (2, 3).
    // Rows 1 to 2 and columns 1 to 3 make the six sites counted below.
    EXPECT_TRUE(s.extendBy(5, 5)); // held at the last row and column
    EXPECT_EQ(s.current(), ModelIndex(2, 3));
    EXPECT_EQ(s.cursor(), ModelIndex(2, 3));
    EXPECT_EQ(s.count(), 6);
    // The current end already stands in the corner, so clamping leaves nothing to change.
    EXPECT_FALSE(s.extendBy(1, 1));

    // Left unset, as bounds() fills all four; the column limits come before the row limits.
    int minC, maxC, minR, maxR;
    s.bounds(minC, maxC, minR, maxR);
    EXPECT_EQ(minC, 1);
    EXPECT_EQ(maxC, 3);
    EXPECT_EQ(minR, 1);
    EXPECT_EQ(maxR, 2);

    EXPECT_TRUE(s.jumpToEdge(-1, 0)); // from the anchor (1, 1)
    EXPECT_EQ(s.count(), 1);
    // Starting from the current end (2, 3) would have given (2, 0).
    EXPECT_EQ(s.first(), ModelIndex(1, 0));
    EXPECT_TRUE(s.extendToEdge(1, 1));
    EXPECT_EQ(s.current(), ModelIndex(2, 3));
    // The anchor is now (1, 0), so two rows of four columns are selected.
    EXPECT_EQ(s.count(), 8);
}

TEST(SiteSelectionTest, WholeRowsColumnsAllAndCollapse)
{
    SiteSelection s = grid(3, 2);
    s.setCursor(ModelIndex(1, 2));
    s.selectColumns();
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.weight(0, 2), 1.0f);
    // Replaces the column selection and does not add to it: three sites of row 1 remain, and (0,
    // 2) drops to weight 0.
    s.selectRows();
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.weight(1, 0), 1.0f);
    EXPECT_EQ(s.weight(0, 2), 0.0f);
    s.setHoverSite(ModelIndex(0, 0));
    // Gives selectAll() a valid drag anchor to discard.
    s.dragAnchorFromHover();
    s.selectAll();
    EXPECT_EQ(s.count(), 6);
    EXPECT_FALSE(s.dragAnchor().isValid());
    // The cursor is still the (1, 2) set at the start; selecting rows, columns or everything did
    // not move it.
    s.collapseToCursor();
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.first(), ModelIndex(1, 2));
    s.resetCursor();
    s.dragAnchorFromHover();
    s.setCursor(ModelIndex(1, 1));
    // The drag runs from the hover site (0, 0) to the cursor (1, 1) and is added to the selection,
    // which still holds (1, 2).
    s.selectDragRange();
    EXPECT_EQ(s.count(), 5); // (1,2) and the 2 x 2 rectangle
    EXPECT_TRUE(s.isInside(ModelIndex(1, 2)));
    // An index spanning a row is not a site, even though (1, 0) and (1, 1) are selected.
    EXPECT_FALSE(s.isInside(ModelIndex(1, -1)));
    EXPECT_FALSE(s.isInside(ModelIndex(2, 0)));
}

TEST(SiteSelectionTest, ResizeClampsTheRememberedSites)
{
    SiteSelection s = grid(8, 8);
    s.setCursor(ModelIndex(7, 7));
    s.setHoverSite(ModelIndex(6, 2));
    s.cursorFromHover();
    s.setCursor(ModelIndex(7, 5));
    s.dragAnchorFromHover();
    s.add(ModelIndex(1, 1));
    // Three columns and four rows make (3, 2) the last site. Row and column are clamped
    // separately: the cursor (7, 5) changes in both, the hover site (6, 2) in its row alone.
    s.resize(3, 4);
    // The entries are dropped on a resize, although (1, 1) would fit the new grid.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.weights().size(), 12u);
    EXPECT_EQ(s.cursor(), ModelIndex(3, 2));
    EXPECT_EQ(s.hoverSite(), ModelIndex(3, 2));
    EXPECT_EQ(s.dragAnchor(), ModelIndex(3, 2));
}

TEST(SiteSelectionTest, ArchiveRoundTrip)
{
    SiteSelection s = grid(4, 3);
    s.setSoftRange(1.0);
    s.selectRange(ModelIndex(0, 1), ModelIndex(1, 2));
    s.updateWeights();
    const std::string bytes = saved(s);
    SiteSelection back;
    load(back, bytes);
    EXPECT_EQ(back.columns(), 4u);
    EXPECT_EQ(back.rows(), 3u);
    EXPECT_EQ(back.softRange(), 1.0);
    EXPECT_EQ(back.weights(), s.weights());
    EXPECT_EQ(static_cast<const ModelSelection&>(back), static_cast<const ModelSelection&>(s));
    EXPECT_EQ(back.anchor(), s.anchor());
    EXPECT_EQ(back.current(), s.current());
    // Saving the loaded copy again must give identical bytes, which also covers stored state
    // without a check of its own above.
    EXPECT_EQ(saved(back), bytes);
}

// Pasted site data: sizes, counts and values are checked.
TEST(SiteSelectionTest, ArchiveRefusesWhatDoesNotFit)
{
    // Writes by hand the record that serialize() reads, so the order and types here must follow
    // it: columns, rows, soft range, weights, site count, the sites, then four more integers.
    auto bytesOf = [](std::int32_t columns, std::int32_t rows, double soft,
                      std::vector<float> weights, std::int32_t sites) {
        std::ostringstream out;
        Archive ar(out, ArchiveWrite);
        transfer(ar, columns);
        transfer(ar, rows);
        transfer(ar, soft);
        transferContent(ar, weights);
        transfer(ar, sites);
        // At most four sites are written whatever the count claims, so a count of 1 << 30 costs
        // nothing here. A negative count writes none.
        for (std::int32_t i = 0; i < std::min(sites, 4); ++i) {
            std::int32_t rc = i;
            transfer(ar, rc);
            transfer(ar, rc);
        }
        for (std::int32_t i = 0; i < 4; ++i) {
            std::int32_t v = -1;
            transfer(ar, v);
        }
        return out.str();
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The 65536 x 65536 grid has 2^32 sites, which is 0 in 32 bits; a product taken at that width
    // would seem to agree with the empty weights.
    const Case bad[] = {
        {"weights short", bytesOf(2, 2, 0, {1, 0, 0}, 0)},
        {"grid too large", bytesOf(1 << 16, 1 << 16, 0, {}, 0)},
        {"negative size", bytesOf(-1, 2, 0, {}, 0)},
        {"too many sites", bytesOf(1, 1, 0, {0}, 1 << 30)},
        {"negative count", bytesOf(1, 1, 0, {0}, -1)},
        {"truncated", bytesOf(2, 1, 0, {0, 0}, 0).substr(0, 20)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        SiteSelection s = grid(2, 2);
        s.add(ModelIndex(1, 1));
        // The selection must not change until the whole record has been read and checked, or a
        // refused load would leave it half replaced.
        EXPECT_THROW(load(s, c.bytes), ArchiveException);
        // The selection held is untouched.
        EXPECT_EQ(s.columns(), 2u);
        EXPECT_EQ(s.count(), 1);
    }
    // Values out of range are held; a NaN soft range means none.
    SiteSelection s;
    load(s, bytesOf(3, 1, std::nan(""), {NAN, 7.0f, -1.0f}, 2));
    // NaN and -1 become 0 and 7 becomes 1. The stored weights are kept and not worked out anew:
    // (0, 0) is among the loaded sites, yet its weight is 0.
    EXPECT_EQ(s.weights(), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(s.softRange(), 0.0);
    // The sites are (0, 0) and (1, 1). The second lies below the single row and is still kept as
    // an entry.
    EXPECT_EQ(s.count(), 2);
}

} // namespace
} // namespace korr
