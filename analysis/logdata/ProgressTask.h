#pragma once
// A task that a worker reports its progress to, as a fraction of the whole:
// the fraction form of a task's progress node (TaskProgress.h). Reports are
// kept in thousandths and passed on only when the thousandth changes. A stage i of n of a task maps
// its own fraction f to (i + f) / n of its parent.
//
//   lumo::ProgressTask task("Calculate Track", [](int permille) { ... });
//   task.setProgress(0.25);
#include "analysis/logdata/TaskProgress.h"
#include "core/foundation/base/String.h"

#include <functional>

namespace lumo {

class ProgressTask
{
public:
    // Told each new thousandth (0 to 1000), on the reporting thread.
    using Sink = std::function<void(int thousandths)>;

    explicit ProgressTask(korr::String title, Sink sink = {});
    // Stage `stage` of `stages` of the parent, which must outlive it.
    ProgressTask(ProgressTask& parent, int stage, int stages);
    ProgressTask(const ProgressTask&) = delete;
    ProgressTask& operator=(const ProgressTask&) = delete;

    const korr::String& title() const { return title_; }

    // Fractions outside 0 to 1 are clamped; a NaN is ignored.
    void setProgress(double fraction);
    // The last reported thousandth, -1 before the first report (a stage
    // reports to its parent); any thread.
    int thousandths() const { return info_.perMille(); }

private:
    korr::String title_;
    Sink sink_;
    ProgressTask* parent_ = nullptr;
    int stage_ = 0;
    int stages_ = 1;
    // The task's record and its node; a stage reports through its parent.
    TaskProgressInfo info_;
    TaskProgress node_;
};

} // namespace lumo
