/*
 * Turns the lanes and traces of a log view into the two-level rows of the trace tree.
 * rebuildTraceTree walks the lanes in order and makes each row through appendLaneRow or
 * appendTraceRow, which copy the settings into a new node, give the node to the model and answer a
 * plain pointer to it.
 */
#include "analysis/logdata/LogTraceInfoConfig.h"

namespace lumo {

LogTraceTraits::LogTraceTraits()
{
    // The position in the list is the column number. An extra title does not compile, while a
    // missing one would leave a null pointer at the end.
    static const char* const titles[kColumnCount] = {
        "Name",        "Multi Axis",   "Auto Range",      "Min",      "Max",
        "Chart Lines", "Draw Axis",    "Axis Column",     "% Height", "% Offset",
        "Limits",      "Limit Bounds", "Colour Override", "Colour",   "Legend",
        "Layer",       "Delta"};
    for (const char* title : titles)
        addField(korr::translate(title));
}

void rebuildTraceTree(const ILogTraceView& view, LogTraceTreeModel& model)
{
    model.clear();
    for (int i = 0, n = view.laneCount(); i < n; ++i) {
        ILogTraceLane* lane = view.lane(i);
        // A null lane still gets its row, so that top-level row i stays lane i of the view.
        LogTraceNode* row = appendLaneRow(model, lane);
        if (!lane)
            continue;
        lane->setTreeRow(row);
        for (int t = 0, traces = lane->traceCount(); t < traces; ++t)
            appendTraceRow(lane->traceConfig(t), row, model);
    }
}

LogTraceNode* appendLaneRow(LogTraceTreeModel& model, ILogTraceLane* lane)
{
    LogTraceInfoConfig config;
    config.isLane = 1;
    config.lane.rebind(lane);
    config.laneRef.rebind(lane);
    LogTraceTreeModel::NodePtr row(new LogTraceNode(std::move(config)));
    model.appendNode(model.topNode(), row);
    return row.get();
}

LogTraceNode* appendTraceRow(const LogTraceInfoConfig& traceConfig, LogTraceNode* laneRow,
                             LogTraceTreeModel& model)
{
    // A gone lane gives a lane row without a lane.
    if (!laneRow)
        laneRow = appendLaneRow(model, traceConfig.lane.get());
    LogTraceInfoConfig config = traceConfig;
    config.isLane = 0;
    // The copy brings the caller's laneRef along; it is dropped here and set again only from a
    // lane that still lives.
    config.laneRef.reset();
    if (config.lane.isValid())
        config.laneRef = config.lane;
    LogTraceTreeModel::NodePtr row(new LogTraceNode(std::move(config)));
    model.appendNode(laneRow, row);
    return row.get();
}

} // namespace lumo
