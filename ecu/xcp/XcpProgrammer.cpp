#include "ecu/xcp/XcpProgrammer.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace programmer_detail {

// A block's element count is one byte.
constexpr std::uint32_t kMaxBlockElements = 255;
// The T5 time-out of the PROGRAM commands.
constexpr std::size_t kT5 = 4;

std::uint16_t commandOf(const XcpCommandSlot& slot)
{
    return slot.packet.empty() ? 0 : slot.packet.cmd();
}

std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b)
{
    return std::uint32_t((std::uint64_t(a) + b - 1) / b);
}

} // namespace programmer_detail

XcpProgrammer::~XcpProgrammer()
{
    holder_.release();
}

std::uint32_t XcpProgrammer::programBytes(unsigned maxCto, unsigned ag)
{
    if (ag == 0 || ag > 4)
        return 0;
    const unsigned header = ag == 4 ? 4 : 2;
    if (maxCto < header + ag)
        return 0;
    return ag * ((maxCto - header) / ag);
}

std::uint32_t XcpProgrammer::programMaxBytes(unsigned maxCto, unsigned ag)
{
    if (ag == 0 || ag > 4 || maxCto < 2 * ag)
        return 0;
    return ag * (maxCto / ag - 1);
}

void XcpProgrammer::setPgmParameters(bool masterBlockMode, std::uint8_t maxCto, std::uint8_t maxBs,
                                     std::uint8_t minSt)
{
    masterBlockMode_ = masterBlockMode;
    pgmMaxCto_ = maxCto;
    maxBs_ = std::max<std::uint8_t>(maxBs, 1);
    minSt_ = minSt;
}

void XcpProgrammer::reset()
{
    if (outstanding_ != 0)
        throw korr::InternalException("Programming in progress");
    holder_.release();
    buffer_.clear();
    offset_ = 0;
    blockStart_ = 0;
    blockPending_ = false;
    state_ = kIdle;
    failure_ = 0;
    failureErrorCode_ = XcpError::Generic;
}

bool XcpProgrammer::start(const XcpAddressRange& range, std::vector<std::uint8_t>&& data,
                          XcpRequest& request)
{
    if (outstanding_ != 0)
        throw korr::InternalException("Programming in progress");
    if (data.size() != range.size)
        throw korr::InternalException("XcpProgram: ref size vs buffer size mismatch");
    XcpMasterCore& core = request.core();
    const XcpConnectionParameters& parameters = core.connectionParameters();
    granularity_ = std::uint8_t(std::min(parameters.addressGranularity(), 8u));
    maxCto_ = pgmMaxCto_ != 0 ? pgmMaxCto_ : parameters.maxCto;
    timeoutMs_ = core.settings().timeouts[programmer_detail::kT5];
    offset_ = 0;
    blockStart_ = 0;
    blockPending_ = false;
    failure_ = 0;
    failureErrorCode_ = XcpError::Generic;
    if (programBytes(maxCto_, granularity_) == 0) {
        // No room for data in a PROGRAM command on this link.
        buffer_ = std::move(data);
        failure_ = kUnusableLink;
        state_ = kFailedHard;
        return true;
    }
    if (!XcpLockMTA(holder_, request))
        return false;
    XcpCommandSlot* slot = core.allocateSlot(&request);
    if (!slot) {
        holder_.release();
        return false;
    }
    buffer_ = std::move(data);
    const XcpAddressRange target = core.translateAddress(range);
    const auto setMta = buildSetMta(target.extension, target.address, parameters.commModeBasic);
    slot->packet.assign(setMta.data(), setMta.size());
    ++outstanding_;
    state_ = kRunning;
    return true;
}

bool XcpProgrammer::queueProgram(XcpRequest& request, std::uint32_t bytes,
                                 std::uint32_t countElements, std::uint8_t code, bool expectsReply,
                                 std::uint32_t blockIndex)
{
    XcpCommandSlot* slot = request.core().allocateSlot(&request);
    if (!slot)
        return false;
    const std::uint32_t ag = granularity_;
    const std::uint32_t header = code == kProgramMax ? ag : (ag == 4 ? 4 : 2);
    const std::uint32_t elements = programmer_detail::ceilDiv(std::max(bytes, ag), ag);
    slot->packet = XcpPacket(code);
    slot->packet.resize(header + elements * ag);
    if (code != kProgramMax)
        slot->packet[1] = std::uint8_t(countElements);
    const std::uint32_t copied = std::min<std::uint32_t>(bytes, size() - offset_);
    if (copied > 0)
        std::memcpy(slot->packet.data() + header, buffer_.data() + offset_, copied);
    slot->timeoutMs = timeoutMs_;
    if (code != kProgramMax)
        slot->gap = minSt_;
    slot->expectsNoReply = !expectsReply;
    slot->blockIndex = blockIndex;
    slot->userWord = offset_;
    offset_ += copied;
    if (expectsReply)
        ++outstanding_;
    return true;
}

void XcpProgrammer::queueNext(XcpRequest& request)
{
    if (state_ != kRunning || outstanding_ != 0 || blockPending_ || offset_ >= size())
        return;
    XcpMasterCore& core = request.core();
    const std::uint32_t ag = granularity_;
    const std::uint32_t n = size() - offset_;
    const std::uint32_t maxBytes = programMaxBytes(maxCto_, ag);
    const std::uint32_t progBytes = programBytes(maxCto_, ag);
    const bool maxUsable = maxBytes > 0 && core.isCommandSupported(kProgramMax);

    if (n == maxBytes && maxUsable) {
        queueProgram(request, n, 0, kProgramMax, true, 0);
        return;
    }
    if (n < progBytes) {
        queueProgram(request, n, programmer_detail::ceilDiv(n, ag), kProgram, true, 0);
        return;
    }
    if (!masterBlockMode_ || !core.isCommandSupported(kProgramNext)) {
        if (maxUsable && n > maxBytes)
            queueProgram(request, maxBytes, 0, kProgramMax, true, 0);
        else
            queueProgram(request, progBytes, progBytes / ag, kProgram, true, 0);
        return;
    }

    // A master block: as many commands as MAX_BS and the free slots allow.
    const std::uint32_t perCommand = progBytes / ag;
    const std::uint32_t commands =
        std::min<std::uint32_t>(maxBs_, std::uint32_t(core.freeSlotCount()));
    std::uint32_t blockBytes = std::min<std::uint32_t>(perCommand * commands * ag, n);
    const std::uint32_t elements = std::min(programmer_detail::ceilDiv(blockBytes, ag),
                                            programmer_detail::kMaxBlockElements);
    if (elements == 0)
        return;
    blockStart_ = offset_;
    blockPending_ = true;
    std::uint32_t remaining = elements;
    for (std::uint32_t index = 0; remaining > 0; ++index) {
        const std::uint32_t these = std::min(remaining, perCommand);
        const bool last = these == remaining;
        if (!queueProgram(request, these * ag, remaining, index == 0 ? kProgram : kProgramNext,
                          last, index))
            throw korr::InternalException("Unexpected enqueue failure");
        remaining -= these;
    }
}

void XcpProgrammer::pump(XcpRequest& request)
{
    queueNext(request);
}

void XcpProgrammer::fail(const XcpCommandSlot& slot, EcuError status, bool soft)
{
    if (failure_ == 0) {
        failure_ = status;
        failureErrorCode_ = slot.errorCode;
    }
    if (!soft)
        state_ = kRunningHard;
    else if (state_ != kRunningHard)
        state_ = kRunningSoft;
}

void XcpProgrammer::finish()
{
    holder_.release();
    blockPending_ = false;
    if (state_ == kRunningHard)
        state_ = kFailedHard;
    else if (state_ == kRunningSoft)
        state_ = kFailedSoft;
    else
        state_ = kCompleted;
}

bool XcpProgrammer::onSlot(XcpCommandSlot& slot, XcpRequest& request)
{
    if (outstanding_ == 0 || slot.owner != &request)
        return false;
    const std::uint16_t command = programmer_detail::commandOf(slot);
    if (command != xcp::kSetMta && command != kProgram && command != kProgramMax &&
        command != kProgramNext)
        return false;
    slot.repliesRemaining = 0;
    --outstanding_;
    if (slot.status != 0) {
        bool soft = isSoftXcpError(slot.errorCode);
        if (slot.status == ecuerror::kSecured || slot.errorCode == XcpError::AccessLocked) {
            request.core().queueUnlock(xcp::kResourcePgm);
            soft = false;
        }
        fail(slot, slot.status, soft);
    } else if (state_ == kRunning) {
        if (command != xcp::kSetMta && blockPending_ && outstanding_ == 0)
            blockPending_ = false; // the block's bytes are all written
        queueNext(request);
    }
    if (outstanding_ == 0 && (state_ != kRunning || offset_ >= size()))
        finish();
    return true;
}

} // namespace vellora
