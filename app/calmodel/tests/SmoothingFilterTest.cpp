// The smoothing filter: kernel sizes and sums, the unchanged and constant
// cases, fixed corners, soft weights and a selection without a box.
#include "app/calmodel/SmoothingFilter.h"

#include "app/calmodel/SiteSelection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace korr::smoothing_filter_test {

// Row-major test data. The remainder breaks up the slope so that smoothing has something to move:
// (1, 2) gives (13 % 11) * 1.5 + 1 = 4.
std::vector<double> ramp(int rows, int columns)
{
    std::vector<double> v(static_cast<std::size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            v[static_cast<std::size_t>(r) * columns + c] = ((r * 7 + c * 3) % 11) * 1.5 + r;
    return v;
}

TEST(SmoothingFilterTest, KernelTapsAndSums)
{
    struct Case
    {
        double depth;
        std::size_t taps;
    };
    // The taps are 2 * depth + 1, with the depth cut to a whole number and held to 1..40: 3.9
    // gives 7, 0 gives 3 and 500 gives 81.
    for (const Case c : {Case{1, 3}, Case{40, 81}, Case{3.9, 7}, Case{0, 3}, Case{500, 81}}) {
        for (const double smoothness : {0.0, 0.5, 0.9, 1.0}) {
            const std::vector<double> k = smoothingKernel(c.depth, smoothness);
            EXPECT_EQ(k.size(), c.taps) << c.depth;
            // A sum of 1 is what lets a constant grid come back unchanged.
            EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-12);
        }
    }
    // Smoothness 0: a single 1 in the middle.
    const std::vector<double> k = smoothingKernel(8, 0.0);
    // Depth 8 makes 17 taps, so index 8 is the middle one.
    for (std::size_t i = 0; i < k.size(); ++i)
        EXPECT_NEAR(k[i], i == 8 ? 1.0 : 0.0, 1e-12) << i;
}

TEST(SmoothingFilterTest, SmoothnessZeroAndConstantGridsStayAsTheyAre)
{
    const std::vector<double> data = ramp(6, 9);
    SmoothingSettings settings;
    // Both selection settings are off because these calls pass no selection.
    settings.applyToSelection = false;
    settings.fixSelectionCorners = false;
    settings.smoothness = 0.0;
    std::vector<vellora::Var> out = smoothValues(data, 6, 9, settings, nullptr);
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_NEAR(out[i].toDouble(), data[i], 1e-9);

    // Five rows of four columns, so a depth of 40 reaches far past every edge. The edge handling
    // must still give back the constant.
    const std::vector<double> flat(5 * 4, 42.0);
    for (const double depth : {1.0, 8.0, 40.0})
        for (const double smoothness : {0.3, 1.0}) {
            settings.depth = depth;
            settings.smoothness = smoothness;
            out = smoothValues(flat, 5, 4, settings, nullptr);
            for (const vellora::Var& v : out)
                EXPECT_NEAR(v.toDouble(), 42.0, 1e-9);
        }

    // One row: smoothed along it, the column pass changes nothing.
    std::vector<double> row = {0, 0, 10, 0, 0};
    // (Depth 1 would not do: the window's end taps are 0.)
    settings.depth = 2;
    settings.smoothness = 0.9;
    out = smoothValues(row, 1, 5, settings, nullptr);
    // The peak gives some of its height to its neighbours, equally on both sides.
    EXPECT_LT(out[2].toDouble(), 10.0);
    EXPECT_GT(out[1].toDouble(), 0.0);
    EXPECT_NEAR(out[1].toDouble(), out[3].toDouble(), 1e-12);
}

TEST(SmoothingFilterTest, FixedCornersSoftWeightsAndNoBox)
{
    const int rows = 7, columns = 8;
    const std::vector<double> data = ramp(rows, columns);
    SiteSelection selection;
    selection.resize(columns, rows);
    // A 5 x 5 block with unselected sites on all four sides; its corners are the four sites
    // checked below.
    for (int r = 1; r <= 5; ++r)
        for (int c = 2; c <= 6; ++c)
            selection.add(ModelIndex(r, c));

    SmoothingSettings settings;
    settings.applyToSelection = true;
    settings.fixSelectionCorners = true;
    std::vector<vellora::Var> out = smoothValues(data, rows, columns, settings, &selection);
    for (const auto& [r, c] : {std::pair{1, 2}, {1, 6}, {5, 2}, {5, 6}})
        EXPECT_NEAR(out[static_cast<std::size_t>(r * columns + c)].toDouble(),
                    data[static_cast<std::size_t>(r * columns + c)], 1e-9)
            << r << "," << c;
    EXPECT_FALSE(out[0].isDefined()) << "weight 0: unchanged";
    // A single site could happen to keep its value, so one clear change among three inner sites is
    // enough.
    bool moved = false;
    for (int r = 2; r <= 4; ++r)
        moved = moved || std::fabs(out[static_cast<std::size_t>(r * columns + 4)].toDouble() -
                                   data[static_cast<std::size_t>(r * columns + 4)]) > 1e-6;
    EXPECT_TRUE(moved);

    // A soft range: partial weights move part of the way.
    settings.fixSelectionCorners = false;
    SiteSelection soft;
    soft.resize(columns, rows);
    soft.setSoftRange(1.5);
    soft.add(ModelIndex(3, 3));
    // Smooths the whole grid without a selection, as the reference for a site's full change.
    SmoothingSettings all = settings;
    all.applyToSelection = false;
    const std::vector<vellora::Var> full = smoothValues(data, rows, columns, all, nullptr);
    out = smoothValues(data, rows, columns, settings, &soft);
    int partial = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * columns + c);
            const double w = soft.weight(r, c);
            if (w == 0.0) {
                EXPECT_FALSE(out[i].isDefined()) << r << "," << c;
                continue;
            }
            // The weight blends between old and smoothed value: 4 with a full result of 6 and a
            // weight of 0.5 gives 5. The smoothed value is that of the whole grid, so unselected
            // neighbours count in it.
            EXPECT_NEAR(out[i].toDouble(), data[i] + (full[i].toDouble() - data[i]) * w, 1e-9);
            partial += w < 1.0 ? 1 : 0;
        }
    // Guards the loop above: with a hard selection there would be no weight between 0 and 1 and
    // the blending would go untested.
    EXPECT_GT(partial, 0);

    // Fixing corners without a selected index: no corners, nothing changes.
    SiteSelection none;
    none.resize(columns, rows);
    all.fixSelectionCorners = true;
    // Smoothing is asked for on the whole grid here, yet fixing corners with an empty selection
    // still leaves every site unproposed.
    out = smoothValues(data, rows, columns, all, &none);
    for (const vellora::Var& v : out)
        EXPECT_FALSE(v.isDefined());
    EXPECT_EQ(out.size(), data.size());
}

} // namespace korr::smoothing_filter_test
