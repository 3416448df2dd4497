/*
 * Runs the serial open, command and close steps against a pseudo terminal, with the test playing
 * the device at the other end. An open step records the port name and settings in the environment
 * under an id, and a command step with the same id then finds its port there, so the open step has
 * to come first. Bytes really travel through the terminal, while timeouts follow stepped timers
 * that the test moves by hand. Replies come from a callback that runToEnd() is given to run
 * alongside the sequence.
 */
#include "app/sequencer/SeqItemSerial.h"

#include "app/sequencer/tests/SeqPortTestSupport.h"
#include "core/ports/SerialPortAsync.h"
#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korr::String;
using korr::Variant;
using seqtest::contains;
using seqtest::runToEnd;
using txcore::SeqItemSerialClose;
using txcore::SeqItemSerialCmd;
using txcore::SeqItemSerialOpen;
using txcore::SeqItemState;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The member order matters: `seq` is declared after `timers` and so is destroyed first, while the
// timer service its model points to still exists.
class SeqSerialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a peer.
        ASSERT_TRUE(peer.open());
        fresh();
    }
    // A new environment, model and controller.
    void fresh()
    {
        // The old sequence and its steps are destroyed, so step pointers taken earlier become
        // invalid. The peer, `heard` and `commands` stay, and a test that loops over cases has to
        // reset those two itself.
        seq = std::make_unique<seqtest::Sequence>();
        seq->model.setTimerService(timers.service.get());
    }
    seqtest::Sequence& sq() { return *seq; }

    SeqItemSerialOpen* addOpen(const std::string& device, const char* id = "1")
    {
        auto* open = sq().add<SeqItemSerialOpen>("open");
        open->setPortId(id);
        open->setPortName(String::fromUtf8(device));
        return open;
    }
    // With the defaults the step waits for no reply and passes once its bytes are written. Length,
    // mask, retries and timeout are texts because the step itself converts them, which lets a test
    // pass in a bad number.
    SeqItemSerialCmd* addCommand(const char* command, const char* length = "",
                                 const char* mask = "", const char* retries = "")
    {
        auto* cmd = sq().add<SeqItemSerialCmd>("cmd");
        cmd->setPortId("1");
        cmd->setCommand(command);
        cmd->setReplyLength(length);
        cmd->setReplyMask(mask);
        cmd->setRetryCount(retries);
        cmd->setTimeout("");
        cmd->setReplyVariable("reply");
        return cmd;
    }
    // What the peer has received so far.
    Bytes drain()
    {
        Bytes got;
        std::uint8_t buffer[256];
        // Stops at the first read that brings nothing, so bytes that arrive later need another
        // call.
        for (long n; (n = peer.read(buffer, sizeof buffer, 1)) > 0;)
            got.insert(got.end(), buffer, buffer + n);
        return got;
    }
    // The peer answers every command of `commandSize` bytes with `reply`.
    std::function<void()> answering(std::size_t commandSize, Bytes reply)
    {
        return [this, commandSize, reply] {
            const Bytes got = drain();
            heard.insert(heard.end(), got.begin(), got.end());
            while (heard.size() >= commandSize) {
                heard.erase(heard.begin(),
                            heard.begin() + static_cast<std::ptrdiff_t>(commandSize));
                ++commands;
                peer.write(reply.data(), reply.size());
            }
        };
    }
    // Shares ownership, so a test can still look at a port after the environment has turned to
    // another one.
    std::shared_ptr<korr::SerialPortAsync> port(int id = 1) { return sq().env.serialPort(id); }

    korr::platform::serial::PseudoTerminal peer;
    seqtest::SteppedTimers timers;
    std::unique_ptr<seqtest::Sequence> seq;
    Bytes heard;
    int commands = 0;
};

} // namespace

TEST_F(SeqSerialTest, OpenRecordsTheNameAndANewNameClosesTheOldDevice)
{
    auto* first = addOpen(peer.slavePath());
    korr::platform::serial::PseudoTerminal other;
    ASSERT_TRUE(other.open());
    sq().env.setVariable("dev", Variant(String::fromUtf8(other.slavePath())));
    // Same id as `first` but another device, named through a variable to show that port names are
    // expanded.
    auto* second = addOpen("$(dev)");
    auto* missing = addOpen("/dev/no-such-serial-device");

    // The fields after flow control stay as the environment holds them.
    sq().env.serialSettings(1).readTimeoutConstant = 77;
    // Numbers may be written in hex: 0x2580 is 9600.
    first->setBaudRate("0x2580");
    first->setParity(korr::SerialPortBase::ParityOdd);
    sq().controller.runOne(sq().at(first));
    EXPECT_EQ(first->state(), SeqItemState::Passed);
    EXPECT_EQ(sq().env.serialSettings(1).baudRate, 9600u);
    EXPECT_EQ(sq().env.serialSettings(1).parity, 1u);
    EXPECT_EQ(sq().env.serialSettings(1).readTimeoutConstant, 77u);
    EXPECT_EQ(sq().env.variable("env.ports.serial1.name").toString(),
              String::fromUtf8(peer.slavePath()));
    // Keeps the first port object alive, so that its closing can be seen after the second step has
    // replaced it.
    const std::shared_ptr<korr::SerialPortAsync> before = port();
    ASSERT_TRUE(before && before->isOpen());

    sq().controller.runOne(sq().at(second));
    EXPECT_EQ(second->state(), SeqItemState::Passed);
    EXPECT_FALSE(before->isOpen());
    EXPECT_TRUE(port()->isOpen());
    EXPECT_EQ(sq().env.serialPortName(1), String::fromUtf8(other.slavePath()));

    sq().controller.runOne(sq().at(missing));
    EXPECT_EQ(missing->state(), SeqItemState::Failed);
    EXPECT_EQ(sq().trace.back(), "Failed: Serial port could not be opened.");
}

TEST_F(SeqSerialTest, ACommandWithoutReplyPassesOnceWritten)
{
    addOpen(peer.slavePath());
    addCommand("01 02 $(x)");
    // Expansion comes before the text is read as hex bytes, so "ad" becomes the single byte 0xAD.
    sq().env.setVariable("x", Variant(String("ad")));
    sq().controller.runAll();
    ASSERT_TRUE(runToEnd(sq(), timers));
    EXPECT_EQ(sq().controller.state(), SeqItemState::Passed);
    // The step passes once it has written, which may be before the peer can read everything, so
    // the bytes are collected until all three are there.
    ASSERT_TRUE(korr::testing::waitUntil([&] {
        const Bytes got = drain();
        heard.insert(heard.end(), got.begin(), got.end());
        return heard.size() >= 3;
    }));
    EXPECT_EQ(heard, (Bytes{0x01, 0x02, 0xAD}));
}

TEST_F(SeqSerialTest, RepliesAreCheckedAgainstTheMaskAndRetried)
{
    struct Case
    {
        const char* name;
        Bytes reply;
        const char* mask;
        SeqItemState end;
        // Counts the first attempt too: a retry count of 2 with a reply that never matches gives 1
        // + 2 = 3 writes.
        int writes;
        Bytes stored; // empty: no variable
    };
    // A `?` in the mask accepts any byte in its place, and the reply is stored as it was received:
    // the wildcard case keeps its 9.
    const Case cases[] = {
        {"match", {1, 2, 3, 4}, "01 02 03 04", SeqItemState::Passed, 1, {1, 2, 3, 4}},
        {"wildcard", {1, 9, 3, 4}, "01 ? 03 04", SeqItemState::Passed, 1, {1, 9, 3, 4}},
        {"mismatch", {1, 2, 3, 5}, "01 02 03 04", SeqItemState::Failed, 3, {}},
        // One chunk longer than the reply length is checked once, whole.
        {"long chunk",
         {1, 2, 3, 4, 5, 6},
         "01 02 03 04 05 06",
         SeqItemState::Passed,
         1,
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the `reply` variable of the case before; otherwise the mismatch case would
        // find one although it stored nothing.
        fresh();
        commands = 0;
        heard.clear();
        addOpen(peer.slavePath());
        addCommand("AA BB CC", "4", c.mask, "2");
        sq().controller.runAll();
        // The 3 is the size of the command AA BB CC and has to follow it if that changes.
        ASSERT_TRUE(runToEnd(sq(), timers, answering(3, c.reply)));
        EXPECT_EQ(sq().controller.state(), c.end);
        EXPECT_EQ(commands, c.writes);
        if (c.stored.empty()) {
            EXPECT_FALSE(sq().env.hasVariable("reply"));
            EXPECT_EQ(sq().trace.back(), "Failed: Retry count exceeded.");
        } else {
            const Variant v = sq().env.variable("reply");
            ASSERT_TRUE(v.isBytes());
            std::string bytes;
            v.toStdString(bytes);
            EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.stored);
        }
    }
}

TEST_F(SeqSerialTest, ATimeoutClosesThePortAndTheNextCommandReopensIt)
{
    addOpen(peer.slavePath());
    // Four bytes are expected and the peer never answers, so only the timer can end this step.
    auto* waiting = addCommand("01", "4");
    waiting->setTimeout("1000");
    auto* next = addCommand("02");
    sq().controller.runAll();
    // Time may move only after the command has reached the peer, when the step is really waiting
    // for its reply.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !drain().empty(); }));
    // One step short of the limit: 999 of 1000 must leave the step running, and the next 1 ends
    // it.
    timers.advance(999);
    EXPECT_EQ(waiting->state(), SeqItemState::Running);
    timers.advance(1);
    EXPECT_EQ(waiting->state(), SeqItemState::Failed);
    EXPECT_EQ(sq().trace.back(), "Failed: Serial error: ErrorTimeout ");
    EXPECT_FALSE(port()->isOpen());

    // No open step runs again here. The command has to reopen the port itself from what the
    // environment has recorded.
    sq().controller.runOne(sq().at(next));
    ASSERT_TRUE(runToEnd(sq(), timers));
    EXPECT_EQ(next->state(), SeqItemState::Passed);
    EXPECT_TRUE(port()->isOpen());
}

TEST_F(SeqSerialTest, CancelClosesThePort)
{
    addOpen(peer.slavePath());
    auto* cmd = addCommand("01", "4");
    sq().controller.runAll();
    EXPECT_EQ(cmd->state(), SeqItemState::Running);
    // Neither the state nor the port needs pumping afterwards; both are settled when cancel()
    // returns.
    sq().controller.cancel();
    EXPECT_EQ(cmd->state(), SeqItemState::Canceled);
    EXPECT_FALSE(port()->isOpen());
}

TEST_F(SeqSerialTest, StepsThatCannotTalkFailWithTheirReason)
{
    struct Case
    {
        const char* name;
        bool open;
        const char* command;
        const char* length;
        // A bad command gives two lines: the unreadable text leaves no bytes to write, and with an
        // empty reply length the step then also has nothing to do.
        std::vector<std::string> failures; // in trace order
    };
    const Case cases[] = {
        {"no name recorded",
         false,
         "01",
         "",
         {"Failed: Serial port invalid.", "Failed: Serial port invalid (null pointer)."}},
        {"nothing to do", true, "", "", {"Failed: No command to write and reply length is zero."}},
        {"bad command",
         true,
         "0x1",
         "",
         {"Failed: Invalid byte format string (invalid hex character).",
          "Failed: No command to write and reply length is zero."}},
        {"bad length",
         true,
         "01",
         "many",
         {"Failed: Failed to convert reply length to a valid number"}},
        {"reply too long",
         true,
         "01",
         "70000",
         {"Failed: Reply length 70000 is larger than the limit of 65536 bytes."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.open)
            addOpen(peer.slavePath());
        addCommand(c.command, c.length);
        sq().controller.runAll();
        ASSERT_TRUE(runToEnd(sq(), timers));
        EXPECT_EQ(sq().controller.state(), SeqItemState::Failed);
        std::vector<std::string> failures;
        // Other trace lines, such as the step descriptions, are left out of the comparison.
        for (const std::string& line : sq().trace)
            if (line.rfind("Failed: ", 0) == 0)
                failures.push_back(line);
        EXPECT_EQ(failures, c.failures);
    }
    // The peer stayed silent through every case, so each fault was found before a byte was
    // written, even where the command itself was valid.
    EXPECT_TRUE(drain().empty());

    // Closing an id that was never opened is no fault.
    fresh();
    auto* close = sq().add<SeqItemSerialClose>("close");
    close->setPortId("7");
    sq().controller.runAll();
    EXPECT_EQ(close->state(), SeqItemState::Passed);
}

TEST(SeqSerialErrorTextTest, FlagsAreNamedInTheirOrder)
{
    // The flags are given in another order than the expected text, which shows that the order is
    // fixed by errorText(). Each name is followed by a space, the last one too.
    const korr::CommsErrors flags = korr::CommsErrors::fromBits(
        korr::ErrorInvalidPort | korr::ErrorPortInUse | korr::ErrorTimeout | korr::ErrorRxOver);
    EXPECT_EQ(SeqItemSerialCmd::errorText(flags),
              "ErrorRxOver ErrorTimeout ErrorPortInUse ErrorInvalidPort ");
    EXPECT_EQ(SeqItemSerialCmd::errorText(korr::CommsErrors()), "");
}
