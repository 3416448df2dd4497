#include "app/simulator/EcuSimPortFactory.h"

#include "app/simulator/EcuSimulation.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/comms/PortProxy.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>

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
    // What the making threw, for the asking thread to throw in turn (read
    // once the send has returned, which waits for a making that started).
    std::optional<korr::String> error;
    ~PortSlot() { delete port.exchange(nullptr); }
};

} // namespace

std::unique_ptr<vellora::comms::Port> EcuSimPortFactory::createPort()
{
    auto slot = std::make_shared<PortSlot>();
    // The front's failure (no definition, a simulator that does not start)
    // travels back with its text: thrown on the main thread from a send it
    // would leave the asker with no port and no reason.
    const auto make = [this, slot] {
        try {
            delete slot->port.exchange(makePort().release());
        } catch (const korr::Exception& error) {
            slot->error = error.message();
        } catch (const std::exception& error) {
            slot->error = korr::String::fromUtf8(error.what());
        }
    };
    if (korr::isMainThread())
        make();
    else
        korr::MessageDelegateServer::instance().send(korr::makeMessageDelegate(make));
    if (slot->error)
        throw korr::Exception(*slot->error);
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
