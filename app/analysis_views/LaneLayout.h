#pragma once
// The lane layout of a log view as the lane configuration panel edits it:
// the lanes in order, each with its channels (lumo::StoredLane records), a
// row addressing a lane or one of its channels, and the edits of the
// panel's buttons: appending lanes and channels, removing a row and moving
// one a place up or down. A channel moved past the first or last place of
// its lane goes to the neighbouring lane (the last place of the previous
// lane, the first of the next); at the first or last lane nothing moves.
// A lane moves among the lanes.
//
// Plain data; any thread.
#include "app/analysis_views/StoredLogView.h"
#include "core/foundation/base/String.h"

#include <optional>
#include <vector>

namespace lumo {

using LaneLayout = std::vector<StoredLane>;

struct LaneRow
{
    int lane = -1;
    // -1 for the lane's own row.
    int channel = -1;

    bool isLane() const { return channel < 0; }
    friend bool operator==(const LaneRow&, const LaneRow&) = default;
};

bool isValidRow(const LaneLayout& layout, const LaneRow& row);
// A new lane with the defaults of a lane record; its row.
LaneRow appendLane(LaneLayout& layout);
// The names (empty ones skipped) as channels of the lane, or each in a new
// lane of its own without one; the new channels' rows.
std::vector<LaneRow> addLaneChannels(LaneLayout& layout, std::optional<int> lane,
                                     const std::vector<korr::String>& names);
// False when the row names nothing.
bool removeLaneRow(LaneLayout& layout, const LaneRow& row);
// step -1 or +1; the row's new place, none when nothing moved.
std::optional<LaneRow> moveLaneRow(LaneLayout& layout, const LaneRow& row, int step);

// The combined state of a flag over a selection: 0 none set, 1 all set, 2
// mixed (also for an empty selection: 0).
template <class Range, class Get>
int combinedFlag(const Range& records, Get get)
{
    int on = 0, count = 0;
    for (const auto& record : records) {
        ++count;
        on += get(record) ? 1 : 0;
    }
    if (count == 0 || on == 0)
        return 0;
    return on == count ? 1 : 2;
}

} // namespace lumo
