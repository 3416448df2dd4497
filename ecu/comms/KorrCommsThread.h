#pragma once
// vellora::comms::KorrCommsThread: the native engine's thread, "KorrComms
// Thread", and what only it runs. It opens the port (retrying every 500 ms),
// follows unplug and replug (or, for an Ethernet ECU, a new address the ECU
// announced), carries out baud changes, waits for the main thread when too
// many finished operations pile up, paces itself (CommsThrottle), fills the
// thread-side operations of the keep-alive, exclusive and live-data
// requests, serves the queues by priority and round robin through the
// sender, writes the "isp enable code" while the ECU asks for it, and polls
// an idle ECU at most every 100 ms.
//
// It owns the thread and its run flags, the run-loop counters (failures and
// the time since the last success, the single-byte run, the round robin,
// the idle backoff and poll time), the pending baud change, the copies of
// the facts of the open port, the "isp enable code" object with its
// retries, the Ethernet address waiting to be taken up and the millisecond
// tick. What it reports goes to the main thread through the notifier; it
// never calls the client, a request's signals or the GUI. An exception ends
// the thread, never the process.
//
// Locks as KorrCommsLocks says: the port facts, the pending address and the
// "isp enable code" object are guarded by the queue lock; the flags and
// counters that the main thread reads are atomics.
#include "core/foundation/base/String.h"
#include "ecu/comms/KorrCommsQueues.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/services/PortOptions.h"
#include "ecu/values/RawField.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace korr {
class DeviceNotifier;
}

namespace korr::platform {
class PacingTimer;
}

namespace vellora {
class KorrCommsFactory;
}

namespace vellora::comms {

class CommsThrottle;
class ComokRequest;
class DataListenerHandler;
class Gateway;
class KorrCommsNotifier;
class KorrCommsSender;

class KorrCommsThread
{
public:
    // What the thread shares with the rest of the engine, all owned by the
    // engine and outliving the thread.
    struct Parts
    {
        KorrCommsLocks& locks;
        Gateway& gateway;
        KorrCommsQueues& queues;
        KorrCommsSender& sender;
        KorrCommsNotifier& notifier;
        CommsThrottle& throttle;
        ComokRequest& keepAlive;
        // Null without a data listener registry.
        DataListenerHandler* liveData;
        const KorrCommsFactory& factory;
        // The comms switches of the engine's services.
        const PortOptions& portOptions;
        // The engine's flags: a definition is loaded (the thread clears it
        // when it ends), live data is served.
        std::atomic<bool>& definitionLoaded;
        const std::atomic<bool>& liveDataEnabled;
        // The baud rate when the definition was loaded.
        const std::atomic<std::uint32_t>& initialBaud;
    };

    // The millisecond tick (32 bits, wrapping).
    using Tick = std::function<std::uint32_t()>;

    explicit KorrCommsThread(const Parts& parts);
    ~KorrCommsThread();
    KorrCommsThread(const KorrCommsThread&) = delete;
    KorrCommsThread& operator=(const KorrCommsThread&) = delete;

    // ---- Main thread ----
    // The thread object exists (between start and join).
    bool exists() const { return thread_.joinable(); }
    // Starts the thread; the running flags are set first.
    void start();
    // Running off (also the gateway's, so that blocking port calls give
    // up), every waiter woken.
    void stop();
    // Stops and waits for the thread; answers whether there was one.
    bool join();
    // The thread has ended (by stop or by itself).
    bool finished() const { return finished_.load(std::memory_order_acquire); }

    // The thread's state as the main thread's status step reads it.
    int failureCount() const { return failureCount_.load(std::memory_order_acquire); }
    std::uint64_t msSinceSuccess() const { return msSinceSuccess_.load(); }
    // The port was made again after a hot-plug since the last call.
    bool takePortRecreated() { return portRecreated_.exchange(false); }
    bool failureSeen() const { return failureSeen_.load(); }
    void clearFailureSeen() { failureSeen_.store(false); }

    // Baud changes: the thread carries out the pending one.
    void requestBaudRate(std::uint32_t rate) { pendingBaud_.store(rate); }

    // The "isp enable code" object (none: forgotten), with its retries.
    void setIspObjectLocked(std::optional<EcuDataRef> ref, const RawField& field, int retries);
    void forgetIspObject();

    // An Ethernet ECU's new address, taken up the next time the link fails
    // (an empty address and port 0: none).
    void setPendingAddress(const korr::String& address, std::uint16_t port);

    // The facts of the open port (queue lock).
    bool portOpenLocked() const { return portOpen_; }
    std::uint32_t maxFrameLocked() const { return maxFrame_; }
    const korr::String& portTypeNameLocked() const { return portTypeName_; }
    bool isPortOpen() const;

    // ---- Any thread ----
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    bool portIsUsbDevice() const { return usbDevice_.load(); }
    bool portFastBlockTransfer() const { return fastBlock_.load(); }
    int portDeviceValue() const { return deviceValue_.load(); }
    // The tick: the system's timer unless another is set before start.
    void setTick(Tick tick) { tick_ = std::move(tick); }
    std::uint32_t tickMs() const { return tick_(); }

    // ---- The engine's thread ----
    // Switches to the rate now (0: the initial rate).
    void applyBaudRate(std::uint32_t rate);

private:
    void threadEntry();
    void runImpl();
    bool initialOpenPort();
    // The gateway's reopen, or the open of a new port when it has none.
    EcuError reopenGateway();
    void copyPortFacts();
    void hotplug(korr::DeviceNotifier* notifier);
    void addressCheck();
    void handleBaudChangeRequest();
    void backPressure();
    void waitForMainThread();
    void cycle(korr::DeviceNotifier* notifier, korr::platform::PacingTimer& timer);
    EcuError step();
    void runProducers();
    void countSuccess();
    void countFailure(EcuError code);
    void applyVerifyRule(EcuError result, const CommsCommand& last);
    void ispEnableStep();
    bool waitOnCondition(std::chrono::milliseconds time);
    EcuError send(CommsQueue queue, CommsCommand* last, bool batching);

    KorrCommsLocks& locks_;
    Gateway& gateway_;
    KorrCommsQueues& queues_;
    KorrCommsSender& sender_;
    KorrCommsNotifier& notifier_;
    CommsThrottle& throttle_;
    ComokRequest& keepAlive_;
    DataListenerHandler* liveData_;
    const KorrCommsFactory& factory_;
    const PortOptions& portOptions_;
    std::atomic<bool>& definitionLoaded_;
    const std::atomic<bool>& liveDataEnabled_;
    const std::atomic<std::uint32_t>& initialBaud_;

    // Run flags.
    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    // The main thread waits for the thread to end: its last notification is
    // not needed.
    std::atomic<bool> joining_{false};
    std::atomic<bool> deviceChanged_{false};
    std::atomic<bool> portRecreated_{false};
    std::atomic<bool> failureSeen_{false};

    // Run-loop state (the thread; some read by the main thread).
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

    std::atomic<std::uint32_t> pendingBaud_{0};

    // Port facts of the last open (queue lock, except the atomics).
    bool portOpen_ = false;
    PortKind portKind_ = PortKind::None;
    std::uint32_t maxFrame_ = 8;
    korr::String portTypeName_;
    std::atomic<bool> usbDevice_{false};
    std::atomic<bool> batchingCapable_{false};
    std::atomic<bool> fastBlock_{false};
    std::atomic<int> deviceValue_{0};

    // An Ethernet ECU's address waiting to be taken up (queue lock).
    korr::String pendingAddress_;
    std::uint16_t pendingPort_ = 0;

    std::thread thread_;
};

} // namespace vellora::comms
