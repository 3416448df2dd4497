#include "app/simulator/EcuSimPortFactory.h"

#include "app/simulator/EcuSimulation.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/comms/PortProxy.h"

EcuSimPortFactory::EcuSimPortFactory(const korr::String& portName, std::uint32_t baudRate,
                                     double timeoutMultiplier)
    : vellora::KorrCommsFactory(portName, vellora::PortKind::Simulator, baudRate, timeoutMultiplier)
{}

EcuSimPortFactory::~EcuSimPortFactory()
{
    delete made_.exchange(nullptr);
}

std::unique_ptr<vellora::comms::Port> EcuSimPortFactory::createPort()
{
    if (korr::isMainThread()) {
        makePort();
    } else {
        korr::MessageDelegateServer::instance().send(
            korr::makeMessageDelegate([this] { makePort(); }));
    }
    return std::unique_ptr<vellora::comms::Port>(made_.exchange(nullptr));
}

void EcuSimPortFactory::makePort()
{
    delete made_.exchange(nullptr);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    if (!simulation)
        return;
    if (!simulation->isRunning() && !madeOnce_) {
        if (auto front = simhooks::front())
            front->showAndRun(*simulation);
    }
    madeOnce_ = true;
    delete made_.exchange(new vellora::comms::PortProxy(simulation));
}
