#pragma once
// EcuSimulationTestAccess: what the simulator tests set by hand inside an
// EcuSimulation: the layout without a definition, the Ethernet transport and
// the mark of the in-process pacing.
#include "app/simulator/EcuSimulation.h"

#include <cstdint>
#include <memory>

class EcuSimulationTestAccess
{
public:
    static SimLayout& layout(EcuSimulation& sim) { return sim.layout_; }
    static std::unique_ptr<ISimDeviceTransport>& ethernet(EcuSimulation& sim)
    {
        return sim.ethernet_;
    }
    static std::uint64_t paceStartMs(const EcuSimulation& sim) { return sim.paceStartMs_; }
    // The port adapter's hook before a host read (the model's step, holds).
    static void beforeRead(EcuSimulation& sim) { sim.beforeRead(); }
};
