/*
 * Plays an XCP slave on a socket, so that a master can be tested without an ECU. One thread runs
 * serve(), which takes packets from TCP, UDP or CAN frames in UDP datagrams and passes them to
 * onPacket(). There the command is traced, a test's rule may replace or delay the answer, and
 * otherwise answer() works it out from the session state. Replies leave through send(), with the
 * lock released. The test's thread sets up and inspects the same State under that lock. New
 * options count from the next CONNECT, which copies them into the session.
 */
#include "ecu/xcp/testsupport/XcpTestSlave.h"

#include "core/ports/CanPortUDP.h"
#include "ecu/xcp/XcpFrameReassembler.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "platform/errors/WinError.h"
#include "platform/tcp/TcpSocket.h"
#include "platform/thread/ThreadId.h"
#include "platform/udp/UdpSocket.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vellora::test {
namespace {

using SlaveBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLoopback = 0x7F000001;
// The longest wait in one pass of serve(). It bounds how late an idle slave notices a stop or a
// queued unsolicited packet.
constexpr int kSlavePollMs = 20;
constexpr std::size_t kSlavePage = 4096;

constexpr std::uint8_t kCmdConnect = 0xFF;
constexpr std::uint8_t kCmdDisconnect = 0xFE;
constexpr std::uint8_t kCmdGetStatus = 0xFD;
constexpr std::uint8_t kCmdSynch = 0xFC;
constexpr std::uint8_t kCmdGetCommModeInfo = 0xFB;
constexpr std::uint8_t kCmdGetId = 0xFA;
constexpr std::uint8_t kCmdSetRequest = 0xF9;
constexpr std::uint8_t kCmdGetSeed = 0xF8;
constexpr std::uint8_t kCmdUnlock = 0xF7;
constexpr std::uint8_t kCmdSetMta = 0xF6;
constexpr std::uint8_t kCmdUpload = 0xF5;
constexpr std::uint8_t kCmdShortUpload = 0xF4;
constexpr std::uint8_t kCmdDownload = 0xF0;
constexpr std::uint8_t kCmdDownloadNext = 0xEF;
constexpr std::uint8_t kCmdShortDownload = 0xED;
// answer() passes the whole span from PROGRAM_VERIFY to PROGRAM_START, 0xC8 to 0xD2, to
// programming(). A new code within it belongs there.
constexpr std::uint8_t kCmdProgramStart = 0xD2;
constexpr std::uint8_t kCmdProgramClear = 0xD1;
constexpr std::uint8_t kCmdProgram = 0xD0;
constexpr std::uint8_t kCmdProgramReset = 0xCF;
constexpr std::uint8_t kCmdGetPgmProcessorInfo = 0xCE;
constexpr std::uint8_t kCmdGetSectorInfo = 0xCD;
constexpr std::uint8_t kCmdProgramPrepare = 0xCC;
constexpr std::uint8_t kCmdProgramFormat = 0xCB;
constexpr std::uint8_t kCmdProgramNext = 0xCA;
constexpr std::uint8_t kCmdProgramMax = 0xC9;
constexpr std::uint8_t kCmdProgramVerify = 0xC8;
// The largest range one PROGRAM_CLEAR erases.
constexpr std::uint32_t kMaxClearRange = 64u << 20;

SlaveBytes slaveError(XcpError code)
{
    return {0xFE, std::uint8_t(code)};
}

} // namespace

// Shared by the slave's thread and the callers of the public methods. The mutex is not recursive:
// sendCan() takes it itself, so nothing that sends may be called with it held.
struct XcpTestSlave::State
{
    // Everything below is guarded by `lock` unless said otherwise.
    mutable std::mutex lock;
    // Notified for each traced command; waitForCommands() sleeps on it.
    mutable std::condition_variable arrived;
    XcpTestSlaveOptions options;
    // The options of the current connection (taken at CONNECT).
    XcpTestSlaveOptions session;

    // Memory in pages of kSlavePage bytes, keyed by extension and address;
    // reads and writes move whole runs within a page.
    using Page = std::array<std::uint8_t, kSlavePage>;
    // A page comes into being at its first write and stays, also across CONNECT, so memory set by
    // a test outlives a session.
    std::unordered_map<std::uint64_t, Page> pages;
    struct Identification
    {
        SlaveBytes bytes;
        // Whether GET_ID may carry the bytes in its own reply. They must fit there as well,
        // otherwise the master fetches them with UPLOAD.
        bool inReply = false;
    };
    std::map<std::uint8_t, Identification> identifications;
    // The answer to GET_ID for a type not in the map. When unset, such a type gets a positive
    // reply with length 0.
    std::optional<XcpError> unknownIdError;
    std::map<std::uint8_t, SlaveBytes> seeds;
    KeyFunction keyFunction = &XcpTestSlave::defaultKey;
    int storeCalPolls = 1;
    // GET_STATUS replies that still report the store as running; SET_REQUEST loads it from
    // storeCalPolls.
    int storeCalLeft = 0;
    unsigned storeCalRequests = 0;

    // A rule with its counts: `seen` counts the commands with its code while it is in the list,
    // `used` the ones it decided.
    struct ActiveRule
    {
        XcpSlaveRule rule;
        unsigned seen = 0;
        unsigned used = 0;
    };
    std::vector<ActiveRule> rules;
    // The commands received since the last clearCommands: their bytes one
    // after the other and a record per command, so that tracing a command
    // allocates nothing once the buffers have grown.
    struct TracedCommand
    {
        // An offset and not a pointer, as tracedBytes may move when it grows.
        std::size_t offset = 0;
        std::size_t size = 0;
        std::uint16_t counter = 0;
        std::uint32_t canId = 0;
        std::uint8_t canLength = 0;
    };
    SlaveBytes tracedBytes;
    std::vector<TracedCommand> traced;
    // Commands per code, so that count() need not walk the trace. It must be cleared together with
    // the trace.
    std::array<unsigned, 256> tracedCounts{};
    // Filled by sendUnsolicited() from any thread and emptied by serve(), so that only the slave's
    // thread writes to the sockets.
    std::vector<SlaveBytes> unsolicited;

    bool connected = false;
    std::uint8_t protection = 0;
    // MTA: address and extension; reads come from an identification while
    // `mtaIdentification` holds its bytes.
    std::uint32_t mta = 0;
    std::uint8_t mtaExtension = 0;
    // While set, `mta` is an index into these bytes and not a memory address. Commands that load
    // the MTA with an address must reset it.
    std::optional<SlaveBytes> mtaIdentification;
    // Seed and key exchange.
    std::uint8_t seedResource = 0;
    // Bytes of the seed handed out so far; UNLOCK is refused until it reaches the seed's size.
    std::size_t seedSent = 0;
    bool seedGiven = false;
    SlaveBytes keyReceived;
    // Key bytes still to come. 0 means that the next UNLOCK starts a new key.
    std::size_t keyRemaining = 0;
    // Master block download: elements still to come.
    std::size_t downloadRemaining = 0;
    // Flash programming: after PROGRAM_START; elements of a master block
    // PROGRAM still to come.
    bool pgmActive = false;
    // Not 0 only between a PROGRAM that did not fit in one packet and its last PROGRAM_NEXT. The
    // next PROGRAM_NEXT must name exactly this count.
    std::size_t programRemaining = 0;

    // The socket side: the slave's thread only (the ports are set once).
    korr::platform::TcpListener listener;
    korr::platform::UdpSocket udp;
    korr::platform::UdpSocket foreign;
    // The TCP connection, -1 for none. Atomic because hasClient() reads it without the lock.
    std::atomic<int> client{-1};
    std::atomic<unsigned> accepted{0};
    std::uint16_t port = 0;
    std::atomic<std::uint16_t> masterPort{0};
    korr::platform::Ipv4Endpoint lastSender;
    XcpFrameReassembler stream;
    // The frames of the replies being sent (the slave's thread only).
    SlaveBytes outgoing;
    // The counter put into the next frame sent. It restarts at 0 with each TCP connection
    // accepted.
    std::uint16_t counter = 0;
    XcpSlaveMedium medium = XcpSlaveMedium::Tcp; // set once, before the thread
    bool running = false;
    std::atomic<bool> stop{false};
    std::thread thread;

    // Commands and replies.
    void serve();
    void onPacket(const SlaveBytes& packet, std::uint16_t ctr, std::uint32_t canId,
                  std::uint8_t canLength);
    // The replies to one command: none when the slave stays silent, several for a block upload.
    // Call it with the lock held, as it reads and changes the session.
    std::vector<SlaveBytes> answer(const SlaveBytes& packet);
    void send(const std::vector<SlaveBytes>& packets, bool coalesce, bool fromForeign = false);
    void sendRaw(const SlaveBytes& bytes);
    void sendCan(const SlaveBytes& payload, bool fromForeign);
    void dropClient();

    // Memory, guarded. Addresses wrap at 32 bits within an extension.
    // A run of bytes page by page: unwritten bytes read 0.
    void readRun(std::uint8_t extension, std::uint32_t address, std::uint8_t* out,
                 std::size_t count) const;
    // A run of bytes page by page: stored, or (flash) ANDed with what is
    // there; `bytes` null fills with `fill`.
    void writeRun(std::uint8_t extension, std::uint32_t address, const std::uint8_t* bytes,
                  std::size_t count, bool flash, std::uint8_t fill = 0);
    void trace(const SlaveBytes& packet, std::uint16_t ctr, std::uint32_t canId,
               std::uint8_t canLength);

    // Reads four bytes in the session's byte order. The caller must have checked that the packet
    // holds at + 4 bytes.
    std::uint32_t word32(const SlaveBytes& p, std::size_t at) const
    {
        if (session.motorola)
            return std::uint32_t(p[at]) << 24 | std::uint32_t(p[at + 1]) << 16 |
                   std::uint32_t(p[at + 2]) << 8 | p[at + 3];
        return std::uint32_t(p[at + 3]) << 24 | std::uint32_t(p[at + 2]) << 16 |
               std::uint32_t(p[at + 1]) << 8 | p[at];
    }
    void put16(SlaveBytes& p, std::uint16_t v) const
    {
        if (session.motorola) {
            p.push_back(std::uint8_t(v >> 8));
            p.push_back(std::uint8_t(v));
        } else {
            p.push_back(std::uint8_t(v));
            p.push_back(std::uint8_t(v >> 8));
        }
    }
    // Built from two put16 calls, with the halves in the same order as the bytes: 0x12345678
    // becomes 12 34 56 78 for Motorola and 78 56 34 12 otherwise.
    void put32(SlaveBytes& p, std::uint32_t v) const
    {
        if (session.motorola) {
            put16(p, std::uint16_t(v >> 16));
            put16(p, std::uint16_t(v));
        } else {
            put16(p, std::uint16_t(v));
            put16(p, std::uint16_t(v >> 16));
        }
    }

    // Bytes per element. Anything but 2 and 4 counts as 1, so the divisions by it cannot meet a
    // zero.
    std::size_t ag() const
    {
        const std::uint8_t g = session.addressGranularity;
        return g == 2 || g == 4 ? g : 1;
    }
    std::vector<SlaveBytes> upload(std::size_t elements);
    SlaveBytes download(const SlaveBytes& packet, bool next);
    std::vector<SlaveBytes> programming(const SlaveBytes& packet);
    SlaveBytes program(const SlaveBytes& packet);
    // The packet limit while programming; 0 in the options means the same limit as for other
    // commands.
    std::size_t maxCtoPgm() const { return session.maxCtoPgm ? session.maxCtoPgm : session.maxCto; }
};

void XcpTestSlave::State::readRun(std::uint8_t extension, std::uint32_t address, std::uint8_t* out,
                                  std::size_t count) const
{
    while (count > 0) {
        // The extension sits above the 32 address bits, so equal addresses in two extensions never
        // share a page. Extension 1 with address 0x1234 gives key 0x100001 and offset 0x234.
        const std::uint64_t key = (std::uint64_t(extension) << 32 | address) / kSlavePage;
        const std::size_t at = address % kSlavePage;
        // Stops at the page's end: 0x20 bytes from 0x1FF0 are read as 16 bytes of one page and 16
        // of the next.
        const std::size_t n = std::min(count, kSlavePage - at);
        const auto it = pages.find(key);
        if (it == pages.end())
            std::memset(out, 0, n);
        else
            std::memcpy(out, it->second.data() + at, n);
        out += n;
        count -= n;
        address += std::uint32_t(n);
    }
}

void XcpTestSlave::State::writeRun(std::uint8_t extension, std::uint32_t address,
                                   const std::uint8_t* bytes, std::size_t count, bool flash,
                                   std::uint8_t fill)
{
    while (count > 0) {
        const std::uint64_t key = (std::uint64_t(extension) << 32 | address) / kSlavePage;
        auto it = pages.find(key);
        // A new page is all 0. A flash write only clears bits, so programming an untouched page
        // leaves 0 there; the range has to be cleared to 0xFF or set by the test first.
        if (it == pages.end())
            it = pages.emplace(key, Page{}).first;
        const std::size_t at = address % kSlavePage;
        const std::size_t n = std::min(count, kSlavePage - at);
        std::uint8_t* page = it->second.data() + at;
        if (!flash && bytes) {
            std::memcpy(page, bytes, n);
        } else if (!flash) {
            std::memset(page, fill, n);
        } else {
            // Programming can turn a 1 into a 0 but not back: 0xFF programmed with 0x3C gives
            // 0x3C, and 0x0F on top of that gives 0x0C. A missing erase therefore shows in the
            // memory.
            for (std::size_t i = 0; i < n; ++i)
                page[i] = std::uint8_t(page[i] & (bytes ? bytes[i] : fill));
        }
        if (bytes)
            bytes += n;
        count -= n;
        address += std::uint32_t(n);
    }
}

void XcpTestSlave::State::trace(const SlaveBytes& packet, std::uint16_t ctr, std::uint32_t canId,
                                std::uint8_t canLength)
{
    // The offset is taken before the bytes are appended, so the order of these two lines matters.
    // The packet must not be empty, which onPacket() checks.
    traced.push_back({tracedBytes.size(), packet.size(), ctr, canId, canLength});
    tracedBytes.insert(tracedBytes.end(), packet.begin(), packet.end());
    ++tracedCounts[packet[0]];
}

// Reads from the MTA and moves it on, split into as many replies as needed. With one-byte elements
// and a maxCto of 8, 20 elements give replies of 7, 7 and 6 data bytes.
std::vector<SlaveBytes> XcpTestSlave::State::upload(std::size_t elements)
{
    const std::size_t g = ag();
    const std::size_t total = elements * g;
    // The reply code takes a whole element, so that data stays aligned, and only whole elements
    // are sent: a maxCto of 8 leaves 7 bytes at granularity 1 and 4 at granularity 4. 0 means that
    // no element fits.
    const std::size_t perPacket = session.maxCto > g ? (session.maxCto - g) / g * g : 0;
    // More than one packet is allowed only in slave block mode. Without it the request is refused
    // and the MTA stays.
    if (total == 0 || perPacket == 0 || (total > perPacket && !session.slaveBlockMode))
        return {slaveError(XcpError::OutOfRange)};
    std::vector<SlaveBytes> replies;
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(perPacket, total - done);
        SlaveBytes reply(g + n, 0);
        reply[0] = 0xFF;
        if (mtaIdentification) {
            const SlaveBytes& id = *mtaIdentification;
            // An index past the identification's end reads 0, so a master may ask for more than
            // its length.
            for (std::size_t i = 0; i < n; ++i)
                reply[g + i] = mta + i < id.size() ? id[mta + i] : 0;
        } else {
            readRun(mtaExtension, mta, reply.data() + g, n);
        }
        mta += std::uint32_t(n);
        done += n;
        replies.push_back(std::move(reply));
    }
    return replies;
}

// Stores the packet's data at the MTA. An empty result means that the block goes on and nothing is
// sent. With one-byte elements and 8-byte packets, a DOWNLOAD of 20 stores 6, then DOWNLOAD_NEXT
// must name 14, 8 and 2; only the last gets the positive reply.
SlaveBytes XcpTestSlave::State::download(const SlaveBytes& packet, bool next)
{
    const std::size_t g = ag();
    if (packet.size() < 2)
        return slaveError(XcpError::CmdSyntax);
    const std::size_t elements = packet[1];
    // The count named must be what is still missing. A lost or repeated packet breaks this, and
    // the block is dropped: the master has to begin again with DOWNLOAD.
    if (next && (downloadRemaining == 0 || elements != downloadRemaining)) {
        downloadRemaining = 0;
        return slaveError(XcpError::Sequence);
    }
    if (!next)
        downloadRemaining = 0;
    // Four-byte elements start at offset 4, after two fill bytes; smaller ones directly follow the
    // count.
    const std::size_t at = g == 4 ? 4 : 2;
    // Whole elements only: a 7-byte packet with two-byte elements has 5 bytes after the header, of
    // which 4 count.
    const std::size_t room = packet.size() > at ? (packet.size() - at) / g * g : 0;
    const std::size_t wanted = elements * g;
    if (elements == 0)
        return slaveError(XcpError::OutOfRange);
    if (wanted > room && (!session.masterBlockMode || room == 0))
        return slaveError(XcpError::OutOfRange);
    const std::size_t n = std::min(wanted, room);
    writeRun(mtaExtension, mta, packet.data() + at, n, false);
    mta += std::uint32_t(n);
    if (n < wanted) {
        // The rest comes in DOWNLOAD_NEXT commands, answered only at the end.
        downloadRemaining = (wanted - n) / g;
        return {};
    }
    downloadRemaining = 0;
    return {0xFF};
}

// The counterpart of download() for flash: the same block rules, but the data is ANDed into the
// memory. An empty result again means that no answer is due yet.
SlaveBytes XcpTestSlave::State::program(const SlaveBytes& packet)
{
    const std::uint8_t code = packet[0];
    const std::size_t g = ag();
    // PROGRAM_MAX carries no count, so a size of one byte passes here; the check for room below
    // refuses it if no data follows.
    if (packet.size() < 2 && code != kCmdProgramMax)
        return slaveError(XcpError::CmdSyntax);
    const bool next = code == kCmdProgramNext;
    if (next && (programRemaining == 0 || packet[1] != programRemaining)) {
        programRemaining = 0;
        return slaveError(XcpError::Sequence);
    }
    if (!next)
        programRemaining = 0;
    // PROGRAM_MAX: data after AG - 1 reserved bytes, as many elements as fit.
    const std::size_t at = code == kCmdProgramMax ? g : (g == 4 ? 4 : 2);
    const std::size_t room = packet.size() > at ? (packet.size() - at) / g * g : 0;
    // PROGRAM_MAX implies its size from the packet limit, less one element for the header: with a
    // limit of 8 that is 7 bytes at granularity 1 and 4 at granularity 4.
    const std::size_t wanted =
        code == kCmdProgramMax ? (maxCtoPgm() / g - 1) * g : std::size_t(packet[1]) * g;
    if (code == kCmdProgram && packet[1] == 0)
        return {0xFF}; // the end of a programming sequence
    // PROGRAM_MAX has to arrive full, also in master block mode, since it cannot open a block.
    if (wanted == 0 || room == 0 || (wanted > room && !session.pgmMasterBlockMode) ||
        (code == kCmdProgramMax && wanted > room))
        return slaveError(XcpError::OutOfRange);
    const std::size_t n = std::min(wanted, room);
    writeRun(mtaExtension, mta, packet.data() + at, n, true);
    mta += std::uint32_t(n);
    if (n < wanted) {
        programRemaining = (wanted - n) / g;
        return {};
    }
    return {0xFF};
}

// Handles the programming commands in two steps: the first switch holds those allowed before
// PROGRAM_START, the second those that need it.
std::vector<SlaveBytes> XcpTestSlave::State::programming(const SlaveBytes& packet)
{
    const std::uint8_t code = packet[0];
    // The programming packet limit holds only once PROGRAM_START has been accepted.
    if (packet.size() > maxCtoPgm() && pgmActive)
        return {slaveError(XcpError::CmdSyntax)};
    auto needs = [&](std::size_t size) { return packet.size() >= size; };
    switch (code) {
    case kCmdGetPgmProcessorInfo:
        if (!session.pgmProcessorInfo)
            return {slaveError(XcpError::CmdUnknown)};
        return {{0xFF, session.pgmProperties, std::uint8_t(session.sectors.size())}};
    case kCmdGetSectorInfo: {
        if (!needs(3))
            return {slaveError(XcpError::CmdSyntax)};
        // Mode 0 asks for the sector's address and mode 1 for its size. The sector number is
        // checked before it is used as an index.
        if (packet[2] >= session.sectors.size() || packet[1] > 1)
            return {slaveError(XcpError::OutOfRange)};
        const XcpSlaveSector& sector = session.sectors[packet[2]];
        SlaveBytes reply{0xFF, sector.clearSequence, sector.programSequence, sector.method};
        put32(reply, packet[1] == 0 ? sector.address : sector.size);
        return {reply};
    }
    case kCmdProgramPrepare:
        // The address is the slave's own choice: the code that follows by DOWNLOAD lands at
        // loaderAddress, whatever MTA the master had set.
        mta = session.loaderAddress;
        mtaExtension = 0;
        mtaIdentification.reset();
        return {{0xFF}};
    case kCmdProgramStart: {
        // The only place where the PGM protection is checked; the later commands rely on
        // pgmActive.
        if ((protection & xcp::kResourcePgm) != 0)
            return {slaveError(XcpError::AccessLocked)};
        pgmActive = true;
        programRemaining = 0;
        return {{0xFF, 0, std::uint8_t(session.pgmMasterBlockMode ? 0x01 : 0x00), session.maxCtoPgm,
                 session.maxBsPgm, session.minStPgm, session.queueSizePgm}};
    }
    default:
        break;
    }
    if (!pgmActive)
        return {slaveError(XcpError::Sequence)};
    // Another command of this second group ends an open block, so a later PROGRAM_NEXT gets a
    // sequence error.
    if (code != kCmdProgramNext)
        programRemaining = 0;
    switch (code) {
    case kCmdProgramClear: {
        if (!needs(8))
            return {slaveError(XcpError::CmdSyntax)};
        const std::uint32_t range = word32(packet, 4);
        // Pages are allocated as they are filled, so the limit keeps a wild range from using up
        // the test's memory: 64 MiB are 16384 pages. Only mode 0 is taken.
        if (packet[1] != 0 || range > kMaxClearRange)
            return {slaveError(XcpError::OutOfRange)};
        // An erase stores 0xFF instead of ANDing it, which would change nothing. The MTA stays, so
        // a PROGRAM that follows starts at the beginning of the cleared range.
        writeRun(mtaExtension, mta, nullptr, range, false, 0xFF);
        return {{0xFF}};
    }
    case kCmdProgram:
    case kCmdProgramMax:
    case kCmdProgramNext: {
        SlaveBytes reply = program(packet);
        if (reply.empty())
            return {};
        return {reply};
    }
    case kCmdProgramFormat:
        if (!needs(5))
            return {slaveError(XcpError::CmdSyntax)};
        return {{0xFF}};
    case kCmdProgramVerify:
        if (!needs(8))
            return {slaveError(XcpError::CmdSyntax)};
        return {{0xFF}};
    // Ends the XCP session as well; until the next CONNECT no other command is answered. The
    // socket stays open.
    case kCmdProgramReset:
        pgmActive = false;
        connected = false;
        return {{0xFF}};
    default:
        return {slaveError(XcpError::CmdUnknown)};
    }
}

// Carries out one command that is not empty. Each case checks the length before it reads
// parameters, so a short packet gets a syntax error.
std::vector<SlaveBytes> XcpTestSlave::State::answer(const SlaveBytes& packet)
{
    const std::uint8_t code = packet[0];
    if (code == kCmdConnect) {
        // The session works on a copy, so setOptions() cannot change packet sizes or byte order
        // under a connected master.
        session = options;
        connected = true;
        // Everything unlocked earlier is locked again, and open seed, download and programming
        // sequences are forgotten. Memory, rules and the trace are kept.
        protection = session.protection;
        mta = 0;
        mtaExtension = 0;
        mtaIdentification.reset();
        seedGiven = false;
        keyRemaining = 0;
        downloadRemaining = 0;
        pgmActive = false;
        programRemaining = 0;
        SlaveBytes reply{0xFF, session.resources};
        std::uint8_t basic = session.motorola ? 0x01 : 0x00;
        // The granularity goes into bits 1 and 2 as 0, 1 or 2. Motorola order, four-byte elements
        // and slave block mode together give 0x01 | 0x04 | 0x40 = 0x45.
        basic |= std::uint8_t((ag() == 4 ? 2 : ag() == 2 ? 1 : 0) << 1);
        if (session.slaveBlockMode)
            basic |= 0x40;
        if (session.optionalCommMode)
            basic |= 0x80;
        reply.push_back(basic);
        reply.push_back(session.maxCto);
        put16(reply, session.maxDto);
        reply.push_back(session.protocolLayerVersion);
        reply.push_back(session.transportLayerVersion);
        return {reply};
    }
    if (!connected)
        return {}; // a slave not connected answers nothing but CONNECT
    // Any other command breaks off an open block download, so a DOWNLOAD_NEXT after it is refused.
    // SYNCH clears the count itself.
    if (code != kCmdDownloadNext && downloadRemaining != 0 && code != kCmdSynch)
        downloadRemaining = 0;
    auto needs = [&](std::size_t size) { return packet.size() >= size; };
    switch (code) {
    case kCmdDisconnect:
        connected = false;
        return {{0xFF}};
    case kCmdGetStatus: {
        // The store flag is read before the count goes down: with one poll set, the first
        // GET_STATUS after SET_REQUEST shows 0x01 and the second 0x00. A negative count is not
        // lowered and keeps the flag set.
        SlaveBytes reply{0xFF, std::uint8_t(storeCalLeft != 0 ? 0x01 : 0x00), protection, 0};
        put16(reply, session.sessionConfigId);
        if (storeCalLeft > 0)
            --storeCalLeft;
        return {reply};
    }
    case kCmdSynch:
        downloadRemaining = 0;
        // The error reply is the regular answer to SYNCH, not a failure.
        return {slaveError(XcpError::CmdSynch)};
    case kCmdGetCommModeInfo: {
        if (!session.optionalCommMode)
            return {slaveError(XcpError::CmdUnknown)};
        return {{0xFF, 0, std::uint8_t(session.masterBlockMode ? 0x01 : 0x00), 0, session.maxBs,
                 session.minSt, session.queueSize, session.driverVersion}};
    }
    case kCmdGetId: {
        if (!needs(2))
            return {slaveError(XcpError::CmdSyntax)};
        const auto it = identifications.find(packet[1]);
        if (it == identifications.end() && unknownIdError)
            return {slaveError(*unknownIdError)};
        SlaveBytes reply{0xFF, 0, 0, 0};
        if (it == identifications.end()) {
            put32(reply, 0);
            return {reply};
        }
        const SlaveBytes& bytes = it->second.bytes;
        put32(reply, std::uint32_t(bytes.size()));
        // The reply's header is 8 bytes, so a maxCto of 64 leaves room for 56 bytes of
        // identification. Mode 1 tells the master that they follow here.
        if (it->second.inReply && bytes.size() + 8 <= session.maxCto) {
            reply[1] = 1;
            reply.insert(reply.end(), bytes.begin(), bytes.end());
        } else {
            // A copy, so a later setIdentification() does not change what the master is reading.
            // UPLOAD starts at its first byte.
            mtaIdentification = bytes;
            mta = 0;
        }
        return {reply};
    }
    case kCmdSetRequest: {
        if (!needs(4))
            return {slaveError(XcpError::CmdSyntax)};
        // Only bit 0, the store request, has an effect. Other requests get a positive reply and
        // nothing more.
        if ((packet[1] & 0x01) != 0) {
            if ((protection & xcp::kResourceCalPag) != 0)
                return {slaveError(XcpError::AccessLocked)};
            ++storeCalRequests;
            storeCalLeft = storeCalPolls;
        }
        return {{0xFF}};
    }
    case kCmdGetSeed: {
        if (!needs(3))
            return {slaveError(XcpError::CmdSyntax)};
        const std::size_t room = session.maxCto - 2;
        if (packet[1] == 0) {
            const std::uint8_t resource = packet[2];
            // Exactly one resource bit is allowed: 0x04 & 0x03 is 0 and passes, 0x05 & 0x04 is not
            // 0 and is refused.
            if (resource == 0 || (resource & (resource - 1)) != 0)
                return {slaveError(XcpError::OutOfRange)};
            seedResource = resource;
            seedSent = 0;
            seedGiven = true;
            keyRemaining = 0;
            keyReceived.clear();
            // A length of 0 tells the master that the resource is not locked and needs no key.
            if ((protection & resource) == 0)
                return {{0xFF, 0}};
        } else if (packet[1] != 1 || !seedGiven) {
            return {slaveError(XcpError::Sequence)};
        }
        const SlaveBytes& seed = seeds[seedResource];
        if (packet[1] == 1 && seedSent >= seed.size())
            return {slaveError(XcpError::Sequence)};
        // The length reported is what was left before this reply. A 10-byte seed with a maxCto of
        // 8 goes out as length 10 with 6 bytes, then length 4 with 4 bytes.
        const std::size_t left = seed.size() - seedSent;
        const std::size_t n = std::min(left, room);
        SlaveBytes reply{0xFF, std::uint8_t(std::min<std::size_t>(left, 255))};
        reply.insert(reply.end(), seed.begin() + std::ptrdiff_t(seedSent),
                     seed.begin() + std::ptrdiff_t(seedSent + n));
        seedSent += n;
        return {reply};
    }
    case kCmdUnlock: {
        if (!needs(2))
            return {slaveError(XcpError::CmdSyntax)};
        const SlaveBytes& seed = seeds[seedResource];
        // UNLOCK needs a seed that was fetched to its end, for a resource still locked.
        if (!seedGiven || seedSent < seed.size() || (protection & seedResource) == 0)
            return {slaveError(XcpError::Sequence)};
        const std::size_t length = packet[1];
        // The first packet names the whole key length, each later one what remains: a 10-byte key
        // in 8-byte packets is sent as 10 and then 4. A wrong remainder ends the exchange, and a
        // new seed is needed.
        if (keyRemaining == 0) {
            keyReceived.clear();
            keyRemaining = length;
        } else if (length != keyRemaining) {
            keyRemaining = 0;
            seedGiven = false;
            return {slaveError(XcpError::Sequence)};
        }
        // Limited by the length named, the packet limit and what really arrived, so fill bytes in
        // a padded frame do not end up in the key.
        const std::size_t n =
            std::min({length, std::size_t(session.maxCto - 2), packet.size() - 2});
        keyReceived.insert(keyReceived.end(), packet.begin() + 2,
                           packet.begin() + 2 + std::ptrdiff_t(n));
        keyRemaining -= std::min(keyRemaining, n);
        if (keyRemaining > 0)
            return {{0xFF, protection}};
        // A seed serves one attempt: after a right or a wrong key the master must ask for a new
        // one.
        seedGiven = false;
        // The key function runs with the lock held, so it must not call this slave's methods that
        // take the lock.
        if (keyReceived != keyFunction(seed, seedResource))
            return {slaveError(XcpError::AccessLocked)};
        protection = std::uint8_t(protection & ~seedResource);
        return {{0xFF, protection}};
    }
    case kCmdSetMta:
        if (!needs(8))
            return {slaveError(XcpError::CmdSyntax)};
        mtaExtension = packet[3];
        mta = word32(packet, 4);
        mtaIdentification.reset();
        return {{0xFF}};
    case kCmdUpload:
        if (!needs(2))
            return {slaveError(XcpError::CmdSyntax)};
        return upload(packet[1]);
    case kCmdShortUpload:
        if (!needs(8))
            return {slaveError(XcpError::CmdSyntax)};
        // The answer must fit in one packet, also in slave block mode: at most 7 elements with a
        // maxCto of 8 and one-byte elements.
        if (std::size_t(packet[1]) * ag() > session.maxCto - ag())
            return {slaveError(XcpError::OutOfRange)};
        mtaExtension = packet[3];
        mta = word32(packet, 4);
        mtaIdentification.reset();
        return upload(packet[1]);
    case kCmdDownload:
    case kCmdDownloadNext: {
        if ((protection & xcp::kResourceCalPag) != 0)
            return {slaveError(XcpError::AccessLocked)};
        SlaveBytes reply = download(packet, code == kCmdDownloadNext);
        if (reply.empty())
            return {};
        return {reply};
    }
    case kCmdShortDownload: {
        if ((protection & xcp::kResourceCalPag) != 0)
            return {slaveError(XcpError::AccessLocked)};
        if (!needs(8))
            return {slaveError(XcpError::CmdSyntax)};
        const std::size_t n = std::size_t(packet[1]) * ag();
        // Data begins at offset 8, so a maxCto of 8 leaves no room and each SHORT_DOWNLOAD is
        // refused then.
        if (n == 0 || 8 + n > packet.size() || 8 + n > session.maxCto)
            return {slaveError(XcpError::OutOfRange)};
        mtaExtension = packet[3];
        mta = word32(packet, 4);
        mtaIdentification.reset();
        writeRun(mtaExtension, mta, packet.data() + 8, n, false);
        mta += std::uint32_t(n);
        return {{0xFF}};
    }
    default:
        if (code >= kCmdProgramVerify && code <= kCmdProgramStart)
            return programming(packet);
        return {slaveError(XcpError::CmdUnknown)};
    }
}

// Runs on the slave's thread for each packet. The command is traced before any rule or state is
// looked at, so commands that get no answer are counted as well.
void XcpTestSlave::State::onPacket(const SlaveBytes& packet, std::uint16_t ctr, std::uint32_t canId,
                                   std::uint8_t canLength)
{
    if (packet.empty())
        return;
    std::unique_lock guard(lock);
    trace(packet, ctr, canId, canLength);
    arrived.notify_all();

    // The first rule that takes this command.
    std::optional<XcpSlaveRule> rule;
    // The loop goes on after a match, because each rule for this code must count the command. The
    // first one that fits decides; with an occurrence of 2 a rule lets one command pass and takes
    // the next.
    for (auto it = rules.begin(); it != rules.end(); ++it) {
        if (it->rule.command != packet[0])
            continue;
        ++it->seen;
        if (rule || (it->rule.occurrence != 0 && it->seen != it->rule.occurrence))
            continue;
        // A copy, since the rule may be erased just below and is used further on without the lock.
        rule = it->rule;
        ++it->used;
    }
    // Rules are removed once used up: by their number of uses, or when their occurrence has gone
    // by, even if an earlier rule took that command. 0 means no limit for either.
    std::erase_if(rules, [](const ActiveRule& r) {
        return (r.rule.times != 0 && r.used >= r.rule.times) ||
               (r.rule.occurrence != 0 && r.seen >= r.rule.occurrence);
    });

    bool coalesce = false;
    if (rule) {
        coalesce = rule->coalesce;
        switch (rule->action) {
        // Reply, Error, Silence, Raw and Close return without calling answer(), so the session
        // does not change: a CONNECT answered by such a rule leaves the slave unconnected.
        case XcpSlaveRule::Action::Reply:
            guard.unlock();
            send(rule->packets, coalesce);
            return;
        case XcpSlaveRule::Action::Error:
            guard.unlock();
            send({slaveError(rule->errorCode)}, false);
            return;
        case XcpSlaveRule::Action::Silence:
            return;
        case XcpSlaveRule::Action::Raw:
            guard.unlock();
            for (const SlaveBytes& piece : rule->raw)
                sendRaw(piece);
            return;
        case XcpSlaveRule::Action::Close:
            guard.unlock();
            dropClient();
            return;
        case XcpSlaveRule::Action::Pending:
            guard.unlock();
            send({{0xFD, xcp::kEvCmdPending}}, false);
            // A slave that is slow to answer: the time is what the master's
            // time-outs are tested against.
            std::this_thread::sleep_for(std::chrono::milliseconds(rule->delayMs));
            // The lock was free during the sleep, so the test could look at the slave or change it
            // meanwhile. The command is then answered from the state found now.
            guard.lock();
            break;
        case XcpSlaveRule::Action::Delay:
            guard.unlock();
            // As for a pending answer: the delay is the point of the rule.
            std::this_thread::sleep_for(std::chrono::milliseconds(rule->delayMs));
            guard.lock();
            break;
        case XcpSlaveRule::Action::Foreign:
            break;
        }
    }
    // The state changes under the lock, but the replies go out after it is released, as sendCan()
    // locks again.
    const std::vector<SlaveBytes> replies = answer(packet);
    guard.unlock();
    // The copy from the foreign socket goes first, then the same replies from the slave's own
    // port. A master has to ignore the first by its sender.
    if (rule && rule->action == XcpSlaveRule::Action::Foreign)
        send(replies, coalesce, true);
    send(replies, coalesce);
}

// Frames the packets for Ethernet or passes them on as CAN frames. With `coalesce` all frames go
// out in one write or datagram, otherwise one by one. Only the slave's thread may call it, because
// of the shared buffer and counter.
void XcpTestSlave::State::send(const std::vector<SlaveBytes>& packets, bool coalesce,
                               bool fromForeign)
{
    if (packets.empty())
        return;
    if (medium == XcpSlaveMedium::CanOverUdp) {
        for (const SlaveBytes& packet : packets)
            sendCan(packet, fromForeign);
        return;
    }
    SlaveBytes& all = outgoing;
    all.clear();
    auto flush = [&] {
        if (all.empty())
            return;
        if (fromForeign)
            foreign.sendTo(all.data(), all.size(), lastSender);
        else
            sendRaw(all);
        all.clear();
    };
    for (const SlaveBytes& packet : packets) {
        const auto len = std::uint16_t(packet.size());
        // The header is little-endian, whatever the session's byte order: length, then counter.
        // The packet FF with counter 3 becomes 01 00 03 00 FF.
        all.push_back(std::uint8_t(len));
        all.push_back(std::uint8_t(len >> 8));
        all.push_back(std::uint8_t(counter));
        all.push_back(std::uint8_t(counter >> 8));
        ++counter;
        all.insert(all.end(), packet.begin(), packet.end());
        if (!coalesce)
            flush();
    }
    flush();
}

// Sends the bytes without adding a header, so a Raw rule can send broken or partial frames. On TCP
// without a client they are dropped.
void XcpTestSlave::State::sendRaw(const SlaveBytes& bytes)
{
    switch (medium) {
    case XcpSlaveMedium::Tcp:
        if (client >= 0)
            korr::platform::tcpWriteAll(client, bytes.data(), bytes.size());
        break;
    case XcpSlaveMedium::Udp:
        udp.sendTo(bytes.data(), bytes.size(), lastSender);
        break;
    case XcpSlaveMedium::CanOverUdp:
        // Raw CAN: the bytes are one frame's payload (at most 8).
        sendCan(bytes, false);
        break;
    }
}

void XcpTestSlave::State::sendCan(const SlaveBytes& payload, bool fromForeign)
{
    korr::CanId id;
    bool pad = false;
    {
        // The session's values are copied under the lock and the lock is released before sending.
        // The caller must not hold it.
        std::lock_guard guard(lock);
        id = korr::CanId(session.responseId);
        pad = session.padFrames;
    }
    korr::CanFrame frame;
    frame.id = id.id();
    frame.type = id.frameType();
    // A CAN payload is at most 8 bytes; anything longer is cut off. With padFrames the length is 8
    // even for a shorter reply.
    const std::size_t n = std::min<std::size_t>(payload.size(), 8);
    std::copy(payload.begin(), payload.begin() + std::ptrdiff_t(n), frame.data);
    frame.length = std::uint8_t(pad ? 8 : n);
    std::array<std::uint8_t, korr::canudp::kMaxDatagram> datagram{};
    const std::size_t size = korr::canudp::encode(frame, datagram);
    // The port set by the test wins. At 0 the reply goes back to the port the last datagram came
    // from.
    const std::uint16_t to = masterPort.load() ? masterPort.load() : lastSender.port;
    (fromForeign ? foreign : udp)
        .sendTo(datagram.data(), size, korr::platform::Ipv4Endpoint{kLoopback, to});
}

void XcpTestSlave::State::dropClient()
{
    // The exchange takes the descriptor out, so that a second call cannot close it again. Clearing
    // the stream keeps half a frame from running into the next connection. The XCP session itself
    // stays as it was.
    const int fd = client.exchange(-1);
    korr::platform::tcpCloseDescriptor(fd);
    stream.clear();
}

// The slave's thread: each pass sends the queued packets, then waits a short time for input.
void XcpTestSlave::State::serve()
{
    std::vector<std::uint8_t> buffer(65536 + 16);
    XcpEthernetFrame frame;
    while (!stop) {
        std::vector<SlaveBytes> events;
        {
            // The queue is swapped out, so that nothing is sent while the lock is held.
            std::lock_guard guard(lock);
            events.swap(unsolicited);
        }
        if (!events.empty())
            send(events, false);

        if (medium == XcpSlaveMedium::Tcp) {
            if (client < 0) {
                const int fd = listener.accept(kSlavePollMs);
                if (fd >= 0) {
                    korr::platform::tcpSetNoDelay(fd);
                    stream.clear();
                    counter = 0;
                    client = fd;
                    ++accepted;
                }
                continue;
            }
            // Cleared first, so that a negative result with no error can be told from a failure:
            // the first is a time-out, while a failure or 0 bytes ends the connection.
            korr::platform::setLastError(0);
            const long n =
                korr::platform::tcpReadSome(client, buffer.data(), buffer.size(), kSlavePollMs);
            if (n == 0 || (n < 0 && korr::platform::lastError() != 0)) {
                dropClient();
                continue;
            }
            if (n < 0)
                continue;
            stream.append(buffer.data(), std::size_t(n));
            // One read may hold several frames or part of one; the rest waits in the stream. The
            // client is checked each time, as a Close rule may drop it between two frames.
            while (client >= 0 && stream.next(frame))
                onPacket(frame.packet, frame.counter, 0, 0);
            continue;
        }

        std::size_t length = 0;
        korr::platform::Ipv4Endpoint from;
        if (udp.receive(buffer.data(), buffer.size(), length, from, kSlavePollMs) !=
            korr::platform::ReceiveResult::Datagram)
            continue;
        length = std::min(length, buffer.size());
        lastSender = from;
        if (medium == XcpSlaveMedium::Udp) {
            // A new reassembler for each datagram: a frame cut short is lost and does not mix with
            // the next datagram.
            XcpFrameReassembler datagram;
            datagram.append(buffer.data(), length);
            while (datagram.next(frame))
                onPacket(frame.packet, frame.counter, 0, 0);
            continue;
        }
        korr::CanFrame can;
        if (!korr::canudp::decode(buffer.data(), length, can))
            continue;
        const std::uint32_t word = korr::CanId::fromFrame(can).value();
        korr::CanId command;
        bool incremental = false;
        {
            std::lock_guard guard(lock);
            command = korr::CanId(session.commandId);
            incremental = session.incrementalIds;
        }
        bool ours = word == command.value();
        // With incremental ids the master may also use the 255 ids above the command id, of the
        // same frame type: for 0x100 these are 0x101 to 0x1FF.
        if (!ours && incremental && command.isExtended() == korr::CanId(word).isExtended())
            ours = korr::CanId(word).id() > command.id() &&
                   korr::CanId(word).id() < command.id() + 256;
        if (!ours)
            continue;
        // The traced length is the frame's own, while the packet is limited to 8 bytes. CAN frames
        // have no counter, so 0 is passed.
        onPacket(SlaveBytes(can.data, can.data + std::min<std::uint8_t>(can.length, 8)), 0, word,
                 can.length);
    }
}

// Opens the sockets and starts the thread only if all of that worked. A failure does not throw, so
// the caller must ask isRunning().
XcpTestSlave::XcpTestSlave(const XcpTestSlaveOptions& options) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.options = options;
    s.session = options;
    s.medium = options.medium;
    bool ok = false;
    if (options.medium == XcpSlaveMedium::Tcp) {
        ok = s.listener.listen(options.port);
        s.port = ok ? s.listener.localPort() : 0;
    } else {
        ok = s.udp.open() && s.udp.bind(options.port);
        s.port = ok ? s.udp.localPort() : 0;
    }
    // The second socket, on a port chosen by the system, gives foreign replies a sender other than
    // the slave.
    if (ok)
        ok = s.foreign.open() && s.foreign.bind(0);
    s.running = ok;
    if (ok)
        s.thread = std::thread([&s] {
            // A processor the process may not use leaves it where it is.
            if (s.options.processor >= 0)
                korr::platform::runCurrentThreadOn(s.options.processor);
            s.serve();
        });
}

// The thread sees the flag after its current pass, at most one poll time later when idle; a delay
// rule is slept out first. The client is dropped after the join, since the stream belongs to the
// thread until then.
XcpTestSlave::~XcpTestSlave()
{
    state_->stop = true;
    if (state_->thread.joinable())
        state_->thread.join();
    state_->dropClient();
}

bool XcpTestSlave::isRunning() const
{
    return state_->running;
}

std::uint16_t XcpTestSlave::port() const
{
    return state_->port;
}

const XcpTestSlaveOptions& XcpTestSlave::options() const
{
    std::lock_guard guard(state_->lock);
    return state_->options;
}

void XcpTestSlave::setMasterPort(std::uint16_t port)
{
    state_->masterPort = port;
}

// Changes what the next CONNECT will take; the current session goes on with its own copy.
void XcpTestSlave::setOptions(const XcpTestSlaveOptions& options)
{
    std::lock_guard guard(state_->lock);
    // The medium and port are the socket's: they stay.
    const XcpSlaveMedium medium = state_->options.medium;
    const std::uint16_t port = state_->options.port;
    state_->options = options;
    state_->options.medium = medium;
    state_->options.port = port;
}

void XcpTestSlave::setMemory(std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                             std::uint8_t extension)
{
    std::lock_guard guard(state_->lock);
    state_->writeRun(extension, address, bytes.data(), bytes.size(), false);
}

// Bytes that were never written come back as 0, so the result always has the length asked for.
std::vector<std::uint8_t> XcpTestSlave::memory(std::uint32_t address, std::size_t length,
                                               std::uint8_t extension) const
{
    std::lock_guard guard(state_->lock);
    std::vector<std::uint8_t> bytes(length);
    state_->readRun(extension, address, bytes.data(), length);
    return bytes;
}

void XcpTestSlave::setIdentification(std::uint8_t type, const std::vector<std::uint8_t>& bytes,
                                     bool inReply)
{
    std::lock_guard guard(state_->lock);
    state_->identifications[type] = {bytes, inReply};
}

void XcpTestSlave::setUnknownIdentificationError(std::optional<XcpError> errorCode)
{
    std::lock_guard guard(state_->lock);
    state_->unknownIdError = errorCode;
}

// Stored under the exact resource value, which must be a single bit for GET_SEED to reach it. The
// new seed replaces an earlier one.
void XcpTestSlave::setSeed(std::uint8_t resource, const std::vector<std::uint8_t>& seed)
{
    std::lock_guard guard(state_->lock);
    state_->seeds[resource] = seed;
}

void XcpTestSlave::setKeyFunction(KeyFunction function)
{
    std::lock_guard guard(state_->lock);
    // An empty function brings back the default, so UNLOCK always has one to call.
    state_->keyFunction = function ? std::move(function) : KeyFunction(&XcpTestSlave::defaultKey);
}

// The addition wraps at 256: for resource 1, the seed byte 0x10 gives 0x4B and 0xA5 gives 0x00.
// The master's side of a test must compute the same.
std::vector<std::uint8_t> XcpTestSlave::defaultKey(const std::vector<std::uint8_t>& seed,
                                                   std::uint8_t resource)
{
    std::vector<std::uint8_t> key(seed);
    for (std::uint8_t& b : key)
        b = std::uint8_t((b ^ 0x5A) + resource);
    return key;
}

std::uint8_t XcpTestSlave::protection() const
{
    std::lock_guard guard(state_->lock);
    return state_->protection;
}

// Takes effect with the next store request; a count already running is left alone.
void XcpTestSlave::setStoreCalPolls(int polls)
{
    std::lock_guard guard(state_->lock);
    state_->storeCalPolls = polls;
}

unsigned XcpTestSlave::storeCalRequests() const
{
    std::lock_guard guard(state_->lock);
    return state_->storeCalRequests;
}

// Order matters: when several rules fit a command, the one added first decides. Counting starts
// now, without the commands traced before.
void XcpTestSlave::addRule(const XcpSlaveRule& rule)
{
    std::lock_guard guard(state_->lock);
    state_->rules.push_back({rule, 0, 0});
}

void XcpTestSlave::clearRules()
{
    std::lock_guard guard(state_->lock);
    state_->rules.clear();
}

// Only queues the packet; serve() sends it in its next pass, whether or not the master has sent
// CONNECT. On TCP it is lost if no client is there by then.
void XcpTestSlave::sendUnsolicited(const std::vector<std::uint8_t>& packet)
{
    std::lock_guard guard(state_->lock);
    state_->unsolicited.push_back(packet);
}

std::vector<XcpSlaveCommand> XcpTestSlave::commands() const
{
    std::lock_guard guard(state_->lock);
    const State& s = *state_;
    std::vector<XcpSlaveCommand> commands;
    commands.reserve(s.traced.size());
    for (const State::TracedCommand& c : s.traced) {
        // The bytes are copied, so the result stays valid after clearCommands() and further
        // traffic.
        const auto* bytes = s.tracedBytes.data() + c.offset;
        commands.push_back({SlaveBytes(bytes, bytes + c.size), c.counter, c.canId, c.canLength});
    }
    return commands;
}

unsigned XcpTestSlave::count(std::uint8_t command) const
{
    std::lock_guard guard(state_->lock);
    return state_->tracedCounts[command];
}

// Starts the trace and the counts afresh, which waitForCommands() then counts from. The rules keep
// their own counts.
void XcpTestSlave::clearCommands()
{
    std::lock_guard guard(state_->lock);
    state_->traced.clear();
    state_->tracedBytes.clear();
    state_->tracedCounts.fill(0);
}

// Waits for n commands in the whole trace, not n new ones, and returns false on time-out. The
// reply may not be sent yet when it returns, and during a pending or delay rule the command is not
// carried out yet.
bool XcpTestSlave::waitForCommands(std::size_t n, unsigned timeoutMs) const
{
    std::unique_lock guard(state_->lock);
    return state_->arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state_->traced.size() >= n; });
}

// Tells of the XCP session, not the socket: closing the TCP connection alone does not end it.
bool XcpTestSlave::isConnected() const
{
    std::lock_guard guard(state_->lock);
    return state_->connected;
}

// Only TCP sets a client, so this stays false for the other media.
bool XcpTestSlave::hasClient() const
{
    return state_->client >= 0;
}

unsigned XcpTestSlave::connectionsAccepted() const
{
    return state_->accepted;
}

// Builds the master's side for a test; any medium but TCP gets the UDP transport.
std::unique_ptr<XcpTransport> ethernetTransport(XcpSlaveMedium medium,
                                                const XcpEthernetSettings& settings)
{
    if (medium == XcpSlaveMedium::Tcp)
        return std::make_unique<XcpTransportTcp>(settings);
    return std::make_unique<XcpTransportUdp>(settings);
}

} // namespace vellora::test
