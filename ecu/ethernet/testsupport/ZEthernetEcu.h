#pragma once
// vellora::test::ZEthernetEcu: an Ethernet ECU for tests, on a UDP socket of
// its own (loopback and an ephemeral port unless told otherwise). It answers
// the hello, comms data (through a handler), the command channel (codes 0 to
// 8) and block requests from a set of files it keeps, and it can send
// beacons. Faults: it can drop, duplicate and reorder the datagrams it sends,
// and reply with a shifted sequence number.
//
// It runs its own thread; every public call may come from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellora::test {

struct ZEthernetEcuOptions
{
    std::string bindAddress = "127.0.0.1";
    // 0: an ephemeral port.
    std::uint16_t port = 0;
    // Where beacons go unless a call says otherwise.
    std::uint16_t beaconPort = 37372;
    std::string beaconAddress = "127.0.0.1";
};

// One beacon as the ECU sends it.
struct ZEthernetBeaconFields
{
    std::string name = "TESTECU ";
    std::string version = "1.00 ";
    std::uint8_t flag = 0;
    std::uint32_t serial = 0;
    // Most significant byte the first octet; 0x7F000001 is 127.0.0.1.
    std::uint32_t deviceAddress = 0x7F000001;
};

// The 30 bytes of a beacon.
std::vector<std::uint8_t> beaconBytes(const ZEthernetBeaconFields& beacon);

class ZEthernetEcu
{
public:
    // Answers the payload of a comms-data datagram and its tag with the
    // reply payload; nothing means no reply.
    using DataHandler = std::function<std::optional<std::vector<std::uint8_t>>(
        const std::vector<std::uint8_t>& payload, std::uint16_t tag)>;

    struct File
    {
        std::vector<std::uint8_t> bytes;
        std::uint32_t blockSize = 2048;
        // Reported size when set, else the size of `bytes`.
        std::optional<std::uint64_t> reportedSize;
    };

    explicit ZEthernetEcu(const ZEthernetEcuOptions& options = {});
    ~ZEthernetEcu();
    ZEthernetEcu(const ZEthernetEcu&) = delete;
    ZEthernetEcu& operator=(const ZEthernetEcu&) = delete;

    std::uint16_t port() const;
    const std::string& address() const;

    // ---- What it answers ----
    void setDataHandler(DataHandler handler);
    void setFile(std::uint8_t kind, File file);
    // A file of `size` bytes whose byte i is (i * 7 + kind) & 0xFF.
    static std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint8_t kind);
    // The bytes written to a kind (begin, blocks, end).
    std::vector<std::uint8_t> writtenFile(std::uint8_t kind) const;
    // Whether the last write of a kind ended, and with which flag.
    std::optional<bool> writeEnded(std::uint8_t kind) const;
    // The block size that begin-write answers (default 2048).
    void setWriteBlockSize(std::uint32_t blockSize);
    // Reply byte 4 of block writes and the byte that ends a write.
    void setWriteBlockReply(std::uint8_t code);
    void setEndWriteReply(std::uint8_t code);
    void setFileStatus(std::uint8_t status);
    void setSpecialReply(std::uint8_t reply);
    void setGpsReply(std::uint8_t reply);
    // What the last special-value and GPS commands carried.
    std::optional<std::uint32_t> lastSpecialValue() const;
    std::vector<std::uint8_t> lastGpsPayload() const;
    // The hello is not acknowledged while set.
    void setIgnoreHello(bool ignore);

    // ---- Faults of what it sends ----
    // Each datagram is dropped with this probability (seeded, repeatable).
    void setDropRate(double rate, std::uint32_t seed = 1);
    // The next `count` datagrams it would send are dropped.
    void dropNext(int count);
    // Each datagram is sent twice.
    void setDuplicate(bool duplicate);
    // Each pair of datagrams goes out in reverse order (a lone one waits for
    // the next, or for `flush`).
    void setReorder(bool reorder);
    // Added to the sequence number of every reply.
    void setReplySequenceOffset(std::int64_t offset);

    // ---- Records ----
    // Every datagram received, in order.
    std::vector<std::vector<std::uint8_t>> received() const;
    std::size_t receivedCount() const;
    // Waits up to `ms` until at least `count` datagrams were received.
    bool waitReceived(std::size_t count, unsigned ms) const;
    void clearReceived();
    // The sender of the last datagram ("address:port" form parts).
    std::uint16_t lastPeerPort() const;

    // ---- Sending on its own ----
    // Sends bytes from the ECU's socket to a local port.
    void sendTo(const std::string& address, std::uint16_t port,
                const std::vector<std::uint8_t>& bytes);
    // A beacon to the beacon address and port of the options.
    void sendBeacon(const ZEthernetBeaconFields& beacon);
    // Sends a held datagram (reorder) at once.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vellora::test
