/*
 * Runs MIDI controllers against fake ports, with no hardware and no real clock. Going in, a test
 * queues packed messages on the input port, and poll() turns them into events that a recorder
 * collects. Going out, sendFeedback() leaves short messages or SysEx on the output port, where the
 * test reads them. An X-Touch surface adds a handshake that has to finish before encoder events
 * and extended ring messages appear. Time is a plain number that the tests move by hand, which
 * drives the query repeats and the polling interval.
 */
#include "app/controllers/MidiController.h"

#include "app/controllers/testsupport/FakeMidiPorts.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using txcore::ControllerEvent;
using txcore::ControllerSignalID;
using txcore::ControllerSignalType;
using txcore::midiMessage;
using txcore::test::FakeMidiPorts;

class MidiRecorder : public txcore::ControllerDeviceListener
{
public:
    void onDeviceOpened(txcore::ControllerDevice&) override { ++opened; }
    void onControllerEvent(txcore::ControllerDevice&, const ControllerEvent& event) override
    {
        events.push_back(event);
    }
    // Reduces the events to strings such as "CC 7", in order of arrival, so one comparison checks
    // type, index, count and order together.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(txcore::controllerSignalTypeName(e.id.type).toStdString() + " " +
                          std::to_string(e.id.index));
        return out;
    }
    int opened = 0;
    std::vector<ControllerEvent> events;
};

class MidiControllerTest : public ::testing::Test
{
protected:
    MidiControllerTest()
    {
        auto owned = std::make_unique<FakeMidiPorts>();
        // Taken before the move: the system owns the fake ports from then on, and this pointer is
        // good only while the system lives.
        ports = owned.get();
        // The clock reads the member through this, so assigning to now moves time for the system.
        system = std::make_unique<txcore::MidiSystem>(std::move(owned), [this] { return now; });
    }
    std::shared_ptr<txcore::MidiController> make(const std::string& name, bool withOutput = true)
    {
        // Remembers only the newest device. After a second make(), queueing on input and the two
        // output helpers below refer to that one.
        input = ports->addDevice(name, withOutput);
        auto controller = std::make_shared<txcore::MidiController>(
            *system,
            txcore::ControllerDeviceName{korr::String(name), txcore::ControllerDeviceType::Midi,
                                         korr::String(name)});
        controller->addListener(&recorder);
        return controller;
    }
    // An output is numbered right after its input, so this holds only for devices added with an
    // output. It returns a reference so that tests can clear what was written so far.
    std::vector<std::uint32_t>& written() { return ports->port(input + 1).shortMessages; }
    std::vector<std::vector<std::uint8_t>>& sysEx() { return ports->port(input + 1).sysEx; }
    // The surface's identity and mode replies, as one SysEx each.
    void handshake(txcore::MidiController& controller)
    {
        // Three polls, in this order: the first lets the query go out, the second takes the
        // identity reply and answers with the mode message, the third takes the mode reply and
        // makes the surface ready.
        controller.poll(); // the query
        // Each word packs four bytes, lowest first: 0x424140F0 is F0 40 41 42, where F0 starts a
        // SysEx, and F7 in the last word ends it. The two replies differ from byte 4 on, 0x51 here
        // and 0x59 in the next.
        for (std::uint32_t word : {0x424140F0u, 0x00000751u, 0x00000000u, 0x000000F7u})
            ports->queue(input, word);
        controller.poll();
        for (std::uint32_t word : {0x424140F0u, 0x00000159u, 0x00000000u, 0x000000F7u})
            ports->queue(input, word);
        controller.poll();
    }

    std::int64_t now = 0;
    FakeMidiPorts* ports = nullptr;
    std::unique_ptr<txcore::MidiSystem> system;
    int input = 0;
    MidiRecorder recorder;
};

TEST_F(MidiControllerTest, MessagesBecomeEvents)
{
    const auto midi = make("nanoKONTROL2");
    ASSERT_TRUE(midi->open());
    EXPECT_EQ(recorder.opened, 1);
    const auto info = midi->name();
    EXPECT_EQ(info.channels, 16);
    EXPECT_EQ(info.buttons, 128);
    EXPECT_EQ(info.controls, 128);
    EXPECT_EQ(info.encoders, 0);
    // The low four bits of the status byte are the channel counted from zero, so 0xB3 arrives as
    // channel 3. Six messages go in and four events come out.
    for (std::uint32_t m :
         {midiMessage(0xB3, 7, 100), midiMessage(0x91, 60, 90), midiMessage(0x81, 60, 30),
          midiMessage(0x90, 61, 0), midiMessage(0x95, 0, 127), midiMessage(0xE0, 1, 1)})
        ports->queue(input, m);
    midi->poll();
    ASSERT_EQ(recorder.kinds(),
              (std::vector<std::string>{"CC 7", "Button 60", "Button 60", "Button 61"}))
        << "note 0 at full velocity and pitch bend are dropped";
    const ControllerEvent& cc = recorder.events[0];
    EXPECT_EQ(cc.id.channel, 3);
    EXPECT_EQ(cc.value.payload(), 100u);
    EXPECT_EQ(cc.value.code(), vellora::VarType::UInt8);
    // A control change carries the midpoint 64 as its reference, while a button has none.
    EXPECT_EQ(cc.reference.payload(), 64u);
    EXPECT_EQ(cc.delta, 0);
    EXPECT_TRUE(recorder.events[1].pressed);
    EXPECT_TRUE(recorder.events[1].reference.isUndefined());
    EXPECT_FALSE(recorder.events[2].pressed) << "Note Off";
    EXPECT_FALSE(recorder.events[3].pressed) << "Note On velocity 0";
}

TEST_F(MidiControllerTest, PlainFeedbackIsControlChangeOrNote)
{
    const auto midi = make("nanoKONTROL2");
    ASSERT_TRUE(midi->open());
    // Plain feedback spans 0 to 127 and is truncated: 0.5 gives 63.5, sent as 63. With zeroCenter,
    // 0 is the middle, so 0.5 is already the top, 127. -3.0 is held at 0. A button is lit fully by
    // 0.2 and cleared by a Note Off, and the encoder call sends nothing, which leaves five
    // messages from six calls.
    midi->sendFeedback({ControllerSignalType::CC, 2, 7}, {0.5, false});
    midi->sendFeedback({ControllerSignalType::CC, 2, 7}, {0.5, true});
    midi->sendFeedback({ControllerSignalType::CC, 2, 7}, {-3.0, false});
    midi->sendFeedback({ControllerSignalType::Button, 1, 60}, {0.0, false});
    midi->sendFeedback({ControllerSignalType::Button, 1, 60}, {0.2, false});
    midi->sendFeedback({ControllerSignalType::Encoder, 0, 1}, {0.2, false});
    EXPECT_EQ(written(),
              (std::vector<std::uint32_t>{midiMessage(0xB2, 7, 63), midiMessage(0xB2, 7, 127),
                                          midiMessage(0xB2, 7, 0), midiMessage(0x81, 60, 0),
                                          midiMessage(0x91, 60, 127)}));
    midi->close();
    midi->sendFeedback({ControllerSignalType::CC, 2, 7}, {0.5, false});
    EXPECT_EQ(written().size(), 5u) << "closed: nothing";
}

TEST_F(MidiControllerTest, WithoutAnOutputInputStillArrives)
{
    const auto midi = make("Keys", false);
    ASSERT_TRUE(midi->open());
    EXPECT_FALSE(midi->hasOutput());
    ports->queue(input, midiMessage(0xB0, 1, 5));
    midi->poll();
    EXPECT_EQ(recorder.events.size(), 1u);
    // Must pass quietly, since there is no port to write to.
    midi->sendFeedback({ControllerSignalType::CC, 0, 1}, {0.5, false});

    // A refused output also leaves the input working; a refused input fails.
    const auto other = make("Pads");
    ports->port(input + 1).refuse = true;
    EXPECT_TRUE(other->open());
    EXPECT_FALSE(other->hasOutput());
    ports->port(input).refuse = true;
    // The controller is still open from the call above. Opening it again tries the input anew, and
    // the refusal leaves it closed.
    EXPECT_FALSE(other->open());
    EXPECT_FALSE(other->isOpen());
}

TEST_F(MidiControllerTest, TheXTouchTranslatesOnlyAfterItsHandshake)
{
    const auto surface = make("X-TOUCH MINI");
    ASSERT_TRUE(surface->open());
    EXPECT_EQ(surface->name().encoders, 8);
    EXPECT_EQ(surface->name().encoderButtons, 8);

    // Queued before the first poll, so the same poll sends the query and delivers this message.
    // The surface isn't ready yet, so no encoder event joins the raw one.
    ports->queue(input, midiMessage(0xB0, 16, 0x41));
    surface->poll();
    ASSERT_EQ(sysEx().size(), 1u) << "the query";
    EXPECT_EQ(sysEx()[0].size(), 14u);
    EXPECT_EQ(recorder.kinds(), std::vector<std::string>{"CC 16"}) << "raw only before";

    recorder.events.clear();
    handshake(*surface);
    ASSERT_EQ(sysEx().size(), 2u) << "the mode message";
    EXPECT_EQ(sysEx()[1][4], 0x59);
    auto* xtouch = dynamic_cast<txcore::BehringerXTouch*>(surface->surface());
    ASSERT_NE(xtouch, nullptr);
    EXPECT_EQ(xtouch->state(), txcore::BehringerXTouch::State::Ready);

    // Encoder movement is relative: bit 0x40 means backwards and the bits below it hold the count,
    // so 0x45 is -5 and 0x40 is no movement. Each turn gives the raw CC first and then the encoder
    // event, which has a delta but no value. CC 16 is encoder 0.
    const struct
    {
        std::uint8_t value;
        int delta;
    } steps[] = {{0x41, -1}, {0x01, 1}, {0x40, 0}, {0x45, -5}};
    for (const auto& s : steps) {
        recorder.events.clear();
        ports->queue(input, midiMessage(0xB0, 16, s.value));
        surface->poll();
        ASSERT_EQ(recorder.kinds(), (std::vector<std::string>{"CC 16", "Encoder 0"}));
        EXPECT_EQ(recorder.events[1].delta, s.delta) << int(s.value);
        EXPECT_TRUE(recorder.events[1].value.isUndefined());
    }
    recorder.events.clear();
    // Notes from 32 on are the encoder buttons, so note 35 is button 3. Press and release each
    // give a raw and a translated event.
    ports->queue(input, midiMessage(0x90, 35, 127));
    ports->queue(input, midiMessage(0x80, 35, 0));
    surface->poll();
    ASSERT_EQ(recorder.kinds(), (std::vector<std::string>{"Button 35", "EncoderButton 3",
                                                          "Button 35", "EncoderButton 3"}));
    EXPECT_TRUE(recorder.events[1].pressed);
    EXPECT_FALSE(recorder.events[3].pressed);
}

TEST_F(MidiControllerTest, TheXTouchShowsRingsAndLights)
{
    const auto surface = make("X-TOUCH MINI");
    ASSERT_TRUE(surface->open());
    // Before the extended mode a CC of 1 to 15 also sets the ring's mode.
    surface->sendFeedback({ControllerSignalType::CC, 0, 3}, {0.5, true});
    EXPECT_EQ(written(),
              (std::vector<std::uint32_t>{midiMessage(0xB0, 3, 1), midiMessage(0xB0, 3, 127)}));
    written().clear();
    handshake(*surface);
    // A ring listens on CC 0x30 plus the encoder number, so CC 17, which is encoder 1, goes to
    // 0x31 on its own channel. The value is a position from 1 to 11 added to 0x20, or to 0x10 with
    // zeroCenter: 1.0 gives 0x2B, -1.0 is held at 0x21, and a centred 0.0 gives the middle, 0x16.
    // A light goes out by Note On with velocity 0, unlike the Note Off of a plain device.
    const struct
    {
        ControllerSignalID id;
        txcore::ControllerFeedback feedback;
        std::uint32_t message;
    } cases[] = {
        {{ControllerSignalType::Encoder, 0, 2}, {1.0, false}, midiMessage(0xB0, 0x32, 0x2B)},
        {{ControllerSignalType::Encoder, 0, 2}, {0.5, true}, midiMessage(0xB0, 0x32, 0x1B)},
        {{ControllerSignalType::Encoder, 0, 2}, {-1.0, false}, midiMessage(0xB0, 0x32, 0x21)},
        {{ControllerSignalType::CC, 1, 17}, {0.0, true}, midiMessage(0xB1, 0x31, 0x16)},
        {{ControllerSignalType::Button, 0, 33}, {0.0, false}, midiMessage(0x90, 33, 0)},
        {{ControllerSignalType::Button, 0, 33}, {1.0, false}, midiMessage(0x90, 33, 127)},
    };
    for (const auto& c : cases) {
        written().clear();
        surface->sendFeedback(c.id, c.feedback);
        EXPECT_EQ(written(), std::vector<std::uint32_t>{c.message}) << c.id.index;
    }
    written().clear();
    // CC 30 lies beyond the eight encoders that start at CC 16, so it is dropped silently. Encoder
    // 256 instead throws, because the number doesn't fit a byte, and it does so before anything is
    // written.
    surface->sendFeedback({ControllerSignalType::CC, 0, 30}, {1.0, false});
    EXPECT_TRUE(written().empty()) << "no encoder of that CC";
    EXPECT_THROW(surface->sendFeedback({ControllerSignalType::Encoder, 0, 256}, {1.0, false}),
                 korr::narrow_cast_error);
    EXPECT_TRUE(written().empty());
}

TEST_F(MidiControllerTest, TheQueryRepeatsAboutOnceASecondWithoutAnAnswer)
{
    const auto surface = make("X-TOUCH");
    ASSERT_TRUE(surface->open());
    // With ticks of 100 ms the queries fall at 0, 1100, 2200 and 3300. The next would be due at
    // 4400, after the loop ends.
    for (int ms = 0; ms <= 3500; ms += 100) {
        now = ms;
        surface->poll();
    }
    // Sent at 0, then again one tick after each second without an answer.
    EXPECT_EQ(sysEx().size(), 4u);
}

TEST_F(MidiControllerTest, SysExIsCappedAndAnUnendedOneGivesWay)
{
    const auto surface = make("X-TOUCH");
    ASSERT_TRUE(surface->open());
    surface->poll();
    ports->queue(input, 0x424140F0u);
    // Queues one word per allowed byte, four times the cap. The message opens like an identity
    // reply, yet it must leave the state unchanged.
    for (std::size_t i = 0; i < txcore::kMaxSysExBytes; ++i)
        ports->queue(input, 0x01010101u);
    ports->queue(input, 0x000000F7u);
    surface->poll();
    auto* xtouch = dynamic_cast<txcore::BehringerXTouch*>(surface->surface());
    EXPECT_EQ(xtouch->state(), txcore::BehringerXTouch::State::WaitingForIdentity)
        << "not an identity reply";
    // A SysEx without its end gives way to the next message.
    ports->queue(input, 0x424140F0u);
    ports->queue(input, midiMessage(0xB0, 5, 9));
    surface->poll();
    // The CC arrives, and neither SysEx shows up as an event.
    EXPECT_EQ(recorder.kinds(), std::vector<std::string>{"CC 5"});
}

TEST_F(MidiControllerTest, PollingSlowsAfterTenIdleSeconds)
{
    const auto midi = make("Keys");
    ASSERT_TRUE(midi->open());
    EXPECT_EQ(system->interval(), 1);
    now = 9000;
    system->poll();
    EXPECT_EQ(system->interval(), 1);
    // Just past ten seconds after the last activity at 0; at 9000 the fast interval still held.
    // One message brings it back within the same poll, so a slowed system recovers at once.
    now = 10001;
    system->poll();
    EXPECT_EQ(system->interval(), 100);
    ports->queue(input, midiMessage(0xB0, 1, 1));
    system->poll();
    EXPECT_EQ(system->interval(), 1);
}

TEST_F(MidiControllerTest, DevicesAreTheNamedInputs)
{
    // Ports are numbered as they are added: "Keys" takes 0 for input and 1 for output, the unnamed
    // input 2, and "Pads" 3.
    ports->addDevice("Keys");
    ports->addDevice("", false);
    ports->addDevice("Pads", false);
    std::vector<std::string> names;
    for (const auto& name : system->devices()) {
        names.push_back(name.name.toStdString());
        EXPECT_EQ(name.uniqueId, name.name);
        EXPECT_EQ(name.type, txcore::ControllerDeviceType::Midi);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Keys", "Pads"}));
    // The flag picks the input side when true. "Pads" has no output, so that search gives -1.
    EXPECT_EQ(system->findPort(korr::String("Pads"), true), 3);
    EXPECT_EQ(system->findPort(korr::String("Pads"), false), -1);
}

TEST(MidiSystem, AFailedStartIsReportedWithItsCode)
{
    auto ports = std::make_unique<FakeMidiPorts>();
    // Set before the move, which leaves ports empty.
    ports->initializeResult = -9999;
    // Constructing doesn't start the library; ensureInitialized() does, so only that call can
    // report the failure.
    txcore::MidiSystem system(std::move(ports));
    try {
        system.ensureInitialized();
        FAIL() << "no exception";
    } catch (const txcore::PortMidiException& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to initialize MIDI library, code -9999");
    }
}

} // namespace
