/*
 * Calls the gateway directly on the test's thread, with a fake port below it and a recording
 * monitor sink beside it. Each test opens the gateway, sets the protocol where framing matters,
 * and passes operations to transact() or transactBatch(). The shared port state steers the other
 * side: a responder replaces the ECU's answers, a read hook replaces the port's read, and a write
 * error makes sending fail. Results are then checked in the operation, in the port state and in
 * the monitor records.
 */
#include "ecu/comms/Gateway.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "ecu/comms/testsupport/ScriptedPort.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace gatewaytest {

// Wires one gateway to one fake port. The gateway is not open yet; each test does that itself,
// since some of them check how opening fails.
struct GatewayFixture
{
    explicit GatewayFixture(std::uint32_t baud = 19200, double multiplier = 1.0,
                            PortKind kind = PortKind::Com)
    {
        // Set before the gateway opens, because the time-outs are worked out from the port's baud
        // rate.
        state->baud = baud;
        factory = std::make_shared<FakePortFactory>(state, kind, multiplier);
        gateway = std::make_unique<Gateway>(factory, sink);
        // No settling delay, so the baud rate test does not have to wait in real time.
        gateway->setBaudSettleTime(0);
    }

    // Builds an operation that belongs to no request. The time-out stored here is separate from
    // the one passed to transact(); a test that wants one gives the same value to both.
    Operation op(const CommsCommand& command, unsigned timeout = 0)
    {
        Operation o;
        o.init(nullptr, nullptr);
        o.command = command;
        o.timeout = timeout;
        return o;
    }
    // The types of the monitor records in the order they were written, for comparing a whole
    // sequence at once.
    std::vector<std::uint8_t> recordTypes() const
    {
        std::vector<std::uint8_t> types;
        for (const auto& r : sink->records())
            types.push_back(r.info.type);
        return types;
    }

    std::shared_ptr<FakePortState> state = std::make_shared<FakePortState>();
    std::shared_ptr<korr::testing::RecordingSink> sink =
        std::make_shared<korr::testing::RecordingSink>();
    std::shared_ptr<FakePortFactory> factory;
    std::unique_ptr<Gateway> gateway;
};

ProtocolSpec gatewayExtended()
{
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::KorrExtended);
    s.readLength = s.writeLength = 64;
    return s;
}

} // namespace gatewaytest

using namespace gatewaytest;

TEST(Gateway, TimeOutsFollowTheBaudRateAndTheMultiplier)
{
    {
        // 19.2 kBd: 1745 bytes a second; 32000 / 1745 + 25 and 8000 / 1745 + 25.
        GatewayFixture f(19200);
        ASSERT_EQ(f.gateway->open(), 0u);
        // Whole-number division: 32000 / 1745 = 18, plus 25 is 43, and 8000 / 1745 = 4, plus 25 is
        // 29.
        EXPECT_EQ(f.gateway->defaultTimeout(), 43u);
        EXPECT_EQ(f.gateway->minimumTimeout(), 29u);
        EXPECT_EQ(f.state->timeoutMs, 43u);
        f.gateway->setTimeout(10);
        // 10 ms is below the minimum for this baud rate, so the port gets 29.
        EXPECT_EQ(f.state->timeoutMs, 29u);
        f.gateway->setTimeout(100);
        EXPECT_EQ(f.state->timeoutMs, 100u);
        // The port hears only of changes.
        const std::size_t calls = f.state->timeoutsSet.size();
        f.gateway->setTimeout(100);
        EXPECT_EQ(f.state->timeoutsSet.size(), calls);
        // Zero asks for the default time-out; it is not raised to the minimum as other small
        // values are.
        f.gateway->setTimeout(0);
        EXPECT_EQ(f.state->timeoutMs, 43u);
        // 64000 / 1745 = 36, plus 25 makes 61 ms.
        EXPECT_EQ(f.gateway->byteTime(64), 64u * 1000 / 1745 + 25);
    }
    {
        GatewayFixture f(19200, 2.0);
        ASSERT_EQ(f.gateway->open(), 0u);
        f.gateway->setTimeout(100);
        EXPECT_EQ(f.state->timeoutMs, 200u);
    }
    {
        GatewayFixture f(19200, 0.05); // ignored
        ASSERT_EQ(f.gateway->open(), 0u);
        f.gateway->setTimeout(100);
        // Had the factor been used, 100 ms would have become 5; the unchanged 100 shows that it
        // was dropped.
        EXPECT_EQ(f.state->timeoutMs, 100u);
    }
    {
        // No baud rate: 300 and 10 ms, and a first 500 ms.
        GatewayFixture f(0);
        ASSERT_EQ(f.gateway->open(), 0u);
        EXPECT_EQ(f.gateway->defaultTimeout(), 300u);
        EXPECT_EQ(f.gateway->minimumTimeout(), 10u);
        EXPECT_EQ(f.state->timeoutMs, 500u);
        f.gateway->setTimeout(0);
        // The first 500 ms hold until a time-out is set; asking for the default then brings 300.
        EXPECT_EQ(f.state->timeoutMs, 300u);
        // Without a baud rate there is no time per byte to work out, and the answer is 0 with no
        // division by zero.
        EXPECT_EQ(f.gateway->byteTime(10), 0u);
    }
}

TEST(Gateway, OpenFailuresAndMissingPorts)
{
    GatewayFixture f;
    f.factory->failCreate = true;
    // Two kinds of failure: a port that cannot be created throws, while one that is created but
    // does not open returns its error word.
    try {
        f.gateway->open();
        ADD_FAILURE();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Failed to create port");
    }
    f.factory->failCreate = false;
    f.state->openResults = {ecuerror::kPortInUse};
    EXPECT_EQ(f.gateway->open(), ecuerror::kPortInUse);
    // The port that failed to open is dropped, so the gateway is back to having none and answers
    // as for an invalid port.
    EXPECT_FALSE(f.gateway->hasPort());
    EXPECT_EQ(f.gateway->isPresent(), ecuerror::kInvalidPort);
    // reopen without a port opens.
    EXPECT_EQ(f.gateway->reopen(), 0u);
    EXPECT_EQ(f.gateway->isPresent(), 0u);
    f.state->present = false;
    // The same word as with no port at all, although this time the gateway has one that reports
    // itself missing.
    EXPECT_EQ(f.gateway->isPresent(), ecuerror::kInvalidPort);
    EXPECT_EQ(f.gateway->portName(), "FAKE1");
    EXPECT_EQ(f.gateway->close(), 0u);
    EXPECT_FALSE(f.gateway->hasPort());
}

TEST(Gateway, TransactsAndDecodes)
{
    GatewayFixture f;
    ASSERT_EQ(f.gateway->open(), 0u);
    f.gateway->setProtocol(gatewayExtended());
    f.state->ecu.memory[0x1F00] = 0x5A;
    for (int i = 0; i < 4; ++i)
        f.state->ecu.memory[0x2000 + i] = std::uint8_t(0xA0 + i);

    Operation shortRead = f.op(readCommand(0x1F00, 1));
    EXPECT_EQ(f.gateway->transact(shortRead, 0), 0u);
    EXPECT_EQ(shortRead.error, 0u);
    EXPECT_EQ(shortRead.data.toVector(), Bytes{0x5A});
    // The reply is kept whole, while the data holds just its last byte, the value read.
    EXPECT_EQ(shortRead.reply, (Bytes{0xDF, 0x00, 0x00, 0x5A}));

    Operation longRead = f.op(readCommand(0x2000, 4), 200);
    EXPECT_EQ(f.gateway->transact(longRead, 200), 0u);
    EXPECT_EQ(longRead.data.toVector(), (Bytes{0xA0, 0xA1, 0xA2, 0xA3}));
    // 200 ms is above the 29 ms minimum, so it reaches the port unchanged.
    EXPECT_EQ(f.state->timeoutMs, 200u);

    Operation write = f.op(writeCommand(0x3000, {1, 2}));
    EXPECT_EQ(f.gateway->transact(write, 0), 0u);
    EXPECT_EQ(f.state->ecu.memory[0x3001], 2);

    // Commands 11 to 20 are written on monitor channel 19, the others on 10.
    f.state->responder = [](const Bytes& request) { return request; };
    CommsCommand g;
    g.code = commscode::kCommandG;
    Operation echo = f.op(g);
    EXPECT_EQ(f.gateway->transact(echo, 0), 0u);
    // Three transactions ran on channel 10 before this one, yet 10 is listed once: the list grows
    // when the channel changes.
    EXPECT_EQ(f.state->channels, (std::vector<std::uint16_t>{10, 19}));

    // Nothing to send, and a command the protocol cannot frame.
    CommsCommand nothing;
    nothing.code = commscode::kNothing;
    Operation none = f.op(nothing);
    // A command that sends nothing is a success, not an error.
    EXPECT_EQ(f.gateway->transact(none, 0), 0u);
    CommsCommand bad;
    bad.code = 99;
    Operation badOp = f.op(bad);
    // A command code that cannot be framed comes back as an error word; the caller does not have
    // to catch anything.
    EXPECT_EQ(f.gateway->transact(badOp, 0), ecuerror::kException);
}

TEST(Gateway, FailuresAreRecordedAndSettled)
{
    GatewayFixture f;
    ASSERT_EQ(f.gateway->open(), 0u);

    // A rejected reply: Verify, no data, a record of type 8 and a wait.
    f.state->responder = [](const Bytes& r) { return Bytes{r[0], std::uint8_t(r[1] + 1), 0, 1}; };
    Operation rejected = f.op(readCommand(0x10, 1));
    // Old data is put in on purpose, to show that a rejected reply clears it and does not leave
    // the 7 behind.
    rejected.data.assign(Bytes{7});
    EXPECT_EQ(f.gateway->transact(rejected, 0), ecuerror::kVerify);
    EXPECT_TRUE(rejected.data.empty());
    EXPECT_EQ(f.state->waits, 1);

    // Silence: the read's word with RX.
    f.state->responder = [](const Bytes&) { return Bytes{}; };
    Operation silent = f.op(readCommand(0x10, 1));
    EXPECT_EQ(f.gateway->transact(silent, 0), ecuerror::kRx | ecuerror::kTimeout);

    // A write that fails: its word with TX, a record of type 7.
    f.state->writeError = ecuerror::kIo;
    Operation unwritten = f.op(readCommand(0x10, 1));
    EXPECT_EQ(f.gateway->transact(unwritten, 0), ecuerror::kTx | ecuerror::kIo);
    // One record for each failure, in order: type 8 for the rejected and the silent reply, type 7
    // for the failed write. The record's extra field carries the same word that transact()
    // returned.
    EXPECT_EQ(f.recordTypes(), (std::vector<std::uint8_t>{8, 8, 7}));
    const auto records = f.sink->records();
    EXPECT_EQ(records[0].info.extra, ecuerror::kVerify);
    EXPECT_EQ(records[2].info.extra, ecuerror::kTx | ecuerror::kIo);
}

// This command reads until the line falls silent. A line that goes on sending is given up after 64
// reads.
TEST(Gateway, ListeningCommandFailsOnALineThatKeepsSending)
{
    GatewayFixture f;
    ASSERT_EQ(f.gateway->open(), 0u);
    CommsCommand y;
    y.code = commscode::kCommandY;
    int reads = 0;
    f.state->readHook = [&](Bytes& out, std::size_t, korr::PortCanRunChecker&) {
        ++reads;
        out.push_back(0x55);
        return EcuError(0);
    };
    Operation busy = f.op(y);
    EXPECT_EQ(f.gateway->transact(busy, 0), ecuerror::kPartialRead);
    EXPECT_EQ(reads, 64);
    // 10 ms is under the 29 ms that setTimeout() allows at this baud rate, so this command sets
    // its short wait past that limit.
    EXPECT_EQ(f.state->timeoutMs, 10u);

    // The first read that fails ends it well.
    reads = 0;
    f.state->readHook = [&](Bytes& out, std::size_t, korr::PortCanRunChecker&) {
        if (++reads > 3)
            return ecuerror::kRx | ecuerror::kTimeout;
        out.push_back(0x55);
        return EcuError(0);
    };
    Operation quiet = f.op(y);
    EXPECT_EQ(f.gateway->transact(quiet, 0), 0u);
    EXPECT_EQ(reads, 4);
}

TEST(Gateway, StoppingDuringAReadClosesTheConnection)
{
    GatewayFixture f;
    ASSERT_EQ(f.gateway->open(), 0u);
    f.gateway->setProtocol(gatewayExtended());
    // Atomic because the port's read counts on this thread while the stopper watches from another.
    std::atomic<int> calls{0};
    // Two bytes, then nothing until told to stop.
    f.state->readHook = [&](Bytes& out, std::size_t, korr::PortCanRunChecker& checker) {
        if (calls++ == 0) {
            // Two bytes are too few for the reply to an 8-byte read, so the gateway has to read
            // again, and that second read is where the stop catches it.
            out = {0x33, 0x00};
            return EcuError(0);
        }
        EXPECT_TRUE(waitUntil([&] { return !checker.canRun(); }));
        // Reports success with no new bytes, so the closed-connection word can only come from the
        // gateway noticing the stop.
        return EcuError(0);
    };
    std::thread stopper([&] {
        // Waits for the second read to begin; stopping earlier could fall before the transaction
        // and give the other outcome checked below.
        EXPECT_TRUE(waitUntil([&] { return calls.load() >= 2; }));
        f.gateway->setRunning(false);
    });
    Operation op = f.op(readCommand(0x10, 8));
    EXPECT_EQ(f.gateway->transact(op, 0), ecuerror::kClosedConnection);
    stopper.join();

    // Already stopped: no read; the empty reply goes on to the check.
    calls = 0;
    Operation later = f.op(readCommand(0x10, 8));
    EXPECT_EQ(f.gateway->transact(later, 0), ecuerror::kVerify);
    EXPECT_EQ(calls.load(), 0);
}

TEST(Gateway, Batches)
{
    GatewayFixture f;
    ASSERT_EQ(f.gateway->open(), 0u);
    f.gateway->setProtocol(gatewayExtended());
    f.state->ecu.memory[0x10] = 1;
    f.state->ecu.memory[0x11] = 2;
    f.state->ecu.memory[0x400] = 0x44;
    Operation a = f.op(readCommand(0x10, 1));
    Operation b = f.op(readCommand(0x11, 1));
    Operation c = f.op(readCommand(0x400, 2));
    Operation* ops[] = {&a, &b, &c};
    EXPECT_EQ(f.gateway->transactBatch(ops, 3), 0u);
    EXPECT_EQ(f.state->writes.size(), 1u);
    // Three commands of two bytes each leave in a single write.
    EXPECT_EQ(f.state->writes[0].size(), 2u + 2 + 2);
    EXPECT_EQ(a.data.toVector(), Bytes{1});
    EXPECT_EQ(b.data.toVector(), Bytes{2});
    // The byte at 0x401 was never stored and reads as 0.
    EXPECT_EQ(c.data.toVector(), (Bytes{0x44, 0}));

    // One bad slice: Verify for it and for the batch, the others decoded.
    f.state->responder = [&](const Bytes& request) {
        Bytes reply;
        f.state->ecu.feed(request.data(), request.size(), reply);
        // The first reply takes bytes 0 to 3 and the second bytes 4 to 7, so flipping byte 5
        // spoils the second one alone.
        reply[5] ^= 0xFF;
        return reply;
    };
    EXPECT_EQ(f.gateway->transactBatch(ops, 3), ecuerror::kVerify);
    EXPECT_EQ(a.error, 0u);
    EXPECT_EQ(b.error, ecuerror::kVerify);
    // The operations are used again from the batch before, so the 2 read there has to be cleared.
    EXPECT_TRUE(b.data.empty());
    EXPECT_EQ(c.error, 0u);

    // A reply one byte short (the port hands over what came): every
    // operation fails with 25.
    f.state->responder = [&](const Bytes& request) {
        Bytes reply;
        f.state->ecu.feed(request.data(), request.size(), reply);
        reply.pop_back();
        return reply;
    };
    // Stands in for the port's read and returns success even with fewer bytes than asked for, so
    // the gateway itself has to notice the short reply.
    f.state->readHook = [&](Bytes& out, std::size_t count, korr::PortCanRunChecker&) {
        std::lock_guard g(f.state->lock);
        while (!f.state->input.empty() && out.size() < count) {
            out.push_back(f.state->input.front());
            f.state->input.pop_front();
        }
        return EcuError(0);
    };
    EXPECT_EQ(f.gateway->transactBatch(ops, 3), ecuerror::kInvalidResponse);
    for (Operation* op : ops) {
        // The first two replies came in full but fail too: when the total length is wrong, the
        // reply is not cut up at all.
        EXPECT_EQ(op->error, ecuerror::kInvalidResponse);
        EXPECT_TRUE(op->data.empty());
    }
    // A read failure: every operation gets the word.
    f.state->readHook = nullptr;
    f.state->responder = [](const Bytes&) { return Bytes{}; };
    EXPECT_EQ(f.gateway->transactBatch(ops, 3), ecuerror::kRx | ecuerror::kTimeout);
    EXPECT_EQ(b.error, ecuerror::kRx | ecuerror::kTimeout);
}

TEST(Gateway, ProtocolFlagsBaudChangesAndStreams)
{
    GatewayFixture serial;
    ASSERT_EQ(serial.gateway->open(), 0u);
    ProtocolSpec protocolRecord = gatewayExtended();
    // The record asks for no short frames, but the gateway sets the flag from the kind of port, so
    // on a COM port it comes back as 1.
    protocolRecord.shortFrames = 0;
    serial.gateway->setProtocol(protocolRecord);
    EXPECT_EQ(serial.gateway->protocolSpec().shortFrames, 1);
    EXPECT_TRUE(serial.gateway->batching());
    serial.gateway->setBatching(false);
    EXPECT_FALSE(serial.gateway->batching());
    // Drops the setting made by hand and goes back to what the port's kind allows.
    serial.gateway->resetProtocolFlags();
    EXPECT_TRUE(serial.gateway->batching());

    // A baud change switches the port and settles the line; the same rate
    // does nothing.
    const int waits = serial.state->waits;
    serial.gateway->setBaudRate(57600);
    serial.gateway->setBaudRate(57600);
    EXPECT_EQ(serial.state->baudChanges, std::vector<std::uint32_t>{57600});
    // Two calls but one switch and one wait, as the second call asks for the rate already in
    // force.
    EXPECT_EQ(serial.state->waits, waits + 1);
    EXPECT_EQ(serial.gateway->baudRate(), 57600u);

    // Ethernet ports (kind 7) take no short frames and no batches.
    GatewayFixture ethernet(0, 1.0, PortKind::Ethernet);
    ASSERT_EQ(ethernet.gateway->open(), 0u);
    EXPECT_TRUE(ethernet.gateway->isEthernet());
    ethernet.gateway->setProtocol(gatewayExtended());
    EXPECT_EQ(ethernet.gateway->protocolSpec().shortFrames, 0);
    EXPECT_FALSE(ethernet.gateway->batching());
    EXPECT_FALSE(ethernet.gateway->canOpenInputStream(1));
    // Where input streams are not possible, opening one gives a null pointer, so callers have to
    // check for it.
    EXPECT_EQ(ethernet.gateway->openInputStream(1), nullptr);
}
