// A connect through the mediator to the simulated ECU under the real
// progress dialog: the dialog shows the run and closes itself after the
// clean connect and synchronise.
#include "app/mediator/windows/MediatorWindows.h"

#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/mediator/windows/CommsFailureDialog.h"
#include "app/mediator/windows/EcuBaudRateControls.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <wx/app.h>
#include <wx/msgdlg.h>

using namespace mediatortest;
using namespace simtest;

namespace {

class Front : public ISimulatorFront
{
public:
    explicit Front(std::shared_ptr<Vdf> vdf) : vdf_(std::move(vdf)) {}
    void showAndRun(EcuSimulation& sim) override
    {
        sim.setup(korr::String("COM"), vdf_.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        sim.start();
    }

private:
    std::shared_ptr<Vdf> vdf_;
};

class PasswordMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    korr::String storedPassword() override { return korr::String(kPassword); }
};

// The real windows, keeping an eye on each progress dialog made.
class WatchedWindows : public txcore::MediatorWindows
{
public:
    using MediatorWindows::MediatorWindows;
    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override
    {
        IEcuProgressView* view =
            MediatorWindows::createProgressDialog(message, transaction, signals);
        views.emplace_back(view);
        return view;
    }
    std::vector<korr::GuardedPtr<IEcuProgressView>> views;
};

TEST(MediatorWindows, ConnectsUnderTheProgressDialog)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    user.options().safetyWarning = false;

    auto vdf = makeHostDefinition();
    FakeHost host;
    auto services = std::make_shared<EcuServices>();
    services->findDefinition = [vdf](const EcuIdentityList&) { return vdf; };
    host.services = services;
    txcore::PortSettings settings(host.settings);
    settings.selectedType().setValue(korr::PortSimulator);
    settings.selectedName().setValue(L"ECU Simulator");
    const simhooks::FrontHook::Scope frontGuard(std::make_shared<Front>(vdf));
    WatchedWindows windows(&user);
    FakeClock clock;
    {
        PasswordMediator mediator(host.appServices(), host, host, windows, clock.clock());
        mediator.doConnect();
        ASSERT_EQ(windows.views.size(), 1u);
        ASSERT_TRUE(windows.views[0]);
        EXPECT_TRUE(windows.views[0]->stayOpen());
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return !windows.views[0];
            },
            std::chrono::seconds(60)))
            << "a clean connect closes its dialog";
        EXPECT_EQ(mediator.ecu()->vdf(), vdf.get());
        EXPECT_EQ(mediator.activeTransactionCount(), 0u);

        mediator.ecu()->setCalibration(nullptr);
        mediator.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
    }
    EcuSimulation::shutdown();
}

// A run that is over before its modal dialog is shown (a transaction that
// completes inside its start): the dialog must not be destroyed under the
// caller, and the modal call answers at once with the run's ending.
TEST(MediatorWindows, ARunOverBeforeTheModalDialogIsShown)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    struct Case
    {
        const char* name;
        vellora::EcuError result;
        DialogAnswer code;
    };
    const Case cases[] = {
        {"clean success", 0, DialogAnswer::Ok},
        {"aborted", vellora::ecuerror::kAborted | vellora::ecuerror::kAbortedByUser,
         DialogAnswer::Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        txcore::MediatorWindows windows(&user);
        vellora::TransactionSignals signals;
        IEcuProgressView* view =
            windows.createProgressDialog(korr::String("Reading"), nullptr, signals);
        ASSERT_NE(view, nullptr);
        korr::GuardedPtr<IEcuProgressView> watched(view);
        signals.completed->emit(c.result);
        wxTheApp->ProcessIdle();
        ASSERT_TRUE(watched) << "the dialog went before the caller showed it";

        // Should the dialog wait for the user after all, end it so that the
        // test fails instead of hanging.
        txcore::testing::Actor ender([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* d = dynamic_cast<txcore::EcuProgressDialog*>(top); d && d->IsModal()) {
                    d->EndModal(wxID_CANCEL);
                    return true;
                }
            return false;
        });
        EXPECT_EQ(view->showModal(), c.code);
        ASSERT_TRUE(watched);
        windows.destroyProgressDialog(view);
        wxTheApp->ProcessIdle();
        EXPECT_FALSE(watched);

        // Shown modelessly afterwards, it goes at once.
        vellora::TransactionSignals modeless;
        korr::GuardedPtr<IEcuProgressView> other(
            windows.createProgressDialog(korr::String("Reading"), nullptr, modeless));
        ASSERT_TRUE(other);
        modeless.completed->emit(c.result);
        wxTheApp->ProcessIdle();
        ASSERT_TRUE(other);
        other->show();
        wxTheApp->ProcessIdle();
        EXPECT_FALSE(other);
    }
}

// The windows the mediator's windows make ask the window host they were
// made with: the baud-rate controls of a progress dialog and the comms
// failure window's verify button.
TEST(MediatorWindows, TheirWindowsAskTheWindowHostTheyAreMadeWith)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    txcore::testing::FakeWindowHost host;
    txcore::MediatorWindows windows(&user, nullptr, &host);

    vellora::TransactionSignals signals;
    IEcuProgressView* view =
        windows.createProgressDialog(korr::String("Connecting"), nullptr, signals);
    ASSERT_NE(view, nullptr);
    signals.guiMessage->emit(korr::String());
    txcore::EcuProgressDialog* dialog = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<txcore::EcuProgressDialog*>(top))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->baudRateControls(), nullptr);
    txcore::testing::click(dialog->baudRateControls()->detectRateButton());
    EXPECT_EQ(host.detects, 1);
    windows.destroyProgressDialog(view);

    vellora::Operation request;
    request.command.code = vellora::commscode::kRead;
    request.command.address = 0x100;
    request.command.size = 4;
    windows.addCommsFailure(request, nullptr);
    txcore::CommsFailureDialog* failures = txcore::CommsFailureDialog::existing();
    ASSERT_NE(failures, nullptr);
    txcore::testing::click(failures->verifyButton());
    EXPECT_EQ(host.verifies, 1);
    failures->Close(true);
    wxTheApp->ProcessIdle();
}

// The question box answers the Yes button's id: Yes is true, No and closing
// are false (a Yes taken for No would never overwrite a calibration).
TEST(MediatorWindowsQuestion, YesNoIsTrueOnlyForYes)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    txcore::MediatorWindows windows;
    struct Case
    {
        int button;
        bool yes;
    };
    for (const Case& c : {Case{wxID_YES, true}, Case{wxID_NO, false}, Case{wxID_CANCEL, false}}) {
        SCOPED_TRACE(c.button);
        std::vector<korr::String> asked;
        const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&shown))
                asked.push_back(korr::String(box->GetMessage()));
            return c.button;
        });
        EXPECT_EQ(windows.askYesNo(korr::String("Calibration already exists.  Overwrite?")), c.yes);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], korr::String("Calibration already exists.  Overwrite?"));
    }
}

} // namespace
