#include "ecu/xcp/XcpComms.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/XcpDataListener.h"
#include "ecu/xcp/XcpMonitorTrace.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestDurazuFlash.h"
#include "ecu/xcp/XcpRequestIdentify.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestPGM.h"
#include "ecu/xcp/XcpRequestRawPacket.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace vellora {
namespace xcpcomms_detail {

constexpr EcuError kAlreadyInProgress = 10;

// A fresh name in the temporary folder for a calibration transfer's stream.
korr::String calibrationTempPath()
{
    static std::atomic<std::uint64_t> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "xcpcal-" + std::to_string(std::uint64_t(now)) + "-" +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    korr::String folder = korr::tempPath();
    if (!folder.empty() && folder.toUtf8().back() != '/')
        folder = folder + korr::String(L"/");
    return folder + korr::String(name);
}

// The calibration as far as a completion can tell whether it still lives:
// calibrations that are guarded objects are followed, others are trusted.
struct CalibrationRef
{
    explicit CalibrationRef(ICalibration* calibration)
        : raw(calibration), guard(dynamic_cast<korr::GuardedObject*>(calibration)),
          guarded(guard.get() != nullptr)
    {}

    ICalibration* get() const
    {
        if (guarded && !guard.get())
            return nullptr;
        return raw;
    }

    ICalibration* raw;
    korr::GuardedPtr<korr::GuardedObject> guard;
    bool guarded;
};

// The named constants the EPK check reads: the number (none when absent or
// not a number) and the text (empty when absent) of a definition's identity
// member, else of its system constant of that name. The number is taken as
// a 64-bit integer.
std::optional<std::int64_t> numberOf(const korr::JsonValue& value)
{
    if (!value.isNumber())
        return std::nullopt;
    const korr::JsonNumber& n = value.number();
    switch (n.kind) {
    case korr::JsonNumber::Signed:
        return n.i;
    case korr::JsonNumber::Unsigned:
        return std::int64_t(n.u);
    default:
        if (!std::isfinite(n.d) || n.d <= -9.2e18 || n.d >= 9.2e18)
            return std::nullopt;
        return std::int64_t(n.d);
    }
}

std::optional<std::int64_t> definitionNumber(const Vdf& definition, const char* name)
{
    for (const korr::JsonMember& m : definition.identity().members())
        if (m.key == name)
            return numberOf(m.value);
    if (const std::vector<korr::String>* row = definition.findSystemConstant(korr::String(name))) {
        if (row->size() < 2)
            return std::nullopt;
        const std::string text = (*row)[1].toUtf8();
        if (text.empty())
            return std::nullopt;
        try {
            std::size_t used = 0;
            const long long value = std::stoll(text, &used, 0);
            if (used == text.size())
                return std::int64_t(value);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::string definitionText(const Vdf& definition, const char* name)
{
    if (definition.identity().has(name))
        return definition.identity().stringValue(name).value_or(std::string());
    if (const std::vector<korr::String>* row = definition.findSystemConstant(korr::String(name)))
        if (row->size() >= 2)
            return (*row)[1].toUtf8();
    return std::string();
}

std::uint32_t mappingWord(const Region::XcpMapping& block, std::size_t at)
{
    return std::uint32_t(block[at]) | (std::uint32_t(block[at + 1]) << 8) |
           (std::uint32_t(block[at + 2]) << 16) | (std::uint32_t(block[at + 3]) << 24);
}

} // namespace xcpcomms_detail

using namespace xcpcomms_detail;

XcpComms::XcpComms(const CommsOwner& owner, std::shared_ptr<XcpCommsFactory> factory)
    : owner_(owner), factory_(std::move(factory)),
      protocolRecord_(protocolSpecForKind(ProtocolKind::Xcp))
{
    if (owner_.client)
        monitor_ = owner_.client->commsMonitor();
    notifySignal_.connect(this, &XcpComms::notifyMainThread);
    writeCache_ = std::make_unique<XcpWriteCache>(static_cast<XcpWriteCacheOwner&>(*this));
}

XcpComms::~XcpComms()
{
    try {
        destroyWorker();
    } catch (...) {
        korr::logging::logError("XcpComms: exception while stopping the worker");
    }
}

// ---- Worker ----

void XcpComms::requireWorker() const
{
    if (!worker_)
        throw korr::InternalException(
            korr::translate("Can't queue requests until after connect has been called"));
}

bool XcpComms::createWorker()
{
    std::unique_ptr<XcpTransport> transport =
        factory_ ? factory_->createTransport(monitor_) : nullptr;
    if (!transport)
        return false;
    std::shared_ptr<XcpTraceSink> trace;
    if (monitor_)
        trace = std::make_shared<XcpMonitorTrace>(monitor_);
    // The old worker goes first: its thread must not outlive its requests'
    // signal sets.
    destroyWorker();
    worker_ = std::make_unique<XcpAsync>(std::move(transport), *this, std::move(trace));
    return true;
}

void XcpComms::destroyWorker()
{
    if (!worker_)
        return;
    std::unique_ptr<XcpAsync> old = std::move(worker_);
    old->stop();
    old->join();
    old.reset();
    // Requests and writes of the old worker never complete: the cache frees
    // the writes' places and its store decides about their bytes.
    signals_.clear();
    rangesPending_ = false;
    writeCache_->workerEnded();
}

EcuError XcpComms::connect()
{
    if (worker_)
        return kAlreadyInProgress;
    // A port the factory cannot make (a missing CAN adapter driver).
    if (!createWorker())
        return ecuerror::kInvalidPort;
    const RequestId id = beginRequest();
    worker_->postConnect(id);
    notifyMainThread();
    return 0;
}

void XcpComms::disconnect(DisconnectMode how)
{
    if (!worker_)
        return;
    worker_->stop();
    if (how == DisconnectMode::StopAndWait) {
        destroyWorker();
        applyState(0);
    }
}

void XcpComms::notify()
{
    korr::postSignalToMainThread(notifySignal_);
}

XcpTransactionId XcpComms::nextTransactionId()
{
    return owner_.client ? owner_.client->nextTransactionId() : 0;
}

// ---- Definition and settings ----

std::unique_ptr<XcpSettings> XcpComms::settingsFor(const Vdf* definition)
{
    auto settings = std::make_unique<XcpSettings>();
    if (!definition)
        return settings;
    settings->addressOffset = std::uint32_t(definition->xcp.addressOffset);
    for (std::size_t i = 0; i < settings->timeouts.size(); ++i)
        // A time-out the definition leaves at 0 was never given: the default
        // stays (a 0 ms time-out would fail every command).
        if (definition->xcp.timeouts[i] != 0)
            settings->timeouts[i] = definition->xcp.timeouts[i];
    settings->canBlock = definition->xcp.can;
    settings->tcpBlock = definition->xcp.tcp;
    settings->udpBlock = definition->xcp.udp;
    // The definition names the seed-and-key libraries and their folder (none:
    // the default one); the master loads them through the provider when it
    // first unlocks a resource.
    const VdfXcpSettings& xcp = definition->xcpSettings;
    if (!xcp.seedAndKeyLibraries.empty()) {
        const korr::String folder =
            xcp.seedAndKeyFolder.empty() ? XcpSeedAndKeyDLL::defaultFolder() : xcp.seedAndKeyFolder;
        settings->seedAndKeyProvider = [names = xcp.seedAndKeyLibraries, folder] {
            return XcpSeedAndKeyDLL::loadLibraries(names, folder);
        };
    }
    const int regions = definition->regionCount();
    for (int i = 0; i < regions; ++i) {
        const Region* region = definition->regionAt(i);
        if (!region)
            continue;
        const Region::XcpMapping& block = region->xcpMapping();
        XcpSegmentMapping mapping;
        mapping.extension = block[2];
        mapping.source = mappingWord(block, 12);
        mapping.mapped = mappingWord(block, 16);
        mapping.length = mappingWord(block, 20);
        settings->segmentMappings.push_back(mapping);
    }
    return settings;
}

void XcpComms::onEcuDefinitionLoaded(Vdf* definition)
{
    definition_ = korr::GuardedPtr<Vdf>(definition);
    if (!worker_)
        return;
    worker_->postCommand(XcpCommand(settingsFor(definition)));
    if (definition && !epkInIdentity_) {
        const std::optional<std::int64_t> address = definitionNumber(*definition, "ADDR_EPK");
        const std::string expected = definitionText(*definition, "EPK");
        if (address && !expected.empty()) {
            const RequestId id = beginRequest();
            worker_->postVerifyEpk(id, std::uint32_t(*address), expected);
        }
    }
    applyState(definition ? (state_ | kStateDefinition) : (state_ & ~kStateDefinition));
}

// ---- State ----

void XcpComms::applyState(std::uint32_t state)
{
    if (state == state_)
        return;
    const bool wasRunning = (state_ & kStateRunning) != 0;
    state_ = state;
    publishedStatus_ = state;
    korr::GuardedPtr<XcpComms> self(this);
    ICommsClient* client = owner_.client;
    if (client)
        client->onCommsStatusFlags(state);
    if (!self)
        return;
    if (wasRunning && !(state & kStateRunning)) {
        korr::logging::logInfo("XcpComms::onDisconnected");
        if (client) {
            client->onStatusMessage(0, korr::String(korr::translate("Disconnected")), CommsMsgInfo);
            if (!self)
                return;
            client->onCommsStatus(0, ecuerror::kDisconnected);
        }
    }
}

void XcpComms::notifyMainThread()
{
    // A handler that comes back here (a nested event loop) leaves the
    // delivery to the outer call.
    if (delivering_ || !worker_)
        return;
    korr::GuardedPtr<XcpComms> self(this);
    delivering_ = true;
    struct Reset
    {
        korr::GuardedPtr<XcpComms>& self;
        ~Reset()
        {
            if (self)
                self->delivering_ = false;
        }
    } reset{self};
    XcpAsync* worker = worker_.get();
    worker->beginDelivery();
    XcpEvent event;
    while (worker_.get() == worker && worker->takeEvent(event)) {
        handleEvent(event);
        if (!self)
            return;
        event.value = std::monostate{};
    }
    if (!worker_ || worker_.get() != worker)
        return;
    std::uint32_t state = state_;
    if (worker->finished()) {
        state &= ~kStateRunning;
        // The ended worker carries out no more writes.
        writeCache_->workerEnded();
    } else {
        state |= kStateRunning;
    }
    applyState(state);
}

// ---- Requests ----

RequestId XcpComms::beginRequest()
{
    const RequestId id = nextTransactionId();
    signals_.try_emplace(id);
    return id;
}

RequestId XcpComms::queueRequest(std::unique_ptr<XcpRequest> request, RequestId id)
{
    worker_->postRequest(std::move(request));
    return id;
}

TransactionSignals* XcpComms::signalsOf(RequestId id)
{
    auto it = signals_.find(id);
    return it == signals_.end() ? nullptr : &it->second;
}

void XcpComms::cancelRequest(RequestId id)
{
    if (worker_)
        worker_->postCancel(id);
}

bool XcpComms::requestResult(RequestId id, TransactionSignals& out)
{
    TransactionSignals* signals = signalsOf(id);
    if (!signals)
        return false;
    out = *signals;
    return true;
}

TransactionSignals* XcpComms::attachSignals(RequestId id, const TransactionSignals& signals)
{
    TransactionSignals* held = signalsOf(id);
    if (!held)
        return nullptr;
    *held = signals;
    return held;
}

RequestId XcpComms::identify()
{
    requireWorker();
    const RequestId id = beginRequest();
    return queueRequest(std::make_unique<XcpRequestIdentify>(worker_->core(), id), id);
}

RequestId XcpComms::readCalibration(ICalibration* calibration)
{
    if (!calibration || !definition_.get())
        return 0;
    requireWorker();
    auto transfer = std::make_shared<CalibrationTransfer>(
        std::make_unique<korr::TempFileStream>(calibrationTempPath()));
    transfer->buildRegions(*calibration);
    CalibrationRef target(calibration);
    const RequestId id = beginRequest();
    worker_->postReadCalibration(id, std::move(transfer),
                                 [target](EcuError code, CalibrationTransfer& done) {
                                     ICalibration* calibration = target.get();
                                     if (!calibration || code != 0)
                                         return;
                                     for (std::size_t i = 0; i < done.regionCount(); ++i)
                                         done.applyToCalibration(i, *calibration);
                                 });
    return id;
}

RequestId XcpComms::writeCalibration(ICalibration* calibration, bool)
{
    if (!calibration || !definition_.get())
        return 0;
    requireWorker();
    auto transfer = std::make_shared<CalibrationTransfer>(
        std::make_unique<korr::TempFileStream>(calibrationTempPath()));
    transfer->buildRegions(*calibration);
    transfer->fillFromCalibration(*calibration);
    const RequestId id = beginRequest();
    worker_->postWriteCalibration(id, std::move(transfer), nullptr);
    return id;
}

RequestId XcpComms::memoryRequest(const CommsCommand& command, int retries, int)
{
    XcpAddressRange range;
    range.address = command.address;
    range.size = command.size;
    range.extension = std::uint8_t(command.page);
    const std::uint16_t count = std::uint16_t(std::clamp(retries, 0, 0xFFFF));
    switch (command.code) {
    case commscode::kRead: {
        requireWorker();
        const RequestId id = beginRequest();
        worker_->postRead(id, range, count);
        return id;
    }
    case commscode::kWrite: {
        requireWorker();
        std::vector<std::uint8_t> data = command.data.toVector();
        data.resize(range.size);
        const RequestId id = beginRequest();
        worker_->postWrite(id, range, std::move(data), count);
        return id;
    }
    case commscode::kRaw: {
        requireWorker();
        const RequestId id = beginRequest();
        worker_->postRawPacket(id, command.data.toVector());
        return id;
    }
    default:
        return 0;
    }
}

void XcpComms::setMeasurementRate(double rate)
{
    if (worker_)
        worker_->postCommand(XcpCommand(xcpcommand::MeasurementRate{rate}));
}

// ---- Firmware ----

RequestId XcpComms::uploadFirmwareFile(const korr::String& path, FirmwareTarget)
{
    return queueFirmware(path, EcuIdentity(), XcpRequestDurazuFlash::kModeFlash);
}

RequestId XcpComms::uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity)
{
    return queueFirmware(path, identity, XcpRequestDurazuFlash::kModeFlash);
}

RequestId XcpComms::openForRecovery(const korr::String& path, const EcuIdentityList& identities)
{
    return queueFirmware(path, identities.empty() ? EcuIdentity() : identities.front(),
                         XcpRequestDurazuFlash::kModeRecover);
}

RequestId XcpComms::queueFirmware(const korr::String& path, const EcuIdentity& identity,
                                  std::uint32_t mode)
{
    if (XcpRequestDurazuFlash::isLibraryImage(path)) {
        // The flash library brings up its own link: a worker is started
        // when none runs (a recovery has no connection to start from).
        if (!worker_) {
            if (!createWorker())
                throw korr::InternalException(
                    korr::translate("Could not create the XCP transport"));
            notifyMainThread();
        }
        const RequestId id = beginRequest();
        return queueRequest(std::make_unique<XcpRequestDurazuFlash>(
                                worker_->core(), id, path, identity, mode,
                                DurazuFlashDll::folder(*servicesOrDefaults(owner_.services))),
                            id);
    }
    requireWorker();
    const RequestId id = beginRequest();
    return queueRequest(std::make_unique<XcpRequestPGM>(worker_->core(), id, path), id);
}

// ---- Write cache ----

void XcpComms::writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes)
{
    writeCache_->store(ref, bytes);
    pumpWrites();
}

void XcpComms::writeCacheFlush()
{
    writeCache_->flush();
}

bool XcpComms::writeCacheContains(const EcuDataRef& ref)
{
    return writeCache_->contains(ref);
}

bool XcpComms::writeCacheIdle()
{
    return writeCache_->idle();
}

void XcpComms::pumpWrites()
{
    // Before connect, and after the worker ended, the writes stay stored.
    if (worker_ && !worker_->finished())
        writeCache_->pumpTo(*worker_);
}

void XcpComms::onWriteFailed(const Operation& record)
{
    if (owner_.client)
        owner_.client->onCommsEvent(0, record);
}

void XcpComms::writeGivenUp(const Operation&, const korr::String& text)
{
    if (owner_.client)
        owner_.client->onStatusMessage(0, text, CommsMsgError);
}

// ---- Live data ----

void XcpComms::refreshLiveData()
{
    if (rangesPending_ || !worker_)
        return;
    rangesPending_ = true;
    worker_->postEvent(XcpEvent(xcpevent::RebuildRanges{}));
}

unsigned XcpComms::pollRangeLimit(const XcpConnectionParameters& parameters)
{
    const unsigned granularity = parameters.addressGranularity();
    const unsigned elements = parameters.maxCto / granularity;
    if (elements < 2)
        return 0;
    return std::uint16_t((elements - 1) * granularity);
}

void XcpComms::rebuildRanges()
{
    rangesPending_ = false;
    if (!worker_)
        return;
    xcpcommand::DataRanges command;
    if ((state_ & kStateDefinition) && owner_.registry) {
        const unsigned limit = pollRangeLimit(parameters_);
        if (limit > 0)
            command.ranges = xcpPolledRanges(*owner_.registry, std::uint16_t(limit));
    }
    worker_->postCommand(XcpCommand(std::move(command)));
}

// ---- Events ----

void XcpComms::handleEvent(XcpEvent& event)
{
    korr::GuardedPtr<XcpComms> self(this);
    ICommsClient* client = owner_.client;
    switch (event.kind()) {
    case 1: {
        const auto& e = *event.get<xcpevent::Message>();
        if (TransactionSignals* s = signalsOf(e.id)) {
            const TransactionSignals copy = *s;
            copy.logMessage->emit(e.text, e.level);
            if (!self)
                return;
        }
        if (client)
            client->onStatusMessage(e.id, e.text, e.level);
        break;
    }
    case 2: {
        const auto& e = *event.get<xcpevent::Failure>();
        if (TransactionSignals* s = signalsOf(e.id)) {
            const TransactionSignals copy = *s;
            copy.failed->emit(e.code);
            if (!self)
                return;
        }
        if (client)
            client->countCommsFailure(e.id, e.code);
        break;
    }
    case 3: {
        auto& e = std::get<xcpevent::Completion>(event.value);
        const RequestId id = e.id;
        const EcuError code = e.code;
        if (e.function) {
            XcpCompletion function = std::move(e.function);
            function(code);
            if (!self)
                return;
        }
        // The entry goes with its request: a long session keeps none.
        auto it = signals_.find(id);
        if (it != signals_.end()) {
            const TransactionSignals copy = std::move(it->second);
            signals_.erase(it);
            copy.completed->emit(code);
            if (!self)
                return;
        }
        if (client)
            client->onCommsStatus(id, code);
        break;
    }
    case 4: {
        const auto& e = *event.get<xcpevent::MemoryResult>();
        Operation record;
        record.command.address = e.range.address;
        record.command.size = e.range.size;
        record.command.page = e.range.extension;
        record.command.code = std::uint16_t(e.kind);
        record.command.data.assign(e.bytes);
        record.data.assign(e.bytes);
        record.error = 0;
        if (TransactionSignals* s = signalsOf(e.id)) {
            const TransactionSignals copy = *s;
            MemoryResult result;
            result.command = record.command;
            copy.memoryResult->emit(result);
            if (!self)
                return;
        }
        if (client)
            client->onMemoryResult(e.id, record);
        break;
    }
    case 6: {
        const auto& e = *event.get<xcpevent::Identity>();
        epkInIdentity_ = e.identity.has("EPK");
        baseIdentity_ = e.identity;
        extendedIdentity_ = e.identity;
        if ((epkInIdentity_ || !e.identity.has("IsXcpIdentityNotSupported")) && client) {
            // No baud rate: 0.
            client->onIdentified(e.identity, factory_ ? factory_->portKind() : PortKind::None, 0);
            if (!self)
                return;
        }
        rangesPending_ = false;
        refreshLiveData();
        break;
    }
    case 7: {
        const auto& e = *event.get<xcpevent::Progress>();
        if (TransactionSignals* s = signalsOf(e.id)) {
            const TransactionSignals copy = *s;
            copy.progress->emit(e.fraction);
            if (!self)
                return;
        }
        if (client)
            client->requestProgress(e.id, e.fraction);
        break;
    }
    case 8:
        parameters_ = event.get<xcpevent::ConnectionParameters>()->parameters;
        refreshLiveData();
        break;
    case 9:
        rebuildRanges();
        break;
    case 10: {
        const auto& e = *event.get<xcpevent::LiveData>();
        if (owner_.registry)
            xcpDeliverLiveData(*owner_.registry, e.range, e.bytes, e.replyTimeUs);
        break;
    }
    case 11: {
        const auto& e = *event.get<xcpevent::SlaveStatus>();
        XcpEvent message(xcpevent::Message{
            0, CommsMsgInfo, XcpMonitorTrace::statusText("Status updated: %0 %1 %2 %3", e)});
        handleEvent(message);
        break;
    }
    case 12: {
        const auto& e = *event.get<xcpevent::ConnectionState>();
        applyState(e.degraded ? (state_ | kStateDegraded) : (state_ & ~kStateDegraded));
        break;
    }
    default:
        break;
    }
}

} // namespace vellora
