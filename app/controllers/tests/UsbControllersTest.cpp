/*
 * Checks the pot box and shuttle wheel code without hardware, by handing it ready-made changes and
 * raw six-byte reports. The controller tests attach UsbRecorder, which turns events into text
 * lines that are compared as one list, so order and missing events count too. The reader tests
 * look straight at the decoded state. The last test puts udev events in a queue, lets a watch pull
 * them through a test monitor and counts what reaches the manager.
 */
#include "app/controllers/UsbControllers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using txcore::ControllerEvent;
using txcore::ShuttleXpressReader;

// Writes an event as its type name and index, then the delta unless it is zero, then down or up
// for button types. A turn of encoder 2 by -3 reads "Encoder 2 -3", a press of its button
// "EncoderButton 2 down".
class UsbRecorder : public txcore::ControllerDeviceListener
{
public:
    void onDeviceOpened(txcore::ControllerDevice&) override {}
    void onControllerEvent(txcore::ControllerDevice&, const ControllerEvent& event) override
    {
        std::string text = txcore::controllerSignalTypeName(event.id.type).toStdString() + " " +
                           std::to_string(event.id.index);
        if (event.delta)
            text += " " + std::to_string(event.delta);
        if (txcore::isButtonSignal(event.id.type))
            text += event.pressed ? " down" : " up";
        events.push_back(text);
        // Pushed together with the text, so entry i of both lists is the same event until a test
        // clears one list alone.
        times.push_back(event.time);
    }
    std::vector<std::string> events;
    std::vector<std::int64_t> times;
};

TEST(PotBoxController, ChangesBecomeButtonThenEncoderEvents)
{
    // No box of this serial is present: the controller is closed but its
    // changes still decode.
    auto box = std::make_shared<txcore::PotBoxController>(
        txcore::ControllerDeviceName{korr::String("KORR Pot Box #99"),
                                     txcore::ControllerDeviceType::KorrPotBox, korr::String("99")});
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(box->open());
    const auto info = box->name();
    EXPECT_EQ(info.encoders, 4);
    EXPECT_EQ(info.encoderButtons, 4);
    UsbRecorder recorder;
    box->addListener(&recorder);
    // The fields are encoder, delta, pressed and time. The fourth change turns encoder 0 while it
    // is held and gives two events, the button first and then the turn. The fifth gives the
    // release, the sixth has nothing new to tell, and the last names encoder 4, one past the
    // highest index 3, and is dropped.
    const korr::ZSBRotaryEncoder::Change changes[] = {
        {2, 3, false, 10}, {2, -3, false, 11}, {0, 0, true, 12},  {0, 2, true, 13},
        {0, 0, false, 14}, {0, 0, false, 15},  {1, 1, false, 16}, {4, 1, true, 17},
    };
    for (const auto& change : changes)
        box->apply(change);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"Encoder 2 3", "Encoder 2 -3", "EncoderButton 0 down",
                                        "EncoderButton 0 down", "Encoder 0 2", "EncoderButton 0 up",
                                        "Encoder 1 1"}))
        << "one release after a press; no encoder 4";
    // The time of a change is passed on unaltered to its event.
    EXPECT_EQ(recorder.times.front(), 10);
}

TEST(ShuttleXpressReader, JogStepsWrapAndTheFirstReportHasNone)
{
    ShuttleXpressReader reader;
    reader.reset();
    // Byte 2 of a report is the jog counter. The result is dereferenced unchecked, as a report of
    // six bytes must give a state.
    const auto jog = [&](std::uint8_t counter) {
        const std::uint8_t report[6] = {0, 0, counter, 0, 0, 0};
        return reader.report(report, 6, 0)->jog;
    };
    EXPECT_EQ(jog(250), 0) << "the first report";
    // The counter is one byte and wraps at 256, and the shorter way round is taken: from 250 to 3
    // is 3 - 250 + 256 = 9 steps, and back again is 247 - 256 = -9.
    EXPECT_EQ(jog(3), 9);
    EXPECT_EQ(jog(250), -9);
    EXPECT_EQ(jog(250), 0);
    EXPECT_EQ(jog(10), 16);
    // Forgets the last counter. Without this, going from 10 to 200 would count as 190 - 256 = -66
    // steps.
    reader.reset();
    EXPECT_EQ(jog(200), 0) << "afresh after opening again";
    // One byte short, so no state may come back even though the bytes present are not zero.
    const std::uint8_t shortReport[5] = {0, 5, 1, 0x10, 1};
    EXPECT_FALSE(reader.report(shortReport, 5, 0));
}

TEST(ShuttleXpressReader, AHeldRingRepeatsEveryTenthOfASecond)
{
    ShuttleXpressReader reader;
    reader.reset();
    const std::uint8_t centre[6] = {0, 0, 7, 0, 0, 0};
    // Byte 1 is the position of the ring. The jog counter stays at 7 in both reports, so just the
    // ring changes.
    const std::uint8_t held[6] = {0, 5, 7, 0, 0, 0};
    EXPECT_EQ(reader.report(centre, 6, 0)->shuttle, 0);
    EXPECT_EQ(reader.report(held, 6, 50)->shuttle, 0) << "not yet 0.1 s off centre";
    std::vector<std::int64_t> repeats;
    // Polls in steps of 10 ms. The first repeat comes at 110 and not after 150, so the wait is
    // counted from before the held report at 50. The gaps are 110 because exactly 100 ms is not
    // yet enough: after 110, the poll at 210 gives nothing and the one at 220 does.
    for (std::int64_t ms = 60; ms <= 400; ms += 10)
        if (const auto state = reader.idle(ms)) {
            EXPECT_EQ(state->shuttle, 5);
            repeats.push_back(ms);
        }
    EXPECT_EQ(repeats, (std::vector<std::int64_t>{110, 220, 330}));
    EXPECT_EQ(reader.report(centre, 6, 410)->shuttle, 0);
    EXPECT_FALSE(reader.idle(600)) << "back at centre: no repeats";
}

TEST(ShuttleXpressController, HeldButtonsComeWithEveryStateAndReleasesNever)
{
    txcore::ShuttleXpressController wheel(txcore::ControllerDeviceName{
        korr::String("ShuttleXpress"), txcore::ControllerDeviceType::ShuttleXpress,
        korr::String("usb-1")});
    EXPECT_FALSE(wheel.open()) << "no such device here";
    UsbRecorder recorder;
    wheel.addListener(&recorder);
    ShuttleXpressReader reader;
    reader.reset();
    // The second report yields a jog step of 2 - 1 = 1 and also repeats the held button, in that
    // order. The third tells of button 4 but not that button 2 went up, and the last, with no
    // button held, adds no event.
    const std::uint8_t reports[][6] = {
        {0, 0, 1, 0, 0x40, 0}, // button 2 down
        {0, 0, 2, 0, 0x40, 0}, // jog while held
        {0, 0, 2, 0, 0x00, 1}, // button 2 up, button 4 down
        {0, 0, 2, 0, 0x00, 0},
    };
    for (const auto& report : reports)
        wheel.apply(*reader.report(report, 6, 0));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Button 2 down", "Encoder 0 1",
                                                         "Button 2 down", "Button 4 down"}));
    recorder.events.clear();
    // A state built by hand from jog, ring and buttons. The ring comes out as a JogWheel event,
    // while the jog dial above came out as Encoder 0.
    wheel.apply({0, -3, 0});
    EXPECT_EQ(recorder.events, std::vector<std::string>{"JogWheel 0 -3"});
    // No expectation follows: the call just has to return on a wheel that did not open.
    wheel.sendFeedback({txcore::ControllerSignalType::Encoder, 0, 0}, {1.0, false});
}

} // namespace

#include "app/controllers/ControllerDevices.h"
#include "app/controllers/ControllerManager.h"
#include "platform/udev/DeviceMonitor.h"

#include <deque>

namespace {

// Kept outside the test because the factory creates the monitor out of the test's reach; both work
// on this one queue.
std::deque<korr::platform::udev::DeviceEvent> watchEvents;

// Hands out one queued event per call, oldest first. False means the queue is empty and leaves the
// caller's event untouched.
class WatchMonitor final : public korr::platform::udev::DeviceMonitor
{
public:
    bool receive(korr::platform::udev::DeviceEvent& event) override
    {
        if (watchEvents.empty())
            return false;
        event = watchEvents.front();
        watchEvents.pop_front();
        return true;
    }
};

TEST(ControllerDeviceWatch, JogWheelsAndSoundCardsReachTheManager)
{
    using korr::platform::udev::DeviceAction;
    using korr::platform::udev::DeviceKind;
    // Must be in place before the watch is built, so that the watch gets a WatchMonitor. Being
    // declared first, it is also destroyed last.
    const korr::platform::udev::DeviceMonitorFactoryHook::Scope factory(
        [] { return std::make_unique<WatchMonitor>(); });
    txcore::ControllerManager manager;
    int restarts = 0, changes = 0;
    manager.setMidiRestarter([&] { ++restarts; });
    manager.configurationChanged.connect([&] { ++changes; });
    txcore::ControllerDeviceWatch watch(manager);
    korr::platform::udev::DeviceEvent wheel;
    wheel.action = DeviceAction::Add;
    wheel.kind = DeviceKind::UsbDevice;
    wheel.sysName = "1-1.4";
    wheel.usbProduct = "b33/20/100";
    // Differs from the wheel in the middle product field alone, and must add to neither count.
    korr::platform::udev::DeviceEvent other = wheel;
    other.usbProduct = "b33/21/100";
    korr::platform::udev::DeviceEvent card;
    card.action = DeviceAction::Remove;
    card.kind = DeviceKind::Sound;
    card.sysName = "card1";
    watchEvents = {wheel, other, card};
    watch.pump();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(changes, 2) << "the jog wheel and the MIDI devices reopened";
}

} // namespace
