#include "ecu/comms/KorrComms.h"

#include "core/foundation/base/Logger.h"
#include "ecu/comms/BlockXferRequest.h"
#include "ecu/comms/CalibrationRequests.h"
#include "ecu/comms/DataListenerHandler.h"
#include "ecu/comms/IdentifyRequest.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/comms/KorrCommsSender.h"
#include "ecu/comms/MemoryRequests.h"
#include "ecu/comms/PctlRequest.h"
#include "ecu/comms/WriteCache.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"

namespace vellora::comms {
namespace {

// One notifier call delivers at most this many finished operations.
constexpr std::size_t kDeliveriesPerCall = 1026;

} // namespace

// ---- Construction and destruction ----

KorrComms::KorrComms(const CommsOwner& owner, std::shared_ptr<KorrCommsFactory> factory)
    : client_(owner.client), registry_(owner.registry),
      services_(servicesOrDefaults(owner.services)), factory_(std::move(factory)),
      extendedIdentityMaker_(&makeExtendedIdentityDownload),
      gateway_(factory_, client_ ? client_->commsMonitor() : nullptr),
      protocolSpec_(gateway_.protocolSpec()), queues_(locks_, throttle_), notifier_(locks_)
{
    keepAlive_ = std::make_unique<ComokRequest>(*this);
    writeCache_ = std::make_unique<WriteCache>(*this);
    if (registry_)
        liveData_ = std::make_unique<DataListenerHandler>(*this, *registry_);
    sender_ = std::make_unique<KorrCommsSender>(locks_, gateway_, queues_, *keepAlive_);
    thread_ = std::make_unique<KorrCommsThread>(KorrCommsThread::Parts{
        locks_, gateway_, queues_, *sender_, notifier_, throttle_, *keepAlive_, liveData_.get(),
        *factory_, services_->portOptions, definitionLoaded_, liveDataEnabled_, initialBaud_});

    korr::logging::logInfo("KorrComms::KorrComms");

    openFailed.connect(this, &KorrComms::onOpenFailure);
    messageSignal.connect(this, &KorrComms::onEngineMessage);
    notifier_.signal().connect(this, &KorrComms::notifyMainThread);

    deviceSerial_ = factory_->deviceSerialNumber();
}

KorrComms::~KorrComms()
{
    korr::logging::logInfo("KorrComms::~KorrComms");
    try {
        disconnect(DisconnectMode::StopAndWait);
    } catch (const std::exception& e) {
        korr::logging::logError("KorrComms: exception during disconnect: ", e.what());
    } catch (...) {
        korr::logging::logError("KorrComms: exception during disconnect");
    }
    join();
    // Requests go before the queues that may still hold their operations.
    queues_.clearRequests();
    liveData_.reset();
    writeCache_.reset();
}

// ---- Connecting ----

EcuError KorrComms::connect()
{
    korr::logging::logInfo("KorrComms::connect");
    if (thread_->exists())
        throw korr::InternalException("KorrComms::connect called on running instance");
    if (gateway_.hasPort())
        throw korr::InternalException("KorrComms::connect called on open instance");
    korr::logging::logInfo("KorrComms::connect(3)");
    announcedAddress_.clear();
    announcedPort_ = 0;
    thread_->setPendingAddress(korr::String(), 0);
    korr::logging::logInfo("KorrComms::connect(4)");
    status_.set(kStatusConnected);
    publishStatus();
    thread_->start();
    korr::logging::logInfo("KorrComms::connect(5)");
    return 0;
}

void KorrComms::stop()
{
    thread_->stop();
}

void KorrComms::join()
{
    if (!thread_->join())
        return;
    if (client_)
        client_->commsMonitorText(korr::translate("Connection closed"), CommsMsgInfo);
}

void KorrComms::disconnect(DisconnectMode how)
{
    korr::logging::logInfo("KorrComms::disconnect");
    if (thread_->isRunning() && client_)
        client_->onStatusMessage(0, korr::translate("Disconnecting..."), CommsMsgInfo);
    if (how == DisconnectMode::StopAndWait) {
        join();
        status_.clear(kStatusConnected);
        publishStatus();
    } else {
        stop();
        notifier_.notify();
    }
}

// ---- Status ----

void KorrComms::publishStatus()
{
    if (status_.word() == publishedStatus_)
        return;
    const std::uint32_t old = publishedStatus_;
    publishedStatus_ = status_.word();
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
    const auto now = KorrCommsStatus::Clock::now();
    status_.sampleThroughput(now);

    if (thread_->finished() && thread_->exists()) {
        join();
        definitionLoaded_.store(false);
        status_.clear(kStatusDefinition | kStatusConnected);
    }

    const bool locked = security_.locked.load();
    const bool failing = thread_->takePortRecreated() ||
                         (thread_->failureCount() >= 4 && thread_->msSinceSuccess() > 500);
    const bool failedNow = thread_->failureCount() >= 1 || thread_->failureSeen();
    status_.applyLink(locked, failing, failedNow, now);
    thread_->clearFailureSeen();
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
        std::lock_guard sendGuard(locks_.send);
        std::unique_lock guard(locks_.queue);
        const bool portOpen = thread_->portOpenLocked();
        const std::uint32_t maxFrame = thread_->maxFrameLocked();
        const korr::String portTypeName = thread_->portTypeNameLocked();
        ProtocolSpec protocolRecord = definition->defaultProtocol();
        if (portOpen) {
            protocolRecord = definition->protocolSpecForPort(portTypeName);
            std::uint32_t limit = 0;
            const ProtocolKind kind = protocolKind(protocolRecord);
            if (kind == ProtocolKind::Korr13Bit)
                limit = 2;
            else if (kind == ProtocolKind::KorrExtended && maxFrame >= 5)
                limit = maxFrame - 4;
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
        thread_->requestBaudRate(0);
        initialBaud_.store(currentBaud_);
        definition_ = definition;
        security_.prepare(definition);
        if (portOpen) {
            const auto chunks = definition->blobRwSize(portTypeName);
            blobReadChunk_ = chunks.first;
            blobWriteChunk_ = chunks.second;
        }

        thread_->setIspObjectLocked(std::nullopt, RawField(), 0);
        if (ComType* object = definition->findValueObject("isp enable code")) {
            const EcuDataRef ref = object->address();
            if (ref.hasAddress())
                thread_->setIspObjectLocked(ref, object->rawField(), 10);
        }
        throttle_.reset();
        definitionLoaded_.store(true);
        status_.set(kStatusDefinition);
    } else {
        std::lock_guard sendGuard(locks_.send);
        std::lock_guard guard(locks_.queue);
        definitionLoaded_.store(false);
        thread_->requestBaudRate(0);
        definition_ = nullptr;
        gateway_.setProtocol(protocolSpecForKind(ProtocolKind::Korr13Bit));
        protocolSpec_ = gateway_.protocolSpec();
        security_.reset();
        thread_->setIspObjectLocked(std::nullopt, RawField(), 0);
        throttle_.reset();
        blobReadChunk_ = blobWriteChunk_ = 0;
        status_.clear(kStatusDefinition);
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
    thread_->forgetIspObject();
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
        thread_->requestBaudRate(rate);
    } else {
        forcedBaud_ = rate;
        baudSearch_ = false;
    }
}

void KorrComms::resetThrottle()
{
    throttle_.requestReset();
}

void KorrComms::setMultiplePackets(bool on)
{
    std::lock_guard guard(locks_.queue);
    gateway_.setBatching(on);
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

RequestId KorrComms::writePassword(const korr::String& password)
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
    return submit(std::make_unique<WritePasswordRequest>(
                      *this, vdf->security(), WritePasswordRequest::ClearPassword, std::string()),
                  RequestList::General);
}

RequestId KorrComms::destroySecureCalibration()
{
    Vdf* vdf = definition();
    if (!vdf || !(publishedStatus_ & kStatusLocked))
        return 0;
    return submit(
        std::make_unique<WritePasswordRequest>(
            *this, vdf->security(), WritePasswordRequest::DestroySecureCalibration, std::string()),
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

RequestId KorrComms::readUnsecureData(EcuObject* object)
{
    Vdf* vdf = object ? object->vdf() : definition();
    return submit(std::make_unique<DownloadUnsecureDataRequest>(*this, vdf), RequestList::General);
}

RequestId KorrComms::readMemory(const CommsCommand& command)
{
    return submit(std::make_unique<RwRequest>(*this, command), RequestList::Priority);
}

RequestId KorrComms::writeMemory(const CommsCommand& command)
{
    return submit(std::make_unique<RwRequest>(*this, command), RequestList::General);
}

RequestId KorrComms::memoryRequest(const CommsCommand& access, int retries, int maxOpLength)
{
    auto request = std::make_unique<RwRequest>(*this, access);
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
    return submit(std::make_unique<XferCalRequest>(*this, calibration,
                                                   clearFirst ? XferCalRequest::ClearAndWrite
                                                              : XferCalRequest::Write),
                  RequestList::General);
}

RequestId KorrComms::clearCalibration(ICalibration* calibration)
{
    return submit(std::make_unique<XferCalRequest>(*this, calibration, XferCalRequest::Clear),
                  RequestList::General);
}

RequestId KorrComms::writeBlob(const BlobEntry& blob, std::shared_ptr<XferStream> source)
{
    return submit(std::make_unique<BlobRequest>(*this, std::move(source), BlobRequest::Write,
                                                blob.name, blob.number, blob.size),
                  RequestList::General);
}

RequestId KorrComms::readBlob(const BlobEntry& blob, std::shared_ptr<XferStream> target)
{
    return submit(std::make_unique<BlobRequest>(*this, std::move(target), BlobRequest::Read,
                                                blob.name, blob.number, blob.size),
                  RequestList::General);
}

// ---- Write cache and live data ----

void KorrComms::writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes)
{
    writeCache_->add(ref, bytes);
    notifier_.notify();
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

void KorrComms::setWriteOptimization(bool on)
{
    writeCache_->setHold(on);
}

void KorrComms::refreshLiveData()
{
    if (liveData_)
        liveData_->reset();
}

void KorrComms::setReadOptimization(bool on)
{
    if (liveData_)
        liveData_->setMergeSetting(on ? 1 : 0);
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
    std::lock_guard guard(locks_.send);
    return gateway_.canOpenInputStream(streamType);
}

bool KorrComms::canOpenOutputStream(int streamType) const
{
    std::lock_guard guard(locks_.send);
    return gateway_.canOpenOutputStream(streamType);
}

std::shared_ptr<PortCustomFileIStream> KorrComms::openInputStream(int streamType)
{
    std::lock_guard guard(locks_.send);
    return gateway_.openInputStream(streamType);
}

std::shared_ptr<PortCustomFileOStream> KorrComms::openOutputStream(int streamType)
{
    std::lock_guard guard(locks_.send);
    return gateway_.openOutputStream(streamType);
}

IgnoreCorruptBlocks KorrComms::requestIgnoreCorruptedLogBlocks()
{
    return client_ ? client_->requestIgnoreCorruptedLogBlocks() : IgnoreCorruptBlocks::No;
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
    thread_->setPendingAddress(address, port);
}

// ---- Messages of the thread, on the main thread ----

void KorrComms::onEngineMessage(const korr::String& text, CommsMsgLevel level)
{
    if (client_)
        client_->onStatusMessage(0, text, level);
}

void KorrComms::onOpenFailure(bool first, const korr::String& portName)
{
    KorrCommsRequest* request = queues_.firstIdentifyRequest();
    if (!request)
        return;
    if (first) {
        const bool retrying = portOptions().hotplug || factory_->portKind() == PortKind::Ethernet;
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
    const std::vector<ThreadEvent> events = notifier_.take();
    if (events.empty())
        return;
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

// ---- Requests and their queues ----

RequestId KorrComms::submit(std::unique_ptr<KorrCommsRequest> request, RequestList listId)
{
    const RequestId id = queues_.add(std::move(request), listId);
    notifier_.notify();
    return id;
}

void KorrComms::removeOperationsOf(const Request* request)
{
    queues_.removeOperationsOf(request);
}

void KorrComms::cancelRequest(RequestId id)
{
    queues_.cancel(id);
}

bool KorrComms::requestResult(RequestId id, TransactionSignals& out)
{
    return queues_.requestResult(id, out);
}

TransactionSignals* KorrComms::attachSignals(RequestId id, const TransactionSignals& signals)
{
    return queues_.attachSignals(id, signals);
}

// ---- The notifier: the main thread's turn ----

void KorrComms::deliver()
{
    korr::GuardedPtr<KorrComms> self(this);
    std::size_t delivered = 0;
    for (;;) {
        Operation* op = queues_.takeDone();
        if (!op)
            return;
        currentBaud_ = op->baudRate;
        korr::GuardedPtr<Request> owner = op->owner;
        bool again = false;
        if (Request* request = owner.get())
            request->onOpDone(*op, again);
        if (!self)
            return;
        if (!owner.get()) {
            queues_.give(op);
        } else {
            if (op->error != 0 && client_) {
                auto* korrRequest = dynamic_cast<KorrCommsRequest*>(owner.get());
                client_->countCommsFailure(korrRequest ? korrRequest->id() : 0, op->error);
                if (!self)
                    return;
            }
            queues_.returnDelivered(op, again);
        }
        status_.countDelivered();
        if (++delivered >= kDeliveriesPerCall)
            return;
    }
}

void KorrComms::notifyMainThread()
{
    if (notifierNesting_ > 0)
        return;
    korr::GuardedPtr<KorrComms> self(this);
    ++notifierNesting_;
    auto finish = [&] {
        drainThreadEvents();
        if (!self)
            return;
        statusStep();
        if (!self)
            return;
        --notifierNesting_;
        notifier_.finishTurn();
    };
    try {
        deliver();
        if (self && !thread_->finished())
            queues_.refill(*keepAlive_, *writeCache_, liveData_.get(), definitionLoaded_.load(),
                           liveDataEnabled_.load());
    } catch (...) {
        if (self)
            finish();
        throw;
    }
    if (self)
        finish();
}

// ---- Block transfers ----

RequestId KorrComms::queueTransfer(XferKind kind, const korr::String& path, int fileType, int flags,
                                   std::uint64_t offset, std::uint64_t length)
{
    if (isStopping())
        return 0;
    return submit(
        std::make_unique<BlockXferRequest>(*this, kind, path, fileType, flags, offset, length),
        RequestList::General);
}

RequestId KorrComms::uploadFirmwareFile(const korr::String& path, FirmwareTarget)
{
    return queueTransfer(XferKind::FirmwareWrite, path);
}

RequestId KorrComms::uploadFirmwareParts(const korr::String& path, FirmwareTarget selection)
{
    return uploadFirmwareFile(path, selection);
}

RequestId KorrComms::uploadCoProcessorFile(const korr::String& path)
{
    return queueTransfer(XferKind::FirmwareProgramming, path);
}

RequestId KorrComms::downloadLog(const korr::String& path, bool erase)
{
    return queueTransfer(XferKind::LogRead, path, -1, erase ? 1 : 0);
}

RequestId KorrComms::eraseLog()
{
    return queueTransfer(XferKind::LogErase, korr::String(), -1, 1);
}

RequestId KorrComms::downloadBootloaderCode(const korr::String& path)
{
    return queueTransfer(XferKind::BootloaderCodeRead, path);
}

RequestId KorrComms::downloadBlock3(const korr::String& path)
{
    return queueTransfer(XferKind::ApplicationCodeRead, path);
}

RequestId KorrComms::downloadBlock4(const korr::String& path)
{
    return queueTransfer(XferKind::BootloaderImageRead, path);
}

RequestId KorrComms::downloadBlock5(const korr::String& path)
{
    return queueTransfer(XferKind::ApplicationImageRead, path);
}

RequestId KorrComms::writeEngineHistoryLog(const korr::String& path)
{
    return queueTransfer(XferKind::HistoryLogWrite, path);
}

RequestId KorrComms::readEngineHistoryLog(const korr::String& path)
{
    return queueTransfer(XferKind::HistoryLogRead, path);
}

RequestId KorrComms::writeEcuFile(EcuFileType type, const korr::String& path)
{
    return queueTransfer(XferKind::FileWrite, path, int(type));
}

RequestId KorrComms::readEcuFile(EcuFileType type, const korr::String& path)
{
    return queueTransfer(XferKind::FileRead, path, int(type));
}

RequestId KorrComms::readEcuFilePartial(EcuFileType type, const korr::String& path,
                                        std::int64_t offset, std::int64_t length)
{
    // Negative values cannot name a range: they fail the open (36).
    return queueTransfer(XferKind::FileRead, path, int(type), 0, std::uint64_t(offset), std::uint64_t(length));
}

RequestId KorrComms::eraseEcuFile(EcuFileType type)
{
    return queueTransfer(XferKind::FileErase, korr::String(), int(type));
}

} // namespace vellora::comms
