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
#include <atomic>
#include <cstdint>

namespace lumo {

class TaskProgressInfo
{
public:
    // The per-mille a progress of `fraction` stores: fraction x 1000
    // truncated toward zero, -1 for a fraction below 0.
    static std::int32_t perMilleOf(double fraction);

    // Stores the per-mille of the fraction and counts one change.
    void setProgress(double fraction);
    // -1 before the first report.
    std::int32_t perMille() const { return perMille_.load(std::memory_order_acquire); }
    std::uint32_t changes() const { return changes_.load(std::memory_order_acquire); }

private:
    std::atomic<std::int32_t> perMille_{-1};
    std::atomic<std::uint32_t> changes_{0};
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
