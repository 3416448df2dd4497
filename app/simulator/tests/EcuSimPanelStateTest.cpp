// The simulator windows' state without the windows: files and keys of each
// kind, the memory settings in the registry, the state file, the header block
// and the named properties, through a host that records what it is told.
#include "app/simulator/EcuSimPanelState.h"

#include "app/simulator/testsupport/SimRequestFixture.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/system/RegistryKey.h"
#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ecusimpanelstatetest {

using namespace txcore;
using korr::String;

// Gives a path as the String type the state works with, so that a path built with the filesystem
// library can be compared with the paths the state returns.
String pathText(const std::filesystem::path& path)
{
    return String::fromUtf8(path.string());
}

// Records what the state tells its window; the grid writes and reads one
// attribute of its own.
class FakeHost : public IEcuSimPanelHost
{
public:
    // Neither this pointer nor the definition below is owned. A test lends the address of an
    // object it keeps alive itself, and null stands for a window that has no simulation or no
    // definition yet.
    EcuSimulation* engine = nullptr;
    const vellora::Vdf* loaded = nullptr;
    String gridText = String("grid state");
    // Filled when an archive is read, apart from gridText, which is what gets written. A test
    // clears it before loading, so text found here afterwards came from that load.
    String gridRead;
    // A made-up address that serves as an identity. It is compared with the session the grid saw
    // and is not dereferenced here, so it need not point to an object.
    const void* session = reinterpret_cast<const void*>(0x5E55);
    const void* sessionSeenByGrid = nullptr;
    String serial = String("123");
    // A list and not just the last choice, so that a test can check that loading showed the choice
    // exactly once.
    std::vector<std::pair<String, String>> shownChoices;
    EcuSimHeaderSettings header;
    // Counts how often the header settings were asked for. A serial window reads them once for
    // each header it sends, so the property tests take this count as the sign that a header went
    // out, or that none did.
    int headerReads = 0;
    // The ECU a serial window falls back on when its own state names none. Tests change it between
    // calls to see whether the state took it or kept its own choice.
    EcuSimPortEcu port{String("PORTECU"), String("2.00")};
    // No value stands for an environment variable that is not set.
    std::optional<String> blockSizeVariable;
    std::vector<std::pair<EcuSimFileField, String>> fileFields;

    EcuSimulation* simulation() override { return engine; }
    const vellora::Vdf* definition() override { return loaded; }
    void serializeGrid(korr::Archive& archive) override
    {
        // The session is looked up from the archive and not from the member above, which shows
        // that the state had put the host's session in place around the grid's part, both when
        // saving and when loading.
        sessionSeenByGrid = korr::ArchiveSessionScope::current(archive);
        // The same call writes the attribute when saving and fills it when loading, so it works on
        // a copy. A load then leaves gridText as the test set it.
        String text = gridText;
        korr::transferAttribute(archive, L"text", text);
        if (archive.loading())
            gridRead = text;
    }
    const void* archiveSession() override { return session; }
    String serialNumberText() override { return serial; }
    void setSerialNumberText(const String& text) override { serial = text; }
    void showEcuChoice(const String& name, const String& version) override
    {
        shownChoices.emplace_back(name, version);
    }
    EcuSimHeaderSettings headerSettings() override
    {
        ++headerReads;
        return header;
    }
    EcuSimPortEcu portEcu() override { return port; }
    std::optional<String> ethernetBlockSize() override { return blockSizeVariable; }
    void setFileField(EcuSimFileField field, const String& path) override
    {
        fileFields.emplace_back(field, path);
    }
};

// A registry store and an application-data folder of the test's own.
class EcuSimPanelStateTest : public ::testing::Test
{
protected:
    // Must stay ahead of registry and folder, whose initialisers read it, because members are
    // initialised in the order they are declared. Destruction runs the other way round, so the
    // registry scope ends before the directory object goes.
    korr::testing::TempDir dir;
    // Optional so that a test can put another store in place halfway through: emplace destroys the
    // old scope first and then makes the new one, so the two do not overlap.
    std::optional<korr::platform::RegistryFolderScope> registry{std::in_place,
                                                                (dir / "registry").string()};
    String folder = pathText(dir.path());
    FakeHost host;
};

TEST_F(EcuSimPanelStateTest, EachKindHasItsFilesKeyAndPortName)
{
    struct Case
    {
        EcuSimKind kind;
        const char* stateFile;
        const char* calibrationFile;
        const char* registryKey;
        const char* portSettings; // empty: none
        const char* portName;
    };
    const Case cases[] = {
        {EcuSimKind::Serial, "ecusim.xml", "ecusim.cal", "software/korr/ecusim", "sim.settings",
         "COM"},
        {EcuSimKind::Ethernet, "ecusim-ethernet.xml", "ecusim-ethernet.cal",
         "software/korr/ethernet_ecusim", "", "Ethernet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateFile);
        // This test gives the folder with a slash at its end, the others give it without one. The
        // expected paths are the same, so the state has to join folder and file name without
        // doubling the separator.
        EcuSimPanelState state(c.kind, folder + String("/"), host);
        EXPECT_EQ(state.stateFilePath(), pathText(dir / c.stateFile));
        EXPECT_EQ(state.calibrationFilePath(), pathText(dir / c.calibrationFile));
        // An empty text in the table means that the kind has no port settings file, and the state
        // then returns an empty path, not the bare folder.
        EXPECT_EQ(state.portSettingsPath(),
                  *c.portSettings ? pathText(dir / c.portSettings) : String());
        EXPECT_EQ(String(state.names().registryKey), String(c.registryKey));
        EXPECT_EQ(String(state.names().portName), String(c.portName));
        // The constructor made the kind's key.
        korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER);
        // The table holds the key with forward slashes while the registry keeps it with
        // backslashes, hence the normalising: software/korr/ecusim becomes software\korr\ecusim.
        EXPECT_NO_THROW(key.open(korr::RegistryKey::normalisePath(String(c.registryKey))));
    }
}

TEST_F(EcuSimPanelStateTest, AFreshKeyGivesTheDefaultsAndSavedSettingsReadBack)
{
    const String keyPath("software/korr/ecusim");
    // The key has had nothing saved under it, so each setting falls back to the value of a
    // default-constructed object.
    EXPECT_EQ(EcuSimMemorySettings::load(keyPath), EcuSimMemorySettings());
    // A doubled slash and one at the end are accepted in a key path, and a key that was not there
    // before gives defaults instead of an error.
    const EcuSimMemorySettings fresh = EcuSimMemorySettings::load(String("a/fresh//key/"));
    // The values are spelled out because the comparison above would hold whatever the defaults
    // were. The EEPROM size here is 8191, while the header settings have a default of their own,
    // 8192; the two are separate.
    EXPECT_EQ(fresh.blockSizeCode, 256);
    EXPECT_EQ(fresh.eepromSize, 8191);
    EXPECT_FALSE(fresh.blockSizeValid || fresh.crc16Enabled || fresh.fastCalEnabled);
    EXPECT_TRUE(fresh.definitionPath.empty());

    EcuSimMemorySettings changed;
    changed.definitionPath = String("ab");
    changed.blockSizeCode = 3;
    // A negative size checks that the sign survives storage: -1 is kept as the DWORD 0xFFFFFFFF
    // and has to come back as -1, not as 4294967295.
    changed.eepromSize = -1;
    changed.romChecksum = 0x1234;
    changed.romSecurity = 9;
    changed.blockSizeValid = true;
    changed.crc16Enabled = true;
    changed.fastCalEnabled = true;
    changed.save(keyPath);
    EXPECT_EQ(EcuSimMemorySettings::load(keyPath), changed);

    // As stored: the path in UTF-16 with its zero, the rest as DWORDs, the
    // key under the normalised path.
    const korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER,
                                String("software\\korr\\ecusim"));
    const korr::RegistryValue vdf = key.queryValue(L"vdf");
    EXPECT_EQ(vdf.type, korr::registry::REG_SZ);
    // Two bytes for each character, low byte first: "ab" gives 61 00 62 00, and the closing zero
    // adds 00 00, six bytes in all.
    EXPECT_EQ(vdf.data, (std::vector<std::uint8_t>{0x61, 0, 0x62, 0, 0, 0}));
    const korr::RegistryValue eeprom = key.queryValue(L"eeprom");
    EXPECT_EQ(eeprom.type, korr::registry::REG_DWORD);
    EXPECT_EQ(eeprom.data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // A flag is stored as a whole DWORD, so true takes four bytes with the 1 in the first of them.
    const korr::RegistryValue flag = key.queryValue(L"crc16_enabled");
    EXPECT_EQ(flag.type, korr::registry::REG_DWORD);
    EXPECT_EQ(flag.data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

// A value is taken only when its stored type fits the setting; it is not converted. The text "3"
// does not become block size code 3, and a QWORD holding 1 does not switch a flag on.
TEST_F(EcuSimPanelStateTest, RegistryValuesOfAnotherTypeGiveTheDefaults)
{
    const String keyPath("software/korr/ethernet_ecusim");
    korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER);
    key.create(korr::RegistryKey::normalisePath(keyPath));
    key.setValue(String("vdf"), korr::RegistryValue(std::uint32_t(7)));
    key.setValue(String("blocksize"), korr::RegistryValue(String("3")));
    key.setValue(String("eeprom"), korr::RegistryValue(korr::registry::REG_BINARY, {1, 2}));
    key.setValue(String("blocksize_valid"), korr::RegistryValue(String("1")));
    key.setValue(String("fastcal_enabled"),
                 korr::RegistryValue(korr::registry::REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}));
    // The one value of the right type. It is read although its neighbours are refused, which shows
    // that a bad value costs its own setting and not the whole load.
    key.setValue(String("crc16_enabled"), korr::RegistryValue(true));
    EcuSimMemorySettings expected;
    expected.crc16Enabled = true;
    EXPECT_EQ(EcuSimMemorySettings::load(keyPath), expected);
}

TEST_F(EcuSimPanelStateTest, ARegistryThatCannotBeWrittenRaisesItsException)
{
    // A plain file stands where a folder would be needed. Making a folder below it fails whatever
    // rights the user running the test has, which a write-protected folder would not ensure.
    korr::testing::writeFile(dir / "not-a-folder", "x");
    registry.emplace((dir / "not-a-folder" / "registry").string());
    try {
        // Caught by hand, not with EXPECT_THROW, because the message is checked too. FAIL covers
        // the case in which save returns normally.
        EcuSimMemorySettings().save(String("software/korr/ecusim"));
        FAIL() << "saved";
    } catch (const korr::RegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to create registry path: "), std::string::npos)
            << e.what();
    }
    // The constructor makes the registry key of its kind, so it meets the same failure and passes
    // it on to the caller.
    EXPECT_THROW(EcuSimPanelState(EcuSimKind::Serial, folder, host), korr::RegistryException);
}

namespace {

// The logger owns this policy, but the lines go to a vector that the test owns. They can still be
// read after the logger is gone, provided the vector is declared outside the logger's scope.
struct CapturedLines : korr::logging::LoggerPolicy
{
    explicit CapturedLines(std::vector<std::string>& l) : lines(l) {}
    std::vector<std::string>& lines;
    void write(const std::string& line) override { lines.push_back(line); }
    void flush() override {}
};

} // namespace

TEST_F(EcuSimPanelStateTest, SavingWhileTheWindowGoesLogsFailuresInsteadOfThrowing)
{
    {
        // Both saved.
        EcuSimPanelState state(EcuSimKind::Serial, folder, host);
        state.memory().eepromSize = 77;
        state.chooseEcu(String("SIMTEST"), String("1.00"));
        // chooseEcu has already written the state file. Removing it here makes the check below
        // prove that saveOnDestroy wrote it again.
        std::filesystem::remove(dir / "ecusim.xml");
        state.saveOnDestroy();
        EXPECT_TRUE(std::filesystem::exists(dir / "ecusim.xml"));
        EXPECT_EQ(EcuSimMemorySettings::load(String("software/korr/ecusim")).eepromSize, 77);
    }
    korr::testing::writeFile(dir / "not-a-folder", "x");
    EcuSimPanelState state(EcuSimKind::Serial, pathText(dir / "not-a-folder"), host);
    // The store is broken only after the state exists, since the constructor makes its key and
    // would throw here. The state's folder is a plain file as well, so both saves are bound to
    // fail.
    registry.emplace((dir / "not-a-folder" / "registry").string());
    std::vector<std::string> lines;
    {
        // The capturing logger lives for this block alone, so it sees saveOnDestroy and not the
        // preparations, and it is gone before the lines are read.
        const korr::logging::ScopedGlobalLogger logger(
            std::make_unique<korr::logging::Logger>(std::make_unique<CapturedLines>(lines)));
        state.saveOnDestroy();
    }
    // (Exceptions log themselves as well.)
    std::vector<std::string> ours;
    for (const std::string& line : lines)
        if (line.find("ECU simulator: ") != std::string::npos)
            ours.push_back(line);
    // Two lines, the state first and the memory settings second: the first failure does not keep
    // the second save from being tried. ASSERT is needed because both entries are indexed below.
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_NE(ours[0].find("<Error>"), std::string::npos) << ours[0];
    EXPECT_NE(ours[0].find("the state not saved: Failed to open"), std::string::npos) << ours[0];
    EXPECT_NE(ours[1].find("the memory settings not saved: Failed to create registry path"),
              std::string::npos)
        << ours[1];
}

TEST_F(EcuSimPanelStateTest, TheStateFileHoldsTheGridAndTheChoice)
{
    struct Case
    {
        EcuSimKind kind;
        const char* file;
        bool withSerial;
    };
    for (const Case& c : {Case{EcuSimKind::Serial, "ecusim.xml", false},
                          Case{EcuSimKind::Ethernet, "ecusim-ethernet.xml", true}}) {
        SCOPED_TRACE(c.file);
        EcuSimPanelState state(c.kind, folder, host);
        // Set before the choice is made, because chooseEcu writes the state file at once and takes
        // the serial number from the host at that moment.
        host.serial = String("4242");
        state.chooseEcu(String("M1 ECU"), String("1.0\xE2\x82\xAC"));
        EXPECT_EQ(host.sessionSeenByGrid, host.session);
        const std::string text = korr::testing::readFile(dir / c.file);
        EXPECT_NE(text.find("<ecusim"), std::string::npos) << text;
        EXPECT_NE(text.find("<grid text=\"grid state\""), std::string::npos) << text;
        EXPECT_NE(text.find("vdf_name=\"M1 ECU\""), std::string::npos) << text;
        // The search stops before the euro sign, so it does not depend on how the file writes that
        // character. That the character survives is checked further down, after reading back.
        EXPECT_NE(text.find("vdf_version=\"1.0"), std::string::npos) << text;
        // Compares "found" with "expected", so the serial kind is checked for the attribute being
        // absent and the Ethernet kind for it being there.
        EXPECT_EQ(text.find("serial_num=\"4242\"") != std::string::npos, c.withSerial) << text;

        // Read into a window that shows another choice.
        EcuSimPanelState other(c.kind, folder, host);
        // Both states share one host, so what saving left in it is wiped first. Whatever the
        // checks below find must then come from loadState.
        host.serial = String("1");
        host.gridRead.clear();
        host.sessionSeenByGrid = nullptr;
        host.shownChoices.clear();
        other.loadState();
        EXPECT_EQ(host.gridRead, String("grid state"));
        EXPECT_EQ(host.sessionSeenByGrid, host.session);
        EXPECT_EQ(other.definitionName(), String("M1 ECU"));
        EXPECT_EQ(other.definitionVersion(), String::fromUtf8("1.0\xE2\x82\xAC"));
        ASSERT_EQ(host.shownChoices.size(), 1u);
        EXPECT_EQ(host.shownChoices[0].first, String("M1 ECU"));
        // The Ethernet window takes 4242 from the file. The serial window's file holds no serial
        // number, so its field keeps the 1 set above.
        EXPECT_EQ(host.serial, String(c.withSerial ? "4242" : "1"));
    }
}

TEST_F(EcuSimPanelStateTest, ReadingTakesWhatTheFileHolds)
{
    struct Case
    {
        const char* what;
        EcuSimKind kind;
        std::optional<std::string> file; // none: no state file
        const char* serial;              // the field afterwards (was "77")
        const char* name;                // the choice afterwards (was "OLD" "0.1")
        const char* version;
    };
    // A missing attribute and an empty one differ for the ECU name: the first row names none and
    // keeps OLD, while vdf_name="" clears the choice. For the serial number an empty text counts
    // as missing and leaves 77. A file with another root element or broken XML is ignored as a
    // whole, and loadState still returns normally.
    const Case cases[] = {
        {"a serial number", EcuSimKind::Ethernet, R"(<ecusim serial_num="99"/>)", "99", "OLD",
         "0.1"},
        {"an empty serial number is not taken", EcuSimKind::Ethernet,
         R"(<ecusim serial_num="" vdf_name="A" vdf_version="1"/>)", "77", "A", "1"},
        {"the serial window has no serial number", EcuSimKind::Serial,
         R"(<ecusim serial_num="99" vdf_name="A" vdf_version="1"/>)", "77", "A", "1"},
        {"no file", EcuSimKind::Ethernet, std::nullopt, "77", "OLD", "0.1"},
        {"another document", EcuSimKind::Ethernet, R"(<other serial_num="5" vdf_name="B"/>)", "77",
         "OLD", "0.1"},
        {"not XML", EcuSimKind::Ethernet, "<ecusim", "77", "OLD", "0.1"},
        {"an Ethernet window that names no ECU keeps none", EcuSimKind::Ethernet,
         R"(<ecusim vdf_name="" vdf_version=""/>)", "77", "", ""},
        // The serial window then takes the port type's ECU.
        {"a serial window that names no ECU", EcuSimKind::Serial,
         R"(<ecusim vdf_name="" vdf_version=""/>)", "77", "PORTECU", "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.path() / ecuSimKindNames(c.kind).stateFile;
        EcuSimPanelState state(c.kind, folder, host);
        host.serial = String("77");
        state.chooseEcu(String("OLD"), String("0.1"));
        // Has to come after chooseEcu, which writes this very file. The row's text replaces what
        // was written, and the row without a file must delete it, or OLD would be read back from
        // disk.
        if (c.file)
            korr::testing::writeFile(path, *c.file);
        else
            std::filesystem::remove(path);
        state.loadState();
        EXPECT_EQ(host.serial, String(c.serial));
        EXPECT_EQ(state.definitionName(), String(c.name));
        EXPECT_EQ(state.definitionVersion(), String(c.version));
    }
}

TEST_F(EcuSimPanelStateTest, ASerialWindowWithoutAStateFileTakesThePortTypesEcu)
{
    EcuSimPanelState state(EcuSimKind::Serial, folder, host);
    state.loadState();
    EXPECT_EQ(state.definitionName(), String("PORTECU"));
    EXPECT_EQ(state.definitionVersion(), String("2.00"));
    // The fallback is shown in the window like a choice read from a file, and just once.
    ASSERT_EQ(host.shownChoices.size(), 1u);
    EXPECT_EQ(host.shownChoices[0].second, String("2.00"));
    // Once it names one, the port type's ECU no longer counts.
    state.chooseEcu(String("MINE"), String("3"));
    // The port type now names another ECU, so the next load shows which of the two wins: the
    // window's own choice does.
    host.port = {String("CHANGED"), String("9")};
    state.loadState();
    EXPECT_EQ(state.definitionName(), String("MINE"));
    // Unless it is asked to take it (the port settings changed).
    state.takePortEcu();
    EXPECT_EQ(state.definitionName(), String("CHANGED"));
    EXPECT_EQ(state.definitionVersion(), String("9"));
}

// The port settings' reload hook: a serial window takes the port type's ECU
// and keeps it in its state; the Ethernet window keeps its own; a state that
// cannot be saved is logged, the choice still taken.
TEST_F(EcuSimPanelStateTest, SavedPortSettingsGiveASerialWindowThePortTypesEcu)
{
    const struct
    {
        EcuSimKind kind;
        EcuSimPortEcu port;
        // What takePortSettingsEcu returns. It is false both when the port names the ECU already
        // chosen and when the window is not a serial one.
        bool changed;
        const char* name;
    } cases[] = {
        {EcuSimKind::Serial, {String("CHANGED"), String("9")}, true, "CHANGED"},
        {EcuSimKind::Serial, {String("MINE"), String("3")}, false, "MINE"},
        // No ECU chosen for the port: the window has none either.
        {EcuSimKind::Serial, {String(), String()}, true, ""},
        {EcuSimKind::Ethernet, {String("CHANGED"), String("9")}, false, "MINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.name.utf8_string() + (c.kind == EcuSimKind::Serial ? " serial" : ""));
        std::filesystem::remove(dir / "ecusim.xml");
        std::filesystem::remove(dir / "ecusim-ethernet.xml");
        EcuSimPanelState state(c.kind, folder, host);
        state.chooseEcu(String("MINE"), String("3"));
        host.port = c.port;
        EXPECT_EQ(state.takePortSettingsEcu(), c.changed);
        EXPECT_EQ(state.definitionName(), String(c.name));
        // The state file holds the choice: a window made again takes it.
        EcuSimPanelState again(c.kind, folder, host);
        // Changed before the new window loads. If the file did not hold the choice, a serial
        // window would fall back on this ECU and the name would be OTHER.
        host.port = {String("OTHER"), String("1")};
        again.loadState();
        // The row with an empty name is left out: a serial window whose file names no ECU takes
        // the port type's, so it would not read back as empty.
        if (*c.name)
            EXPECT_EQ(again.definitionName(), String(c.name));
    }

    // A folder that cannot hold the state file: logged, not thrown.
    EcuSimPanelState lost(EcuSimKind::Serial, pathText(dir / "no such folder"), host);
    host.port = {String("CHANGED"), String("9")};
    // The result tells that the choice changed, not that it was saved, so it is true here although
    // no state file could be written.
    EXPECT_TRUE(lost.takePortSettingsEcu());
    EXPECT_EQ(lost.definitionName(), String("CHANGED"));
}

TEST_F(EcuSimPanelStateTest, TheCalibrationImageIsSavedAndLoadedWithTheState)
{
    auto definition = simtest::makeDefinition();
    EcuSimulation engine(EcuSimulation::Mode::Serial);
    engine.setup(String("COM"), definition.get());
    const std::uint8_t bytes[] = {0xAB, 0xCD};
    engine.writeMemory(simtest::kCalStart + 0x10, 0, bytes, 2);

    EcuSimPanelState state(EcuSimKind::Serial, folder, host);
    // Without an engine only the state file is written.
    state.saveState();
    // Saving the image needs an engine but no definition in the window: the next save, with the
    // engine set and the definition still null, writes the image file.
    EXPECT_TRUE(std::filesystem::exists(dir / "ecusim.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ecusim.cal"));
    host.engine = &engine;
    state.saveState();
    ASSERT_TRUE(std::filesystem::exists(dir / "ecusim.cal"));

    const std::uint8_t zeros[] = {0, 0};
    // Clears the two bytes in the engine after the image was saved, so that AB CD can come back
    // only from the file.
    engine.writeMemory(simtest::kCalStart + 0x10, 0, zeros, 2);
    const auto memory = [&] {
        std::uint8_t out[2] = {};
        engine.readMemory(simtest::kCalStart + 0x10, 0, out, 2);
        return std::vector<std::uint8_t>(out, out + 2);
    };
    // No definition loaded in the window: the image stays.
    state.loadState();
    EXPECT_EQ(memory(), (std::vector<std::uint8_t>{0, 0}));
    // With a definition in the window as well as an engine, the same image file is now put into
    // the engine's memory.
    host.loaded = definition.get();
    state.loadState();
    EXPECT_EQ(memory(), (std::vector<std::uint8_t>{0xAB, 0xCD}));
    // A missing image file is skipped.
    std::filesystem::remove(dir / "ecusim.cal");
    // The load before this put AB CD back, so the bytes are cleared again. They must stay zero now
    // that there is no image to read.
    engine.writeMemory(simtest::kCalStart + 0x10, 0, zeros, 2);
    EXPECT_NO_THROW(state.loadState());
    EXPECT_EQ(memory(), (std::vector<std::uint8_t>{0, 0}));
    // Lets pending events run while the engine, the definition and the state still exist; they are
    // destroyed when the test returns.
    korr::testing::pumpEvents();
}

TEST_F(EcuSimPanelStateTest, TheHeaderBlockGoesToTheEngineOnlyWithADefinition)
{
    auto definition = simtest::makeDefinition();
    // Nine characters, one more than the name field holds, so the header must show LONGNAME
    // without the 9.
    definition->setName(String("LONGNAME9"));
    EcuSimulation engine(EcuSimulation::Mode::Serial);
    engine.setup(String("COM"), definition.get());
    const std::string version = definition->version().toUtf8();

    EcuSimPanelState serial(EcuSimKind::Serial, folder, host);
    EXPECT_FALSE(serial.sendHeader()); // neither
    host.engine = &engine;
    EXPECT_FALSE(serial.sendHeader()); // no definition
    host.loaded = definition.get();
    host.engine = nullptr;
    EXPECT_FALSE(serial.sendHeader()); // no engine
    // The engine still has a value-initialised block, so none of the three refused calls reached
    // it with a partly filled one.
    EXPECT_EQ(engine.header(), EcuSimHeaderBlock{});
    host.engine = &engine;

    struct Case
    {
        const char* what;
        EcuSimKind kind;
        const char* choice;
        std::int64_t eepromSize;
        std::optional<String> variable;
        std::uint8_t blockByte;
        std::uint16_t eeprom;
        std::uint8_t flags;
    };
    // The EEPROM size goes into two bytes and keeps its low 16 bits: 0x12345 becomes 0x2345. The
    // Ethernet kind ignores the port settings, so the choice 512 and the size 4 still give code 0
    // and 8192; just the variable can change its block size, as 128 gives code 1.
    const Case cases[] = {
        {"default", EcuSimKind::Serial, "default", 8192, std::nullopt, 0, 8192, 0x94},
        {"a text that is no choice", EcuSimKind::Serial, "big", 8192, std::nullopt, 0, 8192, 0x94},
        {"64", EcuSimKind::Serial, "64", 8192, std::nullopt, 2, 8192, 0x94},
        {"128", EcuSimKind::Serial, "128", 8192, std::nullopt, 1, 8192, 0x94},
        {"512", EcuSimKind::Serial, "512", 8192, std::nullopt, 3, 8192, 0x94},
        {"EEPROM size past 16 bits", EcuSimKind::Serial, "256", 0x12345, std::nullopt, 0, 0x2345,
         0x94},
        {"Ethernet", EcuSimKind::Ethernet, "512", 4, std::nullopt, 0, 8192, 0x94},
        {"Ethernet with the variable", EcuSimKind::Ethernet, "default", 4, String("128"), 1, 8192,
         0x94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.header = {};
        host.header.blockSizeChoice = String(c.choice);
        host.header.eepromSize = c.eepromSize;
        host.blockSizeVariable = c.variable;
        host.headerReads = 0;
        EcuSimPanelState state(c.kind, folder, host);
        ASSERT_TRUE(state.sendHeader());
        const EcuSimHeaderBlock& b = engine.header();
        EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "LONGNAME");
        // Compares as many bytes as the version has. This holds for a version of up to five bytes,
        // since the EEPROM size begins at byte 13.
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 8 + version.size()), version);
        EXPECT_EQ(b[18], c.blockByte);
        // The low byte comes first: 0x2345 lies in the block as 45 23.
        EXPECT_EQ(b[13] | (b[14] << 8), c.eeprom);
        EXPECT_EQ(b[20], c.flags);
        // Only the serial kind reads the port settings.
        EXPECT_EQ(host.headerReads, c.kind == EcuSimKind::Serial ? 1 : 0);
    }
    korr::testing::pumpEvents();
}

TEST_F(EcuSimPanelStateTest, NamedPropertiesChangeTheirSettingAndSendTheHeader)
{
    auto definition = simtest::makeDefinition();
    EcuSimulation engine(EcuSimulation::Mode::Serial);
    engine.setup(String("COM"), definition.get());
    host.engine = &engine;
    host.loaded = definition.get();

    using Field = std::int32_t EcuSimMemorySettings::*;
    struct IntegerCase
    {
        const char* name;
        korr::Variant value;
        Field field;
        std::int32_t expected;
    };
    // The index is a position in the list of choices, not the code itself: 0 to 4 stand for
    // default, 64, 128, 256 and 512 and give the codes 256, 2, 1, 0 and 3. The order of the rows
    // matters, because the two rows outside the table expect the 3 that the row before them left.
    const IntegerCase integers[] = {
        {"BlockSizeIdx", 0, &EcuSimMemorySettings::blockSizeCode, 256},
        {"BlockSizeIdx", 1, &EcuSimMemorySettings::blockSizeCode, 2},
        {"BlockSizeIdx", 2, &EcuSimMemorySettings::blockSizeCode, 1},
        {"BlockSizeIdx", 3, &EcuSimMemorySettings::blockSizeCode, 0},
        {"BlockSizeIdx", 4, &EcuSimMemorySettings::blockSizeCode, 3},
        // Outside the table: the code stays (it was 3), the header still goes.
        {"BlockSizeIdx", 5, &EcuSimMemorySettings::blockSizeCode, 3},
        {"BlockSizeIdx", -1, &EcuSimMemorySettings::blockSizeCode, 3},
        {"EepromSize", 4096, &EcuSimMemorySettings::eepromSize, 4096},
        {"RomChecksum", String("0x12"), &EcuSimMemorySettings::romChecksum, 0x12},
        {"RomSec", 5u, &EcuSimMemorySettings::romSecurity, 5},
    };
    // One state serves all the rows, so a setting carries over from one row to the next.
    EcuSimPanelState state(EcuSimKind::Serial, folder, host);
    for (const IntegerCase& c : integers) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value.toString().toUtf8());
        host.headerReads = 0;
        // True means that the name is known and the value could be converted, not that a setting
        // changed: index 5 also returns true. Text is converted as well, and "0x12" is read as
        // hexadecimal, giving 18.
        EXPECT_TRUE(state.setSimulationProperty(String(c.name), c.value));
        EXPECT_EQ(state.memory().*c.field, c.expected);
        EXPECT_EQ(host.headerReads, 1);
    }

    using Flag = bool EcuSimMemorySettings::*;
    const std::pair<const char*, Flag> flags[] = {
        {"BlockSizeValid", &EcuSimMemorySettings::blockSizeValid},
        {"CRC16Enabled", &EcuSimMemorySettings::crc16Enabled},
        {"FastCalEnabled", &EcuSimMemorySettings::fastCalEnabled},
    };
    for (const auto& [name, field] : flags) {
        SCOPED_TRACE(name);
        // On first, then off. The flags start out false, so setting false alone would not show
        // that the property reaches its field.
        for (bool on : {true, false}) {
            host.headerReads = 0;
            EXPECT_TRUE(state.setSimulationProperty(String(name), on));
            EXPECT_EQ(state.memory().*field, on);
            EXPECT_EQ(host.headerReads, 1);
        }
    }

    // This property acts on the engine directly and is not one of the memory settings, so it is
    // checked on the engine.
    EXPECT_TRUE(state.setSimulationProperty(String("Secured"), true));
    EXPECT_TRUE(engine.isSecured());
    EXPECT_TRUE(state.setSimulationProperty(String("Secured"), false));
    EXPECT_FALSE(engine.isSecured());

    const std::pair<const char*, EcuSimFileField> files[] = {
        {"LogFile", EcuSimFileField::LogFile},
        {"RawSetup", EcuSimFileField::RawSetup},
        {"RawLog", EcuSimFileField::RawLog},
        {"EngineHistoryLog", EcuSimFileField::EngineHistoryLog},
        {"FirmwareFile", EcuSimFileField::Firmware},
        {"BootloaderFile", EcuSimFileField::Bootloader},
        {"CoProFirmwareFile", EcuSimFileField::CoProFirmware},
        {"CoProBootloaderFile", EcuSimFileField::CoProBootloader},
    };
    for (const auto& [name, field] : files) {
        SCOPED_TRACE(name);
        host.fileFields.clear();
        const String path = String("/logs/") + String(name);
        EXPECT_TRUE(state.setSimulationProperty(String(name), path));
        // The path must reach the host as a single call for the one field meant. ASSERT guards the
        // indexing that follows.
        ASSERT_EQ(host.fileFields.size(), 1u);
        EXPECT_EQ(host.fileFields[0].first, field);
        EXPECT_EQ(host.fileFields[0].second, path);
    }
    korr::testing::pumpEvents();
}

TEST_F(EcuSimPanelStateTest, AnUnknownPropertyOrAValueThatDoesNotConvertChangesNothing)
{
    auto definition = simtest::makeDefinition();
    EcuSimulation engine(EcuSimulation::Mode::Serial);
    engine.setup(String("COM"), definition.get());
    host.engine = &engine;
    host.loaded = definition.get();
    EcuSimPanelState state(EcuSimKind::Serial, folder, host);
    const EcuSimMemorySettings before = state.memory();
    // Names must match exactly: another case, a shortened name, an added letter and an empty name
    // are all refused. The last four rows have valid names with values that do not convert; an
    // empty variant is refused for a flag and not read as false.
    const std::pair<const char*, korr::Variant> cases[] = {
        {"blocksizeidx", 1},
        {"Eeprom", 1},
        {"", 1},
        {"LogFiles", String("x")},
        {"EepromSize", String("many")},
        {"BlockSizeIdx", String("one")},
        {"Secured", String("maybe")},
        {"CRC16Enabled", korr::Variant()},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        host.headerReads = 0;
        EXPECT_FALSE(state.setSimulationProperty(String(name), value));
        EXPECT_EQ(state.memory(), before);
        // A refused property must not send the header either. The count is reset for each row,
        // while the settings are compared with the copy taken before the first row, so a change
        // made by an earlier row would show too.
        EXPECT_EQ(host.headerReads, 0);
        EXPECT_TRUE(host.fileFields.empty());
        EXPECT_FALSE(engine.isSecured());
    }
    korr::testing::pumpEvents();
}

TEST(EcuSimSerialNumber, IsADecimalNumberOf32Bits)
{
    struct Case
    {
        const char* text;
        std::optional<std::uint32_t> number;
    };
    // White space around the number is dropped, but not inside it. Leading zeros do not count
    // towards the range, so 0004294967295 is still the largest value, 0xFFFFFFFF. One more,
    // 4294967296, is refused and does not wrap to 0. Signs are refused, even a plus, and so is the
    // 0x form, which the RomChecksum property accepts.
    const Case cases[] = {
        {"1234", 1234u},
        {" 42\t", 42u},
        {"0", 0u},
        {"4294967295", 0xFFFFFFFFu},
        {"0004294967295", 0xFFFFFFFFu},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1 2", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.number) {
            EXPECT_EQ(ecuSimSerialNumber(String(c.text)), *c.number);
            continue;
        }
        try {
            // The result is dropped on purpose: the call has to throw, and returning at all counts
            // as a failure, which ADD_FAILURE records while the loop goes on with the next text.
            ecuSimSerialNumber(String(c.text));
            ADD_FAILURE() << "converted";
        } catch (const korr::BadStringConversion& e) {
            // The message quotes the text as it was given, before any trimming, so the row of two
            // spaces must show them between the quotation marks.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.text + "\""),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace ecusimpanelstatetest
