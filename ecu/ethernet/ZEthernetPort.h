#pragma once
// vellora::ZEthernetPort: the device port of an Ethernet ECU. It keeps the
// host, UDP port and time-outs, frames request datagrams, runs the command
// exchange of the command channel and reports the traffic to the comms
// monitor. Its connection (vellora::ZEthernetAsync) exists while it is open.
//
// Used by one thread at a time (the comms engine's thread); the file streams
// share it through a shared pointer.
#include "core/foundation/base/String.h"
#include "core/ports/MonitoredPort.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/GpsBeaconStartLine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class ZEthernetAsync;
class ZEthernetClock;

// Results of the link and the command channel.
namespace zethernet {
constexpr EcuError kNoConnection = 2;
constexpr EcuError kStatusRefused = 17;
constexpr EcuError kSendFailed = 18;
constexpr EcuError kBadBlockSize = 25;
constexpr EcuError kWriteRefused = 28;
constexpr EcuError kSpecialRefused1 = 29;
constexpr EcuError kSpecialRefused2 = 30;
constexpr EcuError kUnexpectedReply = 0x10000000;
constexpr EcuError kReadTimedOut = 0x4002000;
constexpr EcuError kSilentLink = 0x10000;
constexpr EcuError kNoData = 0x4004000;

constexpr std::uint32_t kMaxBlockSize = 2048;
constexpr unsigned kDefaultReadTimeoutMs = 100;
constexpr unsigned kLongReadTimeoutMs = 2000;
constexpr std::int32_t kMaxTimeoutAdjust = 5000;
constexpr std::uint16_t kMonitorChannel = 10;

// Command codes of the command channel.
enum class Command : std::uint8_t
{
    FileInfo = 0,
    ReadFileBlock = 1,
    FileStatus = 2,
    BeginFileWrite = 3,
    WriteFileBlock = 4,
    EndFileWrite = 5,
    SpecialValue = 6,
    RequestFileBlocks = 7,
    GpsStartLine = 8,
};

// The payload of the GPS start-line command: start longitude, end longitude,
// start latitude, end latitude as degrees x 10^7 (signed 32-bit), then the
// heading as degrees x 10 (signed 16-bit), each truncated toward zero. NaN
// gives 0; values beyond the integer range give its nearest end.
std::vector<std::uint8_t> gpsPayload(const GpsBeaconStartLine& line);
} // namespace zethernet

class ZEthernetPort : public korr::MonitoredPort
{
public:
    ZEthernetPort(const korr::String& host, std::uint16_t port);
    ~ZEthernetPort() override;

    // Creates a new connection (replacing any previous one) with the start
    // sequence number and sends the hello. 0, or 2 when it failed.
    EcuError open();
    // Stops and destroys the connection.
    void close();
    bool isConnected() const { return connection_ != nullptr; }

    // Up to `count` bytes of accepted replies; may deliver fewer with 0.
    // 2 without a connection, 0x4002000 (+0x10000) after the wait, 0x4004000
    // when 64 datagrams brought no data.
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got);
    // One comms-data datagram with the data tag. 2 without a connection.
    EcuError writeData(const std::uint8_t* data, std::size_t size);
    // Drops every received datagram and byte.
    void purge();

    void setDataTag(std::uint16_t tag);

    const korr::String& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    void setHost(const korr::String& host, std::uint16_t port);

    unsigned readTimeout() const { return readTimeoutMs_; }
    void setReadTimeout(unsigned milliseconds) { readTimeoutMs_ = milliseconds; }
    std::int32_t timeoutAdjust() const { return timeoutAdjust_; }
    void setTimeoutAdjust(std::int32_t milliseconds) { timeoutAdjust_ = milliseconds; }
    std::uint32_t startSequence() const { return startSequence_; }
    void setStartSequence(std::uint32_t sequence) { startSequence_ = sequence; }
    // The connection's sequence number (the start value while closed).
    std::uint32_t sequence() const;
    // The connection's local UDP port, 0 while closed.
    std::uint16_t localPort() const;
    // The wait of the next read, in milliseconds, as the read rule gives it
    // (it also applies the adjustment's cap).
    unsigned readWaitMs();

    // ---- The command channel (every exchange ends with a purge) ----
    // Size and block size of a file; 25 when the block size exceeds 2048.
    EcuError fileInfo(std::uint8_t kind, std::uint64_t& size, std::uint32_t& blockSize);
    // One block of `length` bytes (fewer when fewer came).
    EcuError readFileBlock(std::uint8_t kind, std::uint32_t index, std::uint16_t length,
                           std::vector<std::uint8_t>& block);
    // The file's status byte; 17 when it is not 0.
    EcuError fileStatus(std::uint8_t kind, std::uint8_t& status);
    EcuError beginFileWrite(std::uint8_t kind, std::uint64_t size, std::uint32_t& blockSize);
    EcuError writeFileBlock(std::uint8_t kind, std::uint32_t index, const std::uint8_t* data,
                            std::size_t size);
    EcuError endFileWrite(std::uint8_t kind, bool flag);
    // Request kind 26: 0, 29, 30 or 0x10000000.
    EcuError specialValue(std::uint32_t value);
    // Asks for `count` blocks from `first` on; they arrive as data replies of
    // `blockLength` + 4 bytes each (index, then the block). The receive state
    // is emptied before the send; answers the send status.
    EcuError requestFileBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                               std::uint16_t blockLength);
    // Request kind 38: 0, 17 or 0x10000000.
    EcuError gpsBeaconStartLine(const GpsBeaconStartLine& line);

    // The connection, for the streams and tests; null while closed.
    ZEthernetAsync* connection() { return connection_.get(); }
    // The clock of the connections opened from now on (the system's steady
    // clock unless set); it outlives them.
    void setClock(ZEthernetClock& clock) { clock_ = &clock; }

    // Monitor reports of the connection.
    void reportText(const korr::String& text) const;
    void reportSent(const std::uint8_t* bytes, std::size_t size) const
    {
        traceData(korr::CommsDirection::Transmit, bytes, size);
    }

private:
    // Sends a command datagram; reads `replySize` bytes (with `longWait` the
    // 2000 ms time-out); purges. The reply bytes go to `reply`.
    EcuError exchange(zethernet::Command code, std::uint16_t tag,
                      const std::vector<std::uint8_t>& arguments, std::size_t replySize,
                      bool longWait, std::vector<std::uint8_t>& reply);
    EcuError sendCommand(zethernet::Command code, std::uint16_t tag,
                         const std::vector<std::uint8_t>& arguments);
    // Reads until `size` bytes came or a read failed.
    EcuError readReply(std::size_t size, std::vector<std::uint8_t>& reply);

    korr::String host_;
    std::uint16_t port_;
    unsigned readTimeoutMs_ = zethernet::kDefaultReadTimeoutMs;
    std::int32_t timeoutAdjust_ = 0;
    std::uint32_t startSequence_ = 0;
    ZEthernetClock* clock_;
    std::unique_ptr<ZEthernetAsync> connection_;
    std::vector<std::uint8_t> taken_;
};

} // namespace vellora
