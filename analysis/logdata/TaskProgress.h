#pragma once
// The progress of an analysis task as the workers report it: the task's
// progress record (a per-mille the progress display reads) and the progress
// nodes a computation reports through. A node is either the task itself or
// one step of a parent node: a step node that is step `offset` of `scale`
// steps maps its own per-mille v to v / scale + offset * 1000 / scale of its
// parent, so a computation of several steps moves the task from 0 to 1000
// once. Reports are passed on only when the per-mille changes.
//
//   lumo::TaskProgressInfo task;
//   lumo::TaskProgress root(task);
//   lumo::TaskProgress step(root, 2); // step 0 of 2
//   step.report(done, total);         // 0 to 500 per mille
//   step.nextStep();                  // then 500 to 1000
//
// Threads: a node belongs to the thread that reports through it; the
// task's per-mille and its change count are atomic and read from any thread
// without a lock.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumo {

class TaskProgressInfo : public korr::RCObject
{
public:
    TaskProgressInfo() = default;
    TaskProgressInfo(korr::String name, std::uint32_t id) : name_(std::move(name)), id_(id) {}

    const korr::String& name() const { return name_; }
    // From the registry's counter; 0 for a task made outside it.
    std::uint32_t id() const { return id_; }
    // The progress scopes open on the task.
    std::int32_t scopeCount() const { return scopes_.load(std::memory_order_acquire); }
    std::int32_t openScope() { return scopes_.fetch_add(1, std::memory_order_acq_rel) + 1; }
    std::int32_t closeScope() { return scopes_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    // The per-mille a progress of `fraction` stores: fraction x 1000
    // truncated toward zero, -1 for a fraction below 0.
    static std::int32_t perMilleOf(double fraction);

    // Stores the per-mille of the fraction and counts one change.
    void setProgress(double fraction);
    // -1 before the first report.
    std::int32_t perMille() const { return perMille_.load(std::memory_order_acquire); }
    std::uint32_t changes() const { return changes_.load(std::memory_order_acquire); }

private:
    korr::String name_;
    std::uint32_t id_ = 0;
    std::atomic<std::int32_t> scopes_{0};
    std::atomic<std::int32_t> perMille_{-1};
    std::atomic<std::uint32_t> changes_{0};
};

using TaskProgressInfoPtr = korr::RCPtr<TaskProgressInfo>;

// The registry of the named background tasks and their progress, built once
// by the start-up and reached through TaskProgressHandlerHook. The list and
// progress revisions start at 1 and count every change, going on at 1 after
// -1 so that they are never 0. Any thread, under the registry's recursive
// lock.
class TaskProgressHandler : public korr::GuardedObject
{
public:
    // A new task with the next id and progress -1, at the end of the list.
    TaskProgressInfoPtr begin(const korr::String& name);
    // Takes the task out of the list.
    void end(const TaskProgressInfoPtr& task);
    void setProgress(TaskProgressInfo& task, double fraction);

    std::vector<TaskProgressInfoPtr> tasks() const;
    std::int32_t listRevision() const;
    std::int32_t progressRevision() const;

    // The revision after `revision`: 1 after -1, never 0.
    static std::int32_t nextRevision(std::int32_t revision);

private:
    mutable std::recursive_mutex lock_;
    std::vector<TaskProgressInfoPtr> tasks_;
    std::uint32_t nextId_ = 1;
    std::int32_t listRevision_ = 1;
    std::int32_t progressRevision_ = 1;
};

struct TaskProgressHandlerTag;
// The program's registry (null: tasks are not listed).
using TaskProgressHandlerHook = korr::GlobalHook<TaskProgressHandlerTag, TaskProgressHandler*>;

// A progress scope on a named task of the program's registry: the first
// scope on a name begins the task, the last one to close ends it. Without a
// registry the scope keeps a task of its own.
class TaskProgressScope
{
public:
    explicit TaskProgressScope(const korr::String& name);
    ~TaskProgressScope();
    TaskProgressScope(const TaskProgressScope&) = delete;
    TaskProgressScope& operator=(const TaskProgressScope&) = delete;

    TaskProgressInfo& task() { return *task_; }
    void setProgress(double fraction);

private:
    TaskProgressInfoPtr task_;
    TaskProgressHandler* handler_ = nullptr;
};

class TaskProgress
{
public:
    // The node of the task itself.
    explicit TaskProgress(TaskProgressInfo& task);
    // Step 0 of `steps` steps of the parent, which outlives the node.
    TaskProgress(TaskProgress& parent, std::uint32_t steps);
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    // Reports `done` of `total`: on the task node the per-mille done x 1000
    // / total (the product modulo 2^64, the low 32 bits of the quotient; 0
    // for a total of 0); on a step node the parent's per-mille in one step.
    void report(std::uint64_t done, std::uint64_t total);
    // Reports `done` of `total` of step `step` of `steps` steps of this
    // node.
    void report(std::uint32_t step, std::uint32_t steps, std::uint64_t done, std::uint64_t total);
    // A step node moves on to the next step while it is below its count.
    void nextStep();

    // The last per-mille this node stored; 0xFFFFFFFF (-1) at creation.
    std::uint32_t lastPerMille() const { return last_; }
    std::uint32_t offset() const { return offset_; }
    std::uint32_t scale() const { return scale_; }
    TaskProgress* parent() const { return parent_; }
    TaskProgressInfo& task() const { return task_; }

private:
    // The task node takes a per-mille: stored and passed to the task when
    // it differs from the last one.
    void reportPerMille(std::uint32_t perMille);
    // A step node's per-mille, carried into its parent.
    void lift(std::uint32_t perMille);
    // done x 1000 / (total x steps) + step x 1000 / steps, low 32 bits; 0
    // when `steps` or `total` is 0.
    static std::uint32_t stepPerMille(std::uint64_t done, std::uint64_t total, std::uint32_t step,
                                      std::uint32_t steps);

    TaskProgressInfo& task_;
    TaskProgress* parent_ = nullptr;
    std::uint32_t last_ = 0xFFFFFFFFu;
    std::uint32_t offset_ = 0;
    std::uint32_t scale_ = 1;
};

} // namespace lumo
