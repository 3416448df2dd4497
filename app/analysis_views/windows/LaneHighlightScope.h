#pragma once
// lumo::LaneHighlightScope: a lane shown highlighted for as long as the
// scope lives (while the host's context menu for the lane is open). It
// holds weak references to the lane and its view: a lane or view gone by
// the end is left alone.
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "core/foundation/base/GuardedObject.h"

namespace lumo {

class LogLane;
class LogViewImpl;

class LaneHighlightScope : public korr::GuardedObject
{
public:
    LaneHighlightScope(LogLane* lane, LogViewImpl& view);
    ~LaneHighlightScope() override;
    LaneHighlightScope(const LaneHighlightScope&) = delete;
    LaneHighlightScope& operator=(const LaneHighlightScope&) = delete;

private:
    void mark(bool on);

    korr::GuardedPtr<ILogTraceLane> lane_;
    korr::GuardedPtr<korr::GuardedObject> view_;
    LogViewImpl* viewPointer_ = nullptr;
};

} // namespace lumo
