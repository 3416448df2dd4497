// The walk through the real main frame on the test display, against the
// in-process simulator of the "Simulator" port type: the frame's tool bar
// connects, the status bar's comms pane and gauge follow the connection, a
// tab of the document panel is made, renamed, put into a group and read back
// from the layout it wrote, and a Cancel at the save prompt keeps the frame
// with its edits until a close without changes ends it.
#include "app/docking/DockingViews.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "app/status_panes/CommsStatePane.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TabControl.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mainframewalktest {

using korr::String;
using txcore::AppMainFrame;
using txcore::FrameServices;
using txcore::MainDocumentPanel;
namespace gw = korr::gui::wx;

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

class MainFrameWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        EcuMediator::processFlags() = {};
        // The simulated unit's definition, installed where the frame's ECU
        // looks it up.
        simtest::addParameter(*unit, "trim", mediatortest::kTrimAddress, 1);
        // Two maps for the Maps menu.
        for (const char* name : {"Boost Target", "Fuel Base"}) {
            vellora::Map* map = unit->createMap();
            map->setName(String(name));
            map->setAddress(simtest::kCalStart + (name[0] == 'B' ? 0x40 : 0x60), 1);
            map->axisObject(0).setCount(2);
            map->axisObject(1).setCount(2);
        }
        const String file = korr::testing::pathText(dir / "simtest.vdf");
        vellora::saveVdfFile(*unit, file, 35);
        store =
            std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        vellora::InstalledEcu installed(file);
        installed.install(*store);
        auto ecuServices = std::make_shared<vellora::EcuServices>();
        ecuServices->findDefinition = store->definitionLookup();
        // The port: the in-process simulator.
        txcore::PortSettings ports(user);
        ports.selectedType().setValue(korr::PortSimulator);
        ports.selectedName().setValue(L"ECU Simulator");
        frontGuard.emplace(std::make_shared<mediatortest::SimulatorFront>(unit));

        services.ecuServices = ecuServices;
        services.installHandler = store.get();
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.ethernetListener.firewallQuery = [](std::uint16_t,
                                                     vellora::ZEthernetFirewallStatus&) {};
        services.deleteTempFolder = [] {};
        runner.emplace([this](wxDialog& dialog) {
            const std::string title = dialog.GetTitle().ToStdString();
            prompts.push_back(title);
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                fileDialogs.push_back(files->GetMessage().utf8_string());
                return int(wxID_CANCEL);
            }
            if (title.find("Save Calibration") != std::string::npos)
                return saveAnswer;
            if (gw::TextEdit* edit = textEdit(dialog)) {
                if (title.find("Password") != std::string::npos)
                    edit->SetValue(String(simtest::kPassword));
                else if (!typed.empty())
                    edit->SetValue(String::fromUtf8(typed));
            }
            return int(wxID_OK);
        });
        makeFrame();
    }
    void makeFrame()
    {
        frame = new AppMainFrame(services);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void closeFrame()
    {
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
    }
    void TearDown() override
    {
        closeFrame();
        EcuSimulation::shutdown();
        frontGuard.reset();
        EcuMediator::processFlags() = {};
        runner.reset();
    }
    // Waits for the connect's progress dialog, which closes by itself once
    // its run ended.
    bool othersClosed()
    {
        return korr::testing::pumpUntil(
            [&] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (dynamic_cast<wxDialog*>(window) && window->IsShown())
                        return false;
                return true;
            },
            std::chrono::seconds(30));
    }
    bool connectByToolBar()
    {
        clickTool("actions/connect");
        // Connected, with the definition the store gave.
        return korr::testing::pumpUntil(
            [&] {
                return frame->session() && frame->session()->isConnected() &&
                       frame->session()->vdf() && frame->statusBar()->commsPane()->paneState() == 2;
            },
            std::chrono::seconds(60));
    }
    // Clicks the tool bar's tool of the command.
    void clickTool(const char* id)
    {
        gw::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr);
        wxAuiToolBar* bar = frame->toolBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->FindTool(action->id()), nullptr) << id << " has no tool";
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(bar);
        bar->ProcessWindowEvent(click);
    }
    std::vector<std::string> titles() const
    {
        MainDocumentPanel* panel = frame->documentPanel();
        std::vector<std::string> out;
        for (int i = 0; i < panel->pageCount(); ++i)
            out.push_back(panel->pageTitle(panel->pageAt(i)).toUtf8());
        return out;
    }
    // The menu of the bar with that label ("EC&U"), or null.
    wxMenu* menuLabelled(const char* label) const
    {
        wxMenuBar* bar = frame->GetMenuBar();
        for (std::size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            if (bar->GetMenuLabel(i) == label)
                return bar->GetMenu(i);
        return nullptr;
    }
    // Chooses the command's item in the menu as a click does.
    void choose(const char* menuLabel, const char* id)
    {
        wxMenu* menu = menuLabelled(menuLabel);
        ASSERT_NE(menu, nullptr) << menuLabel;
        gw::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr) << id;
        wxMenuItem* item = menu->FindItem(action->id());
        ASSERT_NE(item, nullptr) << id << " is not in " << menuLabel;
        ASSERT_TRUE(item->IsEnabled()) << id << " is disabled";
        menu->SendEvent(action->id());
    }
    // The next update of the commands' states has run.
    bool enabledSoon(const char* id)
    {
        return korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return frame->actions()->find(id)->isEnabled();
            },
            std::chrono::seconds(30));
    }
    simtest::Bytes trimInEcu() const
    {
        return simtest::peekMemory(*EcuSimulation::instance(EcuSimulation::Mode::Serial),
                                   mediatortest::kTrimAddress, 1);
    }
    bool ecuHoldsTrim(std::uint8_t value)
    {
        return korr::testing::pumpUntil([&] { return trimInEcu() == simtest::Bytes{value}; },
                                        std::chrono::seconds(30));
    }
    std::vector<std::string> itemLabels(wxMenu& menu) const
    {
        std::vector<std::string> out;
        for (wxMenuItem* item : menu.GetMenuItems())
            out.push_back(item->GetItemLabelText().ToStdString());
        return out;
    }
    String saveLayout()
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"template", out);
            frame->documentPanel()->save(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    void loadLayout(const String& text)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"template", in);
        frame->documentPanel()->load(in);
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    std::unique_ptr<vellora::EcuInstallHandler> store;
    korr::CommandHistory history;
    korr::UserSettings user;
    FrameServices services{user, user};
    std::vector<std::string> prompts;
    int saveAnswer = wxID_CANCEL;
    std::string typed;
    std::vector<std::string> fileDialogs;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::optional<simhooks::FrontHook::Scope> frontGuard;
    wxWeakRef<AppMainFrame> frame;
};

TEST_F(MainFrameWalkTest, ConnectsByItsToolBarAndKeepsItsTabsAndEditsUntilAClosePasses)
{
    txcore::StatusBar* bar = frame->statusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->commsPane()->look().text, "Disconnected");

    // The tool bar's Connect.
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->session() && frame->session()->isConnected(); },
        std::chrono::seconds(60)))
        << "prompts: " << prompts.size();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return bar->commsPane()->paneState() == 2; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(bar->commsPane()->look().text, "Online");
    // The connect's progress went to the gauge, whose end counts down.
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return bar->holdsAnimTimer(); }, std::chrono::seconds(30)));
    ASSERT_NE(frame->session()->vdf(), nullptr) << "the definition came from the store";
    EXPECT_TRUE(frame->actions()->find("actions/disconnect")->isEnabled());

    // A tab, renamed, put into a group.
    MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_TRUE(panel->canCreateTabs());
    txcore::IWorkPage* page = panel->addWorkPage(String("Walk"));
    ASSERT_NE(page, nullptr);
    gw::TabPage tab = panel->findPage(korr::Variant(String("Walk")));
    ASSERT_FALSE(tab.isNull());
    typed = "Renamed walk";
    panel->renameTab(tab);
    EXPECT_EQ(panel->pageTitle(tab), "Renamed walk");
    const korr::Uuid group = panel->tabControl()->addGroup(String("Walk group"));
    panel->moveTabToGroup(tab, group);
    EXPECT_TRUE(frame->layoutChanged());

    // The layout it writes reads back to the same tabs and groups.
    const std::vector<std::string> before = titles();
    const String layout = saveLayout();
    panel->clearPages();
    loadLayout(layout);
    EXPECT_EQ(titles(), before);
    EXPECT_EQ(saveLayout(), layout);
    EXPECT_NE(panel->tabControl()->findGroup(group), nullptr);

    EXPECT_TRUE(othersClosed());
    // Unsaved edits: a Cancel at the save prompt keeps the frame, from the
    // close box and from File > Exit.
    ASSERT_TRUE(frame->mediator()->setCal(String(), std::make_shared<vellora::Calibration>(unit)));
    korr::testing::pumpEvents();
    frame->mediator()->setModified(true);
    ASSERT_NE(frame->ecu()->calibration(), nullptr);
    EXPECT_FALSE(frame->Close(false));
    ASSERT_TRUE(frame);
    gw::ActionEventArgs args;
    frame->actions()->find("actions/exit")->trigger(args);
    korr::testing::pumpEvents();
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                            [](const std::string& t) {
                                return t.find("Save Calibration") != std::string::npos;
                            }),
              2);
    EXPECT_FALSE(frame->isTornDown());
    EXPECT_TRUE(frame->session()->isConnected());
    EXPECT_TRUE(frame->mediator()->isModified());
    EXPECT_EQ(titles(), before);

    // Without changes the close passes and ends the connection.
    frame->mediator()->setModified(false);
    EXPECT_TRUE(frame->Close(false));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    EXPECT_FALSE(frame);
    EXPECT_EQ(AppMainFrame::instance(), nullptr);
}

// The main job's steps from the menus: EC&U > Connect, the maps of the
// definition in the Maps menu, a live write undone and redone from the Edit
// menu (the simulated ECU's byte follows), File > Save As and File > Save
// writing the calibration file, EC&U > Disconnect.
TEST_F(MainFrameWalkTest, ConnectsWritesUndoesSavesAndDisconnectsFromItsMenus)
{
    choose("EC&U", "actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->session() && frame->session()->isConnected() && frame->ecu()->vdf(); },
        std::chrono::seconds(60)))
        << "prompts: " << prompts.size();
    EXPECT_TRUE(enabledSoon("actions/disconnect"));
    EXPECT_TRUE(enabledSoon("actions/verifyCalibration"));
    EXPECT_TRUE(othersClosed());

    // The Maps menu lists the definition's maps behind its anchor.
    const txcore::MainMenus& menus = frame->menus();
    std::vector<std::string> maps = itemLabels(*menus.maps);
    ASSERT_GE(maps.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(maps.end() - 2, maps.end()),
              (std::vector<std::string>{"Boost Target", "Fuel Base"}));

    // The calibration from the ECU, then a live write of "trim".
    ASSERT_TRUE(frame->mediator()->readCalibration());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->ecu()->calibration() != nullptr; },
                                         std::chrono::seconds(60)));
    EXPECT_TRUE(othersClosed());
    ASSERT_TRUE(ecuHoldsTrim(mediatortest::kTrimStart));
    EXPECT_FALSE(frame->actions()->find("actions/undo")->isEnabled());
    vellora::Parameter* trim = frame->ecu()->vdf()->findParameter(String("trim"), false, true);
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->writeRaw(vellora::Var::ofDouble(9), vellora::SiteIndex{}, 0, frame->ecu()));
    EXPECT_TRUE(frame->actions()->find("actions/undo")->isEnabled());
    EXPECT_TRUE(ecuHoldsTrim(9));

    // Edit > Undo restores the ECU's byte, Edit > Redo writes it again.
    choose("&Edit", "actions/undo");
    EXPECT_TRUE(ecuHoldsTrim(mediatortest::kTrimStart));
    EXPECT_TRUE(frame->actions()->find("actions/redo")->isEnabled());
    choose("&Edit", "actions/redo");
    EXPECT_TRUE(ecuHoldsTrim(9));
    EXPECT_FALSE(frame->actions()->find("actions/redo")->isEnabled());

    // File > Save As asks for the file (the test's runner cancels GTK's
    // chooser, which cannot answer unshown); File > Save writes the file of
    // the current name.
    EXPECT_TRUE(enabledSoon("actions/saveCalibrationAs"));
    fileDialogs.clear();
    choose("&File", "actions/saveCalibrationAs");
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0], "Save Calibration");
    const std::filesystem::path file = dir / "walk.cal";
    ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(file)));
    EXPECT_EQ(frame->mediator()->fileName(), korr::testing::pathText(file));
    std::filesystem::remove(file);
    ASSERT_TRUE(trim->writeRaw(vellora::Var::ofDouble(11), vellora::SiteIndex{}, 0, frame->ecu()));
    choose("&File", "actions/saveCalibration");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_TRUE(fileDialogs.size() == 1u) << "Save asked for a file";

    // EC&U > Disconnect.
    choose("EC&U", "actions/disconnect");
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame->session()->isConnected() && !frame->mediator()->isDisconnecting();
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame->actions()->find("actions/disconnect")->isEnabled();
        },
        std::chrono::seconds(30)));
    frame->mediator()->setModified(false);
}

// The close box while the connect's progress dialog still stands: the close
// passes (nothing to save), ends the connection before the frame is torn
// down, and the frame, its dialog and the frame's instance go, in order.
TEST_F(MainFrameWalkTest, ClosesFromItsCloseBoxWhileTheConnectsProgressStands)
{
    // A frame that reports its close steps and what the mediator says then.
    closeFrame();
    std::vector<std::string> steps;
    bool connectedAfterClose = true;
    bool disconnectingAfterClose = true;
    services.stepObserver = [&](const std::string& step) {
        if (step.rfind("construct", 0) == 0)
            return;
        steps.push_back(step);
        if (step == "close 4" && frame) {
            connectedAfterClose = frame->session() && frame->session()->isConnected();
            disconnectingAfterClose = frame->mediator()->isDisconnecting();
        }
    };
    makeFrame();
    ASSERT_TRUE(frame);

    const auto standingProgress = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<txcore::EcuProgressDialog*>(window))
                if (dialog->IsShown() && !wxTheApp->IsScheduledForDestruction(dialog))
                    return dialog;
        return static_cast<txcore::EcuProgressDialog*>(nullptr);
    };
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return standingProgress() != nullptr; },
                                         std::chrono::seconds(60)))
        << "prompts: " << prompts.size();
    wxWeakRef<wxWindow> progress(standingProgress());

    // The close box: a close that may be vetoed.
    EXPECT_TRUE(frame->Close(false));
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame && !progress;
        },
        std::chrono::seconds(30));
    EXPECT_FALSE(frame);
    EXPECT_FALSE(progress) << "the progress dialog outlived the frame";
    EXPECT_EQ(AppMainFrame::instance(), nullptr);
    EXPECT_FALSE(connectedAfterClose);
    EXPECT_FALSE(disconnectingAfterClose);
    // The close's steps in order, the tear-down once, inside the close.
    const auto at = [&](const std::string& step) {
        return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    ASSERT_LT(at("close 7"), static_cast<long>(steps.size()));
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(at("close " + std::to_string(i)), at("close " + std::to_string(i + 1)));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "shutdown 1"), 1);
    EXPECT_LT(at("close 6"), at("shutdown 1"));
    EXPECT_LT(at("shutdown 1"), at("close 7"));
}

// An Ethernet ECU (the simulator in its Ethernet form) announces itself on
// 127.0.0.1: the frame's discovery raises the notice, and its Connect
// selects that ECU's port and connects the frame's mediator to it.
TEST_F(MainFrameWalkTest, AnEthernetBeaconRaisesTheNoticeWhoseConnectConnects)
{
    user.setEthernetToasterMode(korr::EthernetToasterMode::linkLocalOnly);
    const std::uint16_t port = frame->ethernetListener()->service()->thread().localPort();
    ASSERT_NE(port, 0);
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    EthernetEcuSimulator::Options options;
    options.beaconPort = port;
    options.coProImagePath = korr::testing::pathText(dir / "SimCoProISP.bin");
    const simhooks::TransportFactoryHook::Scope transportGuard(
        [&sim, options]() -> std::unique_ptr<ISimDeviceTransport> {
            return std::make_unique<EthernetEcuSimulator>(sim, options);
        });
    mediatortest::SimulatorFront(unit).showAndRun(sim);

    txcore::EthernetNotices* notices = frame->ethernetNotices();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return bool(notices->discoveryNotice()); },
                                         std::chrono::seconds(30)));
    gw::NotificationPtr notice = notices->discoveryNotice();
    ASSERT_TRUE(notice && notice->panel);
    ASSERT_GE(notice->panel->buttons().size(), 2u);
    gw::Button* connect = notice->panel->buttons()[1];
    wxCommandEvent click(wxEVT_BUTTON, connect->GetId());
    click.SetEventObject(connect);
    connect->ProcessWindowEvent(click);
    EXPECT_EQ(txcore::PortSettings(user).selectedType().value(), korr::PortEthernet);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->session() && frame->session()->isConnected(); },
        std::chrono::seconds(60)));

    EXPECT_TRUE(othersClosed());
    if (vellora::Ecu* ecu = frame->ecu())
        ecu->commsApi().destroyProtocol();
    closeFrame();
    sim.stop();
}

// The frame as the user sees it, connected with two tabs, in the light and
// the dark theme (at a size that gives the status bar all its fields).
TEST_F(MainFrameWalkTest, PicturesOfTheConnectedFrameLightAndDark)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        closeFrame();
        EcuSimulation::shutdown();
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        makeFrame();
        frame->SetSize(wxSize(1280, 800));
        ASSERT_TRUE(connectByToolBar());
        MainDocumentPanel* panel = frame->documentPanel();
        ASSERT_NE(panel->addWorkPage(String("Fuel")), nullptr);
        ASSERT_NE(panel->addWorkPage(String("Ignition")), nullptr);
        frame->Layout();
        // The connect's progress window closes by itself once it ended.
        const auto othersShown = [&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (window != frame.get() && window->IsShown())
                    return true;
            return false;
        };
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return !othersShown(); }, std::chrono::seconds(30)));
        // The toolkit's drawing of the frame's client area (tool bar and
        // workspace) over that of its status bar (GTK keeps the status bar
        // outside the client area); the same picture twice in a row: the
        // frame has settled. The menu bar is GTK's own and not drawn here.
        const auto draw = [&] {
            wxBitmap client;
            wxBitmap status;
            gw::renderWindowToBitmap(frame.get(), client, 24);
            gw::renderWindowToBitmap(frame->statusBar(), status, 24);
            wxImage top = client.ConvertToImage();
            const wxImage bottom = status.ConvertToImage();
            wxImage both(std::max(top.GetWidth(), bottom.GetWidth()),
                         top.GetHeight() + bottom.GetHeight());
            both.Paste(top, 0, 0);
            both.Paste(bottom, 0, top.GetHeight());
            return both;
        };
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            wxImage now = draw();
            const bool same =
                shot.IsOk() && now.GetSize() == shot.GetSize() &&
                std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                           shot.GetData());
            shot = now;
            return same;
        });
        const wxPoint inside = frame->dockArea()->GetPosition() + wxPoint(4, 200);
        const auto groundIsLight = [&](const wxImage& image) {
            return image.GetGreen(inside.x, std::min(inside.y, image.GetHeight() - 1)) > 128;
        };
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(
            korr::testing::screenshotPath(dark ? "main-frame-dark.png" : "main-frame-light.png")
                .string(),
            wxBITMAP_TYPE_PNG);
        // The workspace's ground follows the theme.
        EXPECT_EQ(groundIsLight(shot), !dark);
    }
}

} // namespace mainframewalktest
