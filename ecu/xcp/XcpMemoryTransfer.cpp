#include "ecu/xcp/XcpMemoryTransfer.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpPacketBuilder.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace memxfer {

constexpr std::uint8_t kShortDownload = 0xED;
// Elements one UPLOAD may ask for (its count is one byte).
constexpr std::uint32_t kMaxElements = 255;

std::uint16_t commandOf(const XcpCommandSlot& slot)
{
    return slot.packet.empty() ? 0 : slot.packet.cmd();
}

std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b)
{
    return std::uint32_t((std::uint64_t(a) + b - 1) / b);
}

void fillSetMta(XcpCommandSlot& slot, const XcpAddressRange& range, std::uint8_t commModeBasic)
{
    const auto bytes = buildSetMta(range.extension, range.address, commModeBasic);
    slot.packet.assign(bytes.data(), bytes.size());
}

// AG 1, 2, 4 and a MAX_CTO of at least 8 (CONNECT refuses less).
bool usableParameters(const XcpConnectionParameters& p)
{
    const unsigned ag = p.addressGranularity();
    return p.maxCto >= 8 && ag <= 4;
}

} // namespace memxfer

XcpMemoryTransfer::~XcpMemoryTransfer()
{
    holder_.release();
}

std::uint32_t XcpMemoryTransfer::uploadBytesPerCommand(const XcpMasterCore& core)
{
    const XcpConnectionParameters& p = core.connectionParameters();
    if (!memxfer::usableParameters(p))
        return 0;
    const unsigned ag = p.addressGranularity();
    if (core.slaveBlockModeUsable())
        return memxfer::kMaxElements * ag;
    return (p.maxCto / ag - 1) * ag;
}

std::uint32_t XcpMemoryTransfer::downloadBytesPerCommand(const XcpMasterCore& core)
{
    const XcpConnectionParameters& p = core.connectionParameters();
    if (!memxfer::usableParameters(p))
        return 0;
    const unsigned ag = p.addressGranularity();
    // The data follows the count, or two reserved bytes more with AG 4 so
    // that it starts on an element.
    const unsigned header = ag == 4 ? 4 : 2;
    return ag * ((p.maxCto - header) / ag);
}

bool XcpMemoryTransfer::takeParameters(const XcpMasterCore& core)
{
    const XcpConnectionParameters& p = core.connectionParameters();
    if (!memxfer::usableParameters(p))
        return false;
    granularity_ = std::uint8_t(p.addressGranularity());
    uploadUnit_ = p.maxCto / granularity_ - 1;
    downloadBytes_ = downloadBytesPerCommand(core);
    shortDownloadLimit_ = p.maxCto < 9 ? 0 : granularity_ * ((p.maxCto - 8u) / granularity_);
    commModeBasic_ = p.commModeBasic;
    blockMode_ = core.slaveBlockModeUsable();
    return true;
}

void XcpMemoryTransfer::reset()
{
    if (outstanding_ != 0)
        throw korr::InternalException("Upload in progress");
    offset_ = 0;
    state_ = kIdle;
    failure_ = 0;
    failureErrorCode_ = XcpError::Generic;
}

void XcpMemoryTransfer::abandon()
{
    outstanding_ = 0;
    holder_.release();
    reset();
}

bool XcpMemoryTransfer::startUpload(const XcpAddressRange& range, XcpRequest& request)
{
    XcpMasterCore& core = request.core();
    if (!takeParameters(core))
        return false;
    if (!XcpLockMTA(holder_, request))
        return false;
    reset();
    const XcpAddressRange target = core.translateAddress(range);
    const std::uint32_t unitBytes = uploadUnit_ * granularity_;
    if (range.size > unitBytes && core.mtaStandsAt(target.extension, target.address)) {
        // The upload before ended where this one starts (consecutive
        // chunks): the UPLOADs go on from there without a SET_MTA.
        buffer_.assign(range.size, 0);
        offset_ = 0;
        if (!queueUpload(request)) {
            holder_.release();
            return false;
        }
        state_ = kRunning;
        return true;
    }
    XcpCommandSlot* slot = core.allocateSlot(&request);
    if (!slot) {
        holder_.release();
        return false;
    }
    buffer_.assign(range.size, 0);
    if (range.size <= unitBytes) {
        const std::uint32_t bytes = std::max<std::uint32_t>(range.size, granularity_);
        slot->packet = XcpPacket(xcp::kShortUpload);
        slot->packet.resize(8);
        XcpPacketBuilder builder(slot->packet, commModeBasic_);
        builder.putByte(std::uint8_t(memxfer::ceilDiv(bytes, granularity_)));
        builder.putByte(0);
        builder.putByte(target.extension);
        builder.putDword(target.address);
        slot->userWord = 0;
        offset_ = bytes;
    } else {
        memxfer::fillSetMta(*slot, target, commModeBasic_);
        offset_ = 0;
    }
    ++outstanding_;
    state_ = kRunning;
    return true;
}

bool XcpMemoryTransfer::uploadFromMta(std::uint32_t length, XcpRequest& request)
{
    if (!takeParameters(request.core()))
        return false;
    const bool held = holder_.request != nullptr;
    if (!held && !XcpLockMTA(holder_, request))
        return false;
    reset();
    buffer_.assign(length, 0);
    if (length == 0 || !queueUpload(request)) {
        if (!held)
            holder_.release();
        return false;
    }
    state_ = kRunning;
    return true;
}

bool XcpMemoryTransfer::queueUpload(XcpRequest& request)
{
    if (offset_ >= buffer_.size())
        return false;
    XcpCommandSlot* slot = request.core().allocateSlot(&request);
    if (!slot)
        return false;
    const std::uint32_t unitBytes = uploadUnit_ * granularity_;
    std::uint32_t n = blockMode_ ? granularity_ * memxfer::kMaxElements : unitBytes;
    n = std::min<std::uint32_t>(n, std::uint32_t(buffer_.size()) - offset_);
    n = std::max<std::uint32_t>(n, granularity_);
    const std::uint32_t elements = memxfer::ceilDiv(n, granularity_);
    slot->packet = XcpPacket(xcp::kUpload);
    slot->packet.push_back(std::uint8_t(elements));
    slot->userWord = offset_;
    const std::uint32_t replies =
        elements * granularity_ > unitBytes ? memxfer::ceilDiv(elements * granularity_, unitBytes) : 1;
    slot->repliesPerSend = std::uint16_t(replies);
    slot->repliesRemaining = std::uint16_t(replies);
    offset_ += n;
    ++outstanding_;
    return true;
}

bool XcpMemoryTransfer::copyReply(XcpCommandSlot& slot)
{
    const std::uint32_t ag = granularity_;
    const XcpPacket& reply = slot.reply;
    if (reply.size() < ag || slot.packet.size() < 2)
        return false;
    // The command's bytes, the bytes its earlier replies brought (a slave
    // block sends several), and what this reply must carry.
    const std::uint32_t commandBytes = std::uint32_t(slot.packet[1]) * ag;
    const std::uint32_t perReply = uploadUnit_ * ag;
    const std::uint32_t repliesSeen = slot.repliesPerSend > slot.repliesRemaining
                                          ? slot.repliesPerSend - slot.repliesRemaining
                                          : 1;
    const std::uint32_t before = (repliesSeen - 1) * perReply;
    const std::uint32_t expected =
        before < commandBytes ? std::min(perReply, commandBytes - before) : 0;
    if (slot.userWord > buffer_.size())
        throw korr::InternalException("Write overrun");
    const std::uint32_t room = std::uint32_t(buffer_.size()) - slot.userWord;
    const std::uint32_t wanted = std::min(expected, room);
    if (reply.size() - ag < wanted)
        return false;
    if (wanted > 0)
        std::memcpy(buffer_.data() + slot.userWord, reply.data() + ag, wanted);
    slot.userWord += wanted;
    return true;
}

void XcpMemoryTransfer::fail(const XcpCommandSlot& slot, EcuError status)
{
    if (failure_ == 0) {
        failure_ = status;
        failureErrorCode_ = slot.errorCode;
    }
}

void XcpMemoryTransfer::finish(bool upload)
{
    holder_.release();
    if (upload)
        state_ = state_ == kUploadRunningFailed ? kUploadFailed : kUploadCompleted;
    else if (state_ == kDownloadRunningHard)
        state_ = kDownloadFailedHard;
    else if (state_ == kDownloadRunningSoft)
        state_ = kDownloadFailedSoft;
    else
        state_ = kDownloadCompleted;
}

bool XcpMemoryTransfer::onUploadSlot(XcpCommandSlot& slot, XcpRequest& request)
{
    if (outstanding_ == 0 || slot.owner != &request)
        return false;
    const std::uint16_t command = memxfer::commandOf(slot);
    if (command != xcp::kSetMta && command != xcp::kUpload && command != xcp::kShortUpload)
        return false;
    bool done = slot.repliesRemaining == 0;
    if (slot.status != 0) {
        fail(slot, slot.status);
        state_ = kUploadRunningFailed;
        done = true;
    } else if (command != xcp::kSetMta && !copyReply(slot)) {
        fail(slot, kShortReply);
        state_ = kUploadRunningFailed;
        done = true;
    }
    if (state_ == kUploadRunningFailed) {
        // Where the slave's MTA stands after a failure is not known: the
        // next attempt sets it again.
        request.core().forgetMta();
    }
    if (!done)
        return true;
    // A failed command expects no further replies.
    slot.repliesRemaining = 0;
    --outstanding_;
    if (state_ == kRunning && command != xcp::kShortUpload && offset_ < buffer_.size() &&
        !queueUpload(request)) {
        fail(slot, kNoSlot);
        state_ = kUploadRunningFailed;
    }
    if (outstanding_ == 0)
        finish(true);
    return true;
}

bool XcpMemoryTransfer::startDownload(const XcpAddressRange& range,
                                      std::vector<std::uint8_t>&& data, XcpRequest& request)
{
    XcpMasterCore& core = request.core();
    if (!takeParameters(core))
        return false;
    if (!XcpLockMTA(holder_, request))
        return false;
    reset();
    if (data.size() != range.size) {
        holder_.release();
        throw korr::InternalException("XcpDownload: ref size vis buffer size mismatch");
    }
    const XcpAddressRange target = core.translateAddress(range);
    XcpCommandSlot* slot = core.allocateSlot(&request);
    if (!slot) {
        holder_.release();
        return false;
    }
    buffer_ = std::move(data);
    if (range.size <= shortDownloadLimit_) {
        const std::uint32_t bytes = std::max<std::uint32_t>(range.size, granularity_);
        const std::uint32_t elements = memxfer::ceilDiv(bytes, granularity_);
        slot->packet = XcpPacket(memxfer::kShortDownload);
        slot->packet.resize(8 + elements * granularity_);
        XcpPacketBuilder builder(slot->packet, commModeBasic_);
        builder.putByte(std::uint8_t(elements));
        builder.putByte(0);
        builder.putByte(target.extension);
        builder.putDword(target.address);
        if (!buffer_.empty())
            std::memcpy(slot->packet.data() + 8, buffer_.data(), buffer_.size());
        slot->userWord = 0;
        offset_ = std::uint32_t(buffer_.size());
    } else {
        memxfer::fillSetMta(*slot, target, commModeBasic_);
        offset_ = 0;
    }
    ++outstanding_;
    state_ = kRunning;
    return true;
}

bool XcpMemoryTransfer::downloadFromMta(std::vector<std::uint8_t>&& data, XcpRequest& request)
{
    XcpMasterCore& core = request.core();
    if (data.empty() || !takeParameters(core) || core.freeSlotCount() == 0)
        return false;
    if (!XcpLockMTA(holder_, request))
        return false;
    reset();
    buffer_ = std::move(data);
    offset_ = 0;
    queueDownload(request);
    state_ = kRunning;
    return true;
}

bool XcpMemoryTransfer::queueDownload(XcpRequest& request)
{
    if (offset_ >= buffer_.size())
        return false;
    XcpCommandSlot* slot = request.core().allocateSlot(&request);
    if (!slot)
        return false;
    std::uint32_t n =
        std::min<std::uint32_t>(downloadBytes_, std::uint32_t(buffer_.size()) - offset_);
    const std::uint32_t elements =
        memxfer::ceilDiv(std::max<std::uint32_t>(n, granularity_), granularity_);
    const std::uint32_t header = granularity_ == 4 ? 4 : 2;
    slot->packet = XcpPacket(xcp::kDownload);
    slot->packet.resize(header + elements * granularity_);
    slot->packet[1] = std::uint8_t(elements);
    std::memcpy(slot->packet.data() + header, buffer_.data() + offset_, n);
    slot->userWord = offset_;
    offset_ += n;
    ++outstanding_;
    return true;
}

bool XcpMemoryTransfer::onDownloadSlot(XcpCommandSlot& slot, XcpRequest& request)
{
    if (outstanding_ == 0 || slot.owner != &request)
        return false;
    const std::uint16_t command = memxfer::commandOf(slot);
    if (command != xcp::kSetMta && command != xcp::kDownload && command != memxfer::kShortDownload)
        return false;
    slot.repliesRemaining = 0;
    --outstanding_;
    if (slot.status != 0) {
        fail(slot, slot.status);
        bool soft = isSoftXcpError(slot.errorCode);
        if (slot.status == ecuerror::kSecured || slot.errorCode == XcpError::AccessLocked) {
            request.core().queueUnlock(xcp::kResourceCalPag);
            // Once after an unlock the same bytes go again; a second refusal
            // means the unlock did not help.
            soft = lockedRefusals_++ == 0;
        }
        if (!soft)
            state_ = kDownloadRunningHard;
        else if (state_ != kDownloadRunningHard)
            state_ = kDownloadRunningSoft;
    } else if (state_ == kRunning && command != memxfer::kShortDownload && offset_ < buffer_.size() &&
               !queueDownload(request)) {
        fail(slot, kNoSlot);
        state_ = kDownloadRunningSoft;
    }
    if (outstanding_ == 0)
        finish(false);
    return true;
}

} // namespace vellora
