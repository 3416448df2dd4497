#pragma once
// vellora::comms::KorrComms: the protocol engine of this system's ECUs, one
// per connection. It owns the gateway (and through it the port and the
// current protocol record) and composes the parts that own the rest of its
// state:
//   KorrCommsQueues    the request lists, the seven operation queues and
//                      their pools, the exclusive request
//   KorrCommsSender    the send step: one (batched) exchange from a queue
//   KorrCommsThread    the thread, "KorrComms Thread", that opens the port
//                      (retrying every 500 ms), follows unplug and replug,
//                      carries out baud changes, serves the queues by
//                      priority and round robin, paces itself and polls an
//                      idle ECU
//   KorrCommsNotifier  the main thread's turn and the thread's events
//   KorrCommsStatus    the working status word and the throughput
//   CommsThrottle      the thread's pacing
// and the keep-alive request, the security state, the write cache (served
// through the general queue) and, when the owner has a data listener
// registry, the live-data handler (served through the live-data queue).
//
// Requests live on the main thread. The thread sends their operations and
// moves finished ones to the done queue; the notifier (notifyMainThread),
// posted to the main thread's call queue, delivers them to their requests,
// refills the queues and publishes the status word. The thread never calls
// the client, a request's signals or the GUI: what it has to report
// (open failures, baud and address changes, an exception that ended it)
// travels to the main thread with the notifier.
//
// Locks (KorrCommsLocks): the queue lock guards the queues' state and what
// the thread and the main thread share; the send lock is held by the thread
// for a whole send and by the main thread while it removes operations or
// changes the protocol. The send lock is always taken before the queue
// lock, and the queue lock is never held across a request's fillOp or
// onOpDone or a wire exchange. A request's hasThreadWork, isFinished,
// wantsExclusive, suppressKeepAlive and yieldsToPoll may be asked under the
// queue lock and must not call the engine.
//
// It has every capability of CommsCapabilities.h but recovery.
#include "core/foundation/signals/Signal.h"
#include "ecu/comms/CommsThrottle.h"
#include "ecu/comms/ComokRequest.h"
#include "ecu/comms/Gateway.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/KorrCommsLocks.h"
#include "ecu/comms/KorrCommsNotifier.h"
#include "ecu/comms/KorrCommsQueues.h"
#include "ecu/comms/KorrCommsStatus.h"
#include "ecu/comms/KorrCommsThread.h"
#include "ecu/comms/OperationQueue.h"
#include "ecu/comms/SecurityRequest.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsCapabilities.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/definition/ProtocolSpec.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vellora::comms {

class KorrCommsRequest;
class KorrCommsSender;
enum class XferKind : int;
class WriteCache;
class DataListenerHandler;

class KorrComms : public Comms,
                  public CommsBaudControl,
                  public CommsLinkTuning,
                  public CommsSecurity,
                  public CommsCalibrationStore,
                  public CommsTransfers,
                  public CommsEcuFiles,
                  public korr::GuardedObject
{
public:
    KorrComms(const CommsOwner& owner, std::shared_ptr<KorrCommsFactory> factory);
    ~KorrComms() override;
    KorrComms(const KorrComms&) = delete;
    KorrComms& operator=(const KorrComms&) = delete;

    // The ECU services of the owner (the defaults when it gave none); the
    // thread reads the comms switches and the baud search the permitted
    // rates.
    const EcuServices& services() const { return *services_; }
    const PortOptions& portOptions() const { return services_->portOptions; }

    // ---- vellora::Comms ----
    // Starts the thread, which opens the port. korr::InternalException when
    // a thread exists or the gateway holds a port.
    EcuError connect() override;
    void disconnect(DisconnectMode how) override;
    void onEcuDefinitionLoaded(Vdf* definition) override;
    bool isStopping() const override { return false; }
    void cancelRequest(RequestId id) override;
    bool requestResult(RequestId id, TransactionSignals& out) override;
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals) override;
    RequestId identify() override;
    RequestId readCalibration(ICalibration* calibration) override;
    RequestId writeCalibration(ICalibration* calibration, bool clearFirst) override;
    using Comms::uploadFirmwareFile;
    // Block transfer kind 0; the target is not read.
    RequestId uploadFirmwareFile(const korr::String& path, FirmwareTarget target) override;
    RequestId memoryRequest(const CommsCommand& access, int retries, int maxOpLength) override;
    void writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes) override;
    void writeCacheFlush() override;
    bool writeCacheContains(const EcuDataRef& ref) override;
    bool writeCacheIdle() override;
    void refreshLiveData() override;
    void setMeasurementRate(double rate) override;
    double measurementRate() const override { return measurementRate_; }
    void notifyMainThread() override;

    // ---- CommsBaudControl ----
    void setBaudSearch(bool allowed) override;
    void changeBaudRate(std::uint32_t rate) override;
    std::uint32_t currentBaudRate() const override { return currentBaud_; }
    std::uint32_t initialBaudRate() const override { return initialBaud_.load(); }
    RequestId switchBaudRate(std::uint32_t rate) override;

    // ---- CommsLinkTuning ----
    void resetThrottle() override;
    double opsPerSecond() const override { return status_.opsPerSecond(); }
    // The live-data handler's merge setting, then its reset.
    void setReadOptimization(bool on) override;
    // The write cache's hold flag.
    void setWriteOptimization(bool on) override;
    // The gateway's batching (short frames), under the queue lock.
    void setMultiplePackets(bool on) override;

    // ---- CommsSecurity ----
    RequestId readSecurityState() override;
    RequestId writePassword(const korr::String& password) override;
    RequestId clearPassword() override;
    RequestId destroySecureCalibration() override;
    RequestId readUnsecureData(EcuObject* object) override;

    // ---- CommsCalibrationStore ----
    RequestId clearCalibration(ICalibration* calibration) override;
    RequestId programControl() override;

    // ---- CommsTransfers ----
    RequestId uploadFirmwareParts(const korr::String& path, FirmwareTarget selection) override;
    RequestId uploadCoProcessorFile(const korr::String& path) override;
    RequestId downloadLog(const korr::String& path, bool erase) override;
    RequestId eraseLog() override;
    RequestId downloadBootloaderCode(const korr::String& path) override;
    RequestId downloadBlock3(const korr::String& path) override;
    RequestId downloadBlock4(const korr::String& path) override;
    RequestId downloadBlock5(const korr::String& path) override;
    RequestId writeBlob(const BlobEntry& blob, std::shared_ptr<XferStream> source) override;
    RequestId readBlob(const BlobEntry& blob, std::shared_ptr<XferStream> target) override;
    RequestId writeEngineHistoryLog(const korr::String& path) override;
    RequestId readEngineHistoryLog(const korr::String& path) override;

    // ---- CommsEcuFiles ----
    RequestId writeEcuFile(EcuFileType type, const korr::String& path) override;
    RequestId readEcuFile(EcuFileType type, const korr::String& path) override;
    RequestId readEcuFilePartial(EcuFileType type, const korr::String& path, std::int64_t offset,
                                 std::int64_t length) override;
    RequestId eraseEcuFile(EcuFileType type) override;

    // ---- The engine's own ----
    // The current protocol record (the gateway's).
    const ProtocolSpec& protocolSpec() const { return protocolSpec_; }
    // A memory request queued ahead of the general requests (the priority
    // list); the command's code says read (2) or write (3).
    RequestId readMemory(const CommsCommand& command);
    // A memory request in the general list, with the default retries.
    RequestId writeMemory(const CommsCommand& command);

    // ---- Services of the requests ----
    // Queues a request into a list (ownership passes to the engine) and asks
    // the main thread for a refill; answers its id.
    RequestId submit(std::unique_ptr<KorrCommsRequest> request, RequestList list);
    // Removes every queued or finished operation of the request (they go
    // back to the pool undelivered).
    void removeOperationsOf(const Request* request);
    ICommsClient* client() const { return client_; }
    DataListenerRegistry* dataListeners() const { return registry_; }
    ComokRequest& keepAliveRequest() { return *keepAlive_; }
    SecurityState& securityState() { return security_; }
    WriteCache& writeCache() { return *writeCache_; }
    // Null without a data listener registry.
    DataListenerHandler* liveDataHandler() const { return liveData_.get(); }
    // The port gives blocks quickly enough for streamed block reads.
    bool fastBlockTransfer() const { return thread_->portFastBlockTransfer(); }
    // Replaces the bytes with the data that the current protocol decodes
    // from them.
    void decodeReplyData(std::vector<std::uint8_t>& bytes) const;
    // Keep-alive polling off, the "isp enable code" forgotten.
    void resetLinkState();
    std::uint32_t forcedBaudRate() const { return forcedBaud_; }
    bool baudSearch() const { return baudSearch_; }
    // Engine's thread: switch to the rate now (0: the initial rate).
    void applyBaudRate(std::uint32_t rate) { thread_->applyBaudRate(rate); }
    std::uint32_t blobReadChunk() const { return blobReadChunk_; }
    std::uint32_t blobWriteChunk() const { return blobWriteChunk_; }
    bool canOpenInputStream(int streamType) const;
    bool canOpenOutputStream(int streamType) const;
    std::shared_ptr<PortCustomFileIStream> openInputStream(int streamType);
    std::shared_ptr<PortCustomFileOStream> openOutputStream(int streamType);
    // The client's answer; No without a client.
    IgnoreCorruptBlocks requestIgnoreCorruptedLogBlocks();
    // The engine's copies of the port's facts (any thread).
    bool portIsUsbDevice() const { return thread_->portIsUsbDevice(); }
    bool portFastBlockTransfer() const { return thread_->portFastBlockTransfer(); }
    int portDeviceValue() const { return thread_->portDeviceValue(); }
    // What identification found (the identify request's completion).
    void setIdentity(std::vector<std::uint8_t> bytes, const EcuIdentity& base,
                     const EcuIdentity& extended);
    bool isRunning() const { return thread_->isRunning(); }
    // For requests whose thread side shares state with the main thread.
    std::mutex& queueLock() const { return locks_.queue; }
    // An Ethernet ECU's announcement (the broadcast listener calls it on the
    // main thread): a new address for the engine's device is taken up the
    // next time the link fails.
    void onEthernetAnnouncement(std::uint32_t serialNumber, const korr::String& address,
                                std::uint16_t port);
    // Keeps an object of the factory's (a beacon follower) for as long as the
    // engine lives; such objects go before the rest of the engine.
    void keepWithEngine(std::shared_ptr<void> companion)
    {
        companions_.push_back(std::move(companion));
    }

    // ---- Diagnostics (monitors and tests) ----
    // The address and port its ECU last announced (main thread).
    const korr::String& announcedAddress() const { return announcedAddress_; }
    std::uint16_t announcedPort() const { return announcedPort_; }
    std::size_t queuedCount(CommsQueue queue) const { return queues_.queuedCount(queue); }
    std::size_t requestCount(RequestList list) const { return queues_.requestCount(list); }
    Request* exclusiveRequest() const { return queues_.exclusive(); }
    int throttleLevel() const { return throttle_.level(); }
    int failureCount() const { return thread_->failureCount(); }
    bool threadFinished() const { return thread_->finished(); }
    // The thread has opened the port.
    bool isPortOpen() const { return thread_->isPortOpen(); }
    // Operation records made so far (the pool grows by 64 when empty).
    std::size_t operationRecords() const { return queues_.operationRecords(); }
    // The gateway; only while no thread runs, or from the engine's thread.
    Gateway& gateway() { return gateway_; }

    // Makes the request that downloads the extended identity into `sink`
    // while identifying (null: none); makeExtendedIdentityDownload unless
    // another is set before identify.
    using ExtendedIdentityMaker = std::function<std::unique_ptr<Request>(
        KorrCommsRequest& owner, std::shared_ptr<std::vector<std::uint8_t>> sink)>;
    void setExtendedIdentityMaker(ExtendedIdentityMaker maker)
    {
        extendedIdentityMaker_ = std::move(maker);
    }
    const ExtendedIdentityMaker& extendedIdentityMaker() const { return extendedIdentityMaker_; }

    // The millisecond tick (32 bits, wrapping) that spaces the idle poll and
    // times the limits of requests: the system's timer unless another tick
    // is set before connect. Read on the engine's thread and the main thread.
    using Tick = KorrCommsThread::Tick;
    void setTick(Tick tick) { thread_->setTick(std::move(tick)); }
    std::uint32_t tickMs() const { return thread_->tickMs(); }

    // The three signals: open failure (first attempt, port name) and message
    // (text, level) are emitted on the main thread by the notifier; the
    // notifier signal's emission is what the main-thread queue carries.
    korr::Signal<bool, const korr::String&> openFailed;
    korr::Signal<const korr::String&, CommsMsgLevel> messageSignal;

private:
    // Main thread.
    void deliver();
    void drainThreadEvents();
    void statusStep();
    void publishStatus();
    void join();
    void stop();
    void onOpenFailure(bool first, const korr::String& portName);
    void onEngineMessage(const korr::String& text, CommsMsgLevel level);
    // Queues a block transfer of the kind into the general list.
    RequestId queueTransfer(XferKind kind, const korr::String& path, int fileType = -1, int flags = 0,
                            std::uint64_t offset = 0, std::uint64_t length = 0);

    // Owner and factory.
    ICommsClient* client_;
    DataListenerRegistry* registry_;
    EcuServicesPtr services_;
    std::shared_ptr<KorrCommsFactory> factory_;
    ExtendedIdentityMaker extendedIdentityMaker_;

    KorrCommsLocks locks_;
    Gateway gateway_;
    ProtocolSpec protocolSpec_;
    CommsThrottle throttle_;
    KorrCommsQueues queues_;
    KorrCommsNotifier notifier_;
    std::unique_ptr<ComokRequest> keepAlive_;
    SecurityState security_;
    std::unique_ptr<WriteCache> writeCache_;
    std::unique_ptr<DataListenerHandler> liveData_;

    // Flags shared with the thread.
    std::atomic<bool> definitionLoaded_{false};
    std::atomic<bool> liveDataEnabled_{true};

    // The live data's base period, as last set (ms).
    double measurementRate_ = 10.0;

    // Baud rates.
    std::uint32_t forcedBaud_ = 0;
    bool baudSearch_ = false;
    std::uint32_t currentBaud_ = 0;
    std::atomic<std::uint32_t> initialBaud_{0}; // read by the thread's applyBaudRate

    std::uint32_t blobReadChunk_ = 0;
    std::uint32_t blobWriteChunk_ = 0;

    // Ethernet ECUs: the device and what it last announced (main thread).
    std::uint32_t deviceSerial_ = 0;
    korr::String announcedAddress_;
    std::uint16_t announcedPort_ = 0;

    // Status (main thread).
    KorrCommsStatus status_;
    int notifierNesting_ = 0;

    // Made once the requests they send for exist; they go before them.
    std::unique_ptr<KorrCommsSender> sender_;
    std::unique_ptr<KorrCommsThread> thread_;
    // Declared last: destroyed first.
    std::vector<std::shared_ptr<void>> companions_;
};

// Answers the engine's running flag.
class KorrCommsCanRunChecker : public korr::PortCanRunChecker
{
public:
    explicit KorrCommsCanRunChecker(const KorrComms& engine) : engine_(engine) {}
    bool canRun() override { return engine_.isRunning(); }

private:
    const KorrComms& engine_;
};

} // namespace vellora::comms
