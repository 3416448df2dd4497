// The main job's walk on the demo: a fresh home folder, the demo's first
// start prepared by the program scripts/run runs before the workbench, then
// the workbench's own start-up (the application object as txv4 runs it) and
// its real main frame, driven through its commands: connect to the built-in
// simulator running the demo unit, read its calibration, see the live values
// move, follow them in the fuel map's grid, type a value into the ECU and
// undo and redo it, save the calibration and verify the ECU against it, open
// the file again, PC-log the live channels, open the log's export in the log
// transport's view with a math channel, and exit. Each step leaves a picture
// in the test's output folder.
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/calibration_tools/CalBrowser.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/file_browser/FileBrowserPanel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/StatusBar.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/PCLoggingExportDialog.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/MeasurementRateButton.h"
#include "app/mediator/windows/MeasurementRateDialog.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/scripting/AsyncScript.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/Session.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/startup/App.h"
#include "app/startup/tests/RunProgram.h"
#include "app/startup/tests/walk/DemoHome.h"
#include "app/startup/tests/walk/InProcessDemo.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/EditMode.h"
#include "app/views/IViewHost.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/Views.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyForm.h"
#include "gui/windows/TabControl.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace demowalktest {

namespace fs = std::filesystem;
using korr::String;
using txcore::App;
namespace gw = korr::gui::wx;

class DemoWalkTest : public demowalk::InProcessDemoTest
{
protected:
    void SetUp() override
    {
        // As scripts/run: the demo's first start is prepared by its own
        // program, in the user's (fresh) home.
        const std::string prepared = home.prepare();
        ASSERT_TRUE(prepared.empty()) << prepared;
        // The README's pictures (scripts/demo-pictures names their folder):
        // the light theme, as a new user on a light desktop sees it.
        if (const char* folder = std::getenv("KORR_DEMO_PICTURES"); folder && *folder) {
            pictureFolder = folder;
            korr::writeThemeMode(false);
        }
        startDemo([this](wxDialog& dialog) {
            // A file chooser takes the walk's file; every other box (the
            // first connect's safety warning among them) is read and
            // accepted, its texts kept.
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                prompts.push_back("file: " + files->GetMessage().ToStdString());
                // GTK's chooser gives its path only once it has shown, and
                // may drop a path set before: it is answered once it shows
                // holding the walk's file (set again until it does).
                const wxString wanted(calibrationFile.string());
                files->SetPath(wanted);
                wxTimer answer;
                answer.Bind(wxEVT_TIMER, [files, wanted](wxTimerEvent&) {
                    if (!files->IsShown() || !files->IsModal())
                        return;
                    if (files->GetPath() == wanted)
                        files->EndModal(wxID_OK);
                    else
                        files->SetPath(wanted);
                });
                answer.Start(100);
                return files->wxFileDialog::ShowModal();
            }
            // The calibration browser takes the walk's file the same way,
            // its name as it is ("(All)" adds no ECU suffix).
            if (auto* browser = dynamic_cast<txcore::CalBrowser*>(&dialog)) {
                prompts.push_back("file: " + browser->GetTitle().ToStdString());
                browser->setEcuName(korr::String());
                browser->panel()->navigate(
                    korr::String::fromUtf8(calibrationFile.parent_path().string()), false, false);
                browser->setFileName(korr::String::fromUtf8(calibrationFile.filename().string()));
                browser->accept();
                return browser->GetReturnCode();
            }
            std::string text = dialog.GetTitle().ToStdString();
            // A message box's text is no child window under GTK.
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
                text += " | " + box->GetMessage().ToStdString();
            std::function<void(wxWindow&)> labels = [&](wxWindow& window) {
                for (wxWindow* child : window.GetChildren()) {
                    if (!child->GetLabel().empty())
                        text += " | " + child->GetLabel().ToStdString();
                    labels(*child);
                }
            };
            labels(dialog);
            prompts.push_back(text);
            return int(wxID_OK);
        });
    }
    void TearDown() override
    {
        stopDemo();
    }

    // The menu of the bar with that label ("EC&U").
    wxMenu* menuLabelled(const char* label) const
    {
        wxMenuBar* bar = frame->GetMenuBar();
        for (std::size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            if (bar->GetMenuLabel(i) == label)
                return bar->GetMenu(i);
        return nullptr;
    }
    // Chooses the command's item in the menu as a click does, once the
    // command states' refresh has enabled it.
    void choose(const char* menuLabel, const char* id)
    {
        wxMenu* menu = menuLabelled(menuLabel);
        ASSERT_NE(menu, nullptr) << menuLabel;
        gw::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr) << id;
        wxMenuItem* item = menu->FindItem(action->id());
        ASSERT_NE(item, nullptr) << id << " is not in " << menuLabel;
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return item->IsEnabled();
            },
            std::chrono::seconds(30)))
            << id << " stays disabled";
        menu->SendEvent(action->id());
    }
    static wxMenuItem* itemLabelled(wxMenu& menu, const std::string& label)
    {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (item->GetItemLabelText().ToStdString() == label)
                return item;
        return nullptr;
    }
    bool prompted(const std::string& text) const
    {
        for (const std::string& p : prompts)
            if (p.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string shownWindows() const
    {
        std::string out;
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown())
                out += "[" + window->GetLabel().ToStdString() + " " +
                       wxString(window->GetClassInfo()->GetClassName()).ToStdString() + " " +
                       typeid(*window).name() + "]";
        return out;
    }
    bool dialogsClosed()
    {
        return korr::testing::pumpUntil(
            [&] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (dynamic_cast<wxDialog*>(window) && window->IsShown())
                        return false;
                return true;
            },
            std::chrono::seconds(60));
    }
    // A picture of the frame in the test's output folder; with a README
    // name, also in the README's picture folder when one is asked for.
    void picture(const char* name, const char* readmeName = nullptr)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxTheApp->Yield(true);
        wxBitmap client;
        gw::renderWindowToBitmap(frame, client, 24);
        const wxImage image = client.ConvertToImage();
        image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
        if (readmeName && !pictureFolder.empty()) {
            fs::create_directories(pictureFolder);
            EXPECT_TRUE(image.SaveFile((pictureFolder / readmeName).string(), wxBITMAP_TYPE_PNG))
                << readmeName;
        }
    }
    int ecuWord(std::uint32_t address)
    {
        std::uint8_t bytes[2] = {};
        EcuSimulation::instance(EcuSimulation::Mode::Serial)->readMemory(address, 0, bytes, 2);
        return bytes[0] | (bytes[1] << 8);
    }

    // The properties panel edits a grid's properties through the toolkit's
    // controls: the font size on its knob, the text alignment in its
    // drop-down, the separate axis headers on a check box.
    void editGridPropertiesInThePanel()
    {
        ASSERT_TRUE(frame->ecu() && frame->ecu()->vdf());
        vellora::Map* fuel = frame->ecu()->vdf()->findMap(String("Fuel Map"));
        ASSERT_NE(fuel, nullptr);
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        documents->selectPage(documents->pageAt(0));
        korr::testing::pumpEvents();
        txcore::IWorkPage* page = documents->currentWorkPage();
        ASSERT_NE(page, nullptr);
        auto* panel = dynamic_cast<korr::MapGridPanel*>(
            txcore::Views::findView(String("MapGridPanel"), fuel, page));
        ASSERT_NE(panel, nullptr);
        korr::MetaGrid2* grid = panel->grid();

        frame->viewServices().host->showProperties(panel, false);
        txcore::PropertiesPanel* properties = txcore::PropertiesPanel::instance();
        ASSERT_NE(properties, nullptr);
        ASSERT_EQ(properties->provider(), static_cast<korr::IPropertyProvider*>(panel));
        korr::testing::pumpEvents();
        const auto editorOf = [&](const char* id) -> wxWindow* {
            for (const auto& group : properties->form()->groups())
                for (const auto& row : group->rows)
                    if (korr::Property* p = row.property.get(); p && p->id() == String(id))
                        return row.editor.get();
            return nullptr;
        };

        auto* fontSize = dynamic_cast<gw::SpinKnobEdit*>(editorOf("font_size"));
        ASSERT_NE(fontSize, nullptr) << "the font size has no knob";
        EXPECT_TRUE(fontSize->IsShownOnScreen());
        fontSize->field()->SelectAll();
        fontSize->field()->WriteText("14");
        fontSize->field()->commit();
        EXPECT_DOUBLE_EQ(grid->fontSize(), 14.0);

        auto* align = dynamic_cast<gw::ComboBox*>(editorOf("text_align"));
        ASSERT_NE(align, nullptr) << "the text alignment has no drop-down";
        const korr::UserTextAlign before = grid->textAlign();
        ASSERT_GE(align->selection(), 0);
        align->moveSelection(align->selection() + 1 < align->count() ? 1 : -1);
        EXPECT_NE(grid->textAlign(), before);

        auto* headers = dynamic_cast<gw::CheckBox*>(editorOf("separate_axis_headers"));
        ASSERT_NE(headers, nullptr) << "the separate axis headers have no check box";
        const bool wasSeparate = headers->GetValue();
        headers->SetValue(!wasSeparate);
        wxCommandEvent click(wxEVT_CHECKBOX, headers->GetId());
        click.SetEventObject(headers);
        headers->GetEventHandler()->ProcessEvent(click);
        korr::testing::pumpEvents();
        EXPECT_EQ(panel->modelGrid() != nullptr, !wasSeparate);
        picture("walk-properties-editors.png");
    }

    // The value editor factory's knob editor of the demo's "Idle Target"
    // option, in a window of the frame's: "]" steps the option in the unit
    // by one in the Fine mode and by 16 in the Coarse mode (Tools > Toggle
    // Coarse/Fine Edit Mode), one undo step each: Edit > Undo takes the
    // coarse step back, and then the fine one.
    void stepTheIdleTargetOnItsKnob()
    {
        ASSERT_TRUE(frame->ecu() && frame->ecu()->vdf());
        auto* idle =
            dynamic_cast<vellora::EcuObject*>(frame->ecu()->vdf()->findItem(String("Idle Target")));
        ASSERT_NE(idle, nullptr);
        ASSERT_NE(idle->asComType(), nullptr);
        const std::uint32_t address = idle->baseAddress();
        const int before = ecuWord(address);
        auto* window =
            new wxFrame(frame, wxID_ANY, "Idle Target", wxPoint(60, 60), wxSize(220, 60));
        auto* editor = dynamic_cast<gw::AbstractKnobEdit*>(korr::CreateComTypeEditor(
            idle->asComType(), window, {}, nullptr, 0, String(), wxBORDER_THEME));
        ASSERT_NE(editor, nullptr) << "a numeric option gets the knob editor";
        window->Show();
        korr::testing::pumpEvents();
        gw::TextEdit* field = editor->field();
        EXPECT_EQ(field->text(), String::fromUtf8(std::to_string(before)));
        const auto press = [&] {
            wxKeyEvent down(wxEVT_KEY_DOWN);
            down.m_keyCode = ']';
            down.m_uniChar = ']';
            down.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(down);
            wxKeyEvent up(wxEVT_KEY_UP);
            up.m_keyCode = ']';
            up.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(up);
        };
        const auto unitHolds = [&](int value) {
            return korr::testing::pumpUntil([&] { return ecuWord(address) == value; },
                                            std::chrono::seconds(30));
        };
        ASSERT_FALSE(korr::isCoarseEditMode());
        press();
        EXPECT_TRUE(unitHolds(before + 1)) << "a fine step is 1";
        choose("&Tools", "actions/toggleCoarseEdit");
        ASSERT_TRUE(korr::isCoarseEditMode());
        press();
        EXPECT_TRUE(unitHolds(before + 17)) << "a coarse step is 16";
        choose("&Edit", "actions/undo");
        EXPECT_TRUE(unitHolds(before + 1)) << "Edit > Undo takes the coarse step back";
        choose("&Edit", "actions/undo");
        EXPECT_TRUE(unitHolds(before)) << "and then the fine one";
        choose("&Tools", "actions/toggleCoarseEdit");
        EXPECT_FALSE(korr::isCoarseEditMode());
        window->Destroy();
        korr::testing::pumpEvents();
    }

    fs::path calibrationFile;
    fs::path pictureFolder;
};

TEST_F(DemoWalkTest, ConnectsSeesTheEngineRunSavesVerifiesReopensAndExits)
{
    picture("demo-1-start.png");
    // 1. Connect: the simulator starts on the demo unit the first start
    // installed, and the frame is connected with its definition.
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() && frame->session()->vdf() &&
                   frame->statusBar()->commsPane()->paneState() == 2;
        },
        std::chrono::seconds(60)))
        << "prompts: " << prompts.size() << (errors.empty() ? "" : " " + errors.front());
    EXPECT_TRUE(dialogsClosed());
    EXPECT_EQ(frame->ecu()->vdf()->name(), String("DEMO16"));
    vellora::Map* fuel = frame->ecu()->vdf()->findMap(String("Fuel Map"));
    ASSERT_NE(fuel, nullptr);
    // An asynchronous script of the program, hosted by the frame, sees the
    // connected unit.
    {
        txcore::AsyncScript script(nullptr, &frame->scriptHost());
        script.setScript(String("vdf === def ? def.name : 'none'"));
        korr::Variant name;
        EXPECT_EQ(script.run(name), txcore::AsyncScript::ErrorCode::Ok);
        EXPECT_EQ(name.toString(), String("DEMO16"));
    }
    // The tool bar shows the fastest measurement interval as a rate, the one
    // the connection's live data run at.
    txcore::MeasurementRateButton* rate = frame->measurementRateButton();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetParent(), frame->toolBar());
    EXPECT_TRUE(rate->IsShownOnScreen());
    const double interval = frame->mediator()->fastestMeasurementRate();
    EXPECT_EQ(String(rate->GetLabel()), txcore::measurementRateText(interval));
    EXPECT_EQ(frame->ecu()->commsApi().measurementRate(), interval);
    picture("demo-2-connected.png");
    // The frame holds the ECU's calibration: the fuel map's base values.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->ecu()->synchronised(); },
                                         std::chrono::seconds(30)));
    ASSERT_TRUE(frame->ecu()->calibration() != nullptr);
    EXPECT_NEAR(fuel->getReal(0, frame->ecu()->calibration()).toDouble(), 2.25, 1e-9);
    EXPECT_NEAR(fuel->getReal(255, frame->ecu()->calibration()).toDouble(), 12.78, 1e-9);

    // 2. The engine runs: engine speed moves between the host's polls.
    const vellora::Parameter* speed =
        frame->ecu()->vdf()->findParameter(String("Engine Speed"), false, true);
    const vellora::Parameter* load =
        frame->ecu()->vdf()->findParameter(String("Manifold Pressure"), false, true);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(load, nullptr);
    const int first = ecuWord(speed->baseAddress());
    EXPECT_GE(first, 900);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return ecuWord(speed->baseAddress()) != first; },
                                         std::chrono::seconds(30)));

    // The demo's working layout, opened with the unit: the "Fuel" work page
    // with the fuel map's grid and its 3D graph (the right-hand column's
    // lower part holds a tachometer of engine speed), and the PC logging page with
    // the unit's eight live channels.
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            txcore::IWorkPage* current = documents->currentWorkPage();
            return current && txcore::Views::findView(String("MapGridPanel"), fuel, current);
        },
        std::chrono::seconds(30)))
        << "the demo layout's page has no grid of the fuel map";
    txcore::IWorkPage* page = documents->currentWorkPage();
    ASSERT_EQ(documents->pageCount(), 2);
    EXPECT_EQ(documents->pageTitle(documents->pageAt(0)), String("Fuel"));
    EXPECT_EQ(documents->pageTitle(documents->pageAt(1)), String("PC Logging"));
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), fuel, page));
    ASSERT_NE(panel, nullptr);
    wxWindow* graph = txcore::Views::findView(String("Graph3D"), fuel, page);
    ASSERT_NE(graph, nullptr) << "the demo layout's page has no 3D graph of the fuel map";
    korr::MetaGrid2* grid = panel->grid();
    frame->Layout();
    korr::testing::pumpEvents();
    {
        // Side by side, each of a useful size: the grid on the left half,
        // the graph in the upper part of the right half (the ECU Status
        // pane the connect brought up below them).
        const wxRect gridBox = panel->GetScreenRect();
        const wxRect graphBox = graph->GetScreenRect();
        EXPECT_FALSE(gridBox.Intersects(graphBox)) << "the grid and the graph overlap";
        EXPECT_LT(gridBox.GetRight(), graphBox.GetLeft());
        EXPECT_GT(gridBox.GetWidth(), 500);
        EXPECT_GT(gridBox.GetHeight(), 400);
        EXPECT_GT(graphBox.GetWidth(), 500);
        EXPECT_GT(graphBox.GetHeight(), 240);
    }
    txcore::PCLoggingPanel* logging = txcore::PCLoggingPanel::instance();
    ASSERT_NE(logging, nullptr);
    const std::vector<const char*> channels = {"Engine Speed",    "Manifold Pressure", "Throttle",
                                               "Coolant Temp",    "Air Temp",          "Lambda",
                                               "Battery Voltage", "Injector Duty"};
    ASSERT_EQ(logging->channelCount(), int(channels.size()));
    for (std::size_t i = 0; i < channels.size(); ++i)
        EXPECT_EQ(logging->channelName(int(i)), String(channels[i]));

    // The tool bar's follow tool, clicked to hard following: the selected
    // cell is the engine's operating point (the nearest breakpoints of
    // engine speed and load; one cell either way while the engine moves).
    for (int i = 0; i < 3 && panel->followMode() != korr::FollowMode::Hard; ++i)
        panel->toolBar()->clickTool(korr::MetaModelViewToolBar::FollowTool);
    ASSERT_EQ(panel->followMode(), korr::FollowMode::Hard);
    const auto nearest = [](const std::vector<double>& points, double value) {
        int best = 0;
        for (int i = 1; i < int(points.size()); ++i)
            if (std::abs(points[std::size_t(i)] - value) <
                std::abs(points[std::size_t(best)] - value))
                best = i;
        return best;
    };
    const std::vector<double> speeds = {500,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                        4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000};
    std::vector<double> loads;
    for (int i = 0; i < 16; ++i)
        loads.push_back(20.0 + 10.0 * i);
    int followed = 0;
    for (int sample = 0; sample < 5; ++sample) {
        const int speedBefore = ecuWord(speed->baseAddress());
        const bool near = korr::testing::pumpUntil(
            [&] {
                const korr::SiteSelection& s = grid->selection();
                if (s.count() != 1)
                    return false;
                // The map's rows are load (shown bottom up), its columns
                // engine speed.
                const int row = 15 - nearest(loads, 0.1 * ecuWord(load->baseAddress()));
                const int column = nearest(speeds, double(ecuWord(speed->baseAddress())));
                return std::abs(s.at(0).row() - row) <= 1 &&
                       std::abs(s.at(0).column() - column) <= 1;
            },
            std::chrono::seconds(5));
        followed += near ? 1 : 0;
        // The next sample at another operating point: once the engine moved on.
        korr::testing::pumpUntil([&] { return ecuWord(speed->baseAddress()) != speedBefore; },
                                 std::chrono::seconds(30));
    }
    EXPECT_EQ(followed, 5);

    // The tachometer below the graph follows engine speed too: its value
    // and needle come within one breakpoint of the ECU's (the engine moves
    // between the poll and the tick), at several points of the sweep.
    auto* tacho = dynamic_cast<txcore::TachoView*>(wxWindow::FindWindowByName("TachoView", frame));
    ASSERT_NE(tacho, nullptr) << "the demo layout's page has no tachometer";
    EXPECT_EQ(tacho->handler().parameter(), speed);
    EXPECT_EQ(tacho->defaultTitle(), String("Engine Speed"));
    {
        const wxRect tachoBox = tacho->GetScreenRect();
        EXPECT_FALSE(tachoBox.Intersects(graph->GetScreenRect()));
        EXPECT_FALSE(tachoBox.Intersects(panel->GetScreenRect()));
        EXPECT_GT(tachoBox.GetHeight(), 150);
    }
    std::set<int> seenSpeeds;
    int tachoFollowed = 0;
    for (int sample = 0; sample < 3; ++sample) {
        int sampled = -1;
        const bool near = korr::testing::pumpUntil(
            [&] {
                const double shown = tacho->handler().currentValue().toDouble();
                const double actual = ecuWord(speed->baseAddress());
                const double angle = tacho->renderer().valueAngle(tacho->handler().currentValue());
                const double expected =
                    tacho->renderer().valueAngle(vellora::Var::ofDouble(actual));
                if (std::abs(shown - actual) > 500 || std::abs(angle - expected) > 0.25)
                    return false;
                sampled = int(shown);
                seenSpeeds.insert(sampled);
                return true;
            },
            std::chrono::seconds(5));
        tachoFollowed += near ? 1 : 0;
        // The next sample once the tachometer shows another value (a needle
        // that never moves runs out this wait and fails below).
        korr::testing::pumpUntil(
            [&] { return int(tacho->handler().currentValue().toDouble()) != sampled; },
            std::chrono::seconds(30));
    }
    EXPECT_EQ(tachoFollowed, 3);
    EXPECT_GE(seenSpeeds.size(), 2u) << "the needle did not move";
    EXPECT_GT(tacho->renderer().foregroundDraws(), 0);
    picture("demo-2-following.png", "first-steps-1-live.png");

    // 3. Following off; a value typed into the selected cell (a digit key,
    // then Enter in the set-value box) is in the ECU's memory; Edit > Undo
    // puts the old bytes back, Edit > Redo the new ones again.
    // The follow tool's drop-down, "Off": the selected cell stays.
    {
        std::unique_ptr<gw::MenuPopup> follow =
            panel->toolBar()->makeDropDownMenu(korr::MetaModelViewToolBar::FollowTool);
        ASSERT_NE(follow, nullptr);
        wxMenuItem* off = itemLabelled(*follow, "Off [Manual Selection]");
        ASSERT_NE(off, nullptr);
        follow->SendEvent(off->GetId());
    }
    ASSERT_EQ(panel->followMode(), korr::FollowMode::Off);
    ASSERT_EQ(grid->selection().count(), 1);
    const std::uint32_t mapStart = fuel->baseAddress();
    std::vector<int> base(256);
    for (int i = 0; i < 256; ++i)
        base[std::size_t(i)] = ecuWord(mapStart + 2 * std::uint32_t(i));
    const auto changedCells = [&] {
        std::vector<std::pair<int, int>> changed;
        for (int i = 0; i < 256; ++i)
            if (const int now = ecuWord(mapStart + 2 * std::uint32_t(i));
                now != base[std::size_t(i)])
                changed.push_back({i, now});
        return changed;
    };
    grid->SetFocus();
    wxKeyEvent digit(wxEVT_KEY_DOWN);
    digit.m_keyCode = '3';
    digit.m_uniChar = '3';
    digit.SetEventObject(grid);
    grid->ProcessWindowEvent(digit);
    korr::testing::pumpEvents();
    // The box is a pop-up window of the grid's.
    korr::SetValuePopupWindow* popup = nullptr;
    std::function<void(wxWindow&)> find = [&](wxWindow& window) {
        for (wxWindow* child : window.GetChildren()) {
            if (auto* found = dynamic_cast<korr::SetValuePopupWindow*>(child))
                popup = found;
            find(*child);
        }
    };
    find(*frame);
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<korr::SetValuePopupWindow*>(window))
            popup = found;
    ASSERT_NE(popup, nullptr) << "a digit key opened no set-value box";
    popup->edit()->ChangeValue("3.33");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, popup->edit()->GetId());
    enter.SetEventObject(popup->edit());
    popup->edit()->ProcessWindowEvent(enter);
    // The demo unit takes one byte per write: a cell of two bytes holds its
    // new low byte beside its old high byte until the second write lands,
    // so the cell is read once the ECU has taken every write.
    const auto writesDone = [&] {
        vellora::Ecu* ecu = frame->ecu();
        return ecu && ecu->commsApi().writeCacheIdle() && !ecu->writesInFlight();
    };
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return changedCells().size() == 1 && writesDone(); },
                                         std::chrono::seconds(30)));
    const std::pair<int, int> typed = changedCells().front();
    EXPECT_EQ(typed.second, 333);
    picture("demo-3-typed.png", "first-steps-2-typed.png");
    choose("&Edit", "actions/undo");
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return changedCells().empty(); }, std::chrono::seconds(30)));
    choose("&Edit", "actions/redo");
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const auto now = changedCells();
            return now.size() == 1 && now.front() == typed;
        },
        std::chrono::seconds(30)));
    // The calibration saved below holds the typed value: the ECU and the
    // file agree on it.
    stepTheIdleTargetOnItsKnob();

    // 4. File > Save As writes the calibration; EC&U > Verify finds the ECU
    // equal to it ("No Differences"). File > Open reads the file again (it
    // ends the connection first): its calibration region holds the ECU's
    // bytes.
    calibrationFile = home.folder() / "demo.cal";
    prompts.clear();
    choose("&File", "actions/saveCalibrationAs");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return fs::exists(calibrationFile); },
                                         std::chrono::seconds(30)))
        << ::testing::PrintToString(prompts);
    EXPECT_GT(fs::file_size(calibrationFile), 0u);
    choose("EC&U", "actions/verifyCalibration");
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return prompted("No Differences"); },
                                         std::chrono::seconds(60)))
        << ::testing::PrintToString(prompts);
    EXPECT_TRUE(dialogsClosed()) << shownWindows();
    picture("demo-4-saved.png");
    prompts.clear();
    choose("&File", "actions/openCalibration");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->mediator()->fileName() ==
                   korr::String::fromUtf8(calibrationFile.string());
        },
        std::chrono::seconds(30)))
        << ::testing::PrintToString(prompts);
    EXPECT_TRUE(dialogsClosed()) << shownWindows();
    ASSERT_NE(frame->ecu()->calibration(), nullptr);
    const vellora::Region* cal = frame->ecu()->vdf()->regionAt(0);
    ASSERT_NE(cal, nullptr);
    std::vector<std::uint8_t> inFile(cal->size());
    std::vector<std::uint8_t> inEcu(cal->size());
    vellora::EcuDataRef ref;
    ref.address = cal->start();
    ref.size = cal->size();
    ASSERT_TRUE(frame->ecu()->calibration()->readBytes(ref, inFile.data()));
    EcuSimulation::instance(EcuSimulation::Mode::Serial)
        ->readMemory(cal->start(), 0, inEcu.data(), inEcu.size());
    EXPECT_EQ(inFile, inEcu);

    // 5. Connected again (the file's opening ended the connection), the
    // PC logging page logs the demo's live channels for five seconds; the
    // log holds every one of them, and its export to STF opens in the log
    // transport ("Open in: Log Playback").
    const auto pageLogging = [&]() -> txcore::PCLoggingPanel* {
        for (int i = 0; i < documents->pageCount(); ++i)
            if (auto* found = dynamic_cast<txcore::PCLoggingPanel*>(documents->pageAt(i).window()))
                return found;
        return nullptr;
    };
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() &&
                   frame->ecu()->synchronised();
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(dialogsClosed()) << shownWindows();
    txcore::storeExportAfterLogging(true);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            txcore::PCLoggingPanel* now = pageLogging();
            return now && now->channelCount() == int(channels.size());
        },
        std::chrono::seconds(30)));
    // Logging > PC Logging brings the layout's page forward, its channels
    // in place.
    logging = pageLogging();
    choose("&Logging", "actions/pcLogging");
    EXPECT_EQ(txcore::PCLoggingPanel::instance(), logging);
    ASSERT_EQ(pageLogging(), logging);
    // Brought forward, the page stays in the tabs' content, the tab bar
    // above it in sight.
    EXPECT_EQ(logging->GetParent(), documents->tabControl()->contentPanel());
    ASSERT_EQ(logging->channelCount(), int(channels.size()));
    const fs::path logs = home.folder() / "logs";
    fs::create_directories(logs);
    ASSERT_TRUE(logging->setFolder(korr::String::fromUtf8(logs.string())));
    // The page lives through the log (no layout comes back over a tab that
    // is no work page).
    wxWeakRef<wxWindow> alive(logging);
    choose("&Logging", "actions/pcLoggingStart");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return logging->controls()->state == txcore::PCLoggingStarted; }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    korr::testing::pumpUntil([&] { return std::chrono::steady_clock::now() > until; },
                             std::chrono::seconds(30));
    ASSERT_TRUE(alive) << "the PC logging page went while it logged";
    picture("demo-5-logging.png", "first-steps-3-logging.png");
    choose("&Logging", "actions/pcLoggingStop");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return logging->completeDialog() != nullptr; }));
    logging->completeDialog()->Close();
    const auto exportDialog = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* d = dynamic_cast<txcore::PCLoggingExportDialog*>(window))
                return d;
        return static_cast<txcore::PCLoggingExportDialog*>(nullptr);
    };
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return exportDialog() != nullptr; }));
    txcore::PCLoggingExportDialog* exporting = exportDialog();
    const String stf = String::fromUtf8((home.folder() / "demo.stf").string());
    exporting->openInCheck()->SetValue(true);
    const int playback = exporting->openInChoice()->FindString("Log Playback");
    ASSERT_NE(playback, wxNOT_FOUND);
    exporting->openInChoice()->SetSelection(playback);
    exporting->outputEdit()->setValue(stf);
    exporting->onOk();
    ASSERT_TRUE(korr::testing::pumpUntil([] { return txcore::LogTransportPanel::instance(); },
                                         std::chrono::seconds(60)));
    txcore::LogTransportPanel* transport = txcore::LogTransportPanel::instance();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return transport->logFile() != nullptr && transport->currentLogPath() == stf; },
        std::chrono::seconds(60)));
    {
        lumo::stf::File written;
        ASSERT_TRUE(written.openReadOnly(stf));
        for (const char* name : channels) {
            std::uint64_t samples = 0;
            // The export names a stream after its channel ("Engine Speed"
            // or "Engine Speed [rpm]").
            for (const auto& source : written.channels().sources)
                if (source->description()->name.toUtf8().rfind(name, 0) == 0)
                    samples = source->sampleCount();
            // Five seconds at the page's rate: far more than a handful.
            EXPECT_GT(samples, 20u) << name;
        }
    }

    // 6. The transport's log view opens with the demo's lanes (engine
    // speed; throttle and manifold pressure; lambda), every one drawn; from
    // the menu of a right click on the lambda lane, the math channel
    // "lambda minus one" goes into that lane, and its plotted values are the
    // logged ones less one.
    lumo::LogViewImpl& view = transport->logView()->view();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return view.channelsModel() && view.channelsModel()->findRow(String("Lambda")) >= 0;
    }));
    const std::vector<std::vector<std::string>> demoLanes = {
        {"Engine Speed"}, {"Throttle", "Manifold Pressure"}, {"Lambda"}};
    ASSERT_EQ(view.laneCount(), int(demoLanes.size()));
    for (std::size_t i = 0; i < demoLanes.size(); ++i) {
        ASSERT_EQ(view.logLane(int(i))->traces(), demoLanes[i].size()) << "lane " << i;
        for (std::size_t t = 0; t < demoLanes[i].size(); ++t)
            EXPECT_EQ(view.logLane(int(i))->trace(t)->channel().toUtf8(), demoLanes[i][t]);
    }
    const auto extent = [](lumo::LogLane& lane, std::size_t trace) {
        std::optional<std::pair<double, double>> e;
        return lane.trace(trace)->plottedExtent(e) ? e : std::optional<std::pair<double, double>>();
    };
    view.zoomAll();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            for (int i = 0; i < view.laneCount(); ++i)
                for (std::size_t t = 0; t < view.logLane(i)->traces(); ++t)
                    if (!extent(*view.logLane(i), t))
                        return false;
            return true;
        },
        std::chrono::seconds(30)))
        << "a lane of the opened log draws nothing";
    lumo::LogLane* lambdaLane = view.logLane(2);
    {
        lumo::MathChannelCommand* maths = transport->logView()->mathCommand();
        ASSERT_NE(maths, nullptr);
        maths->setRunner([&](lumo::MathChannelDialog& dialog) {
            dialog.nameField().SetValue("lambda_minus_one");
            dialog.scriptPanel().setScript(String("'Lambda' - 1"));
            EXPECT_TRUE(dialog.check());
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog.FindWindow(wxID_OK));
            dialog.ProcessWindowEvent(ok);
            return dialog.writtenName().empty() ? int(wxID_CANCEL) : int(wxID_OK);
        });
        const std::unique_ptr<wxMenu> menu = maths->contextMenu(lambdaLane);
        ASSERT_NE(menu->FindItem(lumo::MathChannelCommand::kAddMathChannelId), nullptr);
        maths->menuChosen(lumo::MathChannelCommand::kAddMathChannelId, frame);
        maths->setRunner({});
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return maths->pending().empty(); },
                                             std::chrono::seconds(30)));
        ASSERT_EQ(view.laneCount(), int(demoLanes.size()));
        ASSERT_EQ(lambdaLane->traces(), 2u);
        EXPECT_EQ(lambdaLane->trace(1)->channel(), String("lambda_minus_one"));
        view.zoomAll();
        picture("demo-6-log.png");
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] { return extent(*lambdaLane, 0) && extent(*lambdaLane, 1); },
            std::chrono::seconds(30)))
            << "lanes " << view.laneCount() << " traces " << lambdaLane->traces() << " width "
            << view.usableWidth();
        const auto lambda = *extent(*lambdaLane, 0);
        const auto less = *extent(*lambdaLane, 1);
        EXPECT_NEAR(less.first, lambda.first - 1, 1e-9);
        EXPECT_NEAR(less.second, lambda.second - 1, 1e-9);
        // The logged lambda is the engineering value (about 1, not the raw
        // count of about 1000), and at ten of its sample times spread over
        // the log the math channel is that value less one.
        lumo::LogChannelPtr logged = view.channelsModel()->findChannel(String("Lambda"));
        lumo::LogChannelPtr derived = view.channelsModel()->findChannel(String("lambda_minus_one"));
        ASSERT_TRUE(logged);
        ASSERT_TRUE(derived);
        lumo::SampleCursor loggedCursor(logged);
        lumo::SampleCursor derivedCursor(derived);
        ASSERT_TRUE(loggedCursor.seekLast());
        const std::int64_t last = loggedCursor.indexAtTime(loggedCursor.time());
        // The export gives the ticks before the channel's first sample 0:
        // the samples compared start with its first logged one, which comes
        // within the first second and a half.
        std::int64_t first = 0;
        while (first < last &&
               loggedCursor.valueAt(loggedCursor.timeAtIndex(first)).toDouble() == 0)
            ++first;
        EXPECT_LT(loggedCursor.timeAtIndex(first), lumo::kNanosecondsPerSecond * 3 / 2);
        ASSERT_GE(last - first, 20);
        for (int k = 0; k < 10; ++k) {
            const std::int64_t index = first + k * (last - first) / 9;
            const lumo::TimeValue at = loggedCursor.timeAtIndex(index);
            const double value = loggedCursor.valueAt(at).toDouble();
            EXPECT_GT(value, 0.7) << "sample " << index;
            EXPECT_LT(value, 1.3) << "sample " << index;
            EXPECT_NEAR(derivedCursor.valueAt(at).toDouble(), value - 1, 1e-9)
                << "sample " << index;
        }
    }
    picture("demo-6-log.png", "first-steps-4-log.png");

    // The grid's properties edit in the properties panel's controls.
    editGridPropertiesInThePanel();
    if (HasFatalFailure())
        return;

    // 7. File > Exit ends the run: the frame goes, and the run's temporary
    // folder with it.
    const fs::path temporary = fs::path(app->makeTempFileName().ToStdString()).parent_path();
    ASSERT_TRUE(fs::exists(temporary));
    choose("&File", "actions/exit");
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !app->mainFrame();
        },
        std::chrono::seconds(60)))
        << ::testing::PrintToString(prompts);
    frame = nullptr;
    EXPECT_FALSE(fs::exists(temporary));
}

} // namespace demowalktest
