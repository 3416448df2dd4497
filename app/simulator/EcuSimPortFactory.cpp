#include "app/simulator/EcuSimPortFactory.h"

#include "app/simulator/EcuSimulation.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/comms/PortProxy.h"

#include <atomic>
#include <memory>

EcuSimPortFactory::EcuSimPortFactory(const korr::String& portName, std::uint32_t baudRate,
                                     double timeoutMultiplier)
    : vellora::KorrCommsFactory(portName, vellora::PortKind::Simulator, baudRate, timeoutMultiplier)
{}

EcuSimPortFactory::~EcuSimPortFactory() = default;

namespace {

// One request's port, shared by the asking thread and the delegate that
// makes it: the main thread may run the delegates of two threads before
// either takes its port, and a port made after its thread stopped waiting
// goes with the slot.
struct PortSlot
{
    std::atomic<vellora::comms::Port*> port{nullptr};
    ~PortSlot() { delete port.exchange(nullptr); }
};

} // namespace

std::unique_ptr<vellora::comms::Port> EcuSimPortFactory::createPort()
{
    auto slot = std::make_shared<PortSlot>();
    if (korr::isMainThread()) {
        slot->port = makePort().release();
    } else {
        korr::MessageDelegateServer::instance().send(korr::makeMessageDelegate(
            [this, slot] { delete slot->port.exchange(makePort().release()); }));
    }
    return std::unique_ptr<vellora::comms::Port>(slot->port.exchange(nullptr));
}

std::unique_ptr<vellora::comms::Port> EcuSimPortFactory::makePort()
{
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    if (!simulation)
        return nullptr;
    if (!simulation->isRunning() && !madeOnce_) {
        if (auto front = simhooks::front())
            front->showAndRun(*simulation);
    }
    madeOnce_ = true;
    return std::make_unique<vellora::comms::PortProxy>(simulation);
}
