#pragma once
// vellora::comms::KorrComms: the protocol engine of this system's ECUs, one
// per connection. It owns the gateway (and through it the port and the
// current protocol record), the request lists, the seven operation queues
// and their pools, the keep-alive request, and a thread of its own,
// "KorrComms Thread", that opens the port (retrying every 500 ms), follows
// unplug and replug, carries out baud changes, serves the queues by priority
// and round robin, batches reads and writes, paces itself and polls an idle
// ECU.
//
// Requests live on the main thread. The thread sends their operations and
// moves finished ones to the done queue; the notifier (notifyMainThread),
// posted to the main thread's call queue, delivers them to their requests,
// refills the queues and publishes the status word. The thread never calls
// the client, a request's signals or the GUI: what it has to report
// (open failures, baud and address changes, an exception that ended it)
// travels to the main thread with the notifier.
//
// Locks: the queue lock (a mutex with a condition variable) guards lists,
// index, queues, pools, the exclusive request and the pending events; the
// send lock (recursive) is held by the thread for a whole send and by the
// main thread while it removes operations or changes the protocol, so no
// operation is removed while it is on the wire. The send lock is always
// taken before the queue lock, and the queue lock is never held across a
// request's fillOp or onOpDone or a wire exchange. A request's
// hasThreadWork, isFinished, wantsExclusive, suppressKeepAlive and
// yieldsToPoll may be asked under the queue lock and must not call the
// engine.
//
// The engine also owns the security state, the write cache (served through
// the general queue) and, when the owner has a data listener registry, the
// live-data handler (served through the live-data queue).
#include "core/foundation/signals/Signal.h"
#include "ecu/comms/ComokRequest.h"
#include "ecu/comms/Gateway.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/OperationQueue.h"
#include "ecu/comms/SecurityRequest.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/values/RawField.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korr {
class DeviceNotifier;
}

namespace korr::platform {
class PacingTimer;
}

namespace vellora::comms {

class KorrCommsRequest;
class WriteCache;
class DataListenerHandler;

enum class CommsQueue : int
{
    Done = 0,
    Identify,
    KeepAlive,
    Exclusive,
    Priority,
    General,
    LiveData,
};

enum class RequestList : int
{
    Identify = 0,
    Priority,
    General,
};

// The pacing of the engine's thread: the level (0 to 20) climbs by 2 for
// every loop that finds more than 256 finished operations waiting and falls
// by 1 only after 4000 further loops without that; each cycle then takes at
// least level x 0.5 ms. Any thread: the two counters are atomics.
class CommsThrottle
{
public:
    static constexpr int kMaxLevel = 20;
    static constexpr int kQuietLoops = 4000;
    static constexpr std::size_t kBacklog = 256;

    // One loop's look at the done queue; answers whether the thread must
    // wait for the main thread to collect.
    bool onLoop(std::size_t doneCount, bool throttling);
    void reset();
    int level() const { return level_.load(std::memory_order_relaxed); }
    int countdown() const { return countdown_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> level_{0};
    std::atomic<int> countdown_{0};
};

class KorrComms : public Comms, public korr::GuardedObject
{
public:
    KorrComms(const CommsOwner& owner, std::shared_ptr<KorrCommsFactory> factory);
    ~KorrComms() override;
    KorrComms(const KorrComms&) = delete;
    KorrComms& operator=(const KorrComms&) = delete;

    // ---- vellora::Comms ----
    // Starts the thread, which opens the port. korr::InternalException when
    // a thread exists or the gateway holds a port.
    EcuError connect() override;
    void disconnect(int how) override;
    void onEcuDefinitionLoaded(Vdf* definition) override;
    const ProtocolSpec& protocolSpec() const override { return protocolSpec_; }
    void setBaudSearch(bool allowed) override;
    void changeBaudRate(std::uint32_t rate) override;
    std::uint32_t currentBaudRate() const override { return currentBaud_; }
    std::uint32_t initialBaudRate() const override { return initialBaud_.load(); }
    void resetThrottle() override;
    double opsPerSecond() const override { return opsPerSecond_; }
    void cancelRequest(RequestId id) override;
    bool requestResult(RequestId id, TransactionSignals& out) override;
    RequestId identify() override;
    RequestId readSecurityState() override;
    RequestId setPassword(const korr::String& password) override;
    RequestId clearPassword() override;
    RequestId destroySecureCalibration() override;
    RequestId readCalibration(ICalibration* calibration) override;
    RequestId writeCalibration(ICalibration* calibration, bool clearFirst) override;
    RequestId clearCalibration(ICalibration* calibration) override;
    RequestId uploadFirmware(const korr::String& path, int target) override;
    RequestId uploadFirmwareParts(const korr::String& path, int selection) override;
    RequestId programFirmware(const korr::String& path) override;
    RequestId downloadEcuLog(const korr::String& path, bool erase) override;
    RequestId eraseEcuLog() override;
    RequestId switchBaudRate(std::uint32_t rate) override;
    RequestId downloadBootloaderCode(const korr::String& path) override;
    RequestId downloadApplicationCode(const korr::String& path) override;
    RequestId downloadBootloaderImage(const korr::String& path) override;
    RequestId downloadApplicationImage(const korr::String& path) override;
    RequestId programControl() override;
    RequestId downloadUnsecureData(EcuObject* object) override;
    RequestId writeBlob(const BlobEntry& blob, std::shared_ptr<XferStream> stream) override;
    RequestId readBlob(const BlobEntry& blob, std::shared_ptr<XferStream> stream) override;
    RequestId uploadHistoryLog(const korr::String& path) override;
    RequestId downloadHistoryLog(const korr::String& path) override;
    RequestId uploadFile(int fileType, const korr::String& path) override;
    RequestId downloadFile(int fileType, const korr::String& path) override;
    RequestId downloadFileRange(int fileType, const korr::String& path, std::int64_t offset,
                                std::int64_t length) override;
    RequestId eraseFile(int fileType) override;
    RequestId readMemory(const CommsCommand& command) override;
    RequestId writeMemory(const CommsCommand& command) override;
    void writeCacheAdd(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes) override;
    void writeCacheFlush() override;
    void refreshLiveData() override;
    bool writeCacheContains(const EcuDataRef& ref) override;
    bool writeCacheIdle() override;
    void notifyMainThread() override;
    void setLiveDataOption(int value) override;
    void setWriteCacheOption(bool hold) override;
    void setBatching(bool enabled) override;
    bool isStopping() const override { return false; }
    void setMeasurementRate(double rate) override;
    double measurementRate() const override { return measurementRate_; }
    RequestId memoryRequest(const CommsCommand& command, int retries, int maxOpLength) override;
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals) override;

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
    bool fastBlockTransfer() const { return fastBlock_.load(); }
    // Replaces the bytes with the data that the current protocol decodes
    // from them.
    void decodeReplyData(std::vector<std::uint8_t>& bytes) const;
    // Keep-alive polling off, the "isp enable code" forgotten.
    void resetLinkState();
    std::uint32_t forcedBaudRate() const { return forcedBaud_; }
    bool baudSearch() const { return baudSearch_; }
    // Engine's thread: switch to the rate now (0: the initial rate).
    void applyBaudRate(std::uint32_t rate);
    std::uint32_t blobReadChunk() const { return blobReadChunk_; }
    std::uint32_t blobWriteChunk() const { return blobWriteChunk_; }
    bool canOpenInputStream(int streamType) const;
    bool canOpenOutputStream(int streamType) const;
    std::shared_ptr<PortCustomFileIStream> openInputStream(int streamType);
    std::shared_ptr<PortCustomFileOStream> openOutputStream(int streamType);
    int requestIgnoreCorruptedLogBlocks();
    // The engine's copies of the port's facts (any thread).
    bool portIsUsbDevice() const { return usbDevice_.load(); }
    bool portFastBlockTransfer() const { return fastBlock_.load(); }
    int portDeviceValue() const { return deviceValue_.load(); }
    // What identification found (the identify request's completion).
    void setIdentity(std::vector<std::uint8_t> bytes, const EcuIdentity& base,
                     const EcuIdentity& extended);
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    // For requests whose thread side shares state with the main thread.
    std::mutex& queueLock() const { return queueLock_; }
    // An Ethernet ECU's announcement (the broadcast listener calls it on the
    // main thread): a new address for the engine's device is taken up the
    // next time the link fails.
    void onEthernetAnnouncement(std::uint32_t serialNumber, const korr::String& address,
                                std::uint16_t port);
    // Keeps an object of the factory's (a beacon follower) for as long as the
    // engine lives; such objects go before the rest of the engine.
    void keepWithEngine(std::shared_ptr<void> companion) { companions_.push_back(std::move(companion)); }

    // The reporting operations of the requests (main thread).
    void requestCompleted(KorrCommsRequest& request, EcuError code);
    void requestMessage(KorrCommsRequest& request, const korr::String& text, CommsMsgLevel level);
    void requestStatus(KorrCommsRequest& request, const korr::String& text);
    void requestProgress(KorrCommsRequest& request, double fraction);
    void requestNotice(KorrCommsRequest& request, std::int64_t value);
    void requestOperationFailed(KorrCommsRequest& request, const Operation& operation);
    void requestFailure(KorrCommsRequest& request, EcuError code);

    // ---- Diagnostics (monitors and tests) ----
    // The address and port its ECU last announced (main thread).
    const korr::String& announcedAddress() const { return announcedAddress_; }
    std::uint16_t announcedPort() const { return announcedPort_; }
    std::size_t queuedCount(CommsQueue queue) const;
    std::size_t requestCount(RequestList list) const;
    Request* exclusiveRequest() const { return exclusive_.load(std::memory_order_acquire); }
    int throttleLevel() const { return throttle_.level(); }
    int failureCount() const { return failureCount_.load(std::memory_order_acquire); }
    bool threadFinished() const { return threadFinished_.load(std::memory_order_acquire); }
    // The thread has opened the port.
    bool isPortOpen() const;
    // Operation records made so far (the pool grows by 64 when empty).
    std::size_t operationRecords() const;
    // The gateway; only while no thread runs, or from the engine's thread.
    Gateway& gateway() { return gateway_; }

    // The millisecond tick (32 bits, wrapping) that spaces the idle poll and
    // times the limits of requests: the system's timer unless another tick
    // is set before connect. Read on the engine's thread and the main thread.
    using Tick = std::function<std::uint32_t()>;
    void setTick(Tick tick) { tick_ = std::move(tick); }
    std::uint32_t tickMs() const { return tick_(); }

    // The three signals: open failure (first attempt, port name) and message
    // (text, level) are emitted on the main thread by the notifier; the
    // notifier signal's emission is what the main-thread queue carries.
    korr::Signal<bool, const korr::String&> openFailed;
    korr::Signal<const korr::String&, CommsMsgLevel> messageSignal;

private:
    friend class KorrCommsRequest;

    // What the thread has to report, carried to the main thread.
    struct ThreadEvent
    {
        enum Kind
        {
            OpenFailure,
            BaudChanged,
            AddressChanged,
            Failure,
        };
        explicit ThreadEvent(Kind k) : kind(k) {}
        Kind kind;
        std::uint32_t number = 0;
        bool first = false;
        korr::String text;
    };

    // Queues (queue lock).
    OperationQueue& queue(CommsQueue id) { return *queues_[std::size_t(id)]; }
    const OperationQueue& queue(CommsQueue id) const { return *queues_[std::size_t(id)]; }
    std::list<std::unique_ptr<KorrCommsRequest>>& list(RequestList id)
    {
        return lists_[std::size_t(id)];
    }
    void removeOperationsLocked(const Request* request);
    void discardQueueLocked(OperationQueue& queue);

    // Main thread.
    bool fill(Request* request, OperationQueue& queue, bool forced);
    void serve(RequestList listId, OperationQueue& queue);
    void refill();
    void deliver();
    void drainThreadEvents();
    void statusStep();
    void publishStatus();
    void join();
    void stop();
    void onOpenFailure(bool first, const korr::String& portName);
    void onEngineMessage(const korr::String& text, CommsMsgLevel level);
    KorrCommsRequest* findRequestLocked(RequestId id) const;

    // Any thread.
    void notify();
    void postThreadEvent(ThreadEvent event);

    // The engine's thread.
    void threadEntry();
    void runImpl();
    bool initialOpenPort();
    void copyPortFacts();
    void hotplug(korr::DeviceNotifier* notifier);
    void addressCheck();
    void handleBaudChangeRequest();
    void backPressure();
    void waitForMainThread();
    void cycle(korr::DeviceNotifier* notifier, korr::platform::PacingTimer& timer);
    EcuError step();
    void runProducers();
    bool fillThread(Request* request, OperationQueue& queue);
    void countSuccess();
    void countFailure(EcuError code);
    void applyVerifyRule(EcuError result, const CommsCommand& last);
    void ispEnableStep();
    bool waitOnCondition(std::chrono::milliseconds time);
    EcuError send(OperationQueue& queue, CommsCommand* last, bool batching);
    EcuError sendBatch(OperationQueue& queue, CommsCommand* last, std::size_t limit);
    EcuError sendSingle(OperationQueue& queue, CommsCommand* last);
    EcuError singleTransaction(Operation& op);
    std::uint64_t engineMs() const;

    // Owner and factory.
    ICommsClient* client_;
    DataListenerRegistry* registry_;
    std::shared_ptr<KorrCommsFactory> factory_;

    // Locks.
    mutable std::mutex queueLock_;
    std::condition_variable wake_;
    mutable std::recursive_mutex sendLock_;

    Gateway gateway_;
    ProtocolSpec protocolSpec_;

    // Requests, queues and pools (queue lock).
    OperationPool pool_;
    OperationNodePool nodes_;
    std::array<std::unique_ptr<OperationQueue>, 7> queues_;
    std::array<std::list<std::unique_ptr<KorrCommsRequest>>, 3> lists_;
    std::vector<std::pair<RequestId, KorrCommsRequest*>> index_;
    std::atomic<Request*> exclusive_{nullptr};
    std::unique_ptr<ComokRequest> keepAlive_;
    SecurityState security_;
    std::unique_ptr<WriteCache> writeCache_;
    std::unique_ptr<DataListenerHandler> liveData_;
    std::vector<ThreadEvent> threadEvents_;
    std::vector<KorrCommsRequest*> serveScratch_;

    // Flags.
    std::atomic<bool> running_{false};
    std::atomic<bool> threadFinished_{false};
    std::atomic<bool> definitionLoaded_{false};
    std::atomic<bool> liveDataEnabled_{true};
    std::atomic<bool> notifyPending_{false};
    std::atomic<bool> throttleResetRequested_{false};
    std::atomic<bool> deviceChanged_{false};
    std::atomic<bool> portRecreated_{false};
    std::atomic<bool> failureSeen_{false};
    // The main thread waits for the thread to end: its last notification is
    // not needed.
    std::atomic<bool> joining_{false};

    // Run-loop state (the engine's thread, some read by the main thread).
    CommsThrottle throttle_;
    // The live data's base period, as last set (ms).
    double measurementRate_ = 10.0;
    std::atomic<int> failureCount_{0};
    std::atomic<std::uint64_t> msSinceSuccess_{0};
    std::chrono::steady_clock::time_point lastSuccess_;
    int singleByteRun_ = 0;
    int roundRobin_ = 0;
    int idleBackoff_ = 0;
    std::uint32_t lastIdlePoll_ = 0;
    Tick tick_;
    Operation idlePoll_;
    Operation ispOperation_;
    // The "isp enable code" object (queue lock) and its retries.
    std::optional<EcuDataRef> ispRef_;
    RawField ispField_;
    std::atomic<int> ispRetries_{0};

    // Baud rates.
    std::uint32_t forcedBaud_ = 0;
    bool baudSearch_ = false;
    std::atomic<std::uint32_t> pendingBaud_{0};
    std::uint32_t currentBaud_ = 0;
    std::atomic<std::uint32_t> initialBaud_{0}; // read by applyBaudRate

    // Port facts of the last open (queue lock, except the atomics).
    bool portOpen_ = false;
    PortKind portKind_ = PortKind::None;
    std::uint32_t maxFrame_ = 8;
    korr::String portTypeName_;
    std::atomic<bool> usbDevice_{false};
    std::atomic<bool> batchingCapable_{false};
    std::atomic<bool> fastBlock_{false};
    std::atomic<int> deviceValue_{0};

    std::uint32_t blobReadChunk_ = 0;
    std::uint32_t blobWriteChunk_ = 0;

    // Ethernet ECUs.
    std::uint32_t deviceSerial_ = 0;
    korr::String announcedAddress_;
    std::uint16_t announcedPort_ = 0;
    korr::String pendingAddress_; // queue lock
    std::uint16_t pendingPort_ = 0;

    // Throughput (main thread).
    std::uint32_t deliveredSinceSample_ = 0;
    std::chrono::steady_clock::time_point sampleStart_;
    std::array<double, 5> samples_{};
    std::size_t sampleCount_ = 0;
    std::size_t sampleNext_ = 0;
    double opsPerSecond_ = 0.0;

    // Status (main thread).
    std::uint32_t workingStatus_ = 0;
    std::chrono::steady_clock::time_point lastFailureTime_;
    bool everFailed_ = false;
    int notifierNesting_ = 0;

    const std::chrono::steady_clock::time_point engineStart_;
    korr::Signal<> notifierSignal_;
    std::thread thread_;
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
