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
int commsStateOf(std::uint32_t status)
{
    if (!(status & Comms::kStatusConnected))
        return 0;
    if (status & Comms::kStatusFailing)
        return 3;
    if (status & Comms::kStatusRecentFailure)
        return 4;
    if (status & Comms::kStatusDefinition)
        return 2;
    return 1;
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
        protocol_->disconnect(1);
        protocol_.reset();
    }
    owner_ = nullptr;
    // Observers still registered are not called: they may already be gone.
    // An observer removes itself before the API it follows goes.
    observers_.clear();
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

int CommsApi::open(ICommsClient* client, const std::shared_ptr<CommsFactory>& factory)
{
    createProtocol(client, factory);
    const EcuError code = protocol_->connect();
    if (code != 0) {
        protocol_.reset();
        owner_ = nullptr;
    }
    return int(code);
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

int CommsApi::state() const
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
    return protocol_ ? protocol_->currentBaudRate() : 0;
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
        protocol_->disconnect(0);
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
    if (protocol_)
        protocol_->setLiveDataOption(on ? 1 : 0);
}

// Write optimisation holds cache writes open so that neighbours merge.
void CommsApi::setWriteOptimization(bool on)
{
    if (protocol_)
        protocol_->setWriteCacheOption(on);
}

void CommsApi::setMultiplePackets(bool on)
{
    if (protocol_)
        protocol_->setBatching(on);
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

// ---- Requests ----

RequestId CommsApi::identify()
{
    return requireProtocol().identify();
}

RequestId CommsApi::readSecurityState()
{
    return requireProtocol().readSecurityState();
}

RequestId CommsApi::writePassword(const korr::String& password)
{
    return requireProtocol().setPassword(password);
}

RequestId CommsApi::clearPassword()
{
    return requireProtocol().clearPassword();
}

RequestId CommsApi::destroySecureCalibration()
{
    return requireProtocol().destroySecureCalibration();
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
    return requireProtocol().clearCalibration(target);
}

RequestId CommsApi::uploadFirmwareFile(const korr::String& path, int target)
{
    return requireProtocol().uploadFirmware(path, target);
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
    return protocol_->openForRecovery(path, identities);
}

RequestId CommsApi::uploadCoProcessorFile(const korr::String& path)
{
    return requireProtocol().programFirmware(path);
}

RequestId CommsApi::downloadLog(const korr::String& path, bool erase)
{
    return requireProtocol().downloadEcuLog(path, erase);
}

RequestId CommsApi::eraseLog()
{
    return requireProtocol().eraseEcuLog();
}

RequestId CommsApi::switchTransferRate(std::uint32_t rate)
{
    return requireProtocol().switchBaudRate(rate);
}

RequestId CommsApi::downloadBlock2(const korr::String& path)
{
    return requireProtocol().downloadBootloaderCode(path);
}

RequestId CommsApi::downloadBlock3(const korr::String& path)
{
    return requireProtocol().downloadApplicationCode(path);
}

RequestId CommsApi::downloadBlock4(const korr::String& path)
{
    return requireProtocol().downloadBootloaderImage(path);
}

RequestId CommsApi::downloadBlock5(const korr::String& path)
{
    return requireProtocol().downloadApplicationImage(path);
}

RequestId CommsApi::programControl()
{
    return requireProtocol().programControl();
}

RequestId CommsApi::readUnsecureData(EcuObject* list)
{
    return requireProtocol().downloadUnsecureData(list);
}

RequestId CommsApi::writeBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> source)
{
    return requireProtocol().writeBlob(blob, std::move(source));
}

RequestId CommsApi::readBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> target)
{
    return requireProtocol().readBlob(blob, std::move(target));
}

RequestId CommsApi::writeEngineHistoryLog(const korr::String& path)
{
    return requireProtocol().uploadHistoryLog(path);
}

RequestId CommsApi::readEngineHistoryLog(const korr::String& path)
{
    return requireProtocol().downloadHistoryLog(path);
}

RequestId CommsApi::writeEcuFile(int fileType, const korr::String& path)
{
    return requireProtocol().uploadFile(fileType, path);
}

RequestId CommsApi::readEcuFile(int fileType, const korr::String& path)
{
    return requireProtocol().downloadFile(fileType, path);
}

RequestId CommsApi::readEcuFilePartial(int fileType, const korr::String& path, std::int64_t offset,
                                       std::int64_t length)
{
    return requireProtocol().downloadFileRange(fileType, path, offset, length);
}

RequestId CommsApi::eraseEcuFile(int fileType)
{
    return requireProtocol().eraseFile(fileType);
}

RequestId CommsApi::readMemoryRange(const CommsCommand& access, int count, int limit)
{
    return requireProtocol().memoryRequest(access, count < 0 ? 16 : count, limit);
}

TransactionSignals* CommsApi::attachSignals(RequestId id, const TransactionSignals& signals)
{
    return requireProtocol().attachSignals(id, signals);
}

} // namespace vellora
