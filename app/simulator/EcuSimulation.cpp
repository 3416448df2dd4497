// The simulated ECU's engine: the two instances, the thread loop, the port
// adapter's host side, the device side, fault switches, the extended baud
// rate, the paths, the set-up from a definition with the identity header,
// the serial number and calibration files, and the engine's access to the
// memory image.
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EthernetEcuSimulator.h"

#include "core/foundation/base/Exception.h"
#include "core/ports/PortCanRunChecker.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/EcuRaw.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>

namespace {

namespace simengine {

// Guards the two pointers and the exit flag below. It is not recursive, so nothing that runs while
// it is held may call instance(), existingInstance() or shutdown().
std::mutex instancesMutex;
// Indexed by the Mode value. An entry is null until instance() is first asked for that mode, and
// again once shutdown() has run.
EcuSimulation* instances[2] = {nullptr, nullptr};
// Stays true after shutdown(), so an instance made again later does not register the exit routine
// a second time.
bool exitRegistered = false;

// Runs at process exit. shutdown() skips null entries, so after an earlier explicit shutdown this
// has nothing left to stop.
void exitRoutine()
{
    EcuSimulation::shutdown();
}

// Asks the running flag of the simulator thread.
class RunCheck : public korr::PortCanRunChecker
{
public:
    // Lives on the stack of one deviceRead or devicePurge call and only refers to the simulation,
    // which therefore has to outlast that call.
    explicit RunCheck(const EcuSimulation& simulation) : simulation_(simulation) {}
    bool canRun() override { return simulation_.keepRunning(); }

private:
    const EcuSimulation& simulation_;
};

// Shows a text through the message sink on the main thread.
void postUserMessage(const korr::String& text)
{
    // Posts and does not wait, so the simulator thread is not held up by the main thread. The sink
    // is looked up when the delegate runs; with no sink by then the text is dropped.
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
        [](const korr::String& message) {
            if (auto sink = simhooks::messageSink())
                sink->showMessage(message);
        },
        text));
}

// Counts from an arbitrary start and does not follow changes of the system time, so only
// differences between two values mean anything.
std::uint64_t steadyMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// Same identity text, region count, and per region the same start and size.
bool sameLayout(const vellora::Vdf& a, const vellora::Vdf& b)
{
    // loadCalibration copies region by region using our definition's ranges, so a file passes only
    // if every region lies at the same place with the same size.
    if (a.name() != b.name() || a.version() != b.version() || a.regionCount() != b.regionCount())
        return false;
    for (int i = 0; i < a.regionCount(); ++i) {
        const vellora::Region* ra = a.regionAt(i);
        const vellora::Region* rb = b.regionAt(i);
        // A region missing on either side counts as a difference, even when it is missing on both.
        if (!ra || !rb || ra->start() != rb->start() || ra->size() != rb->size() ||
            ra->addressExtension() != rb->addressExtension())
            return false;
    }
    return true;
}

} // namespace simengine

} // namespace

// ---------------------------------------------------------------------------
// Process-wide hooks.

namespace simhooks {

std::shared_ptr<ISimMessageSink> messageSink()
{
    return MessageSinkHook::get();
}

std::shared_ptr<ISimulatorFront> front()
{
    return FrontHook::get();
}

std::unique_ptr<ISimDeviceTransport> makeTransport()
{
    // A copy: the factory may end guards while it runs.
    const TransportFactory factory = TransportFactoryHook::get();
    // An empty factory gives null, which recreateEthernetTransport takes as the sign to choose the
    // transport itself.
    return factory ? factory() : nullptr;
}

} // namespace simhooks

// ---------------------------------------------------------------------------
// Channel references.

SimChannelRef SimChannelRef::fromObject(const vellora::EcuObject* object)
{
    SimChannelRef ref;
    // An object without an address or with size 0 yields the reference as constructed. The channel
    // methods test isPresent() first, so callers can pass on such a result without checking it.
    if (!object || object->baseAddress() == kNoAddress || object->elementSize() == 0)
        return ref;
    ref.address = object->baseAddress();
    ref.size = object->elementSize();
    ref.bank = object->page();
    ref.typeCode = int(object->rawType());
    ref.field = object->rawField();
    return ref;
}

korr::TypedNumber EcuSimulation::readChannel(const SimChannelRef& ref)
{
    if (!ref.isPresent())
        return {};
    // The local buffer holds 8 bytes, so of a wider element only the first 8 are read.
    const std::size_t size = std::min<std::size_t>(ref.size, 8);
    std::uint8_t bytes[8] = {};
    readMemory(ref.address, std::uint16_t(ref.bank), bytes, size);
    const vellora::EcuRaw raw(bytes, size);
    // A reference without a type code is read as type 0x08; channelBits is its counterpart for
    // writing and takes the plain integer value in that case.
    const std::uint32_t type = ref.typeCode ? std::uint32_t(ref.typeCode) : 0x08;
    return korr::TypedNumber(ref.field.extract(raw), type);
}

std::int64_t EcuSimulation::readChannelInt(const SimChannelRef& ref)
{
    // An absent channel reads as 0, so a caller that must tell absent from zero has to ask
    // isPresent() itself.
    return ref.isPresent() ? readChannel(ref).toInt64() : 0;
}

void EcuSimulation::writeChannel(const SimChannelRef& ref, std::uint64_t raw)
{
    if (!ref.isPresent())
        return;
    const std::uint32_t size = std::min<std::uint32_t>(ref.size, 8);
    // Value and mask go through the same insert, so both land on the field's position in the
    // element. The masked write then leaves alone the other bits that share those bytes.
    const std::uint64_t value = ref.field.insert(raw);
    const std::uint64_t mask = ref.field.insert(ref.field.valueMask);
    writeMemoryMasked(ref.address, std::uint16_t(ref.bank), size, value, mask);
}

namespace {

// Converts a number to the bits a channel stores: to the channel's own type when it has one,
// otherwise to an integer, which drops any fraction.
std::uint64_t channelBits(const SimChannelRef& ref, const korr::TypedNumber& value)
{
    if (ref.typeCode == 0)
        return std::uint64_t(value.toInt64());
    return value.convertedTo(std::uint32_t(ref.typeCode)).value;
}

// Compares the memory bits covered and not the type code. Two references that read the same bits
// as different types are the same channel to holdChannel.
bool sameBits(const SimChannelRef& a, const SimChannelRef& b)
{
    return a.address == b.address && a.bank == b.bank && a.size == b.size &&
           a.field.insert(a.field.valueMask) == b.field.insert(b.field.valueMask);
}

} // namespace

void EcuSimulation::writeChannelNumber(const SimChannelRef& ref, const korr::TypedNumber& value)
{
    if (!ref.isPresent())
        return;
    writeChannel(ref, channelBits(ref, value));
}

void EcuSimulation::holdChannel(const SimChannelRef& ref, std::uint64_t raw)
{
    if (!ref.isPresent())
        return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Entry and time stamp are set under lock_, which beforeRead also holds while it drops and
    // rewrites holds. The mutex is recursive, so a caller already holding it can get here.
    const std::uint64_t now = nowMs();
    auto held = std::find_if(heldChannels_.begin(), heldChannels_.end(),
                             [&](const HeldChannel& h) { return sameBits(h.ref, ref); });
    // There is one entry per set of bits. Holding a channel again replaces the value and restarts
    // its time; a second entry would leave two values being rewritten in turn on every read.
    if (held == heldChannels_.end())
        heldChannels_.push_back({ref, raw, now});
    else
        *held = {ref, raw, now};
    // Written at once as well, so the value is in memory before the next beforeRead rewrites it.
    writeChannel(ref, raw);
}

void EcuSimulation::holdChannelNumber(const SimChannelRef& ref, const korr::TypedNumber& value)
{
    if (!ref.isPresent())
        return;
    holdChannel(ref, channelBits(ref, value));
}

void EcuSimulation::releaseHeldChannels()
{
    // Only the list is emptied. The values last written stay in memory until something else
    // overwrites them.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    heldChannels_.clear();
}

std::size_t EcuSimulation::heldChannelCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return heldChannels_.size();
}

void EcuSimulation::rewriteHeldChannels()
{
    // The caller holds lock_. A hold ends once it is more than kChannelHoldMs old; at exactly that
    // age it is still rewritten.
    const std::uint64_t now = nowMs();
    std::erase_if(heldChannels_, [now](const HeldChannel& h) {
        // The first test protects the unsigned subtraction. With a hold made at 1000 and a
        // replaced clock now saying 990, the difference would wrap to a huge number and end the
        // hold at once.
        return now >= h.heldAtMs && now - h.heldAtMs > kChannelHoldMs;
    });
    for (const HeldChannel& h : heldChannels_)
        writeChannel(h.ref, h.raw);
}

// ---------------------------------------------------------------------------
// Instances and lifetime.

EcuSimulation* EcuSimulation::instance(int index)
{
    // Lets through just the two mode values, which are also the valid indexes of the array.
    if (index != int(Mode::Serial) && index != int(Mode::Ethernet))
        return nullptr;
    std::lock_guard guard(simengine::instancesMutex);
    if (!simengine::instances[index]) {
        // Made under the mutex, so two threads asking at the same time get the same object. The
        // constructor runs inside that lock and must not ask for an instance.
        simengine::instances[index] = new EcuSimulation(Mode(index));
        if (!simengine::exitRegistered) {
            simengine::exitRegistered = true;
            std::atexit(&simengine::exitRoutine);
        }
    }
    return simengine::instances[index];
}

EcuSimulation* EcuSimulation::existingInstance(Mode mode)
{
    const int index = int(mode);
    if (index != int(Mode::Serial) && index != int(Mode::Ethernet))
        return nullptr;
    // Unlike instance(), this creates nothing: null means that nobody has asked for that mode yet
    // or that shutdown() has run.
    std::lock_guard guard(simengine::instancesMutex);
    return simengine::instances[index];
}

void EcuSimulation::shutdown()
{
    EcuSimulation* serial = nullptr;
    EcuSimulation* ethernet = nullptr;
    {
        // The mutex is held only to copy the pointers. A simulator thread that needs it while
        // being stopped could otherwise wait for us while we wait for that thread.
        std::lock_guard guard(simengine::instancesMutex);
        serial = simengine::instances[int(Mode::Serial)];
        ethernet = simengine::instances[int(Mode::Ethernet)];
    }
    // The Ethernet simulator is told to end first, without waiting, so it winds down while the
    // serial one is being stopped. Its own stop() follows further down.
    if (ethernet) {
        ethernet->clearRunFlag();
        ethernet->requestStop();
    }
    if (serial) {
        serial->stop();
        delete serial;
    }
    if (ethernet) {
        ethernet->stop();
        delete ethernet;
    }
    std::lock_guard guard(simengine::instancesMutex);
    simengine::instances[int(Mode::Serial)] = nullptr;
    simengine::instances[int(Mode::Ethernet)] = nullptr;
}

EcuSimulation::EcuSimulation(Mode mode)
    : mode_(mode), portKindName_(mode == Mode::Ethernet ? "Ethernet" : "COM"), requests_(*this),
      playback_(*this, lock_), isp_(*this)
{
    typeName_ = portKindName_.toUtf8();
    // Exists from here on, with or without a definition, which is why the memory methods use
    // memory_ without a null test.
    memory_ = std::make_shared<EcuSimCal>();
    connectIspSlots();
}

vellora::EcuServicesPtr EcuSimulation::services() const
{
    std::lock_guard guard(servicesMutex_);
    return services_;
}

void EcuSimulation::setServices(vellora::EcuServicesPtr services)
{
    std::lock_guard guard(servicesMutex_);
    services_ = vellora::servicesOrDefaults(services);
}

// The futures come from std::async, so clearing them waits for each log still being built. Then
// the thread is stopped, and only after that do the transports go, because run() and the device
// methods use them without a lock.
EcuSimulation::~EcuSimulation()
{
    // Unfinished log tasks work on snapshots only; their results still reach
    // the main thread's queue.
    logTasks_.clear();
    stop();
    ethernet_.reset();
    externalPort_.reset();
}

void EcuSimulation::setClock(ClockFn clock)
{
    std::lock_guard guard(clockMutex_);
    clock_ = std::move(clock);
}

// The clock is copied under the mutex and called outside it, so a replaced clock may take its time
// or call setClock itself. Without one the steady clock is used.
std::uint64_t EcuSimulation::nowMs() const
{
    ClockFn clock;
    {
        std::lock_guard guard(clockMutex_);
        if (!clock_)
            return simengine::steadyMs();
        clock = clock_;
    }
    return clock();
}

void EcuSimulation::setSlowCommsPause(PauseFn pause)
{
    std::lock_guard guard(clockMutex_);
    slowCommsPause_ = std::move(pause);
}

void EcuSimulation::slowCommsPause()
{
    PauseFn pause;
    {
        // Copied for the same reason as the clock: the pause would otherwise keep clockMutex_ for
        // its whole length and block every nowMs() call of other threads.
        std::lock_guard guard(clockMutex_);
        pause = slowCommsPause_;
    }
    if (pause)
        pause(kSlowCommsMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowCommsMs));
}

vellora::Vdf* EcuSimulation::definition() const
{
    return definition_.get();
}

// ---------------------------------------------------------------------------
// Raw internal log.

namespace {

// The log of one request from its snapshot (none without a definition).
txcore::CreateRawLogResult buildRawLog(const EcuSimulation::LogBuilder& builder,
                                       vellora::Calibration* snapshot, std::uint32_t duration)
{
    // Runs on the task's thread. Every exception becomes the result's error text, since the task's
    // future is only waited on and an exception stored there would go unseen. Resetting the result
    // first drops whatever was half filled.
    txcore::CreateRawLogResult result;
    try {
        if (!snapshot)
            result.error = korr::translate("ECU does not support internal logging");
        else
            result = builder(*snapshot, duration);
    } catch (const korr::Exception& e) {
        result = {};
        result.error = e.message();
    } catch (const std::exception& e) {
        result = {};
        result.error = korr::String::fromUtf8(e.what());
    } catch (...) {
        result = {};
        result.error = korr::String("Unknown exception");
    }
    return result;
}

} // namespace

void EcuSimulation::setLogBuilder(LogBuilder builder)
{
    logBuilder_ = std::move(builder);
}

std::size_t EcuSimulation::pendingLogTasks()
{
    // A wait of zero seconds only asks whether the task has finished, so this does not block;
    // destroying the future of a finished task does not wait either.
    std::erase_if(logTasks_, [](const std::future<void>& task) {
        return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return logTasks_.size();
}

void EcuSimulation::createLog(CreateRawLogRequest&& request)
{
    // 1. The snapshot: the only step that reads the live simulator.
    std::unique_ptr<vellora::Calibration> snapshot;
    {
        std::lock_guard guard(lock_);
        // Definition and memory are read under one hold of lock_, which setup() also takes, so the
        // snapshot cannot pair one definition with the memory of another. Without a definition it
        // stays null and buildRawLog reports that.
        if (vellora::Vdf* live = definition()) {
            snapshot = vellora::newCalibration(*live, services());
            snapshot->definition()->attachCalibration(snapshot.get());
            snapshot->copyFrom(*memory_);
        }
    }
    // Taken as a copy for this request, so a later setLogBuilder does not affect a log already
    // being built.
    LogBuilder builder = logBuilder_ ? logBuilder_ : LogBuilder(&txcore::writeRawLog);

    // 2 to 4. The task owns the snapshot; its result travels to the main
    // thread, where the callback runs once.
    pendingLogTasks();
    using Callback = std::function<void(const txcore::CreateRawLogResult&)>;
    // Captures nothing, so the task can carry its own copy and needs no access to the simulation
    // when it finishes. A request without a callback simply loses its result.
    const auto deliver = [](Callback callback, txcore::CreateRawLogResult result) {
        if (callback)
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
                [](const Callback& call, const txcore::CreateRawLogResult& outcome) {
                    call(outcome);
                },
                std::move(callback), std::move(result)));
    };
    // Kept for the case the task cannot be started.
    Callback callback = request.callback;
    // std::async throws when no thread can be started. By then the request has been moved into the
    // lambda, so the error has to go out through the copy of the callback taken above.
    try {
        logTasks_.push_back(std::async(
            std::launch::async,
            [deliver, request = std::move(request), snapshot = std::move(snapshot),
             builder = std::move(builder)]() mutable {
                txcore::CreateRawLogResult result =
                    buildRawLog(builder, snapshot.get(), request.duration);
                // Frees the copied memory before the result is posted, so it is no longer held
                // when the callback runs.
                snapshot.reset();
                deliver(std::move(request.callback), std::move(result));
            }));
    } catch (const std::exception& e) {
        txcore::CreateRawLogResult result;
        result.error = korr::String::fromUtf8(e.what());
        deliver(std::move(callback), std::move(result));
    }
}

// ---------------------------------------------------------------------------
// Thread.

void EcuSimulation::start()
{
    // The old thread has to end first: recreateEthernetTransport destroys the transport that run()
    // works with.
    korr::Thread::stop();
    if (mode_ == Mode::Ethernet)
        recreateEthernetTransport();
    korr::Thread::start();
}

void EcuSimulation::requestStop()
{
    // Ends the transport's event loop, so a deviceRead waiting there can return and see that the
    // thread is to stop. The serial mode has no transport and needs nothing here.
    if (ethernet_)
        ethernet_->stopEventLoop();
}

void EcuSimulation::recreateEthernetTransport()
{
    if (ethernet_) {
        ethernet_->stopEventLoop();
        ethernet_.reset();
    }
    ethernet_ = simhooks::makeTransport();
    if (!ethernet_) {
        // The process's Ethernet instance answers on UDP unless a test or
        // the windows put another transport in its place.
        bool processInstance = false;
        {
            std::lock_guard guard(simengine::instancesMutex);
            // Compared under the mutex, but the transport is built after it is released. An
            // Ethernet simulation constructed apart from instance() gets no UDP transport here.
            processInstance = simengine::instances[int(Mode::Ethernet)] == this;
        }
        if (processInstance)
            ethernet_ = std::make_unique<EthernetEcuSimulator>(*this, EthernetEcuSimulator::Options());
    }
    // Without a transport the device methods fall back to the external port or, failing that, to
    // the in-process byte queues.
    if (!ethernet_)
        return;
    // Address and beacon are set before clearStopped() lets the event loop be used. The beacon
    // needs a definition, so it is left out until one is loaded.
    ethernet_->setListenAddress(listenAddress());
    if (definition())
        ethernet_->refreshBeacon(*this);
    ethernet_->clearStopped();
}

void EcuSimulation::run()
{
    korr::setCurrentThreadName("EcuSimulation Thread");
    try {
        // Comes before the transport starts, so the first request meets the idle state and fresh
        // timers.
        resetForRun();
        if (ethernet_)
            ethernet_->start();
        while (isRunning())
            loopStep();
    } catch (...) {
        // An exception leaving a thread function would end the process, so it stops here and the
        // main thread learns of it through the signal. An ordinary stop posts nothing from this
        // place.
        korr::postSignalToMainThread(stopped);
    }
    if (ethernet_)
        ethernet_->stopEventLoop();
}

void EcuSimulation::resetForRun()
{
    requests_.resetSecurityPosition();
    // Has to precede resetTxBaudEx() below, which does nothing in any other state. A transfer cut
    // off by the last stop would otherwise block the reset.
    state_.store(State::Idle);
    writeChannel(layout_.comok, kComokReset);
    // Zero stands for no rate set yet. With a base rate of 115200 the comparison in resetTxBaudEx
    // sees 115200 against 0 and sets the port; a value left from the last run could equal the base
    // and skip that.
    currentBaud_.store(0);
    resetTxBaudEx();
    const std::uint64_t now = nowMs();
    runTimeStartMs_.store(now);
    replyTimerMs_.store(now);
}

void EcuSimulation::loopStep()
{
    // Checked before every step, but it takes effect only in the idle state, so a transfer under
    // way keeps its rate.
    checkBaudTimeout();
    switch (state_.load()) {
    case State::Idle:
        idleStep();
        break;
    case State::ReceiveCalibration:
        receiveCalibration();
        break;
    case State::ReceiveFirmware:
        receiveFirmware();
        break;
    case State::SendCalibration:
        sendCalibration();
        break;
    case State::SendRawLog:
        sendRawLog();
        break;
    case State::SendBootloader:
        sendBootloader();
        break;
    case State::SendFirmware:
        sendFirmware();
        break;
    default:
        // A state without a handler is answered as an error and left at once; staying in it would
        // repeat the error reply on each pass.
        errorReply();
        state_.store(State::Idle);
        break;
    }
}

void EcuSimulation::idleStep()
{
    if (layout_.runTime.isPresent()) {
        // Stores the channel's raw number, the inverse of raw times scale plus offset. After 12.5
        // s with scale 0.1 and offset 0 it writes 125. A scale of 0 counts as 1 to avoid a
        // division by zero.
        const double seconds = double(nowMs() - runTimeStartMs_.load()) / 1000.0;
        const double scale = layout_.runTimeScale == 0.0 ? 1.0 : layout_.runTimeScale;
        writeChannelNumber(layout_.runTime, korr::TypedNumber::fromDouble(
                                                (seconds - layout_.runTimeOffset) / scale));
    }
    requests_.startRequest();
    std::vector<std::uint8_t>& rxBuffer = requests_.requestBytes();
    SimRequest request;

    if (slowComms_.load())
        slowCommsPause();

    // Waiting for the first byte of a request: nothing is owed to the host.
    setDeviceIdle(true);
    // Asks for one byte only. When none comes, the step returns so that loopStep can check the
    // baud timeout and run() its running flag before waiting again.
    const bool got = deviceRead(rxBuffer, 1);
    setDeviceIdle(false);
    if (!got && rxBuffer.empty())
        return;

    // Both faults act once and clear themselves. If both are set, this request loses its first
    // byte and the repeat waits for a later one.
    if (dropNextByte_.load() && !rxBuffer.empty()) {
        rxBuffer.erase(rxBuffer.begin());
        dropNextByte_.store(false);
    } else if (repeatNextByte_.load() && !rxBuffer.empty()) {
        rxBuffer.insert(rxBuffer.begin(), rxBuffer.front());
        repeatNextByte_.store(false);
    }
    // Dropping the only byte read leaves nothing to decode. The rest of that request is then taken
    // as the start of a new one: of 01 02 03, decoding begins at 02.
    if (rxBuffer.empty())
        return;

    // The decoder answers how many bytes are still missing, 0 once the request is complete. Each
    // round appends that many and decodes the whole buffer again, since the full length may show
    // only after the first bytes.
    std::size_t needed = vellora::comms::decodeRequest(layout_.extendedCodec, rxBuffer, request);
    while (needed > 0) {
        if (!deviceRead(rxBuffer, needed)) {
            errorReply();
            return;
        }
        needed = vellora::comms::decodeRequest(layout_.extendedCodec, rxBuffer, request);
    }

    // A read or write that decoded completely but carries no address is refused before it can
    // reach a handler.
    if ((request.kind == vellora::comms::RequestKind::Read ||
         request.kind == vellora::comms::RequestKind::Write) &&
        request.address == SimRequest::kNoAddress) {
        errorReply();
        return;
    }
    // A refused request may have left bytes behind that would be taken for the next one. The 20 ms
    // matter to an external port only; the other two paths just clear what is waiting.
    if (!handleRequest(request))
        devicePurge(20);
}

// ---------------------------------------------------------------------------
// Replies and the extended baud rate.

void EcuSimulation::errorReply()
{
    static const std::uint8_t kError[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    deviceWrite(kError, 4);
    // Puts the counter back to its starting value, from which noteGoodReply counts down again.
    writeChannel(layout_.comok, kComokReset);
}

void EcuSimulation::noteGoodReply()
{
    if (layout_.comok.isPresent()) {
        const std::int64_t value = readChannelInt(layout_.comok);
        // Counts down by one per good reply and stops at 0: 2, 1, 0, 0. Without the test, 0 minus
        // 1 would be written as all ones.
        if (value != 0)
            writeChannel(layout_.comok, std::uint64_t(value - 1));
    }
    // Restarts the time after which checkBaudTimeout falls back to the base rate, so an extended
    // rate lasts as long as good replies keep coming.
    replyTimerMs_.store(nowMs());
}

void EcuSimulation::handleTxBaudEx()
{
    if (!externalPort_ || !layout_.txBaudEx.isPresent())
        return;
    const korr::TypedNumber channel = readChannel(layout_.txBaudEx);
    std::uint64_t rate = 0;
    // The rate comes from the first source the layout offers: the table, then the conversion, then
    // the channel's own number. A table without the channel's value gives 0 and does not fall
    // through to the others.
    if (!layout_.baudTable.empty()) {
        const auto it = layout_.baudTable.find(std::uint32_t(channel.toInt64()));
        rate = it == layout_.baudTable.end() ? 0 : it->second;
    } else if (layout_.txBaudExConversion) {
        const double converted = layout_.txBaudExConversion(channel.value);
        // The rate must fit 32 bits. Converting a negative, too large or NaN double to an integer
        // is undefined, and NaN fails both comparisons, so all of these end as 0.
        rate = converted > 0.0 && converted < 4294967296.0 ? std::uint64_t(converted) : 0;
    } else {
        const std::int64_t value = channel.toInt64();
        rate = value > 0 && value <= 0xFFFFFFFF ? std::uint64_t(value) : 0;
    }
    // Zero means no usable extended rate and leads back to the base rate.
    if (rate == 0) {
        resetTxBaudEx();
        return;
    }
    // An unchanged rate ends here, so the port is not set again and the user does not get the same
    // message repeatedly.
    if (rate == currentBaud_.load())
        return;
    currentBaud_.store(std::uint32_t(rate));
    externalPort_->setBaudRate(std::uint32_t(rate));
    simengine::postUserMessage(
        korr::String(korr::translate("Simulator baud rate set to %1")).arg(unsigned(rate)));
}

void EcuSimulation::resetTxBaudEx()
{
    // The base rate returns only between transfers; changing it in the middle of one would garble
    // the remaining bytes.
    if (!externalPort_ || state_.load() != State::Idle)
        return;
    const std::uint32_t base = baseBaud_.load();
    if (base == currentBaud_.load())
        return;
    externalPort_->setBaudRate(base);
    currentBaud_.store(base);
    simengine::postUserMessage(
        korr::String(korr::translate("Simulator baud rate reset to %1")).arg(unsigned(base)));
}

void EcuSimulation::checkBaudTimeout()
{
    if (!externalPort_)
        return;
    // Once the base rate is back, resetTxBaudEx finds nothing to change, so passing this limit on
    // every step costs nothing.
    if (nowMs() - replyTimerMs_.load() > kBaudFallbackMs)
        resetTxBaudEx();
}

// ---------------------------------------------------------------------------
// Device side.

bool EcuSimulation::deviceRead(std::vector<std::uint8_t>& buffer, std::size_t count)
{
    // The bytes already in the buffer count too: with 1 byte there and 4 asked for, the target is
    // 5. On failure whatever arrived stays in the buffer.
    const std::size_t target = buffer.size() + count;
    if (ethernet_) {
        const std::function<bool()> keepRunning = [this] { return isRunning(); };
        // Has no time limit of its own: it ends when all bytes are there or the thread is told to
        // stop.
        while (buffer.size() < target && isRunning())
            ethernet_->read(buffer, target - buffer.size(), keepRunning);
        return buffer.size() >= target;
    }
    if (externalPort_) {
        simengine::RunCheck check(*this);
        // A single read, unlike the other two paths. If the port returns early, the short buffer
        // is reported as a failure.
        externalPort_->readAppend(buffer, count, check);
        return buffer.size() >= target;
    }
    // In-process: each wait is at most 100 ms; keep taking while bytes come.
    while (buffer.size() < target) {
        const std::size_t before = buffer.size();
        takeOutgoing(buffer, target - buffer.size());
        if (buffer.size() == before || !isRunning())
            break;
    }
    return buffer.size() >= target;
}

bool EcuSimulation::deviceWrite(const std::vector<std::uint8_t>& bytes)
{
    if (ethernet_) {
        ethernet_->write(bytes);
        return true;
    }
    // The port answers with an error code, where 0 is success.
    if (externalPort_)
        return externalPort_->write(bytes) == 0;
    return deliverIncoming(bytes);
}

bool EcuSimulation::deviceWrite(const std::uint8_t* bytes, std::size_t count)
{
    return deviceWrite(std::vector<std::uint8_t>(bytes, bytes + count));
}

void EcuSimulation::devicePurge(unsigned milliseconds)
{
    if (ethernet_) {
        ethernet_->purge();
        return;
    }
    if (externalPort_) {
        simengine::RunCheck check(*this);
        externalPort_->wait(milliseconds, false, check);
        return;
    }
    clearOutgoing();
}

void EcuSimulation::beforeRead()
{
    // Paces a host that reads in-process: once more than kPaceIntervalMs have passed since the
    // last pause, the read sleeps for kPacePauseMs. The interval then starts anew after the sleep.
    // An external port has its own timing.
    if (!externalPort_) {
        const std::uint64_t now = nowMs();
        if (now - paceStartMs_ > kPaceIntervalMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPacePauseMs));
            paceStartMs_ = nowMs();
        }
    }
    // The order decides who wins: playback writes first, then the engine model, and the held
    // channels last, so a held value overrides what the other two put on the same bits.
    playbackStep();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (engineModel_) {
        if (EcuSimCal* image = memory())
            engineModel_(*image, double(nowMs() - engineModelStartMs_) / 1000.0);
    }
    rewriteHeldChannels();
}

void EcuSimulation::setEngineModel(EngineModelStep step)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    engineModel_ = std::move(step);
    // The model's time starts at 0 s when it is set, not when the simulation starts.
    engineModelStartMs_ = nowMs();
}

bool EcuSimulation::hasEngineModel() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return bool(engineModel_);
}

// ---------------------------------------------------------------------------
// Host side of the port adapter.

vellora::EcuError EcuSimulation::open()
{
    // Answers 5 without a definition, 3 when the thread is not running and 0 when the host may go
    // on. The missing definition is reported first, even if the simulation is stopped too.
    if (!definition())
        return 5;
    return isRunning() ? 0 : 3;
}

vellora::EcuError EcuSimulation::reopen()
{
    return open();
}

void EcuSimulation::setBaudRate(std::uint32_t bitsPerSecond)
{
    // The host may set the same rate again; returning here spares a restart of the simulator
    // thread.
    if (bitsPerSecond == baseBaud_.load())
        return;
    const bool wasRunning = isRunning();
    if (wasRunning)
        korr::Thread::stop();
    baseBaud_.store(bitsPerSecond);
    // Uses this class's start(), so an Ethernet simulation also gets a new transport. The thread's
    // reset then applies the new base rate to an external port.
    if (wasRunning)
        start();
}

vellora::comms::PortTraits EcuSimulation::traits() const
{
    return {.typeName = typeName_.c_str(), .kind = kPortKind, .batching = true};
}

// ---------------------------------------------------------------------------
// Settings of the windows.

void EcuSimulation::setListenAddress(const korr::String& address)
{
    std::lock_guard guard(lock_);
    // Only stored here. The transport receives it at the next start() or setSerialNumber().
    listenAddress_ = address;
}

korr::String EcuSimulation::listenAddress() const
{
    std::lock_guard guard(lock_);
    return listenAddress_;
}

void EcuSimulation::setExternalPort(std::unique_ptr<vellora::comms::Port> port)
{
    // Read before the stop, which clears it. The port is exchanged while no thread runs, because
    // the device methods use it without a lock.
    const bool wasRunning = isRunning();
    korr::Thread::stop();
    externalPort_ = std::move(port);
    if (wasRunning)
        start();
}

void EcuSimulation::setPath(PathIndex index, const korr::String& path)
{
    // An index outside the table is ignored here and reads as an empty path in path().
    if (index <= kPathUnused || index >= kPathCount)
        return;
    std::lock_guard guard(lock_);
    paths_[index] = path;
}

korr::String EcuSimulation::path(PathIndex index) const
{
    if (index <= kPathUnused || index >= kPathCount)
        return {};
    std::lock_guard guard(lock_);
    return paths_[index];
}

bool EcuSimulation::isSecured()
{
    bool changed = false;
    bool flag = false;
    {
        std::lock_guard guard(lock_);
        flag = secured_.load();
        if (definition() && layout_.secstat.isPresent()) {
            // Bit 0x80 of the channel in memory decides, and secured_ follows it, because a write
            // to memory can change the bit without passing through setSecured.
            const bool now = (readChannelInt(layout_.secstat) & 0x80) != 0;
            if (now != flag) {
                secured_.store(now);
                flag = now;
                changed = true;
            }
        }
    }
    // Raised after lock_ is released, so a slot that waits for another thread does not keep the
    // simulator from its memory.
    if (changed)
        securedChanged(flag);
    return flag;
}

void EcuSimulation::setSecured(bool secured)
{
    {
        std::lock_guard guard(lock_);
        if (secured == secured_.load())
            return;
        secured_.store(secured);
        if (layout_.secstat.isPresent()) {
            std::int64_t value = readChannelInt(layout_.secstat);
            // Changes this one bit and keeps the others: 0x13 becomes 0x93 when secured and 0x13
            // again when not.
            value = secured ? (value | 0x80) : (value & ~std::int64_t(0x80));
            writeChannel(layout_.secstat, std::uint64_t(value));
        }
    }
    securedChanged(secured);
}

// ---------------------------------------------------------------------------
// Set-up from a definition.

void EcuSimulation::setup(const korr::String& portKindName, vellora::Vdf* definition)
{
    std::lock_guard guard(lock_);
    // 1. Forget what the last definition gave.
    layout_.clear();
    requests_.clearBlobs();
    // Holds point into the last definition's memory.
    heldChannels_.clear();
    definition_ = definition;

    // 2. Memory laid out for another definition starts empty.
    if (memory_->definition() != definition || !definition) {
        // Reached for a different definition or for none. Setting up the same definition again,
        // for example with another port kind, keeps the memory contents.
        memory_->setDefinition(definition);
        if (definition)
            definition->attachCalibration(memory_.get());
    }

    // 4. The port kind (its protocol's decoder is in the layout).
    portKindName_ = portKindName;
    // Kept as a member because traits() hands out a pointer into it, which is valid only until the
    // next assignment here.
    typeName_ = portKindName.toUtf8();
    requests_.resetSecurityPosition();
    // With no definition the layout stays cleared, so its channel references are absent and the
    // channel methods do nothing.
    if (!definition)
        return;

    // 3 to 15 but 12: what the simulator drives and reads (SimLayout).
    layout_.readFrom(*definition, portKindName);
    // 12. Blob memory: one slot per declared number, buffers made on first
    // access.
    requests_.layOutBlobs(definition->blobs());
    // 15. The serial number, when the definition has a place for it.
    writeSerialNumber();
}

void EcuSimulation::writeSerialNumber()
{
    const SimChannelRef& ref = layout_.serialNumberRef;
    if (!ref.isPresent())
        return;
    // Written most significant byte first, the lowest byte at the last address. Serial number
    // 0x12345 in 4 bytes gives 00 01 23 45; in 2 bytes only 23 45 remain. A longer field starts
    // with zeros, and stopping at 8 avoids shifts beyond 64 bits.
    std::vector<std::uint8_t> bytes(ref.size, 0);
    for (std::uint32_t i = 0; i < ref.size && i < 8; ++i)
        bytes[ref.size - 1 - i] = std::uint8_t(serialNumber_ >> (8 * i));
    writeMemory(ref.address, std::uint16_t(ref.bank), bytes.data(), bytes.size());
}

void EcuSimulation::setHeader(const std::array<std::uint8_t, kIdentityHeaderSize>& header)
{
    std::lock_guard guard(lock_);
    writeMemory(kIdentityHeaderAddress, 0, header.data(), header.size());
    header_ = header;
}

void EcuSimulation::setSerialNumber(std::uint32_t low, std::uint32_t high)
{
    {
        std::lock_guard guard(lock_);
        // Joins both halves: high 1 and low 2 give 0x0000000100000002. Without a definition the
        // number is only remembered, and setup() writes it once there is a place for it.
        serialNumber_ = (std::uint64_t(high) << 32) | low;
        if (definition())
            writeSerialNumber();
    }
    if (ethernet_) {
        ethernet_->setListenAddress(listenAddress());
        ethernet_->refreshBeacon(*this);
        // Stopping the loop and clearing the mark keeps the same transport in use. The simulator
        // thread goes on, since its read loop ends only with its own running flag.
        ethernet_->stopEventLoop();
        ethernet_->clearStopped();
    }
}

// ---------------------------------------------------------------------------
// Calibration files and the memory image.

void EcuSimulation::loadCalibration(const korr::String& path)
{
    vellora::Vdf* definition = this->definition();
    if (!definition)
        return;
    try {
        // The file's own definition: ours when the identities match, else
        // the installed one it names.
        auto holder = std::make_shared<vellora::Vdf>(*definition);
        std::vector<korr::String> warnings;
        std::unique_ptr<vellora::Calibration> file =
            vellora::loadCalibrationFileAnyDefinition(path, holder, warnings, services());
        if (!file || !file->vdf())
            return;
        // The file has been read by now, so lock_ is not held during disk access. It is taken
        // before the memory's mutex; code that needs both must keep this order.
        std::lock_guard guard(lock_);
        std::lock_guard memoryGuard(memory_->mutex());
        if (!simengine::sameLayout(*file->vdf(), *definition))
            return;
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < definition->regionCount(); ++i) {
            const vellora::Region* region = definition->regionAt(i);
            if (!region || region->size() == 0)
                continue;
            const vellora::EcuDataRef range{region->start(), region->size(), 0};
            bytes.assign(region->size(), 0);
            // A region the file cannot supply keeps its present contents; the zeros in the buffer
            // are not copied.
            if (file->readBytes(range, bytes.data()))
                memory_->writeRaw(range, bytes.data());
        }
    } catch (const std::exception&) {
        // A file that cannot be read leaves the memory as it was.
    }
}

void EcuSimulation::saveCalibration(const korr::String& path)
{
    std::lock_guard guard(lock_);
    vellora::Vdf* definition = this->definition();
    if (!definition)
        return;
    vellora::Calibration file(*definition);
    file.retain();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < definition->regionCount(); ++i) {
        const vellora::Region* region = definition->regionAt(i);
        // Also skips regions for which the new calibration reports a block size of 0, so their
        // memory does not enter the file.
        if (!region || region->size() == 0 || file.regionBlockSize(i) == 0)
            continue;
        const vellora::EcuDataRef range{region->start(), region->size(), 0};
        bytes.assign(region->size(), 0);
        memory_->readRaw(range, bytes.data());
        file.writeBytes(range, bytes.data(), vellora::ICalibration::kTransferState, 0);
    }
    file.release();
    // Failures to write the file reach the caller.
    file.save(path);
}

bool EcuSimulation::takeMemoryChanged()
{
    return memory_->takeChanged();
}

void EcuSimulation::readMemory(std::uint32_t address, std::uint16_t bank, std::uint8_t* out,
                               std::size_t size)
{
    memory_->readRaw({address, std::uint32_t(size), bank}, out);
}

void EcuSimulation::writeMemory(std::uint32_t address, std::uint16_t bank, const std::uint8_t* data,
                                std::size_t size)
{
    memory_->writeRaw({address, std::uint32_t(size), bank}, data);
}

void EcuSimulation::writeMemoryMasked(std::uint32_t address, std::uint16_t bank, std::uint32_t size,
                                      std::uint64_t value, std::uint64_t mask)
{
    memory_->writeMasked({address, size, bank}, value, mask, kWriteFlags, 0);
}

void EcuSimulation::clearMemory()
{
    memory_->clear();
}

void EcuSimulation::updateRegionChecksums()
{
    memory_->updateRegionChecksums();
}

// ---------------------------------------------------------------------------
// Log playback and in-system programming.

bool EcuSimulation::loadPlaybackLog(const korr::String& path)
{
    return playback_.load(path);
}

bool EcuSimulation::startPlayback()
{
    return playback_.start();
}

void EcuSimulation::stopPlayback()
{
    playback_.stop();
}

void EcuSimulation::coProImageUploaded()
{
    // Emitted through the main thread's queue, so applyCoProIspImage runs there and not on the
    // thread that took the upload.
    korr::postSignalToMainThread(coProIspSignal);
}

void EcuSimulation::connectIspSlots()
{
    // Called once, from the constructor. A second call would connect the same slots again.
    ispSignal.connect(this, &EcuSimulation::applyIspImage);
    coProIspSignal.connect(this, &EcuSimulation::applyCoProIspImage);
}
