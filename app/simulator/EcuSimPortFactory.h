#pragma once
// EcuSimPortFactory: the comms factory of the "simulator" port type. Its
// ports forward to simulator instance 0's in-process port adapter; making
// one starts the simulator (through the simulator front, which shows its
// window) when it is not running. The making runs on the main thread: from
// another thread createPort hands it to the main thread and waits; the made
// port comes back through a slot of that request's own, so two threads
// asking at once each get theirs.
//
// Only the connect's first port starts the simulator: a port the engine
// makes again (its open retried after a failure) does not start a simulator
// the user stopped meanwhile, so a Stop during the connect is kept.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/KorrCommsFactory.h"

#include <memory>

namespace vellora::comms {
class Port;
}

class EcuSimPortFactory : public vellora::KorrCommsFactory, public korr::GuardedObject
{
public:
    EcuSimPortFactory(const korr::String& portName, std::uint32_t baudRate,
                      double timeoutMultiplier = 1.0);
    ~EcuSimPortFactory() override;
    EcuSimPortFactory(const EcuSimPortFactory&) = delete;
    EcuSimPortFactory& operator=(const EcuSimPortFactory&) = delete;

    // A port proxy over the simulator's adapter; null when the main thread
    // did not make one (it did not answer in time). What the simulator's
    // front throws comes out as a korr::Exception with its text, on any
    // thread.
    std::unique_ptr<vellora::comms::Port> createPort() override;

private:
    // Main thread: starts the simulator when it is not running and makes a
    // new proxy (null without a simulator).
    std::unique_ptr<vellora::comms::Port> makePort();

    // Main thread: a port has been made (the simulator was started for it).
    bool madeOnce_ = false;
};
