/*
 * Runs the CAN steps of a sequence against a scripted port and, in the last test, against a real
 * UDP socket. The fixture puts TestPorts behind the environment: an open step gets its port there,
 * and steps with the same port number then find it in the environment. Stepped timers supply the
 * time, so a command waiting for a confirmation, reply or retry moves on only when a test advances
 * them or calls runToEnd(). An open step has to run before a command, and again after a failed or
 * canceled one, which leaves the port closed.
 */
#include "app/sequencer/SeqItemCan.h"

#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/tests/SeqPortTestSupport.h"
#include "core/ports/CanPortUDP.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "platform/udp/UdpSocket.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

using korr::CanFrame;
using korr::CanPortID;
using korr::String;
using korr::Variant;
using korr::testing::frame;
using seqtest::contains;
using seqtest::runToEnd;
using txcore::SeqItemCanClose;
using txcore::SeqItemCanCmd;
using txcore::SeqItemCanOpen;
using txcore::SeqItemFlushCan;
using txcore::SeqItemState;
using PortRef = korr::RefCountedGuardedPtr<korr::CanPort>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A CAN port whose reads the test queues and whose writes it keeps.
class FakeCanPort : public korr::CanPort
{
public:
    bool isOpen() const override { return open_; }
    // The rate is recorded even when the open is refused. Both rates have to be equal, as the
    // steps set a single bit rate. A non-zero openStatus leaves the port closed.
    unsigned open(std::uint64_t nominal, std::uint64_t data) override
    {
        rates.push_back(nominal);
        EXPECT_EQ(nominal, data);
        open_ = openStatus == 0;
        return openStatus;
    }
    void close() override { open_ = false; }
    // Drops the queued frames, so a frame queued before a flush can't serve as a reply after it.
    unsigned flush() override
    {
        ++flushes;
        reads.clear();
        return 0;
    }
    unsigned busStatus() override { return 0; }
    // An empty queue reports NothingRead, like a bus without traffic, and leaves the frame
    // untouched. Otherwise the oldest entry is handed out once, with the status it was queued
    // with.
    unsigned read(CanFrame& f, std::uint64_t&, unsigned) override
    {
        if (reads.empty())
            return korr::CanStatus::NothingRead;
        const auto [status, queued] = reads.front();
        reads.pop_front();
        f = queued;
        return status;
    }
    // The frame is kept even if writeStatus refuses it, so written counts attempts and not
    // successes.
    unsigned write(const CanFrame& f) override
    {
        written.push_back(f);
        return writeStatus;
    }
    unsigned setListenOnly(bool) override { return 0; }
    bool isHealthy() override { return true; }

    void queue(const CanFrame& f, unsigned status = 0) { reads.emplace_back(status, f); }

    bool open_ = false;
    unsigned openStatus = 0;
    unsigned writeStatus = 0;
    int flushes = 0;
    std::vector<std::uint64_t> rates;
    std::deque<std::pair<unsigned, CanFrame>> reads;
    std::vector<CanFrame> written;
};

// The adapters the test lists and the ports it makes for them.
struct TestPorts : txcore::SeqPortServices
{
    std::vector<CanPortID> canPorts() override { return listed; }
    // Each request is recorded before the port is made, so made also counts those that yield
    // nothing. Without a make function the result is an empty reference.
    PortRef createCanPort(const CanPortID& id) override
    {
        made.push_back(id);
        return make ? make(id) : PortRef();
    }
    std::shared_ptr<korr::CaptureSink> commsMonitor() override { return sink; }

    std::vector<CanPortID> listed;
    std::vector<CanPortID> made;
    std::function<PortRef(const CanPortID&)> make;
    std::shared_ptr<korr::CaptureSink> sink;
};

const CanPortID kUdp{String("CAN over UDP"), korr::PortZCanUdp, 0};

class SeqCanTest : public ::testing::Test
{
protected:
    // Every request gets the same fake, so a test can watch "the port" through one member however
    // often it is made; ports.made tells how often that was.
    SeqCanTest()
    {
        s.model.setTimerService(timers.service.get());
        s.env.setPortServices(&ports);
        ports.make = [this](const CanPortID&) { return PortRef(fake.get()); };
    }
    // ports is declared after s and so destroyed before it; the environment must let go of the
    // pointer first.
    ~SeqCanTest() override { s.env.setPortServices(nullptr); }

    SeqItemCanOpen* addOpen(const CanPortID& port = kUdp, std::uint32_t rate = 500000)
    {
        auto* open = s.add<SeqItemCanOpen>("open");
        open->setPortId("1");
        open->setPort(port);
        open->setBitRate(rate);
        return open;
    }
    // A command on port 1 that writes with ID 0x100 and stores its reply in "r". The tests change
    // only what their case is about.
    SeqItemCanCmd* addCommand(const char* command, const char* length = "")
    {
        auto* cmd = s.add<SeqItemCanCmd>("cmd");
        cmd->setPortId("1");
        cmd->setTxId("0x100");
        cmd->setCommand(command);
        cmd->setReplyLength(length);
        cmd->setReplyVariable("r");
        return cmd;
    }
    // Picks the trace lines that begin with "Failed: ", in their order, and leaves out steps and
    // warnings.
    std::vector<std::string> failures() const
    {
        std::vector<std::string> out;
        for (const std::string& line : s.trace)
            if (line.rfind("Failed: ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Goes through a std::string because the reply may contain zero bytes, which its length keeps.
    Bytes bytesOf(const char* name)
    {
        std::string held;
        s.env.variable(name).toStdString(held);
        return Bytes(held.begin(), held.end());
    }

    // Declared before the sequence, whose model uses this timer service, so that it is destroyed
    // after it.
    seqtest::SteppedTimers timers;
    seqtest::Sequence s;
    TestPorts ports;
    korr::RCPtr<FakeCanPort> fake = korr::makeRC<FakeCanPort>();
};

} // namespace

TEST_F(SeqCanTest, OpenCreatesOnceAndReopensAtItsOwnRate)
{
    auto* first = addOpen(kUdp, 500000);
    // The port is already open when this step runs, so its other adapter is ignored: no second
    // port is made, and the existing one is opened again at 250000.
    auto* again = addOpen({String("another"), korr::PortPCAN, 0x51}, 250000);
    s.controller.runAll();
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(ports.made.size(), 1u);
    EXPECT_EQ(fake->rates, (std::vector<std::uint64_t>{500000, 250000}));
    EXPECT_TRUE(fake->isOpen());
    (void)first;
    (void)again;

    // A closed port is replaced by a new one made from the step's adapter.
    fake->close();
    s.controller.runOne(s.at(first));
    EXPECT_EQ(ports.made.size(), 2u);

    fake->close();
    // The refused open fails the step, but the port made for it stays in the environment.
    fake->openStatus = korr::CanStatus::HardwareInUse;
    s.controller.runOne(s.at(first));
    EXPECT_EQ(s.trace.back(), "Failed: CAN port could not be opened.");
    EXPECT_TRUE(s.env.canPort(1));
}

TEST_F(SeqCanTest, OpenFollowsTheAdaptersNumberAndRefusesTheBlankOne)
{
    // The listed adapter has the name and type the step asks for but number 0x52 in place of 0x51.
    // The step follows the name, makes the port with 0x52 and takes over the number itself.
    ports.listed = {{String("PCAN-USB"), korr::PortPCAN, 0x52}, kUdp};
    auto* moved = addOpen({String("PCAN-USB"), korr::PortPCAN, 0x51});
    s.controller.runAll();
    ASSERT_EQ(ports.made.size(), 1u);
    EXPECT_EQ(ports.made[0].id, 0x52);
    EXPECT_EQ(moved->port().id, 0x52);

    // Nothing can be made for the blank identity.
    seqtest::Sequence blank;
    blank.env.setPortServices(&ports);
    // Without a make function the services return an empty reference, which the open step has to
    // report as a failure.
    ports.make = nullptr;
    auto* open = blank.add<SeqItemCanOpen>("open");
    blank.controller.runAll();
    EXPECT_EQ(open->state(), SeqItemState::Failed);
    EXPECT_EQ(blank.trace.back(), "Failed: CAN port invalid.");
    blank.env.setPortServices(nullptr);
}

TEST_F(SeqCanTest, FlushAndCloseOfPortsThatAreNotThere)
{
    auto* close = s.add<SeqItemCanClose>("close");
    // Nothing was opened as port 3, and closing what isn't there counts as done.
    close->setPortId("3");
    s.controller.runAll();
    EXPECT_EQ(close->state(), SeqItemState::Passed);

    addOpen();
    s.controller.runAll();
    fake->queue(frame(korr::CanMsgStandard, 1, {1}));
    auto* flush = s.add<SeqItemFlushCan>("flush");
    flush->setPortId("1");
    s.controller.runOne(s.at(flush));
    EXPECT_EQ(flush->state(), SeqItemState::Passed);
    EXPECT_EQ(fake->flushes, 1);

    fake->close();
    s.trace.clear();
    s.controller.runOne(s.at(flush));
    // A port that exists but is closed is refused like a missing one. One flush gives both lines,
    // in this order.
    EXPECT_EQ(failures(), (std::vector<std::string>{"Failed: CAN port is not open.",
                                                    "Failed: CAN port invalid (null pointer)."}));
}

TEST_F(SeqCanTest, CommandFramesAndReplies)
{
    struct Case
    {
        const char* name;
        // Applied after addCommand("01 02"), so it only has to change what sets its row apart.
        std::function<void(SeqItemCanCmd&)> setUp;
        std::vector<CanFrame> queued;
        SeqItemState end;
        std::vector<std::string> failures;
        std::size_t writes;
        Bytes stored; // compared when not empty
    };
    const auto reply = [](SeqItemCanCmd& c) { c.setReplyLength("4"); };
    const Case cases[] = {
        {"nine bytes",
         [](SeqItemCanCmd& c) {
             // The ninth byte costs a warning, not a failure, so the row expects Passed and a
             // single frame.
             c.setCommand("1 2 3 4 5 6 7 8 9");
             c.setReadEnabled(false);
         },
         {},
         SeqItemState::Passed,
         {},
         1,
         {}},
        {"any frame without Rx ID",
         reply,
         {frame(korr::CanMsgExtended, 0x7, {1, 2, 3, 4})},
         SeqItemState::Passed,
         {},
         1,
         {1, 2, 3, 4}},
        {"extended Rx ID drops the standard frame",
         [](SeqItemCanCmd& c) {
             // Both frames carry the ID 0x123; only the type tells them apart, so the stored byte
             // must be the 2 of the second.
             c.setReplyLength("1");
             c.setRxId("0x123");
             c.setRxType(korr::CanMsgExtended);
         },
         {frame(korr::CanMsgStandard, 0x123, {1}), frame(korr::CanMsgExtended, 0x123, {2})},
         SeqItemState::Passed,
         {},
         1,
         {2}},
        {"slice",
         [](SeqItemCanCmd& c) {
             // Offset 1 and length 2 cut {2, 3} out of the reply {1, 2, 3, 4}.
             c.setReplyLength("4");
             c.setReplyOffset(1);
             c.setReplySliceLength(2);
         },
         {frame(korr::CanMsgStandard, 0x200, {1, 2, 3, 4})},
         SeqItemState::Passed,
         {},
         1,
         {2, 3}},
        {"retries",
         [](SeqItemCanCmd& c) {
             // The replies hold 0 where the mask wants FF. Two retries after the first attempt
             // make three writes, and one queued reply is used up by each.
             c.setReplyLength("1");
             c.setReplyMask("FF");
             c.setRetryCount("2");
         },
         {frame(korr::CanMsgStandard, 1, {0}), frame(korr::CanMsgStandard, 1, {0}),
          frame(korr::CanMsgStandard, 1, {0})},
         SeqItemState::Failed,
         {"Failed: Retry count exceeded."},
         3,
         {}},
        {"time-out 0",
         [](SeqItemCanCmd& c) {
             // No reply is queued and no time is allowed. The space at the end of the expected
             // text belongs to the message.
             c.setReplyLength("1");
             c.setTimeout("0");
         },
         {},
         SeqItemState::Failed,
         {"Failed: CAN error: ErrorTimeout "},
         1,
         {}},
        {"append to a missing variable",
         [](SeqItemCanCmd& c) {
             // Appending needs a variable that already exists, and the loop removes "r" before
             // each row.
             c.setReplyLength("1");
             c.setAppendReply(true);
         },
         {frame(korr::CanMsgStandard, 1, {5})},
         SeqItemState::Failed,
         {"Failed: Exception: Variable 'r' does not exist"},
         1,
         {}},
        {"nothing to write, nothing to read",
         [](SeqItemCanCmd& c) {
             c.setCommand("");
             c.setReadEnabled(false);
         },
         {},
         SeqItemState::Failed,
         {"Failed: No command to write and reply length is zero."},
         0,
         {}},
        {"neither read nor write",
         [](SeqItemCanCmd& c) {
             c.setReadEnabled(false);
             c.setWriteEnabled(false);
         },
         {},
         SeqItemState::Failed,
         {"Failed: CAN command is not configured for either read or write."},
         0,
         {}},
    };
    // The rows share one sequence that keeps growing, so each runs only its own two steps with
    // runOne(). Trace, variable and frames are reset first, or results of the row before would
    // count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.trace.clear();
        s.env.unsetVariable("r");
        fake->written.clear();
        fake->reads.clear();
        // Opened anew for each row, since a failed one has closed the port.
        auto* open = addOpen();
        s.controller.runOne(s.at(open));
        auto* cmd = addCommand("01 02");
        c.setUp(*cmd);
        for (const CanFrame& f : c.queued)
            fake->queue(f);
        s.controller.runOne(s.at(cmd));
        ASSERT_TRUE(runToEnd(s, timers));
        EXPECT_EQ(cmd->state(), c.end);
        EXPECT_EQ(failures(), c.failures);
        EXPECT_EQ(fake->written.size(), c.writes);
        if (!c.stored.empty()) {
            EXPECT_EQ(bytesOf("r"), c.stored);
        }
        // A failed command leaves its port closed.
        EXPECT_EQ(fake->isOpen(), c.end == SeqItemState::Passed);
    }
    // The first write of the nine-byte command: eight bytes and one warning.
    SCOPED_TRACE("truncation");
    s.trace.clear();
    fake->written.clear();
    auto* open = addOpen();
    s.controller.runOne(s.at(open));
    // The same command as in the first row, looked at more closely: what went out, and that the
    // warning came just once.
    auto* nine = addCommand("1 2 3 4 5 6 7 8 9");
    nine->setReadEnabled(false);
    s.controller.runOne(s.at(nine));
    ASSERT_TRUE(runToEnd(s, timers));
    ASSERT_EQ(fake->written.size(), 1u);
    EXPECT_EQ(fake->written[0].length, 8);
    EXPECT_EQ(fake->written[0].id, 0x100u);
    EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(),
                         "Warning: Attempted to send >8 bytes of CAN data.  Truncated to 8 bytes."),
              1);
}

TEST_F(SeqCanTest, HexRepliesAndAppending)
{
    addOpen();
    s.controller.runAll();
    auto* cmd = addCommand("AA", "4");
    cmd->setReplyAsHex(true);
    // Offset 1 and length 2 leave the bytes 2 and 3, stored as the text "0203".
    cmd->setReplyOffset(1);
    cmd->setReplySliceLength(2);
    fake->queue(frame(korr::CanMsgStandard, 1, {1, 2, 3, 4}));
    s.controller.runOne(s.at(cmd));
    ASSERT_TRUE(runToEnd(s, timers));
    EXPECT_EQ(s.env.variable("r").toString(), String("0203"));

    cmd->setAppendReply(true);
    // Offset 10 lies behind the four reply bytes. The slice is empty, so the append adds nothing
    // and the step still passes.
    cmd->setReplyOffset(10);
    fake->queue(frame(korr::CanMsgStandard, 1, {1, 2, 3, 4}));
    s.controller.runOne(s.at(cmd));
    ASSERT_TRUE(runToEnd(s, timers));
    EXPECT_EQ(cmd->state(), SeqItemState::Passed);
    EXPECT_EQ(s.env.variable("r").toString(), String("0203"));

    cmd->setReplyAsHex(false);
    cmd->setReplyOffset(0);
    // A slice length of 0 takes the rest of the reply, here all four bytes.
    cmd->setReplySliceLength(0);
    // "r" held hex text until now; a single byte 9 gives the raw reply something to be appended
    // to.
    s.env.setVariable("r", Variant(Variant::Bytes{9}));
    fake->queue(frame(korr::CanMsgStandard, 1, {1, 2, 3, 4}));
    s.controller.runOne(s.at(cmd));
    ASSERT_TRUE(runToEnd(s, timers));
    EXPECT_EQ(bytesOf("r"), (Bytes{9, 1, 2, 3, 4}));
}

TEST_F(SeqCanTest, ReadOnlyDataStopsAtTheBufferLimit)
{
    addOpen();
    s.controller.runAll();
    auto* cmd = addCommand("", "1");
    // Without a write each retry just reads on, so the data of unmatched replies piles up in the
    // buffer.
    cmd->setWriteEnabled(false);
    cmd->setReplyMask("FF");
    // Far above the number of frames queued below, so the buffer limit is reached before the
    // retries run out.
    cmd->setRetryCount("100000");
    cmd->setTimeout("");
    // One full frame more than the buffer holds: 65536 / 8 + 1 = 8193 frames, or 65544 bytes.
    const std::size_t frames = SeqItemCanCmd::kMaxReplyBuffer / 8 + 1;
    for (std::size_t i = 0; i < frames; ++i)
        fake->queue(frame(korr::CanMsgStandard, 1, {0, 0, 0, 0, 0, 0, 0, 0}));
    s.controller.runOne(s.at(cmd));
    // Each retry comes on the timers' next pass.
    for (std::size_t i = 0; i <= frames && cmd->state() == SeqItemState::Running; ++i)
        timers.advance(0);
    EXPECT_EQ(cmd->state(), SeqItemState::Failed);
    EXPECT_EQ(failures().back(), "Failed: The reply data exceeds the limit of 65536 bytes.");
}

TEST_F(SeqCanTest, StatusWordsAndErrors)
{
    struct Case
    {
        unsigned status;
        unsigned write;
        unsigned read;
    };
    // The same status word reads differently by direction: 0x42 gives ErrorIo with ErrorOverrun
    // for a write, but ErrorRxOver alone for a read. In these rows a failed write has ErrorIo
    // every time.
    const Case cases[] = {
        {0x1, korr::ErrorIo | korr::ErrorTxFull, korr::ErrorIo},
        {0x42, korr::ErrorIo | korr::ErrorOverrun, korr::ErrorRxOver},
        {0x81, korr::ErrorIo | korr::ErrorTxFull, korr::ErrorIo},
        {0x1C00, korr::ErrorIo | korr::ErrorInvalidPort, korr::ErrorInvalidPort},
        {0x10000, korr::ErrorIo, korr::ErrorIo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(SeqItemCanCmd::writeStatusFlags(c.status).bits(), c.write);
        EXPECT_EQ(SeqItemCanCmd::readStatusFlags(c.status).bits(), c.read);
    }
    EXPECT_EQ(SeqItemCanCmd::writeStatusFlags(0).bits(), 0u);

    // A refused write fails the command once its confirmation arrives.
    addOpen();
    s.controller.runAll();
    auto* cmd = addCommand("01");
    cmd->setReadEnabled(false);
    fake->writeStatus = 0x1C00;
    s.controller.runOne(s.at(cmd));
    // The refusal isn't reported at once: the command waits for the write's confirmation, which
    // needs the timers.
    EXPECT_EQ(cmd->state(), SeqItemState::Running);
    ASSERT_TRUE(runToEnd(s, timers));
    EXPECT_EQ(failures().back(), "Failed: CAN error: ErrorIo ErrorInvalidPort ");
}

TEST_F(SeqCanTest, CancelClosesThePortForTheNextCommand)
{
    addOpen();
    s.controller.runAll();
    auto* cmd = addCommand("01", "1");
    // Long enough that the wait can't run out by itself, so the end is the cancel's doing.
    cmd->setTimeout("100000");
    s.controller.runOne(s.at(cmd));
    timers.advance(5);
    EXPECT_EQ(cmd->state(), SeqItemState::Running);
    s.controller.cancel();
    EXPECT_EQ(cmd->state(), SeqItemState::Canceled);
    EXPECT_FALSE(fake->isOpen());
    s.trace.clear();
    s.controller.runOne(s.at(cmd));
    // The cancel closed the port, so the same command now fails until an open step has run again.
    EXPECT_EQ(failures(), (std::vector<std::string>{"Failed: CAN port is not open.",
                                                    "Failed: CAN port invalid (null pointer)."}));
}

TEST_F(SeqCanTest, ElapsedTimeCrossesTheMillisecondWrap)
{
    // Starts the clock 0x100 ms before the 32-bit tick wraps, with both values equal and set
    // before the command notes its start. After 0x200 ms the tick is 0x100, and the unsigned
    // difference to 0xFFFFFF00 is still 0x200, or 512 ms, below the time-out of 1000.
    timers.pin.set(0xFFFFFF00u);
    timers.now = 0xFFFFFF00u;
    addOpen();
    s.controller.runAll();
    auto* cmd = addCommand("01", "1");
    cmd->setTimeout("1000");
    s.controller.runOne(s.at(cmd));
    // 0x200 ms later the tick has wrapped; the wait is not over.
    for (int i = 0; i < 0x200; ++i)
        timers.advance(1);
    EXPECT_EQ(cmd->state(), SeqItemState::Running);
    fake->queue(frame(korr::CanMsgStandard, 1, {7}));
    timers.advance(1);
    EXPECT_EQ(cmd->state(), SeqItemState::Passed);
}

TEST_F(SeqCanTest, TalksToAPeerOverUdp)
{
    korr::platform::UdpSocket peer;
    ASSERT_TRUE(peer.open());
    // Port 0 lets the system pick a free one, so the number can be read only after the bind.
    ASSERT_TRUE(peer.bind(0));
    const std::uint16_t peerPort = peer.localPort();
    korr::CanPortUDP* made = nullptr;
    // The reference returned here holds the port; made is just the test's view of it, used to
    // check that the close step closed it.
    ports.make = [&](const CanPortID&) {
        made = new korr::CanPortUDP("127.0.0.1", peerPort, 0);
        return PortRef(made);
    };
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    // Has to be in place before the open step runs, so that the port's traffic is recorded from
    // the start.
    ports.sink = sink;

    addOpen();
    auto* cmd = addCommand("01 02 03", "3");
    cmd->setRxId("0x321");
    // The question mark accepts any second byte, so the answer 11 22 33 matches and is stored as
    // "112233".
    cmd->setReplyMask("11 ? 33");
    cmd->setReplyAsHex(true);
    auto* flush = s.add<SeqItemFlushCan>("flush");
    flush->setPortId("1");
    auto* close = s.add<SeqItemCanClose>("close");
    close->setPortId("1");
    s.controller.runAll();
    ASSERT_NE(made, nullptr);

    bool answered = false;
    // Called again and again while the sequence runs, so it must not block: receive() gets a wait
    // of 0 and the lambda returns if nothing has come. The flag keeps it to one answer.
    ASSERT_TRUE(runToEnd(s, timers, [&] {
        if (answered)
            return;
        std::array<std::uint8_t, 64> buffer{};
        std::size_t length = 0;
        korr::platform::Ipv4Endpoint from;
        if (peer.receive(buffer.data(), buffer.size(), length, from, 0) !=
            korr::platform::ReceiveResult::Datagram)
            return;
        CanFrame got;
        // A failed ASSERT leaves only this lambda, not the test; no answer is sent then, and the
        // command gets no reply.
        ASSERT_TRUE(korr::canudp::decode(buffer.data(), length, got));
        EXPECT_EQ(got.id, 0x100u);
        EXPECT_EQ(got.length, 3);
        std::array<std::uint8_t, korr::canudp::kMaxDatagram> out{};
        const std::size_t n =
            korr::canudp::encode(frame(korr::CanMsgStandard, 0x321, {0x11, 0x22, 0x33}), out);
        // The answer goes to the sender's address as received, since the test doesn't know which
        // UDP port the CAN port uses.
        peer.sendTo(out.data(), n, from);
        answered = true;
    }));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(s.env.variable("r").toString(), String("112233"));
    EXPECT_EQ(flush->state(), SeqItemState::Passed);
    EXPECT_FALSE(made->isOpen());
    // Attach Comms Monitor: the frames went to the session's sink.
    EXPECT_GE(sink->records().size(), 2u);
}
