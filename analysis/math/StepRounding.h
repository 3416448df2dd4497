#pragma once
// Snapping steps and range filters of the analysis views.
//
// The log view snaps positions on its horizontal axis to a step: in
// nanoseconds (integer form) when the axis shows time, in metres (real form)
// when it shows distance. The XY plot combines two range conditions into one
// filter that decides, sample time by sample time, which points it plots.
//
// Threads: the thread that owns the view or the plot.
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>

namespace lumo {

class LogFile;

// How the view's settings choose and apply a snapping step.
struct StepPolicy
{
    // 0: no step choice and no rounding, values pass unchanged.
    std::uint8_t enabled = 0;
    // 1: use the default step instead of the configured one.
    std::int32_t mode = 0;
    // The configured step is divided by it; 0: no division.
    std::uint32_t divisor = 0;
};

// The step for time positions in nanoseconds; `fallback` is the default
// step, also the answer when the chosen step is not positive.
std::int64_t chooseStep(const StepPolicy& policy, std::int64_t configured, std::int64_t fallback);
// The step for distance positions; 0.001 is the default step.
double chooseStep(const StepPolicy& policy, double configured);

// The nearest multiple of `step`, halves going up (for the integer form:
// for non-negative values). A step of 0 leaves the value as it is.
std::int64_t roundToStep(const StepPolicy& policy, std::int64_t value, std::int64_t step);
double roundToStep(const StepPolicy& policy, double value, double step);

// One condition on a channel's value: the value at a time compared with a
// threshold.
class RangeCondition
{
public:
    enum Comparison : std::int32_t
    {
        Equal = 0,
        NotEqual = 1,
        AtMost = 2,
        AtLeast = 3,
        Below = 4,
        Above = 5,
    };

    std::uint8_t enabled = 0;
    korr::String channel;
    std::int32_t comparison = Equal;
    double threshold = 0.0;

    // Resolves the channel in that log; unbound when the log lacks it.
    void bind(const LogFile& log);
    void bind(const LogChannelPtr& channel);
    bool isBound() const { return bound_; }
    // False while unbound; else the channel's value at the time compared
    // with the threshold. No value at that time fails.
    bool test(TimeValue time);

    // The comparison of a value with the threshold; false for a comparison
    // outside the list.
    static bool compare(double value, std::int32_t comparison, double threshold);

private:
    SampleCursor cursor_{SampleCursor::kDefaultBlockSize};
    bool bound_ = false;
};

enum class RangeFilterMode : std::int32_t
{
    Or = 0,
    Xor = 1,
    And = 2,
    AndNot = 3,
};

struct RangeFilter
{
    RangeCondition first;
    RangeCondition second;
    RangeFilterMode mode = RangeFilterMode::Or;
};

// Binds the first condition, then the second, to the log.
void bind(RangeFilter& filter, const LogFile& log);
// True when neither condition is enabled; the enabled one's test when only
// one is; else the two combined by the mode (false for a mode outside the
// list), testing the second only where the mode needs it.
bool passes(RangeFilter& filter, TimeValue time);

// The combination behind `passes`, over any two tests.
bool combineRangeTests(bool firstEnabled, bool secondEnabled, RangeFilterMode mode,
                       const std::function<bool()>& first, const std::function<bool()>& second);

} // namespace lumo
