/*
 * Carries progress from nested computation steps to one shared per-mille per task, and keeps the
 * list of named tasks. A report on a TaskProgress node is scaled through its parents up to the
 * root, which writes to the TaskProgressInfo only when the value differs from its last one.
 * TaskProgressScope works at the task level instead: it finds or begins a task by name, counts
 * itself on it and writes through the registry when there is one. Parents and the task are held by
 * reference or plain pointer, so they must outlive the nodes below them.
 */
#include "analysis/logdata/TaskProgress.h"

#include <algorithm>

namespace lumo {

std::int32_t TaskProgressInfo::perMilleOf(double fraction)
{
    // Written as a negated comparison so that NaN also gives -1; a cast of NaN to an integer would
    // be undefined.
    if (!(fraction >= 0.0))
        return -1;
    const double scaled = fraction * 1000.0;
    // Far beyond the whole task: the largest per-mille, never an overflow.
    if (scaled >= 2147483647.0)
        return 2147483647;
    return static_cast<std::int32_t>(scaled);
}

void TaskProgressInfo::setProgress(double fraction)
{
    // The value is stored before the count rises, so a reader that sees the new count and then
    // loads the per-mille gets this value or a later one.
    perMille_.store(perMilleOf(fraction), std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_acq_rel);
}

TaskProgress::TaskProgress(TaskProgressInfo& task) : task_(task) {}

TaskProgress::TaskProgress(TaskProgress& parent, std::uint32_t steps)
    : task_(parent.task_), parent_(&parent), scale_(steps)
{}

void TaskProgress::nextStep()
{
    // The offset may reach scale_ itself, which stands for all steps done: with 2 steps, offset 2
    // gives 2 * 1000 / 2 = 1000.
    if (offset_ < scale_)
        ++offset_;
}

std::uint32_t TaskProgress::stepPerMille(std::uint64_t done, std::uint64_t total,
                                         std::uint32_t step, std::uint32_t steps)
{
    if (steps == 0 || total == 0)
        return 0;
    // The divisor wraps to 0 only for totals beyond any real count; that
    // share is then taken as 0 rather than divided by.
    const std::uint64_t divisor = total * steps;
    // For 50 of 100 in step 1 of 2, this is 50000 / 200 = 250, and the steps before add 500,
    // giving 750.
    const std::uint64_t within = divisor == 0 ? 0 : (done * 1000u) / divisor;
    const std::uint32_t before = (step * 1000u) / steps;
    return static_cast<std::uint32_t>(within + before);
}

void TaskProgress::reportPerMille(std::uint32_t perMille)
{
    // last_ starts at 0xFFFFFFFF, so a first report of 0 still gets through.
    if (perMille == last_)
        return;
    last_ = perMille;
    task_.setProgress(static_cast<double>(perMille) / 1000.0);
}

void TaskProgress::lift(std::uint32_t perMille)
{
    TaskProgress* node = this;
    std::uint32_t value = perMille;
    while (TaskProgress* up = node->parent_) {
        // A value of 500 in step 1 of 4 becomes 500 / 4 + 1000 / 4 = 375 for the parent. A node
        // with a scale of 0 contributes 0 instead of dividing by it.
        value =
            node->scale_ == 0 ? 0 : value / node->scale_ + (node->offset_ * 1000u) / node->scale_;
        if (!up->parent_) {
            up->reportPerMille(value);
            return;
        }
        // Nodes between the start and the root record the value without comparing it; only the
        // root filters repeats.
        up->last_ = value;
        node = up;
    }
    node->reportPerMille(value);
}

void TaskProgress::report(std::uint64_t done, std::uint64_t total)
{
    if (!parent_) {
        const std::uint64_t perMille = total == 0 ? 0 : (done * 1000u) / total;
        reportPerMille(static_cast<std::uint32_t>(perMille));
        return;
    }
    // The parent's per-mille, computed at once from this step's share.
    const std::uint32_t value = stepPerMille(done, total, offset_, scale_);
    // This overload leaves the parent's per-mille in last_, while the four-argument one below
    // leaves the node's own.
    last_ = value;
    if (!parent_->parent_) {
        parent_->reportPerMille(value);
        return;
    }
    parent_->last_ = value;
    parent_->lift(value);
}

void TaskProgress::report(std::uint32_t step, std::uint32_t steps, std::uint64_t done,
                          std::uint64_t total)
{
    const std::uint32_t value = stepPerMille(done, total, step, steps);
    if (!parent_) {
        reportPerMille(value);
        return;
    }
    last_ = value;
    lift(value);
}

// ---- The registry ----

std::int32_t TaskProgressHandler::nextRevision(std::int32_t revision)
{
    // Added as unsigned because signed overflow is undefined: the count passes from the largest
    // positive value to the most negative one and climbs to -1.
    const std::int32_t next = revision == -1 ? 1 : std::int32_t(std::uint32_t(revision) + 1u);
    return next == 0 ? 1 : next;
}

TaskProgressInfoPtr TaskProgressHandler::begin(const korr::String& name)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    TaskProgressInfoPtr task(new TaskProgressInfo(name, nextId_++));
    tasks_.push_back(task);
    listRevision_ = nextRevision(listRevision_);
    return task;
}

void TaskProgressHandler::end(const TaskProgressInfoPtr& task)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    const auto it = std::find(tasks_.begin(), tasks_.end(), task);
    // Ending a task that is not listed leaves the revision alone, so readers see no change.
    if (it == tasks_.end())
        return;
    tasks_.erase(it);
    listRevision_ = nextRevision(listRevision_);
}

void TaskProgressHandler::setProgress(TaskProgressInfo& task, double fraction)
{
    // Held over both updates, so the revision moves together with the stored value for those who
    // take the lock.
    std::lock_guard<std::recursive_mutex> lock(lock_);
    task.setProgress(fraction);
    progressRevision_ = nextRevision(progressRevision_);
}

std::vector<TaskProgressInfoPtr> TaskProgressHandler::tasks() const
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Returns a copy of the list, which callers can walk after the lock is released while begin
    // and end change the original.
    return tasks_;
}

std::int32_t TaskProgressHandler::listRevision() const
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return listRevision_;
}

std::int32_t TaskProgressHandler::progressRevision() const
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return progressRevision_;
}

TaskProgressScope::TaskProgressScope(const korr::String& name)
    : handler_(TaskProgressHandlerHook::get())
{
    if (handler_) {
        // A task of that name already open is shared.
        for (const TaskProgressInfoPtr& task : handler_->tasks())
            if (task->name() == name) {
                task_ = task;
                break;
            }
        if (!task_)
            task_ = handler_->begin(name);
    } else {
        task_ = TaskProgressInfoPtr(new TaskProgressInfo(name, 0));
    }
    task_->openScope();
}

TaskProgressScope::~TaskProgressScope()
{
    // handler_ was read once at construction, so the task is ended in the registry it was found in
    // or begun with, even if the hook has changed since.
    if (task_->closeScope() == 0 && handler_)
        handler_->end(task_);
}

void TaskProgressScope::setProgress(double fraction)
{
    // Going through the registry also moves its progress revision; a direct call on the task would
    // not.
    if (handler_)
        handler_->setProgress(*task_, fraction);
    else
        task_->setProgress(fraction);
}

} // namespace lumo
