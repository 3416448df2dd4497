/*
 * Runs the engine's thread: it opens the port, then loops over hot-plug checks, baud changes, back
 * pressure and a cycle of exchanges until running_ is cleared. In a cycle the requests fill the
 * queues, and step() picks what to send, falling back to a small idle read that probes the link.
 * The outcome feeds a failure count, which in turn steers hot-plug handling and the choice of
 * queues. The main thread starts, stops and joins the thread, sharing atomics and fields under the
 * queue lock. Where both locks are held, the send lock is taken first.
 */
#include "ecu/comms/KorrCommsThread.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "core/runtime/watch/DeviceNotifier.h"
#include "ecu/comms/CommsThrottle.h"
#include "ecu/comms/ComokRequest.h"
#include "ecu/comms/DataListenerHandler.h"
#include "ecu/comms/Gateway.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/KorrCommsLocks.h"
#include "ecu/comms/KorrCommsNotifier.h"
#include "ecu/comms/KorrCommsSender.h"
#include "platform/clock/Clock.h"
#include "platform/clock/PacingTimer.h"

#include <exception>
#include <optional>

namespace vellora::comms {
namespace {

constexpr auto kOpenRetry = std::chrono::milliseconds(500);
constexpr std::uint32_t kIdlePollIntervalMs = 100;
// After this many single-byte commands in a row, step() makes room for the idle poll.
constexpr int kSingleByteRunLimit = 64;
constexpr int kFailureCountLimit = 16;
constexpr int kIspRetries = 10;
constexpr std::size_t kLiveDataFills = 16;

} // namespace

KorrCommsThread::KorrCommsThread(const Parts& parts)
    : locks_(parts.locks), gateway_(parts.gateway), queues_(parts.queues), sender_(parts.sender),
      notifier_(parts.notifier), throttle_(parts.throttle), keepAlive_(parts.keepAlive),
      liveData_(parts.liveData), factory_(parts.factory), portOptions_(parts.portOptions),
      definitionLoaded_(parts.definitionLoaded),
      liveDataEnabled_(parts.liveDataEnabled), initialBaud_(parts.initialBaud),
      lastSuccess_(std::chrono::steady_clock::now()), tick_(&korr::platform::timeGetTime)
{
    // The poll has no owner and goes straight to the gateway, never through a queue, so one record
    // built here is reused for each poll.
    idlePoll_.init(nullptr, nullptr);
    idlePoll_.command.set(EcuDataRef{0x1F00, 1, 0}, commscode::kRead, 1, true);
    idlePoll_.command.flags |= CommsCommand::kForceShort;
}

// Destroying a std::thread that is still joinable would terminate the process.
KorrCommsThread::~KorrCommsThread()
{
    join();
}

// ---- Main thread ----

void KorrCommsThread::start()
{
    // The flags are set before the thread exists, since its loops end as soon as they see running_
    // false.
    finished_.store(false);
    running_.store(true);
    gateway_.setRunning(true);
    thread_ = std::thread(&KorrCommsThread::threadEntry, this);
}

void KorrCommsThread::stop()
{
    running_.store(false, std::memory_order_seq_cst);
    gateway_.setRunning(false);
    // Taking the lock before notifying closes a gap: a waiter has either yet to test running_ or
    // is already asleep and gets the wake-up.
    std::lock_guard guard(locks_.queue);
    locks_.wake.notify_all();
}

bool KorrCommsThread::join()
{
    // A thread that has ended by itself is still joinable, so it is collected here too; false
    // means there was none.
    if (!thread_.joinable())
        return false;
    // The thread may be asking the main thread for something (a factory
    // that has it make the port): while the main thread waits here, such
    // asks fail at once instead of holding the wait for their time-out.
    std::optional<korr::MessageDelegateServer::SendsRefused> refused;
    if (korr::isMainThread())
        refused.emplace();
    // Set before the wait, so that the thread's final wait for a pending notification breaks off
    // instead of delaying the join.
    joining_.store(true);
    stop();
    thread_.join();
    thread_ = std::thread();
    joining_.store(false);
    return true;
}

// The caller holds the queue lock, which keeps the reference and the field a matching pair for
// ispEnableStep(). Without a reference the old field stays, but is not used.
void KorrCommsThread::setIspObjectLocked(std::optional<EcuDataRef> ref, const RawField& field,
                                         int retries)
{
    ispRef_ = ref;
    if (ref)
        ispField_ = field;
    ispRetries_.store(retries);
}

void KorrCommsThread::forgetIspObject()
{
    std::lock_guard guard(locks_.queue);
    setIspObjectLocked(std::nullopt, RawField(), 0);
}

void KorrCommsThread::setPendingAddress(const korr::String& address, std::uint16_t port)
{
    // Address and port change together under the lock, so addressCheck() cannot see half an
    // update. Port 0 means that nothing is pending.
    std::lock_guard guard(locks_.queue);
    pendingAddress_ = address;
    pendingPort_ = port;
}

bool KorrCommsThread::isPortOpen() const
{
    std::lock_guard guard(locks_.queue);
    return portOpen_;
}

// ---- The engine's thread ----

bool KorrCommsThread::waitOnCondition(std::chrono::milliseconds time)
{
    std::unique_lock guard(locks_.queue);
    // The predicate ignores stray wake-ups: the wait lasts the full time unless the engine stops.
    // The answer is true while the engine is to go on.
    locks_.wake.wait_for(guard, time, [this] { return !running_.load(); });
    return running_.load();
}

EcuError KorrCommsThread::send(CommsQueue queue, CommsCommand* last, bool batching)
{
    return sender_.send(queues_.queue(queue), last, batching);
}

void KorrCommsThread::threadEntry()
{
    korr::logging::logInfo("KorrComms::run");
    korr::setCurrentThreadName("KorrComms Thread");
    // An exception ends the thread, never the process: it is traced and
    // reported to the client (on the main thread) before "Disconnected".
    auto report = [this](const korr::String& text) {
        korr::logging::logError("KorrComms::run: exception: ", text);
        ThreadEvent event(ThreadEvent::Failure);
        event.text = text;
        notifier_.post(std::move(event));
    };
    try {
        runImpl();
    } catch (const korr::Exception& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(korr::String::fromUtf8(e.what()));
    } catch (...) {
        report(korr::String("Unknown exception"));
    }
    // Closing waits for the send lock, and an exception from it is swallowed so that the clean-up
    // below still runs.
    try {
        std::lock_guard sendGuard(locks_.send);
        gateway_.close();
    } catch (...) {
    }
    {
        std::lock_guard guard(locks_.queue);
        portOpen_ = false;
        portKind_ = PortKind::None;
    }
    // Cleared before finished_ is set, so whoever sees the thread finished also finds the port
    // closed and the definition flag down.
    definitionLoaded_.store(false);
    finished_.store(true);
    // Let a notification already on its way run first, so that this last one
    // is not lost (unless the main thread is waiting for this thread).
    for (int i = 0; i < 3000 && notifier_.pending() && !joining_.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sent after finished_ is set, so the main thread can find the end of the thread when it
    // handles this.
    notifier_.notify();
}

void KorrCommsThread::runImpl()
{
    // The notifier lives on this thread's stack, and hotplug() pumps its messages on the same
    // thread.
    korr::DeviceNotifier notifier;
    notifier.create();
    notifier.registerNotifyAllInterfaces();
    notifier.nodesChanged.connect([this] { deviceChanged_.store(true); });
    deviceChanged_.store(false);

    // The object can be started again after a join, so nothing counted in an earlier run may carry
    // over.
    roundRobin_ = 0;
    singleByteRun_ = 0;
    throttle_.reset();
    failureCount_.store(0);
    failureSeen_.store(false);
    msSinceSuccess_.store(0);
    portRecreated_.store(false);
    idleBackoff_ = 0;

    if (!initialOpenPort())
        return;
    korr::logging::logInfo("KorrComms::run: enter loop");
    // Time spent opening the port must not count as time without success.
    lastSuccess_ = std::chrono::steady_clock::now();

    korr::platform::PacingTimer timer;
    while (running_.load()) {
        hotplug(&notifier);
        // hotplug() can spend long in its reopen loop and return because of a stop.
        if (!running_.load())
            break;
        handleBaudChangeRequest();
        backPressure();
        if (running_.load())
            cycle(&notifier, timer);
    }
}

// With hot-plug off (and a port that is not an Ethernet port) the user is
// told after the first failure that the engine does not retry: the loop then
// ends there, the thread finishes and the engine reports "Disconnected".
bool KorrCommsThread::initialOpenPort()
{
    korr::logging::logInfo("KorrComms::initialOpenPort");
    bool first = true;
    while (running_.load()) {
        if (throttle_.takeResetRequest())
            throttle_.reset();
        const EcuError result = reopenGateway();
        if (result == 0) {
            copyPortFacts();
            return true;
        }
        // The wait comes before the report, so a stop during it ends the loop without an open
        // failure being posted.
        if (!waitOnCondition(kOpenRetry))
            break;
        ThreadEvent event(ThreadEvent::OpenFailure);
        event.first = first;
        event.text = gateway_.portName();
        notifier_.post(std::move(event));
        if (first && !portOptions_.hotplug && factory_.portKind() != PortKind::Ethernet)
            return false;
        first = false;
    }
    return false;
}

EcuError KorrCommsThread::reopenGateway()
{
    // Only this thread changes the gateway's port, so it may look without
    // the lock. A new port is made before the send lock is taken: the
    // simulator's factory waits for the main thread to make it, and a
    // main-thread cancel, which takes the send lock, must not wait for the
    // factory's time-out meanwhile.
    std::unique_ptr<Port> made;
    // A port that exists is reopened in place; one is made only when the gateway has none.
    if (!gateway_.hasPort())
        made = gateway_.makePort();
    std::lock_guard sendGuard(locks_.send);
    return gateway_.hasPort() ? gateway_.reopen() : gateway_.open(std::move(made));
}

void KorrCommsThread::copyPortFacts()
{
    std::lock_guard sendGuard(locks_.send);
    // Copies for readers that must not wait for the send lock, which can be held for a whole
    // exchange.
    usbDevice_.store(gateway_.isUsbDevice());
    batchingCapable_.store(gateway_.supportsBatching());
    fastBlock_.store(gateway_.fastBlockTransfer());
    deviceValue_.store(gateway_.deviceValue());
    std::lock_guard guard(locks_.queue);
    // Reset first, so that without a port the facts read as closed and of no kind.
    portKind_ = PortKind::None;
    portOpen_ = false;
    if (Port* port = gateway_.port()) {
        const PortTraits traits = port->traits();
        portOpen_ = true;
        portKind_ = traits.kind;
        // A port that states no limit (0) is given 65535.
        maxFrame_ = traits.maxFrameSize == 0 ? 65535 : traits.maxFrameSize;
        portTypeName_ = korr::String::fromUtf8(traits.typeName);
    }
}

void KorrCommsThread::hotplug(korr::DeviceNotifier* notifier)
{
    const int failures = failureCount_.load();
    // An Ethernet port has no device to come and go; while failing, its address is checked
    // instead, whether or not the hot-plug option is on.
    if (factory_.portKind() == PortKind::Ethernet) {
        if (failures > 0)
            addressCheck();
        return;
    }
    if (!portOptions_.hotplug)
        return;
    if (deviceChanged_.load() && failures == 0)
        deviceChanged_.store(false); // a change while the link works is ignored
    if (notifier)
        while (notifier->pumpMessages()) {
        }
    // Both are needed: a device change and a failing link. The flag stays set if the link is
    // healthy, and is dropped on a later pass.
    if (!deviceChanged_.load() || failures == 0)
        return;
    deviceChanged_.store(false);
    EcuError present = 0;
    {
        std::lock_guard sendGuard(locks_.send);
        present = gateway_.isPresent();
    }
    // The result is an error code, so 0 means the port is still there and needs no reopening.
    if (present == 0)
        return;
    korr::logging::logInfo("KorrComms::hotplug event");
    // Counted before the reopen, so the link is treated as failing until an exchange succeeds,
    // even if the port comes back at once.
    countFailure(ecuerror::kPortChanged);
    {
        std::lock_guard guard(locks_.queue);
        queues_.discardLocked(queues_.queue(CommsQueue::LiveData));
    }
    throttle_.reset();
    // Tries every 500 ms until the port opens or the engine stops; no other work is done
    // meanwhile.
    while (running_.load()) {
        deviceChanged_.store(false);
        const EcuError result = reopenGateway();
        if (result == 0) {
            portRecreated_.store(true);
            korr::logging::logInfo("KorrComms::hotplug recreated");
            copyPortFacts();
            break;
        }
        if (!waitOnCondition(kOpenRetry))
            break;
    }
}

void KorrCommsThread::addressCheck()
{
    korr::String address;
    std::uint16_t port = 0;
    {
        // The two locks are taken one after the other here, so the endpoint is read before it is
        // compared with the pending one.
        std::lock_guard sendGuard(locks_.send);
        gateway_.endpoint(address, port);
    }
    bool changed = false;
    {
        std::lock_guard guard(locks_.queue);
        if (pendingPort_ != 0 && (pendingAddress_ != address || pendingPort_ != port)) {
            address = pendingAddress_;
            port = pendingPort_;
            changed = true;
        }
        // Queued live data is dropped even if the address is unchanged, since this runs only while
        // the link fails.
        queues_.discardLocked(queues_.queue(CommsQueue::LiveData));
    }
    countFailure(ecuerror::kPortChanged);
    throttle_.reset();
    if (!changed)
        return;
    korr::logging::logInfo("KorrComms: Change of address detected: ", address, ":", port);
    ThreadEvent event(ThreadEvent::AddressChanged);
    event.text = address;
    event.number = port;
    notifier_.post(std::move(event));
    // The new endpoint is set after the event is posted and without the queue lock.
    std::lock_guard sendGuard(locks_.send);
    gateway_.setEndpoint(address, port);
}

void KorrCommsThread::handleBaudChangeRequest()
{
    // Reading and clearing in one step means that a request is taken once, and a rate stored right
    // afterwards is kept for the next pass.
    const std::uint32_t rate = pendingBaud_.exchange(0);
    if (rate == 0)
        return;
    {
        std::lock_guard sendGuard(locks_.send);
        // A rate already in use produces neither a change nor an event.
        if (rate == gateway_.baudRate())
            return;
        korr::logging::logInfo("KorrComms::handleBaudChangeRequest");
        gateway_.setBaudRate(rate);
    }
    ThreadEvent event(ThreadEvent::BaudChanged);
    event.number = rate;
    notifier_.post(std::move(event));
}

void KorrCommsThread::applyBaudRate(std::uint32_t rate)
{
    // A rate of 0 asks for the initial one; if that is 0 as well, nothing changes.
    if (rate == 0)
        rate = initialBaud_.load();
    if (rate == 0)
        return;
    pendingBaud_.store(rate);
    handleBaudChangeRequest();
}

void KorrCommsThread::backPressure()
{
    // An exclusive request is never held up by undelivered operations.
    if (queues_.exclusive())
        return;
    std::size_t done = 0;
    {
        std::lock_guard guard(locks_.queue);
        done = queues_.queue(CommsQueue::Done).count();
    }
    if (throttle_.onLoop(done, portOptions_.commsThrottling))
        waitForMainThread();
}

void KorrCommsThread::waitForMainThread()
{
    while (running_.load()) {
        // The notice is repeated on each round, at least about every 100 ms, so that a single
        // missed one cannot stall the thread.
        notifier_.notify();
        std::unique_lock guard(locks_.queue);
        // Tested under the lock before waiting, as the main thread may have emptied the queue
        // since the notice.
        if (queues_.queue(CommsQueue::Done).empty())
            return;
        locks_.wake.wait_for(guard, std::chrono::milliseconds(100));
        if (queues_.queue(CommsQueue::Done).empty())
            return;
    }
}

void KorrCommsThread::cycle(korr::DeviceNotifier* notifier, korr::platform::PacingTimer& timer)
{
    const bool throttling = portOptions_.commsThrottling;
    // Read once, so the timer is waited for only if it was armed, even if the level changes during
    // the step. Level 3 arms it with 15000.
    const int level = throttle_.level();
    if (throttling && level > 0)
        timer.arm(std::int64_t(level) * 5000);
    EcuError result = step();
    // Yielding gives the main thread a chance to fill the queues, so a second try often saves the
    // sleep below.
    if (result == ecuerror::kNoCommandExecuted) {
        korr::yieldThread();
        hotplug(notifier);
        result = step();
    }
    if (result == ecuerror::kNoCommandExecuted) {
        notifier_.notify();
        timer.sleep(10000); // 1 ms
    } else {
        notifier_.notify();
        if (result == 0)
            countSuccess();
        else
            countFailure(result);
    }
    // The exclusive request is looked up again, because it may have come or gone during the step.
    if (!queues_.exclusive() && throttling && level > 0)
        timer.wait();
}

void KorrCommsThread::countSuccess()
{
    failureCount_.store(0);
    msSinceSuccess_.store(0);
    lastSuccess_ = std::chrono::steady_clock::now();
}

void KorrCommsThread::countFailure(EcuError code)
{
    if (liveData_)
        liveData_->reset(); // polling starts over once the link works
    // The first failure of a run renews the tries of ispEnableStep(), so its object is checked
    // again once the link is back.
    if (failureCount_.load() == 0)
        ispRetries_.store(kIspRetries);
    msSinceSuccess_.store(std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - lastSuccess_)
                                            .count()));
    // The count stops at 16; a seventeenth failure in a row changes neither it nor failureSeen_.
    if (failureCount_.load() < kFailureCountLimit) {
        failureCount_.fetch_add(1);
        failureSeen_.store(true);
    }
    if ((code & ecuerror::kTx) && !(code & ecuerror::kTimeout)) {
        // A write that failed outright: ask whether the port is still there.
        waitOnCondition(std::chrono::milliseconds(50));
        // The count is above 0 by now, so with hot-plug on the next hotplug() asks the port
        // whether it is present.
        deviceChanged_.store(true);
    }
}

void KorrCommsThread::applyVerifyRule(EcuError result, const CommsCommand& last)
{
    // A verify error on anything but a read withdraws the confirmation, and operations that need a
    // confirmed link then wait behind the keep-alive queue.
    if ((result & ecuerror::kVerify) && last.code != commscode::kRead)
        keepAlive_.markUnconfirmed();
}

void KorrCommsThread::runProducers()
{
    // Under the send lock: the main thread destroys a request only while it
    // holds it, so the exclusive request seen here stays alive.
    std::lock_guard sendGuard(locks_.send);
    Request* exclusive = nullptr;
    bool suppress = false, exclusiveWork = false;
    {
        // Pointer and answers are taken under one queue lock, which is released before
        // fillThread(), as that takes it itself.
        std::lock_guard guard(locks_.queue);
        exclusive = queues_.exclusive();
        suppress = exclusive && exclusive->suppressKeepAlive();
        exclusiveWork = exclusive && exclusive->hasThreadWork();
    }
    if (!suppress)
        queues_.fillThread(&keepAlive_, queues_.queue(CommsQueue::KeepAlive));
    if (exclusive) {
        if (exclusiveWork)
            queues_.fillThread(exclusive, queues_.queue(CommsQueue::Exclusive));
        // While a request is exclusive, no live data is added.
        return;
    }
    if (liveData_ && liveDataEnabled_.load()) {
        bool room = false;
        {
            std::lock_guard guard(locks_.queue);
            // With 16 operations waiting the queue is still filled, with 17 it is not.
            room = queues_.queue(CommsQueue::LiveData).count() <= kLiveDataFills;
        }
        if (room)
            queues_.fillThread(liveData_, queues_.queue(CommsQueue::LiveData));
    }
}

void KorrCommsThread::ispEnableStep()
{
    // Runs only with tries left and a confirmed link, and never from a queue: it reads the object
    // and writes it only if its field is 0.
    if (ispRetries_.load() <= 0 || !keepAlive_.isConfirmed())
        return;
    std::optional<EcuDataRef> ref;
    RawField field;
    {
        std::lock_guard guard(locks_.queue);
        ref = ispRef_;
        field = ispField_;
    }
    if (!ref)
        return;
    std::lock_guard sendGuard(locks_.send);
    ispOperation_.init(nullptr, nullptr);
    ispOperation_.command.set(*ref, commscode::kRead, 1, true);
    if (gateway_.transact(ispOperation_, 100) != 0)
        return;
    // A try is spent only once the read has worked; a failed read leaves the count as it is.
    ispRetries_.fetch_sub(1);
    // The field is extracted into 64 bits, so at most 8 bytes are handed over.
    const std::size_t n = std::min<std::size_t>(ispOperation_.data.size(), 8);
    const std::uint64_t value = field.extract(EcuRaw(ispOperation_.data.data(), n));
    // Already set: no write is needed, and the tries end until the next run of failures.
    if (value != 0) {
        ispRetries_.store(0);
        return;
    }
    ispOperation_.init(nullptr, nullptr);
    ispOperation_.command.set(*ref, commscode::kWrite, 1, true);
    ispOperation_.command.data = SmallBuffer{1};
    // A failed write leaves the remaining tries, and a later step starts again with the read.
    if (gateway_.transact(ispOperation_, 100) == 0)
        ispRetries_.store(0);
}

// The result is that of the exchange that ended the step, or kNoCommandExecuted when nothing was
// sent, which makes cycle() try again or sleep.
EcuError KorrCommsThread::step()
{
    runProducers();

    const bool batching = batchingCapable_.load();
    bool idleTail = false;
    EcuError result = ecuerror::kNoCommandExecuted;
    bool suppress = false;
    {
        std::lock_guard guard(locks_.queue);
        Request* exclusive = queues_.exclusive();
        suppress = exclusive && exclusive->suppressKeepAlive();
    }
    if (!suppress) {
        if (failureCount_.load() != 0) {
            idleTail = true; // while failing only the idle poll probes the link
        } else {
            // On a healthy link the priority queue gets one exchange in each step before the
            // keep-alive. A keep-alive that succeeds ends the step, and the other queues wait for
            // the next one.
            send(CommsQueue::Priority, nullptr, batching);
            if (send(CommsQueue::KeepAlive, nullptr, false) == 0)
                return 0;
        }
    }

    bool hasExclusive = false, yields = false;
    {
        std::lock_guard guard(locks_.queue);
        Request* exclusive = queues_.exclusive();
        hasExclusive = exclusive != nullptr;
        yields = exclusive && exclusive->yieldsToPoll();
    }
    CommsCommand last;
    bool toIdle = false;
    if (hasExclusive) {
        // The exclusive request keeps the link to itself even while it fails, unless it yields to
        // the poll.
        if (!(idleTail && yields))
            return send(CommsQueue::Exclusive, nullptr, batching);
        toIdle = true;
    } else {
        // send() fills this in only for a command sent alone, so after a larger batch it still
        // reads kNone.
        last.code = commscode::kNone;
        result = send(CommsQueue::Identify, &last, batching);
        if (result != ecuerror::kNoCommandExecuted) {
            applyVerifyRule(result, last);
            if (!idleTail)
                return result;
            // While failing, an identify exchange does not end the step: the poll may follow, and
            // its result then replaces this one.
            toIdle = true;
        } else if (idleTail) {
            if (idleBackoff_ == 0)
                korr::yieldThread();
            toIdle = true;
        }
    }

    if (!toIdle) {
        ispEnableStep();
        // The run starts over here, so the poll is offered once and normal sending goes on with
        // the next step.
        if (singleByteRun_ >= kSingleByteRunLimit) {
            singleByteRun_ = 0;
            idleBackoff_ = 0;
            korr::yieldThread();
            toIdle = true;
        } else {
            if (definitionLoaded_.load()) {
                // General and live data take turns. From 0, a general exchange stores 1, so live
                // data is asked first next time; if general is empty, live data is tried in the
                // same step. Position 2 sends nothing and only wraps round to 0, and the loop ends
                // when it is back at its start.
                const int start = roundRobin_;
                int i = start;
                do {
                    int next = i + 1;
                    if (i == 0) {
                        result = send(CommsQueue::General, &last, batching);
                    } else if (i == 1) {
                        result = liveDataEnabled_.load()
                                     ? send(CommsQueue::LiveData, &last, batching)
                                     : send(CommsQueue::General, &last, batching);
                    } else {
                        next = 0;
                        result = ecuerror::kNoCommandExecuted;
                    }
                    roundRobin_ = next;
                    i = next;
                } while (i != start && result == ecuerror::kNoCommandExecuted);
            }
            if (result != ecuerror::kNoCommandExecuted) {
                // After the last exchange three empty steps return early (4 to 3, 2, 1); the
                // fourth reaches 0 and goes on to the idle poll.
                idleBackoff_ = 4;
                bool singleByte = false;
                {
                    std::lock_guard sendGuard(locks_.send);
                    singleByte =
                        gateway_.protocol().isSingleByteCommand(gateway_.protocolSpec(), last);
                }
                if (singleByte)
                    ++singleByteRun_;
                else
                    singleByteRun_ = 0;
                applyVerifyRule(result, last);
                return result;
            }
            if (idleBackoff_ > 0)
                --idleBackoff_;
            if (idleBackoff_ > 0)
                return result;
            korr::yieldThread();
            toIdle = true;
        }
    }

    // The idle tail: a tiny read at most every 100 ms probes the link.
    const std::uint32_t now = tickMs();
    // The signed difference survives the wrap of the tick: from 0xFFFFFFF0 to 0x60 it is 112, and
    // the poll is due. At exactly 100 it is not.
    if (std::int32_t(now - lastIdlePoll_) > std::int32_t(kIdlePollIntervalMs)) {
        lastIdlePoll_ = now;
        EcuError poll = 0;
        {
            std::lock_guard sendGuard(locks_.send);
            idlePoll_.error = ecuerror::kNoCommandExecuted;
            poll = gateway_.transact(idlePoll_, 0);
        }
        notifier_.notify();
        // The result goes through cycle() like any other, so a poll that succeeds clears the
        // failure count and normal sending resumes.
        return poll;
    }
    korr::yieldThread();
    // No poll was due: this is kNoCommandExecuted, or the result of an identify exchange made
    // while failing.
    return result;
}

} // namespace vellora::comms
