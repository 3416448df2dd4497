#pragma once
// The program's target of the parameter lists' simulated channels: the
// running simulation (the serial instance, which the in-process "Simulator"
// port connects to, unless another finder is given). A waveform's scaled
// value goes through the object's scaling to its raw value (rounded to the
// nearest whole number for an integer channel); a script's raw value is
// written as it is. The channel is found in the simulator's memory by the
// object's address, size, bank and bit field, so an object of the host's copy
// of the definition reaches the simulator's copy. Each value is held
// (EcuSimulation::holdChannel), so the engine model does not overwrite a
// channel a row drives. Values that are no finite number are not written.
// Main thread only.
#include "app/item_lists/SimulatedChannels.h"

#include <functional>
#include <memory>

class EcuSimulation;

namespace txcore {

class EcuSimulationChannelTarget : public ISimulatedChannelTarget
{
public:
    // The simulation to drive, or null while there is none.
    using Finder = std::function<EcuSimulation*()>;
    // Without a finder: the serial instance once it has been made.
    explicit EcuSimulationChannelTarget(Finder finder = {});

    bool isSimulating() override;
    void writeScaled(vellora::MetaObject& object, double value) override;
    void writeRaw(vellora::MetaObject& object, double raw) override;

private:
    EcuSimulation* simulation() const;

    Finder finder_;
};

// Makes a target over the serial simulator and installs it as the lists'
// target for the life of the returned holder.
std::shared_ptr<void> installSimulatedChannelTarget();

} // namespace txcore
