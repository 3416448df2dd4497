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
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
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
#include <wx/weakref.h>

#include <wx/image.h>

namespace simulatorwindowswalk {

// The frame of the main job's walks (its fixture), with the simulator's
// windows as the front: registered after the fixture's own, theirs is the
// one in effect.
using SimulatorWindowsFrame = walkframe::SimulatedFrameTest;
using walkframe::kRpm;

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
        simulator.store = store.get();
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

// Each scale's pictures come from windows made at that scale, as a desktop
// at that scale makes them, each fitted to its content.
TEST_F(MainFrameSimulatorWindowsTest, PicturesOfTheSerialAndEthernetWindows)
{
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // The window of the scale before goes first (its engine with it).
        if (wxWindow* old = txcore::ecuSimulatorWindow().window()) {
            wxWeakRef<wxWindow> gone(old);
            old->Destroy();
            ASSERT_TRUE(korr::testing::pumpUntil([&] {
                wxTheApp->ProcessIdle();
                return !gone;
            }));
        }
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
        ASSERT_NE(serial, nullptr);
        txcore::EcuSimPanel& panel = *serial->panel();
        panel.chooseEcu(unit->name(), unit->version());
        if (!panel.isEngineRunning())
            panel.toggleRunning();
        ASSERT_TRUE(panel.isEngineRunning());
        txcore::ParameterGridPanel& grid = *panel.grid();
        if (grid.entryCount() == 0)
            ASSERT_EQ(grid.insertItemsByName({String("RPM"), String("LOAD")}, -1), 2);
        if (korr::SimWaveform* wave = grid.waveformAt(0)) {
            wave->waveShape = korr::SimWaveformShape::Sine;
            wave->waveMin = 0;
            wave->waveMax = 8000;
            wave->waveRateMs = 100;
        }
        serial->Fit();
        panel.fitToDisplay(*serial);
        // The picker names the unit; every file row's edit is inside the
        // window or reachable by scrolling.
        EXPECT_FALSE(String(panel.picker()->text()).empty());
        korr::testing::pumpUntil([&] { return false; }, std::chrono::milliseconds(300));
        save(*serial, std::string("simulator-serial-") + shot.name);
        txcore::EthernetEcuSimFrame* ethernet = txcore::showEthernetEcuSimulator();
        ASSERT_NE(ethernet, nullptr);
        // Running: its options show the disabled look.
        ethernet->panel()->chooseEcu(unit->name(), unit->version());
        ethernet->panel()->toggleRunning();
        EXPECT_TRUE(ethernet->panel()->isEngineRunning());
        ethernet->Fit();
        ethernet->panel()->fitToDisplay(*ethernet);
        save(*ethernet, std::string("simulator-ethernet-") + shot.name);
        ethernet->panel()->toggleRunning();
        ethernet->Destroy();
        korr::testing::pumpEvents();
    }
}

} // namespace simulatorwindowswalk
