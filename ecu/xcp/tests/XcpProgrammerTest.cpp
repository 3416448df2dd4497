// The PROGRAM engine on a scripted slave: golden frames of master blocks,
// PROGRAM_MAX and padded PROGRAM commands, failures and the MTA.
#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpProgrammer.h"
#include "ecu/xcp/tests/XcpRequestHarness.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace vellora;
using namespace xcp_request_harness;

namespace xcp_programmer_tests {

// A ProgramRequest puts an XcpProgrammer on the harness's core, and a scripted slave answers its
// commands. issue() starts the programmer and later pumps it, onSlotDone() hands it the answers,
// and both end in check(), which copies the result into the test's Outcome and completes the
// request. The core owns the request, so the Outcome is held by reference and must outlive the
// run. The tests then compare the sent frames byte by byte, or the final state and failure code.
struct Outcome
{
    std::uint32_t state = 0;
    EcuError failure = 0;
};

// Starts the programmer until it has started, then feeds it; completes with
// 0 or the failure once the programmer has finished.
class ProgramRequest : public XcpRequest
{
public:
    ProgramRequest(XcpMasterCore& core, XcpAddressRange range, Bytes data, Outcome& outcome,
                   bool block, std::uint8_t maxCto, std::uint8_t maxBs)
        : XcpRequest(core, 7), range_(range), data_(std::move(data)), outcome_(outcome)
    {
        // Set before the first issue(), because start() already depends on the sizes. Tests that
        // pass 0 for maxCto still get 8-byte commands on an 8-byte link.
        programmer_.setPgmParameters(block, maxCto, maxBs, 0);
    }

    bool issue() override
    {
        // start() returns false while another request holds the MTA. started_ then stays false and
        // the next issue() tries again; the data is still in data_, since a refused start does not
        // take it.
        if (!started_)
            started_ = programmer_.start(range_, std::move(data_), *this);
        else
            programmer_.pump(*this);
        // start() can finish at once, for example when a command has no room for data, so the
        // result is checked here as well as after an answer.
        check();
        return true;
    }
    void onSlotDone(XcpCommandSlot& slot) override
    {
        programmer_.onSlot(slot, *this);
        check();
    }

private:
    void check()
    {
        // Both callers may get here after the end; the running() test keeps a completed request
        // from being completed again.
        if (!programmer_.finished() || !running())
            return;
        outcome_.state = programmer_.state();
        outcome_.failure = programmer_.failure();
        // A finished programmer must have given the MTA back, or the next request that needs it
        // would wait for good.
        EXPECT_FALSE(programmer_.holdsMta());
        // Soft and hard failures both complete with the failure code; only Outcome::state tells
        // them apart.
        setCompletion(programmer_.state() == XcpProgrammer::kCompleted ? 0 : programmer_.failure());
    }

    XcpAddressRange range_;
    Bytes data_;
    Outcome& outcome_;
    XcpProgrammer programmer_;
    bool started_ = false;
};

// Byte i has the value i, so a frame shows which offsets it carries. Values wrap after 255, beyond
// the sizes used here.
Bytes counting(std::size_t n)
{
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    return bytes;
}

// Answers SET_MTA, and the PROGRAM commands whose count fits one command
// (`perCommand` elements) — the last of a master block.
std::function<Answer(const Bytes&)> flashSlave(unsigned perCommand)
{
    return [perCommand](const Bytes& p) {
        // p[1] is the number of elements still to come in the block. With perCommand 6, the counts
        // 24, 18 and 12 stay unanswered and 6 gets the reply. With 255 no command is silent, since
        // a byte cannot exceed it.
        if ((p[0] == 0xD0 || p[0] == 0xCA) && p[1] > perCommand)
            return silence();
        return reply({0xFF});
    };
}

} // namespace xcp_programmer_tests

using namespace xcp_programmer_tests;

TEST(XcpProgrammer, MasterBlocksOfMaxBsCommands)
{
    // MAX_CTO_PGM 8, AG 1, master block mode, MAX_BS 4: a block of 24 bytes
    // (PROGRAM count 24, PROGRAM_NEXT 18, 12, 6; only the last answered),
    // then a one-command block.
    Harness h;
    // 6 is MAX_CTO_PGM 8 less the command and count bytes. A programmer that waited for an answer
    // in mid-block would stall on this slave.
    h.transport->slave = flashSlave(6);
    Outcome outcome;
    h.core->addRequest(std::make_unique<ProgramRequest>(*h.core, XcpAddressRange{0x1000, 30, 0},
                                                        counting(30), outcome, true, 8, 4));
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_EQ(outcome.state, XcpProgrammer::kCompleted);
    const std::vector<Bytes> expected = {
        {0xF6, 0, 0, 0, 0x00, 0x10, 0, 0},
        {0xD0, 24, 0, 1, 2, 3, 4, 5},
        {0xCA, 18, 6, 7, 8, 9, 10, 11},
        {0xCA, 12, 12, 13, 14, 15, 16, 17},
        {0xCA, 6, 18, 19, 20, 21, 22, 23},
        {0xD0, 6, 24, 25, 26, 27, 28, 29},
    };
    EXPECT_EQ(h.transport->sent, expected);
}

TEST(XcpProgrammer, ProgramMaxProgramAndPadding)
{
    struct Case
    {
        const char* what;
        std::uint8_t commModeBasic;
        std::size_t size;
        bool programMaxKnown;
        std::vector<Bytes> commands; // after SET_MTA
    };
    // In the first row 20 bytes go out as 7 + 7 + 6, the rest being too short for a PROGRAM_MAX.
    // With AG 4, 6 bytes are two elements: 4 bytes fill a PROGRAM_MAX, the last 2 get two zero
    // bytes. With AG 2, 3 bytes count as 2 elements and need one zero byte.
    const Case cases[] = {
        {"PROGRAM_MAX while more than one is left, then PROGRAM", 0, 20, true,
         {{0xC9, 0, 1, 2, 3, 4, 5, 6},
          {0xC9, 7, 8, 9, 10, 11, 12, 13},
          {0xD0, 6, 14, 15, 16, 17, 18, 19}}},
        {"exactly one PROGRAM_MAX", 0, 7, true, {{0xC9, 0, 1, 2, 3, 4, 5, 6}}},
        {"without PROGRAM_MAX", 0, 9, false, {{0xD0, 6, 0, 1, 2, 3, 4, 5}, {0xD0, 3, 6, 7, 8}}},
        // AG 4: PROGRAM_MAX after three reserved bytes, PROGRAM data from
        // byte 4, the last element padded with zero bytes.
        {"AG 4", 0x04, 6, true,
         {{0xC9, 0, 0, 0, 0, 1, 2, 3}, {0xD0, 1, 0, 0, 4, 5, 0, 0}}},
        // AG 2, Motorola: the SET_MTA address big-endian.
        {"AG 2", 0x03, 3, true, {{0xD0, 2, 0, 1, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(8, c.commModeBasic);
        // Once the core has the command marked as unsupported, the programmer has to send
        // everything with PROGRAM.
        if (!c.programMaxKnown)
            h.core->markCommandUnsupported(0xC9);
        h.transport->slave = flashSlave(255);
        Outcome outcome;
        // The size is in bytes even where AG is 2 or 4. The four bytes of the address all differ,
        // so a wrong byte order shows in the SET_MTA frame.
        h.core->addRequest(std::make_unique<ProgramRequest>(
            *h.core, XcpAddressRange{0x12345678, std::uint32_t(c.size), 0}, counting(c.size),
            outcome, false, 0, 0));
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.completion(), 0u);
        ASSERT_FALSE(h.transport->sent.empty());
        // Bit 0 of COMM_MODE_BASIC selects Motorola byte order.
        const Bytes setMta = (c.commModeBasic & 1) != 0
                                 ? Bytes{0xF6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}
                                 : Bytes{0xF6, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
        EXPECT_EQ(h.transport->sent.front(), setMta);
        const std::vector<Bytes> rest(h.transport->sent.begin() + 1, h.transport->sent.end());
        EXPECT_EQ(rest, c.commands);
    }
}

TEST(XcpProgrammer, FailuresEndTheWrite)
{
    struct Case
    {
        const char* what;
        std::uint8_t failingCommand;
        std::uint8_t errorCode;
        std::uint32_t state;
        EcuError failure;
        std::size_t sent;
        bool unlock;
    };
    // 20 bytes would take SET_MTA and three data commands. A sent count of 2 means that nothing
    // follows the first refused data command, and 1 that a refused SET_MTA stops the write before
    // any data.
    const Case cases[] = {
        {"busy: soft", 0xC9, 0x10, XcpProgrammer::kFailedSoft, 28, 2, false},
        {"sequence: soft", 0xC9, 0x29, XcpProgrammer::kFailedSoft, 42, 2, false},
        {"generic: hard", 0xC9, 0x31, XcpProgrammer::kFailedHard, 45, 2, false},
        {"locked: unlock of PGM queued", 0xC9, 0x25, XcpProgrammer::kFailedHard, 9, 2, true},
        {"refused SET_MTA sends no data", 0xF6, 0x22, XcpProgrammer::kFailedHard, 36, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.transport->slave = [&c](const Bytes& p) {
            return p[0] == c.failingCommand ? error(c.errorCode) : reply({0xFF});
        };
        std::vector<std::uint8_t> unlocks;
        // Records which resources are to be unlocked and returns no request, so no unlock traffic
        // disturbs the frame count. 0x10 is the PGM bit.
        h.core->setUnlockFactory([&unlocks](XcpMasterCore&, std::uint8_t resources) {
            unlocks.push_back(resources);
            return std::unique_ptr<XcpRequest>();
        });
        Outcome outcome;
        h.core->addRequest(std::make_unique<ProgramRequest>(
            *h.core, XcpAddressRange{0x100, 20, 0}, counting(20), outcome, false, 0, 0));
        ASSERT_TRUE(h.run());
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(h.completion(), c.failure);
        EXPECT_EQ(h.transport->sent.size(), c.sent);
        EXPECT_EQ(unlocks, c.unlock ? std::vector<std::uint8_t>{0x10} : std::vector<std::uint8_t>{});
        // The MTA must be free after each failure, including the one where SET_MTA itself was
        // refused.
        EXPECT_EQ(h.core->mtaOwner(), nullptr);
    }
}

TEST(XcpProgrammer, StartRules)
{
    Harness h;
    // Sends nothing; it exists only so that the programmer has an owner for the MTA.
    struct Idle : XcpRequest
    {
        using XcpRequest::XcpRequest;
        bool issue() override { return false; }
        void onSlotDone(XcpCommandSlot&) override {}
    };
    Idle owner(*h.core, 1);
    Idle other(*h.core, 2);
    XcpProgrammer programmer;

    // The range says 4 bytes and the data has 3. The mismatch throws and leaves the programmer
    // startable, as the later start on the same object shows.
    EXPECT_THROW(programmer.start({0, 4, 0}, Bytes(3), owner), korr::InternalException);

    // Another request holds the MTA: try later; the data stays with the
    // caller.
    ASSERT_TRUE(other.lockMta());
    Bytes data(4, 1);
    // std::move is only a cast: the buffer changes hands when start() accepts it, so after a
    // refusal it still has its 4 bytes.
    EXPECT_FALSE(programmer.start({0, 4, 0}, std::move(data), owner));
    EXPECT_EQ(data.size(), 4u);
    other.unlockMta();

    ASSERT_TRUE(programmer.start({0, 4, 0}, std::move(data), owner));
    EXPECT_TRUE(programmer.holdsMta());
    EXPECT_EQ(programmer.outstanding(), 1u);
    // The sizes match this time; it throws because the first write is still running.
    EXPECT_THROW(programmer.start({0, 4, 0}, Bytes(4), owner), korr::InternalException);

    // A MAX_CTO_PGM without room for data fails at once with 45.
    XcpProgrammer narrow;
    narrow.setPgmParameters(false, 2, 1, 0);
    // true means the start was accepted, not that it worked, so the caller must look at the state.
    // The first programmer still holds the MTA for the other request, which shows that the size is
    // checked without waiting for it.
    ASSERT_TRUE(narrow.start({0, 4, 0}, Bytes(4), other));
    EXPECT_EQ(narrow.state(), XcpProgrammer::kFailedHard);
    EXPECT_EQ(narrow.failure(), XcpProgrammer::kUnusableLink);
    EXPECT_FALSE(narrow.holdsMta());
}

TEST(XcpProgrammer, CommandSizes)
{
    // PROGRAM spends two bytes on command and count, 8 - 2 = 6; PROGRAM_MAX spends one, 8 - 1 = 7.
    EXPECT_EQ(XcpProgrammer::programBytes(8, 1), 6u);
    EXPECT_EQ(XcpProgrammer::programMaxBytes(8, 1), 7u);
    EXPECT_EQ(XcpProgrammer::programBytes(248, 1), 246u);
    EXPECT_EQ(XcpProgrammer::programMaxBytes(248, 1), 247u);
    // AG 4: data from byte 4; odd MAX_CTO values never overflow the packet.
    EXPECT_EQ(XcpProgrammer::programBytes(10, 4), 4u);
    EXPECT_EQ(XcpProgrammer::programMaxBytes(10, 4), 4u);
    // With AG 2 the data starts at byte 2, and the 7 bytes left are rounded down to 6, three whole
    // elements.
    EXPECT_EQ(XcpProgrammer::programBytes(9, 2), 6u);
    EXPECT_EQ(XcpProgrammer::programMaxBytes(9, 2), 6u);
    // Zero means no room for data; start() turns that into kUnusableLink.
    EXPECT_EQ(XcpProgrammer::programBytes(2, 1), 0u);
}
