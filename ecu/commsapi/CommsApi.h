#pragma once
// vellora::CommsApi: an ECU's gateway to its comms engine. It owns the
// engine (a vellora::Comms built by a comms factory when a connection is
// opened), forwards every ECU-facing operation to it (to the engine's core or
// to the capability that holds the operation), keeps the registry of
// live-data listeners of the connection with the observers that hear of its
// changes, and hands the ECU services it was made with (the comms switches
// and permitted baud rates among them) to every engine it makes.
//
// Queries and controls never throw: without an engine, or without the
// capability they need, they answer false, 0 or an empty value and do
// nothing. Request operations answer the id of the queued request (0 when
// nothing was queued, also when the engine lacks the capability) and throw
// korr::InternalException "Comms protocol layer not created" without an
// engine.
//
// Main thread only. The two process-wide flags of the live-data registry
// are atomics.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/ICommsHandler.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/services/EcuServices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class CommsFactory;
class ICommsClient;

namespace comms {
class XferStream;
}

// The comms state of a connection, from its status word.
enum class CommsState : int
{
    Closed = 0,
    Open = 1,
    Identified = 2,
    Failing = 3,
    RecentlyFailed = 4,
};

// Told of every change of a CommsApi's data-listener registry.
class DataListenerObserver
{
public:
    virtual ~DataListenerObserver() = default;
    // The registry the observer follows, or null when it is detached.
    virtual void attachDataListeners(DataListenerRegistry* registry) = 0;
    // The registry changed; the engine's live-data requests are already
    // rebuilt.
    virtual void dataListenersChanged() = 0;
    // Busy observers keep the connection from closing quietly.
    virtual bool isBusy() const { return false; }
};

class CommsApi : public korr::GuardedObject
{
public:
    // The baud rates the ECU mediator permits, in the order it sets them.
    static constexpr std::array<std::uint32_t, 7> kMediatorBaudRates = {9600,  14400, 19200, 28800,
                                                                        38400, 57600, 115200};
    // The measurement rate a new CommsApi gives its engines.
    static constexpr std::uint32_t kDefaultMeasurementRate = 10;

    // The services of the ECU it serves (null: the defaults).
    explicit CommsApi(EcuServicesPtr services);
    virtual ~CommsApi();
    CommsApi(const CommsApi&) = delete;
    CommsApi& operator=(const CommsApi&) = delete;

    // ---- The ECU services: the comms switches ("port/hotplug",
    // "port/high_baud", "port/high_baud_on_com", "port/comms_throttling")
    // and the permitted baud rates among them ----
    const EcuServices& services() const { return *services_; }
    const EcuServicesPtr& servicesPtr() const { return services_; }
    const PortOptions& portOptions() const { return services_->portOptions; }
    // True when the permitted baud rates are empty or hold the rate.
    bool isBaudRatePermitted(std::uint32_t rate) const;
    // The live-data registry changed / a notification of it is pending.
    // Each setter answers the previous value.
    static bool dataListenersChangedFlag();
    static bool setDataListenersChangedFlag(bool on);
    static bool notificationPending();
    static bool setNotificationPending(bool on);
    // The live comms APIs of the process, oldest first.
    static std::vector<CommsApi*> instances();

    // ---- Opening and closing ----
    // Creates the engine and connects it. A non-zero connect code discards
    // the engine and is answered; 0: the engine is starting. Throws what
    // createProtocol throws.
    EcuError open(ICommsClient* client, const std::shared_ptr<CommsFactory>& factory);
    // Replaces the engine with a new one from the factory, for the client.
    // korr::InternalException "Could not create comms protocol layer" when
    // the factory builds none.
    void createProtocol(ICommsClient* client, const std::shared_ptr<CommsFactory>& factory);
    // Deletes the engine (it shuts down in its destructor).
    void destroyProtocol();
    // The engine, or null.
    Comms* protocol() const { return protocol_.get(); }

    // ---- Queries and controls ----
    bool isOpen() const;
    // Open and identified, and not failing.
    bool isReady() const;
    bool isSecured() const;
    CommsState state() const;
    std::uint32_t statusWord() const;
    bool hasBusyObserver() const;
    // The client that opened the current engine; null without one.
    ICommsClient* owner() const;
    std::uint32_t currentBaudRate() const;
    std::uint32_t maxPacketSize() const;
    bool isStopping() const;
    // What the engine reported last; empty without an engine.
    EcuIdentity identity() const;
    // The engine's rate, 0.0 without one.
    double measurementRate() const;
    // The rate held for new engines.
    std::uint32_t storedMeasurementRate() const { return measurementRate_; }
    // A changed rate is stored (truncated) and passed to the engine.
    void setMeasurementRate(double rate);
    void disconnect();
    void onDefinitionLoaded(Vdf* definition);
    void cancelRequest(RequestId id);
    void writeCacheAdd(const EcuDataRef& range, const std::vector<std::uint8_t>& data);
    void writeCacheFlush();
    bool writeCacheContains(const EcuDataRef& range) const;
    bool writeCacheIdle() const;
    // The definition settings (0 absent, 1 on, 2 off) that the connection
    // reads for the two optimisation flags. Decision: the write flag follows
    // "COMMS_READ_OPTIMIZE" just as the read flag does; "COMMS_WRITE_OPTIMIZE"
    // does not drive it. Definitions name that constant but none is known to
    // set it apart from the read setting, and a definition that turns read
    // optimisation off for a unit's firmware expects merged writes off too.
    static constexpr const char* kReadOptimizeSetting = "COMMS_READ_OPTIMIZE";
    static constexpr const char* kWriteOptimizeSetting = "COMMS_READ_OPTIMIZE";
    // Merged live-data reads.
    void setReadOptimization(bool on);
    // Write-cache writes held open so that neighbouring writes merge.
    void setWriteOptimization(bool on);
    // Several commands per packet.
    void setMultiplePackets(bool on);

    // ---- Live-data listeners ----
    DataListenerRegistry& dataListeners() { return dataListeners_; }
    const DataListenerRegistry& dataListeners() const { return dataListeners_; }
    void addDataListener(const DataListener& listener);
    void removeDataListener(const DataListener& listener);
    void clearDataListeners();
    // The engine rebuilds its live-data requests, then the observers hear
    // of the change in registration order.
    void dataListenersChanged();
    void addObserver(DataListenerObserver* observer);
    void removeObserver(DataListenerObserver* observer);

    // ---- Comms handlers (producers of live data besides the engine) ----
    // Appends the handler when absent, hands it the registry and flags a
    // notification pass. Null is ignored.
    void addCommsHandler(ICommsHandler* handler);
    // When registered: takes the registry back (null) and removes it.
    void removeCommsHandler(ICommsHandler* handler);
    // True when a registered handler is active.
    bool hasActiveCommsHandler() const;
    const std::vector<ICommsHandler*>& commsHandlers() const { return handlers_; }
    // The comms notification pass (main thread): when the pending flag is
    // set, clears it and, for every comms API, runs its engine's main-thread
    // notification (when open) and then process of each of its handlers.
    // Answers whether a pass ran.
    static bool runNotificationPass();

    // ---- Requests (each answers the request id, 0 when none was queued) ----
    RequestId identify();
    RequestId readSecurityState();
    RequestId writePassword(const korr::String& password);
    RequestId clearPassword();
    RequestId destroySecureCalibration();
    RequestId readCalibration(ICalibration* target);
    // flag: the full image after a clear to defaults.
    RequestId writeCalibration(ICalibration* source, bool flag);
    RequestId clearCalibration(ICalibration* target);
    RequestId uploadFirmwareFile(const korr::String& path, FirmwareTarget target);
    // The engine's upload of a firmware file with the file's identity.
    RequestId uploadFirmwareFile(const korr::String& path, const EcuIdentity& identity);
    // Creates the engine as open does, then starts its recovery upload.
    RequestId openForRecovery(const korr::String& path, ICommsClient* client,
                              const std::shared_ptr<CommsFactory>& factory,
                              const EcuIdentityList& identities);
    RequestId uploadCoProcessorFile(const korr::String& path);
    RequestId downloadLog(const korr::String& path, bool erase);
    RequestId eraseLog();
    // 0 when the connection has no definition or no "TXBaudEx".
    RequestId switchTransferRate(std::uint32_t rate);
    // The code images read from the ECU into the file (CommsTransfers): its
    // bootloader code, then (blocks 3 to 5) its application code,
    // co-processor bootloader code and co-processor application code.
    RequestId downloadBootloaderCode(const korr::String& path);
    RequestId downloadBlock3(const korr::String& path);
    RequestId downloadBlock4(const korr::String& path);
    RequestId downloadBlock5(const korr::String& path);
    RequestId programControl();
    RequestId readUnsecureData(EcuObject* list);
    RequestId writeBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> source);
    RequestId readBlob(const BlobEntry& blob, std::shared_ptr<comms::XferStream> target);
    RequestId writeEngineHistoryLog(const korr::String& path);
    RequestId readEngineHistoryLog(const korr::String& path);
    RequestId writeEcuFile(EcuFileType type, const korr::String& path);
    RequestId readEcuFile(EcuFileType type, const korr::String& path);
    RequestId readEcuFilePartial(EcuFileType type, const korr::String& path, std::int64_t offset,
                                 std::int64_t length);
    RequestId eraseEcuFile(EcuFileType type);
    // The engine's memory request (Comms::memoryRequest) for the command:
    // by its code a read (2) or a write (3) of its range, or a code the
    // engine knows besides. `retries`: how often a failed operation is sent
    // again; `maxOpLength` caps the bytes of one operation (negative: none).
    RequestId memoryRequest(const CommsCommand& command, int retries = Comms::kDefaultMemoryRetries,
                            int maxOpLength = -1);
    // Gives the queued request the signal set; answers the request's copy,
    // or null when no request has that id.
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals);

    // The engine, or korr::InternalException "Comms protocol layer not
    // created" (for callers that drive the engine directly).
    Comms& requireProtocol() const;

private:
    // The engine's capability; null without an engine or without it.
    template <class Capability>
    Capability* capability() const
    {
        return protocol_ ? protocol_->capability<Capability>() : nullptr;
    }
    // The same for a request: throws without an engine.
    template <class Capability>
    Capability* requireCapability() const
    {
        return requireProtocol().capability<Capability>();
    }

    EcuServicesPtr services_;
    std::unique_ptr<Comms> protocol_;
    DataListenerRegistry dataListeners_;
    std::vector<DataListenerObserver*> observers_;
    std::vector<ICommsHandler*> handlers_;
    ICommsClient* owner_ = nullptr;
    std::uint32_t measurementRate_ = kDefaultMeasurementRate;
};

} // namespace vellora
