/*
 * Turns sizes and settings into the numbers a scope is drawn from: time labels, axis columns and
 * the plot rectangle. The functions keep no state and can be called in any order. scopeTimeLabels
 * takes its scale from scopeTimeUnit and its text from scopeNumberText; the column and plot
 * functions stand alone.
 */
#include "app/dashboard/gauges/ScopeLayout.h"

#include <algorithm>
#include <cstdio>

namespace txcore {

ScopeTimeUnit scopeTimeUnit(double timePerDivision)
{
    if (timePerDivision < 0.1)
        return {korr::String(L"Time [\u00b5s]"), 1000.0};
    if (timePerDivision > 100.0)
        return {korr::String("Time [s]"), 0.001};
    return {korr::String("Time [ms]"), 1.0};
}

korr::String scopeNumberText(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return korr::String(text);
}

std::vector<korr::String> scopeTimeLabels(int width, double timePerDivision, ScopeType type)
{
    std::vector<korr::String> labels;
    if (width <= 0)
        return labels;
    const double sign = type == ScopeType::ScrollFromRight ? -1.0 : 1.0;
    const double multiplier = scopeTimeUnit(timePerDivision).multiplier;
    // The last label must start inside the plot: width 60 gives 59 / 30 + 1 = 2 labels (pixels 0
    // and 30), width 61 gives 3.
    const int count = (width - 1) / 30 + 1;
    labels.reserve(static_cast<std::size_t>(count));
    for (int m = 0; m < count; ++m)
        labels.push_back(scopeNumberText(m * timePerDivision * multiplier * sign));
    return labels;
}

std::vector<int> assignScopeAxisColumns(const std::vector<ScopeAxisRequest>& channels,
                                        int& maxColumn)
{
    // User columns are gathered before any is handed out, so an automatic channel also avoids one
    // claimed further down: requests auto, 0, auto, 2 give columns 1, 0, 3, 2.
    std::vector<int> users;
    for (const ScopeAxisRequest& c : channels)
        if (c.hasAxis && c.userColumn >= 0)
            users.push_back(c.userColumn);
    std::sort(users.begin(), users.end());
    std::vector<int> columns(channels.size(), -1);
    maxColumn = -1;
    int next = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (!channels[i].hasAxis)
            continue;
        int column = channels[i].userColumn;
        if (column < 0) {
            column = next;
            while (std::binary_search(users.begin(), users.end(), column))
                ++column;
            next = column + 1;
        }
        columns[i] = column;
        maxColumn = std::max(maxColumn, column);
    }
    return columns;
}

ScopePlotLayout scopePlotLayout(int width, int height, int labelHeight, int labelWidth,
                                bool drawAxes, bool drawLegend, int legendBand)
{
    ScopePlotLayout plot{0, 0, width, height, drawAxes, drawLegend};
    if (drawAxes) {
        plot.y = 5;
        plot.height = height - (labelHeight + labelWidth + 20);
        if (plot.height < 10) {
            plot.axes = false;
            plot.y = 0;
            plot.height = height;
        }
    }
    if (drawLegend && legendBand > 0) {
        // The axes are settled first, so a legend that does not fit costs only itself: height 100
        // less a band of 72 leaves 28, a legend of 20 would leave 8, and the 28 come back.
        const ScopePlotLayout before = plot;
        plot.y += legendBand;
        plot.height -= legendBand;
        if (plot.height < 10) {
            plot = before;
            plot.legend = false;
        }
    }
    return plot;
}

} // namespace txcore
