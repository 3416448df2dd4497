/*
 * Sets the lane's highlight on construction and clears it on destruction, both through mark, which
 * redraws the trace panel at once when setHighlighted reports true.
 */
#include "app/analysis_views/windows/LaneHighlightScope.h"

#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"

namespace lumo {

LaneHighlightScope::LaneHighlightScope(LogLane* lane, LogViewImpl& view)
    : lane_(lane), view_(static_cast<korr::GuardedObject*>(&view)), viewPointer_(&view)
{
    mark(true);
}

LaneHighlightScope::~LaneHighlightScope()
{
    mark(false);
}

void LaneHighlightScope::mark(bool on)
{
    if (!lane_ || !view_)
        return;
    auto* lane = static_cast<LogLane*>(lane_.get());
    if (!lane->setHighlighted(on))
        return;
    // viewPointer_ is raw and may be used only because view_ was found alive above.
    LogTracePanel& panel = viewPointer_->tracePanel();
    panel.invalidateBackground();
    panel.refresh();
    panel.Update();
}

} // namespace lumo
