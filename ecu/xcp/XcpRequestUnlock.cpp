#include "ecu/xcp/XcpRequestUnlock.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <algorithm>
#include <array>

namespace vellora {
namespace {

constexpr std::uint8_t kSeedFirstPart = 0x00;
constexpr std::uint8_t kSeedNextPart = 0x01;
// The key buffer the handler fills.
constexpr std::size_t kKeyCapacity = 255;
// The smallest MAX_CTO the standard allows; used when the slave reported
// less (or nothing), so a key part always carries at least one byte.
constexpr unsigned kMinMaxCto = 8;

korr::String unlockResourceText(std::uint8_t resource)
{
    return korr::FormatArgs::unsignedText(resource, 2, 16, '0');
}

} // namespace

XcpRequestUnlock::XcpRequestUnlock(XcpMasterCore& core, std::uint8_t resource)
    : XcpRequest(core, 0), resource_(resource)
{}

std::unique_ptr<XcpRequest> XcpRequestUnlock::create(XcpMasterCore& core, std::uint8_t resource)
{
    return std::make_unique<XcpRequestUnlock>(core, resource);
}

bool XcpRequestUnlock::issue()
{
    if (state_ != State::Idle)
        return false;
    return start();
}

bool XcpRequestUnlock::start()
{
    if (state_ == State::ReadingSeed || state_ == State::SendingKey)
        throw korr::InternalException(L"UNLOCK in progress");
    seed_.clear();
    inProgress_ = resource_;
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot)
        return false;
    count_ = 0;
    const std::uint8_t command[] = {std::uint8_t(xcp::kGetSeed), kSeedFirstPart, inProgress_};
    slot->packet.assign(command, sizeof command);
    state_ = State::ReadingSeed;
    return true;
}

void XcpRequestUnlock::onSlotDone(XcpCommandSlot& slot)
{
    try {
        handleSlot(slot);
    } catch (const korr::Exception& e) {
        state_ = State::Failed;
        core().postEvent(xcpevent::Failure{transactionId(), kExceptionOccurred});
        log(CommsMsgError, e.message());
    } catch (const std::exception& e) {
        state_ = State::Failed;
        core().postEvent(xcpevent::Failure{transactionId(), kExceptionOccurred});
        log(CommsMsgError, korr::String::fromUtf8(e.what()));
    } catch (...) {
        state_ = State::Failed;
        core().postEvent(xcpevent::Failure{transactionId(), kExceptionOccurred});
        log(CommsMsgError, korr::translate("An exception occurred"));
    }
    if (!running())
        return;
    if (state_ == State::Unlocked)
        setCompletion(kSuccess);
    else if (state_ == State::Failed)
        setCompletion(slot.status != 0 && slot.status != XcpCommandSlot::kPending
                          ? slot.status
                          : kOperationFailed);
}

void XcpRequestUnlock::handleSlot(XcpCommandSlot& slot)
{
    if (state_ == State::Idle)
        return;
    if (slot.status != 0) {
        state_ = State::Failed;
        return;
    }
    if (state_ == State::ReadingSeed) {
        const XcpPacket& reply = slot.reply;
        if (reply.size() < 2)
            throw korr::Exception(korr::translate("Invalid seed length from ECU"));
        if (reply[1] == 0) {
            // Not protected.
            state_ = State::Unlocked;
            return;
        }
        appendSeedPart(reply);
        if (count_ < seed_.size()) {
            XcpCommandSlot& next = continuationSlot();
            const std::uint8_t command[] = {std::uint8_t(xcp::kGetSeed), kSeedNextPart,
                                            inProgress_};
            next.packet.assign(command, sizeof command);
            return;
        }
        computeKey();
        if (state_ == State::Failed)
            return;
        count_ = 0;
        state_ = State::SendingKey;
        sendKeyPart();
        return;
    }
    if (state_ == State::SendingKey)
        sendKeyPart();
}

void XcpRequestUnlock::appendSeedPart(const XcpPacket& reply)
{
    const std::size_t remaining = reply[1];
    if (seed_.empty())
        seed_.resize(remaining);
    const std::size_t carried = std::min<std::size_t>(remaining, reply.size() - 2);
    if (seed_.size() < remaining)
        throw korr::Exception(korr::translate("Invalid seed length from ECU"));
    if (seed_.size() - remaining != count_)
        throw korr::Exception(korr::translate("Unexpected seed offset"));
    // A part without seed bytes would ask for the same part again forever.
    if (carried == 0)
        throw korr::Exception(korr::translate("Invalid seed length from ECU"));
    std::copy_n(reply.begin() + 2, carried, seed_.begin() + std::ptrdiff_t(count_));
    count_ += carried;
}

void XcpRequestUnlock::computeKey()
{
    XcpSeedAndKey* handler = core().findSeedAndKeyHandler(inProgress_);
    if (!handler) {
        state_ = State::Failed;
        log(CommsMsgError,
            korr::String(korr::translate("Seed & Key handler for requested resource %0 not found "
                                         "or does not support the resource"))
                .arg(unlockResourceText(inProgress_))
                .str());
        return;
    }
    std::array<std::uint8_t, kKeyCapacity> buffer{};
    std::uint8_t keyLength = kKeyCapacity;
    const std::int32_t status =
        handler->computeKey(inProgress_, static_cast<std::uint8_t>(seed_.size()), seed_.data(),
                            &keyLength, buffer.data());
    if (status != 0) {
        state_ = State::Failed;
        log(CommsMsgError,
            korr::String(korr::translate(
                             "Seed & Key handler failed to generate key for resource %0.  Code %1"))
                .arg(unlockResourceText(inProgress_))
                .arg(int(status))
                .str());
        return;
    }
    key_.assign(buffer.begin(), buffer.begin() + keyLength);
}

void XcpRequestUnlock::sendKeyPart()
{
    if (count_ >= key_.size()) {
        state_ = State::Unlocked;
        return;
    }
    const unsigned maxCto = std::max<unsigned>(core().connectionParameters().maxCto, kMinMaxCto);
    const std::size_t left = key_.size() - count_;
    const std::size_t n = std::min<std::size_t>(left, maxCto - 2);
    XcpCommandSlot& slot = continuationSlot();
    slot.packet.resize(n + 2);
    slot.packet[0] = std::uint8_t(xcp::kUnlock);
    slot.packet[1] = static_cast<std::uint8_t>(left);
    std::copy_n(key_.begin() + std::ptrdiff_t(count_), n, slot.packet.data() + 2);
    count_ += n;
}

XcpCommandSlot& XcpRequestUnlock::continuationSlot()
{
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot)
        throw korr::Exception(korr::translate("XCP Unlock: could not enqueue"));
    return *slot;
}

} // namespace vellora
