#pragma once
// The small objects through which a blocking port call asks whether it may
// go on. A call that is told to stop gives up early, without an error.
#include <atomic>

namespace korr {

class PortCanRunChecker
{
public:
    virtual ~PortCanRunChecker() = default;
    virtual bool canRun() = 0;
};

// Answers the current value of a flag that another thread may clear.
class PortCanRunCheckerBool : public PortCanRunChecker
{
public:
    explicit PortCanRunCheckerBool(const std::atomic<bool>& flag) : flag_(&flag) {}
    bool canRun() override { return flag_->load(std::memory_order_acquire); }

private:
    const std::atomic<bool>* flag_;
};

class PortCanRunCheckerAlways : public PortCanRunChecker
{
public:
    bool canRun() override { return true; }
};

} // namespace korr
