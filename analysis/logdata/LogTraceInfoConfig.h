#pragma once
// The rows of a log view's trace tree (the lane configuration panel): one
// top-level row per lane, with a row per trace of the lane under it. A row
// holds a whole LogTraceInfoConfig: the lane's settings on a lane row, the
// trace's on a trace row, and on both the lane the row belongs to.
//
// The log view and its lanes live in the analysis views, above this
// library; the tree reads them through ILogTraceView and ILogTraceLane.
//
// Threads: the main thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/TreeModel.h"

#include <cstdint>

namespace lumo {

class ILogTraceLane;

struct LogTraceInfoConfig
{
    // Non-zero for a lane row, zero for a trace row.
    std::uint8_t isLane = 0;
    // The lane the row belongs to.
    korr::GuardedPtr<ILogTraceLane> lane;
    // A second reference to the same lane, set only while the lane lived
    // when the row was made.
    korr::GuardedPtr<ILogTraceLane> laneRef;

    // Both kinds of row.
    std::uint8_t autoRange = 1;
    double userMinimum = 0.0;
    double userMaximum = 1.0;
    // Lane rows: the vertical zoom and its offset, and what the lane shows.
    double vzoom = 1.0;
    double voffset = 0.0;
    std::uint8_t multiAxis = 1;
    std::uint8_t legend = 1;
    std::uint8_t layer = 1;
    std::uint8_t delta = 0;
    // Trace rows: the channel and how its trace is drawn. An axis column of
    // -1 places the axis automatically.
    korr::String channel;
    std::uint8_t limits = 1;
    std::uint8_t limitBounds = 1;
    std::uint8_t drawAxis = 1;
    std::uint8_t chartLines = 1;
    std::uint8_t colourOverride = 0;
    std::int32_t axisColumn = -1;
    // The percent height and offset of the trace's own axis window.
    double axisHeight = 100.0;
    double axisOffset = 0.0;
    // The name's effective view range from the channels model, and the
    // range the trace uses (the channel range with auto range, else the
    // user range).
    double channelMinimum = 0.0;
    double channelMaximum = 1.0;
    double minimum = 0.0;
    double maximum = 0.0;
    korr::gui::wx::SmartColour userColour;
    // Kept by the trace from the channels model: the name's own colour and
    // whether it is drawn in that colour.
    std::uint8_t useChannelColour = 0;
    korr::gui::wx::SmartColour channelColour;
};

using LogTraceNode = korr::TTreeModelValueNode<LogTraceInfoConfig>;

// The columns of the trace tree, "Name" to "Delta". Their texts and cells
// come with the analysis views.
class LogTraceTraits : public korr::FieldTraits<LogTraceInfoConfig>
{
public:
    static constexpr int kColumnCount = 17;
    LogTraceTraits();
};

using LogTraceTreeModel = korr::TTreeModel<LogTraceNode, LogTraceTraits>;

// A lane of a log view, as the trace tree lists it.
class ILogTraceLane : public korr::GuardedObject
{
public:
    virtual int traceCount() const = 0;
    // The configuration of trace `index` (0 to traceCount() - 1).
    virtual LogTraceInfoConfig traceConfig(int index) const = 0;
    // The lane remembers the tree row made for it.
    virtual void setTreeRow(LogTraceNode* row) = 0;

protected:
    ~ILogTraceLane() override = default;
};

// A log view's lanes, in order.
class ILogTraceView
{
public:
    virtual int laneCount() const = 0;
    // Lane `index` (0 to laneCount() - 1); null when it has none there.
    virtual ILogTraceLane* lane(int index) const = 0;

protected:
    ~ILogTraceView() = default;
};

// Clears the model and lists the view's lanes, each with its traces under
// it; every lane remembers its row.
void rebuildTraceTree(const ILogTraceView& view, LogTraceTreeModel& model);
// Appends a top-level row for the lane (a lane row without a lane for
// null) and answers it.
LogTraceNode* appendLaneRow(LogTraceTreeModel& model, ILogTraceLane* lane);
// Appends a row for a trace under the lane row; without one, first a lane
// row for the lane the trace belongs to. The new row refers to that lane
// only while it lives. Answers the new row.
LogTraceNode* appendTraceRow(const LogTraceInfoConfig& traceConfig, LogTraceNode* laneRow,
                             LogTraceTreeModel& model);

} // namespace lumo
