#pragma once
// The texts of the trace tree's cells (the lane configuration panel): lane
// rows "Lane %0" with their range while auto range is off, trace rows the
// channel's display name, the range in use, the axis column ("Auto" for an
// automatic one) and the two percentages. Every other cell has no text (the
// grid draws check boxes and colour swatches there).
//
// Main thread only (it reads the channels model).
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "core/foundation/base/String.h"

namespace lumo {

class ChannelsModel;

// Column numbers of the trace tree (LogTraceTraits).
enum TraceTreeColumn : int
{
    TraceColumnName = 0,
    TraceColumnMultiAxis = 1,
    TraceColumnAutoRange = 2,
    TraceColumnMin = 3,
    TraceColumnMax = 4,
    TraceColumnAxisColumn = 7,
    TraceColumnHeight = 8,
    TraceColumnOffset = 9,
};

// The text of a cell of a row; `laneIndex` numbers lane rows from 0. The
// channels model may be none (names then show as they are, ranges as
// stored).
korr::String traceTreeText(const LogTraceInfoConfig& row, int column, int laneIndex,
                           ChannelsModel* channels);

} // namespace lumo
