#pragma once
// vellora::comms::PortCustomFileIStream and PortCustomFileOStream: typed
// files that a port moves to and from the ECU by itself (the Ethernet ECU
// port does), instead of the wire block protocol. The port makes them
// (Port::openInputStream / openOutputStream); the port file transfer
// handlers drive them from the engine's thread. Every call takes a run
// checker that lets the port give up when the engine stops, and answers an
// EcuError word (0 success; 12 "Nothing to download" for a missing file).
//
// Port file types: 0 logger setup, 1 log file, 2 firmware (bin), 3 ECU
// definition, 4 bootloader, 5 engine history log, 6 log stream setup, 7
// enhanced logger setup, 8 extension ECU definition, 9 ECU identity, 10-14
// QLS, QLD, QLI, QLR, QLB.
#include "ecu/commsapi/EcuError.h"

#include <cstdint>

namespace korr {
class PortCanRunChecker;
}

namespace vellora::comms {

class PortCustomFileIStream
{
public:
    virtual ~PortCustomFileIStream() = default;
    // Opens the ECU file and reports its size in bytes.
    virtual EcuError open(std::uint64_t& size, korr::PortCanRunChecker& checker) = 0;
    virtual EcuError seek(std::uint64_t offset, korr::PortCanRunChecker& checker) = 0;
    virtual EcuError read(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                          korr::PortCanRunChecker& checker) = 0;
    virtual EcuError cancel(korr::PortCanRunChecker& checker) = 0;
    virtual EcuError close(korr::PortCanRunChecker& checker) = 0;
    // Erases the ECU file; `result` is the device's own result number.
    virtual EcuError erase(std::int32_t& result, korr::PortCanRunChecker& checker) = 0;
    // The device's status byte of the file; 0 and success when it keeps none.
    virtual EcuError status(std::uint8_t& value)
    {
        value = 0;
        return 0;
    }
    // True for the file type that carries a logger setup.
    virtual bool isSetup() const { return false; }
};

class PortCustomFileOStream
{
public:
    virtual ~PortCustomFileOStream() = default;
    // Announces the size; the port may set the chunk size it wants.
    virtual EcuError open(std::uint64_t size, std::uint32_t& chunkSize,
                          korr::PortCanRunChecker& checker) = 0;
    // `written` may be less than `length`: the rest is offered again.
    virtual EcuError write(const std::uint8_t* data, std::uint32_t length, std::uint32_t& written,
                           korr::PortCanRunChecker& checker) = 0;
    virtual EcuError cancel(korr::PortCanRunChecker& checker) = 0;
    virtual EcuError close(korr::PortCanRunChecker& checker) = 0;
    // The device's status byte of the file; 0 and success when it keeps none.
    virtual EcuError status(std::uint8_t& value)
    {
        value = 0;
        return 0;
    }
    // True for the file type that carries a logger setup.
    virtual bool isSetup() const { return false; }
};

} // namespace vellora::comms
