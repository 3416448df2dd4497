#pragma once
// The USB controllers: the maker's pot box (four endless encoders with push
// buttons on the pot-box bus) and the ShuttleXpress jog wheel (a shuttle
// ring, a jog wheel and five buttons, a HID device). Both read on threads of
// their own and carry what they read to the main thread, where their events
// reach the listeners; neither shows feedback.
//
// The pot box raises "EncoderButton" pressed for a press and, once the box
// reports the button up again, one "EncoderButton" released (the manager
// ignores releases; the configuration's button light fades after one).
//
// The jog wheel: "Encoder" 0 with the jog's steps (none for the first report
// after opening), "JogWheel" 0 with the shuttle ring's position, repeated
// every 0.1 s while the ring is held off centre and first 0.1 s after it
// left the centre, and "Button" i pressed for each held button with every
// report (releases are not reported). Reports shorter than 6 bytes are
// ignored.
#include "app/controllers/ControllerModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/ZSBRotaryEncoder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace txcore {

// ---- Pot box ----

class PotBoxController final : public ControllerDevice, public korr::GuardedObject
{
public:
    explicit PotBoxController(const ControllerDeviceName& name);
    ~PotBoxController() override;

    bool isOpen() const override;
    bool open() override { return isOpen(); }
    void close() override {}
    ControllerDeviceInfo name() const override { return info_; }

    // The events of one change of the box (main thread).
    void apply(const korr::ZSBRotaryEncoder::Change& change);
    // The pot boxes present: "KORR Pot Box #<serial>".
    static std::vector<ControllerDeviceName> devices();

private:
    korr::GuardedPtr<korr::ZSBRotaryEncoder> encoder_;
    int callback_ = 0;
    ControllerDeviceInfo info_;
    std::uint8_t pressed_ = 0;
};

// ---- Jog wheel ----

inline constexpr std::uint16_t kShuttleXpressVendorId = 0x0B33;
inline constexpr std::uint16_t kShuttleXpressProductId = 0x0020;

// The reader's state between reports, on the reading thread.
class ShuttleXpressReader
{
public:
    struct State
    {
        std::int8_t jog = 0;
        std::int8_t shuttle = 0;
        std::uint32_t buttons = 0;
        bool operator==(const State&) const = default;
    };
    // Opening starts afresh: the first report gives no jog.
    void reset();
    // One report (byte 0 the report number) at `nowMs`; none for a short one.
    std::optional<State> report(const std::uint8_t* bytes, std::size_t size, std::int64_t nowMs);
    // No report within the read's time-out: the held ring's repeat.
    std::optional<State> idle(std::int64_t nowMs);

private:
    bool jogKnown_ = false;
    std::uint8_t lastJog_ = 0;
    std::int8_t lastShuttle_ = 0;
    std::int64_t stopwatch_ = 0;
};

class ShuttleXpressController final : public ControllerDevice, public korr::GuardedObject
{
public:
    explicit ShuttleXpressController(const ControllerDeviceName& name);
    ~ShuttleXpressController() override;

    bool isOpen() const override { return running_; }
    bool open() override;
    void close() override;
    ControllerDeviceInfo name() const override { return info_; }

    // The events of one state (main thread).
    void apply(const ShuttleXpressReader::State& state);
    static std::vector<ControllerDeviceName> devices();

private:
    void run(korr::String path);

    ControllerDeviceInfo info_;
    std::thread worker_;
    std::atomic<bool> running_{false};
};

} // namespace txcore
