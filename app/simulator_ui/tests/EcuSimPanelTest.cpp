// The simulator windows: Run without an ECU or with a serial number that is
// no decimal number leaves the engine stopped (a warning; thrown under
// automation), Run with a unit starts it and keeps the grid, a failed Play
// Log under automation is recorded, a created log replaces the chosen file
// only once moved (a failed move keeps the old file), closing the window
// hides it and stops its waveforms but not the engine, and the registered
// front shows the serial window and runs it.
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/editors/ParameterGridPanel.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ecusimpaneltest {

using namespace txcore;
using korr::String;

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class EcuSimPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runner.emplace([this](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                boxes.push_back(String(box->GetMessage()).toUtf8());
            else
                boxes.push_back(String(dialog.GetTitle()).toUtf8());
            return int(wxID_OK);
        });
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::pumpEvents();
        EcuSimulation::shutdown();
        runner.reset();
    }
    EcuSimPanelServices services()
    {
        EcuSimPanelServices s;
        s.folder = korr::testing::pathText(dir.path());
        s.settings = &user;
        s.lookup = [this](const vellora::EcuIdentityList&) { return unit; };
        s.askSavePath = [this](const String& title, const String&, const String&,
                               const String& name) {
            asked.push_back(title.toUtf8() + ":" + name.toUtf8());
            if (answers.empty())
                return String();
            String answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        return s;
    }
    EcuSimPanel& make(EcuSimKind kind)
    {
        if (kind == EcuSimKind::Serial)
            frame = new EcuSimFrame(nullptr, services());
        else
            frame = new EthernetEcuSimFrame(nullptr, services());
        frame->Show();
        korr::testing::pumpEvents();
        return *frame->panel();
    }
    bool running(EcuSimKind kind)
    {
        EcuSimulation* sim = EcuSimulation::existingInstance(kind);
        return sim && sim->isRunning();
    }
    String path(const char* name) { return korr::testing::pathText(dir / name); }

    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir.path())};
    const korr::platform::RegistryFolderScope registry{(dir / "registry").string()};
    korr::UserSettings user{korr::testing::pathText(dir / "user_settings.xml")};
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    std::optional<korr::gui::wx::ModalRunnerHook::Scope> runner;
    std::vector<std::string> boxes;
    std::vector<std::string> asked;
    std::vector<String> answers;
    wxWeakRef<EcuSimFrameImpl> frame;
};

TEST_F(EcuSimPanelTest, RunWithoutAnEcuWarnsOrThrowsAndLeavesTheEngineStopped)
{
    unit.reset();
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    EXPECT_FALSE(panel.runButton()->IsEnabled());
    panel.toggleRunning();
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Cannot run until you have a valid vdf file selected."});
    EXPECT_FALSE(running(EcuSimKind::Serial));
    korr::gui::wx::SilentModeScope silent;
    EXPECT_THROW(panel.run(), korr::Exception);
    EXPECT_FALSE(running(EcuSimKind::Serial));
}

// The window's "ECU Strings" button opens the strings of the unit the
// engine runs, one dialog however often it is clicked.
TEST_F(EcuSimPanelTest, TheStringsButtonOpensTheRunningUnitsStrings)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.toggleRunning();
    ASSERT_TRUE(running(EcuSimKind::Serial));
    const auto find = [](const auto& self, wxWindow* under, auto match) -> wxWindow* {
        for (wxWindow* child : under->GetChildren()) {
            if (match(child))
                return child;
            if (wxWindow* inner = self(self, child, match))
                return inner;
        }
        return nullptr;
    };
    auto* button = dynamic_cast<korr::gui::wx::Button*>(find(find, &panel, [](wxWindow* w) {
        return dynamic_cast<korr::gui::wx::Button*>(w) && w->GetLabel() == "ECU Strings";
    }));
    ASSERT_NE(button, nullptr);
    const auto dialogs = [&] {
        int count = 0;
        for (wxWindow* child : panel.GetChildren())
            count += dynamic_cast<EcuSimStringsDialog*>(child) && !child->IsBeingDeleted() ? 1 : 0;
        return count;
    };
    button->clicked.emit();
    button->clicked.emit();
    korr::testing::pumpEvents();
    EXPECT_EQ(dialogs(), 1);
    panel.toggleRunning();
    korr::testing::pumpUntil([&] { return !running(EcuSimKind::Serial); },
                             std::chrono::seconds(10));
}

TEST_F(EcuSimPanelTest, RunStartsTheChosenUnitAndStopEndsIt)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    ASSERT_TRUE(panel.runButton()->IsEnabled());
    panel.toggleRunning();
    EXPECT_TRUE(running(EcuSimKind::Serial));
    EXPECT_TRUE(panel.tickConnected());
    EXPECT_FALSE(panel.optionsPanel()->IsEnabled());
    EXPECT_EQ(String(panel.runButton()->GetLabel()), String("Stop &Simulation"));
    EXPECT_EQ(EcuSimulation::existingInstance(EcuSimKind::Serial)->serialNumber(), 1234u);
    panel.toggleRunning();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !running(EcuSimKind::Serial); },
                                         std::chrono::seconds(10)));
    korr::testing::pumpEvents();
    EXPECT_EQ(String(panel.runButton()->GetLabel()), String("Run &Simulation"));
    EXPECT_TRUE(panel.optionsPanel()->IsEnabled());
}

TEST_F(EcuSimPanelTest, AnEthernetSerialNumberThatIsNoNumberLeavesTheEngineStopped)
{
    EcuSimPanel& panel = make(EcuSimKind::Ethernet);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.serialNumberField()->SetValue(String("12x"));
    panel.toggleRunning();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("12x"), std::string::npos) << boxes[0];
    EXPECT_FALSE(running(EcuSimKind::Ethernet));
    korr::gui::wx::SilentModeScope silent;
    EXPECT_THROW(panel.run(), korr::Exception);
    EXPECT_FALSE(running(EcuSimKind::Ethernet));
}

TEST_F(EcuSimPanelTest, AFailedPlayLogUnderAutomationIsRecordedNotShown)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    EXPECT_FALSE(panel.playLogButton()->IsEnabled());
    {
        korr::gui::wx::SilentModeScope silent;
        panel.playLog();
        EXPECT_EQ(korr::lastMessage(), String("Failed to load the log file."));
    }
    EXPECT_TRUE(boxes.empty());
    panel.playLog();
    EXPECT_EQ(boxes, std::vector<std::string>{"Failed to load the log file."});
}

TEST_F(EcuSimPanelTest, ACreatedLogReplacesTheChosenFileOnlyOnceMoved)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    writeText(dir / "new.tmp", "new log");
    writeText(dir / "kept.rawlog", "old log");
    // A move that fails keeps the file there.
    EcuSimPanelServices failing = services();
    failing.moveFile = [](const String&, const String&) { return false; };
    frame->Destroy();
    korr::testing::pumpEvents();
    frame = new EcuSimFrame(nullptr, failing);
    EcuSimPanel& first = *frame->panel();
    answers = {path("kept.rawlog")};
    CreateRawLogResult result{true, path("new.tmp"), String(), String()};
    first.onRawLogCreated(result);
    EXPECT_EQ(readText(dir / "kept.rawlog"), "old log");
    EXPECT_EQ(boxes, std::vector<std::string>{"Failed to move log file"});
    EXPECT_NE(first.rawLogFile(), path("kept.rawlog"));
    (void)panel;

    // The real move replaces it and the panel takes its path; the setup
    // dialog cancelled leaves the state file as it was.
    frame->Destroy();
    korr::testing::pumpEvents();
    frame = new EcuSimFrame(nullptr, services());
    EcuSimPanel& second = *frame->panel();
    std::filesystem::remove(dir / "ecusim.xml");
    answers = {path("kept.rawlog")};
    writeText(dir / "setup.tmp", "setup");
    second.onRawLogCreated({true, path("new.tmp"), path("setup.tmp"), String()});
    EXPECT_EQ(readText(dir / "kept.rawlog"), "new log");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.tmp"));
    EXPECT_EQ(second.rawLogFile(), path("kept.rawlog"));
    EXPECT_EQ(asked.back(), "Save Raw Setup File:kept.rawsetup");
    EXPECT_FALSE(std::filesystem::exists(dir / "ecusim.xml"));
    EXPECT_TRUE(std::filesystem::exists(dir / "setup.tmp"));
}

TEST_F(EcuSimPanelTest, AFailedResultShowsItsTextOrTheDefault)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.onRawLogCreated({false, String(), String(), String()});
    panel.onRawLogCreated({false, String(), String(), String("Invalid log rate")});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Failed to create log file", "Invalid log rate"}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(EcuSimPanelTest, ClosingHidesTheWindowAndStopsTheWaveformsNotTheEngine)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.toggleRunning();
    ASSERT_TRUE(running(EcuSimKind::Serial));
    frame->Close(false);
    korr::testing::pumpEvents();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(panel.tickConnected());
    EXPECT_TRUE(running(EcuSimKind::Serial));
    frame->Show();
    EXPECT_FALSE(panel.tickConnected());
}

TEST_F(EcuSimPanelTest, TheRegisteredFrontShowsTheSerialWindowAndRunsIt)
{
    const std::shared_ptr<void> registered = registerEcuSimulatorWindows(services());
    ASSERT_TRUE(ecuSimulatorWindow().available());
    std::shared_ptr<ISimulatorFront> front = simhooks::front();
    ASSERT_TRUE(front);
    EcuSimulation* sim = EcuSimulation::instance(EcuSimKind::Serial);
    // The port type's unit is the window's first choice.
    {
        EcuSimFrame* shown = showEcuSimulator();
        ASSERT_TRUE(shown);
        shown->panel()->chooseEcu(String("SIMHOST"), String("1.00"));
    }
    front->showAndRun(*sim);
    EcuSimFrame* shown = showEcuSimulator();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_TRUE(sim->isRunning());
    EXPECT_EQ(showEcuSimulator(), shown);
}

} // namespace ecusimpaneltest
