#pragma once
// vellora::test::XcpTestSlave: a small XCP slave for tests and benchmarks, on
// the loopback address and a port of its own, speaking XCP on TCP, XCP on UDP
// or XCP on CAN through the CAN-over-UDP datagram (core/ports/CanPortUDP.h).
//
// It answers CONNECT, DISCONNECT, GET_STATUS, SYNCH, GET_COMM_MODE_INFO,
// GET_ID, GET_SEED, UNLOCK, SET_MTA, UPLOAD, SHORT_UPLOAD, DOWNLOAD,
// DOWNLOAD_NEXT, SHORT_DOWNLOAD and SET_REQUEST from a sparse memory it keeps,
// in Intel or Motorola byte order and with address granularity 1, 2 or 4
// (addresses count bytes; an element is AG bytes and moves the MTA by them;
// UPLOAD replies carry AG - 1 alignment bytes after the 0xFF, DOWNLOAD data
// start at byte 4 when AG is 4).
// Other commands answer ERR_CMD_UNKNOWN; commands before CONNECT are ignored.
// Slave block mode sends a long UPLOAD as several replies; master block mode
// takes a DOWNLOAD whose data continue in DOWNLOAD_NEXT commands and answers
// only the last. Resources in the protection mask answer ERR_ACCESS_LOCKED
// until unlocked by GET_SEED / UNLOCK with the key the key function gives.
// SET_REQUEST with STORE_CAL_REQ sets bit 0 of the session status for a
// number of GET_STATUS polls.
//
// Flash programming: GET_PGM_PROCESSOR_INFO and GET_SECTOR_INFO report the
// sectors of the options; PROGRAM_PREPARE sets the MTA to the options'
// loader address; after PROGRAM_START (refused with ERR_ACCESS_LOCKED while
// the PGM resource is locked) PROGRAM_CLEAR erases the range from the MTA
// (bytes read 0xFF), PROGRAM, PROGRAM_MAX and PROGRAM_NEXT write like flash
// (a byte keeps only the bits both old and new value have, so a range
// programmed without an erase reads wrong), PROGRAM_FORMAT and
// PROGRAM_VERIFY answer positively and PROGRAM_RESET answers and ends the
// connection. PGM commands before PROGRAM_START answer ERR_SEQUENCE; a
// command longer than MAX_CTO_PGM answers ERR_CMD_SYNTAX. In PGM master
// block mode a PROGRAM whose data continue in PROGRAM_NEXT commands is
// answered only at the end.
//
// Scripted rules come before the built-in answers: a rule matches a command
// code (optionally only its n-th occurrence) and replies with given bytes, an
// error, nothing at all (a time-out), EV_CMD_PENDING first, a delay, or
// raw transport bytes (split TCP frames, several frames per write or per
// datagram, a datagram from a foreign sender).
//
// The slave runs its own thread; every public call may come from any thread.
#include "ecu/xcp/XcpCommands.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellora {
class XcpTransport;
struct XcpEthernetSettings;
} // namespace vellora

namespace vellora::test {

enum class XcpSlaveMedium
{
    Tcp,
    Udp,
    CanOverUdp
};

// One flash sector as GET_SECTOR_INFO reports it.
struct XcpSlaveSector
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint8_t clearSequence = 0;
    std::uint8_t programSequence = 0;
    std::uint8_t method = 0;
};

struct XcpTestSlaveOptions
{
    XcpSlaveMedium medium = XcpSlaveMedium::Tcp;
    // 0: an ephemeral port (read it back with port()).
    std::uint16_t port = 0;
    // The processor the serving thread runs on (for measurements that keep
    // the slave off the master's processor); -1: wherever the system puts it.
    int processor = -1;

    // CONNECT's answer.
    std::uint8_t maxCto = 8;
    std::uint16_t maxDto = 8;
    bool motorola = false;               // byte order bit of COMM_MODE_BASIC
    std::uint8_t addressGranularity = 1; // 1, 2 or 4 bytes per element
    bool slaveBlockMode = false;         // bit 6 of COMM_MODE_BASIC
    bool optionalCommMode = true;        // bit 7: GET_COMM_MODE_INFO is offered
    std::uint8_t resources =
        xcp::kResourceCalPag | xcp::kResourceDaq | xcp::kResourceStim | xcp::kResourcePgm;
    std::uint8_t protocolLayerVersion = 1;
    std::uint8_t transportLayerVersion = 1;

    // GET_COMM_MODE_INFO's answer.
    bool masterBlockMode = false; // bit 0 of COMM_MODE_OPTIONAL
    std::uint8_t maxBs = 0;
    std::uint8_t minSt = 0;
    std::uint8_t queueSize = 0;
    std::uint8_t driverVersion = 0x10;

    // GET_STATUS's session configuration id.
    std::uint16_t sessionConfigId = 0;

    // Resources locked until unlocked with seed and key (reset by CONNECT).
    std::uint8_t protection = 0;

    // XCP on CAN: the identifier words the master sends on (commands) and
    // the slave answers on (bit 29: extended), and the CAN-over-UDP port of
    // the master the slave sends to (0: the sender of the last datagram).
    std::uint32_t commandId = 512;
    std::uint32_t responseId = 768;
    // With the incremental flag, block commands arrive on commandId + index.
    bool incrementalIds = false;
    // XCP on CAN: pad every reply to 8 bytes.
    bool padFrames = false;

    // Flash programming: GET_PGM_PROCESSOR_INFO is known (else it answers
    // ERR_CMD_UNKNOWN), its properties and the sectors.
    bool pgmProcessorInfo = true;
    std::uint8_t pgmProperties = 0x01;
    std::vector<XcpSlaveSector> sectors;
    // PROGRAM_START's answer: master block mode (COMM_MODE_PGM bit 0),
    // MAX_CTO_PGM (0: MAX_CTO), MAX_BS_PGM, MIN_ST_PGM, QUEUE_SIZE_PGM.
    bool pgmMasterBlockMode = false;
    std::uint8_t maxCtoPgm = 0;
    std::uint8_t maxBsPgm = 0;
    std::uint8_t minStPgm = 0;
    std::uint8_t queueSizePgm = 0;
    // Where PROGRAM_PREPARE sets the MTA.
    std::uint32_t loaderAddress = 0;
};

// One scripted answer.
struct XcpSlaveRule
{
    enum class Action
    {
        Reply,   // send `bytes` as the reply packet(s)
        Error,   // send FE `errorCode`
        Silence, // answer nothing (the master times out)
        Pending, // send EV_CMD_PENDING (FD 05), wait `delayMs`, then answer as usual
        Delay,   // wait `delayMs`, then answer as usual
        Raw,     // write `raw` to the transport as it is (Ethernet bytes or CAN payloads)
        Foreign, // UDP and CAN over UDP: the usual answer from another socket first, then as usual
        Close    // TCP: drop the connection instead of answering
    };

    std::uint16_t command = 0; // the first byte of the command packet
    // Only the n-th occurrence of the command from now on (1 = the next one);
    // 0: every occurrence while the rule lasts.
    unsigned occurrence = 0;
    // How many times the rule applies (0: for ever).
    unsigned times = 1;

    Action action = Action::Reply;
    // Reply: packets sent in order (each one XCP packet).
    std::vector<std::vector<std::uint8_t>> packets;
    XcpError errorCode = XcpError::CmdSynch;
    unsigned delayMs = 0;
    // Raw: written in this many pieces (TCP: separate writes; UDP and CAN:
    // separate datagrams), each the bytes given.
    std::vector<std::vector<std::uint8_t>> raw;
    // Ethernet replies (Reply or usual answers) go in one write / datagram
    // together instead of one each.
    bool coalesce = false;
};

// What the slave saw.
struct XcpSlaveCommand
{
    std::vector<std::uint8_t> packet;
    std::uint16_t counter = 0;  // Ethernet: the CTR of the frame
    std::uint32_t canId = 0;    // CAN: the identifier word
    std::uint8_t canLength = 0; // CAN: the DLC
};

class XcpTestSlave
{
public:
    // The key of a seed for a resource (the standard test algorithm of the
    // test seed-and-key library is the default: see defaultKey).
    using KeyFunction = std::function<std::vector<std::uint8_t>(
        const std::vector<std::uint8_t>& seed, std::uint8_t resource)>;

    explicit XcpTestSlave(const XcpTestSlaveOptions& options = {});
    ~XcpTestSlave();
    XcpTestSlave(const XcpTestSlave&) = delete;
    XcpTestSlave& operator=(const XcpTestSlave&) = delete;

    // False when the socket could not be made (the test should fail).
    bool isRunning() const;
    // The port the master connects / sends to.
    std::uint16_t port() const;
    const XcpTestSlaveOptions& options() const;
    // XCP on CAN over UDP: the master's CAN-over-UDP port, where replies go
    // (0 until set: then the sender of the last datagram).
    void setMasterPort(std::uint16_t port);

    // Changes the CONNECT/GET_COMM_MODE_INFO answers for the next CONNECT.
    void setOptions(const XcpTestSlaveOptions& options);

    // Memory: bytes at an address (unset bytes read 0).
    void setMemory(std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                   std::uint8_t extension = 0);
    std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t length,
                                     std::uint8_t extension = 0) const;

    // GET_ID: the identification of a type; inReply sends it in the GET_ID
    // answer (mode bit 0) when it fits, else it is read with UPLOAD.
    void setIdentification(std::uint8_t type, const std::vector<std::uint8_t>& bytes,
                           bool inReply = false);
    // GET_ID of a type without identification answers this error instead of
    // length 0 (nullopt: length 0).
    void setUnknownIdentificationError(std::optional<XcpError> errorCode);

    // Seed and key: the seed of a resource and the key function.
    void setSeed(std::uint8_t resource, const std::vector<std::uint8_t>& seed);
    void setKeyFunction(KeyFunction function);
    // The key the default key function gives: each seed byte XOR 0x5A,
    // then the resource added to every byte.
    static std::vector<std::uint8_t> defaultKey(const std::vector<std::uint8_t>& seed,
                                                std::uint8_t resource);
    // The resources locked just now.
    std::uint8_t protection() const;

    // STORE_CAL_REQ: bit 0 of the session status stays set for this many
    // GET_STATUS answers after the request (-1: for ever; default 1).
    void setStoreCalPolls(int polls);
    unsigned storeCalRequests() const;

    // Scripted answers, tried in the order added before the built-in ones.
    void addRule(const XcpSlaveRule& rule);
    void clearRules();

    // Sends a packet the master did not ask for (an event, a service request).
    void sendUnsolicited(const std::vector<std::uint8_t>& packet);

    // Every command received so far, in order.
    std::vector<XcpSlaveCommand> commands() const;
    // How many commands with this first byte arrived.
    unsigned count(std::uint8_t command) const;
    void clearCommands();
    // Waits until at least n commands arrived in total; false after the wait.
    bool waitForCommands(std::size_t n, unsigned timeoutMs) const;
    bool isConnected() const;
    // TCP: whether a master is connected at the socket level; the number of
    // connections accepted so far.
    bool hasClient() const;
    unsigned connectionsAccepted() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A master's transport over TCP (`medium` Tcp) or UDP (any other), to the
// host and port of `settings`, not yet open.
std::unique_ptr<XcpTransport> ethernetTransport(XcpSlaveMedium medium,
                                                const XcpEthernetSettings& settings);

} // namespace vellora::test
