/*
 * Picks snapping steps, rounds positions to them, and evaluates a filter of two conditions on
 * channel values. chooseStep yields the step that roundToStep takes, and a policy with enabled 0
 * switches both off. A filter has to be bound to a log before passes is called, since an enabled
 * condition fails while unbound. passes hands the tests to combineRangeTests as callbacks, so a
 * channel is read only when the result depends on it.
 */
#include "analysis/math/StepRounding.h"

#include "analysis/logdata/LogFile.h"

#include <cmath>

namespace lumo {

std::int64_t chooseStep(const StepPolicy& policy, std::int64_t configured, std::int64_t fallback)
{
    if (policy.enabled == 0)
        return configured;
    std::int64_t v = policy.mode == 1 ? fallback : configured;
    if (policy.divisor > 0)
        v /= std::int64_t(policy.divisor);
    // Integer division truncates, so a divisor above the step ends in the fallback: 5 / 10 is 0.
    // In mode 1 the fallback itself is divided, 1000 with divisor 4 giving 250.
    return v <= 0 ? fallback : v;
}

double chooseStep(const StepPolicy& policy, double configured)
{
    if (policy.enabled == 0)
        return configured;
    // Unlike in the integer form, the divisor does not apply to the default step.
    if (policy.mode == 1)
        return 0.001;
    const double v = policy.divisor != 0 ? configured / double(policy.divisor) : configured;
    return v <= 0.0 ? 0.001 : v;
}

std::int64_t roundToStep(const StepPolicy& policy, std::int64_t value, std::int64_t step)
{
    if (policy.enabled == 0 || step == 0)
        return value;
    // The sum wraps in 64 bits; computed unsigned so that the wrap is defined.
    const std::int64_t w = std::int64_t(std::uint64_t(value) + std::uint64_t(step / 2));
    // INT64_MIN rem -1 is 0, but the division behind it overflows.
    const std::int64_t rem = step == -1 ? 0 : w % step;
    // With step 10, 14 becomes 19 - 9 = 10 and 15 becomes 20 - 0 = 20.
    return std::int64_t(std::uint64_t(w) - std::uint64_t(rem));
}

double roundToStep(const StepPolicy& policy, double value, double step)
{
    if (policy.enabled == 0 || step == 0.0)
        return value;
    // floor goes towards minus infinity, so negative positions round to the nearest step too: -0.3
    // with step 0.5 gives floor(-0.1) * 0.5 = -0.5.
    return std::floor((value + step * 0.5) / step) * step;
}

void RangeCondition::bind(const LogFile& log)
{
    bind(log.findChannel(channel));
}

void RangeCondition::bind(const LogChannelPtr& target)
{
    // A fresh cursor drops the previous channel, also when the new target is null.
    cursor_ = SampleCursor(SampleCursor::kDefaultBlockSize);
    bound_ = target != nullptr;
    if (bound_)
        cursor_.setChannel(target);
}

bool RangeCondition::compare(double value, std::int32_t comparison, double threshold)
{
    // A NaN value passes only NotEqual.
    switch (comparison) {
    case Equal:
        return value == threshold;
    case NotEqual:
        return value != threshold;
    case AtMost:
        return value <= threshold;
    case AtLeast:
        return value >= threshold;
    case Below:
        return value < threshold;
    case Above:
        return value > threshold;
    default:
        return false;
    }
}

bool RangeCondition::test(TimeValue time)
{
    if (!bound_)
        return false;
    const korr::TypedNumber value = cursor_.valueAt(time);
    if (!value.isSet())
        return false;
    return compare(value.toDouble(), comparison, threshold);
}

void bind(RangeFilter& filter, const LogFile& log)
{
    filter.first.bind(log);
    filter.second.bind(log);
}

bool combineRangeTests(bool firstEnabled, bool secondEnabled, RangeFilterMode mode,
                       const std::function<bool()>& first, const std::function<bool()>& second)
{
    if (!firstEnabled && !secondEnabled)
        return true;
    if (!secondEnabled)
        return first();
    if (!firstEnabled)
        return second();
    switch (mode) {
    case RangeFilterMode::Or:
        return first() || second();
    case RangeFilterMode::Xor: {
        // Xor depends on both results, so neither test is skipped; the second runs first.
        const bool b = second();
        const bool a = first();
        return a != b;
    }
    case RangeFilterMode::And:
        return first() && second();
    case RangeFilterMode::AndNot:
        return first() && !second();
    }
    return false;
}

bool passes(RangeFilter& filter, TimeValue time)
{
    return combineRangeTests(
        filter.first.enabled != 0, filter.second.enabled != 0, filter.mode,
        [&] { return filter.first.test(time); }, [&] { return filter.second.test(time); });
}

} // namespace lumo
