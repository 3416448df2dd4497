// The simulator windows: Run without an ECU or with a serial number that is
// no decimal number leaves the engine stopped (a warning; thrown under
// automation), Run with a unit starts it and keeps the grid, a failed Play
// Log under automation is recorded, a created log replaces the chosen file
// only once moved (a failed move keeps the old file), closing the window
// hides it and stops its waveforms but not the engine, and the registered
// front shows the serial window and runs it.
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/PortType.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/registry/Registry.h"
#include "platform/serial/SerialDevice.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <cstdlib>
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

    korr::gui::wx::ProgramGraphicsScope graphics;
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

// The picker names the unit of the store the windows were given (not the
// process-wide one).
TEST_F(EcuSimPanelTest, ThePickerNamesTheUnitOfTheWindowsOwnStore)
{
    const String file = path("simhost.vdf");
    vellora::saveVdfFile(*unit, file, 35);
    vellora::EcuInstallHandler store(path("store"));
    vellora::InstalledEcu(file).install(store);
    EcuSimPanelServices own = services();
    own.store = &store;
    frame = new EcuSimFrame(nullptr, own);
    EcuSimPanel& panel = *frame->panel();
    panel.chooseEcu(unit->name(), unit->version());
    EXPECT_NE(panel.picker()->choice().text().toUtf8().find(unit->name().toUtf8()),
              std::string::npos)
        << panel.picker()->choice().text().toUtf8();
    EXPECT_EQ(String(panel.picker()->text()), panel.picker()->choice().text());
    frame->Destroy();
    korr::testing::pumpEvents();
}

// Set External Port: the serial window's engine answers on the COM port its
// "sim.settings" selects (here the slave of a pseudo-terminal pair, the test
// playing the host through the master); a port type that is no device, a
// port its factory cannot make, or a port that does not open, says so and
// leaves the engine in-process. The Ethernet window has no such port.
TEST_F(EcuSimPanelTest, SetExternalPortServesTheSelectedComPort)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.toggleRunning();
    ASSERT_TRUE(running(EcuSimKind::Serial));
    ASSERT_NE(panel.portStore(), nullptr);
    ASSERT_NE(panel.portSelector(), nullptr);
    ASSERT_NE(panel.externalPortButton(), nullptr);
    EXPECT_EQ(String(panel.externalPortButton()->GetLabel()), String("Set External Port"));
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimKind::Serial);
    PortSettings ports(*panel.portStore());
    // A CAN port type whose device kind is no CAN kind: its factory makes
    // no port.
    ports.portType(portkey::CanType).setValue(int(korr::PortCOM));
    struct Case
    {
        int type;
        std::string name;
        const char* box;
    };
    for (const Case& c :
         {Case{korr::PortSimulator, "", "Cannot use the selected port type"},
          Case{korr::PortPCAN, "", "Could not create port"},
          Case{korr::PortCOM, (dir / "no-such-line").string(), "Failed to open port"}}) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        ports.selectedType().setValue(c.type);
        ports.comName().setValue(String::fromUtf8(c.name));
        panel.externalPortButton()->clicked.emit();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(sim->externalPort(), nullptr);
    }

    korr::platform::serial::PseudoTerminal line;
    ASSERT_TRUE(line.open());
    boxes.clear();
    ports.selectedType().setValue(int(korr::PortCOM));
    ports.comName().setValue(String::fromUtf8(line.slavePath()));
    ports.integer(L"port/com/baud").setValue(38400);
    panel.externalPortButton()->clicked.emit();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_NE(sim->externalPort(), nullptr);
    EXPECT_TRUE(sim->isRunning());
    // A one-byte read of the identity header answers on the line.
    const std::uint8_t request[] = {0xC0 | 0x1F, 0x05};
    ASSERT_TRUE(line.write(request, sizeof request));
    std::vector<std::uint8_t> reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reply.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        std::uint8_t part[8];
        const long n = line.read(part, 4 - reply.size(), 100);
        if (n > 0)
            reply.insert(reply.end(), part, part + n);
    }
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[0], 0xDF);
    EXPECT_EQ(reply[1], 0x05);
    panel.toggleRunning();
    korr::testing::pumpUntil([&] { return !running(EcuSimKind::Serial); },
                             std::chrono::seconds(10));
    sim->setExternalPort(nullptr);
}

// Without the serial engine (gone, as it is while the program shuts down)
// Set External Port says so and goes no further.
TEST_F(EcuSimPanelTest, SetExternalPortWithoutTheEngineSaysSo)
{
    class EnginelessPanel : public EcuSimPanel
    {
    public:
        using EcuSimPanel::EcuSimPanel;
        EcuSimulation* simulation() override { return gone ? nullptr : EcuSimPanel::simulation(); }
        bool gone = false;
    };
    wxWeakRef<wxFrame> host(new wxFrame(nullptr, wxID_ANY, "host"));
    auto* panel = new EnginelessPanel(host.get(), EcuSimKind::Serial, services());
    ASSERT_NE(panel->portStore(), nullptr);
    PortSettings(*panel->portStore()).selectedType().setValue(int(korr::PortSimulator));
    panel->gone = true;
    panel->externalPortButton()->clicked.emit();
    EXPECT_EQ(boxes, std::vector<std::string>{"Simulator instance not available"});
    panel->gone = false;
    host->Destroy();
}

TEST_F(EcuSimPanelTest, TheEthernetWindowHasNoExternalPort)
{
    EcuSimPanel& panel = make(EcuSimKind::Ethernet);
    EXPECT_EQ(panel.portStore(), nullptr);
    EXPECT_EQ(panel.externalPortButton(), nullptr);
    panel.setExternalPort();
    EXPECT_TRUE(boxes.empty());
}

// The header panel shows the header block the engine holds: the serial
// window's from the simulator port's settings (again after Reset Header),
// the Ethernet window's fixed one with the block size of the environment.
TEST_F(EcuSimPanelTest, TheHeaderPanelShowsTheEnginesHeaderBlock)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.toggleRunning();
    ASSERT_TRUE(running(EcuSimKind::Serial));
    const auto texts = [&panel] {
        std::vector<std::string> out;
        for (const String& text : panel.headerTexts())
            out.push_back(text.toUtf8());
        return out;
    };
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"SIMTEST", "1.00", "8192", "0", "256", "0", "0x94"}));
    user.setValue(L"port/ecusim/eeprom_size", 300);
    user.setValue(L"port/ecusim/name", String("128"));
    user.setValue(L"port/ecusim/crc16", true);
    panel.resetHeaderButton()->clicked.emit();
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"SIMTEST", "1.00", "300", "0", "128", "0", "0x96"}));
    panel.toggleRunning();
    korr::testing::pumpUntil([&] { return !running(EcuSimKind::Serial); },
                             std::chrono::seconds(10));
    frame->Destroy();
    korr::testing::pumpEvents();

    ::setenv("TX_ECUSIM_ETH_ISP_BLOCKSIZE", "512", 1);
    EcuSimPanel& ethernet = make(EcuSimKind::Ethernet);
    EXPECT_EQ(ethernet.ethernetBlockSizeText(), String("512"));
    ::unsetenv("TX_ECUSIM_ETH_ISP_BLOCKSIZE");
    EXPECT_EQ(ethernet.ethernetBlockSizeText(), String("256"));
}

// Fitted, the window shows every file row; a window higher than its display
// lets the file rows give up the height it lacks and scroll them.
TEST_F(EcuSimPanelTest, AWindowHigherThanItsDisplayScrollsItsFileRows)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    wxScrolledWindow* rows = panel.runtimePanel();
    ASSERT_NE(rows, nullptr);
    const wxSize full = rows->GetSizer()->CalcMin();
    EXPECT_EQ(rows->GetMinSize().GetHeight(), full.GetHeight());
    frame->SetSize(frame->GetSize().GetWidth(), 6000);
    panel.fitToDisplay(*frame);
    EXPECT_LT(rows->GetMinSize().GetHeight(), full.GetHeight());
    EXPECT_GE(rows->GetMinSize().GetWidth(), full.GetWidth());
    EXPECT_GE(rows->GetVirtualSize().GetHeight(), full.GetHeight());
}

// The channel grid shows what the running unit holds.
TEST_F(EcuSimPanelTest, AValueWrittenToTheUnitsMemoryShowsInTheGrid)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    panel.toggleRunning();
    ASSERT_TRUE(running(EcuSimKind::Serial));
    ASSERT_EQ(panel.grid()->insertItemsByName({String("isp enable code")}, -1), 1);
    // The grid's values are live while the engine runs, though the grid's
    // own ECU object is never on line (they are drawn as a connected list's).
    EXPECT_TRUE(panel.grid()->parameterModel()->valuesLive());
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimKind::Serial);
    for (const std::uint8_t byte : {std::uint8_t(42), std::uint8_t(7)}) {
        SCOPED_TRACE(int(byte));
        sim->writeMemory(simtest::kIspEnable, 0, &byte, 1);
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] {
                const korr::ParamEntry* entry = panel.grid()->parameterModel()->entry(0);
                return entry && entry->value == std::optional<double>(byte);
            },
            std::chrono::seconds(10)));
    }
    panel.toggleRunning();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !running(EcuSimKind::Serial); },
                                         std::chrono::seconds(10)));
    EXPECT_FALSE(panel.grid()->parameterModel()->valuesLive());
}

// Automation: a value by name goes into the engine's memory (a number
// through the object's scaling, a text into an ECU string); an unknown name,
// or a value that is no number for a numeric object, writes nothing.
TEST_F(EcuSimPanelTest, AutomationWritesAValueByNameIntoTheEnginesMemory)
{
    EcuSimPanel& panel = make(EcuSimKind::Serial);
    panel.chooseEcu(String("SIMHOST"), String("1.00"));
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimKind::Serial);
    ASSERT_NE(sim, nullptr);
    ASSERT_NE(sim->definition(), nullptr);
    const auto byteAt = [sim](std::uint32_t address) {
        std::uint8_t byte = 0;
        sim->readMemory(address, 0, &byte, 1);
        return int(byte);
    };
    const struct
    {
        const char* name;
        korr::Variant value;
        int expected;
    } cases[] = {
        {"isp enable code", korr::Variant(42), 42},
        {"isp enable code", korr::Variant(7.0), 7},
        {"isp enable code", korr::Variant(String("9")), 9},
        {"isp enable code", korr::Variant(String("not a number")), 9},
        {"no such object", korr::Variant(99), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.setChannelValue(String(c.name), c.value);
        EXPECT_EQ(byteAt(simtest::kIspEnable), c.expected);
    }
    panel.setChannelValue(String("copro version"), korr::Variant(String("V1.2")));
    char text[5] = {};
    sim->readMemory(simtest::kCoProAddress, 0, reinterpret_cast<std::uint8_t*>(text), 4);
    EXPECT_EQ(std::string(text, 4), "V1.2");
}

// Automation: the first identity that is installed is chosen as the user
// would choose it; identities of nothing installed leave the choice empty.
TEST_F(EcuSimPanelTest, AutomationSelectsTheFirstInstalledIdentity)
{
    const String file = path("simhost.vdf");
    vellora::saveVdfFile(*unit, file, 35);
    vellora::EcuInstallHandler store(path("store"));
    vellora::InstalledEcu(file).install(store);
    EcuSimPanelServices own = services();
    own.store = &store;
    frame = new EcuSimFrame(nullptr, own);
    EcuSimPanel& panel = *frame->panel();
    const vellora::EcuIdentity missing = vellora::EcuIdentity::legacy(String("NOPE"), String("9"));
    panel.selectEcu({missing, vellora::EcuIdentity(), unit->identity()});
    EXPECT_EQ(panel.state().definitionName(), unit->name());
    EXPECT_EQ(panel.state().definitionVersion(), unit->version());
    EXPECT_TRUE(panel.runButton()->IsEnabled());
    panel.selectEcu({missing});
    EXPECT_TRUE(panel.state().definitionName().empty());
    EXPECT_FALSE(panel.runButton()->IsEnabled());
    frame->Destroy();
    korr::testing::pumpEvents();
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

// The state file after a created log: saved once the log is moved when the
// result has no setup file; left as it was when the setup dialog is
// cancelled, the log staying at its new place with its path in the "Raw
// Log" row.
TEST_F(EcuSimPanelTest, TheStateFileAfterACreatedLogIsSavedOnlyWhenAllIsPlaced)
{
    struct Case
    {
        const char* name;
        bool withSetup;
        bool saved;
    };
    for (const Case& c :
         {Case{"no setup file", false, true}, Case{"setup cancelled", true, false}}) {
        SCOPED_TRACE(c.name);
        if (frame)
            frame->Destroy();
        korr::testing::pumpEvents();
        EcuSimPanel& panel = make(EcuSimKind::Serial);
        writeText(dir / "ecusim.xml", "<!-- before -->");
        writeText(dir / "log.tmp", "log");
        writeText(dir / "setup.tmp", "setup");
        answers = {path("run.rawlog")};
        panel.onRawLogCreated(
            {true, path("log.tmp"), c.withSetup ? path("setup.tmp") : String(), String()});
        EXPECT_EQ(readText(dir / "run.rawlog"), "log");
        EXPECT_EQ(panel.rawLogFile(), path("run.rawlog"));
        ASSERT_NE(panel.fileField(EcuSimulation::kPathRawLog), nullptr);
        EXPECT_EQ(panel.fileField(EcuSimulation::kPathRawLog)->value(), path("run.rawlog"));
        const std::string state = readText(dir / "ecusim.xml");
        EXPECT_EQ(state != "<!-- before -->", c.saved) << state;
        if (c.saved)
            EXPECT_NE(state.find("ecusim"), std::string::npos) << state;
        if (c.withSetup)
            EXPECT_TRUE(std::filesystem::exists(dir / "setup.tmp")) << "left where it was";
        std::filesystem::remove(dir / "run.rawlog");
    }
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

// The window opens beside the main frame where the display has room, on
// the side with room, and in the display's bottom-right corner where
// neither side has; always within the display.
TEST(SimulatorWindowPlace, BesideTheMainFrameWhereThereIsRoom)
{
    const wxRect area(0, 0, 1600, 1000);
    const struct
    {
        const char* name;
        wxRect main;
        wxSize size;
        wxPoint expected;
    } cases[] = {
        {"room on the right", {0, 50, 800, 600}, {700, 500}, {800, 50}},
        {"room on the left only", {800, 0, 800, 700}, {700, 500}, {100, 0}},
        {"a low frame keeps the window on the display", {0, 800, 800, 150}, {700, 500}, {800, 500}},
        {"no room: the display's corner", {160, 100, 1280, 800}, {700, 500}, {900, 500}},
        {"maximized", {0, 0, 1600, 1000}, {700, 500}, {900, 500}},
        {"larger than the display", {0, 0, 1600, 1000}, {2000, 1200}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxPoint at = simulatorWindowPlace(area, c.main, c.size);
        EXPECT_EQ(at, c.expected) << at.x << "," << at.y;
        if (c.size.GetWidth() <= area.GetWidth()) {
            EXPECT_TRUE(area.Contains(wxRect(at, c.size)));
        }
    }
}

// The serial window opened from a main frame that leaves room beside it
// does not cover the frame; its port row names the external port.
TEST_F(EcuSimPanelTest, TheWindowOpensBesideTheMainFrame)
{
    // Narrow enough to leave the window room on the test displays (1280
    // wide; the window takes about 880).
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(200, 300));
    main->Show();
    wxWindow* before = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(main);
    korr::testing::pumpEvents();
    {
        const std::shared_ptr<void> registered = registerEcuSimulatorWindows(services());
        EcuSimFrame* shown = showEcuSimulator();
        ASSERT_TRUE(shown);
        korr::testing::pumpEvents();
        const wxRect placed = shown->GetScreenRect();
        EXPECT_FALSE(placed.Intersects(main->GetScreenRect()))
            << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
        bool named = false;
        for (wxWindow* child : shown->panel()->GetChildren())
            named = named || child->GetLabel() == "External Port";
        EXPECT_TRUE(named);
    }
    wxTheApp->SetTopWindow(before);
    main->Destroy();
    korr::testing::pumpEvents();
}

} // namespace ecusimpaneltest
