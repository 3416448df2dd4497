#include "ecu/xcp/XcpMasterCore.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpErrorMap.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vellora {

namespace {

// The code of an ERR packet; one without its code byte counts as
// ERR_GENERIC.
XcpError errorOf(const XcpPacket& packet)
{
    return packet.size() >= 2 ? XcpError(packet[1]) : XcpError::Generic;
}

// How long a receive may wait while nothing awaits a reply: short while
// connected, so that the idle work keeps its pace; longer otherwise.
constexpr std::uint32_t kIdleWaitConnectedMs = 10;
constexpr std::uint32_t kIdleWaitMs = 100;
constexpr std::uint32_t kOpenRetryMs = 100;
constexpr std::uint32_t kSynchSettleMs = 10;

class XcpSystemClock final : public XcpClock
{
public:
    std::uint32_t milliseconds() override
    {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    std::uint64_t microseconds() override
    {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void sleepMs(std::uint32_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool sleepMsUnlessWoken(std::uint32_t ms, XcpWake& wake) override
    {
        return wake.waitFor(std::chrono::milliseconds(ms));
    }
    void sleepUntilUs(std::uint64_t us) override
    {
        using Steady = std::chrono::steady_clock;
        std::this_thread::sleep_until(Steady::time_point(
            std::chrono::duration_cast<Steady::duration>(std::chrono::microseconds(us))));
    }
};

void removeFrom(std::deque<XcpCommandSlot*>& list, XcpCommandSlot* slot)
{
    const auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end())
        list.erase(it);
}

} // namespace

void XcpWake::set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
    }
    cv_.notify_all();
}

bool XcpWake::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool was = pending_;
    pending_ = false;
    return was;
}

bool XcpWake::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, timeout, [this] { return pending_; });
    const bool was = pending_;
    pending_ = false;
    return was;
}

bool XcpClock::sleepMsUnlessWoken(std::uint32_t ms, XcpWake& wake)
{
    if (wake.take())
        return true;
    sleepMs(ms);
    return wake.take();
}

XcpClock& XcpClock::system()
{
    static XcpSystemClock clock;
    return clock;
}

XcpMasterCore::XcpMasterCore(std::unique_ptr<XcpTransport> transport, XcpEventSink* events,
                             XcpClock* clock)
    : transport_(std::move(transport)), events_(events),
      clock_(clock ? clock : &XcpClock::system()), settings_(std::make_unique<XcpSettings>()),
      pool_(kSlotCount)
{
    for (XcpCommandSlot& slot : pool_)
        free_.push_back(&slot);
}

XcpMasterCore::~XcpMasterCore()
{
    // Requests detach from the slots and the MTA as they go: before the
    // pool.
    requests_.clear();
    statusMonitor_.reset();
    writeQueue_.reset();
    dataListener_.reset();
}

// --- request list ---

void XcpMasterCore::addRequest(std::unique_ptr<XcpRequest> request)
{
    if (request)
        requests_.push_back(std::move(request));
}

void XcpMasterCore::addRequestFirst(std::unique_ptr<XcpRequest> request)
{
    if (request)
        requests_.push_front(std::move(request));
}

void XcpMasterCore::cancelRequest(XcpTransactionId id)
{
    for (auto& request : requests_) {
        if (request->transactionId() == id) {
            request->cancel();
            return;
        }
    }
}

void XcpMasterCore::setStatusMonitor(std::unique_ptr<XcpRequest> monitor)
{
    statusMonitor_ = std::move(monitor);
}

void XcpMasterCore::setWriteQueue(std::unique_ptr<XcpWriteQueueBase> queue)
{
    writeQueue_ = std::move(queue);
}

void XcpMasterCore::setDataListener(std::unique_ptr<XcpDataListenerBase> listener)
{
    dataListener_ = std::move(listener);
    if (dataListener_)
        dataListener_->setBasePeriod(measurementRate_);
}

// --- commands ---

void XcpMasterCore::apply(XcpCommand&& command)
{
    switch (command.kind()) {
    case 1:
        if (!writeQueue_)
            throw korr::Exception("Write queue not assigned");
        writeQueue_->add(std::move(std::get<1>(command.value)));
        break;
    case 2:
        addRequest(std::move(std::get<2>(command.value)));
        break;
    case 3:
        cancelRequest(std::get<3>(command.value).id);
        break;
    case 4:
        if (dataListener_)
            dataListener_->setRanges(std::move(std::get<4>(command.value).ranges));
        break;
    case 5:
        setSettings(std::move(std::get<5>(command.value)));
        break;
    case 6:
        setMeasurementRate(std::get<6>(command.value).rate);
        break;
    default:
        break;
    }
}

void XcpMasterCore::setSettings(std::unique_ptr<XcpSettings> settings)
{
    if (!settings)
        return;
    settings_ = std::move(settings);
    transport_->configure(*settings_);
    seedAndKey_.clear();
    seedAndKeyLoaded_ = false;
}

void XcpMasterCore::setMeasurementRate(double rate)
{
    measurementRate_ = rate;
    if (dataListener_)
        dataListener_->setBasePeriod(rate);
}

// --- slots ---

XcpCommandSlot* XcpMasterCore::allocateSlot(XcpRequest* request)
{
    if (free_.empty())
        return nullptr;
    XcpCommandSlot* slot = free_.front();
    free_.pop_front();
    slot->reset();
    slot->owner = request;
    slot->timeoutMs = settings_->commandTimeoutMs();
    slot->inList = XcpCommandSlot::List::ToSend;
    toSend_.push_back(slot);
    return slot;
}

void XcpMasterCore::releaseSlot(XcpCommandSlot& slot)
{
    if (slot.inList == XcpCommandSlot::List::ToSend)
        removeFrom(toSend_, &slot);
    else if (slot.inList == XcpCommandSlot::List::Awaiting)
        removeFrom(awaiting_, &slot);
    else
        return;
    slot.inList = XcpCommandSlot::List::Free;
    slot.owner = nullptr;
    free_.push_back(&slot);
}

void XcpMasterCore::releaseSlotsOf(XcpRequest& request)
{
    for (XcpCommandSlot& slot : pool_) {
        if (slot.owner != &request)
            continue;
        if (slot.inList == XcpCommandSlot::List::ToSend)
            releaseSlot(slot);
        slot.owner = nullptr;
    }
}

bool XcpMasterCore::idle() const
{
    return toSend_.empty() && awaiting_.empty();
}

void XcpMasterCore::wake()
{
    wake_.set();
    transport_->wake();
}

// --- link ---

void XcpMasterCore::setLinkState(XcpLinkState state)
{
    if (state == linkState_)
        return;
    linkState_ = state;
    if (state != XcpLinkState::Connected)
        forgetMta();
    if (state == XcpLinkState::Connected)
        wasConnected_ = true;
    postEvent(xcpevent::ConnectionState{linkState_, errorLevel_ != 0});
}

void XcpMasterCore::resetLink()
{
    forgetMta();
    failPendingOperations();
    parameters_ = XcpConnectionParameters{};
}

void XcpMasterCore::applyConnectionParameters(const XcpConnectionParameters& parameters)
{
    parameters_ = parameters;
    forgetMta();
    const unsigned granularity = parameters.addressGranularity();
    std::uint16_t kind = XcpTransport::kFrameKindXcp;
    if (granularity == 1)
        kind = 13;
    else if (granularity == 2)
        kind = 14;
    else if (granularity == 4)
        kind = 15;
    if (kind != XcpTransport::kFrameKindXcp && parameters.motorola())
        kind = static_cast<std::uint16_t>(kind + 3);
    transport_->setFrameKind(kind);
    interleaved_ = false;
}

bool XcpMasterCore::claimMta(XcpRequest& request)
{
    if (mtaOwner_ && mtaOwner_ != &request)
        return false;
    mtaOwner_ = &request;
    return true;
}

void XcpMasterCore::releaseMta(XcpRequest& request)
{
    if (mtaOwner_ != &request)
        throw korr::Exception("Unlock MTA: Invalid request");
    mtaOwner_ = nullptr;
}

XcpAddressRange XcpMasterCore::translateAddress(XcpAddressRange range) const
{
    return settings_->translate(range);
}

bool XcpMasterCore::slaveBlockModeUsable() const
{
    return (parameters_.commModeBasic & XcpConnectionParameters::kSlaveBlockMode) != 0 &&
           !interleaved_ && transport_->blockModeAllowed();
}

std::uint32_t XcpMasterCore::ecuValue32(const std::uint8_t* bytes) const
{
    if (parameters_.motorola())
        return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
               (std::uint32_t(bytes[2]) << 8) | bytes[3];
    return (std::uint32_t(bytes[3]) << 24) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[1]) << 8) | bytes[0];
}

std::uint16_t XcpMasterCore::ecuValue16(const std::uint8_t* bytes) const
{
    if (parameters_.motorola())
        return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
    return static_cast<std::uint16_t>((bytes[1] << 8) | bytes[0]);
}

void XcpMasterCore::queueUnlock(std::uint8_t resources)
{
    if (unlockFactory_)
        addRequestFirst(unlockFactory_(*this, resources));
}

XcpSeedAndKey* XcpMasterCore::findSeedAndKeyHandler(std::uint8_t resource)
{
    if (!seedAndKeyLoaded_) {
        seedAndKeyLoaded_ = true;
        if (settings_->seedAndKeyProvider)
            seedAndKey_ = settings_->seedAndKeyProvider();
    }
    for (const auto& handler : seedAndKey_) {
        if (!handler || !handler->isLoaded())
            continue;
        std::uint8_t privileges = 0;
        if (handler->getAvailablePrivileges(&privileges) == 0 && (privileges & resource) != 0)
            return handler.get();
    }
    return nullptr;
}

void XcpMasterCore::postEvent(XcpEvent event)
{
    if (trace_)
        trace_->onEvent(event);
    if (events_)
        events_->postEvent(std::move(event));
}

void XcpMasterCore::addEpk(const std::string& epk)
{
    identity_.setString("EPK", epk);
    postEvent(xcpevent::Identity{identity_});
}

// --- the engine ---

void XcpMasterCore::step()
{
    if (!transport_->isOpen()) {
        if (wasOpen_) {
            stepWhileDown();
            return;
        }
        if (transport_->open() != 0)
            clock_->sleepMsUnlessWoken(kOpenRetryMs, wake_);
        else
            transport_->flush();
        forgetMta();
        return;
    }
    wasOpen_ = true;
    schedule();
    sendBurst();
    receive();
    scanTimeouts();
    reportLevel();
}

void XcpMasterCore::stepWhileDown()
{
    const std::uint32_t now = clock_->milliseconds();
    if (!linkDown_) {
        // The connection went with the transport: whatever comes back is a
        // new one, and the slave wants a new CONNECT.
        linkDown_ = true;
        forgetMta();
        setLinkState(XcpLinkState::Disconnected);
        lastOpenMs_ = now - kOpenRetryMs; // tried at once
    }
    if (now - lastOpenMs_ >= kOpenRetryMs) {
        lastOpenMs_ = now;
        if (transport_->open() == 0) {
            linkDown_ = false;
            transport_->flush();
            return;
        }
    }
    // Meanwhile the requests go on as on a wire without a slave: what they
    // send is lost and times out at its time-out, so each ends with its
    // error instead of waiting for ever.
    schedule();
    loseSends();
    const bool timedOut = scanTimeouts();
    reportLevel();
    // After a time-out the requests go on at once (their retries).
    std::uint32_t waitMs = kOpenRetryMs;
    if (timedOut || !toSend_.empty()) {
        waitMs = 0;
    } else if (!awaiting_.empty()) {
        const XcpCommandSlot* slot = awaiting_.front();
        const std::uint32_t waited = clock_->milliseconds() - slot->sendTimeMs;
        waitMs = waited > slot->timeoutMs ? 0 : std::min(slot->timeoutMs - waited + 1, waitMs);
    }
    // A posted command (or a stop) ends the wait: what it brings fails at
    // once, not after the reopen interval.
    if (waitMs > 0)
        clock_->sleepMsUnlessWoken(waitMs, wake_);
}

void XcpMasterCore::loseSends()
{
    while (awaiting_.empty() && !toSend_.empty()) {
        XcpCommandSlot* slot = toSend_.front();
        toSend_.pop_front();
        awaiting_.push_back(slot);
        slot->inList = XcpCommandSlot::List::Awaiting;
        slot->sendTimeMs = clock_->milliseconds();
        followMtaOnSend(*slot);
        if (slot->expectsNoReply)
            releaseSlot(*slot);
        else if (slot->repliesRemaining == 0)
            dispatch(*slot);
    }
}

bool XcpMasterCore::headIsExclusive() const
{
    return !requests_.empty() && requests_.front()->running() && requests_.front()->exclusive();
}

void XcpMasterCore::finalise(std::list<std::unique_ptr<XcpRequest>>::iterator it)
{
    XcpRequest& request = **it;
    releaseSlotsOf(request);
    XcpCompletion completion;
    request.takeCompletion(completion);
    postEvent(
        xcpevent::Completion{request.transactionId(), request.completion(), std::move(completion)});
}

void XcpMasterCore::schedule()
{
    XcpRequest* served = nullptr;
    for (auto it = requests_.begin(); it != requests_.end();) {
        XcpRequest& request = **it;
        if (!request.running()) {
            finalise(it);
            it = requests_.erase(it);
            continue;
        }
        if (!served) {
            if (!awaiting_.empty() && request.exclusive() && awaiting_.front()->owner != &request)
                return; // the exclusive request waits for the other's reply
            if (!request.served() && request.needsConnection() && linkKnownDown()) {
                // What it would send cannot reach a session before a new
                // CONNECT: it fails now, not after a time-out.
                request.setCompletion(kNotConnected);
                finalise(it);
                it = requests_.erase(it);
                continue;
            }
            request.markServed();
            served = &request;
            request.issue();
        }
        ++it;
    }
    if (!headIsExclusive() && linkState_ == XcpLinkState::Connected && !(served && served->quiet()))
        runIdleWork();
}

void XcpMasterCore::runIdleWork()
{
    XcpRequest* const work[] = {statusMonitor_.get(), writeQueue_.get(), dataListener_.get()};
    for (XcpRequest* request : work) {
        if (request && toSend_.empty() && !mtaOwner_)
            request->issue();
    }
}

void XcpMasterCore::sendBurst()
{
    if (!awaiting_.empty() || toSend_.empty())
        return;
    const std::uint32_t start = clock_->milliseconds();
    for (;;) {
        const std::uint64_t t0 = clock_->microseconds();
        XcpCommandSlot* slot = toSend_.front();
        toSend_.pop_front();
        awaiting_.push_back(slot);
        slot->inList = XcpCommandSlot::List::Awaiting;
        slot->sendTimeMs = clock_->milliseconds();
        transport_->setFrameKind(slot->expectsNoReply ? 0 : XcpTransport::kFrameKindXcp);
        followMtaOnSend(*slot);
        slot->status = transport_->send(*slot);
        const std::uint8_t gap = std::min(slot->gap, XcpCommandSlot::kMaxGap);
        if (slot->expectsNoReply && slot->status == 0) {
            releaseSlot(*slot);
        } else if (slot->status != 0 || slot->repliesRemaining == 0) {
            // A failed send gets no reply: the slot completes now.
            slot->repliesRemaining = 0;
            dispatch(*slot);
        }
        if (!awaiting_.empty() || toSend_.empty() || clock_->milliseconds() - start > kBurstMs)
            break;
        if (gap > 0)
            clock_->sleepUntilUs(t0 + std::uint64_t(gap) * 100);
    }
}

bool XcpMasterCore::expectsReplyPending() const
{
    const auto expects = [](const XcpCommandSlot* slot) { return !slot->expectsNoReply; };
    return std::any_of(awaiting_.begin(), awaiting_.end(), expects) ||
           std::any_of(toSend_.begin(), toSend_.end(), expects);
}

void XcpMasterCore::receive()
{
    if (headIsExclusive() && !expectsReplyPending()) {
        receiveDirect(*requests_.front());
        return;
    }
    record_.packet.clear();
    record_.replyTimeUs = 0;
    record_.directDelivery = false;
    record_.doNotWait = awaiting_.empty() && !toSend_.empty();
    record_.replyAwaited = !awaiting_.empty();
    if (!awaiting_.empty()) {
        // Wake in time for the awaited command's time-out.
        const XcpCommandSlot* slot = awaiting_.front();
        const std::uint32_t waited = clock_->milliseconds() - slot->sendTimeMs;
        record_.waitMs =
            waited >= slot->timeoutMs ? 0 : std::min(slot->timeoutMs - waited + 1, kIdleWaitMs);
    } else {
        record_.waitMs = linkState_ == XcpLinkState::Connected ? kIdleWaitConnectedMs : kIdleWaitMs;
    }
    const EcuError status = transport_->receive(record_);
    if (record_.packet.empty())
        return; // nothing arrived, or an empty packet: dropped
    received_.assign(record_.packet);
    const std::uint64_t replyTime =
        record_.replyTimeUs ? record_.replyTimeUs : clock_->microseconds();
    handleReply(received_, replyTime, status);
}

void XcpMasterCore::receiveDirect(XcpRequest& request)
{
    // What an exclusive request exchanges past the slots is not followed.
    forgetMta();
    record_.packet.clear();
    record_.replyTimeUs = 0;
    record_.directDelivery = true;
    record_.canId = 0;
    record_.doNotWait = false;
    record_.replyAwaited = false;
    record_.waitMs = kIdleWaitConnectedMs;
    const EcuError status = transport_->receive(record_);
    record_.directDelivery = false;
    if (record_.packet.empty())
        return;
    XcpCommandSlot& slot = directSlot_;
    slot.reset();
    slot.owner = &request;
    slot.status = status;
    slot.reply.assign(record_.packet);
    slot.replyTimeUs = record_.replyTimeUs ? record_.replyTimeUs : clock_->microseconds();
    slot.repliesRemaining = 0;
    // A CAN frame keeps the identifier it came with (raw frames of an
    // external flash tool).
    if (transport_->kind() == XcpTransport::Kind::Can)
        slot.canId = record_.canId;
    request.onSlotDone(slot);
    slot.owner = nullptr;
}

void XcpMasterCore::handleReply(const XcpPacket& packet, std::uint64_t replyTimeUs, EcuError)
{
    const std::uint8_t pid = packet[0];
    const bool isErr = pid == xcp::kPidErr;
    const XcpError errCode = isErr ? errorOf(packet) : XcpError::CmdSynch;
    const bool isSynchErr = isErr && errCode == XcpError::CmdSynch;
    if (isSynchErr) {
        transport_->flush();
        clock_->sleepMs(kSynchSettleMs);
    }
    if (isErr && !isSynchErr)
        raiseLevel();
    else if (!isErr)
        lowerLevel();

    if (awaiting_.empty())
        return; // a reply to nothing
    if (awaiting_.size() > 1 && !interleaved_)
        throw korr::InternalException("Interleaved commands not supported.");
    XcpCommandSlot& slot = *awaiting_.front();
    slot.replyTimeUs = replyTimeUs;
    if (pid == xcp::kPidEv) {
        if (packet.size() >= 2 && packet[1] == xcp::kEvCmdPending)
            slot.sendTimeMs = clock_->milliseconds();
        return;
    }
    if (isSynchErr) {
        if (!slot.packet.empty() && slot.packet.cmd() == xcp::kSynch) {
            slot.status = 0;
            slot.repliesRemaining = 0;
            slot.reply = packet;
            dispatch(slot);
        }
        return;
    }
    if (pid != xcp::kPidRes && !isErr)
        return;
    if (isErr) {
        slot.errorCode = errCode;
        const EcuError code = ecuErrorOfXcpError(errCode);
        postEvent(xcpevent::Failure{slot.owner ? slot.owner->transactionId() : 0, code});
        slot.status = code;
    } else {
        slot.status = 0;
    }
    slot.reply = packet;
    slot.sendTimeMs = clock_->milliseconds();
    if (slot.repliesRemaining > 0)
        --slot.repliesRemaining;
    dispatch(slot);
}

void XcpMasterCore::raiseLevel()
{
    if (errorLevel_ < 2)
        ++errorLevel_;
}

void XcpMasterCore::lowerLevel()
{
    if (errorLevel_ > 0)
        --errorLevel_;
}

void XcpMasterCore::followMtaOnSend(const XcpCommandSlot& slot)
{
    if (slot.packet.empty() || slot.expectsNoReply) {
        forgetMta();
        return;
    }
    switch (slot.packet.cmd()) {
    case xcp::kGetStatus:
    case xcp::kUpload:
    case xcp::kSetMta:
    case xcp::kShortUpload:
        break; // followed when answered
    default:
        forgetMta();
        break;
    }
}

void XcpMasterCore::followMtaOnCompletion(const XcpCommandSlot& slot)
{
    if (slot.packet.empty())
        return;
    if (slot.status != 0) {
        // Whether the slave moved the MTA before it refused, or got the
        // command at all, is not known.
        forgetMta();
        return;
    }
    const XcpPacket& p = slot.packet;
    const std::uint32_t ag = parameters_.addressGranularity();
    switch (p.cmd()) {
    case xcp::kSetMta:
        mtaKnown_ = p.size() >= 8;
        if (mtaKnown_) {
            mtaExtension_ = p[3];
            mtaAddress_ = ecuValue32(p.data() + 4);
        }
        break;
    case xcp::kShortUpload:
        mtaKnown_ = p.size() >= 8;
        if (mtaKnown_) {
            mtaExtension_ = p[3];
            mtaAddress_ = ecuValue32(p.data() + 4) + std::uint32_t(p[1]) * ag;
        }
        break;
    case xcp::kUpload:
        if (p.size() < 2)
            forgetMta();
        else
            mtaAddress_ += std::uint32_t(p[1]) * ag;
        break;
    default:
        break;
    }
}

void XcpMasterCore::dispatch(XcpCommandSlot& slot)
{
    // Before the owner sees the slot: it may queue the next command at once.
    if (slot.repliesRemaining == 0 || slot.status != 0)
        followMtaOnCompletion(slot);
    if (statusMonitor_)
        statusMonitor_->onSlotDone(slot);
    if (slot.errorCode == XcpError::CmdUnknown && !slot.packet.empty())
        markCommandUnsupported(slot.packet.cmd());
    if (slot.owner && slot.owner != statusMonitor_.get())
        slot.owner->onSlotDone(slot);
    if (slot.resend) {
        slot.resend = false;
        if (slot.inList == XcpCommandSlot::List::Awaiting)
            removeFrom(awaiting_, &slot);
        else if (slot.inList == XcpCommandSlot::List::ToSend)
            removeFrom(toSend_, &slot);
        slot.inList = XcpCommandSlot::List::ToSend;
        toSend_.push_front(&slot);
        ++slot.sendCount;
        slot.status = XcpCommandSlot::kPending;
        slot.reply.clear();
        slot.repliesRemaining = slot.repliesPerSend;
        return;
    }
    if (slot.repliesRemaining == 0 && slot.inList == XcpCommandSlot::List::Awaiting)
        releaseSlot(slot);
}

void XcpMasterCore::failPendingOperations(EcuError status)
{
    while (!toSend_.empty()) {
        XcpCommandSlot* slot = toSend_.front();
        toSend_.pop_front();
        slot->inList = XcpCommandSlot::List::Awaiting;
        awaiting_.push_back(slot);
    }
    while (!awaiting_.empty()) {
        XcpCommandSlot* slot = awaiting_.front();
        slot->status = status;
        slot->repliesRemaining = 0;
        dispatch(*slot);
        if (slot->inList != XcpCommandSlot::List::Free)
            throw korr::InternalException(
                "XCP failPendingOperations: an item did not get removed from the pending queue");
    }
}

bool XcpMasterCore::scanTimeouts()
{
    const std::uint32_t now = clock_->milliseconds();
    XcpCommandSlot* expired = nullptr;
    for (XcpCommandSlot* slot : awaiting_) {
        if (slot->expectsNoReply)
            break;
        if (now - slot->sendTimeMs > slot->timeoutMs) {
            expired = slot;
            break;
        }
    }
    if (!expired)
        return false;
    // Neither the command nor the SYNCH after it got an answer: the slave is
    // gone. On a link that is down a SYNCH would be lost as well, and once the
    // session has ended (a transport open again after it closed reaches a
    // slave that waits for a new CONNECT) there is nothing to resynchronise.
    const bool synchUnanswered =
        !expired->owner && !expired->packet.empty() && expired->packet.cmd() == xcp::kSynch;
    const bool linkDown =
        !transport_->isOpen() || (wasConnected_ && linkState_ == XcpLinkState::Disconnected);
    expired->repliesRemaining = 0;
    expired->status = kTimedOut;
    postEvent(xcpevent::Failure{expired->owner ? expired->owner->transactionId() : 0, kTimedOut});
    raiseLevel();
    dispatch(*expired);
    if (synchUnanswered || linkDown) {
        // What waits fails as timed out and no SYNCH goes out; the link is
        // down until a new CONNECT.
        failPendingOperations(kTimedOut);
        if (synchUnanswered)
            setLinkState(XcpLinkState::Disconnected);
        return true;
    }
    failPendingOperations();

    if (free_.empty()) {
        pool_.emplace_back();
        free_.push_back(&pool_.back());
    }
    XcpCommandSlot* synch = free_.front();
    free_.pop_front();
    synch->reset();
    synch->packet = XcpPacket(xcp::kSynch);
    synch->timeoutMs = settings_->commandTimeoutMs();
    synch->inList = XcpCommandSlot::List::ToSend;
    toSend_.push_front(synch);
    return true;
}

void XcpMasterCore::reportLevel()
{
    const bool degraded = errorLevel_ != 0;
    if (degraded != degradedReported_) {
        degradedReported_ = degraded;
        postEvent(xcpevent::ConnectionState{linkState_, degraded});
    }
}

void XcpMasterCore::shutdown()
{
    if (!transport_->isOpen())
        return;
    if (linkState_ != XcpLinkState::Disconnected) {
        setLinkState(XcpLinkState::Disconnecting);
        disconnectExchange();
        setLinkState(XcpLinkState::Disconnected);
    }
    transport_->close();
}

void XcpMasterCore::disconnectExchange()
{
    XcpCommandSlot slot;
    slot.packet = XcpPacket(xcp::kDisconnect);
    const std::uint32_t start = clock_->milliseconds();
    std::uint32_t limit = kDisconnectWaitMs;
    for (;;) {
        transport_->setFrameKind(XcpTransport::kFrameKindXcp);
        transport_->send(slot);
        record_.packet.clear();
        record_.replyTimeUs = 0;
        record_.directDelivery = false;
        record_.doNotWait = false;
        record_.replyAwaited = false;
        const std::uint32_t elapsedBefore = clock_->milliseconds() - start;
        record_.waitMs = elapsedBefore >= limit ? 0 : std::min(limit - elapsedBefore, kIdleWaitMs);
        transport_->receive(record_);
        const std::uint32_t elapsed = clock_->milliseconds() - start;
        if (!record_.packet.empty()) {
            const std::uint8_t pid = record_.packet[0];
            if (pid == xcp::kPidRes)
                return;
            if (pid == xcp::kPidErr) {
                const XcpError code = errorOf(record_.packet);
                if (code != XcpError::CmdBusy) {
                    postEvent(xcpevent::Failure{0, ecuErrorOfXcpError(code)});
                    return;
                }
                limit = std::min(elapsed + kDisconnectWaitMs, kDisconnectWaitMaxMs);
            }
        }
        if (elapsed >= limit)
            return;
        clock_->sleepMs(10);
        if (clock_->milliseconds() - start >= limit)
            return;
    }
}

} // namespace vellora
