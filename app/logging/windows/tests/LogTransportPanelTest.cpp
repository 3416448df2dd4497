// The log playback panel on the ECU of the mediator that found its
// definition on the in-process simulator: a log plays into the ECU's live
// data (the ECU is live, its listeners get the logged values), the
// transport buttons, the duplicate-mapping warning and the configuration
// dialog, the cursor while idle, failed loads, and the settings files.
#include "app/logging/windows/LogTransportPanel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/GraphColours.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/logging/windows/LogChannelMappingPanel.h"
#include "app/logging/windows/LogTransportConfigDialog.h"
#include "app/logging/windows/LoggingViews.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/views/ViewContextMenu.h"

#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/TimeValueText.h"
#include "analysis/math/MathServices.h"
#include "app/calmodel/ISession.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

namespace gw = korr::gui::wx;
using txcore::LogTransportPanel;
constexpr lumo::TimeValue kMs = 1'000'000;

void snapshot(wxWindow* window, const std::string& name)
{
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Layout();
    top->Update();
    korr::testing::settle(10);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::captureScreen(top->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

// The session of the panel: the mediator's ECU and its definition.
class PlaybackSession : public korr::GuardedObject,
                        public korr::ISession,
                        public txcore::IViewSession
{
public:
    explicit PlaybackSession(vellora::Ecu* ecu) : ecu_(ecu) {}
    vellora::Ecu* ecu() const override { return ecu_; }
    vellora::Vdf* vdf() const override { return ecu_ ? ecu_->vdf() : nullptr; }
    korr::ModelManager* modelManager() const override { return nullptr; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode{}; }
    vellora::ICalibration* calibration() override { return nullptr; }
    korr::String definitionName() override { return korr::String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }

private:
    vellora::Ecu* ecu_;
};

class LogTransportPanelTest : public mediatortest::MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        MediatorSimulatorTest::SetUp();
        roaming.emplace(korr::testing::pathText(dir / "roaming"));
        runner.emplace([this](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                boxes.push_back(std::string(box->GetMessage().utf8_str()));
            else
                boxes.push_back(std::string(dialog.GetTitle().utf8_str()));
            return answer;
        });
        // The definition comes from the simulated unit; off line again, the
        // ECU keeps it and is not live.
        ASSERT_EQ(connect(), 0u);
        ASSERT_TRUE(disconnect());
        ecu = mediator->ecu();
        ASSERT_NE(ecu, nullptr);
        ASSERT_NE(trim(), nullptr);
        session = std::make_unique<PlaybackSession>(ecu);

        frame = new wxFrame(nullptr, wxID_ANY, "Log Playback", wxDefaultPosition, wxSize(720, 360));
        panel = LogTransportPanel::obtain(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        panel->setSession(session.get());

        vellora::DataListener l;
        l.address = trim()->baseAddress();
        l.size = 1;
        l.callback = {
            this, [](void* o, const vellora::DataListenerRecord& r, std::uint32_t, std::uint32_t) {
                static_cast<LogTransportPanelTest*>(o)->values.push_back(r.data[0]);
            }};
        listener = l;
        ecu->addDataListener(listener);
    }
    void TearDown() override
    {
        if (ecu)
            ecu->removeDataListener(listener);
        if (frame)
            frame->Destroy();
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        session.reset();
        runner.reset();
        roaming.reset();
        MediatorSimulatorTest::TearDown();
    }

    // A log in memory under a file name that exists: "trim" every 10 ms
    // (values 10, 11, ...) and "other".
    korr::String writeLog(const char* name, lumo::test::MemoryLog log = {})
    {
        if (log.channels.empty()) {
            std::vector<double> trimValues, other;
            for (int i = 0; i < 200; ++i) {
                trimValues.push_back(10 + i);
                other.push_back(i);
            }
            log.addEvenly("trim", "", 10 * kMs, trimValues);
            log.addEvenly("other", "", 10 * kMs, other);
            log.updateDuration();
        }
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << "memory log";
        panel->sourceFactory = lumo::test::MemoryLogSource::factory(log);
        return korr::testing::pathText(path);
    }
    bool openLog(const korr::String& path)
    {
        panel->setLogFileName(path);
        // Loaded and announced.
        return korr::testing::pumpUntil(
            [&] { return panel->logFile() != nullptr && panel->currentLogPath() == path; },
            std::chrono::seconds(20));
    }

    gw::ProgramGraphicsScope graphics;
    std::optional<korr::RoamingDataOverrideScope> roaming;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::vector<std::string> boxes;
    int answer = wxID_OK;
    vellora::Ecu* ecu = nullptr;
    std::unique_ptr<PlaybackSession> session;
    wxFrame* frame = nullptr;
    LogTransportPanel* panel = nullptr;
    vellora::DataListener listener;
    std::vector<std::uint8_t> values;
};

TEST_F(LogTransportPanelTest, ALogPlaysIntoTheEcusLiveData)
{
    EXPECT_FALSE(ecu->isLive());
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    // The defaults: "trim" onto the parameter, "other" onto nothing.
    ASSERT_EQ(panel->logChannelNames().size(), 2u);
    ASSERT_NE(panel->sessionDefinition(), nullptr);
    ASSERT_EQ(panel->defaultMappings().size(), 2u);
    ASSERT_EQ(panel->mappings().size(), 2u);
    EXPECT_TRUE(panel->mappings()[0].target);
    EXPECT_FALSE(panel->mappings()[1].target);
    EXPECT_EQ(panel->positionText(), lumo::formatLogTime(0, 3));

    int started = 0;
    panel->handler().started.connect([&] { ++started; });
    panel->play();
    panel->play(); // once only
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_FALSE(panel->playButton()->IsEnabled());
    EXPECT_TRUE(panel->stopButton()->IsEnabled());
    EXPECT_TRUE(ecu->isLive()) << "live without a connection";
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return values.size() >= 5; }, std::chrono::seconds(20)));
    // The logged values, rising from the log's first ones.
    EXPECT_GE(values.front(), 10);
    EXPECT_GT(values.back(), values.front());
    EXPECT_NE(panel->positionText(), lumo::formatLogTime(0, 3));
    snapshot(panel, "log_transport_panel.png");

    // Stop pauses; play resumes the same run.
    panel->stop();
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_FALSE(ecu->isLive());
    EXPECT_TRUE(panel->handler().isRunning());
    panel->play();
    EXPECT_TRUE(ecu->isLive());
    korr::testing::pumpEvents();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogTransportPanelTest, TwoChannelsOnOneParameterWarnUntilTheDialogIsAccepted)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    txcore::LogChannelMappingList list = panel->mappings();
    list[1].output = korr::String("trim");
    list[1].resolve(ecu->vdf());
    panel->replaceMappings(list);

    panel->play();
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_FALSE(panel->handler().isRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              std::string(LogTransportPanel::kDuplicateText) + "trim => trim\nother => trim\n");

    // The configuration dialog: its OK shows the warning over it once and
    // approves the mappings.
    panel->openConfigDialog();
    txcore::LogTransportConfigDialog* dialog = panel->configDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Configure Log Playback");
    ASSERT_EQ(dialog->tabs()->pageCount(), 3);
    EXPECT_EQ(dialog->mappingPage()->model().count(), 2);
    snapshot(dialog, "log_transport_config_dialog.png");
    dialog->accept();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(!panel->configDialog() || !panel->configDialog()->IsShown()) << "closed";

    panel->play();
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(LogTransportPanelTest, TheMappingPageEditsReachTheHandlerAtOnce)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    panel->openConfigDialog();
    txcore::LogChannelMappingPanel* page = panel->configDialog()->mappingPage();
    ASSERT_EQ(page->model().count(), 2);
    EXPECT_EQ(page->model().columnTitle(2), "Multipler");

    // Typing into the multiplier's editor: each change arrives.
    const auto& field = *page->model().traits().field(2);
    korr::FieldTraitsEditorParams params;
    params.model = &page->model();
    params.parent = page;
    params.index = page->model().index(0, 2);
    auto* edit = dynamic_cast<gw::TextEdit*>(field.editorFunction(page->model().at(0), params));
    ASSERT_NE(edit, nullptr);
    edit->SetValue("2");
    EXPECT_EQ(panel->mappings()[0].multiplier(), vellora::Var::ofInt32(2));
    edit->SetValue("2.5");
    EXPECT_EQ(panel->mappings()[0].multiplier().toDouble(), 2.5);
    edit->Destroy();

    // Clear: the handler has none; the rows stay, unlinked, 1 and 0.
    page->clear();
    EXPECT_TRUE(panel->mappings().empty());
    ASSERT_EQ(page->model().count(), 2);
    EXPECT_FALSE(page->model().at(0).mapping.target);
    EXPECT_EQ(page->model().text(page->model().index(0, 2), korr::DisplayRole), "1");
    EXPECT_EQ(page->model().text(page->model().index(0, 3), korr::DisplayRole), "0");

    // Defaults, then save and load through the buttons' file choice.
    page->setDefaults();
    ASSERT_EQ(panel->mappings().size(), 2u);
    const korr::String file = korr::testing::pathText(dir / "setup.qxcs");
    page->choosePath = [&](bool) { return file; };
    page->save();
    page->clear();
    page->load();
    ASSERT_EQ(panel->mappings().size(), 2u);
    EXPECT_TRUE(panel->mappings()[0].target) << "linked again";
    EXPECT_EQ(page->model().at(0).mapping.output, "trim");
    panel->configDialog()->Destroy();
}

TEST_F(LogTransportPanelTest, TheCursorWhileIdleDeliversItsValues)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    values.clear();
    panel->seekMilliseconds(500);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_TRUE(panel->handler().isRunning());
    EXPECT_TRUE(panel->handler().isPaused());
    EXPECT_FALSE(ecu->isLive());
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 10 + 50);
    EXPECT_EQ(panel->positionText(), lumo::formatLogTime(500 * kMs, 3));
}

TEST_F(LogTransportPanelTest, FilesOpenOnceAndFailuresClose)
{
    const korr::String path = writeLog("run.qlo");
    ASSERT_TRUE(openLog(path));
    lumo::LogFile* first = panel->logFile();
    panel->setLogFileName(path); // the same file: nothing
    EXPECT_EQ(panel->logFile(), first);

    // While the main frame creates the panel the name opens nothing.
    {
        LogTransportPanel::CreationScope creating;
        panel->setLogFileName(korr::testing::pathText(dir / "other.qlo"));
    }
    EXPECT_EQ(panel->logFile(), first);

    // A file that is not there closes the log.
    panel->setLogFileName(korr::testing::pathText(dir / "missing.qlo"));
    EXPECT_EQ(panel->logFile(), nullptr);
    EXPECT_TRUE(panel->currentLogPath().empty());

    // A log that fails to load: the error box, nothing loaded.
    lumo::test::MemoryLog bad;
    bad.openError = korr::String("broken");
    bad.add("x", "", {0}, {1});
    const korr::String broken = writeLog("broken.qlo", bad);
    panel->setLogFileName(broken);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !boxes.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(boxes.back().rfind("Log Playback Error: ", 0), 0u) << boxes.back();
    EXPECT_EQ(panel->logFile(), nullptr);
}

TEST_F(LogTransportPanelTest, SettingsAndMappingsLiveInTheRoamingFolder)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    panel->handler().setRate(2.0);
    // Another log: the mappings of this one are kept in the roaming folder.
    panel->setLogFileName(writeLog("second.qlo"));
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::path(LogTransportPanel::channelsPath().ToStdWstring())));
    // A child window goes at once; the panel writes its settings as it goes.
    panel->Destroy();
    panel = nullptr;
    const std::filesystem::path settings(LogTransportPanel::settingsPath().ToStdWstring());
    ASSERT_TRUE(std::filesystem::exists(settings));
    std::ifstream in(settings);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("log_transport_setup"), std::string::npos) << text;
    EXPECT_NE(text.find("log_playback"), std::string::npos) << text;
    EXPECT_NE(text.find("playback_rate"), std::string::npos) << text;
    EXPECT_EQ(settings.parent_path(), std::filesystem::path(korr::userDataFolder().ToStdWstring()));
}

TEST_F(LogTransportPanelTest, TheRegistryHandsOutTheOnePanel)
{
    txcore::registerLogPlaybackViews();
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "Other");
    wxWindow* made =
        korr::ViewRegistry::instance().makeView(korr::String("LogTransportPanel"), other);
    EXPECT_EQ(made, panel);
    EXPECT_EQ(panel->GetParent(), other);
    panel->Reparent(frame);
    other->Destroy();
}

} // namespace

namespace {

// The label of the menu's items, with whether each is enabled.
std::vector<std::pair<std::string, bool>> itemsOf(wxMenu& menu)
{
    std::vector<std::pair<std::string, bool>> out;
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
            out.emplace_back(std::string(item->GetItemLabelText().utf8_str()), item->IsEnabled());
    return out;
}

bool hasItem(const std::vector<std::pair<std::string, bool>>& items, const char* label,
             bool enabled)
{
    for (const auto& [text, on] : items)
        if (text == label)
            return on == enabled;
    return false;
}

} // namespace

TEST_F(LogTransportPanelTest, TheContextMenuConfiguresAndClosesALoadedLog)
{
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        const auto items = itemsOf(menu);
        EXPECT_TRUE(hasItem(items, "Configure...", false));
        EXPECT_TRUE(hasItem(items, "Close Log", false));
    }
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    gw::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
    const auto items = itemsOf(menu);
    EXPECT_TRUE(hasItem(items, "Configure...", true));
    EXPECT_TRUE(hasItem(items, "Close Log", true));
    panel->closeLog();
    EXPECT_EQ(panel->logFile(), nullptr);
    EXPECT_TRUE(panel->logFileName().empty());
}

// A right click on the hosted lanes, off their legends, shows this panel's
// menu (with the view's math channel items) while the lane is highlighted.
TEST_F(LogTransportPanelTest, ARightClickOnTheLanesShowsThePanelsMenu)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    lumo::LogViewImpl& view = panel->logView()->view();
    lumo::LogLane* lane = view.logLane(0);
    ASSERT_NE(lane, nullptr);
    std::vector<std::pair<std::string, bool>> shown;
    bool highlighted = false;
    int menus = 0;
    std::function<void()> configureLanes;
    const txcore::ViewMenuShowerHook::Scope shower([&](wxWindow& window, gw::MenuPopup& menu) {
        ++menus;
        EXPECT_EQ(&window, static_cast<wxWindow*>(panel));
        shown = itemsOf(menu);
        highlighted = lane->highlighted();
        configureLanes = {};
        for (wxMenuItem* item : menu.GetMenuItems())
            if (auto* own = dynamic_cast<gw::MenuItem*>(item);
                own && item->GetItemLabelText() == "Configure Lanes...")
                configureLanes = own->handler;
    });
    const auto rightClick = [&] {
        const wxRect area = lane->area();
        view.tracePanel().requestMenu(wxPoint(area.x + 5, area.y + area.height / 2));
    };
    // A lane without channels: no channel properties.
    while (lane->traces() > 0)
        lane->removeTracesOf(lane->trace(0)->channel());
    rightClick();
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(lane->highlighted());
    for (const char* item : {"Configure...", "Close Log", "Add Math Channel...", "View Options...",
                             "Configure Lanes..."})
        EXPECT_TRUE(hasItem(shown, item, true)) << item;
    EXPECT_FALSE(hasItem(shown, "Channel Properties...", true));
    ASSERT_TRUE(lane->addChannel(korr::String("trim")));
    rightClick();
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(hasItem(shown, "Channel Properties...", true));
    EXPECT_TRUE(hasItem(shown, "Configure Lanes...", true));
    // Choosing it opens the view's lane configuration on the lane's channel.
    ASSERT_TRUE(configureLanes);
    configureLanes();
    wxDialog* config = panel->logView()->mathCommand()->laneConfigDialog();
    ASSERT_NE(config, nullptr);
    auto* lanes = dynamic_cast<lumo::LogLaneConfigPanel*>(config->FindWindow("LogLaneConfigPanel"));
    ASSERT_NE(lanes, nullptr);
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "trim");
    config->Destroy();
    // The lanes' margins are the scheme's margin colour, without a scheme
    // its default, the button face.
    EXPECT_EQ(panel->logView()->GetBackgroundColour(),
              lumo::defaultGraphColour("GraphMarginBackground"));
}

// A math channel from the lanes' menu, as the program runs it: the panel
// on the program's analysis services (its math channels), the command made
// before anything has asked for the context's channel list. OK puts the
// channel into the lane that was right-clicked and it is plotted there:
// the logged values less one.
TEST_F(LogTransportPanelTest, AMathChannelFromALanesMenuIsDrawnInTheClickedLane)
{
    lumo::LogContextImpl program(lumo::makeAnalysisServices());
    const lumo::LogViewContextHook::Scope programContext(&program);
    panel->Destroy();
    panel = LogTransportPanel::obtain(frame);
    frame->GetSizer()->Add(panel, 1, wxEXPAND);
    frame->Layout();
    panel->setSession(session.get());
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    lumo::LogViewImpl& view = panel->logView()->view();

    std::function<void()> addMath;
    const txcore::ViewMenuShowerHook::Scope shower([&](wxWindow&, gw::MenuPopup& menu) {
        addMath = {};
        for (wxMenuItem* item : menu.GetMenuItems())
            if (auto* own = dynamic_cast<gw::MenuItem*>(item);
                own && item->GetItemLabelText() == "Add Math Channel...")
                addMath = own->handler;
    });
    panel->logView()->mathCommand()->setRunner([](lumo::MathChannelDialog& dialog) {
        dialog.nameField().SetValue("trim_less_one");
        dialog.scriptPanel().setScript(korr::String("'trim' - 1"));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.ProcessWindowEvent(ok);
        return dialog.writtenName().empty() ? int(wxID_CANCEL) : int(wxID_OK);
    });
    const auto rightClickAndAdd = [&](lumo::LogLane* lane) {
        view.tracePanel().Update();
        const wxRect area = lane->area();
        view.tracePanel().requestMenu(wxPoint(area.x + 5, area.GetBottom() - 5));
        ASSERT_TRUE(addMath) << "no \"Add Math Channel...\" in the lanes' menu";
        addMath();
    };
    const auto extentOf = [](lumo::LogLane& lane, const korr::String& name) {
        std::optional<std::pair<double, double>> extent;
        for (std::size_t i = 0; i < lane.traces(); ++i)
            if (lane.trace(i)->channel() == name && !lane.trace(i)->plottedExtent(extent))
                extent.reset();
        return extent;
    };

    // Two lanes, the logged channels in the first; the click is on the
    // second.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return view.channelsModel() && view.channelsModel()->findRow(korr::String("trim")) >= 0;
    }));
    ASSERT_EQ(view.laneCount(), 1);
    ASSERT_TRUE(view.logLane(0)->addChannel(korr::String("trim")));
    lumo::LogLane* second = view.addLane();
    ASSERT_NE(second, nullptr);
    frame->Layout();
    rightClickAndAdd(second);
    if (HasFatalFailure())
        return;
    const korr::String name("trim_less_one");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return second->hasChannel(name); },
                                         std::chrono::seconds(20)))
        << "the written channel never reached a lane; waiting: "
        << panel->logView()->mathCommand()->pending().size();
    EXPECT_EQ(view.laneCount(), 2);
    EXPECT_FALSE(view.logLane(0)->hasChannel(name));
    // Nothing but the program's own repaints: the lane draws the channel,
    // its line in its colour across the lane.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return extentOf(*view.logLane(0), korr::String("trim")) && extentOf(*second, name); },
        std::chrono::seconds(20)))
        << "the new channel's samples were never asked for";
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    const auto logged = *extentOf(*view.logLane(0), korr::String("trim"));
    const auto derived = *extentOf(*second, name);
    EXPECT_DOUBLE_EQ(derived.first, logged.first - 1);
    EXPECT_DOUBLE_EQ(derived.second, logged.second - 1);
    EXPECT_TRUE(panel->logView()->mathCommand()->pending().empty());
    wxBitmap bitmap;
    gw::renderWindowToBitmap(&view.tracePanel(), bitmap);
    const wxImage image = bitmap.ConvertToImage();
    const korr::RgbaColour colour = gw::rgbaColour(second->trace(0)->colour(0));
    const wxRect area = second->area();
    std::set<int> columns;
    for (int x = area.x + 10; x < area.GetRight() - 10; ++x)
        for (int y = area.y; y <= area.GetBottom(); ++y)
            if (std::abs(image.GetRed(x, y) - colour.red) <= 8 &&
                std::abs(image.GetGreen(x, y) - colour.green) <= 8 &&
                std::abs(image.GetBlue(x, y) - colour.blue) <= 8)
                columns.insert(x);
    EXPECT_GT(columns.size(), std::size_t(area.width) * 3 / 4)
        << "columns of the lane showing the new channel's line";
}

TEST_F(LogTransportPanelTest, ErrorsOfTheEngineAndTheSilentMode)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    panel->play();
    ASSERT_TRUE(panel->isPlaying());
    // The engine's end with an error text: idle again, and the box.
    panel->handler().stopped(korr::String("disk gone"));
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_TRUE(panel->playButton()->IsEnabled());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Log playback stopped with error:\ndisk gone");
    // A normal end shows nothing.
    panel->handler().stopped(korr::String());
    EXPECT_EQ(boxes.size(), 1u);

    // Automated calls see no boxes: the duplicate warning is kept as the
    // last message instead.
    panel->handler().stop();
    txcore::LogChannelMappingList list = panel->mappings();
    ASSERT_EQ(list.size(), 0u) << "the engine's stop dropped them";
    list = panel->defaultMappings();
    list[1].output = korr::String("trim");
    list[1].resolve(ecu->vdf());
    panel->replaceMappings(list);
    {
        gw::SilentModeScope silent;
        panel->play();
        EXPECT_FALSE(panel->isPlaying());
        EXPECT_NE(korr::lastMessage().ToStdString().find("Duplicate Channel Mappings"),
                  std::string::npos);
    }
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LogTransportPanelTest, TheSettingsFileIsReadWhenThePanelFirstGetsASession)
{
    // The fixture's panel goes, writing its settings; the file is edited.
    panel->handler().setRate(1.0);
    panel->Destroy();
    panel = nullptr;
    {
        std::ofstream out(std::filesystem::path(LogTransportPanel::settingsPath().ToStdWstring()));
        out << "<log_transport_setup><properties><playback_rate value=\"2.5\"/></properties>"
               "<log_playback><log_view/></log_playback></log_transport_setup>";
    }
    panel = LogTransportPanel::obtain(frame);
    panel->setSession(session.get());
    EXPECT_EQ(panel->handler().rate(), 2.5);
    // The session stays, and the engine is registered with its ECU.
    EXPECT_EQ(panel->sessionEcu(), ecu);
    const auto& handlers = ecu->commsApi().commsHandlers();
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), &panel->handler()), handlers.end());
}

TEST_F(LogTransportPanelTest, TheMappingPageWithoutALogAndWithARepeatedName)
{
    auto* page = new txcore::LogChannelMappingPanel(frame, panel);
    EXPECT_EQ(page->model().count(), 0);
    page->setDefaults();
    EXPECT_TRUE(panel->mappings().empty());
    page->Destroy();

    lumo::test::MemoryLog log;
    log.addEvenly("trim", "", 10 * kMs, {1, 2, 3});
    log.addEvenly("trim", "", 10 * kMs, {4, 5, 6});
    log.updateDuration();
    ASSERT_TRUE(openLog(writeLog("twice.qlo", log)));
    page = new txcore::LogChannelMappingPanel(frame, panel);
    EXPECT_EQ(page->model().count(), 1);
    EXPECT_EQ(panel->defaultMappings().size(), 1u);
    page->Destroy();
}

TEST_F(LogTransportPanelTest, TheWorkspacesViewCommandsAreHandled)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    std::vector<std::string> passed;
    panel->logViewCommand = [&](const char* name) { passed.emplace_back(name); };
    gw::ActionEventArgs args;
    EXPECT_TRUE(panel->onZoomToAll(false, args));
    EXPECT_TRUE(panel->onVerticalExpandAll(false, args));
    EXPECT_EQ(passed, (std::vector<std::string>{"zoomToAll", "verticalExpandAll"}));
    EXPECT_TRUE(panel->onConfigure(false, args));
    ASSERT_NE(panel->configDialog(), nullptr);
    EXPECT_TRUE(panel->configDialog()->IsShown());
    panel->configDialog()->Destroy();
    EXPECT_TRUE(panel->onCloseLog(false, args));
    EXPECT_EQ(panel->logFile(), nullptr);
}

TEST_F(LogTransportPanelTest, DarkThemePictures)
{
    korr::testing::ThemeScope theme(1);
    panel->Destroy();
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    panel = LogTransportPanel::obtain(frame);
    frame->GetSizer()->Add(panel, 1, wxEXPAND);
    panel->setSession(session.get());
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    panel->seekMilliseconds(1250);
    // Without the user's scheme the lanes take the scheme's dark defaults:
    // the button face behind the plots and round them, light text.
    EXPECT_EQ(lumo::graphColour("GraphBackground"), wxColour(0x2D, 0x2D, 0x30));
    EXPECT_EQ(panel->logView()->GetBackgroundColour(), wxColour(0x2D, 0x2D, 0x30));
    EXPECT_EQ(lumo::graphColour("GraphText"), wxColour(0xF1, 0xF1, 0xF1));
    snapshot(panel, "log_transport_panel_dark.png");
    panel->openConfigDialog();
    ASSERT_NE(panel->configDialog(), nullptr);
    snapshot(panel->configDialog(), "log_transport_config_dialog_dark.png");
    panel->configDialog()->Destroy();
}

TEST_F(LogTransportPanelTest, DarkPicturesAtOneHundredAndFiftyPercent)
{
    korr::testing::ThemeScope theme(1);
    korr::testing::DisplayScale scale(150);
    panel->Destroy();
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    frame->SetSize(wxSize(1200, 800));
    panel = LogTransportPanel::obtain(frame);
    frame->GetSizer()->Add(panel, 1, wxEXPAND);
    panel->setSession(session.get());
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    ASSERT_TRUE(panel->logView()->view().logLane(0)->addChannel(korr::String("trim")));
    panel->seekMilliseconds(1250);
    snapshot(panel, "log_transport_panel_dark_150.png");
    panel->openConfigDialog();
    ASSERT_NE(panel->configDialog(), nullptr);
    // Placed by its owner it would reach past the bottom of the test's
    // screen, which has no window manager to keep it on.
    panel->configDialog()->Move(0, 0);
    snapshot(panel->configDialog(), "log_transport_config_dialog_dark_150.png");
    panel->configDialog()->tabs()->setSelection(0);
    snapshot(panel->configDialog(), "log_transport_config_lanes_dark_150.png");
    panel->configDialog()->Destroy();
}

// The log view in the host on the panel's context: the user's cursor moves
// playback and delivers at once, the position and a rewind move the cursor,
// and the view's lanes are kept in the settings' "log_view".
TEST_F(LogTransportPanelTest, TheHostedLogViewAndThePlaybackPositionFollowEachOther)
{
    lumo::LogViewPanel* view = panel->logView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), panel->logViewHost());
    EXPECT_EQ(view->view().context(), &panel->logContext());
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    values.clear();
    // The user's cursor: a click on the ruler at 500 ms.
    view->view().setCursorAtValue(lumo::AxisValue(lumo::TimeValue(500 * kMs)));
    EXPECT_EQ(panel->positionText(), lumo::formatLogTime(500 * kMs, 3));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 10 + 50);
    EXPECT_FALSE(panel->isPlaying());
    // Playback's position moves the view's cursor.
    panel->seekMilliseconds(1200);
    EXPECT_EQ(view->view().cursor().time, 1200 * kMs);
    panel->rewind();
    EXPECT_EQ(view->view().cursor().time, 0);
    panel->play();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return view->view().cursor().time > 0; },
                                         std::chrono::seconds(20)));
    panel->stop();

    // The lanes go into the settings file and come back from it.
    ASSERT_GE(view->view().laneCount(), 1);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return view->view().channelsModel() &&
               view->view().channelsModel()->findRow(korr::String("trim")) >= 0;
    }));
    ASSERT_TRUE(view->view().logLane(0)->addChannel(korr::String("trim")));
    panel->saveSettings();
    view->view().logLane(0)->clearTraces();
    EXPECT_FALSE(view->view().logLane(0)->hasChannel(korr::String("trim")));
    panel->loadSettings();
    ASSERT_GE(view->view().laneCount(), 1);
    EXPECT_TRUE(view->view().logLane(0)->hasChannel(korr::String("trim")));

    // Close Log leaves the view's default: one empty lane.
    view->view().addLane();
    panel->closeLog();
    ASSERT_EQ(view->view().laneCount(), 1);
    EXPECT_FALSE(view->view().logLane(0)->hasChannel(korr::String("trim")));
}

// The playback commands show the panel first, then play and stop, rewind;
// a file handed to playback opens once, whatever the panel is asked while
// it is being shown; "LogViewPanel" is a new view per request on the
// program's log context.
TEST_F(LogTransportPanelTest, TheCommandsOpenWithAndTheRegistryReachThePanel)
{
    std::map<std::string, std::function<void()>> bound;
    int shown = 0;
    const korr::String first = writeLog("first.qlo");
    const korr::String second = writeLog("second.qlo");
    bool askWhileShown = true;
    txcore::LoggingCommandHost host;
    host.bind = [&](txcore::CommandId id, std::function<void()> handler) {
        return bound.emplace(std::string(id.id()), std::move(handler)).second;
    };
    host.showLogTransport = [&]() -> LogTransportPanel* {
        ++shown;
        // A request the panel gets while it is shown opens nothing.
        if (askWhileShown)
            panel->setLogFileName(first);
        return panel;
    };
    txcore::bindLoggingCommands(host);
    for (txcore::CommandId id : txcore::kLogPlaybackCommandIds)
        EXPECT_EQ(bound.count(std::string(id.id())), 1u) << id.id();
    EXPECT_EQ(bound.size(),
              std::size(txcore::kPcLoggingCommandIds) + std::size(txcore::kLogPlaybackCommandIds));

    // Open with "Log Playback": only the file asked for opens.
    const txcore::LogPlaybackOpenerHook::Scope opener(
        [&](const korr::String& path) { txcore::playbackLogFile(host, path); });
    txcore::openLogIn(second, txcore::OpenLogInLogPlayback);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return panel->logFile() != nullptr && panel->currentLogPath() == second; },
        std::chrono::seconds(20)));
    askWhileShown = false;

    bound["actions/playbackLog"]();
    EXPECT_EQ(shown, 2);
    bound["actions/playbackLogStartStop"]();
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(ecu->isLive());
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return panel->positionText() != lumo::formatLogTime(0, 3); },
                                 std::chrono::seconds(20)));
    bound["actions/playbackLogStartStop"]();
    EXPECT_FALSE(panel->isPlaying());
    bound["actions/playbackLogRewind"]();
    EXPECT_EQ(panel->positionText(), lumo::formatLogTime(0, 3));
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(panel->currentLogPath(), second);

    lumo::LogContextImpl program(nullptr);
    const lumo::LogViewContextHook::Scope programContext(&program);
    txcore::registerLoggingViews();
    wxWindow* one = korr::ViewRegistry::instance().makeView(korr::String("LogViewPanel"), frame);
    wxWindow* two = korr::ViewRegistry::instance().makeView(korr::String("LogViewPanel"), frame);
    auto* a = dynamic_cast<lumo::LogViewPanel*>(one);
    auto* b = dynamic_cast<lumo::LogViewPanel*>(two);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->view().context(), &program);
    EXPECT_EQ(b->view().context(), &program);
    a->Destroy();
    b->Destroy();
    // The transport registers with them.
    EXPECT_EQ(korr::ViewRegistry::instance().makeView(korr::String("LogTransportPanel"), frame),
              panel);
}

// The configuration's "Lanes" and "Options" pages are the hosted view's:
// its lane configuration (lanes with their channels, adding and removing
// them, edits written into the view) and the view's display options.
TEST_F(LogTransportPanelTest, TheLanesAndOptionsPagesEditTheHostedView)
{
    ASSERT_TRUE(openLog(writeLog("run.qlo")));
    lumo::LogViewImpl& view = panel->logView()->view();
    panel->openConfigDialog();
    txcore::LogTransportConfigDialog* dialog = panel->configDialog();
    ASSERT_NE(dialog, nullptr);
    auto* lanes = dynamic_cast<lumo::LogLaneConfigPanel*>(dialog->lanesPage());
    auto* options = dynamic_cast<lumo::LogViewOptionsPanel*>(dialog->optionsPage());
    ASSERT_NE(lanes, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(dialog->lanesConfig(), lanes);

    const int before = view.laneCount();
    ASSERT_GE(before, 1);
    ASSERT_TRUE(view.logLane(0)->addChannel(korr::String("trim")));
    // A new log reloads the page from the view.
    dialog->reloadAfterLoad();
    ASSERT_EQ(int(lanes->layout().size()), before);
    EXPECT_EQ(lanes->layout()[0].traces.size(), view.logLane(0)->traces());
    EXPECT_EQ(lanes->selection(), (std::vector<lumo::LaneRow>{{0, 0}}));
    lanes->addLane();
    EXPECT_EQ(view.laneCount(), before + 1);
    // A channel goes from its lane; a lane with its channels; the last lane
    // leaves the view's empty lane.
    lanes->select({{0, 0}});
    const std::size_t traces = view.logLane(0)->traces();
    lanes->removeSelected();
    EXPECT_EQ(view.logLane(0)->traces(), traces - 1);
    while (view.laneCount() > 1) {
        lanes->select({{view.laneCount() - 1, -1}});
        lanes->removeSelected();
    }
    lanes->select({{0, -1}});
    lanes->removeSelected();
    EXPECT_EQ(view.laneCount(), 1);
    EXPECT_EQ(view.logLane(0)->traces(), 0u);
    // An edit of the page reaches the view's lane.
    ASSERT_TRUE(view.logLane(0)->addChannel(korr::String("trim")));
    dialog->reloadAfterReset();
    lanes->select({{0, -1}});
    const bool legend = view.logLane(0)->showLegend;
    lanes->showLegend().Set3StateValue(legend ? wxCHK_UNCHECKED : wxCHK_CHECKED);
    wxCommandEvent toggle(wxEVT_CHECKBOX, lanes->showLegend().GetId());
    toggle.SetEventObject(&lanes->showLegend());
    toggle.SetInt(legend ? wxCHK_UNCHECKED : wxCHK_CHECKED);
    lanes->showLegend().GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(view.logLane(0)->showLegend, !legend);

    wxCheckBox& markers = options->checkBox(lumo::LogViewOption::ShowMarkers);
    EXPECT_EQ(markers.GetValue(), view.showMarkers);
    markers.SetValue(!view.showMarkers);
    wxCommandEvent click(wxEVT_CHECKBOX, markers.GetId());
    click.SetEventObject(&markers);
    click.SetInt(markers.GetValue() ? 1 : 0);
    markers.GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(view.showMarkers, markers.GetValue());
    ASSERT_TRUE(view.logLane(0)->addChannel(korr::String("other")));
    lanes->reload();
    lanes->addLane();
    lanes->select({{0, 0}});
    dialog->tabs()->setSelection(0);
    snapshot(dialog, "log_transport_config_lanes.png");
    dialog->tabs()->setSelection(2);
    snapshot(dialog, "log_transport_config_options.png");
    dialog->Destroy();
}
