// The user settings store's document: what the machine-wide and the user's
// file give together, one write per burst of changes, mementos, the values
// held elsewhere, the broadcast and the recent files. Files live in a
// temporary folder.
#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/runtime/files/Files.h"
#include "ecu/services/PortOptions.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace fs = std::filesystem;
using korr::HeldValue;
using korr::String;
using korr::UserSettings;
using korr::Variant;

namespace {

String pathText(const fs::path& p)
{
    return String(p.wstring());
}

void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The machine-wide folder and the user's file below a fresh folder; counts
// the broadcasts to the windows.
class StoreTest : public ::testing::Test
{
protected:
    StoreTest()
    {
        notifier_.emplace([this] { ++broadcasts; });
        fs::create_directories(userFile().parent_path());
    }
    ~StoreTest() override { notifier_.reset(); }
    fs::path machineFolder() const { return dir / "machine"; }
    fs::path userFile() const { return dir / "roaming" / "user_settings.xml"; }

    // A store on the user's file, its automatic saves counted.
    struct Counted
    {
        explicit Counted(const String& path)
        {
            store.setFilePath(path);
            store.saved.connect([this] { ++saves; });
        }
        UserSettings store;
        int saves = 0;
    };

    korr::testing::TempDir dir;
    const UserSettings::MachineFolderScope machine{pathText(machineFolder())};
    const korr::Settings::DefaultPathScope userPath{pathText(userFile())};
    int broadcasts = 0;
    std::optional<UserSettings::SettingsChangedNotifierHook::Scope> notifier_;
};

// The map as "key=integer;" entries in map order, without the flag that a
// read of a map without it adds (the old port elements were converted).
std::string mapText(const korr::Settings& store)
{
    std::string text;
    for (const auto& [key, value] : store.values())
        if (key != String("port/migrated_legacy"))
            text += key.toStdString() + "=" + std::to_string(value.toInt()) + ";";
    return text;
}

std::string document(const std::string& kvp, const std::string& options)
{
    std::string text = "<?xml version=\"1.0\"?><user_settings>";
    if (kvp != "-")
        text += "<kvp><![CDATA[" + kvp + "]]></kvp>";
    text += "<options " + options + "/></user_settings>";
    return text;
}

} // namespace

TEST_F(StoreTest, TheMachineFileAndTheUserFileTogether)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> machine;
        std::optional<std::string> user;
        bool safetyWarning;
        bool gridTrails;
        const char* map;
        // A map without "port/migrated_legacy" gains it: the load then
        // writes the user's file once, after reading it.
        bool loadWrites;
    };
    const std::string m = R"({"m":1,"port/migrated_legacy":true})";
    const std::string u = R"({"port/migrated_legacy":true,"u":2})";
    const Case cases[] = {
        // A first start writes the user's file with the flag at once.
        {"no files: defaults", std::nullopt, std::nullopt, true, false, "", true},
        {"machine only", document(m, R"(safety_warning="0" enable_grid_trails="1")"), std::nullopt,
         false, true, "m=1;", false},
        {"both: the user's typed values win, the map is the user's",
         document(m, R"(safety_warning="0" enable_grid_trails="1")"),
         document(u, R"(enable_grid_trails="0")"), false, false, "u=2;", false},
        {"user without kvp", document(m, ""), document("-", ""), true, false, "", true},
        {"user with malformed kvp", document(m, ""), document(R"({"u":)", ""), true, false, "",
         true},
        {"kvp not an object", std::nullopt, document("[1,2]", ""), true, false, "", true},
        {"machine only, not migrated", document(R"({"m":1})", ""), std::nullopt, true, false,
         "m=1;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path());
        fs::create_directories(userFile().parent_path());
        if (c.machine)
            writeFile(machineFolder() / "settings.xml", *c.machine);
        if (c.user)
            writeFile(userFile(), *c.user);
        const std::string userBefore = c.user ? korr::testing::readFile(userFile()) : "";

        Counted s(pathText(userFile()));
        s.store.load();
        korr::testing::pumpEvents();
        EXPECT_EQ(s.store.options().safetyWarning, c.safetyWarning);
        EXPECT_EQ(s.store.options().enableGridTrails, c.gridTrails);
        EXPECT_EQ(mapText(s.store), c.map);
        // Otherwise reading writes nothing: the first write follows the first
        // change.
        EXPECT_EQ(s.saves, c.loadWrites ? 1 : 0);
        EXPECT_EQ(fs::exists(userFile()), c.user.has_value() || c.loadWrites);
        if (c.loadWrites) {
            EXPECT_EQ(mapText(UserSettings(pathText(userFile()))), c.map);
        } else if (c.user) {
            EXPECT_TRUE(s.store.changes().empty());
            EXPECT_EQ(korr::testing::readFile(userFile()), userBefore);
        }
        s.saves = 0;

        s.store.setValue(String("changed"), true);
        korr::testing::pumpEvents();
        EXPECT_EQ(s.saves, 1);
        UserSettings reread(pathText(userFile()));
        EXPECT_EQ(reread.options(), s.store.options()) << "the first save writes every value";
        EXPECT_EQ(reread.value(String("changed")).toBool(), true);
    }
}

TEST_F(StoreTest, ChangesBeforeTheLoadDoNotOverwriteTheUsersFile)
{
    writeFile(machineFolder() / "settings.xml", document(R"({"m":1})", ""));
    writeFile(userFile(), document(R"({"mine":1})", R"(keymode_enabled="1")"));
    Counted s(pathText(userFile()));
    s.store.setValue(String("early"), 1); // a save is pending
    s.store.load();
    korr::testing::pumpEvents();
    EXPECT_EQ(s.store.value(String("mine")).toInt(), 1);
    EXPECT_TRUE(s.store.options().keymodeEnabled);
    UserSettings onDisk(pathText(userFile()));
    EXPECT_EQ(onDisk.value(String("mine")).toInt(), 1);
    EXPECT_TRUE(onDisk.options().keymodeEnabled);
}

TEST_F(StoreTest, FilesThatDoNotParse)
{
    struct Case
    {
        const char* name;
        std::string machine;
        std::string user;
        bool userRead;
        const char* map;
    };
    const Case cases[] = {
        {"broken machine file", "<user_settings><options", document(R"({"u":2})", ""), true,
         "u=2;"},
        // Not XML: the values stay as the machine-wide file left them.
        {"broken user file", document(R"({"m":1})", ""), "<user_settings><kvp>", false, "m=1;"},
        {"malformed map", document(R"({"m":1})", ""), document(R"({"u":)", ""), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path());
        writeFile(machineFolder() / "settings.xml", c.machine);
        writeFile(userFile(), c.user);
        UserSettings s;
        s.setFilePath(pathText(userFile()));
        bool threw = false;
        try {
            s.load();
        } catch (const korr::ArchiveException&) {
            threw = true;
        }
        EXPECT_NE(threw, c.name == std::string("malformed map"));
        EXPECT_EQ(mapText(s), c.map);
        // The user's file that could not be read is kept before any save.
        if (!c.userRead) {
            EXPECT_EQ(korr::testing::readFile(dir / "roaming" / "user_settings.xml.unreadable"),
                      c.user);
        }
    }
}

TEST_F(StoreTest, ABurstOfChangesIsOneWrite)
{
    Counted s(pathText(userFile()));
    s.store.setValue(String("a"), 1);
    s.store.setValue(String("b"), 2);
    EXPECT_FALSE(fs::exists(userFile()));
    korr::testing::pumpEvents();
    EXPECT_EQ(s.saves, 1);
    EXPECT_FALSE(s.store.isDirty());
    EXPECT_EQ(UserSettings(pathText(userFile())).value(String("b")).toInt(), 2);

    // Typed members set directly do not mark the store.
    s.store.options().safetyWarning = false;
    korr::testing::pumpEvents();
    EXPECT_EQ(s.saves, 1);

    // A baud rate is written at once; a zero rate changes nothing.
    s.store.storeBaudRate(String("COM"), 0);
    EXPECT_EQ(s.saves, 1);
    s.store.storeBaudRate(String("COM"), 57600);
    EXPECT_EQ(s.saves, 2);
    EXPECT_EQ(s.store.value(String("port/com/baud")).toInt(), 57600);
    s.store.storeBaudRate(String("CAN"), 500000);
    EXPECT_EQ(s.saves, 3) << "every port type marks the store";
    EXPECT_FALSE(s.store.values().count(String("port/can/baud")));
}

TEST_F(StoreTest, ValuesHeldElsewhereAreLimited)
{
    struct Case
    {
        const char* attributes;
        bool installed;
        unsigned fps;
        unsigned frames;
    };
    const Case cases[] = {
        {R"(ui_fps="0" autohide_frames="100")", false, 24, 64},
        {R"(ui_fps="5000" autohide_frames="0")", false, 1000, 0},
        {R"(ui_fps="30" autohide_frames="7")", false, 30, 7},
        {R"(ui_fps="0" autohide_frames="100")", true, 24, 64},
        {R"(ui_fps="5000" autohide_frames="64")", true, 1000, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        unsigned rate = 24;
        std::optional<UserSettings::UiRateAccessHook::Scope> rateAccess;
        if (c.installed) {
            // The toolkit's own setter ignores 0 and limits to 1000.
            rateAccess.emplace(HeldValue<unsigned>{[&] { return rate; },
                                                   [&](unsigned r) {
                                                       if (r)
                                                           rate = std::min(r, 1000u);
                                                   }});
        }
        UserSettings s;
        s.fromXml(String(document("{}", c.attributes)));
        EXPECT_EQ(s.uiFps(), c.fps);
        EXPECT_EQ(s.autoHideFrames(), c.frames);
        if (c.installed) {
            EXPECT_EQ(rate, c.fps);
            // Writing takes the holder's current value.
            rate = 77;
            EXPECT_NE(s.toXml().toStdString().find("ui_fps=\"77\""), std::string::npos);
        }
    }
}

TEST_F(StoreTest, TypedKeysAndTheirBroadcasts)
{
    UserSettings s;
    EXPECT_EQ(s.fontMinPtSize(), 0.0);
    s.setFontMinPtSize(9.0);
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(s.clampFontSize(8.0), 9.0);
    EXPECT_EQ(s.clampFontSize(12.0), 12.0);
    s.setFontMinPtSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(broadcasts, 2) << "every set broadcasts";
    EXPECT_FALSE(s.values().count(String("font/min_pt_size")));
    EXPECT_EQ(s.fontMinPtSize(), 0.0);
    EXPECT_EQ(s.clampFontSize(8.0), 8.0);

    // An equal hex-id setting neither broadcasts nor marks the store.
    EXPECT_TRUE(s.canHexIds());
    korr::testing::pumpEvents();
    UserSettings fresh;
    fresh.setCanHexIds(true);
    EXPECT_FALSE(fresh.isDirty());
    EXPECT_EQ(broadcasts, 2);
    fresh.setCanHexIds(false);
    EXPECT_TRUE(fresh.isDirty());
    EXPECT_EQ(broadcasts, 3);
    EXPECT_FALSE(fresh.canHexIds());

    // Boolean keys: absent or empty gives the default.
    EXPECT_TRUE(fresh.fontDefaultShowTitle());
    fresh.setValue(String("font/default_show_title"), Variant(String()));
    EXPECT_TRUE(fresh.fontDefaultShowTitle());
    fresh.setFontDefaultShowTitle(false);
    EXPECT_FALSE(fresh.fontDefaultShowTitle());
    EXPECT_EQ(fresh.textValue(String("absent")), String());
    EXPECT_EQ(fresh.intValue(String("absent")), 0);
    fresh.setValue(String("n"), String("42"));
    EXPECT_EQ(fresh.intValue(String("n")), 42);
    korr::testing::pumpEvents();
}

TEST_F(StoreTest, AReadBroadcastsOnceAfterwardsAndSetsTheCommsOptions)
{
    UserSettings s;
    // A holder that asks for a broadcast while the document is read.
    const UserSettings::UiRateAccessHook::Scope rateAccess(
        HeldValue<unsigned>{[] { return 24u; }, [&s](unsigned) { s.notifySettingsChanged(); }});
    s.fromXml(String(
        document(R"({"port/hotplug":false,"port/high_baud":false,"port/high_baud_on_com":true})",
                 R"(ui_fps="30")")));
    EXPECT_EQ(broadcasts, 1);
    const vellora::ProcessCommsOptions& comms = vellora::processCommsOptions();
    EXPECT_EQ(comms.hotplug.load(), 0u);
    EXPECT_EQ(comms.highBaud.load(), 0u);
    EXPECT_EQ(comms.highBaudOnCom.load(), 1u);
    EXPECT_EQ(comms.commsThrottling.load(), 1u) << "absent: its default";

    // Writing broadcasts nothing.
    s.toXml();
    EXPECT_EQ(broadcasts, 1);
    s.fromXml(String(document("{}", "")));
    EXPECT_EQ(comms.hotplug.load(), 1u);
}

TEST_F(StoreTest, TheDocumentLayout)
{
    UserSettings s;
    s.setValue(String("port/selected_type"), 3);
    s.options().enableGridTrails = true;
    s.options().rangeMode = korr::RangeMode::automatic;
    s.scriptIncludes().push_back(String("/x/y"));
    const std::string golden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<user_settings>
	<kvp>
<![CDATA[{"port/selected_type":3}]]>
	</kvp>
	<frame maximized="1" display_index="0">
		<size width="-1" height="-1"/>
		<pos x="0" y="0"/>
	</frame>
	<controller auto_detect="1" remove_conflicts="1"/>
	<options safety_warning="1" enable_grid_trails="1" enable_link_selection="1" text_contrast_auto="1" grid_colour_mode="Gradient" grid_selection_opacity="0.75" balloon_tips_enabled="1" logging_export_stf="1" logging_open_in_logger="1" logging_open_in_app="" log_wizard_open_in_vorm="1" log_wizard_open_in_log_playback="0" log_wizard_open_in_app="" log_wizard_auto_filename="1" show_start_page="1" open_last_file_at_startup="1" auto_store_warning="1" lazy_tab_loading="1" allow_tab_unloading="1" match_calname_and_filename="0" vdf_install_absolute_path="0" percentage_change_mode="Additive" canid_style="11/29 Bit" keymode_enabled="0" suppress_status_popup="0" show_status_in_default_workspace="1" tabs_save_mode2="Always Save" ui_fps="24" autohide_frames="1" object_select_sort="Ascending" object_select_group="0" loading_overlay_enabled="1" range_mode="Auto" auto_size_grids="Yes" auto_size_param_lists="No" auto_stretch_grid_axes="Yes" aero_flicker_workaround="1" display_modified_bold="1" install_vdf_manual_default="0" isp_reinstall_vdf="1" telcom_vdf_name="" telcom_vdf_version="" ethernet_toaster_mode="Link Local Only" check_original_vdf_updates="1" enable_ask_ecu_store_changes="1">
		<object_select show_categories="1" categories_width="-1">
			<size width="0" height="0"/>
		</object_select>
	</options>
	<colours/>
	<gradients/>
	<folders/>
	<script include="Script;/x/y"/>
</user_settings>
)";
    const std::string xml = s.toXml().toStdString();
    EXPECT_EQ(xml, golden);
    // Read back into a store of other values, the document gives the same.
    UserSettings other;
    other.options().safetyWarning = false;
    other.scriptIncludes().clear();
    other.fromXml(String(xml));
    EXPECT_EQ(other.options(), s.options());
    EXPECT_EQ(other.scriptIncludes(), s.scriptIncludes());
    EXPECT_EQ(mapText(other), "port/selected_type=3;");
}

TEST_F(StoreTest, EnumerationTextsAreReadWithoutRegardToCase)
{
    struct Case
    {
        const char* attribute;
        korr::RangeMode range;
        korr::YesNoDefault autoSize;
        korr::CanIdStyle canIds;
    };
    const Case cases[] = {
        {R"(range_mode="DEFAULT" auto_size_grids="no" canid_style="16/32 bit")",
         korr::RangeMode::defaultMode, korr::YesNoDefault::no, korr::CanIdStyle::bits16_32},
        {R"(range_mode="auto" auto_size_grids="Maybe" canid_style="")", korr::RangeMode::automatic,
         korr::YesNoDefault::defaultChoice, korr::CanIdStyle::bits11_29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        UserSettings s;
        s.options().rangeMode = korr::RangeMode::user;
        s.fromXml(String(document("{}", c.attribute)));
        EXPECT_EQ(s.options().rangeMode, c.range);
        EXPECT_EQ(s.options().autoSizeGrids, c.autoSize);
        EXPECT_EQ(s.options().canIdStyle, c.canIds);
    }
}

TEST_F(StoreTest, AValueOfTheWrongFormKeepsTheCurrentOneAndTheRestIsRead)
{
    const char* const attributes[] = {
        R"(safety_warning="maybe")",
        R"(grid_selection_opacity="zz")",
        R"(ui_fps="x")",
        R"(autohide_frames="-")",
        R"(display_index="one")",
        R"(autohide_frames="<bad>")",
        R"(autohide_frames="99999999999")",
        R"(ui_fps="4294967296")",
        R"(display_index="99999999999")",
        R"(grid_selection_opacity="1e999")",
    };
    for (const char* bad : attributes) {
        SCOPED_TRACE(bad);
        UserSettings s;
        s.options().safetyWarning = false;
        s.options().gridSelectionOpacity = 0.5;
        const std::string xml = std::string("<?xml version=\"1.0\"?><user_settings>"
                                            "<frame ") +
                                (std::string(bad).rfind("display", 0) == 0 ? bad : "") +
                                R"(><size width="640"/></frame><options )" + bad +
                                R"( keymode_enabled="1"><object_select categories_width="9"/>)"
                                R"(</options><script include="S"/></user_settings>)";
        EXPECT_NO_THROW(s.fromXml(String(xml)));
        EXPECT_FALSE(s.options().safetyWarning);
        EXPECT_EQ(s.options().gridSelectionOpacity, 0.5);
        EXPECT_EQ(s.uiFps(), 24u);
        EXPECT_EQ(s.autoHideFrames(), 1u);
        EXPECT_EQ(s.options().displayIndex, 0);
        // What follows the bad value is read all the same.
        EXPECT_EQ(s.options().frameWidth, 640);
        EXPECT_TRUE(s.options().keymodeEnabled);
        EXPECT_EQ(s.options().objectSelectCategoriesWidth, 9);
        EXPECT_EQ(s.scriptIncludes(), std::vector<String>{String("S")});
    }
}

TEST_F(StoreTest, AnOldPortElementWithAValueOfTheWrongFormStillMigrates)
{
    UserSettings s;
    EXPECT_NO_THROW(s.fromXml(String(R"(<?xml version="1.0"?><user_settings><kvp><![CDATA[{}]]>)"
                                     R"(</kvp><ports><com_port name="COM3" baud="fast"/></ports>)"
                                     R"(</user_settings>)")));
    EXPECT_EQ(s.textValue(String("port/com/name")), String("COM3"));
    EXPECT_EQ(s.intValue(String("port/com/baud")), 38400) << "the default";
    EXPECT_TRUE(s.value(String("port/migrated_legacy")).toBool());
    korr::testing::pumpEvents();
}

TEST_F(StoreTest, AMementoBringsTheSettingsBack)
{
    korr::AppSettings& app = korr::AppSettings::instance();
    UserSettings& s = app.user;
    s.setFilePath(pathText(userFile()));
    s.setValue(String("kept"), 1);
    s.options().frameWidth = 800;
    s.scriptIncludes() = {String("a"), String("b")};
    app.commonScriptIncludes = {String("/common/script")};
    korr::testing::pumpEvents();
    const auto memento = app.createMemento();

    s.setValue(String("kept"), 2);
    s.setValue(String("added"), 3);
    s.options().frameWidth = 1024;
    s.scriptIncludes().clear();
    app.commonScriptIncludes.clear();
    const int before = broadcasts;
    app.restore(*memento);
    EXPECT_EQ(broadcasts, before + 1);
    EXPECT_EQ(mapText(s), "kept=1;");
    EXPECT_EQ(s.options().frameWidth, 800);
    EXPECT_EQ(s.scriptIncludes(), (std::vector<String>{String("a"), String("b")}));
    EXPECT_EQ(app.commonScriptIncludes, std::vector<String>{String("/common/script")});
    korr::testing::pumpEvents();
}

TEST_F(StoreTest, SaveAllTriesEveryFile)
{
    korr::AppSettings& app = korr::AppSettings::instance();
    app.user.setFilePath(pathText(userFile()));
    fs::create_directories(userFile().parent_path());
    // The machine-wide folder cannot take files: a plain file stands there.
    writeFile(machineFolder(), "not a folder");
    const std::vector<String> failures = app.saveAll();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(fs::exists(userFile())) << "the user's file is written all the same";

    // With a writable folder everything is written and read back.
    fs::remove(machineFolder());
    fs::create_directories(machineFolder());
    app.commonScriptIncludes = {String("/s1"), String("/s2")};
    EXPECT_TRUE(app.saveAll().empty());
    app.commonScriptIncludes.clear();
    app.loadAll();
    EXPECT_EQ(app.commonScriptIncludes, (std::vector<String>{String("/s1"), String("/s2")}));
}

TEST_F(StoreTest, LoadAllReadsTheUsersFileWhateverTheOthersHold)
{
    korr::AppSettings& app = korr::AppSettings::instance();
    const String recentBefore = app.recentCalibrations.path();
    app.recentCalibrations.setPath(pathText(dir / "recent_files.xml"));
    app.user.setFilePath(pathText(userFile()));
    writeFile(dir / "recent_files.xml", R"(<recent_files><files length="x"/></recent_files>)");
    writeFile(machineFolder() / "common_settings.xml", "<common_settings><script");
    writeFile(userFile(), document(R"({"mine":7})", ""));
    app.commonScriptIncludes = {String("/before")};

    EXPECT_NO_THROW(app.loadAll());
    EXPECT_EQ(app.user.value(String("mine")).toInt(), 7);
    EXPECT_EQ(app.commonScriptIncludes, std::vector<String>{String("/before")});
    app.recentCalibrations.setPath(recentBefore);
}

TEST_F(StoreTest, RecentFiles)
{
    const fs::path file = dir / "recent_files.xml";
    UserSettings s;
    korr::RecentFileList& list = s.recentFiles(String("calibration"), pathText(file));
    for (int i = 0; i < 11; ++i)
        list.add(String("/cal/") << i);
    ASSERT_EQ(list.count(), 10);
    EXPECT_EQ(list.fileAt(0), String("/cal/10"));
    EXPECT_EQ(list.fileAt(9), String("/cal/1")) << "the oldest went";

    list.add(String("/cal/5"));
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list.fileAt(0), String("/cal/5"));
    EXPECT_EQ(list.fileAt(1), String("/cal/10"));

    list.add(String("/CAL/5"));
    EXPECT_EQ(list.fileAt(0), String("/CAL/5"));
    EXPECT_EQ(list.fileAt(1), String("/cal/5")) << "letter case makes another entry";
    EXPECT_EQ(list.lastFile(), String("/CAL/5"));

    // Written at once, read back in order.
    korr::RecentFileList reread;
    reread.load(pathText(file));
    ASSERT_EQ(reread.count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reread.fileAt(i), list.fileAt(i));
    EXPECT_EQ(reread.lastFile(), String("/CAL/5"));
}

TEST_F(StoreTest, TheDefaultPasswordIsStoredEnciphered)
{
    // The key lives in the user's program folder.
    const korr::RoamingDataOverrideScope roaming(pathText(dir / "home"));
    const fs::path keyFile = dir / "home" / "KORR" / "TXv4" / "password.key";
    {
        UserSettings s;
        EXPECT_EQ(s.toXml().toStdString().find("default_password"), std::string::npos)
            << "an empty password writes nothing";
        EXPECT_FALSE(fs::exists(keyFile));
        s.setDefaultPassword(String("A1B2C3"));
        const std::string xml = s.toXml().toStdString();
        EXPECT_NE(xml.find("<default_password length="), std::string::npos);
        // The element is the first child of "options", before "object_select".
        EXPECT_LT(xml.find("<options "), xml.find("<default_password"));
        EXPECT_LT(xml.find("<default_password"), xml.find("<object_select"));
        EXPECT_EQ(xml.find("A1B2C3"), std::string::npos);
        EXPECT_EQ(fs::status(keyFile).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(korr::testing::readFile(keyFile).find("A1B2C3"), std::string::npos);

        UserSettings other;
        other.fromXml(String(xml));
        EXPECT_EQ(other.defaultPassword(), String("A1B2C3"));
        // A document without the element leaves the password.
        other.fromXml(String(document("{}", "")));
        EXPECT_EQ(other.defaultPassword(), String("A1B2C3"));

        // Damaged bytes (no whole cipher block, values beyond a byte) leave
        // the password as it was, and what follows is still read.
        for (const char* items :
             {"<item>1</item><item>2</item><item>3</item>", "<item>300</item><item>x</item>"}) {
            SCOPED_TRACE(items);
            const std::string damaged =
                std::string("<?xml version=\"1.0\"?><user_settings><options "
                            "tabs_save_mode2=\"Always Ask\" ui_fps=\"30\"><default_password "
                            "length=\"4000000000\">") +
                items + "</default_password></options><script include=\"A;B\"/></user_settings>";
            UserSettings third;
            third.setDefaultPassword(String("kept"));
            EXPECT_NO_THROW(third.fromXml(String(damaged)));
            EXPECT_EQ(third.defaultPassword(), String("kept"));
            EXPECT_EQ(third.uiFps(), 30u);
            EXPECT_EQ(third.options().tabsSaveMode, korr::TabsSaveMode::alwaysAsk);
            EXPECT_EQ(third.scriptIncludes(), (std::vector<String>{String("A"), String("B")}));
        }

        // A key open to others is not used: nothing written, nothing read.
        fs::permissions(keyFile, fs::perms::others_read, fs::perm_options::add);
        EXPECT_EQ(s.toXml().toStdString().find("default_password"), std::string::npos);
        UserSettings third;
        third.fromXml(String(xml));
        EXPECT_TRUE(third.defaultPassword().empty());
    }
    {
        // Another user's key comes with its own cipher: the bytes do not
        // open to the password.
        fs::remove(keyFile);
        UserSettings s;
        s.setDefaultPassword(String("secret"));
        const String xml = s.toXml();
        fs::remove(keyFile);
        UserSettings other;
        other.toXml(); // nothing to write, no key made
        other.setDefaultPassword(String("x"));
        other.toXml(); // a new key
        other.setDefaultPassword(String());
        other.fromXml(xml);
        EXPECT_NE(other.defaultPassword(), String("secret"));
    }
}

TEST_F(StoreTest, AnotherFileTakesOverAfterThePendingChangesWentToTheOldOne)
{
    writeFile(userFile(), document(R"({"port/migrated_legacy":true,"a":1})", ""));
    const fs::path other = dir / "other" / "user_settings.xml";
    writeFile(other, document(R"({"port/migrated_legacy":true,"b":2})", R"(keymode_enabled="1")"));
    Counted s(pathText(userFile()));
    s.store.load();
    s.store.setValue(String("pending"), 7); // its save not run yet

    broadcasts = 0;
    s.store.reloadFrom(pathText(other));
    EXPECT_EQ(s.store.filePath(), pathText(other));
    EXPECT_EQ(mapText(s.store), "b=2;");
    EXPECT_TRUE(s.store.options().keymodeEnabled);
    EXPECT_GE(broadcasts, 1) << "the windows read the new values";
    EXPECT_EQ(UserSettings(pathText(userFile())).value(String("pending")).toInt(), 7)
        << "the change reached the file it was made for";

    // A file that is not there yet is written with what the store holds; later
    // changes go to it.
    const fs::path fresh = dir / "fresh" / "user_settings.xml";
    fs::create_directories(fresh.parent_path());
    s.store.reloadFrom(pathText(fresh));
    ASSERT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(UserSettings(pathText(fresh)).options().keymodeEnabled);
    s.store.setValue(String("later"), 3);
    korr::testing::pumpEvents();
    EXPECT_EQ(UserSettings(pathText(fresh)).value(String("later")).toInt(), 3);
    EXPECT_TRUE(UserSettings(pathText(other)).value(String("later")).isEmpty());
}
