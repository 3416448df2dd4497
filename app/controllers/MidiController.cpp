/*
 * Polls MIDI inputs, turns their messages into controller events and sends positions back as
 * control changes and notes. MidiSystem holds the port library and one timer, whose ticks poll the
 * registered controllers; each reads its input until it is empty, decodes the words and notifies
 * its listeners. SysEx data is gathered over several words and handed to the surface, which goes
 * through a short handshake with the device and then adds encoder events of its own. The system
 * must outlive its controllers, as their destructors still use it.
 */
#include "app/controllers/MidiController.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/NarrowCast.h"

#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace txcore {

namespace {

// After this long without a message the timer drops from the fast to the slow interval; the next
// message brings it back.
constexpr std::int64_t kIdleMs = 10000;
constexpr int kSlowInterval = 100;
constexpr int kFastInterval = 1;

// The surface tells the replies to these two messages apart by the byte that differs here, 0x51 or
// 0x59.
const std::vector<std::uint8_t> kIdentityQuery{0xF0, 0x40, 0x41, 0x42, 0x51, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};
const std::vector<std::uint8_t> kModeMessage{0xF0, 0x40, 0x41, 0x42, 0x59, 0x01, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

// Index 0 is the lowest byte, which holds the status; the data bytes follow. In 0x004007B0 they
// are 0xB0, 0x07 and 0x40.
std::uint8_t byteAt(std::uint32_t message, int index)
{
    return std::uint8_t(message >> (8 * index));
}

vellora::Var byteVar(std::uint8_t value)
{
    return vellora::Var(value, vellora::VarType::UInt8);
}

std::uint8_t clamped7(double value)
{
    if (std::isnan(value))
        return 0;
    return std::uint8_t(std::trunc(std::clamp(value, 0.0, 127.0)));
}

std::uint8_t ccValue(const ControllerFeedback& feedback)
{
    // With zero centre, 0 gives 64, -0.5 gives 0.5 and so 0, and 0.5 gives 127.5, which is held to
    // 127. Without it, 0.5 gives 63.
    return clamped7(feedback.value * 127.0 + (feedback.zeroCenter ? 64.0 : 0.0));
}

} // namespace

// ---- MidiSystem ----

MidiSystem::MidiSystem(std::unique_ptr<korr::platform::midi::Ports> ports, Clock clock)
    : ports_(std::move(ports)), clock_(std::move(clock))
{
    // A timer needs the event loop of a GUI application. Without one, poll has to be called from
    // outside.
    if (const wxAppConsole* app = wxAppConsole::GetInstance(); app && app->IsGUI()) {
        timer_ = std::make_unique<wxTimer>();
        timer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
    }
}

MidiSystem::~MidiSystem()
{
    // The timer stops first, so that no poll can reach the ports once they are terminated.
    if (timer_)
        timer_->Stop();
    if (initialized_)
        ports_->terminate();
}

std::int64_t MidiSystem::now() const
{
    if (clock_)
        return clock_();
    // A steady clock, so that a change of the system time cannot upset the idle and retry
    // intervals.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MidiSystem::ensureInitialized()
{
    if (initialized_)
        return;
    // On failure initialized_ stays false, and the next call tries again.
    if (const int code = ports_->initialize(); code != 0)
        throw PortMidiException(korr::String(korr::translate(korr::String(
                                                 "Failed to initialize MIDI library, code %1")))
                                    .arg(korr::String(std::to_string(code))));
    initialized_ = true;
}

std::vector<ControllerDeviceName> MidiSystem::devices()
{
    ensureInitialized();
    std::vector<ControllerDeviceName> names;
    for (const auto& port : ports_->ports()) {
        if (!port.input || port.name.empty())
            continue;
        const korr::String name = korr::String::fromUtf8(port.name);
        // The port name also serves as the unique id, so two inputs with the same name count as
        // the same device.
        names.push_back({name, ControllerDeviceType::Midi, name});
    }
    return names;
}

int MidiSystem::findPort(const korr::String& name, bool input)
{
    ensureInitialized();
    // The first port with this name and direction wins. Input and output of one device are paired
    // by their equal names alone.
    for (const auto& port : ports_->ports())
        if ((input ? port.input : port.output) && korr::String::fromUtf8(port.name) == name)
            return port.index;
    return -1;
}

void MidiSystem::rescan()
{
    if (initialized_)
        ports_->terminate();
    // Reset before the new attempt: if that throws, the destructor must not terminate the library
    // a second time.
    initialized_ = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ensureInitialized();
}

void MidiSystem::add(MidiController* controller)
{
    controllers_.push_back(controller);
    // Controllers register when they are made, not when they are opened, so the timer runs even
    // while all of them are closed. The idle time starts afresh with the first one.
    if (controllers_.size() == 1) {
        interval_ = kFastInterval;
        lastEvent_ = now();
        if (timer_)
            timer_->Start(interval_);
    }
}

void MidiSystem::remove(MidiController* controller)
{
    std::erase(controllers_, controller);
    if (controllers_.empty() && timer_)
        timer_->Stop();
}

void MidiSystem::poll()
{
    // A listener may close or drop a controller while it is polled.
    const std::vector<MidiController*> walk = controllers_;
    // A pointer in the copy may belong to a controller that is already gone, so it is looked up in
    // the live list before use. One added during the walk is first polled in the next round.
    for (MidiController* controller : walk)
        if (std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end())
            controller->poll();
    if (now() - lastEvent_ > kIdleMs)
        setInterval(kSlowInterval);
}

void MidiSystem::noteEvent()
{
    lastEvent_ = now();
    setInterval(kFastInterval);
}

void MidiSystem::setInterval(int milliseconds)
{
    // A running timer is left alone, since a restart on each event would put off its next tick.
    // One that has stopped is started again even if the interval is the same.
    if (milliseconds == interval_ && (!timer_ || timer_->IsRunning() || controllers_.empty()))
        return;
    interval_ = milliseconds;
    if (!controllers_.empty() && timer_)
        timer_->Start(interval_);
}

// ---- MidiController ----

MidiController::MidiController(MidiSystem& system, const ControllerDeviceName& name)
    : system_(system)
{
    // This may throw, and then the destructor does not run. It therefore comes before add, which
    // would otherwise leave a dangling pointer in the system's list.
    system_.ensureInitialized();
    info_.name = name;
    info_.channels = 16;
    info_.buttons = 128;
    info_.controls = 128;
    system_.add(this);
    // The search is case-sensitive and accepts the text anywhere in the name. All other devices
    // work without a surface.
    if (name.name.Find(wxString("X-TOUCH")) != wxNOT_FOUND)
        surface_ = std::make_unique<BehringerXTouch>(system_);
}

MidiController::~MidiController()
{
    system_.remove(this);
    close();
}

bool MidiController::open()
{
    // Opening an open device starts over: its old streams are closed and a half-read SysEx message
    // is dropped.
    close();
    const int in = system_.findPort(info_.name.name, true);
    if (in < 0)
        return false;
    const int out = system_.findPort(info_.name.name, false);
    korr::platform::midi::Stream input = nullptr;
    if (const int code = system_.ports().openInput(in, input); code != 0 || !input) {
        korr::logging::logError("Failed to open MIDI input device ", in, ", error code ", code);
        return false;
    }
    input_ = input;
    // The output is optional. If it is missing or fails to open, the device still counts as open
    // and its write methods return false.
    if (out >= 0) {
        korr::platform::midi::Stream output = nullptr;
        if (const int code = system_.ports().openOutput(out, output); code != 0 || !output)
            korr::logging::logError("Failed to open MIDI output device ", out, ", error code ",
                                    code);
        else
            output_ = output;
    }
    if (surface_) {
        // The surface sets its counts in info_ before the listeners hear of the opening. Its query
        // is not sent here but by the first tick.
        surface_->start(*this);
        surface_->describe(info_);
    }
    notifyOpened();
    return true;
}

void MidiController::close()
{
    if (input_)
        system_.ports().close(input_);
    if (output_)
        system_.ports().close(output_);
    input_ = nullptr;
    output_ = nullptr;
    // Otherwise the start of a message from the old stream would be joined to data from the next
    // one.
    collecting_ = false;
    sysEx_.clear();
}

void MidiController::poll()
{
    if (!isOpen())
        return;
    // A listener may drop the last reference to this controller while its messages are handled;
    // this one keeps it alive until the end of the poll.
    const auto keep = weak_from_this().lock();
    if (surface_)
        surface_->tick(*this);
    bool any = false;
    std::uint32_t message = 0;
    // Checked again for each message, as a listener may have closed the device and set input_ to
    // null.
    while (isOpen() && system_.ports().read(input_, message)) {
        any = true;
        decode(message);
    }
    if (any)
        system_.noteEvent();
}

void MidiController::endSysEx()
{
    std::vector<std::uint8_t> bytes;
    // Bytes and state are taken out before the surface is called, so the collector is already free
    // for the next message.
    bytes.swap(sysEx_);
    collecting_ = false;
    if (surface_)
        surface_->onSysEx(*this, bytes);
}

void MidiController::decode(std::uint32_t message)
{
    const std::uint8_t status = byteAt(message, 0);
    const auto append = [this](std::uint8_t byte) {
        // What does not fit is dropped; the end still closes the message.
        if (sysEx_.size() < kMaxSysExBytes)
            sysEx_.push_back(byte);
    };
    // The first word of a SysEx message has room for three more bytes, and a short message may end
    // within it. The 0xF0 and 0xF7 marks are not stored, so the surface sees the content alone.
    if (!collecting_ && status == 0xF0) {
        collecting_ = true;
        sysEx_.clear();
        for (int i = 1; i < 4; ++i) {
            if (byteAt(message, i) == 0xF7) {
                endSysEx();
                return;
            }
            append(byteAt(message, i));
        }
        return;
    }
    if (collecting_) {
        // Data bytes are below 0x80, so this word carries on the message with up to four of them.
        // What follows the end mark in the same word is ignored.
        if (status < 0x80) {
            for (int i = 0; i < 4; ++i) {
                if (byteAt(message, i) == 0xF7) {
                    endSysEx();
                    return;
                }
                append(byteAt(message, i));
            }
            return;
        }
        if (status == 0xF7) {
            endSysEx();
            return;
        }
        // Another status byte breaks the message off: what was gathered is dropped and the word is
        // handled below as an ordinary message.
        collecting_ = false;
        sysEx_.clear();
    }
    // When the surface claims a message, no event goes out for it.
    if (surface_ && surface_->filterMessage(*this, message))
        return;
    // Drops a note-on for note 0 with velocity 127 on any channel; the mask leaves out the channel
    // bits and the unused top byte.
    if ((message & 0x00FFFFF0u) == 0x007F0090u)
        return;
    ControllerEvent event;
    event.id.channel = std::uint8_t(status & 0x0F);
    event.id.index = byteAt(message, 1);
    const std::uint8_t data = byteAt(message, 2);
    switch (status & 0xF0) {
    case 0xB0:
        event.id.type = ControllerSignalType::CC;
        event.value = byteVar(data);
        // 64 is the middle of the 7-bit range, the same centre that ccValue uses on the way out.
        event.reference = byteVar(64);
        break;
    case 0x90:
        event.id.type = ControllerSignalType::Button;
        event.value = byteVar(data);
        // In MIDI a note-on with velocity 0 stands for a release.
        event.pressed = data != 0;
        break;
    case 0x80:
        event.id.type = ControllerSignalType::Button;
        event.value = byteVar(data);
        event.pressed = false;
        break;
    default:
        return;
    }
    // The plain event goes out first and the surface's version second, so one turn of an encoder
    // can reach listeners both as CC and as Encoder.
    emitEvent(event);
    if (surface_) {
        const ControllerEvent translated = surface_->translate(event);
        if (translated.id.type != ControllerSignalType::Unknown)
            emitEvent(translated);
    }
}

void MidiController::emitEvent(const ControllerEvent& event)
{
    notifyEvent(event);
}

bool MidiController::writeShort(std::uint32_t message)
{
    return output_ && system_.ports().writeShort(output_, message);
}

bool MidiController::writeSysEx(const std::vector<std::uint8_t>& bytes)
{
    return output_ && system_.ports().writeSysEx(output_, bytes);
}

void MidiController::sendRing(std::uint8_t channel, std::uint8_t encoder,
                              const ControllerFeedback& feedback)
{
    // The ring has 11 positions, sent as 33 to 43, or as 17 to 27 with zero centre. A value of 0.5
    // gives 33 + 5 = 38; a centred 0 gives 17 + 5 = 22.
    double steps = feedback.value * 10.0 + (feedback.zeroCenter ? 5.0 : 0.0);
    if (std::isnan(steps))
        steps = 0.0;
    const int ring =
        (feedback.zeroCenter ? 17 : 33) + int(std::trunc(std::clamp(steps, 0.0, 10.0)));
    writeShort(midiMessage(std::uint8_t(0xB0 | (channel & 0x0F)), std::uint8_t(0x30 + encoder),
                           std::uint8_t(ring)));
}

void MidiController::sendFeedback(const ControllerSignalID& id, const ControllerFeedback& feedback)
{
    if (!isOpen())
        return;
    // The surface takes over completely; the plain mapping below is for devices without one.
    if (surface_) {
        surface_->sendFeedback(*this, id, feedback);
        return;
    }
    const std::uint8_t channel = id.channel & 0x0F;
    const std::uint8_t index = std::uint8_t(id.index & 0x7F);
    // Other signal types send nothing. For a button, any value but 0 lights it at full velocity.
    if (id.type == ControllerSignalType::CC)
        writeShort(midiMessage(std::uint8_t(0xB0 | channel), index, ccValue(feedback)));
    else if (id.type == ControllerSignalType::Button)
        writeShort(feedback.value == 0.0 ? midiMessage(std::uint8_t(0x80 | channel), index, 0)
                                         : midiMessage(std::uint8_t(0x90 | channel), index, 127));
}

// ---- BehringerXTouch ----

BehringerXTouch::BehringerXTouch(MidiSystem& system) : system_(system)
{
    // Retries are timed from here, and later from the last retry, not from the sending of a query.
    stopwatch_ = system_.now();
}

void BehringerXTouch::describe(ControllerDeviceInfo& info)
{
    info.encoders = 8;
    info.encoderButtons = 8;
}

void BehringerXTouch::start(MidiController&)
{
    state_ = State::QueryPending;
}

void BehringerXTouch::tick(MidiController& controller)
{
    // The query and the wait alternate until a reply comes. After more than 1000 ms the state goes
    // back to pending, and the tick after that sends the query again.
    if (state_ == State::QueryPending) {
        controller.writeSysEx(kIdentityQuery);
        state_ = State::WaitingForIdentity;
    } else if (state_ == State::WaitingForIdentity && system_.now() - stopwatch_ > 1000) {
        stopwatch_ = system_.now();
        state_ = State::QueryPending;
    }
}

void BehringerXTouch::sendMode(MidiController& controller)
{
    controller.writeSysEx(kModeMessage);
    // Set as soon as the message is sent, without waiting for the reply, so translate and
    // sendFeedback use the extended mapping from here on.
    extended_ = true;
    state_ = State::WaitingForMode;
}

void BehringerXTouch::onSysEx(MidiController& controller, const std::vector<std::uint8_t>& bytes)
{
    // Keeps the index accesses below within bounds, the highest being bytes[4].
    if (bytes.size() < 8)
        return;
    const auto startsWith = [&](std::uint8_t last) {
        return bytes[0] == 0x40 && bytes[1] == 0x41 && bytes[2] == 0x42 && bytes[3] == last;
    };
    // A reply counts only in the state that waits for it, so a late or repeated one cannot restart
    // the handshake.
    if (state_ == State::WaitingForIdentity && startsWith(0x51)) {
        deviceByte_ = bytes[4];
        sendMode(controller);
    } else if (state_ == State::WaitingForMode && startsWith(0x59)) {
        state_ = State::Ready;
    }
}

void BehringerXTouch::resendMode(MidiController& controller)
{
    // Before Ready the handshake is still under way and sends the mode message itself.
    if (state_ == State::Ready)
        sendMode(controller);
}

void BehringerXTouch::sendFeedback(MidiController& controller, const ControllerSignalID& id,
                                   const ControllerFeedback& feedback)
{
    const std::uint8_t channel = id.channel & 0x0F;
    switch (id.type) {
    case ControllerSignalType::Encoder:
        // Encoder feedback goes out on channel 0, whatever channel the id names.
        controller.sendRing(0, korr::narrow_cast<std::uint8_t>(id.index), feedback);
        break;
    case ControllerSignalType::CC:
        // In extended mode controllers 16 to 23 are the encoders 0 to 7, as in translate; feedback
        // for other controller numbers is not sent.
        if (extended_) {
            if (id.index >= 16 && id.index <= 23)
                controller.sendRing(channel, std::uint8_t(id.index - 16), feedback);
        } else {
            const std::uint8_t index = std::uint8_t(id.index & 0x7F);
            // Controllers 1 to 15 get an extra message ahead of the value, on the channel taken
            // from the identity reply, that says whether zero centre is on.
            if (id.index >= 1 && id.index <= 15)
                controller.writeShort(midiMessage(std::uint8_t(0xB0 | (deviceByte_ & 0x0F)), index,
                                                  feedback.zeroCenter ? 1 : 0));
            controller.writeShort(
                midiMessage(std::uint8_t(0xB0 | channel), index, ccValue(feedback)));
        }
        break;
    case ControllerSignalType::Button:
        // Off is sent as a note-on with velocity 0, not as the note-off used for devices without a
        // surface.
        controller.writeShort(midiMessage(std::uint8_t(0x90 | channel),
                                          std::uint8_t(id.index & 0x7F),
                                          feedback.value == 0.0 ? 0 : 127));
        break;
    default:
        break;
    }
}

ControllerEvent BehringerXTouch::translate(const ControllerEvent& event)
{
    // Its type is Unknown until a branch below sets it, which tells decode that there is nothing
    // more to send.
    ControllerEvent out;
    if (!extended_)
        return out;
    if (event.id.type == ControllerSignalType::CC && event.id.index >= 16 && event.id.index <= 23) {
        out.id = {ControllerSignalType::Encoder, event.id.channel,
                  std::uint16_t(event.id.index - 16)};
        // The low six bits are the number of steps and 0x40 is the sign: 0x03 gives 3 and 0x41
        // gives -1.
        const auto raw = std::uint8_t(event.value.payload());
        const int magnitude = raw & 0x3F;
        out.delta = (raw & 0x40) ? -magnitude : magnitude;
    } else if (event.id.type == ControllerSignalType::Button && event.id.index >= 32 &&
               event.id.index <= 39) {
        // Notes 32 to 39 are the push buttons of encoders 0 to 7, so note 34 becomes button 2.
        out.id = {ControllerSignalType::EncoderButton, event.id.channel,
                  std::uint16_t(event.id.index - 32)};
        out.pressed = event.pressed;
    }
    return out;
}

} // namespace txcore
