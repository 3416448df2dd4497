// The mediator's windows as the user meets them, against the simulated ECU:
// the real MediatorWindows, with every modal window answered through the
// toolkit's modal runner. A connect without a port asks for one; "Change
// Connection..." opens one port selection whose OK connects again; a write
// the ECU refuses reaches the comms failure list; "New calibration" shows
// the wizard; a changed definition file is offered for re-install while
// connecting; an attended clear asks; a clean verify says so.
#include "app/mediator/windows/MediatorWindows.h"

#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/mediator/windows/CommsFailureDialog.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/NewCalWizard.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/ports/testsupport/NoDevices.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/ports/windows/PortSettingsBasic.h"
#include "app/ports/windows/PortSettingsPanel.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace windowssimtest {

using namespace mediatortest;
using korr::testing::pathText;
using vellora::EcuError;
namespace gw = korr::gui::wx;

// The simulated unit, kept at hand for its fault switches.
class KeptFront : public SimulatorFront
{
public:
    using SimulatorFront::SimulatorFront;
    void showAndRun(EcuSimulation& running) override
    {
        // Noted before the base class runs the simulation, so a test can reach the unit once it is
        // up. The pointer is not owned: use it only while that simulation lives. The next run
        // replaces it.
        sim = &running;
        SimulatorFront::showAndRun(running);
    }
    EcuSimulation* sim = nullptr;
};

// The "port/" keys live in the user settings, where the port selection
// writes them, as in the program.
class WindowsHost : public SimulatorHost
{
public:
    // Application and user settings are one and the same store here, so a port chosen in the
    // dialog is the one the next connect finds. The host keeps only the address, so user must
    // outlive it.
    explicit WindowsHost(korr::UserSettings& user)
    {
        appStore = &user;
        userStore = &user;
    }
};

// The real windows; every progress dialog's run is followed to its end.
class WatchedWindows : public txcore::MediatorWindows
{
public:
    // What is known of one progress dialog. The result stays empty until the completed signal,
    // which tells "not ended" from the success code 0. The view is guarded and so turns null when
    // the dialog is deleted, which TearDown relies on.
    struct Run
    {
        korr::String message;
        korr::GuardedPtr<IEcuProgressView> view;
        std::optional<EcuError> result;
    };
    using MediatorWindows::MediatorWindows;
    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override
    {
        IEcuProgressView* view =
            MediatorWindows::createProgressDialog(message, transaction, signals);
        // Shared between the list and the signal's handler, so the handler has a valid Run to
        // write to even if the list is gone by then.
        auto run = std::make_shared<Run>();
        run->message = message;
        run->view = view;
        signals.completed->connect([run](EcuError code) {
            // The first code wins; a repeated signal cannot change a result that a test has
            // already acted on.
            if (!run->result)
                run->result = code;
        });
        runs.push_back(run);
        return view;
    }
    std::vector<std::shared_ptr<Run>> runs;
};

// No devices at all: the simulator is the one port the Basic page lists.
// The shown top-level windows of the class.
template <class W>
std::vector<W*> shownWindows()
{
    // Collected first and acted on later: callers reject or destroy the windows found, which may
    // change wxTopLevelWindows and must not happen while it is being walked. Hidden windows are
    // skipped, so a closed dialog awaiting deletion does not count.
    std::vector<W*> found;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<W*>(top); window && window->IsShown())
            found.push_back(window);
    return found;
}

template <class W>
W* childOf(wxWindow& parent)
{
    // Depth first: a child is tested before its own children, and its whole subtree before its
    // next sibling. The result is the first match, or null when there is none.
    for (wxWindow* child : parent.GetChildren()) {
        if (auto* found = dynamic_cast<W*>(child))
            return found;
        if (W* deeper = childOf<W>(*child))
            return deeper;
    }
    return nullptr;
}

class MediatorWindowsSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flags belong to the process, not to one mediator, so they are cleared here and again
        // at the end of TearDown to keep tests apart.
        EcuMediator::processFlags() = {};
        // The main frame the windows open on.
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(800, 600));
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        user.options().safetyWarning = false;
        // Added before the file is saved, so the simulated unit and the installed definition both
        // know "trim". Finding it after a connect shows that the definition was loaded.
        simtest::addParameter(*unit, "trim", kTrimAddress, 1);
        vellora::saveVdfFile(*unit, source, 35);
        store = std::make_unique<vellora::EcuInstallHandler>(pathText(dir / "store"));
        vellora::InstalledEcu installed(source);
        installed.install(*store);
        auto services = std::make_shared<vellora::EcuServices>();
        // The mediator's services look definitions up in the temporary store, where only this
        // test's definition has been installed.
        services->findDefinition = store->definitionLookup();
        host.services = services;
        host.installs = store.get();
        // The usual start is a chosen simulator port; a test that wants the port prompt selects
        // PortNone itself.
        selectPort(korr::PortSimulator);
        frontGuard.emplace(front);

        thread.start();
        queue.open();
        windows = std::make_unique<WatchedWindows>(&user, store.get());
        // The port search sees no real hardware. Discovery is bound to the loopback address, port
        // 0 lets the system pick a free port, and the firewall query does nothing, so the outcome
        // does not depend on the machine.
        windows->portPanelOptions.sources = portsettingstest::noDevices();
        windows->portPanelOptions.thread = &thread;
        windows->portPanelOptions.discovery.bindAddress = "127.0.0.1";
        windows->portPanelOptions.discovery.port = 0;
        windows->portPanelOptions.discovery.firewallQuery =
            [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
        // Made last, since it is given the host, the windows and the clock, which must all be
        // ready before it and outlive it.
        mediator = std::make_unique<PasswordMediator>(host.appServices(), host, host, *windows,
                                                      clock.clock());
    }
    void TearDown() override
    {
        // The calibration and the protocol are dropped while the mediator still exists; the
        // pumping that follows lets whatever this set off finish.
        if (mediator->ecu()) {
            mediator->ecu()->setCalibration(nullptr);
            mediator->ecu()->commsApi().destroyProtocol();
        }
        korr::testing::pumpEvents();
        // The mediator goes before the windows it works with, and the simulation is shut down
        // before its front is taken out of the hook.
        mediator.reset();
        EcuSimulation::shutdown();
        frontGuard.reset();
        // Dialogs that the mediator already had destroyed have a null view here and are skipped;
        // the rest go back through the object that made them.
        for (const auto& run : windows->runs)
            if (run->view)
                windows->destroyProgressDialog(run->view.get());
        for (auto* dialog : shownWindows<txcore::PortSelectionDialog>())
            dialog->reject();
        for (auto* wizard : shownWindows<txcore::NewCalWizard>())
            wizard->Destroy();
        if (txcore::CommsFailureDialog* failures = txcore::CommsFailureDialog::existing())
            failures->Destroy();
        // Carries out the deletions asked for above and delivers the last queued signals while the
        // windows object still exists.
        korr::testing::runPendingCalls();
        queue.emitQueuedSignals();
        windows.reset();
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        korr::testing::runPendingCalls();
        EcuMediator::processFlags() = {};
    }

    void selectPort(korr::PortType type)
    {
        txcore::PortSettings ports(user);
        ports.selectedType().setValue(type);
        // Any type but the simulator clears the name as well, so no old name stays behind beside
        // PortNone.
        ports.selectedName().setValue(type == korr::PortSimulator ? L"ECU Simulator" : L"");
    }
    korr::PortType selectedPort() { return txcore::PortSettings(user).selectedType().value(); }
    // Waits for the newest run to end with no transaction left: its result
    // (0xDEAD when it never ended).
    EcuError finishLast()
    {
        if (windows->runs.empty())
            return 0xDEAD;
        // Fixed at the call: if a reconnect starts another run meanwhile, this still reports the
        // older one. A test that expects a reconnect waits for the new run first.
        const std::shared_ptr<WatchedWindows::Run> run = windows->runs.back();
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] {
                // No main loop runs in the test, so idle work and the signals queued for the main
                // thread are driven by hand in each pass.
                wxTheApp->ProcessIdle();
                queue.emitQueuedSignals();
                // The result alone is not enough: the mediator may still hold the transaction when
                // the signal arrives, and the next command should find none active.
                return run->result && mediator->activeTransactionCount() == 0;
            },
            std::chrono::seconds(60)));
        return run->result.value_or(0xDEAD);
    }
    EcuError connect()
    {
        mediator->doConnect();
        return finishLast();
    }
    bool disconnect()
    {
        mediator->closeConnection();
        // True once the disconnect is over, false if it still runs after 30 seconds.
        return korr::testing::pumpUntil([&] { return !mediator->isDisconnecting(); },
                                        std::chrono::seconds(30));
    }
    void connectAndRead()
    {
        // A fatal assertion leaves only this helper, not the test. Callers therefore wrap the call
        // in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(connect(), 0u);
        ASSERT_TRUE(mediator->readCalibration());
        ASSERT_EQ(finishLast(), 0u);
        ASSERT_NE(mediator->ecu()->calibration(), nullptr);
    }
    // The port selection's Basic page once its search is over, with the
    // simulator's row chosen as the user's click chooses it.
    void chooseSimulator(txcore::PortSelectionDialog& dialog)
    {
        txcore::PortSettingsBasic& basic = *dialog.settingsPanel()->basicPage();
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            queue.emitQueuedSignals();
            return !basic.isBusy();
        }));
        // Once more after the wait, so that signals queued just as the search ended are delivered
        // before the rows are read.
        queue.emitQueuedSignals();
        const auto& rows = basic.visiblePorts().items();
        // Found by type and not by position, so the order of the list does not matter.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->type == korr::PortSimulator) {
                basic.selectRow(int(i));
                return;
            }
        FAIL() << "no simulator row";
    }
    vellora::Parameter* parameter(const char* name) const
    {
        // Null means either that no definition is loaded or that it lacks the name; a test that
        // needs to tell these apart has to check vdf itself.
        vellora::Vdf* vdf = mediator->ecu() ? mediator->ecu()->vdf() : nullptr;
        return vdf ? vdf->findParameter(korr::String(name), false, true) : nullptr;
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    // Must stay above user and source, whose initialisers build their paths from it. In the same
    // way unit precedes front, and user precedes host.
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    const korr::String source = pathText(dir / "simtest.vdf");
    std::shared_ptr<KeptFront> front = std::make_shared<KeptFront>(unit);
    std::optional<simhooks::FrontHook::Scope> frontGuard;
    std::unique_ptr<vellora::EcuInstallHandler> store;
    WindowsHost host{user};
    korr::RunnableThread thread;
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    std::unique_ptr<WatchedWindows> windows;
    FakeClock clock;
    std::unique_ptr<EcuMediator> mediator;
};

TEST_F(MediatorWindowsSimulator, AConnectWithoutAPortAsksForOneModallyAndUsesTheChoice)
{
    struct Case
    {
        const char* name;
        bool ok;
    };
    // Both rounds use the same mediator, Cancel first, so the second also shows that a failed
    // connect leaves it able to connect.
    for (const Case& c : {Case{"Cancel", false}, Case{"OK", true}}) {
        SCOPED_TRACE(c.name);
        selectPort(korr::PortNone);
        int asked = 0;
        // The runner takes the place of the modal loop: it gets the dialog, acts as the user and
        // returns the code the caller sees. An unexpected window is cancelled, so the test fails
        // without hanging.
        const gw::ModalRunnerHook::Scope answers([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<txcore::PortSelectionDialog*>(&shown);
            if (!dialog) {
                ADD_FAILURE() << "unexpected window " << shown.GetTitle();
                return wxID_CANCEL;
            }
            ++asked;
            EXPECT_EQ(dialog->GetTitle(), "Select Port");
            // The row is chosen in the Cancel round too, so the later check shows that a choice
            // which was made is still not stored.
            chooseSimulator(*dialog);
            if (!c.ok) {
                dialog->reject();
                return wxID_CANCEL;
            }
            // accept does the dialog's own work, such as storing the port; the returned code only
            // tells the caller how it ended. Both are needed.
            dialog->accept();
            return wxID_OK;
        });
        const EcuError result = connect();
        EXPECT_EQ(asked, 1);
        if (c.ok) {
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(selectedPort(), korr::PortSimulator);
            EXPECT_NE(parameter("trim"), nullptr) << "connected to the unit";
            ASSERT_TRUE(disconnect());
        } else {
            EXPECT_NE(result, 0u) << "no factory: the connect fails";
            EXPECT_EQ(selectedPort(), korr::PortNone) << "Cancel stores nothing";
            EXPECT_EQ(mediator->ecu()->vdf(), nullptr);
        }
    }
}

TEST_F(MediatorWindowsSimulator, ChangeConnectionOpensOnePortSelectionWhoseOkConnectsAgain)
{
    // The port selection must open modeless here, so anything reaching the modal runner is a
    // failure.
    const gw::ModalRunnerHook::Scope nothingModal([](wxDialog& shown) -> int {
        ADD_FAILURE() << "unexpected window " << shown.GetTitle();
        return wxID_CANCEL;
    });
    mediator->doConnect();
    // Looked for without waiting: the progress dialog has to be up when doConnect returns, and the
    // clicks must come while that connect still runs.
    std::vector<txcore::EcuProgressDialog*> progress = shownWindows<txcore::EcuProgressDialog>();
    ASSERT_EQ(progress.size(), 1u);
    gw::Button* change = progress[0]->changeConnectionButton();
    ASSERT_NE(change, nullptr);
    txcore::testing::click(change);
    txcore::testing::click(change);
    std::vector<txcore::PortSelectionDialog*> selection =
        shownWindows<txcore::PortSelectionDialog>();
    ASSERT_EQ(selection.size(), 1u) << "a second click raises the first";
    EXPECT_FALSE(selection[0]->IsModal());
    ASSERT_EQ(finishLast(), 0u) << "the connect goes on meanwhile";
    ASSERT_EQ(windows->runs.size(), 1u);

    // OK connects again through the choice.
    ASSERT_NO_FATAL_FAILURE(chooseSimulator(*selection[0]));
    selection[0]->accept();
    // The reconnect does not have to start inside accept, so the test waits for the second run to
    // appear. Calling finishLast at once could return the first run's old result.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return windows->runs.size() == 2;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(windows->runs[1]->message, korr::String("Connecting to ECU"));
    EXPECT_EQ(finishLast(), 0u);
    korr::testing::runPendingCalls();
    EXPECT_TRUE(shownWindows<txcore::PortSelectionDialog>().empty());

    // The ended dialog is not the one a later click raises: it opens a new
    // one, whose Cancel connects nothing.
    ASSERT_TRUE(disconnect());
    mediator->doConnect();
    ASSERT_EQ(windows->runs.size(), 3u);
    progress = shownWindows<txcore::EcuProgressDialog>();
    ASSERT_EQ(progress.size(), 1u);
    txcore::testing::click(progress[0]->changeConnectionButton());
    selection = shownWindows<txcore::PortSelectionDialog>();
    ASSERT_EQ(selection.size(), 1u);
    // The connect is finished before Cancel, so the count of 3 below can only grow if Cancel
    // itself started another run.
    EXPECT_EQ(finishLast(), 0u);
    selection[0]->reject();
    korr::testing::runPendingCalls();
    EXPECT_TRUE(shownWindows<txcore::PortSelectionDialog>().empty());
    EXPECT_EQ(windows->runs.size(), 3u);
}

TEST_F(MediatorWindowsSimulator, AWriteTheEcuRefusesIsListedInTheCommsFailures)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    ASSERT_NE(front->sim, nullptr);
    // Switched on only after the calibration was read, so the refusal concerns the write alone.
    front->sim->setReadOnly(true);
    ASSERT_NE(parameter("trim"), nullptr);
    // The engine's write cache gives the write up after its sixth refusal.
    mediator->ecu()->commsApi().writeCacheAdd(vellora::EcuDataRef{kTrimAddress, 1, 0}, {9});
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            queue.emitQueuedSignals();
            // The dialog may not exist until the first failure, so null counts as "not yet", and a
            // dialog without messages does too.
            const txcore::CommsFailureDialog* failures = txcore::CommsFailureDialog::existing();
            return failures && failures->messages().count() > 0;
        },
        std::chrono::seconds(60)));
    front->sim->setReadOnly(false);
    txcore::CommsFailureDialog* failures = txcore::CommsFailureDialog::existing();
    EXPECT_TRUE(failures->IsShown());
    // The repeated refusals of one write make one entry, not one for each attempt.
    ASSERT_EQ(failures->messages().count(), 1);
    // The expected text comes from the dialog's own formatter, so this checks the kind, address,
    // size and name reported, not the wording.
    EXPECT_EQ(failures->messages().at(0),
              txcore::CommsFailureDialog::failureText(txcore::CommsFailureKind::Write, kTrimAddress,
                                                      1, {korr::String("trim")}));
}

TEST_F(MediatorWindowsSimulator, NewCalibrationShowsTheWizardWhoseFinishMakesTheCalibration)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    const gw::ModalRunnerHook::Scope nothingModal([](wxDialog& shown) -> int {
        ADD_FAILURE() << "unexpected window " << shown.GetTitle();
        return wxID_CANCEL;
    });
    mediator->newCalibration();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !mediator->ecu()->commsApi().isOpen(); },
                                         std::chrono::seconds(30)))
        << "a new calibration is made off line";
    std::vector<txcore::NewCalWizard*> wizards = shownWindows<txcore::NewCalWizard>();
    ASSERT_EQ(wizards.size(), 1u);
    txcore::NewCalWizard* wizard = wizards[0];
    EXPECT_FALSE(wizard->IsModal());
    // Opened without an identity, the wizard begins with the choice of a definition;
    // selectIdentity then moves it on to the options.
    EXPECT_EQ(wizard->currentPage(), wizard->selectPage());
    wizard->selectIdentity(unit->identity());
    ASSERT_EQ(wizard->currentPage(), wizard->optionsPage());
    // Options is the last page, so going on from it finishes the wizard and makes the calibration.
    ASSERT_TRUE(wizard->goNext());
    korr::testing::runPendingCalls();
    EXPECT_TRUE(shownWindows<txcore::NewCalWizard>().empty());
    vellora::ICalibration* made = mediator->ecu()->calibration();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->vdf(), nullptr);
    EXPECT_TRUE(made->vdf()->identity().matches(unit->identity()));
    // The new calibration belongs to no file yet and does not count as modified.
    EXPECT_TRUE(mediator->fileName().empty());
    EXPECT_FALSE(mediator->isModified());

    // Given an identity, the wizard starts on that definition's options.
    int finished = 0;
    // Opened on the windows directly, with a callback of the test's own. The callback gets a
    // function, and calls it to obtain the calibration.
    windows->openNewCalWizard(&unit->identity(), [&](auto make) {
        ++finished;
        EXPECT_NE(make(), nullptr);
    });
    wizards = shownWindows<txcore::NewCalWizard>();
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0]->currentPage(), wizards[0]->optionsPage());
    ASSERT_TRUE(wizards[0]->goNext());
    EXPECT_EQ(finished, 1);
}

TEST_F(MediatorWindowsSimulator, AChangedDefinitionFileIsOfferedForReinstallWhileConnecting)
{
    ASSERT_EQ(connect(), 0u);
    ASSERT_TRUE(disconnect());
    ASSERT_EQ(parameter("boost"), nullptr);
    // The source file gains an object after it was installed.
    simtest::addParameter(*unit, "boost", kTrimAddress + 1, 1);
    vellora::saveVdfFile(*unit, source, 35);
    vellora::InstalledEcu installed;
    ASSERT_TRUE(store->findInstallation(vellora::EcuIdentityList{unit->identity()}, installed));
    namespace fs = std::filesystem;
    const fs::path copy(installed.fullInstallPath(*store).ToStdWstring());
    // The source is dated ten seconds after the installed copy. Both files may have been written
    // so close together that the file system's clock could not tell them apart.
    fs::last_write_time(fs::path(source.ToStdWstring()),
                        fs::last_write_time(copy) + std::chrono::seconds(10));

    // Re-installed, the definition is offered for reloading, which
    // connects again on it.
    struct Case
    {
        const char* name;
        int answer;
        int offers;
        bool reinstalled;
    };
    // The order matters, since the rounds share one store. Declining leaves the old copy for the
    // second round, whose re-install leaves the third with nothing to offer. There "boost" is
    // present from the round before, and the answer is never used.
    const Case cases[] = {
        {"not this time", wxID_CANCEL, 1, false},
        {"re-install", wxID_OK, 1, true},
        {"installed copy as new as its source", wxID_CANCEL, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int offers = 0;
        int reloads = 0;
        const gw::ModalRunnerHook::Scope answers([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<gw::TaskDialog*>(&shown);
            const wxString heading =
                dialog && dialog->headingLabel ? dialog->headingLabel->GetLabel() : wxString();
            if (dialog && shown.GetTitle() == "Update Installed ECU Definition") {
                ++offers;
                return c.answer;
            }
            if (dialog && heading == "Reload ECU Definition?") {
                ++reloads;
                return wxID_OK;
            }
            ADD_FAILURE() << "unexpected window " << shown.GetTitle() << ": " << heading;
            return wxID_CANCEL;
        });
        const std::size_t before = windows->runs.size();
        mediator->doConnect();
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                queue.emitQueuedSignals();
                // The newest run is looked up again in each pass, because a reload adds a second
                // one. A pending reconnect or disconnect also keeps the wait going, so the gap
                // between the two runs is not taken for the end.
                return windows->runs.back()->result && mediator->activeTransactionCount() == 0 &&
                       !mediator->isDisconnecting() && !mediator->reconnectPending();
            },
            std::chrono::seconds(60)));
        EXPECT_EQ(offers, c.offers);
        // A reload is offered only in the round that re-installs: 1 in the second, 0 in the first
        // and third. It brings a second run, so the counts below are 1, 2 and 1.
        EXPECT_EQ(reloads, c.offers && c.reinstalled ? 1 : 0);
        EXPECT_EQ(windows->runs.size() - before, std::size_t(reloads ? 2 : 1));
        EXPECT_EQ(windows->runs.back()->result, std::optional<EcuError>(0));
        EXPECT_EQ(parameter("boost") != nullptr, c.reinstalled);
        ASSERT_TRUE(disconnect());
    }
}

TEST_F(MediatorWindowsSimulator, AnAttendedClearAsksAndFollowsTheAnswerAndTheBox)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    struct Case
    {
        const char* name;
        int answer;
        bool ticked;
        bool clears;
    };
    // The box is ticked in both declining rounds, to show that the tick has no effect without Yes.
    // The two Yes rounds differ only in the box.
    const Case cases[] = {
        {"No", wxID_NO, true, false},
        {"closed", wxID_CANCEL, true, false},
        {"Yes without defaults", wxID_YES, false, true},
        {"Yes with defaults", wxID_YES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds copies of the texts and states, because the checks come after the call, when the
        // dialog may no longer exist.
        struct Seen
        {
            korr::String title;
            korr::String heading;
            korr::String body;
            korr::String box;
            bool boxTicked = false;
            int defaultId = 0;
        };
        std::vector<Seen> seen;
        const gw::ModalRunnerHook::Scope answers([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<gw::CustomDialog*>(&shown);
            // The clear prompt is recognised by being a CustomDialog with a check box somewhere
            // inside; any other window fails the test.
            gw::CheckBox* box = dialog ? childOf<gw::CheckBox>(*dialog) : nullptr;
            if (!box) {
                ADD_FAILURE() << "unexpected window " << shown.GetTitle();
                return wxID_CANCEL;
            }
            Seen s;
            s.title = korr::String(dialog->GetTitle());
            s.heading = dialog->headingLabel ? korr::String(dialog->headingLabel->GetLabel())
                                             : korr::String();
            s.body =
                dialog->bodyLabel ? korr::String(dialog->bodyLabel->GetLabel()) : korr::String();
            s.box = korr::String(box->GetLabel());
            // Read before the box is set to this round's value below, so it records the state the
            // user would first see.
            s.boxTicked = box->GetValue();
            s.defaultId = dialog->GetDefaultItem() ? dialog->GetDefaultItem()->GetId() : 0;
            seen.push_back(s);
            // The list is new in each round, so its size alone would take the picture four times;
            // the answer limits it to the "No" round.
            if (seen.size() == 1 && c.answer == wxID_NO)
                txcore::testing::screenshot(dialog, "clear-calibration.png");
            box->SetValue(c.ticked);
            return c.answer;
        });
        // The question is answered inside this call, so seen is already filled when it returns. A
        // declined clear comes back as a null transaction.
        const vellora::EcuTransactionPtr clear = mediator->clearCalibration(ClearMode::Command);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, host.appServices().applicationName);
        EXPECT_EQ(seen[0].heading, korr::String("This will clear the data in the ECU."));
        EXPECT_EQ(seen[0].body, korr::String("Continue?"));
        EXPECT_EQ(seen[0].box, korr::String("Set values to defaults where defined (recommended)."));
        EXPECT_TRUE(seen[0].boxTicked);
        // No is the default button, so pressing Enter without reading does not clear the data.
        EXPECT_EQ(seen[0].defaultId, wxID_NO);
        ASSERT_EQ(bool(clear), c.clears);
        if (!c.clears)
            continue;
        const auto* clearing = dynamic_cast<const vellora::EcuClearCal*>(clear.get());
        ASSERT_NE(clearing, nullptr);
        // The tick travels with the transaction itself, so the choice is checked there and not on
        // the dialog.
        EXPECT_EQ(clearing->toDefaults, c.ticked);
        EXPECT_EQ(windows->runs.back()->message, korr::String("Clearing calibration in ECU"));
        EXPECT_EQ(finishLast(), 0u);
    }
}

TEST_F(MediatorWindowsSimulator, ACleanVerifyShowsNoDifferencesInAnInformationBox)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    std::vector<std::pair<korr::String, long>> boxes;
    const gw::ModalRunnerHook::Scope answers([&](wxDialog& shown) -> int {
        // The plain wxWidgets message box passes through the same modal runner as the program's
        // own dialogs, so its text and style can be recorded here.
        auto* box = dynamic_cast<wxMessageDialog*>(&shown);
        if (!box) {
            ADD_FAILURE() << "unexpected window " << shown.GetTitle();
            return wxID_CANCEL;
        }
        boxes.emplace_back(korr::String(box->GetMessage()), box->GetMessageDialogStyle());
        return wxID_OK;
    });
    // Nothing was changed since the calibration was read, so the comparison with the ECU has
    // nothing to report.
    ASSERT_TRUE(mediator->verifyCalibration());
    EXPECT_EQ(finishLast(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, korr::String("No Differences"));
    // The style is a set of flags and may carry others, so each bit is tested by itself rather
    // than the whole value compared.
    EXPECT_TRUE(boxes[0].second & wxICON_INFORMATION);
    EXPECT_TRUE(boxes[0].second & wxOK);
}

} // namespace windowssimtest
