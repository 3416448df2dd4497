/*
 * Runs the XCP master core against a fake transport, a fake clock and an event log, so time-outs,
 * pacing and link loss play out in fake time. Scripted requests put command packets into the
 * core's slots and record the status and reply that come back, while a test queues slave answers,
 * steps the core and compares what was sent, what the owner was told and which events were posted.
 * The core owns a request once it is added, so the references the tests keep are good only until
 * it is finalised. Further fixtures put fake idle work on a connected link and model a slave that
 * answers nothing.
 */
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/tests/XcpCoreHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vellora::EcuError;
using vellora::XcpCommandSlot;
using vellora::XcpLinkState;
using vellora::XcpMasterCore;
using vellora::XcpRequest;
using vellora::xcptest::Bytes;
using vellora::xcptest::CoreHarness;
namespace xcpevent = vellora::xcpevent;

// A request that queues the commands it is given, one `issue` at a time
// (all of them when `burst` is set), and records what comes back.
class ScriptedRequest : public XcpRequest
{
public:
    ScriptedRequest(XcpMasterCore& core, vellora::XcpTransactionId id, std::vector<Bytes> commands)
        : XcpRequest(core, id), commands_(std::move(commands))
    {}

    // Returns false only when no slot is free. `next_` moves on only after a slot was obtained, so
    // a refused command stays at the front of the script for the next call. With the script used
    // up it queues nothing and still returns true.
    bool issue() override
    {
        // Counted before the script is looked at, so a request with no commands still shows how
        // often the core asked it.
        ++issues;
        while (next_ < commands_.size()) {
            // Passing `this` makes the request the slot's owner, which is how the outcome finds
            // its way back to onSlotDone.
            XcpCommandSlot* slot = core().allocateSlot(this);
            if (!slot)
                return false;
            slot->packet = commands_[next_++];
            slot->gap = gap;
            slot->expectsNoReply = noReply;
            // Zero leaves the time-out that the core gave the slot when it was allocated.
            if (timeoutMs)
                slot->timeoutMs = timeoutMs;
            if (!burst)
                break;
        }
        return true;
    }

    // Adds one entry to `statuses` and `replies` per completion, so a slot that is sent three
    // times leaves three entries.
    void onSlotDone(XcpCommandSlot& slot) override
    {
        statuses.push_back(slot.status);
        // The reply is copied out because the slot goes back to the core afterwards and may carry
        // another command.
        replies.push_back(slot.reply.toVector());
        // Runs after the recording and before the finish check, so a callback can ask for a resend
        // on the slot or extend `commands_`.
        if (onDone)
            onDone(slot);
        // With `finishAfter` at 0 the request keeps running even when its script is empty; it then
        // ends only through setCompletion or a cancel from the test.
        if (finishAfter && statuses.size() >= finishAfter)
            setCompletion(0);
    }

    void takeCompletion(vellora::XcpCompletion& out) override
    {
        // A function that does nothing but is not empty, so that a test can see in the Completion
        // event that it was handed over.
        out = [](EcuError) {};
    }

    // Public because a test appends a retry while the request runs; `next_` is an index, so it
    // stays valid when the vector grows.
    std::vector<Bytes> commands_;
    std::size_t next_ = 0;
    bool burst = false;
    bool noReply = false;
    std::uint8_t gap = 0;
    std::uint32_t timeoutMs = 0;
    std::size_t finishAfter = 0;
    int issues = 0;
    std::vector<EcuError> statuses;
    std::vector<Bytes> replies;
    std::function<void(XcpCommandSlot&)> onDone;
};

struct MasterCoreTest : ::testing::Test
{
    // The reference points at the heap object, so moving the pointer into the core does not
    // disturb it. It dangles once the core has finalised the request.
    ScriptedRequest& add(vellora::XcpTransactionId id, std::vector<Bytes> commands)
    {
        auto owned = std::make_unique<ScriptedRequest>(*h.core, id, std::move(commands));
        ScriptedRequest& r = *owned;
        h.core->addRequest(std::move(owned));
        return r;
    }

    CoreHarness h;
};

// The first step delivers the reply and frees the slot; the one after it finalises the request and
// posts the Completion. What `r` recorded has to be read between the two, because the request is
// gone after the second.
TEST_F(MasterCoreTest, ReplyCompletesTheCommandAndTheRequestFinishes)
{
    auto& r = add(7, {{0xFD}});
    r.finishAfter = 1;
    h.transport->reply({0xFF, 0x01, 0x02});
    h.steps();
    EXPECT_EQ(h.transport->sent, (std::vector<Bytes>{{0xFD}}));
    ASSERT_EQ(r.statuses.size(), 1u);
    EXPECT_EQ(r.statuses[0], 0u);
    EXPECT_EQ(r.replies[0], (Bytes{0xFF, 0x01, 0x02}));
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
    h.steps();
    EXPECT_EQ(h.core->requestCount(), 0u);
    const auto done = h.events.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, 7u);
    EXPECT_EQ(done[0].code, 0u);
    EXPECT_TRUE(done[0].function);
}

// The first request still has a command left and stays in front while it waits, so the second is
// not even asked. Only the completion of the first lets the second move up.
TEST_F(MasterCoreTest, OnlyTheFirstRunningRequestIsServed)
{
    auto& first = add(1, {{0xFD}, {0xFD}});
    auto& second = add(2, {{0xFC}});
    h.steps();
    EXPECT_EQ(first.issues, 1);
    EXPECT_EQ(second.issues, 0);
    first.setCompletion(0);
    h.steps();
    EXPECT_EQ(second.issues, 1);
}

// Being first in the list is not enough for an exclusive request: it is held back as long as a
// command of another request awaits its reply. The other request has no `finishAfter` and is still
// running at the end, so it is the awaited slot that counts, not the request.
TEST_F(MasterCoreTest, ExclusiveRequestWaitsForAnotherRequestsReply)
{
    auto& other = add(1, {{0xFD}});
    h.steps(); // GET_STATUS of the other request now awaits its reply
    ASSERT_EQ(h.core->awaitingCount(), 1u);
    auto owned = std::make_unique<ScriptedRequest>(*h.core, 2, std::vector<Bytes>{{0xFC}});
    auto& exclusive = *owned;
    // Set before the request is handed over, so that no step can serve it as an ordinary one.
    exclusive.setExclusive(true);
    h.core->addRequestFirst(std::move(owned));
    h.steps();
    EXPECT_EQ(exclusive.issues, 0);
    h.transport->reply({0xFF});
    h.steps(); // the reply arrives
    EXPECT_EQ(other.statuses.size(), 1u);
    h.steps();
    EXPECT_EQ(exclusive.issues, 1);
}

TEST_F(MasterCoreTest, ErrorReplyPostsTheMappedCode)
{
    // `status` is the mapped code that the owner and the Failure event get, `errorCode` the byte
    // kept in the slot. 0x31 and 0x99 share status 45, yet the slot still tells them apart.
    const struct
    {
        Bytes reply;
        EcuError status;
        std::uint8_t errorCode;
    } cases[] = {
        {{0xFE, 0x25}, 9, 0x25},
        {{0xFE, 0x31}, 45, 0x31},
        {{0xFE, 0x99}, 45, 0x99},
        // An ERR without its code byte is ERR_GENERIC, not a crash.
        {{0xFE}, 45, 0x31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.errorCode));
        // A fresh core per case keeps the slots and the event log apart, so exactly one Failure is
        // expected each time.
        CoreHarness hh;
        auto owned = std::make_unique<ScriptedRequest>(*hh.core, 5, std::vector<Bytes>{{0xF5, 4}});
        auto& r = *owned;
        std::uint8_t seenCode = 0;
        // The error code is read inside the callback because the slot is released once the owner
        // has been told.
        r.onDone = [&](XcpCommandSlot& slot) { seenCode = std::uint8_t(slot.errorCode); };
        hh.core->addRequest(std::move(owned));
        hh.transport->reply(c.reply);
        hh.steps();
        ASSERT_EQ(r.statuses.size(), 1u);
        EXPECT_EQ(r.statuses[0], c.status);
        EXPECT_EQ(seenCode, c.errorCode);
        const auto failures = hh.events.all<xcpevent::Failure>();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].id, 5u);
        EXPECT_EQ(failures[0].code, c.status);
    }
}

TEST_F(MasterCoreTest, SlaveShapedJunkNeverRaises)
{
    auto& r = add(1, {{0xFD}});
    // The command has to be awaiting before the junk arrives; otherwise the test could not show
    // that junk leaves a waiting command alone.
    h.steps(); // sent, awaiting
    // Empty packets, events without a code, service requests and unknown
    // identifiers are dropped; the command keeps waiting.
    for (const Bytes& junk : std::vector<Bytes>{{}, {0xFD}, {0xFD, 0x01}, {0xFC, 0x00}, {0x12}})
        h.transport->reply(junk);
    EXPECT_NO_THROW(h.steps(5));
    EXPECT_TRUE(r.statuses.empty());
    EXPECT_EQ(h.core->awaitingCount(), 1u);
    // A proper reply after the junk still completes the same command, so dropping packets did not
    // disturb the wait.
    h.transport->reply({0xFF});
    h.steps();
    // Replies to nothing are dropped too.
    h.transport->reply({0xFF, 1});
    h.transport->reply({0xFE});
    // Nothing is awaited any more, so neither the positive reply nor the error may reach the
    // owner: the count stays at the one completion from before.
    EXPECT_NO_THROW(h.steps(3));
    EXPECT_EQ(r.statuses.size(), 1u);
}

// One time-out ends both slots of the request with different codes: the awaited command gets
// kTimedOut, the one not yet sent kFailedPending. Only the time-out itself is posted as a Failure,
// so there is one event for two statuses.
TEST_F(MasterCoreTest, TimeoutFailsEverythingAndSendsSynch)
{
    auto& r = add(3, {{0xF5, 1}});
    r.timeoutMs = 50;
    // Holds the fake clock still while the core idles, so that the 50 ms cannot run out before the
    // second command is queued.
    h.transport->advanceOnIdle = false;
    h.steps(); // sent
    // Another command waits to be sent behind it.
    XcpCommandSlot* queued = h.core->allocateSlot(&r);
    // Queued by the test itself and not through issue(), with `r` as its owner, so its failure is
    // recorded in the same list.
    queued->packet = Bytes{0xFD};
    h.transport->advanceOnIdle = true;
    // The limit of 20 rounds turns a time-out that does not come into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 20 && r.statuses.empty(); ++i)
        h.steps();
    ASSERT_EQ(r.statuses.size(), 2u);
    EXPECT_EQ(r.statuses[0], XcpMasterCore::kTimedOut);
    EXPECT_EQ(r.statuses[1], XcpMasterCore::kFailedPending);
    const auto failures = h.events.all<xcpevent::Failure>();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].id, 3u);
    EXPECT_EQ(failures[0].code, 0x4002000u);
    // The SYNCH goes out next; its ERR_CMD_SYNCH answer completes it.
    h.transport->reply({0xFE, 0x00});
    h.steps();
    EXPECT_EQ(h.transport->sent.back(), Bytes{0xFC});
    EXPECT_EQ(h.core->awaitingCount(), 0u);
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
    EXPECT_EQ(h.transport->flushes, 1);
}

// Five answers cause only two changes of the flag: the second ERR and the later positive replies
// post no event of their own. The first `false` comes from setting the link to Connected.
TEST_F(MasterCoreTest, DegradedFlagIsReportedOnceEachWay)
{
    h.core->setLinkState(XcpLinkState::Connected);
    auto& r = add(1, {{0xFD}, {0xFD}, {0xFD}, {0xFD}, {0xFD}});
    const std::vector<Bytes> answers = {{0xFE, 0x10}, {0xFE, 0x10}, {0xFF}, {0xFF}, {0xFF}};
    // One answer per round: a reply ends the awaited command, and the next of the five can then go
    // out to meet the next answer.
    for (const Bytes& a : answers) {
        h.transport->reply(a);
        h.steps();
    }
    EXPECT_EQ(r.statuses.size(), 5u);
    std::vector<bool> flags;
    for (const auto& s : h.events.all<xcpevent::ConnectionState>())
        flags.push_back(s.degraded);
    // Connected (not degraded), degraded after the first ERR, back after
    // the level returned to 0.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
}

// The same packet, FE 00, is met twice. While GET_STATUS waits it completes nothing, but the
// transport is flushed and the core sleeps 10 ms. When the SYNCH waits it counts as success, so
// both commands end with status 0.
TEST_F(MasterCoreTest, SynchErrorCompletesOnlyASynch)
{
    auto& r = add(1, {{0xFD}, {0xFC}});
    h.steps();
    h.transport->reply({0xFE, 0x00});
    h.steps();
    EXPECT_TRUE(r.statuses.empty()); // dropped: GET_STATUS still waits
    EXPECT_EQ(h.transport->flushes, 1);
    EXPECT_EQ(h.clock.sleeps, (std::vector<std::uint32_t>{10}));
    h.transport->reply({0xFF});
    h.steps();
    h.transport->reply({0xFE, 0x00});
    h.steps(2);
    EXPECT_EQ(r.statuses, (std::vector<EcuError>{0, 0}));
    // ERR_CMD_SYNCH leaves the error level as it was.
    EXPECT_EQ(h.core->errorLevel(), 0u);
}

// The command has 100 ms. 90 ms pass, the pending event arrives and another 90 ms pass: 180 ms
// since the send, but only 90 ms since the event, so the wait goes on.
TEST_F(MasterCoreTest, CommandPendingRestartsTheTimeout)
{
    // Only the explicit advanceMs calls may move the clock here, or the 90 ms margins would not be
    // exact.
    h.transport->advanceOnIdle = false;
    auto& r = add(1, {{0xF5, 1}});
    r.timeoutMs = 100;
    h.steps();
    h.clock.advanceMs(90);
    h.transport->reply({0xFD, 0x05});
    h.steps();
    h.clock.advanceMs(90);
    h.core->step(); // 90 ms after EV_CMD_PENDING: still waiting
    EXPECT_TRUE(r.statuses.empty());
    h.transport->reply({0xFF, 0xAA});
    h.steps();
    EXPECT_EQ(r.statuses, (std::vector<EcuError>{0}));
}

// The owner gets the transport's own status unchanged, and the slot is freed without ever waiting
// for a reply.
TEST_F(MasterCoreTest, SendFailureCompletesTheSlotAtOnce)
{
    auto& r = add(1, {{0xFD}});
    h.transport->sendStatus = 0x2000018;
    h.steps();
    EXPECT_EQ(r.statuses, (std::vector<EcuError>{0x2000018}));
    EXPECT_EQ(h.core->awaitingCount(), 0u);
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
    // Long past any time-out used here: a slot that had wrongly been left waiting would now post a
    // Failure.
    h.clock.advanceMs(5000);
    h.steps();
    EXPECT_TRUE(h.events.all<xcpevent::Failure>().empty());
}

// Commands without a reply give their slots back after sending, and onSlotDone is not called for
// them, so a request cannot count them through `statuses`.
TEST_F(MasterCoreTest, NoReplyCommandsAreReleasedAndPacedByTheirGap)
{
    auto& r = add(1, {{0xF0, 1, 2}, {0xF0, 1, 3}, {0xF0, 1, 4}});
    r.burst = true;
    r.noReply = true;
    r.gap = 30; // counts as 20
    h.steps();
    EXPECT_EQ(h.transport->sent.size(), 3u);
    EXPECT_TRUE(r.statuses.empty()); // the owner is not told
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
    // Three sends have two pauses between them, hence at least two waits. The gap of 30 is cut to
    // 20, which is recorded as 2000, so 100 per unit.
    ASSERT_GE(h.clock.gapWaits.size(), 2u);
    EXPECT_EQ(h.clock.gapWaits[0], 2000u);
    EXPECT_EQ(h.transport->frameKinds.front(), 0);
}

TEST_F(MasterCoreTest, ResendFlagSendsTheSameSlotAgain)
{
    auto& r = add(1, {{0xF5, 2}});
    int sends = 0;
    // `sends` grows only on a failure, because the status is tested first. First error: 1, below
    // 3, resend. Second error: 2, resend. The third answer has status 0 and leaves the flag alone,
    // which gives three packets from a script of one command.
    r.onDone = [&](XcpCommandSlot& slot) {
        if (slot.status != 0 && ++sends < 3)
            slot.resend = true;
    };
    h.transport->reply({0xFE, 0x10});
    h.steps();
    h.transport->reply({0xFE, 0x10});
    h.steps();
    h.transport->reply({0xFF, 1, 2});
    h.steps();
    EXPECT_EQ(h.transport->sent.size(), 3u);
    EXPECT_EQ(r.statuses, (std::vector<EcuError>{28, 28, 0}));
}

// The slot outlives its owner: the command is still awaited when the request is destroyed. The
// late reply must free the slot without calling into the dead request. `r` may not be used after
// the step that follows the cancel.
TEST_F(MasterCoreTest, DestroyedRequestsSlotsCompleteUntold)
{
    auto& r = add(1, {{0xFD}});
    h.steps();
    r.cancel();
    h.steps(); // finalised and destroyed while GET_STATUS awaits
    EXPECT_EQ(h.core->requestCount(), 0u);
    h.transport->reply({0xFF});
    EXPECT_NO_THROW(h.steps());
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
    const auto done = h.events.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].code, XcpRequest::kCancelled);
}

// A slot counts as waiting to be sent from its allocation on, before any packet is put into it.
// When none is left allocateSlot returns null and changes nothing, and cancelling the owner brings
// all of them back.
TEST_F(MasterCoreTest, SlotsRunOutWithoutLoss)
{
    auto& r = add(1, {});
    std::vector<XcpCommandSlot*> slots;
    while (XcpCommandSlot* s = h.core->allocateSlot(&r))
        slots.push_back(s);
    EXPECT_EQ(slots.size(), XcpMasterCore::kSlotCount);
    EXPECT_EQ(h.core->allocateSlot(&r), nullptr);
    EXPECT_EQ(h.core->toSendCount(), XcpMasterCore::kSlotCount);
    r.cancel();
    h.steps();
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
}

// For 0xC0 the second byte is part of the key: C0 01 becomes 0xC001, so refusing it with ERR 0x20
// leaves 0xC000 supported. 0xF3 is looked up by its single byte.
TEST_F(MasterCoreTest, UnknownCommandIsMarkedUnsupported)
{
    add(1, {{0xC0, 0x01}, {0xF3}});
    h.transport->reply({0xFE, 0x20});
    h.steps();
    h.transport->reply({0xFF});
    h.steps();
    EXPECT_FALSE(h.core->isCommandSupported(0xC001));
    EXPECT_TRUE(h.core->isCommandSupported(0xF3));
    EXPECT_TRUE(h.core->isCommandSupported(0xC000));
}

// The MTA lock is counted per request: the owner may lock again, and the MTA is free only after as
// many unlocks. Others are refused meanwhile, by a false return and not by an exception.
TEST_F(MasterCoreTest, MtaLock)
{
    auto& a = add(1, {});
    auto& b = add(2, {});
    EXPECT_TRUE(a.lockMta());
    EXPECT_TRUE(a.lockMta());
    EXPECT_FALSE(b.lockMta());
    a.unlockMta();
    // One of the two locks of `a` is still open, so `b` is refused as before.
    EXPECT_FALSE(b.lockMta());
    a.unlockMta();
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
    EXPECT_TRUE(b.lockMta());
    try {
        // `b` owns the MTA now and `a` has no lock left, so one more unlock from `a` is a counting
        // error in the request itself.
        a.unlockMta();
        FAIL();
    } catch (const korr::InternalException& e) {
        EXPECT_STREQ(e.what(), "MTA unlocked more times than it was locked");
    }
    try {
        // Going to the core directly gets past the request's own count; the core then checks the
        // owner, finds `b` and throws a different exception.
        h.core->releaseMta(a);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Unlock MTA: Invalid request");
    }
    vellora::XcpMtaHolder holder;
    // `b` has to let go first, or the holder could not take the lock for `a`.
    b.unlockMta();
    EXPECT_TRUE(vellora::XcpLockMTA(holder, a));
    vellora::XcpMtaHolder other;
    EXPECT_FALSE(vellora::XcpLockMTA(other, b));
    // A refused holder stays empty, so it has nothing to give back.
    EXPECT_EQ(other.request, nullptr);
    try {
        // A holder carries one lock at most: using it twice throws, even for the request it
        // already holds, although lockMta on the request itself may be nested.
        vellora::XcpLockMTA(holder, a);
        FAIL();
    } catch (const korr::InternalException& e) {
        EXPECT_STREQ(e.what(), "XcpLockMTA: already locked");
    }
    holder.release();
    // One release is enough, so the refused second call did not raise the count of `a`.
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
    // A request destroyed while holding the MTA gives it back.
    EXPECT_TRUE(b.lockMta());
    b.cancel();
    h.steps();
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

// The refusal leaves the request running. runUntilDone further down relies on 1 not being a
// completion code when it returns 1 for a request that has not finished.
TEST_F(MasterCoreTest, CompletionCodeOneIsRefused)
{
    auto& r = add(1, {});
    EXPECT_THROW(r.setCompletion(1), korr::InternalException);
    EXPECT_TRUE(r.running());
}

TEST_F(MasterCoreTest, ConnectionParametersGiveTheFrameKind)
{
    // Bits 1 and 2 of COMM_MODE_BASIC raise the kind by one per step and bit 0 adds 3: 0x02 gives
    // 14 and 0x03 gives 17. With both bits 1 and 2 set the result is 11, whatever bit 0 says.
    const struct
    {
        std::uint8_t commModeBasic;
        std::uint16_t kind;
    } cases[] = {{0x00, 13}, {0x02, 14}, {0x04, 15}, {0x06, 11},
                 {0x01, 16}, {0x03, 17}, {0x05, 18}, {0x07, 11}};
    for (const auto& c : cases) {
        vellora::XcpConnectionParameters p;
        p.commModeBasic = c.commModeBasic;
        h.core->applyConnectionParameters(p);
        EXPECT_EQ(h.transport->frameKinds.back(), c.kind) << int(c.commModeBasic);
    }
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    // Relies on the order of the table: its last entry, 0x07, has bit 0 set, so the first byte is
    // the most significant.
    EXPECT_EQ(h.core->ecuValue32(bytes), 0x12345678u); // last: Motorola
    vellora::XcpConnectionParameters intel;
    // Bit 6 offers slave block mode, and the clear bit 0 reverses the byte order of the same four
    // bytes.
    intel.commModeBasic = 0x40;
    h.core->applyConnectionParameters(intel);
    EXPECT_EQ(h.core->ecuValue32(bytes), 0x78563412u);
    EXPECT_TRUE(h.core->slaveBlockModeUsable());
    // The slave's offer alone is not enough; the transport has to support block mode as well.
    h.transport->blockMode = false;
    EXPECT_FALSE(h.core->slaveBlockModeUsable());
}

// The offset is added before the segment is looked up, and a match replaces both address and
// extension. 0x80000F00 + 0x100 = 0x80001000 is the first byte of the segment and maps to
// 0xA0001000, extension 2. 0x80001EFF lands on the last byte, 0x80001FFF. 0x80001F00 lands on
// 0x80002000, one past the end, so it gets the offset only and keeps its extension.
TEST_F(MasterCoreTest, AddressTranslation)
{
    auto settings = std::make_unique<vellora::XcpSettings>();
    settings->addressOffset = 0x100;
    settings->segmentMappings.push_back({2, 0x80001000, 0xA0001000, 0x1000});
    h.core->setSettings(std::move(settings));
    const struct
    {
        vellora::XcpAddressRange in, out;
    } cases[] = {
        {{0x80000F00, 4, 0}, {0xA0001000, 4, 2}},
        {{0x80001EFF, 1, 0}, {0xA0001FFF, 1, 2}},
        {{0x80001F00, 4, 1}, {0x80002000, 4, 1}},
        {{0x1000, 8, 0}, {0x1100, 8, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.core->translateAddress(c.in), c.out) << std::hex << c.in.address;
}

// A quiet request, a locked MTA and an exclusive request each hold the monitor back. Every
// condition is lifted before the next is set, so each is shown to work alone. The last step shows
// that a request which is merely running, with nothing queued, does not block idle work.
TEST_F(MasterCoreTest, IdleWorkRunsOnlyWhenConnectedAndFree)
{
    auto monitor = std::make_unique<ScriptedRequest>(*h.core, 0, std::vector<Bytes>{});
    auto& m = *monitor;
    h.core->setStatusMonitor(std::move(monitor));
    h.steps();
    EXPECT_EQ(m.issues, 0);
    h.core->setLinkState(XcpLinkState::Connected);
    h.steps();
    EXPECT_EQ(m.issues, 1);
    auto& quiet = add(1, {});
    quiet.setQuiet(true);
    h.steps();
    EXPECT_EQ(m.issues, 1);
    quiet.setQuiet(false);
    EXPECT_TRUE(quiet.lockMta());
    h.steps();
    EXPECT_EQ(m.issues, 1);
    quiet.unlockMta();
    quiet.setExclusive(true);
    h.steps();
    EXPECT_EQ(m.issues, 1);
    quiet.setExclusive(false);
    h.steps();
    EXPECT_EQ(m.issues, 2);
}

// The monitor owns none of these slots; it is shown the outcome of other requests' commands, and
// before their owner is.
TEST_F(MasterCoreTest, StatusMonitorSeesEverySlotFirst)
{
    auto monitor = std::make_unique<ScriptedRequest>(*h.core, 0, std::vector<Bytes>{});
    auto& m = *monitor;
    h.core->setStatusMonitor(std::move(monitor));
    auto& r = add(1, {{0xFD}});
    std::vector<std::string> order;
    m.onDone = [&](XcpCommandSlot&) { order.push_back("monitor"); };
    r.onDone = [&](XcpCommandSlot&) { order.push_back("owner"); };
    h.transport->reply({0xFF});
    h.steps();
    EXPECT_EQ(order, (std::vector<std::string>{"monitor", "owner"}));
}

// Nothing was sent and 0x01 is no reply identifier, yet the packet reaches the request through
// onSlotDone: an exclusive request takes the raw traffic itself.
TEST_F(MasterCoreTest, ExclusiveRequestGetsPacketsDirectly)
{
    auto& r = add(1, {});
    r.setExclusive(true);
    h.transport->reply({0x01, 0x02});
    h.steps();
    EXPECT_TRUE(h.transport->lastDirect);
    EXPECT_EQ(r.replies, (std::vector<Bytes>{{0x01, 0x02}}));
}

// A failed open costs a sleep of 100 ms and the request is not asked. After a successful open the
// transport is flushed before commands go out, so that leftovers are not taken for replies.
TEST_F(MasterCoreTest, OpensTheTransportFirst)
{
    h.transport->setOpen(false);
    h.transport->openStatus = 3;
    auto& r = add(1, {{0xFD}});
    h.steps();
    EXPECT_EQ(h.clock.sleeps, (std::vector<std::uint32_t>{100}));
    EXPECT_EQ(r.issues, 0);
    h.transport->openStatus = 0;
    h.steps();
    EXPECT_EQ(h.transport->flushes, 1);
    h.steps();
    EXPECT_EQ(r.issues, 1);
}

TEST_F(MasterCoreTest, DisconnectExchange)
{
    struct Case
    {
        const char* name;
        std::vector<Bytes> replies;
        // Zero means the number of sends is not compared; the silent case is checked by the fake
        // time it takes instead.
        std::size_t sends;
        std::size_t failures;
    };
    const Case cases[] = {
        {"answered", {{0xFF}}, 1, 0},
        {"refused", {{0xFE, 0x22}}, 1, 1},
        {"busy, then answered", {{0xFE, 0x10}, {0xFE, 0x10}, {0xFF}}, 3, 0},
        {"silent", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreHarness hh;
        // The answers must be queued beforehand: shutdown runs the whole exchange before it
        // returns, without any step from the test.
        for (const Bytes& b : c.replies)
            hh.transport->reply(b);
        hh.core->setLinkState(XcpLinkState::Connected);
        const std::uint64_t start = hh.clock.us;
        hh.core->shutdown();
        EXPECT_EQ(hh.transport->closes, 1);
        // Only a refusal is posted as a Failure. A busy answer leads to another send, and silence
        // is simply given up on; the transport is closed in all four cases.
        EXPECT_EQ(hh.events.all<xcpevent::Failure>().size(), c.failures);
        if (c.sends)
            EXPECT_EQ(hh.transport->sent.size(), c.sends);
        else
            EXPECT_LE(hh.clock.us - start, 220'000u); // about 200 ms of retries
        EXPECT_EQ(hh.core->linkState(), XcpLinkState::Disconnected);
        std::vector<XcpLinkState> states;
        for (const auto& s : hh.events.all<xcpevent::ConnectionState>())
            states.push_back(s.linkState);
        EXPECT_EQ(states,
                  (std::vector<XcpLinkState>{XcpLinkState::Connected, XcpLinkState::Disconnecting,
                                             XcpLinkState::Disconnected}));
    }
}

// A slave that keeps answering busy is given about 5 s, against about 200 ms for a silent one.
// Without a limit shutdown would not return, because the responder answers each new attempt with
// busy again.
TEST_F(MasterCoreTest, BusySlaveExtendsTheDisconnectUpToItsLimit)
{
    h.transport->responder = [](const Bytes&, vellora::xcptest::FakeTransport& t) {
        t.reply({0xFE, 0x10});
    };
    h.core->setLinkState(XcpLinkState::Connected);
    const std::uint64_t start = h.clock.us;
    h.core->shutdown();
    const std::uint64_t took = h.clock.us - start;
    EXPECT_GE(took, 4'900'000u);
    EXPECT_LE(took, 5'100'000u);
}

} // namespace

namespace {

using vellora::XcpAddressRange;

// Idle work that records when it is asked and may queue one command.
template <class Base>
class IdleWork : public Base
{
public:
    // Works on top of any request base class, so the monitor, the write queue and the listener
    // write into one shared log and their order can be compared. The log is held by reference and
    // has to exist whenever issue() runs.
    IdleWork(XcpMasterCore& core, std::vector<std::string>& log, std::string name)
        : Base(core, 0), log_(log), name_(std::move(name))
    {}
    bool issue() override
    {
        log_.push_back(name_);
        if (queue) {
            // `this->` is required: the base is a template parameter, and a plain `core()` would
            // not be looked up in it.
            XcpCommandSlot* slot = this->core().allocateSlot(this);
            slot->packet = Bytes{0xFD};
        }
        // True exactly when a command was queued, false when there was nothing to do.
        return queue;
    }
    // The tests look only at when idle work is asked, so the outcome of its commands is ignored.
    void onSlotDone(XcpCommandSlot&) override {}

    bool queue = false;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class FakeWriteQueue : public IdleWork<vellora::XcpWriteQueueBase>
{
public:
    using IdleWork::IdleWork;
    void add(vellora::XcpWrite write) override { writes.push_back(std::move(write)); }
    std::vector<vellora::XcpWrite> writes;
};

class FakeListener : public IdleWork<vellora::XcpDataListenerBase>
{
public:
    using IdleWork::IdleWork;
    // Keeps only the latest ranges, while setBasePeriod appends, so the sequence of periods stays
    // visible.
    void setRanges(std::vector<vellora::XcpPolledRange> r) override { ranges = std::move(r); }
    void setBasePeriod(double period) override { periods.push_back(period); }
    std::vector<vellora::XcpPolledRange> ranges;
    std::vector<double> periods;
};

// The core owns the three idle workers; the raw pointers are only borrowed so that the tests can
// set flags and read records.
struct IdleWorkTest : MasterCoreTest
{
    IdleWorkTest()
    {
        auto m = std::make_unique<IdleWork<XcpRequest>>(*h.core, order, "monitor");
        // Taken before the move, after which the local pointer is empty.
        monitor = m.get();
        h.core->setStatusMonitor(std::move(m));
        auto q = std::make_unique<FakeWriteQueue>(*h.core, order, "writes");
        writes = q.get();
        h.core->setWriteQueue(std::move(q));
        auto l = std::make_unique<FakeListener>(*h.core, order, "listener");
        listener = l.get();
        h.core->setDataListener(std::move(l));
        // Idle work is not served on a link that is down, so without this `order` would stay
        // empty.
        h.core->setLinkState(XcpLinkState::Connected);
    }

    std::vector<std::string> order;
    IdleWork<XcpRequest>* monitor = nullptr;
    FakeWriteQueue* writes = nullptr;
    FakeListener* listener = nullptr;
};

TEST_F(IdleWorkTest, InOrderWhileNothingIsQueued)
{
    // None of the three queues a command, so a single step gets through the whole chain.
    h.steps();
    EXPECT_EQ(order, (std::vector<std::string>{"monitor", "writes", "listener"}));
    order.clear();
    writes->queue = true; // the write queue's command keeps the listener out
    h.transport->advanceOnIdle = false;
    h.steps();
    EXPECT_EQ(order, (std::vector<std::string>{"monitor", "writes"}));
}

TEST_F(IdleWorkTest, CommandsReachTheirTargets)
{
    vellora::XcpWrite write;
    write.range = {0x1000, 2, 0};
    write.data = {1, 2};
    // The write is handed straight to the installed queue and can be checked without a step.
    h.core->apply(vellora::XcpCommand(std::move(write)));
    ASSERT_EQ(writes->writes.size(), 1u);
    EXPECT_EQ(writes->writes[0].data, (Bytes{1, 2}));

    h.core->apply(vellora::XcpCommand(vellora::xcpcommand::DataRanges{{{{0x2000, 4, 1}, 3}}}));
    EXPECT_EQ(listener->ranges, (std::vector<vellora::XcpPolledRange>{{{0x2000, 4, 1}, 3}}));

    h.core->apply(vellora::XcpCommand(vellora::xcpcommand::MeasurementRate{25.0}));
    EXPECT_EQ(h.core->measurementRate(), 25.0);
    // The 10.0 was there before the command was applied: the listener is given the core's current
    // rate as well as later changes.
    EXPECT_EQ(listener->periods, (std::vector<double>{10.0, 25.0}));

    // An empty settings block is ignored; a new one replaces the old.
    h.core->apply(vellora::XcpCommand(std::unique_ptr<vellora::XcpSettings>()));
    EXPECT_EQ(h.core->settings().commandTimeoutMs(), 500u);
    auto settings = std::make_unique<vellora::XcpSettings>();
    // A slot takes its time-out from the settings when it is allocated, so the new value shows in
    // the next slot.
    settings->timeouts[0] = 900;
    h.core->apply(vellora::XcpCommand(std::move(settings)));
    EXPECT_EQ(h.core->allocateSlot(nullptr)->timeoutMs, 900u);

    auto request = std::make_unique<ScriptedRequest>(*h.core, 44, std::vector<Bytes>{});
    ScriptedRequest& r = *request;
    h.core->apply(vellora::XcpCommand(std::unique_ptr<XcpRequest>(std::move(request))));
    EXPECT_EQ(h.core->requestCount(), 1u);
    h.core->apply(vellora::XcpCommand(vellora::xcpcommand::Cancel{44}));
    // The cancel finds the request by its id and sets the code at once. `r` is still valid because
    // no step has run since to finalise it.
    EXPECT_EQ(r.completion(), XcpRequest::kCancelled);
}

// The base fixture installs no write queue, so the write has nowhere to go and is reported instead
// of being dropped.
TEST_F(MasterCoreTest, WriteWithoutWriteQueueIsAnError)
{
    try {
        h.core->apply(vellora::XcpCommand(vellora::XcpWrite{}));
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Write queue not assigned");
    }
}

TEST_F(MasterCoreTest, BurstYieldsAfterTwoMilliseconds)
{
    // Twenty commands in one burst, so it is the time and not the script that ends the first step.
    auto& r = add(1, std::vector<Bytes>(20, Bytes{0xF0, 1, 0}));
    r.burst = true;
    r.noReply = true;
    // Counted from a full millisecond, four sends take 2800 µs, which reads as 2 ms and is not yet
    // over the limit; the fifth makes it 3500 µs, which reads as 3.
    h.transport->sendCostUs = 700;
    h.transport->advanceOnIdle = false;
    h.steps();
    // 700 µs a send on a millisecond clock: after the fifth send more than
    // 2 ms have passed.
    EXPECT_EQ(h.transport->sent.size(), 5u);
    h.steps(10);
    // The other fifteen go out in later steps: yielding splits the burst and loses nothing.
    EXPECT_EQ(h.transport->sent.size(), 20u);
}

// A reset has to get all slots back, so an owner that asks for a resend in that moment breaks the
// rule and gets an exception.
TEST_F(MasterCoreTest, OwnerThatKeepsAFailedSlotIsAnError)
{
    auto& r = add(1, {{0xFD}});
    r.onDone = [](XcpCommandSlot& slot) { slot.resend = true; };
    h.steps();
    EXPECT_THROW(h.core->resetLink(), korr::InternalException);
}

TEST_F(MasterCoreTest, ResetLinkFailsPendingCommandsAndClearsTheParameters)
{
    vellora::XcpConnectionParameters p;
    p.maxCto = 8;
    // Set to something other than the defaults first, or the comparison after the reset would
    // prove nothing.
    h.core->applyConnectionParameters(p);
    auto& r = add(1, {{0xFD}, {0xFC}});
    r.burst = true;
    h.transport->advanceOnIdle = false;
    h.steps();
    // The owner is told within this call, before any further step.
    h.core->resetLink();
    EXPECT_EQ(r.statuses, (std::vector<EcuError>{0x20, 0x20}));
    EXPECT_EQ(h.core->connectionParameters(), vellora::XcpConnectionParameters{});
    EXPECT_EQ(h.core->connectionParameters().reserved, -1);
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
}

// A dead slave: nothing ever answers. T1 is 80 ms (below the core's 100 ms
// receive wait, so that the fake receives run the clock just past each
// deadline); the link is connected with MAX_CTO 8, unless asked otherwise.
struct DeadSlave
{
    static constexpr std::uint32_t kT1 = 80;

    explicit DeadSlave(bool connected = true)
    {
        auto settings = std::make_unique<vellora::XcpSettings>();
        settings->timeouts[0] = kT1;
        // Has to come before the first command, because a slot keeps the time-out it was allocated
        // with.
        h.core->setSettings(std::move(settings));
        vellora::XcpConnectionParameters p;
        p.maxCto = 8;
        p.maxDto = 8;
        h.core->applyConnectionParameters(p);
        if (connected)
            h.core->setLinkState(XcpLinkState::Connected);
    }

    // Steps until the request of `id` completed (at most `limit` steps);
    // its completion code, or 1. `doneUs`: the fake time of the completion.
    EcuError runUntilDone(vellora::XcpTransactionId id, std::uint64_t* doneUs = nullptr,
                          int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            // The events are searched before each step, so a completion that is already logged
            // costs no fake time. The log keeps old events, which is why later requests in the
            // same harness get new ids. What the very last step posts is no longer looked at.
            for (std::size_t e = 0; e < h.events.events.size(); ++e) {
                const auto* c = h.events.events[e].get<xcpevent::Completion>();
                if (c && c->id == id) {
                    if (doneUs)
                        *doneUs = h.events.timesUs[e];
                    return c->code;
                }
            }
            h.steps();
        }
        // No request can complete with 1, since setCompletion refuses it, so this cannot be
        // mistaken for a real code.
        return 1;
    }

    // The position of the first event for which `match` holds, or -1.
    template <class T, class Match>
    int indexOf(Match match) const
    {
        // The index runs over events of all types, so comparing two indexes compares the order of
        // posting. A missing event gives -1, which sorts before any real one; where that could
        // hide a gap, the caller has to check for it.
        for (std::size_t i = 0; i < h.events.events.size(); ++i)
            if (const T* v = h.events.events[i].get<T>(); v && match(*v))
                return int(i);
        return -1;
    }

    std::size_t sentCount(std::uint8_t command) const
    {
        std::size_t n = 0;
        for (const Bytes& b : h.transport->sent)
            n += !b.empty() && b[0] == command;
        return n;
    }

    ScriptedRequest& add(vellora::XcpTransactionId id, std::vector<Bytes> commands)
    {
        auto owned = std::make_unique<ScriptedRequest>(*h.core, id, std::move(commands));
        ScriptedRequest& r = *owned;
        h.core->addRequest(std::move(owned));
        return r;
    }

    CoreHarness h;
};

// Each case on a fresh core.
struct DeadSlaveTest : ::testing::Test
{
    // Lets the tests name T1 without the struct, while each builds its own DeadSlave.
    static constexpr std::uint32_t kT1 = DeadSlave::kT1;
};

TEST_F(DeadSlaveTest, UnansweredSynchWaitsT1AndTakesTheLinkDown)
{
    DeadSlave t;
    CoreHarness& h = t.h;
    auto& r = t.add(4, {{0xF5, 1}});
    // The retry the request queues after the time-out goes behind the SYNCH.
    r.onDone = [&](XcpCommandSlot&) {
        // The callback runs again when the retry fails; the size check keeps it from adding a
        // third command.
        if (r.commands_.size() == 1)
            r.commands_.push_back({0xF5, 2});
    };
    std::uint64_t synchSentUs = 0;
    // Only notes when the SYNCH went out and sends nothing back, so the slave stays dead.
    h.transport->responder = [&](const Bytes& command, vellora::xcptest::FakeTransport&) {
        if (command == Bytes{0xFC})
            synchSentUs = h.clock.us;
    };
    // Stops right after the second Failure, so the clock still shows the moment of the SYNCH's
    // time-out when it is read below.
    for (int i = 0; i < 100 && h.events.all<xcpevent::Failure>().size() < 2; ++i)
        h.steps();
    const auto failures = h.events.all<xcpevent::Failure>();
    ASSERT_EQ(failures.size(), 2u);
    // The SYNCH is the core's own command and belongs to no request, hence id 0.
    EXPECT_EQ(failures[1].id, 0u);
    EXPECT_EQ(failures[1].code, XcpMasterCore::kTimedOut);
    // The SYNCH timed out at T1 (the fake receive waits until just past the
    // deadline), not at the 2000 ms default of a fresh slot.
    ASSERT_NE(synchSentUs, 0u);
    // Must lie above 80 and at most at 82 ms; the 2 ms leave room for the fake receive running
    // just past the deadline.
    const std::uint64_t synchWaitedMs = (h.clock.us - synchSentUs) / 1000;
    EXPECT_GT(synchWaitedMs, kT1);
    EXPECT_LE(synchWaitedMs, kT1 + 2);
    // The slave is gone: the command behind the SYNCH failed as timed out,
    // the link is down, and no further SYNCH goes out.
    EXPECT_EQ(r.statuses,
              (std::vector<EcuError>{XcpMasterCore::kTimedOut, XcpMasterCore::kTimedOut}));
    EXPECT_EQ(h.core->linkState(), XcpLinkState::Disconnected);
    EXPECT_GT(t.indexOf<xcpevent::ConnectionState>([](const xcpevent::ConnectionState& s) {
        return s.linkState == XcpLinkState::Disconnected;
    }),
              t.indexOf<xcpevent::Failure>([](const xcpevent::Failure& f) { return f.id == 0; }));
    h.steps(20);
    EXPECT_EQ(t.sentCount(0xFC), 1u);
    EXPECT_EQ(h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
}

// Every retry of a request against a dead slave costs one T1, the SYNCHs in
// between included, and the request ends with the time-out code.
TEST_F(DeadSlaveTest, RetriesEndWithTheTimeoutCodeWithinOneT1Each)
{
    struct Case
    {
        const char* name;
        // The first try counts too: four retries are five attempts, which allows at most 5 * 82 =
        // 410 ms. It is an upper bound, so a request that ends sooner because the link went down
        // passes as well.
        std::uint32_t attempts;
        // A factory, because a request is bound to its core and each case builds a new one.
        std::function<std::unique_ptr<XcpRequest>(XcpMasterCore&)> make;
    };
    const vellora::XcpAddressRange range{0x1000, 4, 0};
    const std::vector<Case> cases = {
        {"read without retries", 1,
         [&](XcpMasterCore& core) {
             return std::make_unique<vellora::XcpRequestRead>(core, 7, range, 0);
         }},
        {"read with one retry", 2,
         [&](XcpMasterCore& core) {
             return std::make_unique<vellora::XcpRequestRead>(core, 7, range, 1);
         }},
        {"read with four retries", 5,
         [&](XcpMasterCore& core) {
             return std::make_unique<vellora::XcpRequestRead>(core, 7, range, 4);
         }},
        {"calibration read", vellora::XcpCalibrationRequest::kChunkAttempts,
         [](XcpMasterCore& core) {
             auto transfer = std::make_shared<vellora::CalibrationTransfer>(
                 std::make_unique<korr::TDynamicMemStream>());
             transfer->setRegions({{0x10000, 4096, 0, 0}});
             return std::make_unique<vellora::XcpRequestReadCal>(core, 7, transfer, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeadSlave t;
        t.h.core->addRequest(c.make(*t.h.core));
        const std::uint64_t startUs = t.h.clock.us;
        std::uint64_t doneUs = startUs;
        EXPECT_EQ(t.runUntilDone(7, &doneUs), XcpMasterCore::kTimedOut);
        // Each attempt waits just past T1 (the fake receive's wait).
        EXPECT_LE((doneUs - startUs) / 1000, c.attempts * (kT1 + 2));
        EXPECT_EQ(t.h.core->linkState(), XcpLinkState::Disconnected);
    }
}

// The slave drops the connection (the transport closes itself, and the
// slave is not there to reopen it): the awaited command times out at T1 and
// its request ends with the time-out; the link is down. A request queued
// afterwards fails at once with the not-connected code, also once the
// transport opens again: the link stays down until a new CONNECT.
TEST_F(DeadSlaveTest, ATransportThatClosesTakesTheLinkDown)
{
    for (const bool whileAwaiting : {true, false}) {
        SCOPED_TRACE(whileAwaiting ? "while a command awaits its reply" : "while idle");
        DeadSlave t;
        const vellora::XcpAddressRange range{0x1000, 4, 0};
        if (whileAwaiting) {
            t.h.core->addRequest(std::make_unique<vellora::XcpRequestRead>(*t.h.core, 7, range, 0));
            // Keeps the clock still so that the command is surely still awaiting when the
            // transport closes.
            t.h.transport->advanceOnIdle = false;
            t.h.steps(); // SHORT_UPLOAD sent
            ASSERT_EQ(t.h.core->awaitingCount(), 1u);
            t.h.transport->advanceOnIdle = true;
        } else {
            t.h.steps();
        }
        const std::size_t sentBefore = t.h.transport->sent.size();
        t.h.transport->setOpen(false);
        t.h.transport->openStatus = 45;
        t.h.steps();
        EXPECT_EQ(t.h.core->linkState(), XcpLinkState::Disconnected);
        // Added only after the link is known to be down. It has a retry left, and the unchanged
        // clock below shows that the retry is not used.
        if (!whileAwaiting)
            t.h.core->addRequest(std::make_unique<vellora::XcpRequestRead>(*t.h.core, 7, range, 1));
        const std::uint64_t startUs = t.h.clock.us;
        std::uint64_t doneUs = startUs;
        const EcuError expected =
            whileAwaiting ? XcpMasterCore::kTimedOut : XcpMasterCore::kNotConnected;
        EXPECT_EQ(t.runUntilDone(7, &doneUs), expected);
        if (whileAwaiting)
            EXPECT_LE((doneUs - startUs) / 1000, kT1 + 2);
        else
            EXPECT_EQ(doneUs, startUs); // no wait at all
        // Looks for the time-out only; a request refused for lack of a connection posts no such
        // Failure, so -1 is expected in the idle case.
        const int failed = t.indexOf<xcpevent::Failure>([](const xcpevent::Failure& f) {
            return f.id == 7 && f.code == XcpMasterCore::kTimedOut;
        });
        const int done = t.indexOf<xcpevent::Completion>(
            [](const xcpevent::Completion& c) { return c.id == 7; });
        const int down =
            t.indexOf<xcpevent::ConnectionState>([](const xcpevent::ConnectionState& s) {
                return s.linkState == XcpLinkState::Disconnected;
            });
        // Needed before the comparison below, which a missing event with its -1 would pass.
        EXPECT_GE(down, 0);
        EXPECT_LT(down, done);
        // The order for a lost command is: link down, then the time-out Failure, then the
        // Completion.
        if (whileAwaiting) {
            EXPECT_GT(failed, down);
            EXPECT_LT(failed, done);
        } else {
            EXPECT_EQ(failed, -1);
        }
        // Nothing went to the closed transport; it was tried again now and
        // then, not in every step.
        EXPECT_EQ(t.h.transport->sent.size(), sentBefore);
        EXPECT_GE(t.h.transport->opens, 1);
        // One attempt per 100 ms and two to spare. After a wait of 82 ms the division gives 0, so
        // at most two attempts are allowed.
        EXPECT_LE(t.h.transport->opens, int((t.h.clock.us - startUs) / 1000 / 100) + 2);

        // The slave is back: the transport opens and the link stays down, so
        // a request fails at once and sends nothing; after a CONNECT
        // requests go out again.
        t.h.transport->openStatus = 0;
        // Lets the pause between two attempts to open pass, so that the next step tries again.
        t.h.clock.advanceMs(100);
        t.h.steps();
        ASSERT_TRUE(t.h.transport->isOpen());
        t.h.core->addRequest(std::make_unique<vellora::XcpRequestRead>(*t.h.core, 8, range, 0));
        EXPECT_EQ(t.runUntilDone(8), XcpMasterCore::kNotConnected);
        EXPECT_EQ(t.h.transport->sent.size(), sentBefore);
        EXPECT_EQ(t.h.core->linkState(), XcpLinkState::Disconnected);
        t.h.core->setLinkState(XcpLinkState::Connected); // what a CONNECT ends with
        t.h.core->addRequest(std::make_unique<vellora::XcpRequestRead>(*t.h.core, 9, range, 0));
        t.h.steps();
        // Exactly one more packet, the read of request 9; nothing from the refused requests was
        // kept back and sent late.
        EXPECT_EQ(t.h.transport->sent.size(), sentBefore + 1);
    }
}

// The slave drops the connection while a command awaits its reply and is
// back before the command's time-out (a restarted slave): the command times
// out as on a lost link, and the new connection hears no SYNCH for it: it
// has no session to resynchronise until a new CONNECT.
TEST_F(DeadSlaveTest, ACommandLostWithTheConnectionSendsNoSynchOnTheNextOne)
{
    DeadSlave t;
    const vellora::XcpAddressRange range{0x1000, 4, 0};
    t.h.core->addRequest(std::make_unique<vellora::XcpRequestRead>(*t.h.core, 7, range, 0));
    t.h.transport->advanceOnIdle = false;
    t.h.steps(); // SHORT_UPLOAD sent
    ASSERT_EQ(t.h.core->awaitingCount(), 1u);
    t.h.transport->setOpen(false);
    // `openStatus` was left alone, so the reopening succeeds, unlike in the test above.
    t.h.steps(); // the link goes down and the transport opens again at once
    ASSERT_TRUE(t.h.transport->isOpen());
    EXPECT_EQ(t.h.core->linkState(), XcpLinkState::Disconnected);
    t.h.transport->advanceOnIdle = true;
    const std::size_t sentBefore = t.h.transport->sent.size();
    EXPECT_EQ(t.runUntilDone(7), XcpMasterCore::kTimedOut);
    t.h.steps(20);
    EXPECT_EQ(t.sentCount(0xFC), 0u);
    // Stronger than the count of SYNCHs: no packet of any kind went out on the new connection.
    EXPECT_EQ(t.h.transport->sent.size(), sentBefore);
    EXPECT_EQ(t.h.core->freeSlotCount(), XcpMasterCore::kSlotCount);
}

// Which requests fail at once with the not-connected code: those that need
// the session, not yet served, while the link is known down (it was
// connected, and is not now). Everything else is sent as before.
TEST_F(DeadSlaveTest, ARequestThatNeedsTheSessionFailsAtOnceWhileTheLinkIsKnownDown)
{
    const vellora::XcpAddressRange range{0x1000, 4, 0};
    const auto read = [&](XcpMasterCore& core) {
        return std::make_unique<vellora::XcpRequestRead>(core, 7, range, 0);
    };
    const auto write = [&](XcpMasterCore& core) {
        // Four data bytes, to match the length of the range.
        return std::make_unique<vellora::XcpRequestWrite>(core, 7, range,
                                                          std::vector<std::uint8_t>(4, 1), 0);
    };
    const auto readCal = [](XcpMasterCore& core) {
        auto transfer = std::make_shared<vellora::CalibrationTransfer>(
            std::make_unique<korr::TDynamicMemStream>());
        transfer->setRegions({{0x10000, 16, 0, 0}});
        return std::make_unique<vellora::XcpRequestReadCal>(core, 7, transfer, nullptr);
    };
    const auto scripted = [](XcpMasterCore& core) {
        auto r = std::make_unique<ScriptedRequest>(core, 7, std::vector<Bytes>{{0xF5, 1}});
        // Any outcome of its only command ends this request, so its completion can be looked for
        // like that of the others.
        r->finishAfter = 1;
        return r;
    };
    struct Case
    {
        const char* name;
        // Brings the link into the state under test before the request is added.
        std::function<void(DeadSlave&)> link;
        std::function<std::unique_ptr<XcpRequest>(XcpMasterCore&)> make;
        bool failsAtOnce;
        bool connected = true;
    };
    const auto lostBySynch = [](DeadSlave& t) {
        // A command and the SYNCH after it go unanswered.
        auto& r = t.add(1, {{0xF5, 1}});
        // The helper has to finish, or it would stay in front and the request under test would not
        // be served.
        r.finishAfter = 1;
        for (int i = 0; i < 100 && t.h.core->linkState() != XcpLinkState::Disconnected; ++i)
            t.h.steps();
        // An ASSERT leaves only this lambda, so the loop below checks for a fatal failure itself.
        ASSERT_EQ(t.h.core->linkState(), XcpLinkState::Disconnected);
    };
    // The constructor has connected the link before, which makes this a known loss and not a link
    // that was never up.
    const auto ended = [](DeadSlave& t) { t.h.core->setLinkState(XcpLinkState::Disconnected); };
    const std::vector<Case> cases = {
        {"a read after the SYNCH went unanswered", lostBySynch, read, true},
        {"a write after the session ended", ended, write, true},
        {"a calibration read after the session ended", ended, readCal, true},
        {"a request that needs no session", ended, scripted, false},
        {"a read while connected", [](DeadSlave&) {}, read, false},
        {"a read on a link never connected", [](DeadSlave&) {}, read, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeadSlave t(c.connected);
        c.link(t);
        if (::testing::Test::HasFatalFailure())
            return;
        // Taken after the link was prepared, because that may already have sent a command and a
        // SYNCH.
        const std::size_t sentBefore = t.h.transport->sent.size();
        t.h.core->addRequest(c.make(*t.h.core));
        const std::uint64_t startUs = t.h.clock.us;
        std::uint64_t doneUs = 0;
        // Three rounds are enough for an immediate refusal. For the other cases it does not matter
        // whether the request has timed out by then or is still open (1): neither is
        // kNotConnected, and the packet must have gone out.
        const EcuError code = t.runUntilDone(7, &doneUs, 3);
        if (c.failsAtOnce) {
            EXPECT_EQ(code, XcpMasterCore::kNotConnected);
            EXPECT_EQ(doneUs, startUs);
            EXPECT_EQ(t.h.transport->sent.size(), sentBefore);
        } else {
            EXPECT_NE(code, XcpMasterCore::kNotConnected);
            EXPECT_GT(t.h.transport->sent.size(), sentBefore);
        }
    }
}

} // namespace
