#include "ecu/commsapi/CommsApi.h"

#include "core/foundation/base/Exception.h"
#include "ecu/commsapi/CommsFactory.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vellora {
namespace {

std::atomic<bool> gCommsApiListenersChanged{false};
std::atomic<bool> gCommsApiNotificationPending{false};

std::mutex gCommsApiInstancesLock;
std::vector<CommsApi*>& commsApiInstances()
{
    static std::vector<CommsApi*> list;
    return list;
}

// The derived comms state of a status word.
CommsState commsStateOf(std::uint32_t status)
{
    if (!(status & Comms::kStatusConnected))
        return CommsState::Closed;
    if (status & Comms::kStatusFailing)
        return CommsState::Failing;
    if (status & Comms::kStatusRecentFailure)
        return CommsState::RecentlyFailed;
    if (status & Comms::kStatusDefinition)
        return CommsState::Identified;
    return CommsState::Open;
}

} // namespace

CommsApi::CommsApi(EcuServicesPtr services) : services_(servicesOrDefaults(services))
{
    std::lock_guard g(gCommsApiInstancesLock);
    commsApiInstances().push_back(this);
}

CommsApi::~CommsApi()
{
    {
        std::lock_guard g(gCommsApiInstancesLock);
        std::erase(commsApiInstances(), this);
    }
    if (protocol_) {
        protocol_->disconnect(DisconnectMode::StopAndWait);
        protocol_.reset();
    }
    owner_ = nullptr;
    // Observers still registered are not called: they may already be gone.
    // An observer removes itself before the API it follows goes.
    observers_.clear();
    for (ICommsHandler* handler : handlers_)
        handler->setRegistry(nullptr);
    handlers_.clear();
}

// ---- The ECU services and the registry's flags ----

bool CommsApi::isBaudRatePermitted(std::uint32_t rate) const
{
    return portOptions().isBaudRatePermitted(rate);
}

bool CommsApi::dataListenersChangedFlag()
{
    return gCommsApiListenersChanged.load();
}
bool CommsApi::setDataListenersChangedFlag(bool on)
{
    return gCommsApiListenersChanged.exchange(on);
}
bool CommsApi::notificationPending()
{
    return gCommsApiNotificationPending.load();
}
bool CommsApi::setNotificationPending(bool on)
{
    return gCommsApiNotificationPending.exchange(on);
}

std::vector<CommsApi*> CommsApi::instances()
{
    std::lock_guard g(gCommsApiInstancesLock);
    return commsApiInstances();
}

// ---- Opening and closing ----

EcuError CommsApi::open(ICommsClient* client, const std::shared_ptr<CommsFactory>& factory)
{
    createProtocol(client, factory);
    const EcuError code = protocol_->connect();
    if (code != 0) {
        protocol_.reset();
        owner_ = nullptr;
    }
    return code;
}

void CommsApi::createProtocol(ICommsClient* client, const std::shared_ptr<CommsFactory>& factory)
{
    protocol_.reset();
    owner_ = nullptr;
    std::unique_ptr<Comms> created;
    if (factory)
        created = factory->createComms(CommsOwner{client, &dataListeners_, services_});
    if (!created)
        throw korr::InternalException(korr::translate("Could not create comms protocol layer"));
    protocol_ = std::move(created);
    protocol_->setMeasurementRate(double(measurementRate_));
    owner_ = client;
}

void CommsApi::destroyProtocol()
{
    protocol_.reset();
    owner_ = nullptr;
}

Comms& CommsApi::requireProtocol() const
{
    if (!protocol_)
        throw korr::InternalException(korr::translate("Comms protocol layer not created"));
    return *protocol_;
}

// ---- Queries and controls ----

bool CommsApi::isOpen() const
{
    return (statusWord() & Comms::kStatusConnected) != 0;
}

bool CommsApi::isReady() const
{
    constexpr std::uint32_t mask =
        Comms::kStatusConnected | Comms::kStatusDefinition | Comms::kStatusFailing;
    return (statusWord() & mask) == (Comms::kStatusConnected | Comms::kStatusDefinition);
}

bool CommsApi::isSecured() const
{
    return (statusWord() & Comms::kStatusLocked) != 0;
}

CommsState CommsApi::state() const
{
    return commsStateOf(statusWord());
}

std::uint32_t CommsApi::statusWord() const
{
    return protocol_ ? protocol_->status() : 0;
}

bool CommsApi::hasBusyObserver() const
{
    return std::any_of(observers_.begin(), observers_.end(),
                       [](const DataListenerObserver* o) { return o->isBusy(); });
}

ICommsClient* CommsApi::owner() const
{
    return protocol_ ? owner_ : nullptr;
}

std::uint32_t CommsApi::currentBaudRate() const
{
    const CommsBaudControl* baud = capability<CommsBaudControl>();
    return baud ? baud->currentBaudRate() : 0;
}

std::uint32_t CommsApi::maxPacketSize() const
{
    return protocol_ ? protocol_->maxPacketSize() : 0;
}

bool CommsApi::isStopping() const
{
    return protocol_ && protocol_->isStopping();
}

EcuIdentity CommsApi::identity() const
{
    return protocol_ ? protocol_->baseIdentity() : EcuIdentity();
}

double CommsApi::measurementRate() const
{
    return protocol_ ? protocol_->measurementRate() : 0.0;
}

void CommsApi::setMeasurementRate(double rate)
{
    if (rate == double(measurementRate_))
        return;
    measurementRate_ = std::uint32_t(rate);
    if (protocol_)
        protocol_->setMeasurementRate(rate);
}

void CommsApi::disconnect()
{
    if (protocol_)
        protocol_->disconnect(DisconnectMode::Stop);
}

void CommsApi::onDefinitionLoaded(Vdf* definition)
{
    if (protocol_)
        protocol_->onEcuDefinitionLoaded(definition);
}

void CommsApi::cancelRequest(RequestId id)
{
    if (protocol_)
        protocol_->cancelRequest(id);
}

void CommsApi::writeCacheAdd(const EcuDataRef& range, const std::vector<std::uint8_t>& data)
{
    if (protocol_)
        protocol_->writeCacheAdd(range, data);
}

void CommsApi::writeCacheFlush()
{
    if (protocol_)
        protocol_->writeCacheFlush();
}

bool CommsApi::writeCacheContains(const EcuDataRef& range) const
{
    return protocol_ && protocol_->writeCacheContains(range);
}

bool CommsApi::writeCacheIdle() const
{
    return protocol_ && protocol_->writeCacheIdle();
}

// Read optimisation merges adjacent live-data requests.
void CommsApi::setReadOptimization(bool on)
{
    if (CommsLinkTuning* tuning = capability<CommsLinkTuning>())
        tuning->setReadOptimization(on);
}

// Write optimisation holds cache writes open so that neighbours merge.
void CommsApi::setWriteOptimization(bool on)
{
    if (CommsLinkTuning* tuning = capability<CommsLinkTuning>())
        tuning->setWriteOptimization(on);
}

void CommsApi::setMultiplePackets(bool on)
{
    if (CommsLinkTuning* tuning = capability<CommsLinkTuning>())
        tuning->setMultiplePackets(on);
}

// ---- Live-data listeners ----

void CommsApi::addDataListener(const DataListener& listener)
{
    dataListeners_.add(listener);
    dataListenersChanged();
}

void CommsApi::removeDataListener(const DataListener& listener)
{
    dataListeners_.remove(listener);
    dataListenersChanged();
}

void CommsApi::clearDataListeners()
{
    dataListeners_.clear();
    dataListenersChanged();
}

void CommsApi::dataListenersChanged()
{
    if (protocol_)
        protocol_->refreshLiveData();
    // An observer may remove itself while it is told.
    const std::vector<DataListenerObserver*> observers = observers_;
    for (DataListenerObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->dataListenersChanged();
}

void CommsApi::addObserver(DataListenerObserver* observer)
{
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
        return;
    observers_.push_back(observer);
    observer->attachDataListeners(&dataListeners_);
    setNotificationPending(true);
}

void CommsApi::removeObserver(DataListenerObserver* observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        return;
    observer->attachDataListeners(nullptr);
    std::erase(observers_, observer);
}

// ---- Comms handlers ----

void CommsApi::addCommsHandler(ICommsHandler* handler)
{
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end())
        return;
    handlers_.push_back(handler);
    handler->setRegistry(&dataListeners_);
    setNotificationPending(true);
}

void CommsApi::removeCommsHandler(ICommsHandler* handler)
{
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
        return;
    handler->setRegistry(nullptr);
    std::erase(handlers_, handler);
}

bool CommsApi::hasActiveCommsHandler() const
{
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [](const ICommsHandler* h) { return h->isActive(); });
}

bool CommsApi::runNotificationPass()
{
    if (!setNotificationPending(false))
        return false;
    for (CommsApi* api : instances()) {
        // A handler or an engine may end an API (or a handler) while it is
        // told: each step checks that they are still there.
        const std::vector<CommsApi*> live = instances();
        if (std::find(live.begin(), live.end(), api) == live.end())
            continue;
        korr::GuardedPtr<CommsApi> self(api);
        if (api->protocol_ && api->isOpen())
            api->protocol_->notifyMainThread();
        if (!self)
            continue;
        const std::vector<ICommsHandler*> handlers = api->handlers_;
        for (ICommsHandler* handler : handlers) {
            if (!self)
                break;
            if (std::find(api->handlers_.begin(), api->handlers_.end(), handler) !=
                api->handlers_.end())
                handler->process();
        }
    }
    return true;
}

// ---- Requests ----
// Each request needs the engine (requireProtocol throws without one); an
// engine without the capability that holds the request queues nothing.

RequestId CommsApi::identify()
{
    return requireProtocol().identify();
}

RequestId CommsApi::readSecurityState()
{
    CommsSecurity* security = requireCapability<CommsSecurity>();
    return security ? security->readSecurityState() : 0;
}

RequestId CommsApi::writePassword(const korr::String& password)
{
    CommsSecurity* security = requireCapability<CommsSecurity>();
    return security ? security->writePassword(password) : 0;
}

RequestId CommsApi::clearPassword()
{
    CommsSecurity* security = requireCapability<CommsSecurity>();
    return security ? security->clearPassword() : 0;
}

RequestId CommsApi::destroySecureCalibration()
{
    CommsSecurity* security = requireCapability<CommsSecurity>();
    return security ? security->destroySecureCalibration() : 0;
}

RequestId CommsApi::readCalibration(ICalibration* target)
{
    return requireProtocol().readCalibration(target);
}

RequestId CommsApi::writeCalibration(ICalibration* source, bool flag)
{
    return requireProtocol().writeCalibration(source, flag);
}

RequestId CommsApi::clearCalibration(ICalibration* target)
{
    CommsCalibrationStore* store = requireCapability<CommsCalibrationStore>();
    return store ? store->clearCalibration(target) : 0;
}

RequestId CommsApi::uploadFirmwareFile(const korr::String& path, FirmwareTarget target)
{
    return requireProtocol().uploadFirmwareFile(path, target);
}

RequestId CommsApi::uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity)
{
    return requireProtocol().uploadFirmwareFile(path, identity);
}

RequestId CommsApi::openForRecovery(const korr::String& path, ICommsClient* client,
                                    const std::shared_ptr<CommsFactory>& factory,
                                    const EcuIdentityList& identities)
{
    createProtocol(client, factory);
    CommsRecovery* recovery = protocol_->capability<CommsRecovery>();
    return recovery ? recovery->openForRecovery(path, identities) : 0;
}

RequestId CommsApi::uploadCoProcessorFile(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->uploadCoProcessorFile(path) : 0;
}

RequestId CommsApi::downloadLog(const korr::String& path, bool erase)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->downloadLog(path, erase) : 0;
}

RequestId CommsApi::eraseLog()
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->eraseLog() : 0;
}

RequestId CommsApi::switchTransferRate(std::uint32_t rate)
{
    CommsBaudControl* baud = requireCapability<CommsBaudControl>();
    return baud ? baud->switchBaudRate(rate) : 0;
}

RequestId CommsApi::downloadBootloaderCode(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->downloadBootloaderCode(path) : 0;
}

RequestId CommsApi::downloadBlock3(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->downloadBlock3(path) : 0;
}

RequestId CommsApi::downloadBlock4(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->downloadBlock4(path) : 0;
}

RequestId CommsApi::downloadBlock5(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->downloadBlock5(path) : 0;
}

RequestId CommsApi::programControl()
{
    CommsCalibrationStore* store = requireCapability<CommsCalibrationStore>();
    return store ? store->programControl() : 0;
}

RequestId CommsApi::readUnsecureData(EcuObject* list)
{
    CommsSecurity* security = requireCapability<CommsSecurity>();
    return security ? security->readUnsecureData(list) : 0;
}

RequestId CommsApi::writeBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> source)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->writeBlob(blob, std::move(source)) : 0;
}

RequestId CommsApi::readBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> target)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->readBlob(blob, std::move(target)) : 0;
}

RequestId CommsApi::writeEngineHistoryLog(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->writeEngineHistoryLog(path) : 0;
}

RequestId CommsApi::readEngineHistoryLog(const korr::String& path)
{
    CommsTransfers* transfers = requireCapability<CommsTransfers>();
    return transfers ? transfers->readEngineHistoryLog(path) : 0;
}

RequestId CommsApi::writeEcuFile(EcuFileType type, const korr::String& path)
{
    CommsEcuFiles* files = requireCapability<CommsEcuFiles>();
    return files ? files->writeEcuFile(type, path) : 0;
}

RequestId CommsApi::readEcuFile(EcuFileType type, const korr::String& path)
{
    CommsEcuFiles* files = requireCapability<CommsEcuFiles>();
    return files ? files->readEcuFile(type, path) : 0;
}

RequestId CommsApi::readEcuFilePartial(EcuFileType type, const korr::String& path,
                                       std::int64_t offset, std::int64_t length)
{
    CommsEcuFiles* files = requireCapability<CommsEcuFiles>();
    return files ? files->readEcuFilePartial(type, path, offset, length) : 0;
}

RequestId CommsApi::eraseEcuFile(EcuFileType type)
{
    CommsEcuFiles* files = requireCapability<CommsEcuFiles>();
    return files ? files->eraseEcuFile(type) : 0;
}

RequestId CommsApi::memoryRequest(const CommsCommand& command, int retries, int maxOpLength)
{
    return requireProtocol().memoryRequest(command, retries, maxOpLength);
}

TransactionSignals* CommsApi::attachSignals(RequestId id, const TransactionSignals& signals)
{
    return requireProtocol().attachSignals(id, signals);
}

} // namespace vellora
