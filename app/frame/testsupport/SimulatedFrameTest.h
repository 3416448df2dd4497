#pragma once
// What the walks on the real main frame share: a unit as the mediator tests
// set it up ("trim", the axis channels "RPM" and "LOAD" and the map "fuel"),
// installed in a store of the test's own, the "Simulator" port selected, and
// a main frame over services whose dialogs answer OK (the password prompt
// with the simulator's password). The simulator's front fills the map's
// bytes and the channels' first operating point once the simulation runs,
// and keeps the running simulation for the test. A test adds its own objects
// in addObjects and their first bytes in `pokes`.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/docking/DockingViews.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimInterfaces.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/value_editors/EditorControls.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace walkframe {

// The first window of the type below the window (depth first), or null.
template <class T>
T* findWindow(wxWindow* under)
{
    for (wxWindow* child : under->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* inner = findWindow<T>(child))
            return inner;
    }
    return nullptr;
}

// A simulator front that acts once the inner one has shown and started the
// simulation (a test's Stop, or its dialog, at the moment the connect waits).
class ActingFront : public ISimulatorFront
{
public:
    ActingFront(std::shared_ptr<ISimulatorFront> inner, std::function<void()> act)
        : inner_(std::move(inner)), act_(std::move(act))
    {}
    void showAndRun(EcuSimulation& simulation) override
    {
        inner_->showAndRun(simulation);
        act_();
    }

private:
    std::shared_ptr<ISimulatorFront> inner_;
    std::function<void()> act_;
};

// A click on the button as its handlers hear it.
inline void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}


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

// The simulator's front: the simulator's set-up empties the memory of a new
// definition, so the first bytes go in after it.
class UnitFront : public ISimulatorFront
{
public:
    UnitFront(std::shared_ptr<vellora::Vdf> vdf,
              std::vector<std::pair<std::uint32_t, simtest::Bytes>> pokes)
        : inner_(vdf), pokes_(std::move(pokes))
    {}
    void showAndRun(EcuSimulation& sim) override
    {
        inner_.showAndRun(sim);
        for (const auto& [address, bytes] : pokes_)
            simtest::pokeMemory(sim, address, bytes);
        running = &sim;
    }
    std::atomic<EcuSimulation*> running{nullptr};

private:
    mediatortest::SimulatorFront inner_;
    std::vector<std::pair<std::uint32_t, simtest::Bytes>> pokes_;
};

class SimulatedFrameTest : public ::testing::Test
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
        front = std::make_shared<UnitFront>(unit, pokes);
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
            if (korr::gui::wx::TextEdit* edit = textEdit(dialog))
                if (dialog.GetTitle().ToStdString().find("Password") != std::string::npos)
                    edit->SetValue(korr::String(simtest::kPassword));
            return int(wxID_OK);
        });
        // The walks place and size the frame themselves: it starts restored
        // (a first start opens maximized, which the test display has no
        // window manager to undo).
        user.setMaximized(false);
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
        frontGuard.reset();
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
    simtest::Bytes unitBytes(std::uint32_t address, std::size_t size)
    {
        return simtest::peekMemory(*front->running.load(), address, size);
    }
    // The command is enabled, at the latest after the commands' states were
    // refreshed at idle time (30 s at most).
    bool enabledSoon(const char* id)
    {
        return korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return frame->actions()->find(id)->isEnabled();
            },
            std::chrono::seconds(30));
    }
    // The menu of the frame's bar with that label ("EC&U"), or null.
    wxMenu* menuLabelled(const char* label) const
    {
        wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
        for (std::size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            if (bar->GetMenuLabel(i) == label)
                return bar->GetMenu(i);
        return nullptr;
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
    std::shared_ptr<UnitFront> front;
    std::optional<simhooks::FrontHook::Scope> frontGuard;
    wxWeakRef<txcore::AppMainFrame> frame;
    wxWeakRef<wxFrame> view;
};

} // namespace walkframe
