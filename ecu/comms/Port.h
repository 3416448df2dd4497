#pragma once
// vellora::comms::Port: the one byte-stream port through which the protocol
// layer reaches every ECU link (COM port, FTDI cable, pot-box bus, libusb,
// CAN, ...). Every byte operation answers an EcuError word, 0 for success;
// reads or in RX (0x4000000), writes TX (0x2000000). Blocking calls take a
// run checker and give up early, without an error, when it says stop.
//
// What a port is (its type name, kind, flags and frame size) is one
// PortTraits value; the queries of its fields forward to it. A port proxy
// forwards every operation but the typed files, the device commands and the
// network address, whose defaults only the Ethernet port overrides.
//
// A port is used by one thread at a time (the comms engine's thread); the
// device ports below it serialise their own calls.
#include "core/foundation/base/String.h"
#include "ecu/comms/PortTraits.h"
#include "ecu/commsapi/EcuError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class PortCanRunChecker;
class TStream;
namespace qcap {
class Sink;
}
} // namespace korr

namespace vellora {

struct Operation;

namespace comms {

class PortCustomFileIStream;
class PortCustomFileOStream;

class Port
{
public:
    virtual ~Port() = default;

    // Applies the stored settings and opens the device.
    virtual EcuError open() = 0;
    // Opens again after a failure or a hot-plug event.
    virtual EcuError reopen() = 0;
    // Always 0.
    virtual EcuError close() = 0;
    // Exactly `count` bytes, or stops at the read time-out: nothing at all is
    // Timeout (0x2000), a short read Partial read (0x4000), both with RX.
    virtual EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                          korr::PortCanRunChecker& checker) = 0;
    // Grows `bytes` by `count`, reads into the new tail, then shrinks it to
    // what was really read.
    virtual EcuError readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                                korr::PortCanRunChecker& checker)
    {
        const std::size_t before = bytes.size();
        bytes.resize(before + count);
        std::size_t got = 0;
        const EcuError error = read(bytes.data() + before, count, got, checker);
        bytes.resize(before + std::min(got, count));
        return error;
    }
    // writeBlock of the whole vector.
    virtual EcuError write(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t written = 0;
        return writeBlock(bytes.data(), bytes.size(), written);
    }
    virtual EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                                std::size_t& written) = 0;
    // Drops every received byte not yet read, device buffers included.
    virtual void purge() = 0;
    // Purges, then discards what arrives for the given time; with
    // `onlyIfPending` only when input is waiting.
    virtual void wait(unsigned milliseconds, bool onlyIfPending,
                      korr::PortCanRunChecker& checker) = 0;
    virtual void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) = 0;
    // The device is still attached.
    virtual bool isPresent() = 0;
    // Read time-out of one read.
    virtual void setTimeout(unsigned milliseconds) = 0;
    virtual unsigned timeout() = 0;
    // Bits per second; 0 where the wire has none.
    virtual std::uint32_t baudRate() = 0;
    // Stored, and applied at once when open; ignored where there is none.
    virtual void setBaudRate(std::uint32_t bitsPerSecond) = 0;
    // The port's constant facts.
    virtual PortTraits traits() const = 0;
    bool isUsbDevice() const { return traits().usbDevice; }
    bool supportsBatching() const { return traits().batching; }
    bool fastBlockTransfer() const { return traits().fastBlockTransfer; }
    int deviceValue() const { return traits().deviceValue; }
    const char* typeName() const { return traits().typeName; }
    PortKind portKind() const { return traits().kind; }
    std::uint32_t maxFrameSize() const { return traits().maxFrameSize; }

    // A hint given before each write.
    virtual void setExpectedReplyLength(std::size_t bytes) {}
    // Typed files the port moves itself (PortFileStreams.h); null when not.
    virtual bool canOpenInputStream(int streamType) { return false; }
    virtual std::shared_ptr<PortCustomFileIStream> openInputStream(int streamType)
    {
        return nullptr;
    }
    virtual bool canOpenOutputStream(int streamType) { return false; }
    virtual std::shared_ptr<PortCustomFileOStream> openOutputStream(int streamType)
    {
        return nullptr;
    }
    // Commands the port answers itself.
    virtual EcuError executeDeviceCommand(Operation& operation, korr::PortCanRunChecker& checker)
    {
        return ecuerror::kNoCommandExecuted;
    }
    // The device's network address.
    virtual bool endpoint(korr::String& address, std::uint16_t& port) { return false; }
    // Changes the network address and reopens.
    virtual EcuError setEndpoint(const korr::String& address, std::uint16_t port)
    {
        return ecuerror::kNoCommandExecuted;
    }

    // The channel the device port writes into every monitor record.
    virtual void setMonitorChannel(std::uint16_t channel) = 0;
};

} // namespace comms
} // namespace vellora
