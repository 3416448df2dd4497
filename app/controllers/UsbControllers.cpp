/*
 * Turns the pot box's callbacks and the jog wheel's HID reports into controller events. Pot box
 * changes arrive on the bus thread, jog wheel reports on a worker thread that open() starts and
 * close() joins. Both are posted to the main thread, where apply() raises the events if the
 * controller still exists. The jog wheel's timing and differences are worked out in a reader that
 * belongs to the worker alone, so only the running flag is shared between the threads.
 */
#include "app/controllers/UsbControllers.h"

#include "core/ports/HidDeviceHandle.h"
#include "core/ports/HidPort.h"
#include "core/ports/ZSBDevice.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <chrono>
#include <utility>

namespace txcore {

namespace {

// A steady clock keeps the shuttle's repeat interval right when the system time is changed.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t kShuttleRepeatMs = 100;
// report() reads up to byte 5, so a shorter report cannot be decoded.
constexpr std::size_t kShuttleReportBytes = 6;

} // namespace

// ---- Pot box ----

PotBoxController::PotBoxController(const ControllerDeviceName& name)
{
    info_.name = name;
    info_.channels = 1;
    info_.encoders = 4;
    info_.encoderButtons = 4;
    encoder_ = korr::ZSBRotaryEncoder::find(name.uniqueId);
    if (korr::ZSBRotaryEncoder* box = encoder_.get()) {
        korr::GuardedPtr<PotBoxController> self(this);
        // The callback holds a guarded pointer instead of this, because a posted change may run
        // after the controller is destroyed.
        callback_ = box->addCallback([self](const korr::ZSBRotaryEncoder::Change& change) {
            // From the bus thread to the main thread; a controller gone by
            // then is left alone.
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, change] {
                if (PotBoxController* controller = self.get())
                    controller->apply(change);
            }));
        });
    }
}

PotBoxController::~PotBoxController()
{
    // The box may have gone before the controller, so the guarded pointer is asked again.
    if (korr::ZSBRotaryEncoder* box = encoder_.get())
        box->removeCallback(callback_);
}

bool PotBoxController::isOpen() const
{
    const korr::ZSBRotaryEncoder* box = encoder_.get();
    return box && box->isConnected();
}

// Raises the button event before the turn when one change carries both. A change with the button
// down raises a press each time, so turning a held knob repeats it; a release is raised once, when
// pressed_ still has the knob's bit.
void PotBoxController::apply(const korr::ZSBRotaryEncoder::Change& change)
{
    // The index is checked first because it becomes a shift count and an unsigned number below.
    if (change.encoder < 0 || change.encoder >= info_.encoders)
        return;
    const auto index = std::uint16_t(change.encoder);
    const std::uint8_t bit = std::uint8_t(1u << index);
    ControllerEvent event;
    event.time = std::int64_t(change.timeUs);
    if (change.pressed) {
        ControllerEvent button = event;
        button.id = {ControllerSignalType::EncoderButton, 0, index};
        button.pressed = true;
        pressed_ = std::uint8_t(pressed_ | bit);
        notifyEvent(button);
    } else if (pressed_ & bit) {
        // The first report with the button up again.
        ControllerEvent button = event;
        button.id = {ControllerSignalType::EncoderButton, 0, index};
        pressed_ = std::uint8_t(pressed_ & ~bit);
        notifyEvent(button);
    }
    if (change.delta != 0) {
        ControllerEvent turn = event;
        turn.id = {ControllerSignalType::Encoder, 0, index};
        turn.delta = change.delta;
        notifyEvent(turn);
    }
}

std::vector<ControllerDeviceName> PotBoxController::devices()
{
    std::vector<ControllerDeviceName> names;
    // A serial whose box cannot be found is left out, since a controller built for it would never
    // be open.
    for (const korr::String& serial : korr::potBoxSerials()) {
        if (!korr::ZSBRotaryEncoder::find(serial).get())
            continue;
        names.push_back(
            {korr::String(korr::translate(korr::String("KORR Pot Box #%0"))).arg(serial),
             ControllerDeviceType::KorrPotBox, serial});
    }
    return names;
}

// ---- Jog wheel ----

void ShuttleXpressReader::reset()
{
    // The stopwatch is left alone; report() restarts it with the next centred ring.
    jogKnown_ = false;
    lastJog_ = 0;
    lastShuttle_ = 0;
}

std::optional<ShuttleXpressReader::State>
ShuttleXpressReader::report(const std::uint8_t* bytes, std::size_t size, std::int64_t nowMs)
{
    if (!bytes || size < kShuttleReportBytes)
        return std::nullopt;
    State state;
    const auto shuttle = std::int8_t(bytes[1]);
    if (shuttle == 0)
        stopwatch_ = nowMs;
    lastShuttle_ = shuttle;
    // The stopwatch runs from the last centred report or the last idle repeat. With the ring
    // centred at 1000 ms, a report of 3 at 1050 gives 0, and idle() at 1101 gives the 3.
    state.shuttle = nowMs - stopwatch_ > kShuttleRepeatMs ? shuttle : std::int8_t(0);
    for (int i = 0; i < 4; ++i)
        if (bytes[4] & (0x10u << i))
            state.buttons |= 1u << i;
    if (bytes[5] & 0x01)
        state.buttons |= 1u << 4;
    const std::uint8_t jog = bytes[2];
    if (!jogKnown_) {
        jogKnown_ = true;
    } else if (jog != lastJog_) {
        // The jog counter wraps at 256, so the shorter way round is taken: 250 to 4 is -246, which
        // becomes 10, and 3 to 254 is 251, which becomes -5.
        int delta = int(jog) - int(lastJog_);
        if (delta > 127)
            delta -= 256;
        else if (delta < -127)
            delta += 256;
        state.jog = std::int8_t(delta);
    }
    lastJog_ = jog;
    return state;
}

std::optional<ShuttleXpressReader::State> ShuttleXpressReader::idle(std::int64_t nowMs)
{
    if (lastShuttle_ == 0 || nowMs - stopwatch_ <= kShuttleRepeatMs)
        return std::nullopt;
    // Restarting the stopwatch spaces the repeats. The state carries neither jog nor buttons, so a
    // repeat raises only the ring's event.
    stopwatch_ = nowMs;
    State state;
    state.shuttle = lastShuttle_;
    return state;
}

ShuttleXpressController::ShuttleXpressController(const ControllerDeviceName& name)
{
    info_.name = name;
    info_.channels = 1;
    info_.encoders = 1;
    info_.jogWheels = 1;
    info_.buttons = 5;
}

ShuttleXpressController::~ShuttleXpressController()
{
    // The worker uses this, and destroying a joinable std::thread ends the program.
    close();
}

std::vector<ControllerDeviceName> ShuttleXpressController::devices()
{
    std::vector<ControllerDeviceName> names;
    korr::HidDeviceInfoList list(kShuttleXpressVendorId, kShuttleXpressProductId);
    while (list.next()) {
        const korr::String product = list.productString();
        const korr::String identity = list.identity();
        names.push_back(
            {product, ControllerDeviceType::ShuttleXpress, identity.empty() ? product : identity});
    }
    return names;
}

bool ShuttleXpressController::open()
{
    // An earlier worker must be joined first, since assigning to a joinable std::thread ends the
    // program.
    close();
    korr::HidDeviceInfoList list(kShuttleXpressVendorId, kShuttleXpressProductId);
    while (list.next()) {
        const korr::String identity = list.identity();
        // Must follow the same fallback as devices(), or a listed device would not be found again.
        const korr::String id = identity.empty() ? list.productString() : identity;
        if (id != info_.name.uniqueId)
            continue;
        // Set before the thread starts: the worker's loop depends on it, and the worker clears it
        // itself when the device does not open.
        running_ = true;
        worker_ = std::thread([this, path = list.devicePath()] { run(path); });
        return true;
    }
    return false;
}

void ShuttleXpressController::close()
{
    running_.exchange(false);
    // Joins even when the flag was already down, because a worker that failed to open the device
    // has ended but is still joinable. Must not be called on the worker itself.
    if (worker_.joinable())
        worker_.join();
}

void ShuttleXpressController::run(korr::String path)
{
    korr::HidDeviceHandle device;
    if (device.open(path) != korr::HidDeviceHandle::Success) {
        running_ = false;
        return;
    }
    ShuttleXpressReader reader;
    reader.reset();
    // At least 8 bytes are reserved whatever length the device states; report() is given the
    // stated length and rejects it below 6.
    std::vector<std::uint8_t> buffer(std::max<std::uint32_t>(device.inputReportLength(), 8));
    korr::GuardedPtr<ShuttleXpressController> self(this);
    const auto post = [self](const ShuttleXpressReader::State& state) {
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, state] {
            if (ShuttleXpressController* controller = self.get())
                controller->apply(state);
        }));
    };
    while (running_) {
        const int result = device.read(buffer.data(), 10);
        std::optional<ShuttleXpressReader::State> state =
            result == korr::HidDeviceHandle::Success
                ? reader.report(buffer.data(), device.inputReportLength(), steadyMs())
                : reader.idle(steadyMs());
        // The flag is tested again because close() may have cleared it during the read.
        if (state && running_)
            post(*state);
    }
    device.close();
}

void ShuttleXpressController::apply(const ShuttleXpressReader::State& state)
{
    ControllerEvent event;
    if (state.jog != 0) {
        event.id = {ControllerSignalType::Encoder, 0, 0};
        event.delta = state.jog;
        notifyEvent(event);
    }
    if (state.shuttle != 0) {
        // The event is cleared between signals so that the jog's delta does not stay in the next
        // one.
        event = {};
        event.id = {ControllerSignalType::JogWheel, 0, 0};
        event.delta = state.shuttle;
        notifyEvent(event);
    }
    for (std::uint16_t i = 0; i < 5; ++i) {
        if (state.buttons & (1u << i)) {
            event = {};
            event.id = {ControllerSignalType::Button, 0, i};
            event.pressed = true;
            notifyEvent(event);
        }
    }
}

} // namespace txcore
