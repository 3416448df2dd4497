// The simulated ECU's answers (SimRequestHandler): memory reads and writes
// with the security gate and the unlock sequence, blobs, the log-table read,
// the special requests that start block transfers, and the transfers
// themselves (states 1 to 6).
//
// Where the host's block handler decides something the ECU must agree with,
// the simulator follows the host (it stands for the real units):
// - Block size: without a block-size code in the identity header (flags
//   byte 0x9x with bit 2) the host uses 64-byte blocks for firmware upload
//   and the bootloader and firmware downloads (states 2, 5, 6) and 256
//   otherwise; a code above 3 gives no size: the transfer is refused.
// - A block count of 0 ends the host's transfer without a finishing byte:
//   the sender returns to idle at once (also states 5 and 6 without a file).
// - The last firmware block is answered with 'Z' at once, before the
//   reload signal, on every transport (a later answer races the reload).
// - A firmware upload ended by the host with 'X' or 'Z' returns to idle,
//   as a calibration upload does.
//
// Bounds: a blob's offset + size is compared in 64 bits; firmware images
// are at most 64 MiB; an 'f' before any block was sent repeats nothing.
// The unlock sequence starts again from its first character once it has
// unsecured the unit, so that a unit secured again can be unlocked again.
#include "app/simulator/SimRequestHandler.h"

#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimLayout.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/comms/IProtocol.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/EcuLogBuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace simrequests {

using rk = vellora::comms::RequestKind;

constexpr std::uint8_t kGo = 'G';
constexpr std::uint8_t kFailed = 'f';
constexpr std::uint8_t kEndX = 'X';
constexpr std::uint8_t kEndZ = 'Z';
// The device side is purged this long after a broken block.
constexpr unsigned kPurgeMs = 20;
// An external port's time-out while a firmware image arrives.
constexpr unsigned kFirmwarePortTimeoutMs = 100;
// Firmware download and bootloader/firmware upload use small blocks when
// the header names no block size (the host's default for those transfers).
constexpr std::uint32_t kDefaultBlockSize = 256;
constexpr std::uint32_t kSmallBlockSize = 64;
// Blob numbers travel in 4 bits of a blob frame: a declaration beyond them
// could never be reached, and would only size the blob table.
constexpr std::uint32_t kBlobNumberLimit = 16;

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

bool headerFlagsValid(std::uint8_t flags)
{
    return (flags & 0xF0) == 0x90;
}

// The block size of a transfer in `state` for the identity header; 0 when
// the header names a size code without a size.
std::uint32_t
blockSizeFor(const std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>& header,
             SimState state)
{
    const std::uint8_t flags = header[20];
    if (headerFlagsValid(flags) && (flags & 0x04)) {
        static constexpr std::uint32_t sizes[] = {256, 128, 64, 512};
        const std::uint8_t code = header[18];
        return code < 4 ? sizes[code] : 0;
    }
    const bool small = state == SimState::ReceiveFirmware || state == SimState::SendBootloader ||
                       state == SimState::SendFirmware;
    return small ? kSmallBlockSize : kDefaultBlockSize;
}

// The check byte of a block: the low byte of the CRC-16/CCITT-FALSE when the
// header asks for CRC check bytes, else the 8-bit sum.
std::uint8_t checkByte(const std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>& header,
                       const std::uint8_t* data, std::size_t count)
{
    const std::uint8_t flags = header[20];
    if (headerFlagsValid(flags) && (flags & 0x02))
        return std::uint8_t(vellora::crc16CcittFalse(data, count));
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += data[i];
    return std::uint8_t(sum);
}

std::uint64_t blockCountOf(std::uint64_t length, std::uint32_t blockSize)
{
    return (length + blockSize - 1) / blockSize;
}

// The calibration as the host's block transfer streams it: the block count
// covers every region, the data walks the calibration-data regions one after
// the other, and what lies past their end is padding.
class CalibrationWalk
{
public:
    explicit CalibrationWalk(const std::vector<vellora::Region>& regions)
    {
        for (const vellora::Region& region : regions) {
            total_ += region.size();
            if (region.isCalibrationData() && region.size() != 0)
                spans_.push_back({region.start(), region.size()});
        }
    }

    std::uint64_t total() const { return total_; }

    // Calls visit(address, offset into the piece, length) for each part of
    // [position, position + length) that lies in a calibration region.
    template <typename Visit>
    void forEach(std::uint64_t position, std::uint64_t length, Visit&& visit) const
    {
        std::uint64_t base = 0;
        for (const Span& span : spans_) {
            const std::uint64_t begin = std::max(position, base);
            const std::uint64_t end = std::min(position + length, base + span.size);
            if (begin < end)
                visit(std::uint32_t(span.start + (begin - base)), begin - position, end - begin);
            base += span.size;
        }
    }

private:
    struct Span
    {
        std::uint32_t start;
        std::uint64_t size;
    };
    std::vector<Span> spans_;
    std::uint64_t total_ = 0;
};

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const korr::String& path, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (path.empty())
        return false;
    try {
        korr::TFileStream file;
        if (!file.tryOpen(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare))
            return false;
        const std::uint64_t size = file.size();
        if (size > std::uint64_t(out.max_size()))
            return false;
        out.resize(std::size_t(size));
        std::size_t at = 0;
        while (at < out.size()) {
            const std::uint32_t chunk =
                std::uint32_t(std::min<std::size_t>(out.size() - at, 1u << 20));
            file.read(out.data() + at, chunk);
            at += chunk;
        }
        return true;
    } catch (...) {
        out.clear();
        return false;
    }
}

void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace simrequests

using namespace simrequests;

SimRequestHandler::SimRequestHandler(EcuSimulation& engine) : engine_(engine) {}

void SimRequestHandler::startRequest()
{
    rxBuffer_.clear();
    scratchBuffer_.clear();
}

void SimRequestHandler::layOutBlobs(const std::vector<vellora::BlobEntry>& declared)
{
    std::uint32_t blobCount = 0;
    for (const vellora::BlobEntry& blob : declared)
        if (blob.number < kBlobNumberLimit)
            blobCount = std::max(blobCount, blob.number + 1);
    blobs_.resize(blobCount);
    for (const vellora::BlobEntry& blob : declared)
        if (blob.number < kBlobNumberLimit)
            blobs_[blob.number].declaredSize = blob.size;
}

// ---------------------------------------------------------------------------
// Reading and sending blocks
// ---------------------------------------------------------------------------

// Keeps a block transfer's waits going: the thread runs, or a caller
// drives the steps itself (tests, fuzzing).
bool SimRequestHandler::transferGoesOn() const
{
    return engine_.keepRunning() || drivenSteps_.load();
}

// Reads one byte from the host; false on a time-out.
bool SimRequestHandler::readByte(std::uint8_t& byte)
{
    std::vector<std::uint8_t> one;
    if (!engine_.deviceRead(one, 1) || one.empty())
        return false;
    byte = one[0];
    return true;
}

// Reads exactly `count` more bytes into `buffer` (one device read).
bool SimRequestHandler::readExactly(std::vector<std::uint8_t>& buffer, std::size_t count)
{
    const std::size_t before = buffer.size();
    return engine_.deviceRead(buffer, count) && buffer.size() == before + count;
}

// The block sender of states 3 to 6: the count, then one block per 'G',
// the last one again on 'f', an echo of 'X' or 'Z' ends. `fill` puts the
// data bytes of the block at a position (none past the end).
void SimRequestHandler::runBlockSender(
    std::uint64_t length, std::uint32_t blockSize,
    const std::function<void(std::uint64_t position, std::uint8_t* out, std::size_t count)>& fill)
{
    const std::uint64_t count = blockCountOf(length, blockSize);
    const std::uint8_t countBytes[4] = {std::uint8_t(count >> 24), std::uint8_t(count >> 16),
                                        std::uint8_t(count >> 8), std::uint8_t(count)};
    engine_.deviceWrite(countBytes, 4);
    engine_.noteGoodReply();
    if (count == 0) {
        // The host ends an empty transfer without a finishing byte.
        engine_.setState(SimState::Idle);
        return;
    }
    std::uint64_t position = 0;
    std::uint64_t lastSent = 0;
    bool sentAny = false;
    std::vector<std::uint8_t>& block = blockBuffer_;
    while (transferGoesOn()) {
        engine_.checkBaudTimeout();
        std::uint8_t command = 0;
        if (!readByte(command))
            continue;
        if (command == kEndX || command == kEndZ) {
            engine_.deviceWriteByte(command);
            break;
        }
        if (command == kFailed) {
            // Nothing sent yet: nothing to repeat, the sender keeps waiting.
            if (!sentAny)
                continue;
            position = lastSent;
        } else if (command != kGo) {
            continue;
        }
        block.assign(std::size_t(blockSize) + 1, 0);
        if (position < length) {
            const std::size_t n =
                std::size_t(std::min<std::uint64_t>(blockSize, length - position));
            fill(position, block.data(), n);
        }
        block[blockSize] = checkByte(engine_.header(), block.data(), blockSize);
        engine_.deviceWrite(block);
        lastSent = position;
        sentAny = true;
        position += blockSize;
    }
    engine_.setState(SimState::Idle);
}

void SimRequestHandler::sendBuffer(const std::vector<std::uint8_t>& bytes, SimState state)
{
    const std::uint32_t blockSize = blockSizeFor(engine_.header(), state);
    if (blockSize == 0) {
        engine_.errorReply();
        engine_.setState(SimState::Idle);
        return;
    }
    runBlockSender(bytes.size(), blockSize,
                   [&](std::uint64_t position, std::uint8_t* out, std::size_t n) {
                       std::memcpy(out, bytes.data() + position, n);
                   });
}

// The 24-bit block count that follows the command byte of an upload; reads
// the three bytes when the decoder left them unread.
bool SimRequestHandler::readUploadCount(std::uint32_t& count)
{
    std::vector<std::uint8_t>& rx = rxBuffer_;
    if (rx.size() == 1 && !readExactly(rx, 3))
        return false;
    if (rx.size() != 4)
        return false;
    count = (std::uint32_t(rx[1]) << 16) | (std::uint32_t(rx[2]) << 8) | rx[3];
    return true;
}

// Waits for the host's 'G' that starts an upload. Any other byte is refused
// and the wait goes on; with `refuseTimeouts` a read that times out is
// purged and refused too. False when the thread stops.
bool SimRequestHandler::waitForGo(bool refuseTimeouts)
{
    while (transferGoesOn()) {
        engine_.checkBaudTimeout();
        std::uint8_t byte = 0;
        if (!readByte(byte)) {
            if (refuseTimeouts) {
                engine_.devicePurge(kPurgeMs);
                engine_.errorReply();
            }
            continue;
        }
        if (byte == kGo) {
            engine_.deviceWriteByte(kGo);
            return true;
        }
        engine_.errorReply();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

bool SimRequestHandler::handleRequest(SimRequest& request)
{
    const SimLayout& layout = engine_.layout();
    const std::vector<std::uint8_t>& rx = request.raw;
    switch (request.kind) {
    case rk::BlobRead:
    case rk::BlobWrite:
    case rk::BlobQuery:
        return handleBlob(request);
    case rk::Read:
    case rk::Write:
        break;
    default:
        return dispatchSpecial(request);
    }

    const bool isWrite = request.kind == rk::Write;
    const bool extended = request.isExtended();
    std::uint32_t address = request.address;

    // The security gate: the identity header and what follows it stay open.
    if (engine_.isSecured() &&
        !(address >= EcuSimulation::kOpenRangeFirst && address <= EcuSimulation::kOpenRangeLast)) {
        if (isWrite) {
            for (std::size_t i = 0; i < layout.securityTable.size(); ++i) {
                if (!layout.securityTable[i].isPresent() ||
                    layout.securityTable[i].address != address)
                    continue;
                if (rx.size() < 4) {
                    engine_.errorReply();
                    return true;
                }
                // An unlock step: never written to memory.
                const std::uint8_t value = rx[3];
                if (i == securityPosition_.load()) {
                    if (value == 0xFF && i == 5) {
                        engine_.clearMemory();
                        securityPosition_.store(0);
                    } else {
                        std::uint8_t stored = 0;
                        engine_.readMemory(address, std::uint16_t(layout.securityTable[i].bank),
                                           &stored, 1);
                        if (stored == value) {
                            const std::uint8_t next = std::uint8_t(securityPosition_.load() + 1);
                            securityPosition_.store(next);
                            if (next >= 6) {
                                securityPosition_.store(0);
                                engine_.setSecured(false);
                            }
                        }
                    }
                } else {
                    securityPosition_.store(0);
                }
                if (extended)
                    replyBuffer_.assign({rx[0], rx[1], rx[2], rx.back()});
                else
                    replyBuffer_.assign(rx.begin(), rx.end());
                engine_.deviceWrite(replyBuffer_);
                return true;
            }
        }
        for (const vellora::Region& region : layout.regions) {
            if (region.contains(address)) {
                engine_.errorReply();
                return true;
            }
        }
    }

    if (rx.size() < 2) {
        engine_.errorReply();
        return true;
    }
    std::vector<std::uint8_t>& reply = replyBuffer_;
    reply.assign({rx[0], rx[1]});

    if (!isWrite) {
        if (extended) {
            if (rx.size() < 3) {
                engine_.errorReply();
                return true;
            }
            reply.push_back(rx[2]);
            const std::size_t at = reply.size();
            reply.resize(at + request.size);
            engine_.readMemory(address, request.bank, reply.data() + at, request.size);
            reply.push_back(xorOf(reply.data(), reply.size()));
        } else if (request.size == 2 || request.size == 1) {
            std::uint8_t bytes[2] = {0, 0};
            engine_.readMemory(address, request.bank, bytes, request.size);
            if (request.size == 2) {
                reply.push_back(bytes[0]);
                reply.push_back(bytes[1]);
            } else {
                reply.push_back(0);
                reply.push_back(bytes[0]);
            }
        } else {
            engine_.errorReply();
            return true;
        }
        engine_.deviceWrite(reply);
        engine_.noteGoodReply();
        return true;
    }

    // Writes.
    if (rx.size() < 4) {
        engine_.errorReply();
        return true;
    }
    const bool readOnly = engine_.isReadOnly();
    if (extended && readOnly) {
        engine_.errorReply();
        return true;
    }
    // The bytes the request writes, and where.
    std::vector<std::uint8_t> data;
    if (extended) {
        const std::size_t available = rx.size() > 4 ? rx.size() - 4 : 0;
        data.assign(rx.begin() + 3,
                    rx.begin() + 3 +
                        std::ptrdiff_t(std::min<std::size_t>(request.size, available)));
        data.resize(request.size, 0);
        reply.push_back(rx[2]);
        reply.push_back(rx.back());
    } else if (request.size == 2) {
        if (readOnly) {
            std::uint8_t bytes[2] = {0, 0};
            engine_.readMemory(address, request.bank, bytes, 2);
            reply.push_back(bytes[0]);
            reply.push_back(bytes[1]);
        } else {
            data.assign({rx[2], rx[3]});
            reply.push_back(rx[2]);
            reply.push_back(rx[3]);
        }
    } else {
        reply.push_back(rx[2]);
        if (readOnly) {
            std::uint8_t byte = 0;
            engine_.readMemory(address, request.bank, &byte, 1);
            reply.push_back(byte);
        } else {
            data.assign({rx[3]});
            reply.push_back(rx[3]);
        }
    }

    if (!data.empty()) {
        std::uint32_t target = address;
        std::uint16_t bank = request.bank;
        // A write to the first system object (the command cell) clears it,
        // goes to the second (its target) instead and brings the region
        // checksums up to date.
        if (layout.systemObject0.isPresent() && address == layout.systemObject0.address) {
            std::vector<std::uint8_t> zeros(layout.systemObject0.size, 0);
            engine_.writeMemory(layout.systemObject0.address,
                                std::uint16_t(layout.systemObject0.bank), zeros.data(),
                                zeros.size());
            if (layout.systemObject1.isPresent()) {
                target = layout.systemObject1.address;
                bank = std::uint16_t(layout.systemObject1.bank);
                data.resize(layout.systemObject1.size, 0);
            } else {
                data.clear();
            }
            engine_.updateRegionChecksums();
        }
        if (!data.empty())
            engine_.writeMemory(target, bank, data.data(), data.size());
        if (layout.ftrAck.isPresent() && layout.ecuString5.isPresent() &&
            layout.ftrAck.contains(target, bank)) {
            const std::uint8_t one = 1;
            engine_.writeMemory(layout.ftrAck.address, std::uint16_t(layout.ftrAck.bank), &one, 1);
        }
        if (layout.txBaudEx.isPresent() && layout.txBaudEx.contains(target, bank))
            engine_.handleTxBaudEx();
    }
    engine_.deviceWrite(reply);
    engine_.noteGoodReply();
    return true;
}

bool SimRequestHandler::handleBlob(SimRequest& request)
{
    const std::vector<std::uint8_t>& rx = request.raw;
    std::vector<std::uint8_t>& reply = replyBuffer_;
    if (request.kind == rk::BlobQuery) {
        reply.assign(rx.begin(), rx.end());
        engine_.deviceWrite(reply);
        engine_.noteGoodReply();
        return true;
    }
    if (request.blobNumber >= blobs_.size() || rx.size() < 6) {
        engine_.errorReply();
        return true;
    }
    Blob& blob = blobs_[request.blobNumber];
    if (blob.bytes.size() < blob.declaredSize)
        blob.bytes.assign(blob.declaredSize, 0);
    // In 64 bits: a 32-bit offset + size wraps past the bound.
    const std::uint64_t offset = request.address;
    if (offset + std::uint64_t(request.size) > blob.bytes.size()) {
        engine_.errorReply();
        return true;
    }
    reply.assign(rx.begin(), rx.begin() + 6);
    if (request.kind == rk::BlobWrite) {
        if (rx.size() < std::size_t(request.size) + 7) {
            engine_.errorReply();
            return true;
        }
        std::memcpy(blob.bytes.data() + offset, rx.data() + 6, request.size);
        reply.push_back(rx.back());
    } else {
        reply.insert(reply.end(), blob.bytes.begin() + std::ptrdiff_t(offset),
                     blob.bytes.begin() + std::ptrdiff_t(offset + request.size));
        reply.push_back(xorOf(reply.data(), reply.size()));
    }
    engine_.deviceWrite(reply);
    engine_.noteGoodReply();
    return true;
}

bool SimRequestHandler::dispatchSpecial(SimRequest& request)
{
    const SimLayout& layout = engine_.layout();
    if (request.raw.empty()) {
        engine_.errorReply();
        return false;
    }
    const std::uint8_t f = request.raw[0];
    if (engine_.isSecured() ||
        (layout.comok.isPresent() && engine_.readChannelInt(layout.comok) != 0)) {
        engine_.errorReply();
        return false;
    }
    if (f >= 0x60 && f <= 0x7F) {
        if (!answerLogCodes(request, f & 0x1F)) {
            engine_.errorReply();
            return false;
        }
        return true;
    }
    if (f & 0x10) {
        if (f & 0x04) {
            engine_.setState(SimState::ReceiveCalibration);
        } else {
            firmwareBuffer_.clear();
            engine_.setState(SimState::ReceiveFirmware);
        }
        return true;
    }
    if ((f & 0x4F) == 0) {
        engine_.errorReply();
        return false;
    }
    if (f & 0x02)
        engine_.setState((f & 0x04) ? SimState::SendBootloader : SimState::SendFirmware);
    else
        engine_.setState((f & 0x04) ? SimState::SendCalibration : SimState::SendRawLog);
    return true;
}

bool SimRequestHandler::answerLogCodes(SimRequest& request, unsigned start)
{
    const SimLayout& layout = engine_.layout();
    vellora::Vdf* vdf = engine_.definition();
    const vellora::EcuLogBuffer* table = vdf ? vdf->logBuffer() : nullptr;
    if (!table || table->baseAddress() == vellora::EcuDataRef::kNoAddress ||
        start >= layout.logCodeCount || request.raw.empty())
        return false;
    const std::uint32_t width = std::clamp<std::uint32_t>(table->elementSize(), 2, 8);
    const bool bigEndian = table->endianMode() == vellora::EndianMode::BigEndian;
    const std::uint32_t base = table->baseAddress();
    std::vector<std::uint8_t>& reply = scratchBuffer_;
    reply.assign(1, request.raw[0]);
    std::uint8_t entry[8] = {};
    for (std::uint32_t index = start; index < layout.logCodeCount; ++index) {
        const std::uint64_t at = std::uint64_t(base) + std::uint64_t(index) * width;
        if (at > 0xFFFFFFFFull)
            return false;
        engine_.readMemory(std::uint32_t(at), 0, entry, width);
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < width; ++i) {
            const std::uint8_t b = bigEndian ? entry[i] : entry[width - 1 - i];
            value = (value << 8) | b;
        }
        if (value == 0)
            continue;
        vellora::EcuComCode code;
        if (width == 2)
            code = vellora::EcuComCode::decode16(std::uint32_t(value));
        else if (width == 3)
            code = vellora::EcuComCode::decode24(std::uint32_t(value));
        else
            code = vellora::EcuComCode::decode32(std::uint32_t(value));
        const vellora::EcuDataRef range = code.toDataRef();
        if (range.address == vellora::EcuDataRef::kNoAddress)
            return false;
        const std::size_t here = reply.size();
        reply.resize(here + range.size);
        engine_.readMemory(range.address, range.page, reply.data() + here, range.size);
    }
    engine_.deviceWrite(reply);
    engine_.noteGoodReply();
    return true;
}

// ---------------------------------------------------------------------------
// Block transfers
// ---------------------------------------------------------------------------

void SimRequestHandler::receiveCalibration()
{
    const SimLayout& layout = engine_.layout();
    const auto refuse = [this] {
        engine_.errorReply();
        engine_.setState(SimState::Idle);
    };
    std::uint32_t count = 0;
    if (layout.regions.empty() || !readUploadCount(count)) {
        refuse();
        return;
    }
    const CalibrationWalk walk(layout.regions);
    const std::uint32_t blockSize = blockSizeFor(engine_.header(), SimState::ReceiveCalibration);
    if (blockSize == 0 || count != blockCountOf(walk.total(), blockSize)) {
        refuse();
        return;
    }
    engine_.deviceWrite(rxBuffer_);
    engine_.noteGoodReply();
    if (!waitForGo(false)) {
        engine_.setState(SimState::Idle);
        return;
    }
    std::uint64_t position = 0;
    std::vector<std::uint8_t>& block = blockBuffer_;
    while (transferGoesOn()) {
        engine_.checkBaudTimeout();
        block.clear();
        if (!engine_.deviceRead(block, 1) || block.empty())
            continue;
        if (!readExactly(block, blockSize)) {
            engine_.devicePurge(kPurgeMs);
            if (block[0] == kEndX || block[0] == kEndZ) {
                engine_.deviceWriteByte(block[0]);
                break;
            }
            engine_.deviceWriteByte(kFailed);
            continue;
        }
        if (checkByte(engine_.header(), block.data(), blockSize) != block[blockSize]) {
            engine_.deviceWriteByte(kFailed);
            continue;
        }
        const std::uint64_t n = std::min<std::uint64_t>(blockSize, walk.total() - position);
        walk.forEach(
            position, n, [&](std::uint32_t address, std::uint64_t offset, std::uint64_t length) {
                engine_.writeMemory(address, 0, block.data() + offset, std::uint32_t(length));
            });
        position += blockSize;
        if (position < walk.total()) {
            engine_.deviceWriteByte(kGo);
        } else {
            engine_.deviceWriteByte(kEndZ);
            break;
        }
    }
    engine_.setState(SimState::Idle);
}

void SimRequestHandler::receiveFirmware()
{
    const SimLayout& layout = engine_.layout();
    const auto refuse = [this] {
        engine_.errorReply();
        engine_.setState(SimState::Idle);
    };
    std::uint32_t count = 0;
    const std::uint32_t blockSize = blockSizeFor(engine_.header(), SimState::ReceiveFirmware);
    if (!readUploadCount(count) || blockSize == 0) {
        refuse();
        return;
    }
    const std::uint64_t total = std::uint64_t(count) * blockSize;
    if (total > EcuSimulation::kMaxFirmwareBytes) {
        refuse();
        return;
    }
    if (layout.ispEnableCode.isPresent() &&
        std::uint8_t(engine_.readChannelInt(layout.ispEnableCode)) !=
            EcuSimulation::kIspEnableValue) {
        refuse();
        return;
    }
    firmwareBuffer_.assign(std::size_t(total), 0);
    engine_.deviceWrite(rxBuffer_);
    engine_.noteGoodReply();
    if (engine_.externalPort())
        engine_.externalPort()->setTimeout(kFirmwarePortTimeoutMs);
    if (!waitForGo(true)) {
        engine_.setState(SimState::Idle);
        return;
    }
    std::uint32_t index = 0;
    std::vector<std::uint8_t>& block = blockBuffer_;
    while (transferGoesOn() && index < count) {
        engine_.checkBaudTimeout();
        block.clear();
        if (!readExactly(block, std::size_t(blockSize) + 1)) {
            engine_.devicePurge(kPurgeMs);
            if (block.size() == 1 && (block[0] == kEndX || block[0] == kEndZ)) {
                engine_.deviceWriteByte(block[0]);
                break;
            }
            engine_.deviceWriteByte(kFailed);
            continue;
        }
        if (checkByte(engine_.header(), block.data(), blockSize) != block[blockSize]) {
            engine_.deviceWriteByte(kFailed);
            continue;
        }
        std::memcpy(firmwareBuffer_.data() + std::size_t(index) * blockSize, block.data(),
                    blockSize);
        ++index;
        if (index < count) {
            engine_.deviceWriteByte(kGo);
            continue;
        }
        // The last block: answered before the reload starts.
        engine_.deviceWriteByte(kEndZ);
        korr::postSignalToMainThread(engine_.ispSignal);
        if (engine_.externalPort())
            engine_.endRun();
        break;
    }
    engine_.setState(SimState::Idle);
}

void SimRequestHandler::sendCalibration()
{
    const SimLayout& layout = engine_.layout();
    if (layout.regions.empty()) {
        engine_.errorReply();
        engine_.setState(SimState::Idle);
        return;
    }
    const std::uint32_t blockSize = blockSizeFor(engine_.header(), SimState::SendCalibration);
    if (blockSize == 0) {
        engine_.errorReply();
        engine_.setState(SimState::Idle);
        return;
    }
    const CalibrationWalk walk(layout.regions);
    runBlockSender(
        walk.total(), blockSize, [&](std::uint64_t position, std::uint8_t* out, std::size_t n) {
            std::fill(out, out + n, std::uint8_t(0));
            walk.forEach(position, n,
                         [&](std::uint32_t address, std::uint64_t offset, std::uint64_t length) {
                             engine_.readMemory(address, 0, out + offset, std::uint32_t(length));
                         });
        });
}

void SimRequestHandler::sendRawLog()
{
    const SimLayout& layout = engine_.layout();
    const korr::String setupPath = engine_.path(EcuSimulation::kPathRawSetup);
    const korr::String logPath = engine_.path(EcuSimulation::kPathRawLog);
    std::vector<std::uint8_t> bytes;
    bool built = false;
    if (!setupPath.empty()) {
        std::vector<std::uint8_t> setup, log;
        const bool haveLog = !logPath.empty();
        if (readWholeFile(setupPath, setup) && (!haveLog || readWholeFile(logPath, log))) {
            static const char kTitle[] = "ECU LOG AND SETUP 00v01";
            bytes.assign(kTitle, kTitle + sizeof kTitle - 1);
            bytes.push_back(0x1A);
            const std::uint64_t logOffset = haveLog ? 44 + std::uint64_t(setup.size()) : 0;
            appendLittleEndian32(bytes, 44);
            appendLittleEndian32(bytes, 0);
            appendLittleEndian32(bytes, 1);
            appendLittleEndian32(bytes, std::uint32_t(logOffset));
            appendLittleEndian32(bytes, std::uint32_t(logOffset >> 32));
            bytes.insert(bytes.end(), setup.begin(), setup.end());
            bytes.insert(bytes.end(), log.begin(), log.end());
            built = true;
        }
    } else if (!logPath.empty()) {
        built = readWholeFile(logPath, bytes);
    }
    if (!built) {
        // The default log: a V0.01 header naming "Run Time" fifteen times.
        bytes.assign(32768, 0);
        static const char kTitle[] = "ECU LOGGING FILE V0.01";
        std::memcpy(bytes.data(), kTitle, sizeof kTitle - 1);
        bytes[22] = 0x1A;
        bytes[23] = 0x0F;
        bytes[24] = 0x04;
        bytes[25] = 0x04;
        std::uint16_t code = 0;
        if (layout.runTime.isPresent())
            code = std::uint16_t((layout.runTime.address & 0x1FFF) |
                                 (layout.runTime.size > 1 ? 0x2000 : 0));
        for (int i = 0; i < 15; ++i) {
            std::uint8_t* entry = bytes.data() + 26 + 4 * i;
            entry[0] = std::uint8_t(code >> 8);
            entry[1] = std::uint8_t(code);
            entry[2] = 0;
            entry[3] = i < 7 ? 1 : 8;
        }
    }
    sendBuffer(bytes, SimState::SendRawLog);
}

void SimRequestHandler::sendBootloader()
{
    sendFile(engine_.path(EcuSimulation::kPathBootloader));
}

void SimRequestHandler::sendFirmware()
{
    sendFile(engine_.path(EcuSimulation::kPathFirmware));
}

void SimRequestHandler::sendFile(const korr::String& filePath)
{
    // A missing or unreadable file sends no blocks: the host sees an empty
    // transfer and the ECU stays ready for the next request.
    std::vector<std::uint8_t> bytes;
    readWholeFile(filePath, bytes);
    sendBuffer(bytes, engine_.state());
}

void SimRequestHandler::sendBlocks(const std::vector<std::uint8_t>& bytes)
{
    sendBuffer(bytes, engine_.state());
}
