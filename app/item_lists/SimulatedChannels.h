#pragma once
// The simulated channels of a parameter list: on each tick of the simulator
// every row whose entry has a waveform (a shape other than None) advances it
// by the milliseconds since the previous tick and writes the result into its
// channel as a scaled value; then every row with a channel script writes the
// script's calculateRaw as the channel's raw value, so on a row with both
// the script's value is the one that stays.
//
// The list reaches the running simulator only through ISimulatedChannelTarget,
// which the program installs (SimulatedChannelTargetHook) while it has a
// simulator to drive; without one, or while the simulator is not running,
// nothing advances. The scripts see the ECU the list watches. Main thread
// only (the tick is the shared animation timer).
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <optional>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace txcore {

class ParameterGridModel;

class ISimulatedChannelTarget
{
public:
    virtual ~ISimulatedChannelTarget() = default;
    // Whether a simulation runs that takes the values.
    virtual bool isSimulating() = 0;
    // The object's channel takes a scaled (real) value, or a raw one.
    virtual void writeScaled(vellora::MetaObject& object, double value) = 0;
    virtual void writeRaw(vellora::MetaObject& object, double raw) = 0;
};

struct SimulatedChannelTargetTag;
using SimulatedChannelTargetHook =
    korr::GlobalHook<SimulatedChannelTargetTag, ISimulatedChannelTarget*>;

// One tick over the list's rows with the milliseconds since the previous one;
// the number of values written.
int driveSimulatedChannels(ParameterGridModel& model, ISimulatedChannelTarget& target,
                           double elapsedMs);

// Whether any row of the list has a waveform or a script that runs.
bool hasSimulatedChannels(const ParameterGridModel& model);

// The milliseconds between ticks on a 32-bit millisecond clock: the first
// reading starts the count (0 elapsed); the difference is unsigned, so a
// wrap of the clock still gives the true interval.
class SimTickInterval
{
public:
    double next(std::uint32_t nowMs)
    {
        const std::uint32_t before = last_.value_or(nowMs);
        last_ = nowMs;
        return double(std::uint32_t(nowMs - before));
    }
    // The next reading starts the count again.
    void restart() { last_.reset(); }

private:
    std::optional<std::uint32_t> last_;
};

} // namespace txcore
