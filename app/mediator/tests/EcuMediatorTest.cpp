// The mediator's state and lifecycle: transaction ids, starting and ending
// transactions under progress dialogs, aborting, the owned ECU, the
// application's command history and the measurement rate setting.
#include "app/mediator/testsupport/MediatorFakes.h"

#include "core/foundation/base/Logger.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace mediatortest;
using vellora::EcuError;
using vellora::EcuTransaction;
using vellora::EcuTransactionPtr;

namespace {

// A transaction whose run is under way (or fails to start) as the test says.
class TestTransaction : public EcuTransaction
{
public:
    // The flag fixes what run() will answer. The name "Test" is the text the logging test below
    // looks for behind "EcuMediator::runImmediately: ".
    explicit TestTransaction(bool underWay)
        : EcuTransaction(korr::String("Test")), underWay_(underWay)
    {}
    // Counts the call and gives the preset answer. It does not call complete(), so a started
    // transaction stays listed until the test reports its completion or removes it by hand.
    bool run() override
    {
        ++runs;
        return underWay_;
    }
    // Counts first, then hands on to the base class, so the base's own abort handling still takes
    // place and its answer goes back to the mediator.
    bool abort() override
    {
        ++aborts;
        return EcuTransaction::abort();
    }
    int runs = 0;
    int aborts = 0;

private:
    bool underWay_;
};

// A transaction that refuses to start by completing with its own code.
class RefusingTransaction : public EcuTransaction
{
public:
    RefusingTransaction() : EcuTransaction(korr::String("Refusing")) {}
    // Completes before returning false, so the mediator meets both signs of one failure: a
    // completion with the code 0x10000000 and a start that did not succeed.
    bool run() override
    {
        complete(0x10000000);
        return false;
    }
};

// Collects the lines of the process-wide log while it lives.
class LogCapture
{
public:
    // The policy passes into the logger and out of reach, so the lines are kept in a vector shared
    // by the policy and this object. has() can then read them without going through the logger.
    LogCapture()
    {
        auto policy = std::make_unique<Policy>(lines_);
        logger_.emplace(std::make_unique<korr::logging::Logger>(std::move(policy)));
    }
    // Looks for the text as a case-sensitive part of a line, since a line may hold more than the
    // message. The check for "Info" depends on this.
    bool has(const std::string& text) const
    {
        for (const auto& line : *lines_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    struct Policy : korr::logging::LoggerPolicy
    {
        explicit Policy(std::shared_ptr<std::vector<std::string>> lines) : lines(std::move(lines))
        {}
        void write(const std::string& line) override { lines->push_back(line); }
        void flush() override {}
        std::shared_ptr<std::vector<std::string>> lines;
    };
    // Declared before logger_, so the lines exist before the logger is set up and are released
    // after it has gone.
    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
    // Optional because the logger is built in the constructor's body. Destroying this member ends
    // the capture.
    std::optional<korr::logging::ScopedGlobalLogger> logger_;
};

// Members are built in the order they are declared and destroyed in reverse. The mediator is
// constructed from the host, the dialogs and the clock, so it has to stay last: it is then
// destroyed while they still exist. Each test gets a fresh set, so ids, counts and settings do not
// carry over.
class EcuMediatorTest : public ::testing::Test
{
protected:
    // Opens the mediator's ECU on the fake engine: it reports connected.
    void openEngine()
    {
        // The mediator is handed to open() together with the factory. Tests read what reached the
        // fake engine from factory->record, such as the rates and the number of disconnects.
        ASSERT_EQ(mediator.ecu()->commsApi().open(&mediator, factory), 0u);
        ASSERT_TRUE(mediator.ecu()->commsApi().isOpen());
    }

    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    std::shared_ptr<FakeCommsFactory> factory = std::make_shared<FakeCommsFactory>();
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

TEST_F(EcuMediatorTest, TransactionIdsCountFromOne)
{
    EXPECT_EQ(mediator.nextTransactionId(), 1u);
    EXPECT_EQ(mediator.nextTransactionId(), 2u);
    EXPECT_EQ(mediator.nextTransactionId(), 3u);
}

TEST_F(EcuMediatorTest, FailedStartIsNotListedAndItsDialogShowsOperationFailed)
{
    // Held by the test as well, because a transaction that did not start is not kept in the
    // mediator's list.
    EcuTransactionPtr transaction(new TestTransaction(false));
    EXPECT_FALSE(mediator.runWithProgress(transaction.get(), korr::String("Reading")));
    EXPECT_EQ(mediator.activeTransactionCount(), 0u);
    ASSERT_EQ(dialogs.views.size(), 1u);
    FakeProgressView* view = dialogs.view(0);
    EXPECT_TRUE(view->shown);
    // The transaction reported no code of its own, so the mediator supplies kOperationFailed.
    // Comparing the whole vector also proves that the view was given one result and not two.
    EXPECT_EQ(view->results, std::vector<EcuError>{vellora::ecuerror::kOperationFailed});
    EXPECT_EQ(dialogs.messages[0], korr::String("Reading"));
    // The failed run leaves no transaction but does leave its dialog, which goes on showing the
    // result. The next run closes it, as ANewRunClosesTheDialogsWhoseRunIsDone shows.
    EXPECT_EQ(mediator.progressDialogCount(), 1u);
}

TEST_F(EcuMediatorTest, AStartRefusedByCompletingIsReportedOnceWithItsOwnCode)
{
    EcuTransactionPtr transaction(new RefusingTransaction);
    vellora::TransactionSignals signals;
    std::vector<EcuError> completions;
    // Collects the codes in a vector rather than in one variable, so that a second report would be
    // seen. If the mediator added kOperationFailed after the transaction's own code, there would
    // be two entries and the comparison below would fail.
    signals.completed->connect([&](EcuError code) { completions.push_back(code); });
    EXPECT_FALSE(mediator.runImmediately(transaction.get(), signals));
    EXPECT_EQ(completions, std::vector<EcuError>{0x10000000});
    EXPECT_EQ(mediator.activeTransactionCount(), 0u);
}

TEST_F(EcuMediatorTest, CompletionClosesTheConnectionOnlyAfterAFailureTheTransactionAsksFor)
{
    struct Case
    {
        EcuError error;
        bool closeOnFailure;
        int disconnects;
    };
    // The four cases pair an error with the transaction's wish. Error 0 keeps the connection even
    // with the wish set, and error 23 keeps it without the wish. Error 23 together with the wish
    // gives the one disconnect.
    for (const Case& c :
         {Case{0, true, 0}, Case{0, false, 0}, Case{23, false, 0}, Case{23, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.error << " " << c.closeOnFailure);
        // Each case has its own host, factory and mediator, because the disconnect and refresh
        // counts add up and a mediator that is disconnecting would affect the next case.
        FakeHost caseHost;
        FakeDialogs caseDialogs;
        FakeClock caseClock;
        auto caseFactory = std::make_shared<FakeCommsFactory>();
        EcuMediator m(caseHost.appServices(), caseHost, caseHost, caseDialogs, caseClock.clock());
        ASSERT_EQ(m.ecu()->commsApi().open(&m, caseFactory), 0u);
        // The raw pointer gives access to the test's own type, while the EcuTransactionPtr keeps
        // the object alive after the mediator has dropped its entry.
        auto* raw = new TestTransaction(true);
        EcuTransactionPtr transaction(raw);
        raw->setCloseConnectionOnFailure(c.closeOnFailure);
        ASSERT_TRUE(m.runImmediately(raw, vellora::TransactionSignals()));
        ASSERT_EQ(m.activeTransactionCount(), 1u);
        // Called by hand in place of a real completion, since run() of the test transaction merely
        // reports that it is under way.
        m.transactionComplete(raw, c.error);
        EXPECT_EQ(m.activeTransactionCount(), 0u);
        EXPECT_EQ(caseFactory->record->disconnects, c.disconnects);
        EXPECT_EQ(m.isDisconnecting(), c.disconnects == 1);
        // A lower bound, as the number of refreshes is not part of the rule. What matters is that
        // the commands were refreshed at all.
        EXPECT_GE(caseHost.commandRefreshes, 1);
    }
}

TEST_F(EcuMediatorTest, RemoveDropsEveryEntryOfTheTransactionAndNothingElse)
{
    EcuTransactionPtr twice(new TestTransaction(true));
    EcuTransactionPtr other(new TestTransaction(true));
    EcuTransactionPtr unlisted(new TestTransaction(false));
    mediator.runImmediately(twice.get(), vellora::TransactionSignals());
    mediator.runImmediately(other.get(), vellora::TransactionSignals());
    // Running the same transaction again adds a second entry instead of replacing the first, so
    // the list holds twice, other, twice: three entries for two objects.
    mediator.runImmediately(twice.get(), vellora::TransactionSignals());
    ASSERT_EQ(mediator.activeTransactionCount(), 3u);

    // Removing a transaction that was never run has to leave the list as it is. Removing twice
    // then takes both of its entries, and the count goes from 3 to 1.
    mediator.removeTransaction(unlisted.get());
    EXPECT_EQ(mediator.activeTransactionCount(), 3u);
    mediator.removeTransaction(twice.get());
    EXPECT_EQ(mediator.activeTransactionCount(), 1u);
}

TEST_F(EcuMediatorTest, RemovingTheLastReferenceDestroysTheTransactionSafely)
{
    auto* raw = new TestTransaction(true);
    // Unlike in the other tests, no EcuTransactionPtr is held here, so the mediator's list has the
    // last reference. The guarded pointer does not keep the object alive and turns null when it is
    // destroyed.
    korr::GuardedPtr<EcuTransaction> watch(raw);
    mediator.runImmediately(raw, vellora::TransactionSignals());
    ASSERT_TRUE(watch);
    // The object is destroyed during this call, so raw must not be used after it. The check goes
    // through watch instead.
    mediator.removeTransaction(raw);
    EXPECT_FALSE(watch);
}

TEST_F(EcuMediatorTest, AbortStopsTransactionsAndOnlyTheDialogsStillRunning)
{
    auto* running = new TestTransaction(true);
    auto* done = new TestTransaction(true);
    // Keeps both objects alive past the abort, so that their counters can be read whatever the
    // mediator does with its own references.
    EcuTransactionPtr keepRunning(running), keepDone(done);
    mediator.runWithProgress(running, korr::String("One"));
    mediator.runWithProgress(done, korr::String("Two"));
    // Completes the second run as its dialog sees it, but leaves the transaction listed. That is
    // why the abort below still reaches both transactions, while the dialogs count 1 and 0.
    dialogs.view(1)->signals.completed->emit(0);

    mediator.abortActiveTransactions();
    EXPECT_EQ(running->aborts, 1);
    EXPECT_EQ(done->aborts, 1);
    EXPECT_EQ(dialogs.view(0)->aborts, 1);
    EXPECT_EQ(dialogs.view(1)->aborts, 0);
    // Read from the fake clock's record: two pauses of 100 during the abort of two listed
    // transactions.
    EXPECT_EQ(clock.pauses, (std::vector<int>{100, 100}));
}

TEST_F(EcuMediatorTest, ANewRunClosesTheDialogsWhoseRunIsDone)
{
    // A start that fails at once is the shortest way to a dialog whose run is done and which is
    // still open.
    EcuTransactionPtr first(new TestTransaction(false));
    mediator.runWithProgress(first.get(), korr::String("One"));
    ASSERT_TRUE(dialogs.views[0]);
    EcuTransactionPtr second(new TestTransaction(true));
    mediator.runWithProgress(second.get(), korr::String("Two"));
    // The view entry turns null when its dialog is destroyed. The count of 1 below is therefore
    // the second dialog, whose run is still under way.
    EXPECT_FALSE(dialogs.views[0]);
    EXPECT_EQ(mediator.progressDialogCount(), 1u);
}

TEST_F(EcuMediatorTest, ModalRunSucceedsOnlyWithOkAndAStart)
{
    struct Case
    {
        bool starts;
        DialogAnswer dialogResult;
        bool result;
    };
    // Success needs both halves: Ok after a failed start is false, and so is Cancel after a good
    // start.
    for (const Case& c : {Case{true, DialogAnswer::Ok, true}, Case{false, DialogAnswer::Ok, false},
                          Case{true, DialogAnswer::Cancel, false}}) {
        SCOPED_TRACE(testing::Message() << c.starts << " " << c.dialogResult);
        // The modal run opens its dialog and returns its answer within one call, so the test
        // cannot reach the view in between. This override puts the answer into the view as soon as
        // it is created.
        struct ModalDialogs : FakeDialogs
        {
            DialogAnswer answer{};
            IEcuProgressView* createProgressDialog(const korr::String& message, EcuTransaction* t,
                                                   const vellora::TransactionSignals& s) override
            {
                // The cast relies on the base class creating FakeProgressView objects. modalResult
                // belongs to that type and not to the interface.
                auto* view = static_cast<FakeProgressView*>(
                    FakeDialogs::createProgressDialog(message, t, s));
                view->modalResult = answer;
                return view;
            }
        } modal;
        modal.answer = c.dialogResult;
        EcuMediator m(host.appServices(), host, host, modal, clock.clock());
        EcuTransactionPtr transaction(new TestTransaction(c.starts));
        EXPECT_EQ(m.runWithProgressModal(transaction.get(), korr::String("History")), c.result);
        EXPECT_FALSE(modal.views[0]) << "the modal dialog is destroyed";
        // Nothing stays open after a modal run, not even after a failed start, where
        // runWithProgress would leave its dialog showing the failure.
        EXPECT_EQ(m.progressDialogCount(), 0u);
    }
}

TEST_F(EcuMediatorTest, EcuIsNullOnceItWasDestroyed)
{
    ASSERT_NE(mediator.ecu(), nullptr);
    // From here on ecu() is null, so whatever the mediator does with the ECU has to allow for
    // that. The last two calls carry no expectation: the test is that they return.
    mediator.destroyEcu();
    EXPECT_EQ(mediator.ecu(), nullptr);
    EXPECT_EQ(mediator.commsState(), 0);
    mediator.closeConnection();
    mediator.onSettingsChanged();
}

TEST_F(EcuMediatorTest, MeasurementRateChangeReachesTheOpenEngineWithoutReconnecting)
{
    openEngine();
    // A reference to the factory's record, so the later checks see the rates that are added
    // without fetching the vector again.
    const auto& rates = factory->record->rates;
    ASSERT_EQ(rates, std::vector<double>{10.0}) << "the engine takes the rate when it is made";

    mediator.onSettingsChanged();
    EXPECT_EQ(rates.size(), 1u) << "an unchanged setting hands nothing on";

    // Changing the setting does nothing by itself; onSettingsChanged() reads it and compares. With
    // 10 in use, the stored 20 is new and is handed to the engine, which gives {10, 20}.
    host.settings.setValue(korr::String("port/fastest_measurement_rate"), korr::Variant(20.0));
    mediator.onSettingsChanged();
    EXPECT_EQ(rates, (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(mediator.fastestMeasurementRate(), 20.0);
    EXPECT_EQ(factory->record->disconnects, 0);
    EXPECT_TRUE(mediator.ecu()->commsApi().isOpen());
}

TEST_F(EcuMediatorTest, ConstructionReadsTheMeasurementRateSetting)
{
    struct Case
    {
        bool stored;
        korr::Variant value;
        double rate;
    };
    // A stored 0 is a valid rate and stays 0. A missing setting, a negative number and a text that
    // is no number all give the default of 10.
    for (const Case& c :
         {Case{true, korr::Variant(25.0), 25.0}, Case{false, korr::Variant(), 10.0},
          Case{true, korr::Variant(0.0), 0.0}, Case{true, korr::Variant(-5.0), 10.0},
          Case{true, korr::Variant(korr::String("fast")), 10.0}}) {
        SCOPED_TRACE(c.rate);
        // The host is shared by the cases, so the value of the case before has to go. Otherwise
        // the case without a stored setting would find 25.
        host.settings.values.clear();
        if (c.stored)
            host.settings.values[korr::String("port/fastest_measurement_rate")] = c.value;
        // A new mediator for each case, because the constructor is what is being tested. The rate
        // must also have reached the comms API, which keeps it as a whole number.
        EcuMediator m(host.appServices(), host, host, dialogs, clock.clock());
        EXPECT_EQ(m.fastestMeasurementRate(), c.rate);
        EXPECT_EQ(m.ecu()->commsApi().storedMeasurementRate(), std::uint32_t(c.rate));
    }
}

TEST_F(EcuMediatorTest, ModifiedAndExtendedLimitsAnnounceOnlyChanges)
{
    std::vector<bool> limits;
    mediator.extendedLimitsChanged.connect([&](bool on) { limits.push_back(on); });
    // Taken as a starting point, because building the mediator may already have refreshed the
    // title.
    const int titles = host.titleRefreshes;
    mediator.setModified(false);
    EXPECT_EQ(host.titleRefreshes, titles);
    mediator.setModified(true);
    EXPECT_EQ(host.titleRefreshes, titles + 1);
    EXPECT_TRUE(mediator.isModified());

    // Of the three calls only the second changes the state: false is the starting value and the
    // second true repeats the first. One signal is expected.
    mediator.setExtendedLimits(false);
    mediator.setExtendedLimits(true);
    mediator.setExtendedLimits(true);
    EXPECT_EQ(limits, std::vector<bool>{true});
}

TEST_F(EcuMediatorTest, OperationsLogTheirNamesAtInfo)
{
    // Set up before the operations, as lines written earlier are not collected.
    LogCapture log;
    EcuTransactionPtr transaction(new TestTransaction(false));
    mediator.runImmediately(transaction.get(), vellora::TransactionSignals());
    // There is no connection to close, but the operation still logs its name.
    mediator.closeConnectionAndWait();
    mediator.abortActiveTransactions();
    for (const char* text :
         {"EcuMediator::runImmediately: Test", "EcuMediator::closeConnectionAndWait",
          "EcuMediator::abortActiveTransactions: dialogs"}) {
        EXPECT_TRUE(log.has(text)) << text;
    }
    EXPECT_TRUE(log.has("Info")) << "at Info level";
}

TEST_F(EcuMediatorTest, ErrorTextIsTheErrorTable)
{
    EXPECT_EQ(mediator.errorText(0), korr::String("Successful"));
    EXPECT_EQ(mediator.errorText(0x2017), korr::String("Timeout: Read Failed"));
}

} // namespace

namespace {

TEST(EcuMediatorInstallLog, DefinitionStoreMessagesJoinTheStatusMessagesAtTheirLevel)
{
    // Declared before the store, which works in this directory, so the directory is removed after
    // the store has gone.
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler store(korr::testing::pathText(dir.path()));
    FakeHost host;
    // Set before the mediator is constructed, since it takes its services from the host at that
    // point. This is also why the test does not use the fixture.
    host.installs = &store;
    FakeDialogs dialogs;
    FakeClock clock;
    {
        EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
        struct Case
        {
            int level;
            vellora::CommsMsgLevel shown;
        };
        // Levels 1, 2 and 4 have a counterpart each. The other two tried, 0 and 7, are shown as
        // Info.
        for (const Case& c : {Case{1, vellora::CommsMsgError}, Case{2, vellora::CommsMsgWarning},
                              Case{4, vellora::CommsMsgDetail}, Case{0, vellora::CommsMsgInfo},
                              Case{7, vellora::CommsMsgInfo}}) {
            store.message.emit(korr::String("installed"), c.level);
            ASSERT_FALSE(mediator.statusMessages().messages().empty());
            EXPECT_EQ(mediator.statusMessages().messages().back().level, c.shown) << c.level;
        }
    }
    // The store outlives the mediator here. The connection must have ended with the mediator, or
    // this signal would call into a destroyed object.
    store.message.emit(korr::String("after the mediator"), 1);
}

// The Ecu records its writes into the application's history, whose undo
// steps belong to the definition they were made with: a new definition
// clears them.
TEST(EcuMediatorHistory, ANewDefinitionClearsTheApplicationsUndoSteps)
{
    // A step that does nothing is enough, as the test looks at the number of steps and never
    // undoes one.
    struct Step : korr::Command
    {
        void redo() override {}
        void undo() override {}
        korr::String description() const override { return korr::String("step"); }
    };
    korr::CommandHistory history;
    FakeHost host;
    host.commandHistory = &history;
    FakeDialogs dialogs;
    EcuMediator mediator(host.appServices(), host, host, dialogs);
    EXPECT_EQ(mediator.ecu()->commandHistory(), &history);
    history.add(std::make_unique<Step>());
    ASSERT_EQ(history.stepCount(), 1);
    // An empty definition will do: it is the change of definition that clears the history, not
    // what the definition holds.
    mediator.setVdf(std::make_shared<vellora::Vdf>());
    EXPECT_EQ(history.stepCount(), 0);
}

} // namespace
