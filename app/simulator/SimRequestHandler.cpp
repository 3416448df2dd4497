// The simulated ECU's answers: memory reads and writes with the security
// gate and the unlock sequence, blobs, the log-table read, the special
// requests that start block transfers, and the transfers themselves (states
// 1 to 6).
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
#include "app/simulator/EcuSimulation.h"

#include "core/foundation/streams/Stream.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/comms/IProtocol.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuComCode.h"
#include "ecu/objects/EcuLogBuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>

// The programming-enable value: the byte "ISP Enable Code" must hold before
// the simulated ECU accepts a firmware image. It is 1, the value the host's
// connect writes and the default of the host's programming setting
// ("ecu/isp_enable_code"), so an unchanged host programs the simulator.
const std::uint8_t EcuSimulation::kIspEnableValue = 1;

namespace simrequests {

namespace rk = vellora::comms::requestkind;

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
blockSizeFor(const std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>& header, int state)
{
    const std::uint8_t flags = header[20];
    if (headerFlagsValid(flags) && (flags & 0x04)) {
        static constexpr std::uint32_t sizes[] = {256, 128, 64, 512};
        const std::uint8_t code = header[18];
        return code < 4 ? sizes[code] : 0;
    }
    const bool small = state == EcuSimulation::kReceiveFirmware ||
                       state == EcuSimulation::kSendBootloader ||
                       state == EcuSimulation::kSendFirmware;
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

// Keeps a block transfer's waits going: the thread runs, or a caller
// drives the steps itself (tests, fuzzing).
bool transferGoesOn(const EcuSimulation& sim)
{
    return sim.keepRunning() || sim.drivenSteps_.load();
}

// Reads one byte from the host; false on a time-out.
bool readByte(EcuSimulation& sim, std::uint8_t& byte)
{
    std::vector<std::uint8_t> one;
    if (!sim.deviceRead(one, 1) || one.empty())
        return false;
    byte = one[0];
    return true;
}

// Reads exactly `count` more bytes into `buffer` (one device read).
bool readExactly(EcuSimulation& sim, std::vector<std::uint8_t>& buffer, std::size_t count)
{
    const std::size_t before = buffer.size();
    return sim.deviceRead(buffer, count) && buffer.size() == before + count;
}

// The block sender of states 3 to 6: the count, then one block per 'G',
// the last one again on 'f', an echo of 'X' or 'Z' ends. `fill` puts the
// data bytes of the block at a position (none past the end).
void runBlockSender(
    EcuSimulation& sim, std::uint64_t length, std::uint32_t blockSize,
    const std::function<void(std::uint64_t position, std::uint8_t* out, std::size_t count)>& fill)
{
    const std::uint64_t count = blockCountOf(length, blockSize);
    const std::uint8_t countBytes[4] = {std::uint8_t(count >> 24), std::uint8_t(count >> 16),
                                        std::uint8_t(count >> 8), std::uint8_t(count)};
    sim.deviceWrite(countBytes, 4);
    sim.noteGoodReply();
    if (count == 0) {
        // The host ends an empty transfer without a finishing byte.
        sim.setState(EcuSimulation::kIdle);
        return;
    }
    std::uint64_t position = 0;
    std::uint64_t lastSent = 0;
    bool sentAny = false;
    std::vector<std::uint8_t>& block = sim.blockBuffer_;
    while (transferGoesOn(sim)) {
        sim.checkBaudTimeout();
        std::uint8_t command = 0;
        if (!readByte(sim, command))
            continue;
        if (command == kEndX || command == kEndZ) {
            sim.deviceWriteByte(command);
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
        block[blockSize] = checkByte(sim.header_, block.data(), blockSize);
        sim.deviceWrite(block);
        lastSent = position;
        sentAny = true;
        position += blockSize;
    }
    sim.setState(EcuSimulation::kIdle);
}

void sendBuffer(EcuSimulation& sim, const std::vector<std::uint8_t>& bytes, int state)
{
    const std::uint32_t blockSize = blockSizeFor(sim.header_, state);
    if (blockSize == 0) {
        sim.errorReply();
        sim.setState(EcuSimulation::kIdle);
        return;
    }
    runBlockSender(sim, bytes.size(), blockSize,
                   [&](std::uint64_t position, std::uint8_t* out, std::size_t n) {
                       std::memcpy(out, bytes.data() + position, n);
                   });
}

// The 24-bit block count that follows the command byte of an upload; reads
// the three bytes when the decoder left them unread.
bool readUploadCount(EcuSimulation& sim, std::uint32_t& count)
{
    std::vector<std::uint8_t>& rx = sim.rxBuffer_;
    if (rx.size() == 1 && !readExactly(sim, rx, 3))
        return false;
    if (rx.size() != 4)
        return false;
    count = (std::uint32_t(rx[1]) << 16) | (std::uint32_t(rx[2]) << 8) | rx[3];
    return true;
}

// Waits for the host's 'G' that starts an upload. Any other byte is refused
// and the wait goes on; with `refuseTimeouts` a read that times out is
// purged and refused too. False when the thread stops.
bool waitForGo(EcuSimulation& sim, bool refuseTimeouts)
{
    while (transferGoesOn(sim)) {
        sim.checkBaudTimeout();
        std::uint8_t byte = 0;
        if (!readByte(sim, byte)) {
            if (refuseTimeouts) {
                sim.devicePurge(kPurgeMs);
                sim.errorReply();
            }
            continue;
        }
        if (byte == kGo) {
            sim.deviceWriteByte(kGo);
            return true;
        }
        sim.errorReply();
    }
    return false;
}

} // namespace simrequests

using namespace simrequests;

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

bool EcuSimulation::handleRequest(SimRequest& request)
{
    const std::vector<std::uint8_t>& rx = request.raw;
    switch (request.kind) {
    case rk::kBlobRead:
    case rk::kBlobWrite:
    case rk::kBlobQuery:
        return handleBlob(request);
    case rk::kRead:
    case rk::kWrite:
        break;
    default:
        return dispatchSpecial(request);
    }

    const bool isWrite = request.kind == rk::kWrite;
    const bool extended = request.isExtended();
    std::uint32_t address = request.address;

    // The security gate: the identity header and what follows it stay open.
    if (isSecured() && !(address >= kOpenRangeFirst && address <= kOpenRangeLast)) {
        if (isWrite) {
            for (std::size_t i = 0; i < securityTable_.size(); ++i) {
                if (!securityTable_[i].isPresent() || securityTable_[i].address != address)
                    continue;
                if (rx.size() < 4) {
                    errorReply();
                    return true;
                }
                // An unlock step: never written to memory.
                const std::uint8_t value = rx[3];
                if (i == securityPosition_.load()) {
                    if (value == 0xFF && i == 5) {
                        clearMemory();
                        securityPosition_.store(0);
                    } else {
                        std::uint8_t stored = 0;
                        readMemory(address, std::uint16_t(securityTable_[i].bank), &stored, 1);
                        if (stored == value) {
                            const std::uint8_t next = std::uint8_t(securityPosition_.load() + 1);
                            securityPosition_.store(next);
                            if (next >= 6) {
                                securityPosition_.store(0);
                                setSecured(false);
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
                deviceWrite(replyBuffer_);
                return true;
            }
        }
        for (const vellora::Region& region : regions_) {
            if (region.contains(address)) {
                errorReply();
                return true;
            }
        }
    }

    if (rx.size() < 2) {
        errorReply();
        return true;
    }
    std::vector<std::uint8_t>& reply = replyBuffer_;
    reply.assign({rx[0], rx[1]});

    if (!isWrite) {
        if (extended) {
            if (rx.size() < 3) {
                errorReply();
                return true;
            }
            reply.push_back(rx[2]);
            const std::size_t at = reply.size();
            reply.resize(at + request.size);
            readMemory(address, request.bank, reply.data() + at, request.size);
            reply.push_back(xorOf(reply.data(), reply.size()));
        } else if (request.size == 2 || request.size == 1) {
            std::uint8_t bytes[2] = {0, 0};
            readMemory(address, request.bank, bytes, request.size);
            if (request.size == 2) {
                reply.push_back(bytes[0]);
                reply.push_back(bytes[1]);
            } else {
                reply.push_back(0);
                reply.push_back(bytes[0]);
            }
        } else {
            errorReply();
            return true;
        }
        deviceWrite(reply);
        noteGoodReply();
        return true;
    }

    // Writes.
    if (rx.size() < 4) {
        errorReply();
        return true;
    }
    const bool readOnly = readOnly_.load();
    if (extended && readOnly) {
        errorReply();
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
            readMemory(address, request.bank, bytes, 2);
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
            readMemory(address, request.bank, &byte, 1);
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
        if (systemObject0_.isPresent() && address == systemObject0_.address) {
            std::vector<std::uint8_t> zeros(systemObject0_.size, 0);
            writeMemory(systemObject0_.address, std::uint16_t(systemObject0_.bank), zeros.data(),
                        zeros.size());
            if (systemObject1_.isPresent()) {
                target = systemObject1_.address;
                bank = std::uint16_t(systemObject1_.bank);
                data.resize(systemObject1_.size, 0);
            } else {
                data.clear();
            }
            updateRegionChecksums();
        }
        if (!data.empty())
            writeMemory(target, bank, data.data(), data.size());
        if (ftrAck_.isPresent() && ecuString5_.isPresent() && ftrAck_.contains(target, bank)) {
            const std::uint8_t one = 1;
            writeMemory(ftrAck_.address, std::uint16_t(ftrAck_.bank), &one, 1);
        }
        if (txBaudEx_.isPresent() && txBaudEx_.contains(target, bank))
            handleTxBaudEx();
    }
    deviceWrite(reply);
    noteGoodReply();
    return true;
}

bool EcuSimulation::handleBlob(SimRequest& request)
{
    const std::vector<std::uint8_t>& rx = request.raw;
    std::vector<std::uint8_t>& reply = replyBuffer_;
    if (request.kind == rk::kBlobQuery) {
        reply.assign(rx.begin(), rx.end());
        deviceWrite(reply);
        noteGoodReply();
        return true;
    }
    if (request.blobNumber >= blobs_.size() || rx.size() < 6) {
        errorReply();
        return true;
    }
    Blob& blob = blobs_[request.blobNumber];
    if (blob.bytes.size() < blob.declaredSize)
        blob.bytes.assign(blob.declaredSize, 0);
    // In 64 bits: a 32-bit offset + size wraps past the bound.
    const std::uint64_t offset = request.address;
    if (offset + std::uint64_t(request.size) > blob.bytes.size()) {
        errorReply();
        return true;
    }
    reply.assign(rx.begin(), rx.begin() + 6);
    if (request.kind == rk::kBlobWrite) {
        if (rx.size() < std::size_t(request.size) + 7) {
            errorReply();
            return true;
        }
        std::memcpy(blob.bytes.data() + offset, rx.data() + 6, request.size);
        reply.push_back(rx.back());
    } else {
        reply.insert(reply.end(), blob.bytes.begin() + std::ptrdiff_t(offset),
                     blob.bytes.begin() + std::ptrdiff_t(offset + request.size));
        reply.push_back(xorOf(reply.data(), reply.size()));
    }
    deviceWrite(reply);
    noteGoodReply();
    return true;
}

bool EcuSimulation::dispatchSpecial(SimRequest& request)
{
    if (request.raw.empty()) {
        errorReply();
        return false;
    }
    const std::uint8_t f = request.raw[0];
    if (isSecured() || (comok_.isPresent() && readChannelInt(comok_) != 0)) {
        errorReply();
        return false;
    }
    if (f >= 0x60 && f <= 0x7F) {
        if (!answerLogCodes(request, f & 0x1F)) {
            errorReply();
            return false;
        }
        return true;
    }
    if (f & 0x10) {
        if (f & 0x04) {
            setState(kReceiveCalibration);
        } else {
            firmwareBuffer_.clear();
            setState(kReceiveFirmware);
        }
        return true;
    }
    if ((f & 0x4F) == 0) {
        errorReply();
        return false;
    }
    if (f & 0x02)
        setState((f & 0x04) ? kSendBootloader : kSendFirmware);
    else
        setState((f & 0x04) ? kSendCalibration : kSendRawLog);
    return true;
}

bool EcuSimulation::answerLogCodes(SimRequest& request, unsigned start)
{
    vellora::Vdf* vdf = definition();
    const vellora::EcuLogBuffer* table = vdf ? vdf->logBuffer() : nullptr;
    if (!table || table->baseAddress() == vellora::EcuDataRef::kNoAddress ||
        start >= logCodeCount_ || request.raw.empty())
        return false;
    const std::uint32_t width = std::clamp<std::uint32_t>(table->elementSize(), 2, 8);
    const bool bigEndian = table->endianMode() == 2;
    const std::uint32_t base = table->baseAddress();
    std::vector<std::uint8_t>& reply = scratchBuffer_;
    reply.assign(1, request.raw[0]);
    std::uint8_t entry[8] = {};
    for (std::uint32_t index = start; index < logCodeCount_; ++index) {
        const std::uint64_t at = std::uint64_t(base) + std::uint64_t(index) * width;
        if (at > 0xFFFFFFFFull)
            return false;
        readMemory(std::uint32_t(at), 0, entry, width);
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
        readMemory(range.address, range.page, reply.data() + here, range.size);
    }
    deviceWrite(reply);
    noteGoodReply();
    return true;
}

// ---------------------------------------------------------------------------
// Block transfers
// ---------------------------------------------------------------------------

void EcuSimulation::receiveCalibration()
{
    const auto refuse = [this] {
        errorReply();
        setState(kIdle);
    };
    std::uint32_t count = 0;
    if (regions_.empty() || !readUploadCount(*this, count)) {
        refuse();
        return;
    }
    const CalibrationWalk walk(regions_);
    const std::uint32_t blockSize = blockSizeFor(header_, kReceiveCalibration);
    if (blockSize == 0 || count != blockCountOf(walk.total(), blockSize)) {
        refuse();
        return;
    }
    deviceWrite(rxBuffer_);
    noteGoodReply();
    if (!waitForGo(*this, false)) {
        setState(kIdle);
        return;
    }
    std::uint64_t position = 0;
    std::vector<std::uint8_t>& block = blockBuffer_;
    while (transferGoesOn(*this)) {
        checkBaudTimeout();
        block.clear();
        if (!deviceRead(block, 1) || block.empty())
            continue;
        if (!readExactly(*this, block, blockSize)) {
            devicePurge(kPurgeMs);
            if (block[0] == kEndX || block[0] == kEndZ) {
                deviceWriteByte(block[0]);
                break;
            }
            deviceWriteByte(kFailed);
            continue;
        }
        if (checkByte(header_, block.data(), blockSize) != block[blockSize]) {
            deviceWriteByte(kFailed);
            continue;
        }
        const std::uint64_t n = std::min<std::uint64_t>(blockSize, walk.total() - position);
        walk.forEach(position, n, [&](std::uint32_t address, std::uint64_t offset, std::uint64_t length) {
            writeMemory(address, 0, block.data() + offset, std::uint32_t(length));
        });
        position += blockSize;
        if (position < walk.total()) {
            deviceWriteByte(kGo);
        } else {
            deviceWriteByte(kEndZ);
            break;
        }
    }
    setState(kIdle);
}

void EcuSimulation::receiveFirmware()
{
    const auto refuse = [this] {
        errorReply();
        setState(kIdle);
    };
    std::uint32_t count = 0;
    const std::uint32_t blockSize = blockSizeFor(header_, kReceiveFirmware);
    if (!readUploadCount(*this, count) || blockSize == 0) {
        refuse();
        return;
    }
    const std::uint64_t total = std::uint64_t(count) * blockSize;
    if (total > kMaxFirmwareBytes) {
        refuse();
        return;
    }
    if (ispEnableCode_.isPresent() &&
        std::uint8_t(readChannelInt(ispEnableCode_)) != kIspEnableValue) {
        refuse();
        return;
    }
    firmwareBuffer_.assign(std::size_t(total), 0);
    deviceWrite(rxBuffer_);
    noteGoodReply();
    if (externalPort_)
        externalPort_->setTimeout(kFirmwarePortTimeoutMs);
    if (!waitForGo(*this, true)) {
        setState(kIdle);
        return;
    }
    std::uint32_t index = 0;
    std::vector<std::uint8_t>& block = blockBuffer_;
    while (transferGoesOn(*this) && index < count) {
        checkBaudTimeout();
        block.clear();
        if (!readExactly(*this, block, std::size_t(blockSize) + 1)) {
            devicePurge(kPurgeMs);
            if (block.size() == 1 && (block[0] == kEndX || block[0] == kEndZ)) {
                deviceWriteByte(block[0]);
                break;
            }
            deviceWriteByte(kFailed);
            continue;
        }
        if (checkByte(header_, block.data(), blockSize) != block[blockSize]) {
            deviceWriteByte(kFailed);
            continue;
        }
        std::memcpy(firmwareBuffer_.data() + std::size_t(index) * blockSize, block.data(),
                    blockSize);
        ++index;
        if (index < count) {
            deviceWriteByte(kGo);
            continue;
        }
        // The last block: answered before the reload starts.
        deviceWriteByte(kEndZ);
        korr::postSignalToMainThread(ispSignal);
        if (externalPort_)
            clearRunFlag();
        break;
    }
    setState(kIdle);
}

void EcuSimulation::sendCalibration()
{
    if (regions_.empty()) {
        errorReply();
        setState(kIdle);
        return;
    }
    const std::uint32_t blockSize = blockSizeFor(header_, kSendCalibration);
    if (blockSize == 0) {
        errorReply();
        setState(kIdle);
        return;
    }
    const CalibrationWalk walk(regions_);
    runBlockSender(*this, walk.total(), blockSize,
                   [&](std::uint64_t position, std::uint8_t* out, std::size_t n) {
                       std::fill(out, out + n, std::uint8_t(0));
                       walk.forEach(position, n, [&](std::uint32_t address, std::uint64_t offset,
                                                     std::uint64_t length) {
                           readMemory(address, 0, out + offset, std::uint32_t(length));
                       });
                   });
}

void EcuSimulation::sendRawLog()
{
    const korr::String setupPath = path(kPathRawSetup);
    const korr::String logPath = path(kPathRawLog);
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
        if (runTime_.isPresent())
            code = std::uint16_t((runTime_.address & 0x1FFF) | (runTime_.size > 1 ? 0x2000 : 0));
        for (int i = 0; i < 15; ++i) {
            std::uint8_t* entry = bytes.data() + 26 + 4 * i;
            entry[0] = std::uint8_t(code >> 8);
            entry[1] = std::uint8_t(code);
            entry[2] = 0;
            entry[3] = i < 7 ? 1 : 8;
        }
    }
    sendBuffer(*this, bytes, kSendRawLog);
}

void EcuSimulation::sendBootloader()
{
    sendFile(path(kPathBootloader));
}

void EcuSimulation::sendFirmware()
{
    sendFile(path(kPathFirmware));
}

void EcuSimulation::sendFile(const korr::String& filePath)
{
    // A missing or unreadable file sends no blocks: the host sees an empty
    // transfer and the ECU stays ready for the next request.
    std::vector<std::uint8_t> bytes;
    readWholeFile(filePath, bytes);
    sendBuffer(*this, bytes, state());
}

void EcuSimulation::sendBlocks(const std::vector<std::uint8_t>& bytes)
{
    sendBuffer(*this, bytes, state());
}
