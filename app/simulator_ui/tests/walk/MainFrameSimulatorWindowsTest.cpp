// The main job's connect through the simulator's windows: with the port type
// "Simulator" and the simulator stopped, the real main frame's Connect shows
// the serial simulator window, which runs the unit chosen there and shows it
// (picker, channels); a value read through the mediator equals the
// simulator's memory, and a waveform row of the window drives the unit's
// channel. Pictures of the serial window
// running with waveform rows and of the Ethernet window, light and dark, at
// 100 % and 150 %.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/SimWaveform.h"
#include "app/docking/DockingViews.h"
#include "app/docking/model/DockingKinds.h"
#include "app/editors/ParameterGridModel.h"
#include "app/editors/ParameterGridPanel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/value_editors/EditorControls.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <wx/image.h>

namespace simulatorwindowswalk {

// The frame of the main job's walks: a unit with "trim", "RPM", "LOAD" and
// the map "fuel", installed in a store of the test's own, the "Simulator"
// port selected; the simulator's windows are its front.

constexpr std::uint32_t kRpm = 0x6300;
constexpr std::uint32_t kLoad = 0x6302;
constexpr std::uint32_t kMap = simtest::kCalStart + 0xA0;

inline korr::gui::wx::TextEdit* textEdit(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (auto* edit = dynamic_cast<korr::gui::wx::TextEdit*>(child))
            return edit;
        if (korr::gui::wx::TextEdit* inner = textEdit(*child))
            return inner;
    }
    return nullptr;
}

// The item of a menu or its submenus by its label.
inline wxMenuItem* itemLabelled(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().utf8_string() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = itemLabelled(*sub, label))
                return found;
    }
    return nullptr;
}

class SimulatorWindowsFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working layouts kept per version lie in the user's data
        // folder, one for the whole test program: an earlier test's (its
        // tabs, its User folder) must not open in this one.
        std::error_code kept;
        std::filesystem::remove_all(
            std::filesystem::path(
                korr::userDataPath(korr::String("templates"), false).toStdWString()),
            kept);
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        EcuMediator::processFlags() = {};
        simtest::addParameter(*unit, "trim", mediatortest::kTrimAddress, 1);
        vellora::Parameter* rpm = simtest::addParameter(*unit, "RPM", kRpm, 2);
        vellora::Parameter* load = simtest::addParameter(*unit, "LOAD", kLoad, 2);
        vellora::Map* map = unit->createMap();
        map->setName(korr::String("fuel"));
        map->setDataType(11);
        map->setAddress(kMap, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(0).setStartAndStep(0, 10000);
        map->axisObject(0).setChannelIndex(rpm->vdfIndex());
        map->axisObject(1).setCount(2);
        map->axisObject(1).setStartAndStep(0, 100);
        map->axisObject(1).setChannelIndex(load->vdfIndex());
        pokes.emplace_back(kMap, simtest::Bytes{1, 2, 3, 4, 5, 6});
        pokes.emplace_back(kRpm, simtest::Bytes{0, 0});
        pokes.emplace_back(kLoad, simtest::Bytes{0, 0});
        addObjects(*rpm, *load);
        const korr::String file = korr::testing::pathText(dir / "simtest.vdf");
        vellora::saveVdfFile(*unit, file, 35);
        store =
            std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        vellora::InstalledEcu installed(file);
        installed.install(*store);
        auto ecuServices = std::make_shared<vellora::EcuServices>();
        ecuServices->findDefinition = store->definitionLookup();
        // The working layout a frame keeps at its close in the test's own
        // folder: a frame made again reads none of another test's tabs.
        std::filesystem::create_directories(dir / "working layouts");
        user.setWorkingLayoutsFolder(korr::testing::pathText(dir / "working layouts"));
        txcore::PortSettings ports(user);
        ports.selectedType().setValue(korr::PortSimulator);
        ports.selectedName().setValue(L"ECU Simulator");
        services.ecuServices = ecuServices;
        services.installHandler = store.get();
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.ethernetListener.firewallQuery = [](std::uint16_t,
                                                     vellora::ZEthernetFirewallStatus&) {};
        services.deleteTempFolder = [] {};
        runner.emplace([](wxDialog& dialog) {
            if (korr::gui::wx::TextEdit* edit = textEdit(dialog))
                if (dialog.GetTitle().ToStdString().find("Password") != std::string::npos)
                    edit->SetValue(korr::String(simtest::kPassword));
            return int(wxID_OK);
        });
        frame = new txcore::AppMainFrame(services);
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
        EcuMediator::processFlags() = {};
        runner.reset();
    }
    // The test's own objects of the unit, before its definition is saved.
    virtual void addObjects(vellora::Parameter& /*rpm*/, vellora::Parameter& /*load*/) {}

    bool connectByToolBar()
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/connect");
        wxAuiToolBar* bar = frame->toolBar();
        if (!action || !bar)
            return false;
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(bar);
        bar->ProcessWindowEvent(click);
        return korr::testing::pumpUntil(
            [&] {
                // Connected, and the connect's synchronise has brought the
                // unit's calibration into the frame's image.
                return frame->session() && frame->session()->isConnected() &&
                       frame->session()->vdf() &&
                       frame->statusBar()->commsPane()->paneState() == 2 && frame->ecu() &&
                       frame->ecu()->synchronised();
            },
            std::chrono::seconds(60));
    }
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The program's object models and the editors of properties, as
    // start-up installs them.
    const korr::ModelCreatorHook::Scope modelCreator{korr::makeMetaObjectModel};
    korr::EditorControlsInstall editorControls;
    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    std::vector<std::pair<std::uint32_t, simtest::Bytes>> pokes;
    std::unique_ptr<vellora::EcuInstallHandler> store;
    korr::CommandHistory history;
    korr::UserSettings user;
    txcore::FrameServices services{user, user};
    std::optional<korr::gui::wx::ModalRunnerHook::Scope> runner;
    wxWeakRef<txcore::AppMainFrame> frame;
    wxWeakRef<wxFrame> view;
};

using korr::String;

class MainFrameSimulatorWindowsTest : public SimulatorWindowsFrame
{
protected:
    void SetUp() override
    {
        SimulatorWindowsFrame::SetUp();
        txcore::EcuSimPanelServices simulator;
        simulator.settings = &user;
        simulator.lookup = store->definitionLookup();
        simulator.folder = korr::testing::pathText(dir.path());
        windows = txcore::registerEcuSimulatorWindows(simulator);
        // The unit chosen in the serial window, which then waits hidden.
        txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
        ASSERT_NE(serial, nullptr);
        serial->panel()->chooseEcu(unit->name(), unit->version());
        serial->Hide();
    }
    void TearDown() override
    {
        if (frame)
            if (vellora::Ecu* ecu = frame->ecu())
                ecu->commsApi().destroyProtocol();
        windows.reset();
        korr::testing::pumpEvents();
        SimulatorWindowsFrame::TearDown();
    }
    bool connected()
    {
        return korr::testing::pumpUntil(
            [&] {
                return frame->session() && frame->session()->isConnected() && frame->ecu() &&
                       frame->ecu()->synchronised();
            },
            std::chrono::seconds(60));
    }
    void clickConnect()
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/connect");
        ASSERT_NE(action, nullptr);
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(frame->toolBar());
        frame->toolBar()->ProcessWindowEvent(click);
    }
    void save(wxWindow& window, const std::string& name)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        korr::testing::settle();
        wxBitmap shot;
        korr::gui::wx::renderWindowToBitmap(&window, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name + ".png").string(),
                                       wxBITMAP_TYPE_PNG);
    }

    std::shared_ptr<void> windows;
};

TEST_F(MainFrameSimulatorWindowsTest, ConnectShowsTheSerialWindowWhichRunsTheChosenUnit)
{
    clickConnect();
    ASSERT_TRUE(connected());
    txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
    ASSERT_NE(serial, nullptr);
    txcore::EcuSimPanel& panel = *serial->panel();
    EXPECT_TRUE(serial->IsShown());
    EXPECT_TRUE(panel.isEngineRunning());
    EXPECT_EQ(panel.picker()->value().first, unit->name().toUtf8());
    EXPECT_EQ(String(panel.runButton()->GetLabel()), String("Stop &Simulation"));

    // A value read through the mediator is the simulator's byte.
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
    ASSERT_NE(sim, nullptr);
    simtest::pokeMemory(*sim, mediatortest::kTrimAddress, {57});
    ASSERT_TRUE(frame->mediator()->readCalibration());
    vellora::Parameter* trim = frame->ecu()->vdf()->findParameter(String("trim"), false, true);
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->ecu()->calibration() &&
                   trim->readRaw(vellora::SiteIndex{}, frame->ecu()).toDouble() == 57.0;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(simtest::peekMemory(*sim, mediatortest::kTrimAddress, 1), simtest::Bytes{57});

    // The window's channels: RPM driven by a waveform reaches the unit.
    ASSERT_EQ(panel.grid()->insertItemsByName({String("RPM"), String("LOAD")}, -1), 2);
    korr::SimWaveform* wave = panel.grid()->waveformAt(0);
    ASSERT_NE(wave, nullptr);
    wave->waveShape = korr::SimWaveformShape::SawUp;
    wave->waveMin = 100;
    wave->waveMax = 5000;
    wave->waveStep = 0.05;
    wave->waveRateMs = 10;
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return simtest::peekMemory(*sim, kRpm, 2) != simtest::Bytes{0, 0};
        },
        std::chrono::seconds(30)));
}

TEST_F(MainFrameSimulatorWindowsTest, PicturesOfTheSerialAndEthernetWindows)
{
    clickConnect();
    ASSERT_TRUE(connected());
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
        ASSERT_NE(serial, nullptr);
        txcore::ParameterGridPanel& grid = *serial->panel()->grid();
        if (grid.entryCount() == 0) {
            grid.insertItemsByName({String("RPM"), String("LOAD")}, -1);
            if (korr::SimWaveform* wave = grid.waveformAt(0)) {
                wave->waveShape = korr::SimWaveformShape::Sine;
                wave->waveMin = 0;
                wave->waveMax = 8000;
                wave->waveRateMs = 100;
            }
        }
        serial->SetSize(serial->FromDIP(wxSize(720, 760)));
        serial->Layout();
        save(*serial, std::string("simulator-serial-") + shot.name);
        txcore::EthernetEcuSimFrame* ethernet = txcore::showEthernetEcuSimulator();
        ASSERT_NE(ethernet, nullptr);
        ethernet->SetSize(ethernet->FromDIP(wxSize(720, 700)));
        ethernet->Layout();
        save(*ethernet, std::string("simulator-ethernet-") + shot.name);
        ethernet->Destroy();
        korr::testing::pumpEvents();
    }
}

} // namespace simulatorwindowswalk
