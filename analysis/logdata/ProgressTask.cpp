#include "analysis/logdata/ProgressTask.h"

#include <cmath>
#include <utility>

namespace lumo {

ProgressTask::ProgressTask(korr::String title, Sink sink)
    : title_(std::move(title)), sink_(std::move(sink))
{}

ProgressTask::ProgressTask(ProgressTask& parent, int stage, int stages)
    : title_(parent.title_), parent_(&parent), stage_(stage), stages_(stages > 0 ? stages : 1)
{}

void ProgressTask::setProgress(double fraction)
{
    if (std::isnan(fraction))
        return;
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    if (parent_) {
        parent_->setProgress((stage_ + fraction) / stages_);
        return;
    }
    const int value = static_cast<int>(std::floor(fraction * 1000));
    if (value == thousandths_.load(std::memory_order_relaxed))
        return;
    thousandths_.store(value, std::memory_order_relaxed);
    if (sink_)
        sink_(value);
}

} // namespace lumo
