#include "ecu/transactions/EcuTransaction.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTxnControl.h"
#include "ecu/transactions/tests/TransactionFakes.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellora::txntest {
namespace {

using Strings = std::vector<std::string>;

// One request step ("identify" on the fake engine), completing with the
// request's code; optionally throwing in run or in the request handler.
class StepTxn : public EcuTransaction
{
public:
    enum class Throw
    {
        Never,
        InRunKorr,
        InRunStd,
        InHandler
    };

    explicit StepTxn(const char* name, Throw when = Throw::Never)
        : EcuTransaction(name), throws(when)
    {}

    bool run() override
    {
        ++runs;
        if (throws == Throw::InRunKorr)
            throw korr::Exception("run failed");
        if (throws == Throw::InRunStd)
            throw std::runtime_error("bad value \xC3\xA4");
        return requestStep([this] { return ecu()->commsApi().identify(); },
                           [this](EcuError code) {
                               if (throws == Throw::InHandler)
                                   throw std::runtime_error("handler failed");
                               complete(code);
                           });
    }

    Throw throws;
    int runs = 0;
};

// Runs a sub-transaction first, then its own step.
class ParentTxn : public EcuTransaction
{
public:
    ParentTxn() : EcuTransaction("Parent") {}
    bool run() override
    {
        ++runs;
        if (!sub) {
            // Held by the host while it runs; it holds this transaction as
            // its follow-up.
            sub = new StepTxn("Sub");
            sub->completedSignal.connect(this, [this](EcuError code) { subResult = code; });
            return runSubTransaction(sub);
        }
        return requestStep([this] { return ecu()->commsApi().readSecurityState(); },
                           [this](EcuError code) { complete(code); });
    }
    korr::GuardedPtr<EcuTransaction> sub;
    EcuError subResult = kPending;
    int runs = 0;
};

// The EE steps on their own.
class EeTxn : public EcuTransaction
{
public:
    EeTxn() : EcuTransaction("Store") {}
    bool run() override
    {
        programmed = programEe();
        return programmed;
    }
    bool programmed = false;
};

class EcuTransactionTest : public ::testing::Test
{
protected:
    EcuTransactionPtr make(const char* name, StepTxn::Throw when = StepTxn::Throw::Never)
    {
        return EcuTransactionPtr(new StepTxn(name, when));
    }
    static StepTxn& step(const EcuTransactionPtr& t) { return static_cast<StepTxn&>(*t); }
    // The request id the transaction has queued last.
    RequestId lastRequest() const { return host.engine->requests.back().id; }

    FakeHost host;
    ClientRecorder client;
};

TEST_F(EcuTransactionTest, SuccessfulChainHandsOverWithTheClientsSignals)
{
    EcuTransactionPtr a = make("A"), b = make("B"), c = make("C");
    a->setFollowUp(b.guarded());
    b->setFollowUp(c.guarded());
    EcuTransaction* bRaw = b.get();
    b.reset(); // the chain holds its follow-ups
    host.engine->script("identify", {{0}, {0}, {0}});

    ASSERT_TRUE(host.runImmediately(a.get(), client.signals));
    EXPECT_EQ(host.started, (std::vector<EcuTransaction*>{a.get()}));
    host.engine->pump();

    EXPECT_EQ(host.engine->count("identify"), 3);
    EXPECT_EQ(a->resultCode(), 0u);
    EXPECT_EQ(c->resultCode(), 0u);
    EXPECT_EQ(c->predecessor(), nullptr);
    EXPECT_EQ(a->followUp(), nullptr);
    // Each transaction told the host; only the last one told the client.
    ASSERT_EQ(host.completions.size(), 3u);
    EXPECT_EQ(host.completions[0], std::make_pair(a.get(), EcuError(0)));
    EXPECT_EQ(host.completions[1].first, bRaw);
    EXPECT_EQ(host.completions[2], std::make_pair(c.get(), EcuError(0)));
    EXPECT_EQ(client.only("completed"), Strings{"completed 0x0"});
    EXPECT_EQ(c->clientSignals().tag, 7);
    EXPECT_TRUE(host.active.empty());
}

TEST_F(EcuTransactionTest, FailedTransactionNeverStartsItsFollowUp)
{
    EcuTransactionPtr a = make("A"), b = make("B");
    a->setFollowUp(b.guarded());
    host.engine->script("identify", {{17}});
    host.runImmediately(a.get(), client.signals);
    host.engine->pump();

    EXPECT_EQ(step(b).runs, 0);
    EXPECT_EQ(a->resultCode(), 17u);
    EXPECT_TRUE(b->isPending());
    // The engine's failure report comes first, then the transaction's own
    // failed-before-completed pair.
    EXPECT_EQ(client.events, (Strings{"failed 0x11", "failed 0x11", "completed 0x11"}));
    EXPECT_EQ(host.completions, (std::vector<std::pair<EcuTransaction*, EcuError>>{{a.get(), 17}}));
}

TEST_F(EcuTransactionTest, FollowUpEndingEarlyTakesItsLivePredecessorDown)
{
    EcuTransactionPtr a = make("A"), b = make("B");
    a->setFollowUp(b.guarded());
    host.runImmediately(a.get(), client.signals);
    ASSERT_TRUE(a->isPending());

    b->complete(23);
    EXPECT_EQ(a->resultCode(), 23u);
    EXPECT_EQ(a->followUp(), nullptr);
    EXPECT_EQ(b->predecessor(), nullptr);
    EXPECT_EQ(client.events, (Strings{"failed 0x17", "completed 0x17"}));
    EXPECT_EQ(host.completionsOf(a.get()), 1);
}

TEST_F(EcuTransactionTest, ExceptionInRequestHandlerCompletesWith14AndEndsTheFollowUp)
{
    EcuTransactionPtr a = make("A", StepTxn::Throw::InHandler), b = make("B");
    a->setFollowUp(b.guarded());
    int aCompletions = 0;
    a->completedSignal.connect([&](EcuError, EcuTransaction*) { ++aCompletions; });
    host.runImmediately(a.get(), client.signals);
    host.engine->script("identify", {{0}});

    // The exception does not unwind into the engine's notifier.
    EXPECT_NO_THROW(host.engine->pump());
    EXPECT_EQ(a->resultCode(), 14u);
    EXPECT_EQ(aCompletions, 1);
    EXPECT_EQ(b->resultCode(), 14u);
    EXPECT_EQ(step(b).runs, 0);
    EXPECT_EQ(client.events, (Strings{"log 3 handler failed", "failed 0xE", "completed 0xE"}));
    EXPECT_EQ(host.completionsOf(a.get()), 1);
    EXPECT_FALSE(host.isActive(a.get()));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().id, 0u);
    EXPECT_EQ(host.messages.back().text, korr::String("handler failed"));
}

TEST_F(EcuTransactionTest, ExceptionInRunIsLoggedAndReportedOnce)
{
    struct Case
    {
        StepTxn::Throw when;
        const char* logged;
    };
    for (const Case& c : {Case{StepTxn::Throw::InRunKorr, "log 3 run failed"},
                          Case{StepTxn::Throw::InRunStd, "log 3 bad value \xC3\xA4"}}) {
        SCOPED_TRACE(c.logged);
        ClientRecorder recorder;
        EcuTransactionPtr t = make("T", c.when);
        EXPECT_FALSE(host.runImmediately(t.get(), recorder.signals));
        EXPECT_EQ(t->resultCode(), 14u);
        EXPECT_EQ(recorder.events, (Strings{c.logged, "failed 0xE", "completed 0xE"}));
    }
}

TEST_F(EcuTransactionTest, RequestNotQueuedCompletesWith15)
{
    host.engine->refuseRequests = true;
    EcuTransactionPtr t = make("T");
    EXPECT_FALSE(host.runImmediately(t.get(), client.signals));
    EXPECT_EQ(t->resultCode(), 15u);
    EXPECT_EQ(client.events, (Strings{"failed 0xF", "completed 0xF"}));
    EXPECT_TRUE(host.started.empty());
}

TEST_F(EcuTransactionTest, StartingAnAbortedTransactionEmitsAbortedAndTheHostReports17)
{
    EcuTransactionPtr t = make("T");
    EXPECT_TRUE(t->abort());
    std::vector<EcuError> codes;
    t->completedSignal.connect([&](EcuError code, EcuTransaction*) { codes.push_back(code); });

    EXPECT_FALSE(host.runImmediately(t.get(), client.signals));
    EXPECT_EQ(codes, std::vector<EcuError>{0x1000000});
    EXPECT_EQ(step(t).runs, 0);
    EXPECT_EQ(client.events, Strings{"completed 0x11"});
    EXPECT_TRUE(host.engine->requests.empty());
}

TEST_F(EcuTransactionTest, AbortStartsAtTheHeadOfTheChain)
{
    EcuTransactionPtr a = make("A"), b = make("B"), c = make("C");
    a->setFollowUp(b.guarded());
    b->setFollowUp(c.guarded());
    host.runImmediately(a.get(), client.signals);
    const RequestId pending = a->pendingRequestId();
    ASSERT_NE(pending, 0u);

    EXPECT_TRUE(c->abort());
    EXPECT_TRUE(a->isAborted());
    EXPECT_TRUE(b->isAborted());
    EXPECT_TRUE(c->isAborted());
    EXPECT_EQ(host.engine->cancelled, std::vector<RequestId>{pending});

    // The cancelled request reaches A's continuation with its own code.
    host.engine->finish(pending, 0x1000000 | 8);
    host.engine->pump();
    EXPECT_EQ(a->resultCode(), 0x1000008u);
    EXPECT_EQ(step(b).runs, 0);
    EXPECT_EQ(host.engine->count("identify"), 1);
}

TEST_F(EcuTransactionTest, AFollowUpThatEndsWhileItIsCancelledOutlivesItsAbort)
{
    // B runs while A still waits; only A's chain holds B. The engine answers
    // B's cancel at once, so B ends, drops out of A's chain and takes A down,
    // all inside B's own abort.
    EcuTransactionPtr a = make("A"), b = make("B");
    a->setFollowUp(b.guarded());
    host.runImmediately(a.get(), client.signals);
    host.runImmediately(b.get(), client.signals);
    const RequestId bRequest = b->pendingRequestId();
    ASSERT_NE(bRequest, 0u);
    b.reset();
    host.engine->onCancel = [&](RequestId id) {
        if (id != bRequest)
            return;
        host.engine->finish(id, 0x1000000 | 8);
        host.engine->pump();
    };

    EXPECT_TRUE(a->abort());
    EXPECT_EQ(a->resultCode(), 0x1000008u);
    EXPECT_EQ(a->followUp(), nullptr);
}

TEST_F(EcuTransactionTest, AbortedFollowUpOfASucceedingHeadIsNotRun)
{
    EcuTransactionPtr a = make("A"), b = make("B");
    a->setFollowUp(b.guarded());
    host.runImmediately(a.get(), client.signals);
    b->abort();
    // The request finished before the cancel took effect.
    host.engine->finish(a->pendingRequestId(), 0);
    host.engine->pump();

    EXPECT_EQ(a->resultCode(), 0u);
    EXPECT_EQ(step(b).runs, 0);
    EXPECT_EQ(client.events, Strings{"completed 0x11"});
}

TEST_F(EcuTransactionTest, SetFollowUpInsertsBeforeTheOldFollowUp)
{
    EcuTransactionPtr a = make("A"), b = make("B"), c = make("C");
    korr::RefCountedGuardedPtr<EcuTxnControl> control(new EcuTxnControl);
    a->setCloseConnectionOnFailure(true);
    a->setControl(control.guarded());
    a->setFollowUp(c.guarded());
    a->setFollowUp(b.guarded());

    EXPECT_EQ(a->followUp(), b.get());
    EXPECT_EQ(b->followUp(), c.get());
    EXPECT_EQ(c->followUp(), nullptr);
    EXPECT_EQ(b->predecessor(), a.get());
    EXPECT_EQ(c->predecessor(), b.get());
    EXPECT_TRUE(b->closeConnectionOnFailure());
    EXPECT_TRUE(c->closeConnectionOnFailure());
    for (const EcuTransactionPtr& t : {a, b, c})
        EXPECT_EQ(t->control(), control.get());
    EXPECT_EQ(control->transactions().size(), 3u);

    // Setting the same follow-up again changes nothing.
    a->setFollowUp(b.guarded());
    EXPECT_EQ(b->followUp(), c.get());
}

TEST_F(EcuTransactionTest, ControlMovesAcrossTheWholeChain)
{
    EcuTransactionPtr a = make("A"), b = make("B");
    korr::RefCountedGuardedPtr<EcuTxnControl> first(new EcuTxnControl), second(new EcuTxnControl);
    b->setControl(first.guarded());
    a->setFollowUp(b.guarded()); // A takes B's control
    EXPECT_EQ(a->control(), first.get());
    b->setControl(second.guarded());
    EXPECT_EQ(a->control(), second.get());
    EXPECT_TRUE(first->transactions().empty());
    EXPECT_EQ(second->transactions(), (std::vector<EcuTransaction*>{b.get(), a.get()}));
}

TEST_F(EcuTransactionTest, AbortRequestedOnTheControlAbortsTheRunningChain)
{
    EcuTransactionPtr a = make("A"), b = make("B");
    korr::RefCountedGuardedPtr<EcuTxnControl> control(new EcuTxnControl);
    a->setControl(control.guarded());
    a->setFollowUp(b.guarded());
    host.runImmediately(a.get(), client.signals);
    const RequestId pending = a->pendingRequestId();

    control->abortRequested.emit();
    EXPECT_TRUE(a->isAborted());
    EXPECT_TRUE(b->isAborted());
    // The chain is cancelled once, not once per registered transaction.
    EXPECT_EQ(host.engine->cancelled, std::vector<RequestId>{pending});

    // A transaction that died leaves the control working.
    EcuTransactionPtr lone = make("Lone");
    korr::RefCountedGuardedPtr<EcuTxnControl> other(new EcuTxnControl);
    lone->setControl(other.guarded());
    lone.reset();
    EXPECT_NO_THROW(other->abortRequested.emit());
}

TEST_F(EcuTransactionTest, AbortRequestCancelsItsOperationWhileTheCommsLayerLives)
{
    auto owner = std::make_unique<FakeHost>();
    FakeComms* engine = owner->engine;
    const AbortRequest request(&owner->ecu()->commsApi(), RequestId(0x100000005ull));
    const AbortRequest copy = request;
    EXPECT_EQ(copy.operation(), 0x100000005ull);

    copy();
    EXPECT_EQ(engine->cancelled, std::vector<RequestId>{0x100000005ull});

    owner.reset();
    EXPECT_EQ(request.target(), nullptr);
    request(); // nothing to reach: no call, no crash
}

TEST_F(EcuTransactionTest, SubTransactionRunsFirstAndHandsBack)
{
    struct Case
    {
        EcuError subResult;
        int parentRuns;
        Strings completed;
    };
    for (const Case& c : {Case{0, 2, {"completed 0x0"}}, Case{23, 1, {"completed 0x17"}}}) {
        SCOPED_TRACE(c.subResult);
        FakeHost h;
        ClientRecorder recorder;
        EcuTransactionPtr parent(new ParentTxn);
        parent->setCloseConnectionOnFailure(true);
        h.engine->script("identify", {{c.subResult}});
        h.engine->script("security", {{0}});
        EXPECT_TRUE(h.runImmediately(parent.get(), recorder.signals));
        auto& p = static_cast<ParentTxn&>(*parent);
        EXPECT_EQ(p.sub->followUp(), parent.get());
        EXPECT_TRUE(p.sub->closeConnectionOnFailure());
        EXPECT_EQ(h.removed, std::vector<EcuTransaction*>{parent.get()});
        h.engine->pump();
        EXPECT_EQ(p.runs, c.parentRuns);
        EXPECT_EQ(recorder.only("completed"), c.completed);
        EXPECT_EQ(p.subResult, c.subResult);
        if (c.subResult == 0) {
            EXPECT_EQ(parent->predecessor(), nullptr);
        }
    }
}

TEST_F(EcuTransactionTest, FailCompletesOnlyOnNonZeroCodes)
{
    struct Case
    {
        EcuError code;
        EcuError result;
    };
    for (const Case& c : {Case{0, EcuTransaction::kPending}, Case{23, 23}}) {
        EcuTransactionPtr t = make("T");
        t->fail(c.code);
        EXPECT_EQ(t->resultCode(), c.result) << c.code;
    }
}

TEST_F(EcuTransactionTest, RequestSignalsReachTheClientAndTheMessageSignal)
{
    EcuTransactionPtr t = make("T");
    std::vector<std::string> messages;
    t->messageSignal.connect([&](EcuTransaction*, const korr::String& text, CommsMsgLevel) {
        messages.push_back(text.toUtf8());
    });
    host.runImmediately(t.get(), client.signals);
    const TransactionSignals& request = host.engine->requests.back().signals;
    request.progress->emit(0.5);
    request.logMessage->emit("Reading...", CommsMsgDetail);
    EXPECT_DOUBLE_EQ(t->progress(), 0.5);
    EXPECT_EQ(messages, Strings{"Reading..."});
    EXPECT_EQ(client.events, (Strings{"progress 0.500000", "log 1 Reading..."}));

    t->log("Step", CommsMsgWarning);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].level, CommsMsgWarning);
    EXPECT_EQ(client.events.back(), "log 2 Step");
}

TEST_F(EcuTransactionTest, ElapsedSecondsHaveMillisecondResolution)
{
    korr::platform::PinnedTick pinnedTick;
    pinnedTick.set(1000);
    EcuTransactionPtr t = make("T");
    pinnedTick.set(3500);
    t->updateClock();
    EXPECT_DOUBLE_EQ(t->elapsedSeconds(), 2.5);
    pinnedTick.set(3501);
    EXPECT_DOUBLE_EQ(t->elapsedSeconds(), 2.5); // until the next reading
    t->updateClock();
    EXPECT_DOUBLE_EQ(t->elapsedSeconds(), 2.501);
    t->restartClock();
    EXPECT_DOUBLE_EQ(t->elapsedSeconds(), 0.0);
    pinnedTick.release();
}

TEST_F(EcuTransactionTest, ReadinessFollowsTheEcu)
{
    EcuTransactionPtr t = make("T");
    EXPECT_TRUE(t->needsSynchronise()); // not started: no ECU
    host.runImmediately(t.get(), client.signals);
    EXPECT_TRUE(t->isReady());
    EXPECT_FALSE(t->hasDefinition());
    EXPECT_TRUE(t->needsSynchronise()); // no calibration image
    host.engine->setStatus(0x13);
    EXPECT_FALSE(t->isReady());
    host.engine->stopping = true;
    EXPECT_FALSE(t->needsSynchronise());
}

// ---- EE commit ----

class EeCommitTest : public EcuTransactionTest
{
protected:
    void SetUp() override
    {
        Parameter* status = definition.createParameter();
        status->setName("Stat Prog EE");
        status->setDataType(11); // unsigned byte
        status->setAddress(0x1F0, 1);
        host.ecu()->setDefinition(&definition);
    }
    EcuTransactionPtr startEe()
    {
        EcuTransactionPtr t(new EeTxn);
        host.runImmediately(t.get(), client.signals);
        return t;
    }

    Vdf definition;
};

TEST_F(EeCommitTest, PollsStatProgEeUntilItReadsZero)
{
    host.engine->script("programControl", {{0}});
    host.engine->script("read", {{0, {2}}, {0, {1}}, {0, {0}}});
    EcuTransactionPtr t = startEe();
    host.engine->pump();

    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(host.engine->count("read"), 3);
    const CommsCommand& read = host.engine->requests.back().command;
    EXPECT_EQ(read.address, 0x1F0u);
    EXPECT_EQ(read.size, 1u);
    EXPECT_EQ(client.only("log"),
              (Strings{"log 0 Program EE...",
                       "log 0 Waiting for ECU to commit data to non-volatile storage...",
                       "log 0 EE commit completed."}));
    EXPECT_EQ(client.only("completed"), Strings{"completed 0x0"});
}

TEST_F(EeCommitTest, AbortDuringThePollCancelsTheReadInFlight)
{
    host.engine->script("programControl", {{0}});
    host.engine->script("read", {{0, {1}}});
    EcuTransactionPtr t = startEe();
    host.engine->pump();
    ASSERT_EQ(host.engine->count("read"), 2);
    const RequestId second = lastRequest();
    EXPECT_EQ(t->pendingRequestId(), second);

    t->abort();
    EXPECT_EQ(host.engine->cancelled, std::vector<RequestId>{second});
    host.engine->finish(second, 0x1000000);
    host.engine->pump();
    EXPECT_EQ(t->resultCode(), 0x1000000u);
}

TEST_F(EeCommitTest, FailuresOfTheCommit)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeHost&, Vdf&)> whileCommitting; // after the first poll
        EcuError result;
        Strings lastLogs;
    };
    Vdf empty;
    const Case cases[] = {
        {"status object gone",
         [&](FakeHost& h, Vdf&) { h.ecu()->setDefinition(&empty); },
         0x10000000,
         {"log 3 EE commit failed."}},
        {"next read not queued",
         [](FakeHost& h, Vdf&) { h.engine->refuseRequests = true; },
         15,
         {"log 3 EE commit failed."}},
        {"read failed",
         [](FakeHost& h, Vdf&) { h.engine->script("read", {{23}}); },
         23,
         {"log 0 Waiting for ECU to commit data to non-volatile storage..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        h.ecu()->setDefinition(&definition);
        ClientRecorder recorder;
        h.engine->script("programControl", {{0}});
        EcuTransactionPtr t(new EeTxn);
        h.runImmediately(t.get(), recorder.signals);
        h.engine->pump();
        ASSERT_EQ(h.engine->count("read"), 1);
        c.whileCommitting(h, definition);
        h.engine->finish(h.engine->requests.back().id, 0, {1});
        h.engine->pump();
        h.engine->pump();
        EXPECT_EQ(t->resultCode(), c.result);
        const Strings logs = recorder.only("log");
        EXPECT_EQ(logs.back(), c.lastLogs.back());
        EXPECT_EQ(recorder.only("completed").size(), 1u);
    }
}

TEST_F(EeCommitTest, WithoutStatusObjectOrDefinition)
{
    // No "Stat Prog EE": the program-control request is all there is.
    Vdf plain;
    host.ecu()->setDefinition(&plain);
    host.engine->script("programControl", {{28}});
    EcuTransactionPtr t = startEe();
    host.engine->pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(host.engine->count("read"), 0);

    // No definition: nothing is programmed.
    host.ecu()->setDefinition(nullptr);
    EcuTransactionPtr none(new EeTxn);
    EXPECT_FALSE(host.runImmediately(none.get(), client.signals));
    EXPECT_FALSE(static_cast<EeTxn&>(*none).programmed);
}

} // namespace
} // namespace vellora::txntest
