#pragma once
// vellora::comms::Gateway: the comms engine's one door to the wire. It owns
// the current Port, made by the engine's comms factory, opens, reopens and
// closes it, sets its read time-out and carries out exchanges: it encodes an
// operation (or a batch) with the current protocol, writes it, reads back
// exactly the reply length the protocol expects, checks the reply and lets
// the protocol decode it into the operation. Failed writes, reads and
// rejected replies go to the traffic monitor as error records (7 and 8)
// with their word, followed by a settling wait so that a late reply does not
// fall into the next exchange.
//
// Errors are EcuError words; open throws korr::Exception "Failed to create
// port" when the factory gives no port. A command that the protocol cannot
// encode fails its exchange with 14 ("An exception occurred") and leaves a
// trace line.
//
// Threads: everything but setRunning and setBatching runs on the engine's
// thread (the engine serialises other users with its send lock). The running
// flag is how another thread makes blocking port calls give up.
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/MonitoredPort.h"
#include "core/ports/PortCanRunChecker.h"
#include "ecu/comms/IProtocol.h"
#include "ecu/comms/Port.h"
#include "ecu/commsapi/PortFileStreams.h"

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace vellora {
class KorrCommsFactory;
}

namespace vellora::comms {

class Gateway : public korr::GuardedObject
{
public:
    static constexpr std::size_t kMaxBatch = 14;

    Gateway(std::shared_ptr<KorrCommsFactory> factory, std::shared_ptr<korr::CaptureSink> monitor);
    ~Gateway() override;
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Closes the port there is, has the factory make a new one and opens it.
    EcuError open();
    // The same with a port made already (makePort); null throws as a
    // factory that gives none.
    EcuError open(std::unique_ptr<Port> made);
    // A new port from the engine's factory (null when it makes none). A
    // factory may have the main thread make it and wait for that (the
    // simulator's), so the engine calls this without its send lock.
    std::unique_ptr<Port> makePort();
    // The port's reopen when there is a port, else open.
    EcuError reopen();
    // Closes and destroys the port.
    EcuError close();
    bool hasPort() const { return port_ != nullptr; }
    Port* port() const { return port_.get(); }
    // 0 when the port says it is present; 2 when not, or without a port.
    EcuError isPresent();
    const korr::String& portName() const;

    // 0 asks for the default; a multiplier above 0.1 scales it; the result
    // is at least the minimum. The port is told only of a change.
    void setTimeout(unsigned milliseconds);
    // Switches the port when its rate differs, waits for the line to settle
    // and drops what arrived meanwhile.
    void setBaudRate(std::uint32_t bitsPerSecond);
    std::uint32_t baudRate() const;
    // bytes * 1000 / (baud rate / 11) + 25 ms (integer division); 0 without
    // port or baud rate.
    unsigned byteTime(unsigned bytes) const;

    // The result is also stored in the operation's error.
    EcuError transact(Operation& operation, unsigned timeoutMs);
    // One write and one read for up to kMaxBatch operations; each operation
    // gets its own word.
    EcuError transactBatch(Operation* const* operations, std::size_t count);

    // Ethernet pass-throughs.
    std::shared_ptr<PortCustomFileIStream> openInputStream(int streamType);
    std::shared_ptr<PortCustomFileOStream> openOutputStream(int streamType);
    bool canOpenInputStream(int streamType) const { return inputTypes_.count(streamType) != 0; }
    bool canOpenOutputStream(int streamType) const { return outputTypes_.count(streamType) != 0; }
    bool endpoint(korr::String& address, std::uint16_t& port);
    EcuError setEndpoint(const korr::String& address, std::uint16_t port);

    // Any thread: stores with a full fence.
    void setRunning(bool running);
    bool isRunning() const { return running_.load(std::memory_order_seq_cst); }
    // Replaces the record; short frames and the batching flag follow the
    // port (on unless it is an Ethernet port).
    void setProtocol(const ProtocolSpec& protocolRecord);
    void resetProtocolFlags();
    // Any thread.
    void setBatching(bool on) { batching_.store(on, std::memory_order_relaxed); }
    bool batching() const { return batching_.load(std::memory_order_relaxed); }

    const ProtocolSpec& protocolSpec() const { return protocolRecord_; }
    const IProtocol& protocol() const { return *protocol_; }

    // Port facts read after each open.
    bool isUsbDevice() const { return usbDevice_; }
    bool isEthernet() const { return ethernet_; }
    bool supportsBatching() const { return batchingCapable_; }
    bool fastBlockTransfer() const { return fastBlock_; }
    int deviceValue() const { return deviceValue_; }
    unsigned defaultTimeout() const { return defaultTimeout_; }
    unsigned minimumTimeout() const { return minimumTimeout_; }

    // The pause after a baud change (1000 ms; tests shorten it).
    void setBaudSettleTime(unsigned milliseconds) { baudSettleMs_ = milliseconds; }
    korr::PortCanRunChecker& runChecker() { return runChecker_; }

private:
    EcuError writeRequest();
    EcuError receiveReply(Operation& operation);
    EcuError checkReply(Operation& operation, ByteSpan request, ByteSpan reply);
    void traceFailure(korr::CommsDirection direction, EcuError word);
    void setMonitorChannelFor(std::uint16_t code);

    std::shared_ptr<KorrCommsFactory> factory_;
    std::unique_ptr<Port> port_;
    ProtocolSpec protocolRecord_;
    const IProtocol* protocol_;
    std::vector<std::uint8_t> encode_, send_, spare_, receive_;
    bool usbDevice_ = false;
    bool ethernet_ = false;
    bool batchingCapable_ = false;
    bool fastBlock_ = false;
    int deviceValue_ = 1;
    std::atomic<bool> running_{true};
    korr::PortCanRunCheckerBool runChecker_{running_};
    std::shared_ptr<korr::CaptureSink> monitorSink_;
    korr::PortMonitor monitor_;
    double timeoutMultiplier_ = 1.0;
    std::set<int> inputTypes_, outputTypes_;
    unsigned defaultTimeout_ = 300;
    unsigned minimumTimeout_ = 10;
    std::atomic<bool> batching_{false};
    std::uint16_t monitorChannel_ = 0;
    unsigned baudSettleMs_ = 1000;
};

} // namespace vellora::comms
