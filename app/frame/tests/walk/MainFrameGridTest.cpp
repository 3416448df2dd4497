// The calibration grid on a real main frame connected through its tool bar
// to the in-process simulator (the "Simulator" port type): a map of the
// simulated unit, whose axis channels "RPM" and "LOAD" the unit serves live,
// is shown in a MetaGrid2 on the session's model (in a test window, until
// grid panels exist). The grid follows the unit's operating point with the
// position box and a trail, a value typed into the set-value pop-up reaches
// the unit's memory, and the frame's command history undoes it there (the
// cell and the unit get back what the frame's calibration held before).
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/docking/DockingViews.h"
#include "app/docking/model/DockingKinds.h"
#include "app/editors/MetaGrid2.h"
#include "app/editors/SetValuePopupWindow.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/status_panes/CommsStatePane.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace mainframegridtest {

using korr::String;
using simtest::Bytes;
using txcore::AppMainFrame;
using txcore::FrameServices;
namespace gw = korr::gui::wx;

constexpr std::uint32_t kRpm = 0x6300;
constexpr std::uint32_t kLoad = 0x6302;
constexpr std::uint32_t kMap = simtest::kCalStart + 0xA0;

gw::TextEdit* textEdit(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (auto* edit = dynamic_cast<gw::TextEdit*>(child))
            return edit;
        if (gw::TextEdit* inner = textEdit(*child))
            return inner;
    }
    return nullptr;
}

// The unit as the mediator tests set it up, with the map's bytes and the
// channels at their first operating point; the running simulation is kept
// for the test.
class GridFront : public ISimulatorFront
{
public:
    explicit GridFront(std::shared_ptr<vellora::Vdf> vdf) : inner_(vdf) {}
    void showAndRun(EcuSimulation& sim) override
    {
        simtest::pokeMemory(sim, kMap, {1, 2, 3, 4, 5, 6});
        simtest::pokeMemory(sim, kRpm, {0, 0});
        simtest::pokeMemory(sim, kLoad, {0, 0});
        running = &sim;
        inner_.showAndRun(sim);
    }
    std::atomic<EcuSimulation*> running{nullptr};

private:
    mediatortest::SimulatorFront inner_;
};

class MainFrameGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        EcuMediator::processFlags() = {};
        simtest::addParameter(*unit, "trim", mediatortest::kTrimAddress, 1);
        vellora::Parameter* rpm = simtest::addParameter(*unit, "RPM", kRpm, 2);
        vellora::Parameter* load = simtest::addParameter(*unit, "LOAD", kLoad, 2);
        vellora::Map* map = unit->createMap();
        map->setName(String("fuel"));
        map->setDataType(11);
        map->setAddress(kMap, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(0).setStartAndStep(0, 10000);
        map->axisObject(0).setChannelIndex(rpm->vdfIndex());
        map->axisObject(1).setCount(2);
        map->axisObject(1).setStartAndStep(0, 100);
        map->axisObject(1).setChannelIndex(load->vdfIndex());
        const String file = korr::testing::pathText(dir / "simtest.vdf");
        vellora::saveVdfFile(*unit, file, 35);
        store =
            std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        vellora::InstalledEcu installed(file);
        installed.install(*store);
        auto ecuServices = std::make_shared<vellora::EcuServices>();
        ecuServices->findDefinition = store->definitionLookup();
        txcore::PortSettings ports(user);
        ports.selectedType().setValue(korr::PortSimulator);
        ports.selectedName().setValue(L"ECU Simulator");
        front = std::make_shared<GridFront>(unit);
        frontGuard.emplace(front);
        services.ecuServices = ecuServices;
        services.installHandler = store.get();
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.ethernetListener.firewallQuery = [](std::uint16_t,
                                                     vellora::ZEthernetFirewallStatus&) {};
        services.deleteTempFolder = [] {};
        runner.emplace([](wxDialog& dialog) {
            if (gw::TextEdit* edit = textEdit(dialog))
                if (dialog.GetTitle().ToStdString().find("Password") != std::string::npos)
                    edit->SetValue(String(simtest::kPassword));
            return int(wxID_OK);
        });
        frame = new AppMainFrame(services);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        if (view)
            view->Destroy();
        korr::testing::pumpEvents();
        if (frame) {
            if (vellora::Ecu* ecu = frame->ecu())
                ecu->commsApi().destroyProtocol();
            frame->mediator()->setModified(false);
            frame->Close(true);
        }
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !frame;
        });
        EcuSimulation::shutdown();
        frontGuard.reset();
        EcuMediator::processFlags() = {};
        runner.reset();
    }
    bool connectByToolBar()
    {
        gw::Action* action = frame->actions()->find("actions/connect");
        wxAuiToolBar* bar = frame->toolBar();
        if (!action || !bar)
            return false;
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(bar);
        bar->ProcessWindowEvent(click);
        return korr::testing::pumpUntil(
            [&] {
                return frame->session() && frame->session()->isConnected() &&
                       frame->session()->vdf() && frame->statusBar()->commsPane()->paneState() == 2;
            },
            std::chrono::seconds(60));
    }
    Bytes unitBytes(std::uint32_t address, std::size_t size)
    {
        return simtest::peekMemory(*front->running.load(), address, size);
    }

    gw::ProgramGraphicsScope graphics;
    // The program's object models, as start-up installs them.
    const korr::ModelCreatorHook::Scope modelCreator{korr::makeMetaObjectModel};
    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    std::unique_ptr<vellora::EcuInstallHandler> store;
    korr::CommandHistory history;
    korr::UserSettings user;
    FrameServices services{user, user};
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::shared_ptr<GridFront> front;
    std::optional<simhooks::FrontHook::Scope> frontGuard;
    wxWeakRef<AppMainFrame> frame;
    wxWeakRef<wxFrame> view;
};

TEST_F(MainFrameGridTest, TheGridFollowsTheUnitAndItsTypedValueIsUndone)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    korr::IMetaObjectModel* model = session->metaObjectModel(map);
    ASSERT_NE(model, nullptr);
    view = new wxFrame(frame, wxID_ANY, "fuel", wxPoint(40, 40), wxSize(360, 160));
    auto* grid = new korr::MetaGrid2(view);
    grid->setObjectModel(model);
    view->Show();
    grid->SetSize(view->GetClientSize());
    grid->layoutNow();
    grid->trails().setTrailMode(korr::TrailMode::Enabled);
    grid->setFollowMode(korr::FollowMode::Hard);

    // The unit's operating point moves to RPM 20000, LOAD 100: site (1, 2).
    simtest::pokeMemory(*front->running.load(), kRpm, {0x20, 0x4E});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const korr::SiteSelection& s = grid->selection();
            return s.count() == 1 && s.at(0) == korr::ModelIndex(1, 2) &&
                   grid->trails().trailValue(2, 1) > 0.0;
        },
        std::chrono::seconds(30)));

    // A typed value reaches the unit; the frame's history undoes it there.
    grid->setFollowMode(korr::FollowMode::Off);
    const double before = model->getScaled(model->makeIndex(1, 2), nullptr).toDouble();
    wxWindow* window = nullptr;
    ASSERT_TRUE(grid->startEdit("9", &window));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("99");
    popup->apply();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{99}; },
                                         std::chrono::seconds(30)));
    ASSERT_TRUE(history.canUndo());
    history.undo();
    // The frame's calibration holds what the grid showed before the edit;
    // undo puts that back into it and into the unit.
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), before);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap + 5, 1) == Bytes{std::uint8_t(before)}; },
        std::chrono::seconds(30)));
}

} // namespace mainframegridtest
