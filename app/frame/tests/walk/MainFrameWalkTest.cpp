// The walk through the real main frame on the test display, against the
// in-process simulator of the "Simulator" port type: the frame's tool bar
// connects, the status bar's comms pane and gauge follow the connection, a
// tab of the document panel is made, renamed, put into a group and read back
// from the layout it wrote, and a Cancel at the save prompt keeps the frame
// with its edits until a close without changes ends it.
#include "analysis/logdata/LogFile.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathServices.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/Ruler.h"
#include "app/calibration_tools/CalBrowser.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/DockingViews.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockingKinds.h"
#include "app/file_browser/FileBrowserPanel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FileDropTarget.h"
#include "app/frame/IconDialog.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/frame/TabButtonSet.h"
#include "app/frame/TabButtonsDialog.h"
#include "app/frame/UiDescription.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/PCLoggingExportDialog.h"
#include "app/logging/windows/PCLoggingPanel.h"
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
#include "app/status_panes/StatePanes.h"
#include "app/value_editors/EditorControls.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/foundation/json/JsonValue.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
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
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/RichTextEdit.h"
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
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
            // The calibration browser asks for the file as GTK's chooser
            // does, and is cancelled the same way.
            if (dynamic_cast<txcore::CalBrowser*>(&dialog)) {
                fileDialogs.push_back(title);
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
        // The walks size the frame themselves: it starts restored (a first
        // start opens maximized, which the test display has no window
        // manager to undo).
        user.setMaximized(false);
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
    // Through the document archive the frame's layout files use: a tab not
    // shown yet goes back as it came, attributes and all.
    String saveLayout()
    {
        korr::ArchiveXmlDoc out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"template", out);
            frame->documentPanel()->save(out);
        }
        std::string text;
        out.toText(text);
        return String::fromUtf8(text);
    }
    void loadLayout(const String& text)
    {
        korr::ArchiveXmlDoc in(korr::ArchiveRead);
        in.loadString(text);
        korr::ArchiveElement root(L"template", in);
        frame->documentPanel()->load(in);
    }

    gw::ProgramGraphicsScope graphics;
    // The editors of properties, as start-up installs them.
    korr::EditorControlsInstall editorControls;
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

    // File > Save As asks for the file in the calibration browser (the
    // test's runner cancels it); File > Save writes the file of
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

    // With "Keep calibration name and file name the same" ticked (the
    // calibration name dialog's setting) a save names the calibration after
    // its file; off, the name stays.
    // (The walk's unit has no name area: eight free bytes of its calibration
    // serve as one.)
    auto* calibration = dynamic_cast<vellora::Calibration*>(frame->ecu()->calibration());
    ASSERT_NE(calibration, nullptr);
    vellora::Vdf* definition = calibration->vdf();
    ASSERT_NE(definition, nullptr);
    definition->calibrationNameAddress = simtest::kCalStart + 0x40;
    definition->calibrationNameSize = 8;
    ASSERT_TRUE(frame->mediator()->setCalName(String("walk")));
    {
        const std::string named = frame->mediator()->calibrationName();
        ASSERT_EQ(named, "walk");
        const std::filesystem::path kept = dir / "kept.cal";
        user.options().matchCalnameAndFilename = false;
        ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(kept)));
        EXPECT_EQ(frame->mediator()->calibrationName(), named);
        user.options().matchCalnameAndFilename = true;
        ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(kept)));
        EXPECT_EQ(frame->mediator()->calibrationName(), "kept");
        user.options().matchCalnameAndFilename = false;
        ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(file)));
        std::filesystem::remove(kept);
    }
    definition->calibrationNameAddress = vellora::EcuDataRef::kNoAddress;
    definition->calibrationNameSize = 0;

    // The saved file heads File > Recent Calibrations.
    const std::vector<std::string> recent = itemLabels(*menus.recentFiles);
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent[0], "1 " + file.string());

    // What automation clients read of the connected frame: View > Maps keeps
    // one object per item, the maps' own submenus empty; the frame heads the
    // window tree.
    korr::JsonValue help;
    ASSERT_EQ(help.parse(txcore::generateHelpInfo(*frame)).code, korr::parsers::ErrorCode::None);
    const auto labelText = [](const korr::JsonValue& object) {
        const auto found = object.find("labelText");
        return found == object.members().end() ? std::string() : found->value.string();
    };
    const korr::JsonValue* mapsItems = nullptr;
    for (const korr::JsonValue& menu : help.find("menu")->value.elements())
        if (labelText(menu) == "View")
            for (const korr::JsonValue& item : menu.find("items")->value.elements())
                if (labelText(item) == "Maps")
                    mapsItems = &item.find("items")->value;
    ASSERT_NE(mapsItems, nullptr);
    ASSERT_EQ(mapsItems->elements().size(), menus.maps->GetMenuItemCount());
    EXPECT_TRUE(mapsItems->elements().back().members().empty());
    EXPECT_FALSE(mapsItems->elements().front().members().empty());
    korr::JsonValue windows;
    ASSERT_EQ(windows.parse(txcore::enumerateWindows(*frame)).code, korr::parsers::ErrorCode::None);
    EXPECT_EQ(windows.find("windows")->value.elements().at(0).find("type")->value.string(),
              "txcore::AppMainFrame");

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

// PC logging from the frame: the page opens from its command, logs the
// simulator's channels for seconds, stops from the stop command, takes
// notes in the completion dialog and exports the log from the export
// dialog; the log and the STF hold every channel's samples.
TEST_F(MainFrameWalkTest, PcLogsTheSimulatorsChannelsFromThePageAndExportsThem)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The dialogs' choices go into the test's folder.
    korr::UserSettings& appUser = korr::UserSettings::instance();
    const String userFile = appUser.filePath();
    appUser.setFilePath(korr::testing::pathText(dir / "app-user.xml"));
    struct Restore
    {
        korr::UserSettings& user;
        String file;
        ~Restore() { user.setFilePath(file); }
    } restore{appUser, userFile};
    txcore::storeExportAfterLogging(true);
    const auto shoot = [](wxWindow* window, const char* name) {
        wxWindow* top = wxGetTopLevelParent(window);
        top->Layout();
        top->Update();
        // The toolkit's drawing of the window, once two in a row agree.
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            wxBitmap bitmap;
            gw::renderWindowToBitmap(top, bitmap, 24);
            const wxImage now = bitmap.ConvertToImage();
            const bool same =
                shot.IsOk() && now.GetSize() == shot.GetSize() &&
                std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                           shot.GetData());
            shot = now;
            return same;
        });
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    };

    frame->SetSize(wxSize(1100, 700));
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(othersClosed());
    ASSERT_TRUE(enabledSoon("actions/pcLogging"));
    choose("&Logging", "actions/pcLogging");
    txcore::PCLoggingPanel* page = txcore::PCLoggingPanel::instance();
    ASSERT_NE(page, nullptr);
    const std::vector<std::string> tabs = titles();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "PC Logging"), tabs.end());
    // A second request shows the same page.
    choose("&Logging", "actions/pcLogging");
    EXPECT_EQ(txcore::PCLoggingPanel::instance(), page);

    const std::filesystem::path logs = dir / "logs";
    std::filesystem::create_directories(logs);
    ASSERT_TRUE(page->setFolder(korr::testing::pathText(logs)));
    page->setFileNameFormat(L"walk-%counter%");
    const std::vector<const char*> channels = {"trim", "Run Time", "SECSTAT"};
    for (const char* name : channels)
        ASSERT_TRUE(page->appendChannel(name)) << name;
    ASSERT_TRUE(enabledSoon("actions/pcLoggingStart"));
    choose("&Logging", "actions/pcLoggingStart");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return page->controls()->state == txcore::PCLoggingStarted; }));
    const String path = page->controls()->logPath();
    // The state reaches the status bar's pane.
    const auto loggingPane = [&] {
        for (txcore::StatePane* pane : frame->statusBar()->panes())
            if (auto* logging = dynamic_cast<txcore::PcLoggingStatePane*>(pane))
                return logging;
        return static_cast<txcore::PcLoggingStatePane*>(nullptr);
    };
    ASSERT_NE(loggingPane(), nullptr);
    EXPECT_EQ(loggingPane()->look().text, "PC Logging ON");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    korr::testing::pumpUntil([&] { return std::chrono::steady_clock::now() > until; },
                             std::chrono::seconds(30));
    shoot(page, "walk-pc-logging-page.png");

    choose("&Logging", "actions/pcLoggingStop");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return page->completeDialog() != nullptr; }));
    txcore::PCLoggingCompleteDialog* complete = page->completeDialog();
    EXPECT_NE(loggingPane()->look().text, "PC Logging ON");
    complete->notesEdit()->setText(L"walk: three channels");
    EXPECT_TRUE(complete->exportCheck()->GetValue());
    shoot(complete, "walk-pc-logging-complete.png");
    const auto exportDialog = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* d = dynamic_cast<txcore::PCLoggingExportDialog*>(window))
                return d;
        return static_cast<txcore::PCLoggingExportDialog*>(nullptr);
    };
    complete->Close();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return exportDialog() != nullptr; }));

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.notes(), "walk: three channels");
    ASSERT_EQ(reader.channelCount(), channels.size());
    for (std::size_t c = 0; c < reader.channelCount(); ++c) {
        std::vector<std::uint64_t> values(100000), times(100000);
        EXPECT_GT(reader.channel(c).readSamples8(values.data(), times.data(), 100000), 10u) << c;
    }
    reader.close();

    txcore::PCLoggingExportDialog* exporting = exportDialog();
    ASSERT_EQ(exporting->rows().size(), channels.size());
    exporting->Show();
    shoot(exporting, "walk-pc-logging-export.png");
    exporting->openInCheck()->SetValue(false);
    exporting->outputEdit()->setValue(korr::testing::pathText(dir / "walk.stf"));
    exporting->onOk();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* p = dynamic_cast<txcore::PCLoggingExportProgressDialog*>(window))
                return p->isFinished();
        return false;
    }));
    lumo::stf::File stf;
    ASSERT_TRUE(stf.openReadOnly(korr::testing::pathText(dir / "walk.stf")));
    EXPECT_EQ(stf.channels().sources.size(), channels.size());
    for (const auto& source : stf.channels().sources)
        EXPECT_TRUE(source->hasData());
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* p = dynamic_cast<txcore::PCLoggingExportProgressDialog*>(window))
            p->Close();
    korr::testing::runPendingCalls();

    // The export command asks for the source first; cancelled, nothing opens.
    choose("&Logging", "actions/exportPcLog");
    ASSERT_FALSE(fileDialogs.empty());
    EXPECT_EQ(fileDialogs.back(), "Select PC Log File");
    korr::testing::runPendingCalls();
    EXPECT_EQ(exportDialog(), nullptr);
}

// The PC log of the simulator's channels, exported to STF with "Open in: Log
// Playback": the STF opens in the log transport's log view, a lane of a
// logged channel over one of a math channel (put into the log's math set,
// as the math channel dialog would), shows the marker added while it logged
// on its ruler and as a line in both lanes, and plays from the playback commands
// with the ECU off line: the ECU is live and its listeners get the logged
// values. Pictures of the transport panel in the light and the dark theme.
TEST_F(MainFrameWalkTest, ThePcLogExportedToStfPlaysInTheLogTransportsView)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::UserSettings& appUser = korr::UserSettings::instance();
    const String userFile = appUser.filePath();
    appUser.setFilePath(korr::testing::pathText(dir / "app-user.xml"));
    struct Restore
    {
        korr::UserSettings& user;
        String file;
        ~Restore() { user.setFilePath(file); }
    } restore{appUser, userFile};
    std::filesystem::create_directories(dir / "roaming");
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    // The program's log context, as start-up installs it: the transport
    // takes its analysis services (the math channels) from it.
    lumo::LogContextImpl program(lumo::makeAnalysisServices());
    const lumo::LogViewContextHook::Scope programContext(&program);
    txcore::storeExportAfterLogging(true);
    // The docked windows' chrome, as start-up installs it: the transport's
    // window sizes the panel it holds.
    closeFrame();
    txcore::installDockedWindowChrome(services.dockHooks);
    makeFrame();

    frame->SetSize(wxSize(1100, 700));
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(othersClosed());
    ASSERT_TRUE(enabledSoon("actions/pcLogging"));
    choose("&Logging", "actions/pcLogging");
    txcore::PCLoggingPanel* page = txcore::PCLoggingPanel::instance();
    ASSERT_NE(page, nullptr);
    const std::filesystem::path logs = dir / "logs";
    std::filesystem::create_directories(logs);
    ASSERT_TRUE(page->setFolder(korr::testing::pathText(logs)));
    page->setFileNameFormat(L"play-%counter%");
    for (const char* name : {"trim", "Run Time"})
        ASSERT_TRUE(page->appendChannel(name)) << name;
    ASSERT_TRUE(enabledSoon("actions/pcLoggingStart"));
    choose("&Logging", "actions/pcLoggingStart");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return page->controls()->state == txcore::PCLoggingStarted; }));
    // A marker half way through the log.
    const auto wait = [](std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        korr::testing::pumpUntil([&] { return std::chrono::steady_clock::now() > until; },
                                 std::chrono::seconds(30));
    };
    wait(std::chrono::milliseconds(1500));
    ASSERT_TRUE(enabledSoon("actions/pcLoggingAddMarker"));
    choose("&Logging", "actions/pcLoggingAddMarker");
    wait(std::chrono::milliseconds(1500));
    choose("&Logging", "actions/pcLoggingStop");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return page->completeDialog() != nullptr; }));
    page->completeDialog()->Close();
    const auto exportDialog = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* d = dynamic_cast<txcore::PCLoggingExportDialog*>(window))
                return d;
        return static_cast<txcore::PCLoggingExportDialog*>(nullptr);
    };
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return exportDialog() != nullptr; }));

    // Export with "Open in: Log Playback": the progress closes and the STF
    // opens in the log transport, docked above the document at its size
    // from the start.
    txcore::PCLoggingExportDialog* exporting = exportDialog();
    const String stf = korr::testing::pathText(dir / "play.stf");
    exporting->openInCheck()->SetValue(true);
    const int playback = exporting->openInChoice()->FindString("Log Playback");
    ASSERT_NE(playback, wxNOT_FOUND);
    exporting->openInChoice()->SetSelection(playback);
    exporting->outputEdit()->setValue(stf);
    exporting->onOk();
    wxSize madeAt;
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            if (txcore::LogTransportPanel* made = txcore::LogTransportPanel::instance();
                made && madeAt == wxSize())
                madeAt = made->GetSize();
            return txcore::LogTransportPanel::instance() != nullptr;
        },
        std::chrono::seconds(60)));
    txcore::LogTransportPanel* transport = txcore::LogTransportPanel::instance();
    EXPECT_GT(madeAt.y, frame->FromDIP(200)) << "the transport's first height";
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return transport->logFile() != nullptr && transport->currentLogPath() == stf; },
        std::chrono::seconds(30)));
    {
        const std::vector<std::string> tabs = titles();
        EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Log Transport"), tabs.end());
        txcore::DockComponent* docked = frame->dockArea()->findByWindow(transport);
        ASSERT_NE(docked, nullptr);
        EXPECT_EQ(docked->title(), String("Log Transport"));
        const wxRect placed = transport->GetScreenRect();
        const wxRect work = frame->documentPanel()->GetScreenRect();
        EXPECT_LE(placed.GetBottom(), work.GetTop()) << "above the document";
        EXPECT_LE(std::abs(placed.GetLeft() - work.GetLeft()), frame->FromDIP(8));
        EXPECT_LE(std::abs(placed.GetRight() - work.GetRight()), frame->FromDIP(8));
        EXPECT_TRUE(transport->IsShownOnScreen());
    }
    // The STF's "trim" samples (its ticks before the first logged sample
    // carry 0, the logged value after).
    std::vector<std::uint8_t> exported;
    {
        lumo::stf::File written;
        ASSERT_TRUE(written.openReadOnly(stf));
        for (const auto& source : written.channels().sources)
            if (source->description()->name.toUtf8().rfind("trim", 0) == 0) {
                exported.resize(std::size_t(source->sampleCount()));
                lumo::stf::readRaw(*source, 0, exported.size(), exported.data());
            }
    }
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(exported.back(), mediatortest::kTrimStart);
    korr::testing::runPendingCalls();
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<txcore::PCLoggingExportProgressDialog*>(window))
            EXPECT_FALSE(window->IsShown()) << "the progress stayed open";
    // The playback command shows the same panel.
    choose("&Logging", "actions/playbackLog");
    EXPECT_EQ(txcore::LogTransportPanel::instance(), transport);

    // The math channel and the two lanes of the view.
    lumo::LogFile* file = transport->logFile();
    lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*definition, String("Double"));
    definition->script = String("'Run Time' * 2");
    lumo::MathLibrary set;
    set.addChannel(definition);
    file->setMathSet1(set);
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return file->findChannel(String("Double")) != nullptr; }));
    lumo::LogViewImpl& view = transport->logView()->view();
    EXPECT_EQ(view.context(), &transport->logContext());
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return view.channelsModel() && view.channelsModel()->findRow(String("Double")) >= 0;
    }));
    ASSERT_GE(view.laneCount(), 1);
    ASSERT_TRUE(view.logLane(0)->addChannel(String("Run Time")));
    if (view.laneCount() < 2)
        view.addLane();
    ASSERT_TRUE(view.logLane(1)->addChannel(String("Double")));
    view.zoomAll();
    // The marker: on the ruler inside the log, and a line in both lanes at
    // its column once they are drawn.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return view.ruler().markers().size() == 1; }))
        << "the played log shows no marker on its ruler";
    const lumo::RulerMarker marker = view.ruler().markers().front();
    ASSERT_TRUE(marker.position.isTime());
    const lumo::TimeValue markerTime = std::get<lumo::TimeValue>(marker.position);
    EXPECT_GT(markerTime, 500'000'000) << "the marker was added 1.5 s into the log";
    EXPECT_LT(markerTime, view.availableRange().timeRange().end - 500'000'000);
    const int markerColumn = view.ruler().valueToPixel(marker.position) - view.ruler().leftMargin();
    // The lanes drawn as the trace panel draws them, into a picture of its
    // size.
    wxBitmap picture(view.tracePanel().GetClientSize());
    for (int lane = 0; lane < 2; ++lane) {
        wxMemoryDC dc(picture);
        view.logLane(lane)->paint(dc);
    }
    ASSERT_TRUE(view.logLane(0)->markerLines().size() == 1 &&
                view.logLane(1)->markerLines().size() == 1)
        << "the lanes draw no marker line";
    for (int lane = 0; lane < 2; ++lane)
        EXPECT_LE(std::abs(view.logLane(lane)->markerLines().front() - markerColumn), 1) << lane;

    // Off line, then played from the commands: the ECU's values come from
    // the log alone.
    choose("EC&U", "actions/disconnect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame->session()->isConnected() && !frame->mediator()->isDisconnecting();
        },
        std::chrono::seconds(30)));
    frame->mediator()->setModified(false);
    vellora::Ecu* ecu = frame->ecu();
    ASSERT_NE(ecu, nullptr);
    EXPECT_FALSE(ecu->isLive());
    vellora::Parameter* trim = ecu->vdf()->findParameter(String("trim"), false, true);
    ASSERT_NE(trim, nullptr);
    std::vector<std::uint8_t> values;
    vellora::DataListener listener;
    listener.address = trim->baseAddress();
    listener.size = 1;
    listener.callback = {
        &values, [](void* o, const vellora::DataListenerRecord& r, std::uint32_t, std::uint32_t) {
            static_cast<std::vector<std::uint8_t>*>(o)->push_back(r.data[0]);
        }};
    ASSERT_TRUE(ecu->addDataListener(listener));
    struct Unlisten
    {
        vellora::Ecu* ecu;
        vellora::DataListener listener;
        ~Unlisten()
        {
            if (ecu)
                ecu->removeDataListener(listener);
        }
    } unlisten{ecu, listener};
    ASSERT_TRUE(enabledSoon("actions/playbackLogStartStop"));
    korr::testing::pumpEvents();
    EXPECT_TRUE(values.empty());
    choose("&Logging", "actions/playbackLogStartStop");
    EXPECT_TRUE(transport->isPlaying());
    EXPECT_TRUE(ecu->isLive()) << "live from the log without a connection";
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return values.size() >= 5; }, std::chrono::seconds(30)));
    // The values the STF holds, the logged one among them.
    for (const std::uint8_t value : values)
        EXPECT_NE(std::find(exported.begin(), exported.end(), value), exported.end()) << int(value);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return std::count(values.begin(), values.end(), mediatortest::kTrimStart) >= 3; },
        std::chrono::seconds(30)));
    // The view's cursor follows the playback position.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return view.cursor().time > 0; }));

    const auto shoot = [](wxWindow* window, const char* name) {
        wxGetTopLevelParent(window)->Layout();
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            wxBitmap bitmap;
            gw::renderWindowToBitmap(window, bitmap, 24);
            const wxImage now = bitmap.ConvertToImage();
            const bool same =
                shot.IsOk() && now.GetSize() == shot.GetSize() &&
                std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                           shot.GetData());
            shot = now;
            return same;
        });
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    };
    // Stop, then rewind from the commands: the position goes back to 0.
    choose("&Logging", "actions/playbackLogStartStop");
    EXPECT_FALSE(transport->isPlaying());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !ecu->isLive(); }));
    choose("&Logging", "actions/playbackLogRewind");
    EXPECT_EQ(view.cursor().time, 0);
    // A picture at a second into the log.
    transport->seekMilliseconds(1000);
    EXPECT_EQ(view.cursor().time, lumo::TimeValue(1'000'000'000));
    shoot(transport, "walk-log-transport-light.png");
    ecu->removeDataListener(listener);
    unlisten.ecu = nullptr;

    // The dark theme: a new frame opens the STF for playback by itself.
    const korr::String logPath = stf;
    closeFrame();
    EcuSimulation::shutdown();
    {
        korr::testing::ThemeScope theme(1);
        makeFrame();
        frame->SetSize(wxSize(1100, 700));
        ASSERT_TRUE(connectByToolBar());
        ASSERT_TRUE(othersClosed());
        frame->playbackLogFile(logPath);
        txcore::LogTransportPanel* dark = txcore::LogTransportPanel::instance();
        ASSERT_NE(dark, nullptr);
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] { return dark->logFile() != nullptr && dark->currentLogPath() == logPath; },
            std::chrono::seconds(30)));
        lumo::LogFile* darkFile = dark->logFile();
        darkFile->setMathSet1(set);
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] { return darkFile->findChannel(String("Double")) != nullptr; }));
        lumo::LogViewImpl& darkView = dark->logView()->view();
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            return darkView.channelsModel() &&
                   darkView.channelsModel()->findRow(String("Double")) >= 0;
        }));
        // The lanes come back from the view's state the first panel kept.
        ASSERT_EQ(darkView.laneCount(), 2);
        EXPECT_TRUE(darkView.logLane(0)->hasChannel(String("Run Time")));
        EXPECT_TRUE(darkView.logLane(1)->hasChannel(String("Double")));
        darkView.zoomAll();
        dark->seekMilliseconds(1000);
        shoot(dark, "walk-log-transport-dark.png");
        closeFrame();
    }
}

} // namespace mainframewalktest

namespace mainframewalktest {

// Keeping the work: a tab added to the connected unit's layout, the
// calibration saved and the program closed; the next run opens the last
// calibration, whose definition brings its working layout back, and the
// window takes its size again. A layout saved by File > Save Layout and
// given on the command line with the calibration opens both.
TEST_F(MainFrameWalkTest, KeepsTheWorkingLayoutCalibrationAndWindowOverARestart)
{
    ASSERT_TRUE(connectByToolBar()) << "prompts: " << prompts.size();
    EXPECT_TRUE(othersClosed());
    ASSERT_TRUE(frame->mediator()->readCalibration());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->ecu()->calibration() != nullptr; },
                                         std::chrono::seconds(60)));
    EXPECT_TRUE(othersClosed());
    korr::testing::pumpEvents();
    MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_TRUE(panel->canCreateTabs());
    ASSERT_NE(panel->addWorkPage(String("Kept work")), nullptr);
    const std::filesystem::path cal = dir / "kept.cal";
    ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(cal)));
    user.recentFiles().add(korr::testing::pathText(cal));
    user.setOpenLastFileAtStartup(true);
    frame->Maximize(false);
    frame->SetSize(wxRect(40, 30, 720, 540));
    korr::testing::pumpEvents();
    const wxSize size = frame->GetSize();
    const String working = frame->workingLayoutPath();
    ASSERT_FALSE(working.empty());

    // File > Exit stores the working layout, the workspace and the window,
    // asking nothing.
    prompts.clear();
    frame->ecu()->commsApi().destroyProtocol();
    frame->mediator()->setModified(false);
    choose("&File", "actions/exit");
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    }));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(working.toUtf8())));
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(AppMainFrame::workspaceFilePath().toUtf8())));
    EXPECT_TRUE(prompts.empty()) << (prompts.empty() ? std::string() : prompts.front());
    EXPECT_EQ(user.frameWidth(), size.x);
    EXPECT_FALSE(user.maximized());

    // The next run: the last calibration, its definition's layout, the size.
    makeFrame();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            if (frame->mediator()->fileName() != korr::testing::pathText(cal))
                return false;
            const std::vector<std::string> now = titles();
            return std::find(now.begin(), now.end(), "Kept work") != now.end();
        },
        std::chrono::seconds(60)))
        << "file " << frame->mediator()->fileName().toUtf8() << ", tabs " << titles().size();
    EXPECT_EQ(frame->GetSize(), size);
    EXPECT_EQ(user.recentFiles().lastFile(), korr::testing::pathText(cal));
    EXPECT_NE(frame->GetTitle().ToStdString().find("kept.cal"), std::string::npos);

    // A layout of its own, saved and given on the command line with the
    // calibration: the start-up opens both, the layout replacing the tabs.
    const std::filesystem::path layout = dir / "Kept.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(layout)));
    frame->mediator()->setModified(false);
    closeFrame();
    user.setOpenLastFileAtStartup(false);
    services.commandLineFiles = {korr::testing::pathText(layout), korr::testing::pathText(cal)};
    std::vector<std::string> asked;
    gw::ModalRunnerHook::Scope replace([&](wxDialog& dialog) {
        asked.push_back(dialog.GetTitle().ToStdString());
        return 5039; // "&Replace"
    });
    makeFrame();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            const std::vector<std::string> now = titles();
            return frame->mediator()->fileName() == korr::testing::pathText(cal) &&
                   frame->layoutFileName() == korr::testing::pathText(layout) &&
                   std::find(now.begin(), now.end(), "Kept work") != now.end();
        },
        std::chrono::seconds(60)))
        << "asked " << asked.size() << ", layout " << frame->layoutFileName().toUtf8();
    frame->mediator()->setModified(false);
    closeFrame();
}

// Layouts through the layout browser on the connected frame: Layout > Save
// Layout names a file on the Browse page, Layout > Open Layout reads it back
// in place of the tabs, the same file dropped on the frame replaces them
// again, and Tools > Toggle Freeze Channels freezes the ECU object.
TEST_F(MainFrameWalkTest, LayoutsGoThroughTheBrowserAndDropsOpenByKind)
{
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() && frame->session()->vdf();
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(enabledSoon("actions/saveLayout"));
    MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Browsed work")), nullptr);
    const std::filesystem::path folder = dir / "walk_layouts";
    std::filesystem::create_directories(folder);
    user.setLastTabs(korr::testing::pathText(folder));

    std::vector<std::string> browsers;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) {
        prompts.push_back(dialog.GetTitle().ToStdString());
        auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
        if (!browser)
            return 5039; // "&Replace" for the dropped layout
        browsers.push_back(browser->GetTitle().utf8_string());
        if (!browser->saveMode())
            browser->selectBrowsePage();
        browser->fileBrowser()->setFileName(String(browser->saveMode() ? "Walk" : "Walk.qxt"));
        browser->accept();
        return browser->GetReturnCode();
    });
    choose("La&yout", "actions/saveLayout");
    const std::filesystem::path saved = folder / "Walk.qxt";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(frame->layoutFileName(), korr::testing::pathText(saved));

    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Scratch")), nullptr);
    choose("La&yout", "actions/openLayout");
    std::vector<std::string> now = titles();
    EXPECT_NE(std::find(now.begin(), now.end(), "Browsed work"), now.end());
    EXPECT_EQ(std::find(now.begin(), now.end(), "Scratch"), now.end());
    EXPECT_EQ(browsers, (std::vector<std::string>{"Save Layout", "Open Layout"}));

    // Dropped on the frame: the layout replaces the tabs.
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Before the drop")), nullptr);
    wxArrayString files;
    files.Add(korr::testing::pathText(saved));
    ASSERT_NE(frame->GetDropTarget(), nullptr);
    EXPECT_TRUE(static_cast<txcore::AppMainFrameFileDropTarget*>(frame->GetDropTarget())
                    ->OnDropFiles(5, 5, files));
    now = titles();
    EXPECT_NE(std::find(now.begin(), now.end(), "Browsed work"), now.end());
    EXPECT_EQ(std::find(now.begin(), now.end(), "Before the drop"), now.end());

    choose("&Tools", "actions/toggleFreeze");
    EXPECT_TRUE(frame->ecu()->isFrozen());
    EXPECT_TRUE(frame->actions()->find("actions/toggleFreeze")->isChecked());
    frame->setFrozen(false);
    closeFrame();
}

// Tab buttons on the connected frame: Layout > Layout File Buttons adds a
// button for a saved layout through the layout browser, gives it an icon the
// user installs from the picker, and OK shows it on the tool bar and writes
// the definition's file; the next run connected to the same unit reads it
// back with the installed icon, and the button opens its layout.
TEST_F(MainFrameWalkTest, ATabButtonWithAnInstalledIconIsBackAfterTheDefinitionIsLoadedAgain)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(othersClosed());
    MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Button work")), nullptr);
    const std::filesystem::path folder = dir / "button_layouts";
    std::filesystem::create_directories(folder);
    const std::filesystem::path layout = folder / "Boost.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(layout)));
    user.setLastTabs(korr::testing::pathText(folder));
    const std::filesystem::path png = dir / "turbo-mine.png";
    {
        wxImage image(32, 32);
        image.SetRGB(wxRect(0, 0, 32, 32), 20, 120, 200);
        ASSERT_TRUE(image.SaveFile(korr::testing::pathText(png), wxBITMAP_TYPE_PNG));
    }

    std::vector<std::string> shown;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) {
        shown.push_back(dialog.GetTitle().utf8_string());
        if (auto* buttons = dynamic_cast<txcore::TabButtonsDialog*>(&dialog)) {
            buttons->addButton();
            if (buttons->set().buttons().count() == 1)
                (void)buttons->chooseIcon(0, 0);
            return int(wxID_OK);
        }
        if (auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog)) {
            browser->selectBrowsePage();
            browser->fileBrowser()->setFolder(korr::testing::pathText(folder));
            browser->fileBrowser()->setFileName(String("Boost.qxt"));
            browser->accept();
            return browser->GetReturnCode();
        }
        if (auto* picker = dynamic_cast<txcore::IconDialog*>(&dialog)) {
            picker->installIconFile(korr::testing::pathText(png), true);
            return int(wxID_OK);
        }
        return int(wxID_CANCEL);
    });
    choose("La&yout", "actions/layoutFileButtons");
    EXPECT_EQ(shown, (std::vector<std::string>{"Layout File Buttons", "Add Tab Button",
                                               "Select Tab Button Icon"}));
    ASSERT_NE(frame->tabButtons(), nullptr);
    ASSERT_EQ(frame->tabButtons()->buttons().count(), 1);
    ASSERT_EQ(frame->tabButtonCommands().size(), 1u);
    EXPECT_EQ(frame->tabButtonCommands()[0]->label(), "Boost");
    ASSERT_NE(frame->toolBar()->FindTool(frame->tabButtonCommands()[0]->id()), nullptr);
    const String file = txcore::TabButtonSet::filePath(*frame->session()->vdf());
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(file.toUtf8())));
    EXPECT_EQ(std::filesystem::path(user.lastTabs().toUtf8()), folder);

    // The next run, connected to the same unit.
    frame->mediator()->setModified(false);
    closeFrame();
    EcuSimulation::shutdown();
    runner.reset();
    runner.emplace([&](wxDialog&) { return int(wxID_OK); });
    makeFrame();
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(othersClosed());
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return frame->tabButtonCommands().size() == 1u;
        },
        std::chrono::seconds(30)));
    const txcore::TabButtonItem& back = frame->tabButtons()->buttons().at(0);
    EXPECT_EQ(std::filesystem::path(back.path.toUtf8()), layout);
    EXPECT_EQ(back.iconChoice.kind(), txcore::IconDialogItem::Custom);
    EXPECT_EQ(back.iconChoice.name(), "turbo-mine.png.autotheme");
    EXPECT_FALSE(back.icon.isEmpty());
    EXPECT_FALSE(frame->tabButtonCommands()[0]->icon().isEmpty());

    // The button opens its layout in place of the tabs.
    panel = frame->documentPanel();
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Scratch")), nullptr);
    wxCommandEvent click(wxEVT_TOOL, frame->tabButtonCommands()[0]->id());
    click.SetEventObject(frame->toolBar());
    frame->toolBar()->ProcessWindowEvent(click);
    const std::vector<std::string> now = titles();
    EXPECT_NE(std::find(now.begin(), now.end(), "Button work"), now.end());
    EXPECT_EQ(std::find(now.begin(), now.end(), "Scratch"), now.end());
    frame->mediator()->setModified(false);
    closeFrame();
}

} // namespace mainframewalktest
