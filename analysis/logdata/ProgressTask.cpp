/*
 * Carries a fraction up a chain of nested stages to the root task, which alone records it and
 * tells the sink.
 */
#include "analysis/logdata/ProgressTask.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumo {

ProgressTask::ProgressTask(korr::String title, Sink sink)
    : title_(std::move(title)), sink_(std::move(sink)), node_(info_)
{}

ProgressTask::ProgressTask(ProgressTask& parent, int stage, int stages)
    : title_(parent.title_), parent_(&parent), stage_(stage), stages_(stages > 0 ? stages : 1),
      node_(info_)
{}

void ProgressTask::setProgress(double fraction)
{
    if (std::isnan(fraction))
        return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (parent_) {
        // Stage 1 of 4 at 0.5 passes on (1 + 0.5) / 4 = 0.375; the parent may scale it again.
        parent_->setProgress((stage_ + fraction) / stages_);
        return;
    }
    const std::uint32_t before = info_.changes();
    // Rounded down, so 0.9996 is still 999 and only a full 1.0 gives 1000.
    node_.report(static_cast<std::uint64_t>(std::floor(fraction * 1000)), 1000);
    // The node passes a thousandth on only when it changed.
    if (sink_ && info_.changes() != before)
        sink_(info_.perMille());
}

} // namespace lumo
