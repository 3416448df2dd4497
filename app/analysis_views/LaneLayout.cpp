/*
 * Edits a vector of lanes in place and reports where the affected rows ended up. Rows are plain
 * index pairs, so an insertion, removal or move can make rows obtained earlier point elsewhere;
 * callers should go on with the returned ones. Removing and moving check their row with isValidRow
 * first and leave the layout untouched when they refuse.
 */
#include "app/analysis_views/LaneLayout.h"

namespace lumo {

// The lane is checked first because the channel test indexes the layout with it. Any negative
// channel passes as the lane's own row.
bool isValidRow(const LaneLayout& layout, const LaneRow& row)
{
    if (row.lane < 0 || row.lane >= static_cast<int>(layout.size()))
        return false;
    return row.channel < 0 ||
           row.channel < static_cast<int>(layout[static_cast<std::size_t>(row.lane)].traces.size());
}

LaneRow appendLane(LaneLayout& layout)
{
    layout.emplace_back();
    return LaneRow{static_cast<int>(layout.size()) - 1, -1};
}

std::vector<LaneRow> addLaneChannels(LaneLayout& layout, std::optional<int> lane,
                                     const std::vector<korr::String>& names)
{
    std::vector<LaneRow> rows;
    // A lane outside the layout counts as none: each channel gets a new one.
    const int chosen = lane && *lane >= 0 && *lane < static_cast<int>(layout.size()) ? *lane : -1;
    for (const korr::String& name : names) {
        if (name.empty())
            continue;
        // A new lane may reallocate the layout, so the reference to the traces is taken only after
        // this. With two lanes and no lane chosen, the names A, empty and B give the rows (2, 0)
        // and (3, 0).
        const int target = chosen >= 0 ? chosen : appendLane(layout).lane;
        LogTraceInfoConfig trace;
        trace.channel = name;
        auto& traces = layout[static_cast<std::size_t>(target)].traces;
        traces.push_back(trace);
        rows.push_back(LaneRow{target, static_cast<int>(traces.size()) - 1});
    }
    return rows;
}

bool removeLaneRow(LaneLayout& layout, const LaneRow& row)
{
    if (!isValidRow(layout, row))
        return false;
    // Later lanes, or later channels of the same lane, move down by one index.
    if (row.isLane())
        layout.erase(layout.begin() + row.lane);
    else {
        auto& traces = layout[static_cast<std::size_t>(row.lane)].traces;
        traces.erase(traces.begin() + row.channel);
    }
    return true;
}

std::optional<LaneRow> moveLaneRow(LaneLayout& layout, const LaneRow& row, int step)
{
    if (!isValidRow(layout, row) || (step != -1 && step != 1))
        return std::nullopt;
    const int lanes = static_cast<int>(layout.size());
    if (row.isLane()) {
        const int to = row.lane + step;
        if (to < 0 || to >= lanes)
            return std::nullopt;
        std::swap(layout[static_cast<std::size_t>(row.lane)], layout[static_cast<std::size_t>(to)]);
        return LaneRow{to, -1};
    }
    auto& traces = layout[static_cast<std::size_t>(row.lane)].traces;
    const int to = row.channel + step;
    if (to >= 0 && to < static_cast<int>(traces.size())) {
        std::swap(traces[static_cast<std::size_t>(row.channel)],
                  traces[static_cast<std::size_t>(to)]);
        return LaneRow{row.lane, to};
    }
    // Past the lane's end: into the neighbouring lane.
    const int lane = row.lane + step;
    // Tested before the erase, so that a channel at the outer edge is not lost.
    if (lane < 0 || lane >= lanes)
        return std::nullopt;
    // A copy, since the erase below destroys or overwrites the element. A lane that loses its last
    // channel this way stays in the layout, empty.
    const LogTraceInfoConfig moved = traces[static_cast<std::size_t>(row.channel)];
    traces.erase(traces.begin() + row.channel);
    auto& into = layout[static_cast<std::size_t>(lane)].traces;
    // Moving up from the first place of lane 1 into a lane 0 with three channels gives the row (0,
    // 3).
    if (step < 0) {
        into.push_back(moved);
        return LaneRow{lane, static_cast<int>(into.size()) - 1};
    }
    into.insert(into.begin(), moved);
    return LaneRow{lane, 0};
}

} // namespace lumo
