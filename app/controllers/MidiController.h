#pragma once
// MIDI control surfaces as controller devices. A MidiController opens the
// input and output ports that carry the device's name, turns Note On, Note
// Off and Control Change messages into controller events and sends LED and
// ring feedback back. A surface profile may sit on top: the Behringer
// X-Touch (any device whose name contains "X-TOUCH") does a SysEx handshake
// into its extended mode and presents its eight endless encoders and their
// push buttons as "Encoder" and "EncoderButton" signals.
//
// MidiSystem owns the ports, initialises the MIDI library once (a failure
// throws PortMidiException "Failed to initialize MIDI library, code %1"),
// lists the input ports as devices and polls every controller from one GUI
// timer: every millisecond while events arrive, ten times a second after ten
// idle seconds, draining all waiting events each time.
//
// A SysEx message is collected up to kMaxSysExBytes; the rest of a longer
// one (or one whose end never comes) is dropped.
//
// Main thread only.
#include "app/controllers/ControllerModel.h"
#include "core/foundation/base/Exception.h"
#include "platform/midi/MidiPorts.h"

#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace txcore {

class MidiController;

class PortMidiException : public korr::Exception
{
public:
    using korr::Exception::Exception;
};

inline constexpr std::size_t kMaxSysExBytes = 1024;

class MidiSystem
{
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<std::int64_t()>;
    explicit MidiSystem(std::unique_ptr<korr::platform::midi::Ports> ports, Clock clock = {});
    ~MidiSystem();
    MidiSystem(const MidiSystem&) = delete;
    MidiSystem& operator=(const MidiSystem&) = delete;

    korr::platform::midi::Ports& ports() { return *ports_; }
    std::int64_t now() const;
    // Initialises the library on first use.
    void ensureInitialized();
    // The input ports with a name, in the library's order.
    std::vector<ControllerDeviceName> devices();
    // The first port of the name and direction; -1 when none.
    int findPort(const korr::String& name, bool input);
    // Lets the library see ports plugged in since it started.
    void rescan();

    void add(MidiController* controller);
    void remove(MidiController* controller);
    // One timer tick: polls every controller, then slows down after ten
    // idle seconds.
    void poll();
    void noteEvent();
    int interval() const { return interval_; }
    void setInterval(int milliseconds);

private:
    std::unique_ptr<korr::platform::midi::Ports> ports_;
    Clock clock_;
    bool initialized_ = false;
    std::vector<MidiController*> controllers_;
    // Only under the GUI library's application; elsewhere the owner polls.
    std::unique_ptr<wxTimer> timer_;
    int interval_ = 1;
    std::int64_t lastEvent_ = 0;
};

// A surface's own handling on top of the generic decoding.
class MidiSurface
{
public:
    virtual ~MidiSurface() = default;
    virtual void describe(ControllerDeviceInfo& info) = 0;
    virtual void start(MidiController& controller) = 0;
    virtual void tick(MidiController& controller) = 0;
    virtual bool filterMessage(MidiController& controller, std::uint32_t message) = 0;
    virtual void onSysEx(MidiController& controller, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void sendFeedback(MidiController& controller, const ControllerSignalID& id,
                              const ControllerFeedback& feedback) = 0;
    virtual void resendMode(MidiController& controller) = 0;
    virtual ControllerEvent translate(const ControllerEvent& event) = 0;
};

class BehringerXTouch final : public MidiSurface
{
public:
    enum class State
    {
        Ready,
        QueryPending,
        WaitingForIdentity,
        WaitingForMode,
    };
    explicit BehringerXTouch(MidiSystem& system);

    void describe(ControllerDeviceInfo& info) override;
    void start(MidiController& controller) override;
    void tick(MidiController& controller) override;
    bool filterMessage(MidiController&, std::uint32_t) override { return false; }
    void onSysEx(MidiController& controller, const std::vector<std::uint8_t>& bytes) override;
    void sendFeedback(MidiController& controller, const ControllerSignalID& id,
                      const ControllerFeedback& feedback) override;
    void resendMode(MidiController& controller) override;
    ControllerEvent translate(const ControllerEvent& event) override;

    State state() const { return state_; }
    bool extendedMode() const { return extended_; }

private:
    void sendMode(MidiController& controller);

    MidiSystem& system_;
    State state_ = State::QueryPending;
    bool extended_ = false;
    std::uint8_t deviceByte_ = 0;
    std::int64_t stopwatch_ = 0;
};

class MidiController final : public ControllerDevice
{
public:
    MidiController(MidiSystem& system, const ControllerDeviceName& name);
    ~MidiController() override;

    bool isOpen() const override { return input_ != nullptr; }
    bool open() override;
    void close() override;
    ControllerDeviceInfo name() const override { return info_; }
    void sendFeedback(const ControllerSignalID& id, const ControllerFeedback& feedback) override;

    // Reads and decodes every waiting message.
    void poll();
    void decode(std::uint32_t message);
    bool hasOutput() const { return output_ != nullptr; }
    MidiSurface* surface() const { return surface_.get(); }

    bool writeShort(std::uint32_t message);
    bool writeSysEx(const std::vector<std::uint8_t>& bytes);
    // Control Change 0x30 + encoder on the channel with the ring position.
    void sendRing(std::uint8_t channel, std::uint8_t encoder, const ControllerFeedback& feedback);

private:
    void emitEvent(const ControllerEvent& event);
    void endSysEx();

    MidiSystem& system_;
    korr::platform::midi::Stream input_ = nullptr;
    korr::platform::midi::Stream output_ = nullptr;
    bool collecting_ = false;
    std::vector<std::uint8_t> sysEx_;
    std::unique_ptr<MidiSurface> surface_;
    ControllerDeviceInfo info_;
};

// A short message: status, then data bytes.
constexpr std::uint32_t midiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16;
}

} // namespace txcore
