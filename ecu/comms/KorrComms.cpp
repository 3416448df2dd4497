#include "ecu/comms/KorrComms.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/comms/CalibrationRequests.h"
#include "ecu/comms/DataListenerHandler.h"
#include "ecu/comms/IdentifyRequest.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/comms/MemoryRequests.h"
#include "ecu/comms/PctlRequest.h"
#include "ecu/comms/WriteCache.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/commsapi/PortOptions.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "platform/clock/Clock.h"

namespace vellora::comms {
namespace {

using EngineClock = std::chrono::steady_clock;

} // namespace

// ---- Throttle ----

bool CommsThrottle::onLoop(std::size_t doneCount, bool throttling)
{
    if (!throttling)
        return doneCount > kBacklog;
    if (doneCount > kBacklog) {
        level_.store(std::min(level_.load() + 2, kMaxLevel));
        countdown_.store(kQuietLoops);
        return true;
    }
    if (countdown_.load() > 0) {
        countdown_.fetch_sub(1);
    } else {
        level_.store(std::max(level_.load() - 1, 0));
        countdown_.store(kQuietLoops);
    }
    return false;
}

void CommsThrottle::reset()
{
    level_.store(0);
    countdown_.store(0);
}

// ---- Construction and destruction ----

KorrComms::KorrComms(const CommsOwner& owner, std::shared_ptr<KorrCommsFactory> factory)
    : client_(owner.client), registry_(owner.registry), factory_(std::move(factory)),
      gateway_(factory_, client_ ? client_->commsMonitor() : nullptr),
      protocolSpec_(gateway_.protocolSpec()), tick_(&korr::platform::timeGetTime),
      engineStart_(EngineClock::now())
{
    for (std::size_t i = 0; i < queues_.size(); ++i)
        queues_[i] = std::make_unique<OperationQueue>(nodes_, int(i));
    keepAlive_ = std::make_unique<ComokRequest>(*this);
    writeCache_ = std::make_unique<WriteCache>(*this);
    if (registry_)
        liveData_ = std::make_unique<DataListenerHandler>(*this, *registry_);
    threadEvents_.reserve(8);
    sampleStart_ = EngineClock::now();
    lastSuccess_ = EngineClock::now();

    idlePoll_.init(nullptr, nullptr);
    idlePoll_.command.set(EcuDataRef{0x1F00, 1, 0}, commscode::kRead, 1, true);
    idlePoll_.command.flags |= CommsCommand::kForceShort;

    korr::logging::logInfo("KorrComms::KorrComms");

    openFailed.connect(this, &KorrComms::onOpenFailure);
    messageSignal.connect(this, &KorrComms::onEngineMessage);
    notifierSignal_.connect(this, &KorrComms::notifyMainThread);

    deviceSerial_ = factory_->deviceSerialNumber();
}

KorrComms::~KorrComms()
{
    korr::logging::logInfo("KorrComms::~KorrComms");
    try {
        disconnect(1);
    } catch (const std::exception& e) {
        korr::logging::logError("KorrComms: exception during disconnect: ", e.what());
    } catch (...) {
        korr::logging::logError("KorrComms: exception during disconnect");
    }
    join();
    // Requests go before the queues that may still hold their operations.
    for (auto& l : lists_)
        l.clear();
    index_.clear();
    liveData_.reset();
    writeCache_.reset();
}

// ---- Connecting ----

EcuError KorrComms::connect()
{
    korr::logging::logInfo("KorrComms::connect");
    if (thread_.joinable())
        throw korr::InternalException("KorrComms::connect called on running instance");
    if (gateway_.hasPort())
        throw korr::InternalException("KorrComms::connect called on open instance");
    korr::logging::logInfo("KorrComms::connect(3)");
    announcedAddress_.clear();
    announcedPort_ = 0;
    {
        std::lock_guard guard(queueLock_);
        pendingAddress_.clear();
        pendingPort_ = 0;
    }
    korr::logging::logInfo("KorrComms::connect(4)");
    workingStatus_ |= kStatusConnected;
    publishStatus();
    threadFinished_.store(false);
    running_.store(true);
    gateway_.setRunning(true);
    thread_ = std::thread(&KorrComms::threadEntry, this);
    korr::logging::logInfo("KorrComms::connect(5)");
    return 0;
}

void KorrComms::stop()
{
    running_.store(false, std::memory_order_seq_cst);
    gateway_.setRunning(false);
    std::lock_guard guard(queueLock_);
    wake_.notify_all();
}

void KorrComms::join()
{
    if (!thread_.joinable())
        return;
    joining_.store(true);
    stop();
    thread_.join();
    thread_ = std::thread();
    joining_.store(false);
    if (client_)
        client_->commsMonitorText(korr::translate("Connection closed"), CommsMsgInfo);
}

void KorrComms::disconnect(int how)
{
    korr::logging::logInfo("KorrComms::disconnect");
    if (running_.load() && client_)
        client_->onStatusMessage(0, korr::translate("Disconnecting..."), CommsMsgInfo);
    if (how == 1) {
        join();
        workingStatus_ &= ~kStatusConnected;
        publishStatus();
    } else {
        stop();
        notify();
    }
}

// ---- Status ----

void KorrComms::publishStatus()
{
    if (workingStatus_ == publishedStatus_)
        return;
    const std::uint32_t old = publishedStatus_;
    publishedStatus_ = workingStatus_;
    if (client_)
        client_->onCommsStatusFlags(publishedStatus_);
    if ((old & kStatusConnected) && !(publishedStatus_ & kStatusConnected)) {
        korr::logging::logInfo("KorrComms::onDisconnected");
        if (client_) {
            client_->onStatusMessage(0, korr::translate("Disconnected"), CommsMsgInfo);
            client_->onCommsStatus(0, ecuerror::kDisconnected);
        }
    }
}

void KorrComms::statusStep()
{
    const auto now = EngineClock::now();
    const double seconds = std::chrono::duration<double>(now - sampleStart_).count();
    if (seconds > 1.0) {
        sampleStart_ = now;
        samples_[sampleNext_] = deliveredSinceSample_ / seconds;
        sampleNext_ = (sampleNext_ + 1) % samples_.size();
        sampleCount_ = std::min(sampleCount_ + 1, samples_.size());
        deliveredSinceSample_ = 0;
        double sum = 0;
        for (std::size_t i = 0; i < sampleCount_; ++i)
            sum += samples_[i];
        opsPerSecond_ = sum / double(sampleCount_);
    }

    if (threadFinished_.load() && thread_.joinable()) {
        join();
        definitionLoaded_.store(false);
        workingStatus_ &= ~(kStatusDefinition | kStatusConnected);
    }

    workingStatus_ = security_.locked.load() ? (workingStatus_ | kStatusLocked)
                                            : (workingStatus_ & ~kStatusLocked);
    const bool failing = portRecreated_.exchange(false) ||
                         (failureCount_.load() >= 4 && msSinceSuccess_.load() > 500);
    workingStatus_ =
        failing ? (workingStatus_ | kStatusFailing) : (workingStatus_ & ~kStatusFailing);
    bool recent = false;
    if (failureCount_.load() >= 1 || failureSeen_.load()) {
        lastFailureTime_ = now;
        everFailed_ = true;
        recent = true;
    } else {
        recent = everFailed_ && now - lastFailureTime_ < std::chrono::milliseconds(500);
    }
    workingStatus_ =
        recent ? (workingStatus_ | kStatusRecentFailure) : (workingStatus_ & ~kStatusRecentFailure);
    failureSeen_.store(false);
    publishStatus();
}

// ---- Definition ----

void KorrComms::onEcuDefinitionLoaded(Vdf* definition)
{
    korr::logging::logInfo("KorrComms::onEcuDefinitionLoaded");
    if (definition && definition == definition_.get()) {
        korr::logging::logInfo("VDF not changed.");
        return;
    }
    std::vector<korr::String> cutMessages;
    if (definition) {
        // The send lock first: the protocol must not change under an exchange.
        std::lock_guard sendGuard(sendLock_);
        std::unique_lock guard(queueLock_);
        ProtocolSpec protocolRecord = definition->defaultProtocol();
        if (portOpen_) {
            protocolRecord = definition->protocolSpecForPort(portTypeName_);
            std::uint32_t limit = 0;
            const ProtocolKind kind = protocolKind(protocolRecord);
            if (kind == ProtocolKind::Korr13Bit)
                limit = 2;
            else if (kind == ProtocolKind::KorrExtended && maxFrame_ >= 5)
                limit = maxFrame_ - 4;
            if (limit != 0 && protocolRecord.readLength > limit) {
                cutMessages.push_back(
                    korr::String(korr::translate("Protocol read length (%0) incorrectly specified "
                                                 "in ECU definition file.  Restricted to %1"))
                        .arg(unsigned(protocolRecord.readLength))
                        .arg(unsigned(limit))
                        .str());
                protocolRecord.readLength = limit;
            }
            if (limit != 0 && protocolRecord.writeLength > limit) {
                cutMessages.push_back(
                    korr::String(korr::translate("Protocol write length (%0) incorrectly "
                                                 "specified in ECU definition file.  Restricted "
                                                 "to %1"))
                        .arg(unsigned(protocolRecord.writeLength))
                        .arg(unsigned(limit))
                        .str());
                protocolRecord.writeLength = limit;
            }
        }
        gateway_.setProtocol(protocolRecord);
        protocolSpec_ = gateway_.protocolSpec();
        pendingBaud_.store(0);
        initialBaud_.store(currentBaud_);
        definition_ = definition;
        security_.prepare(definition);
        if (portOpen_) {
            const auto chunks = definition->blobRwSize(portTypeName_);
            blobReadChunk_ = chunks.first;
            blobWriteChunk_ = chunks.second;
        }

        ispRef_.reset();
        ispRetries_.store(0);
        if (ComType* object = definition->findValueObject("isp enable code")) {
            const EcuDataRef ref = object->address();
            if (ref.hasAddress()) {
                ispRef_ = ref;
                ispField_ = object->rawField();
                ispRetries_.store(10);
            }
        }
        throttle_.reset();
        definitionLoaded_.store(true);
        workingStatus_ |= kStatusDefinition;
    } else {
        std::lock_guard sendGuard(sendLock_);
        std::lock_guard guard(queueLock_);
        definitionLoaded_.store(false);
        pendingBaud_.store(0);
        definition_ = nullptr;
        gateway_.setProtocol(protocolSpecForKind(ProtocolKind::Korr13Bit));
        protocolSpec_ = gateway_.protocolSpec();
        security_.reset();
        ispRef_.reset();
        ispRetries_.store(0);
        throttle_.reset();
        blobReadChunk_ = blobWriteChunk_ = 0;
        workingStatus_ &= ~kStatusDefinition;
    }
    // These take the queue lock themselves.
    if (definition)
        keepAlive_->prepare(definition);
    else
        keepAlive_->reset();
    if (liveData_)
        liveData_->configure(definition);
    if (client_) {
        for (const korr::String& text : cutMessages)
            client_->onStatusMessage(0, text, CommsMsgInfo);
        client_->commsMonitorText(definition ? korr::translate("Comms: ECU definition loaded")
                                             : korr::translate("Comms: ECU definition reset"),
                                  CommsMsgInfo);
    }
    publishStatus();
}

void KorrComms::resetLinkState()
{
    keepAlive_->reset();
    security_.reset();
    {
        std::lock_guard guard(queueLock_);
        ispRef_.reset();
        ispRetries_.store(0);
    }
    if (liveData_)
        liveData_->reset();
}

void KorrComms::decodeReplyData(std::vector<std::uint8_t>& bytes) const
{
    SmallBuffer data;
    protocolOf(protocolSpec_).decodeReply(protocolSpec_, bytes, nullptr, &data);
    bytes.assign(data.begin(), data.end());
}

// ---- Baud rates ----

void KorrComms::setBaudSearch(bool allowed)
{
    forcedBaud_ = 0;
    baudSearch_ = allowed;
}

void KorrComms::changeBaudRate(std::uint32_t rate)
{
    korr::logging::logInfo("KorrComms::changeBaudRate: ", rate);
    if (publishedStatus_ & kStatusDefinition) {
        pendingBaud_.store(rate);
    } else {
        forcedBaud_ = rate;
        baudSearch_ = false;
    }
}

void KorrComms::resetThrottle()
{
    throttleResetRequested_.store(true);
}

void KorrComms::setBatching(bool enabled)
{
    std::lock_guard guard(queueLock_);
    gateway_.setBatching(enabled);
}

// ---- Requests ----

RequestId KorrComms::identify()
{
    korr::GuardedPtr<KorrComms> self(this);
    auto request = std::make_unique<IdentifyRequest>(
        *this, [self](const std::vector<std::uint8_t>& bytes, const EcuIdentity& identity,
                      const EcuIdentity& extended) {
            if (KorrComms* engine = self.get())
                engine->setIdentity(bytes, identity, extended);
        });
    return submit(std::move(request), RequestList::Identify);
}

RequestId KorrComms::readSecurityState()
{
    return submit(std::make_unique<SecurityRequest>(*this, security_), RequestList::General);
}

RequestId KorrComms::setPassword(const korr::String& password)
{
    Vdf* vdf = definition();
    if (!vdf)
        return 0;
    return submit(std::make_unique<WritePasswordRequest>(*this, vdf->security(),
                                                         WritePasswordRequest::SetPassword,
                                                         password.toStdString()),
                  RequestList::General);
}

RequestId KorrComms::clearPassword()
{
    Vdf* vdf = definition();
    if (!vdf || (publishedStatus_ & kStatusLocked))
        return 0;
    return submit(std::make_unique<WritePasswordRequest>(*this, vdf->security(),
                                                         WritePasswordRequest::ClearPassword,
                                                         std::string()),
                  RequestList::General);
}

RequestId KorrComms::destroySecureCalibration()
{
    Vdf* vdf = definition();
    if (!vdf || !(publishedStatus_ & kStatusLocked))
        return 0;
    return submit(std::make_unique<WritePasswordRequest>(
                      *this, vdf->security(), WritePasswordRequest::DestroySecureCalibration,
                      std::string()),
                  RequestList::Priority);
}

RequestId KorrComms::switchBaudRate(std::uint32_t rate)
{
    Vdf* vdf = definition();
    if (!vdf)
        return 0;
    const std::optional<EcuValue> value = EcuValue::find(vdf, "TXBaudEx");
    if (!value || !value->isDefined())
        return 0;
    TransferRateSwitchRequest::Record record;
    record.ref = value->ref;
    record.raw = value->encode(std::int64_t(rate));
    record.requested = rate;
    record.representable = std::uint32_t(value->decode(record.raw));
    return submit(std::make_unique<TransferRateSwitchRequest>(*this, std::move(record)),
                  RequestList::General);
}

RequestId KorrComms::programControl()
{
    return submit(std::make_unique<PctlRequest>(*this), RequestList::General);
}

RequestId KorrComms::downloadUnsecureData(EcuObject* object)
{
    Vdf* vdf = object ? object->vdf() : definition();
    return submit(std::make_unique<DownloadUnsecureDataRequest>(*this, vdf),
                  RequestList::General);
}

RequestId KorrComms::readMemory(const CommsCommand& command)
{
    return submit(std::make_unique<RwRequest>(*this, command), RequestList::Priority);
}

RequestId KorrComms::writeMemory(const CommsCommand& command)
{
    return submit(std::make_unique<RwRequest>(*this, command), RequestList::General);
}

RequestId KorrComms::memoryRequest(const CommsCommand& command, int retries, int maxOpLength)
{
    auto request = std::make_unique<RwRequest>(*this, command);
    request->setMaxRetries(retries);
    request->setMaxOpLength(maxOpLength);
    return submit(std::move(request), RequestList::General);
}

RequestId KorrComms::readCalibration(ICalibration* calibration)
{
    keepAlive_->markUnconfirmed();
    return submit(std::make_unique<XferCalRequest>(*this, calibration, XferCalRequest::Read),
                  RequestList::General);
}

RequestId KorrComms::writeCalibration(ICalibration* calibration, bool clearFirst)
{
    return submit(std::make_unique<XferCalRequest>(
                      *this, calibration,
                      clearFirst ? XferCalRequest::ClearAndWrite : XferCalRequest::Write),
                  RequestList::General);
}

RequestId KorrComms::clearCalibration(ICalibration* calibration)
{
    return submit(std::make_unique<XferCalRequest>(*this, calibration, XferCalRequest::Clear),
                  RequestList::General);
}

RequestId KorrComms::writeBlob(const BlobEntry& blob, std::shared_ptr<XferStream> stream)
{
    return submit(std::make_unique<BlobRequest>(*this, std::move(stream), BlobRequest::Write,
                                                blob.name, blob.number, blob.size),
                  RequestList::General);
}

RequestId KorrComms::readBlob(const BlobEntry& blob, std::shared_ptr<XferStream> stream)
{
    return submit(std::make_unique<BlobRequest>(*this, std::move(stream), BlobRequest::Read,
                                                blob.name, blob.number, blob.size),
                  RequestList::General);
}

// ---- Write cache and live data ----

void KorrComms::writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes)
{
    writeCache_->add(ref, bytes);
    notify();
}

void KorrComms::writeCacheFlush()
{
    writeCache_->flush();
}

bool KorrComms::writeCacheContains(const EcuDataRef& ref)
{
    return writeCache_->contains(ref);
}

bool KorrComms::writeCacheIdle()
{
    return writeCache_->isIdle();
}

void KorrComms::setWriteCacheOption(bool hold)
{
    writeCache_->setHold(hold);
}

void KorrComms::refreshLiveData()
{
    if (liveData_)
        liveData_->reset();
}

void KorrComms::setLiveDataOption(int value)
{
    if (liveData_)
        liveData_->setMergeSetting(value);
}

void KorrComms::setMeasurementRate(double rate)
{
    measurementRate_ = rate;
    if (liveData_)
        liveData_->setBasePeriod(rate);
}

// ---- Pass-throughs ----

bool KorrComms::canOpenInputStream(int streamType) const
{
    std::lock_guard guard(sendLock_);
    return gateway_.canOpenInputStream(streamType);
}

bool KorrComms::canOpenOutputStream(int streamType) const
{
    std::lock_guard guard(sendLock_);
    return gateway_.canOpenOutputStream(streamType);
}

std::shared_ptr<PortCustomFileIStream> KorrComms::openInputStream(int streamType)
{
    std::lock_guard guard(sendLock_);
    return gateway_.openInputStream(streamType);
}

std::shared_ptr<PortCustomFileOStream> KorrComms::openOutputStream(int streamType)
{
    std::lock_guard guard(sendLock_);
    return gateway_.openOutputStream(streamType);
}

int KorrComms::requestIgnoreCorruptedLogBlocks()
{
    return client_ ? client_->requestIgnoreCorruptedLogBlocks() : 0;
}

void KorrComms::setIdentity(std::vector<std::uint8_t> bytes, const EcuIdentity& base,
                            const EcuIdentity& extended)
{
    identityBytes_ = std::move(bytes);
    baseIdentity_ = base;
    extendedIdentity_ = extended;
}

void KorrComms::onEthernetAnnouncement(std::uint32_t serialNumber, const korr::String& address,
                                       std::uint16_t port)
{
    if (serialNumber == 0 || serialNumber != deviceSerial_)
        return;
    if (address == announcedAddress_ && port == announcedPort_)
        return;
    announcedAddress_ = address;
    announcedPort_ = port;
    std::lock_guard guard(queueLock_);
    pendingAddress_ = address;
    pendingPort_ = port;
}

// ---- Messages of the thread, on the main thread ----

void KorrComms::onEngineMessage(const korr::String& text, CommsMsgLevel level)
{
    if (client_)
        client_->onStatusMessage(0, text, level);
}

void KorrComms::onOpenFailure(bool first, const korr::String& portName)
{
    KorrCommsRequest* request = nullptr;
    {
        std::lock_guard guard(queueLock_);
        auto& identify = list(RequestList::Identify);
        if (!identify.empty())
            request = identify.front().get();
    }
    if (!request)
        return;
    if (first) {
        const bool retrying = PortOptions::hotplug() || factory_->portKind() == PortKind::Ethernet;
        const korr::String text =
            retrying ? korr::String(korr::translate("Cannot open port %0.  Retrying..."))
                           .arg(portName)
                           .str()
                     : korr::String(korr::translate("Cannot open port %0.\nNot retrying since "
                                                    "hotplugging is disabled in the port "
                                                    "settings."))
                           .arg(portName)
                           .str();
        request->message(text, CommsMsgDetail);
    }
    request->progress(-1.0);
}

void KorrComms::drainThreadEvents()
{
    std::vector<ThreadEvent> events;
    {
        std::lock_guard guard(queueLock_);
        if (threadEvents_.empty())
            return;
        events.swap(threadEvents_);
        threadEvents_.reserve(8);
    }
    korr::GuardedPtr<KorrComms> self(this);
    for (const ThreadEvent& event : events) {
        switch (event.kind) {
        case ThreadEvent::OpenFailure:
            openFailed(event.first, event.text);
            break;
        case ThreadEvent::BaudChanged:
            messageSignal(korr::String(korr::translate("Baudrate changed to %0"))
                              .arg(unsigned(event.number))
                              .str(),
                          CommsMsgInfo);
            break;
        case ThreadEvent::AddressChanged:
            messageSignal(korr::String(korr::translate("Change of address detected: %0:%1"))
                              .arg(event.text)
                              .arg(unsigned(event.number))
                              .str(),
                          CommsMsgInfo);
            break;
        case ThreadEvent::Failure:
            messageSignal(event.text, CommsMsgError);
            break;
        }
        if (!self)
            return;
    }
}

void KorrComms::postThreadEvent(ThreadEvent event)
{
    {
        std::lock_guard guard(queueLock_);
        threadEvents_.push_back(std::move(event));
    }
    notify();
}

} // namespace vellora::comms
