/*
 * Picks the text of one trace tree cell from the row's settings and the column number. Lane rows
 * are settled first, then trace rows, with ranges and percentages formatted by one shared helper.
 * No state is kept, and a column without text gives an empty string.
 */
#include "app/analysis_views/TraceTreeText.h"

#include "app/analysis_views/ChannelsModel.h"

namespace lumo {

namespace lvtree {

korr::String number(double value)
{
    return korr::String("%0").arg(value);
}

} // namespace lvtree
using namespace lvtree;

korr::String traceTreeText(const LogTraceInfoConfig& row, int column, int laneIndex,
                           ChannelsModel* channels)
{
    if (row.isLane) {
        switch (column) {
        case TraceColumnName:
            // Lane indexes start at 0 but the shown numbers at 1, so index 0 reads "Lane 1".
            return korr::String(korr::translate("Lane %0")).arg(laneIndex + 1);
        case TraceColumnMin:
            return row.autoRange ? korr::String() : number(row.userMinimum);
        case TraceColumnMax:
            return row.autoRange ? korr::String() : number(row.userMaximum);
        default:
            return korr::String();
        }
    }
    switch (column) {
    case TraceColumnName:
        return channels ? channels->channelLabel(row.channel) : row.channel;
    case TraceColumnMin:
    case TraceColumnMax: {
        const bool low = column == TraceColumnMin;
        if (!row.autoRange)
            return number(low ? row.userMinimum : row.userMaximum);
        // With auto range on, a limit set in the channels model wins. Each end is looked up by
        // itself, so the minimum may come from the model while the maximum falls back to the range
        // stored in the row.
        if (channels) {
            const ChannelLimits& view = channels->settings(row.channel).effectiveView;
            const ChannelLimit& bound = low ? view.minimum : view.maximum;
            if (bound.set)
                return number(bound.value);
        }
        return number(low ? row.channelMinimum : row.channelMaximum);
    }
    case TraceColumnAxisColumn:
        return row.axisColumn < 0 ? korr::translate("Auto")
                                  : korr::String("%0").arg(row.axisColumn);
    case TraceColumnHeight:
        return number(row.axisHeight);
    case TraceColumnOffset:
        return number(row.axisOffset);
    default:
        return korr::String();
    }
}

} // namespace lumo
