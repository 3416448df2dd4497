// The port steps on the demo with real input alone: a sequence of "Serial:
// Open", "Serial: Command" (a reply checked against a mask) and "Serial:
// Close" that talks to a pseudo-terminal this test answers on, then "CAN:
// Open" on the CAN-over-UDP adapter, "CAN: Command", "CAN: Flush" and "CAN:
// Close" against a CAN-over-UDP peer of this test; Run ends Passed. The
// steps come from "Add Item...", their properties are typed into the
// property pane and the adapter is chosen in its combo box.
#include "core/ports/CanPort.h"
#include "core/ports/CanPortUDP.h"
#include "platform/serial/SerialDevice.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/SequencerWalkFixture.h"

namespace userwalk {
namespace {

// The program's CAN-over-UDP adapter talks to this port of the local machine.
constexpr std::uint16_t kCanUdpPort = 26384;

// Answers each two-byte command on the pseudo-terminal with A1 B2, and each
// CAN frame with the standard frame 0x321 11 22 33, on a thread of its own.
class Peers
{
public:
    bool start()
    {
        if (!pty.open() || !udp.open())
            return false;
        // Another program's test may hold the port for a moment.
        bool bound = false;
        for (int attempt = 0; attempt < 50 && !bound; ++attempt) {
            bound = udp.bind(kCanUdpPort);
            if (!bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!bound)
            return false;
        worker = std::thread([this] { run(); });
        return true;
    }
    ~Peers()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }

    korr::platform::serial::PseudoTerminal pty;
    korr::platform::UdpSocket udp;
    std::atomic<int> serialCommands{0};
    std::atomic<int> canFrames{0};

private:
    void run()
    {
        std::string heard;
        while (!stop) {
            char buffer[64];
            const long n = pty.read(buffer, sizeof buffer, 5);
            if (n > 0)
                heard.append(buffer, std::size_t(n));
            while (heard.size() >= 2) {
                heard.erase(0, 2);
                ++serialCommands;
                pty.write("\xA1\xB2", 2);
            }
            std::array<std::uint8_t, 64> datagram{};
            std::size_t length = 0;
            korr::platform::Ipv4Endpoint from;
            if (udp.receive(datagram.data(), datagram.size(), length, from, 5) !=
                korr::platform::ReceiveResult::Datagram)
                continue;
            korr::CanFrame got;
            if (!korr::canudp::decode(datagram.data(), length, got))
                continue;
            ++canFrames;
            korr::CanFrame reply;
            reply.id = 0x321;
            reply.length = 3;
            reply.data[0] = 0x11;
            reply.data[1] = 0x22;
            reply.data[2] = 0x33;
            std::array<std::uint8_t, korr::canudp::kMaxDatagram> out{};
            const std::size_t size = korr::canudp::encode(reply, out);
            udp.sendTo(out.data(), size, from);
        }
    }

    std::atomic<bool> stop{false};
    std::thread worker;
};

class SequencerPortsWalkTest : public SequencerWalkFixture
{
protected:
    // The wheel turned down over the pane until the property's row is in
    // sight: the pane is shorter than a step's properties.
    AssertionResult revealProperty(const std::string& title)
    {
        for (int turn = 0; turn < 12; ++turn) {
            const std::optional<Ui> ui = program.ask();
            const std::optional<Found> pane = ui ? propertyPane(*ui) : std::nullopt;
            if (!pane)
                return AssertionFailure() << "no property pane\n" << program.lastSeen();
            const Rect area = rectOf(*pane->window);
            if (const JsonValue* cell = propertyValue(*ui, title)) {
                const Rect place = rectOf(*cell);
                if (place.height > 0 && place.y >= area.y &&
                    place.y + place.height <= area.y + area.height)
                    return AssertionSuccess();
            }
            program.input().moveTo(area.centreX(), area.centreY());
            for (int notch = 0; notch < 3; ++notch) {
                program.input().button(5, true);
                program.input().button(5, false);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return AssertionFailure() << "the property pane never showed \"" << title << "\"\n"
                                  << program.lastSeen();
    }

    // Two clicks on the property's value open its editor; the text typed
    // and Return: the pane then shows it.
    AssertionResult setProperty(const std::string& title, const std::string& value)
    {
        if (AssertionResult shown = revealProperty(title); !shown)
            return shown;
        std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "the property pane shows no \"" << title << "\"\n"
                                      << program.lastSeen();
        for (int click = 0; click < 2; ++click) {
            if (AssertionResult clicked =
                    clickInMain(rectOf(*cell).centreX(), rectOf(*cell).centreY(), title);
                !clicked)
                return clicked;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
        program.input().key("ctrl+a");
        if (!program.input().type(value))
            return AssertionFailure() << "typing into \"" << title << "\" failed";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.input().key("Return");
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && textOf(*c, "text") == value;
                },
                seconds(30)))
            return AssertionFailure() << "\"" << title << "\" did not take \"" << value << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }

    AssertionResult clickViewButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const std::optional<Found> shown = ui ? view(*ui) : std::nullopt;
        const std::optional<Found> button =
            shown ? ui->findIn(*shown->top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the sequencer has no " << label << "\n"
                                      << program.lastSeen();
        return clickOn(*button, "the sequencer's " + label);
    }

    // Two clicks on the property's value: its editor shows.
    AssertionResult openEditor(const std::string& title)
    {
        if (AssertionResult shown = revealProperty(title); !shown)
            return shown;
        const std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "no \"" << title << "\"\n" << program.lastSeen();
        for (int click = 0; click < 2; ++click) {
            if (AssertionResult clicked =
                    clickInMain(rectOf(*cell).centreX(), rectOf(*cell).centreY(), title);
                !clicked)
                return clicked;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
        return AssertionSuccess();
    }

    // The value cell clicked twice opens the combo editor, a third click its
    // list; a click on the list's first row (on this machine "CAN over
    // UDP", the only adapter without a driver) chooses it.
    AssertionResult chooseFirstAdapter(const std::string& title, const std::string& name)
    {
        if (AssertionResult opened = openEditor(title); !opened)
            return opened;
        screenshot("seqports-adapter-editor");
        const std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "no \"" << title << "\"\n" << program.lastSeen();
        const Rect place = rectOf(*cell);
        if (AssertionResult clicked = clickInMain(place.centreX(), place.centreY(), "the combo");
            !clicked)
            return clicked;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot("seqports-adapter-list");
        program.input().click(place.centreX(), place.y + place.height + place.height / 2);
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && textOf(*c, "text") == name;
                },
                seconds(30)))
            return AssertionFailure() << "\"" << title << "\" did not take \"" << name << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
};

TEST_F(SequencerPortsWalkTest, aSequenceTalksToASerialAndACanPeerAndPasses)
{
    Peers peers;
    ASSERT_TRUE(peers.start()) << "no pseudo-terminal or UDP port " << kCanUdpPort;
    std::optional<Ui> ui = connect("seqports-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Sequencer..."}));
    ui = program.waitFor([](const Ui& now) { return bool(grid(now)) && status(now) == "Ready"; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Sequencer... showed no sequencer\n" << program.lastSeen();

    ASSERT_TRUE(addStep("Serial: Open"));
    ASSERT_TRUE(selectStep(0));
    ASSERT_TRUE(setProperty("Port name", peers.pty.slavePath()));
    ASSERT_TRUE(setProperty("Baud rate", "9600"));
    ASSERT_TRUE(openEditor("Port name"));
    screenshot("seqports-1-serial-open");
    program.input().key("Escape");
    ASSERT_TRUE(addStep("Serial: Command"));
    ASSERT_TRUE(selectStep(1));
    ASSERT_TRUE(setProperty("Command", "01 02"));
    ASSERT_TRUE(setProperty("Reply Length", "2"));
    ASSERT_TRUE(setProperty("Reply mask", "A1 ?"));
    ASSERT_TRUE(setProperty("Reply Variable", "serial"));
    ASSERT_TRUE(addStep("Serial: Close"));

    ASSERT_TRUE(addStep("CAN: Open"));
    ASSERT_TRUE(selectStep(3));
    ASSERT_TRUE(chooseFirstAdapter("Port name", "CAN over UDP"));
    ASSERT_TRUE(addStep("CAN: Command"));
    ASSERT_TRUE(selectStep(4));
    ASSERT_TRUE(setProperty("CAN Tx ID", "0x7E0"));
    ASSERT_TRUE(setProperty("Command", "02 10 03"));
    ASSERT_TRUE(setProperty("CAN Rx ID", "0x321"));
    ASSERT_TRUE(setProperty("Reply Length", "3"));
    ASSERT_TRUE(setProperty("Reply Mask", "11 ? 33"));
    ASSERT_TRUE(setProperty("Reply Variable", "can"));
    screenshot("seqports-2-can-command");
    ASSERT_TRUE(addStep("CAN: Flush"));
    ASSERT_TRUE(addStep("CAN: Close"));

    ASSERT_TRUE(clickViewButton("Run"));
    ui = program.waitFor([](const Ui& now) { return status(now) == "Passed"; }, seconds(120));
    screenshot("seqports-3-run");
    ASSERT_TRUE(ui) << "the run did not pass\n" << trace(*program.ask()) << program.lastSeen();
    for (int row = 0; row < 7; ++row) {
        const JsonValue* cell = stepCell(*ui, row, 2);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(textOf(*cell, "text"), "Passed") << "row " << row;
    }
    EXPECT_EQ(peers.serialCommands.load(), 1);
    EXPECT_EQ(peers.canFrames.load(), 1);
}

} // namespace
} // namespace userwalk
