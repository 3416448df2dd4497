#pragma once
// EthernetSimProtocol: the datagram side of the simulator's Ethernet
// instance without a socket. It takes one received datagram at a time
// (`onDatagram`), keeps the ECU-protocol bytes for the engine's reads, answers
// control datagrams and the chunked stream commands (file reads, uploads) and
// builds the reply datagrams; everything it sends goes through `Hooks::send`.
// EthernetEcuSimulator puts it on a UDP socket; tests and the fuzz target
// drive it directly.
//
// Datagram (both directions), little-endian:
//   0     flags: bit 7 request / reply with payload, bit 0 sequenced,
//         bit 1 stream or data class, bit 2 (with bit 1) data; 0xFF carries
//         ECU-protocol bytes
//   1-2   payload length = datagram length - 8
//   3-6   sequence number
//   7     XOR of bytes 0-6
//   8..   payload
//
// Ending an upload (stream command 5): byte 10 is 1 when the host finishes
// the file (the upload is checked for completeness) and 0 when it cancels
// (answered 0, nothing kept), as the host's Ethernet client sends it.
//
// Uploads (stream command 4) land chunk i at byte offset i * 512 of the sink
// whatever the order they arrive in; chunks already received are counted
// once and not written again; a total above kMaxUploadBytes is refused.
//
// Stream reads and uploads are bound to the peer that asked: while one is
// under way (`peerLocked`), datagrams of other peers are ignored.
//
// Single-threaded: the simulator thread only.
#include "core/foundation/base/String.h"
#include "ecu/services/EcuServices.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ethsim {

constexpr std::size_t kDatagramBytes = 576;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint32_t kChunkBytes = 512;
constexpr std::uint16_t kKeepSocketWord = 37373;
constexpr std::uint16_t kBeaconPort = 37372;
constexpr std::size_t kBeaconBytes = 30;
// The largest upload taken (the bound of a firmware image, 64 MiB).
constexpr std::uint64_t kMaxUploadBytes = 0x4000000;
// The value "EHL Edit Enable" must hold for engine-history-log uploads: the
// one the host's engine history log writing stores there.
constexpr std::int64_t kEhlEditEnableValue = 1;

// Kinds 0 and 1 as the host's Ethernet client reads them: the log is kind 0
// and the logger setup kind 1.
enum StreamKind : int
{
    kStreamRawLog = 0,
    kStreamRawSetup = 1,
    kStreamCoProFirmware = 2,
    kStreamDefinition = 3,
    kStreamCoProBootloader = 4,
    kStreamEngineHistoryLog = 5,
    kStreamInfo = 9,
    kStreamQls = 10,
    kStreamQld = 11,
    kStreamQli = 12,
    kStreamQlr = 13,
    kStreamQlb = 14,
};

// XOR of bytes 0-6.
std::uint8_t headerXor(const std::uint8_t* datagram);

// The 30-byte discovery beacon.
using Beacon = std::array<std::uint8_t, kBeaconBytes>;
// name: first 8 characters, version: first 5, both padded with spaces;
// serialBytes: the serial object's memory bytes (cut or zero-padded to four,
// read big-endian); address: host order (written little-endian, byte 28 is
// the first octet). An empty name leaves the whole beacon zero.
Beacon makeBeacon(const std::string& name, const std::string& version, bool qlsVersion,
                  const std::vector<std::uint8_t>& serialBytes, std::uint32_t address);
void setBeaconSerial(Beacon& beacon, const std::vector<std::uint8_t>& serialBytes);
void setBeaconAddress(Beacon& beacon, std::uint32_t address);

// One upload's progress: a window of 32 chunks over the total.
struct UploadWindow
{
    std::uint64_t total = 0;
    std::uint64_t base = 0;
    std::uint32_t mask = 0;
    std::unique_ptr<std::fstream> sink;

    // What a chunk met; the number is the status byte of the reply.
    enum class ChunkStatus : std::uint8_t
    {
        Accepted = 0,
        OutsideWindow = 1, // old or too far ahead
        Refused = 2,       // out of range or a wrong size
    };
    // A chunk already received is Accepted and not written again.
    ChunkStatus receive(std::uint64_t index, const std::uint8_t* data, std::size_t size);
    bool complete() const;
    std::uint64_t chunkCount() const { return (total + kChunkBytes - 1) / kChunkBytes; }
};

class EthernetSimProtocol
{
public:
    struct Hooks
    {
        // Sends a datagram to the peer of the last datagram received.
        std::function<void(const std::uint8_t* bytes, std::size_t size)> send;
        // Re-opens the socket (a new control word).
        std::function<void()> reopenSocket;
        // The file path of a stream kind (empty: none); kind 3 and 9 are
        // served from setDefinition's arguments.
        std::function<korr::String(int kind)> streamPath;
        // Whether "EHL Edit Enable" allows writing the engine history log.
        std::function<bool()> ehlWriteAllowed;
        // The file uploads of kind 2 are written to.
        std::function<korr::String()> coProSinkPath;
        // A complete upload of kind 2 has been closed.
        std::function<void()> coProUploadComplete;
        // The ECU services the engine history log is read with (null: the
        // defaults).
        std::function<vellora::EcuServicesPtr()> services;
    };

    explicit EthernetSimProtocol(Hooks hooks);
    ~EthernetSimProtocol();

    // Handles one received datagram.
    void onDatagram(const std::uint8_t* bytes, std::size_t size);

    // ECU-protocol bytes received and not yet taken by the engine.
    bool inputEmpty() const { return input_.empty(); }
    std::size_t inputSize() const { return input_.size(); }
    // Appends up to `count` queued bytes to `buffer`; returns how many.
    std::size_t takeInput(std::vector<std::uint8_t>& buffer, std::size_t count);
    void purgeInput() { input_.clear(); }

    // The engine's reply bytes: queued, and sent at once when no request
    // waits (replies to queued requests leave together in one datagram).
    void queueReply(const std::vector<std::uint8_t>& bytes);
    void flushReply();

    // The definition file (stream kind 3) and information text (kind 9);
    // drops their cached streams.
    void setDefinition(const korr::String& definitionPath, const std::string& infoText);

    // True while a stream read or an upload binds the peer.
    bool peerLocked() const { return !uploads_.empty() || readingStream_; }

    std::uint32_t lastSequence() const { return lastSequence_; }
    std::uint16_t lastControlWord() const { return lastControlWord_; }

private:
    struct Stream
    {
        std::unique_ptr<std::ifstream> file;
        std::vector<std::uint8_t> memory;
        bool inMemory = false;
        std::uint64_t size = 0;
    };

    void sendBack(std::uint8_t* datagram, std::size_t size);
    void sendSeparate(const std::uint8_t* header, const std::uint8_t* payload, std::size_t payloadSize);
    void streamCommand(std::uint8_t* datagram, std::size_t size);
    bool commandSize(std::uint8_t* datagram, std::size_t& size, int kind);
    bool commandRead(std::uint8_t* datagram, std::size_t& size, int kind);
    bool commandReadMany(std::uint8_t* datagram, std::size_t size, int kind);
    bool commandBeginUpload(std::uint8_t* datagram, std::size_t size, int kind);
    bool commandWrite(std::uint8_t* datagram, std::size_t size, int kind);
    bool commandEndUpload(std::uint8_t* datagram, std::size_t size, int kind);
    Stream* openStream(int kind);
    // Reads `n` bytes at `offset`; false on a failed seek or read.
    bool readStream(Stream& stream, std::uint64_t offset, std::uint8_t* out, std::size_t n);
    void afterRead(int kind, std::uint64_t end);

    Hooks hooks_;
    std::deque<std::uint8_t> input_;
    std::vector<std::uint8_t> reply_;
    std::uint32_t lastSequence_ = 0;
    std::uint16_t lastControlWord_ = kKeepSocketWord;
    std::map<int, Stream> streams_;
    std::map<int, UploadWindow> uploads_;
    bool readingStream_ = false;
    korr::String definitionPath_;
    std::string infoText_;
};

} // namespace ethsim
