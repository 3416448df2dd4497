/*
 * Proposes smoothed values for a row-major grid without touching the input. smoothValues drives
 * the work: it has smoothingKernel build the taps, lets smoothGrid filter a copy, then has
 * fixCorners compare that copy with the untouched input before the result is blended or written
 * out per site. The order matters, since the corner correction measures what the filter did and
 * the blend must see the corrected values. The functions share no state; everything passes through
 * their arguments.
 */
#include "app/calmodel/SmoothingFilter.h"

#include "app/calmodel/SiteSelection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace korr {

std::vector<double> smoothingKernel(double depth, double smoothness)
{
    // The edit keeps the depth to 1..40; outside values are held there.
    const double held = std::isnan(depth) ? 1.0 : std::clamp(depth, 1.0, 40.0);
    // The count is odd so that one tap sits on the site itself: depth 8.7 truncates to 8 and gives
    // 17 taps. It is at least 3, which keeps the divisor taps - 1 of the window above zero.
    const int taps = 2 * static_cast<int>(std::trunc(held)) + 1;
    const double s = std::isnan(smoothness) ? 0.0 : smoothness;
    // Smoothness 0.9 gives a cut-off of 0.05. The floor of 1e-17 matters from smoothness 1 on: a
    // cut-off of 0 would make every tap 0 and the division by the sum 0 / 0.
    const double fc = std::min(0.5, std::max(1e-17, 0.5 - 0.5 * s));
    const int middle = (taps - 1) / 2;
    std::vector<double> k(static_cast<std::size_t>(taps));
    double sum = 0.0;
    for (int i = 0; i < taps; ++i) {
        const double offset = i - middle;
        // The middle tap is the limit of the sinc at offset 0, where the general formula would
        // divide by zero.
        const double h = i == middle ? 2.0 * fc
                                     : std::sin(2.0 * std::numbers::pi * fc * offset) /
                                           (std::numbers::pi * offset);
        // The window falls to zero at both ends, so the outermost taps carry practically no
        // weight. With depth 1 the taps are about 0, 1, 0 and the data stay as they are at any
        // smoothness.
        const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / (taps - 1)));
        k[static_cast<std::size_t>(i)] = h * w;
        sum += h * w;
    }
    for (double& tap : k)
        tap /= sum;
    return k;
}

void smoothGrid(std::vector<double>& data, int rows, int columns, const std::vector<double>& kernel)
{
    // A grid whose size does not match rows x columns, or an empty kernel, leaves the data
    // unfiltered.
    if (rows <= 0 || columns <= 0 || kernel.empty() ||
        data.size() != static_cast<std::size_t>(rows) * columns)
        return;
    const int taps = static_cast<int>(kernel.size());
    const int middle = (taps - 1) / 2;
    std::vector<double> line;
    // Rows.
    line.resize(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        double* row = data.data() + static_cast<std::size_t>(r) * columns;
        // The sums read from this copy because row is overwritten as c advances; reading row
        // itself would feed smoothed values into later sites.
        std::copy(row, row + columns, line.begin());
        for (int c = 0; c < columns; ++c) {
            double sum = 0.0;
            // Clamping the position repeats the end site: with 3 taps and c = 0 the sites read are
            // 1, 0 and again 0.
            for (int t = 0; t < taps; ++t)
                sum += line[static_cast<std::size_t>(std::clamp(c + middle - t, 0, columns - 1))] *
                       kernel[static_cast<std::size_t>(t)];
            row[c] = sum;
        }
    }
    // Columns.
    line.resize(static_cast<std::size_t>(rows));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            line[static_cast<std::size_t>(r)] = data[static_cast<std::size_t>(r) * columns + c];
        for (int r = 0; r < rows; ++r) {
            double sum = 0.0;
            for (int t = 0; t < taps; ++t)
                sum += line[static_cast<std::size_t>(std::clamp(r + middle - t, 0, rows - 1))] *
                       kernel[static_cast<std::size_t>(t)];
            data[static_cast<std::size_t>(r) * columns + c] = sum;
        }
    }
}

void fixCorners(std::vector<double>& smoothed, const std::vector<double>& original, int rows,
                int columns, int minRow, int maxRow, int minColumn, int maxColumn)
{
    const auto at = [columns](int r, int c) { return static_cast<std::size_t>(r) * columns + c; };
    const double d00 = original[at(minRow, minColumn)] - smoothed[at(minRow, minColumn)];
    const double d01 = original[at(minRow, maxColumn)] - smoothed[at(minRow, maxColumn)];
    const double d10 = original[at(maxRow, minColumn)] - smoothed[at(maxRow, minColumn)];
    const double d11 = original[at(maxRow, maxColumn)] - smoothed[at(maxRow, maxColumn)];
    for (int r = 0; r < rows; ++r) {
        // The fraction is 0 at minRow and 1 at maxRow: for rows 2 to 4, row 3 gives 0.5 and row 6
        // gives 2. A box one row high has no extent to divide by, and its top and bottom
        // corrections are equal anyway.
        const double fy = maxRow > minRow ? double(r - minRow) / (maxRow - minRow) : 0.0;
        for (int c = 0; c < columns; ++c) {
            const double fx =
                maxColumn > minColumn ? double(c - minColumn) / (maxColumn - minColumn) : 0.0;
            const double top = d00 + fx * (d01 - d00);
            const double bottom = d10 + fx * (d11 - d10);
            smoothed[at(r, c)] += top + fy * (bottom - top);
        }
    }
}

std::vector<vellora::Var> smoothValues(const std::vector<double>& current, int rows, int columns,
                                       const SmoothingSettings& settings,
                                       const SiteSelection* selection)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    std::vector<vellora::Var> values(count);
    // On a size mismatch or an empty grid each returned Var is empty, so nothing is proposed.
    if (current.size() != count || count == 0)
        return values;
    std::vector<double> data = current;
    smoothGrid(data, rows, columns, smoothingKernel(settings.depth, settings.smoothness));

    if (settings.fixSelectionCorners && selection) {
        // The box over the selected indexes; an entry that spans a whole row
        // or column reaches the grid's ends. No selected index, no corners
        // to keep: nothing changes.
        int minColumn = INT_MAX, maxColumn = INT_MIN, minRow = INT_MAX, maxRow = INT_MIN;
        for (const ModelIndex& index : selection->indexes()) {
            const bool allColumns = index.column() < 0;
            const bool allRows = index.row() < 0;
            minColumn = std::min(minColumn, allColumns ? 0 : index.column());
            maxColumn = std::max(maxColumn, allColumns ? columns - 1 : index.column());
            minRow = std::min(minRow, allRows ? 0 : index.row());
            maxRow = std::max(maxRow, allRows ? rows - 1 : index.row());
        }
        // Still INT_MAX means the loop saw no index. This returns even when applyToSelection is
        // off.
        if (minColumn == INT_MAX)
            return values;
        {
            // The minimum is clamped first and then bounds the maximum from below, so the box
            // cannot turn inside out. A lone index at column 12 of a 10-column grid becomes the
            // box 9..9.
            minColumn = std::clamp(minColumn, 0, columns - 1);
            maxColumn = std::clamp(maxColumn, minColumn, columns - 1);
            minRow = std::clamp(minRow, 0, rows - 1);
            maxRow = std::clamp(maxRow, minRow, rows - 1);
            fixCorners(data, current, rows, columns, minRow, maxRow, minColumn, maxColumn);
        }
    }

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * columns + c;
            if (!settings.applyToSelection) {
                values[i] = vellora::Var::ofDouble(data[i]);
                continue;
            }
            const double w = selection ? selection->weight(r, c) : 0.0;
            // Current 10, smoothed 14 and weight 0.25 give 11. Without a selection each weight is
            // 0 and the Vars stay empty.
            if (w > 0.0)
                values[i] = vellora::Var::ofDouble(current[i] + (data[i] - current[i]) * w);
        }
    return values;
}

} // namespace korr
