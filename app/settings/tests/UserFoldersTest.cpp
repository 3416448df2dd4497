// The user's folders: the base chains, the folder of each kind of file, the
// "folders" element, the start-up fill and the working-layout marker file.
// The documents and machine-wide folders lie in a temporary folder.
#include "app/settings/UserSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;
using korr::String;
using korr::UserFolders;
using korr::UserSettings;

namespace {

// Expected paths pass through this one conversion and are then compared as exact text, so a
// different separator or a trailing slash in a stored path makes a test fail.
String folderPathText(const fs::path& p)
{
    return String(p.wstring());
}

// GoogleTest builds a new fixture for each test, so each starts with an empty temporary folder and
// its own overrides. Within one test the folders stay between settings objects, and what an
// earlier step made on disk is still there for the next.
class UserFoldersTest : public ::testing::Test
{
protected:
    UserFoldersTest()
    {
        // Gives the settings-changed hook a callback that does nothing for as long as the fixture
        // lives.
        notifier_.emplace([] {});
    }
    ~UserFoldersTest() override { notifier_.reset(); }
    // Names the place where a default folder is expected but does not create it, so a test can
    // check that the settings did.
    fs::path defaultFolder(const char* name) const
    {
        return dir / "documents" / "KORR" / "TXv4" / name;
    }
    String defaultText(const char* name) const { return folderPathText(defaultFolder(name)); }
    // A folder that exists.
    String madeFolder(const char* name) const
    {
        fs::create_directories(dir / name);
        return folderPathText(dir / name);
    }
    // Writes the store away so that it is clean again.
    void clean(UserSettings& s) const
    {
        s.saveTo(folderPathText(dir / "scratch.xml"));
        ASSERT_FALSE(s.isDirty());
    }

    // Declared first because the two scopes below build their paths from it. Members are destroyed
    // in reverse order, so the overrides end before the temporary folder goes.
    korr::testing::TempDir dir;
    const korr::DocumentsOverrideScope documents_{folderPathText(dir / "documents")};
    const UserSettings::MachineFolderScope machine_{folderPathText(dir / "machine")};
    std::optional<UserSettings::SettingsChangedNotifierHook::Scope> notifier_;
};

// One base folder with the getter that fills it, the field it is stored in and the last folder it
// falls back on. The pointers to members let one loop run the same steps for all four kinds.
struct Chain
{
    const char* name;
    std::function<String(UserSettings&)> get;
    String UserFolders::*member;
    String UserFolders::*fallback;
    const char* defaultName;
};

const Chain kChains[] = {
    {"calibrations", &UserSettings::calibrationsFolder, &UserFolders::baseCal,
     &UserFolders::lastCal, "Calibrations"},
    {"profiles", &UserSettings::profilesFolder, &UserFolders::baseProfile,
     &UserFolders::lastProfile, "Profiles"},
    {"layouts", &UserSettings::layoutsFolder, &UserFolders::baseTabs, &UserFolders::lastTabs,
     "Layouts"},
    {"aspects", &UserSettings::aspectsFolder, &UserFolders::baseAspects, &UserFolders::lastAspect,
     "Aspects"},
};

} // namespace

TEST_F(UserFoldersTest, BaseChainsFillOnceAndMark)
{
    for (const Chain& c : kChains) {
        SCOPED_TRACE(c.name);
        // Everything empty: the default folder, made, stored and marked.
        UserSettings s;
        // The kinds have different default names, so no earlier turn of the loop has made this
        // folder already.
        EXPECT_EQ(c.get(s), defaultText(c.defaultName));
        EXPECT_TRUE(fs::is_directory(defaultFolder(c.defaultName)));
        EXPECT_EQ(s.folders().*c.member, defaultText(c.defaultName));
        EXPECT_TRUE(s.isDirty());
        // The getter has just marked the settings as changed. Saving resets that, so a mark found
        // after the second call can come only from that call.
        clean(s);
        EXPECT_EQ(c.get(s), defaultText(c.defaultName));
        EXPECT_FALSE(s.isDirty()) << "a filled base folder does not mark again";

        // An empty base takes the last folder of its kind, which need not exist.
        UserSettings fromLast;
        // This path is never created. The getter still returns it, so a base folder is taken over
        // from the last folder without a look at the disk.
        fromLast.folders().*c.fallback = String(L"/data/last");
        EXPECT_EQ(c.get(fromLast), String(L"/data/last"));
        EXPECT_EQ(fromLast.folders().*c.member, String(L"/data/last"));
        EXPECT_TRUE(fromLast.isDirty());
        // A stored base stays, whatever the last folder says later.
        fromLast.folders().*c.fallback = String(L"/data/other");
        // The fallback counts only while the base is empty. After the first call the base holds
        // "/data/last", and changing the last folder no longer reaches it.
        EXPECT_EQ(c.get(fromLast), String(L"/data/last"));
    }
}

TEST_F(UserFoldersTest, TheLastAspectDbcAndLogsFolders)
{
    UserSettings s;
    // Unlike the CAN database and logs folders below, filling this one marks the settings as
    // changed.
    EXPECT_EQ(s.lastAspectFolder(), defaultText("Aspects"));
    EXPECT_EQ(s.folders().lastAspect, defaultText("Aspects"));
    EXPECT_TRUE(s.isDirty());

    // The CAN database folder: from the telemetry setups folder when empty; a
    // folder that is gone gives the default; neither marks.
    UserSettings dbc;
    const String cts = madeFolder("cts");
    dbc.folders().lastCts = cts;
    // The value is copied into lastDbc, so from here on the two fields are independent.
    EXPECT_EQ(dbc.dbcFolder(), cts);
    EXPECT_EQ(dbc.folders().lastDbc, cts);
    // The stored lastDbc now names a folder that is gone. The getter checks for that on each call
    // and replaces the stored path with the default, where the base folders would have kept it.
    fs::remove(dir / "cts");
    EXPECT_EQ(dbc.dbcFolder(), defaultText("Telemetry Setups"));
    EXPECT_EQ(dbc.folders().lastDbc, defaultText("Telemetry Setups"));
    EXPECT_TRUE(fs::is_directory(defaultFolder("Telemetry Setups")));
    EXPECT_EQ(dbc.logsFolder(), defaultText("Logs"));
    EXPECT_EQ(dbc.folders().lastLog, defaultText("Logs"));
    EXPECT_FALSE(dbc.isDirty());
}

// These kinds are kept as text values under "folders/" plus the kind, not as members of
// UserFolders. The getter returns the stored folder if it exists and the default otherwise, and in
// neither case writes the value.
TEST_F(UserFoldersTest, ConfiguredFoldersFallBackWithoutStoring)
{
    const struct
    {
        const char* kind;
        const char* defaultName;
    } kinds[] = {{"wizards", "Wizards"},
                 {"working_layouts", "Working Layouts"},
                 {"sim", "Simulator"},
                 {"edx", "ECU Definition Extensions"}};
    const String existing = madeFolder("configured");
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const String key = String(L"folders/") + String(k.kind);
        UserSettings s;
        // Absent: the default folder, made, not stored.
        EXPECT_EQ(s.getLastFolder(String(k.kind)), defaultText(k.defaultName));
        EXPECT_TRUE(fs::is_directory(defaultFolder(k.defaultName)));
        EXPECT_TRUE(s.values().empty());

        // The blanks go round a folder that exists. Untrimmed, the path would not be found and the
        // default would come back instead.
        s.setLastFolder(String(k.kind), String(L"  ") + existing + String(L"\t"));
        EXPECT_EQ(s.getLastFolder(String(k.kind)), existing) << "blanks trimmed";

        const String gone = folderPathText(dir / "gone");
        s.setLastFolder(String(k.kind), gone);
        EXPECT_EQ(s.getLastFolder(String(k.kind)), defaultText(k.defaultName));
        // Only the answer falls back. The text the user chose remains stored, so asking for a
        // folder does not lose the setting.
        EXPECT_EQ(s.textValue(key), gone) << "the stale value stays";
    }
    UserSettings s;
    // The named setter and the "working_layouts" kind share one key, so either way of setting the
    // folder is seen by the other.
    s.setWorkingLayoutsFolder(existing);
    EXPECT_EQ(s.textValue(String(L"folders/working_layouts")), existing);
    EXPECT_EQ(s.workingLayoutsFolder(), existing);
}

// These kinds write straight into a member of UserFolders. "/l/x" does not exist and is still
// returned, so no check against the disk is made for them, unlike the kinds kept as keys.
TEST_F(UserFoldersTest, LastFoldersOfEachKind)
{
    const struct
    {
        const char* kind;
        String UserFolders::*member;
    } kinds[] = {{"vdf", &UserFolders::lastVdf},
                 {"ehl", &UserFolders::lastEngineHistoryLogFolder},
                 {"a2l", &UserFolders::lastA2lFolder},
                 {"conv", &UserFolders::lastConvFolder},
                 {"aspect", &UserFolders::lastAspect}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        UserSettings s;
        s.setLastFolder(String(k.kind), String(L"/l/x"));
        EXPECT_EQ(s.folders().*k.member, String(L"/l/x"));
        EXPECT_EQ(s.getLastFolder(String(k.kind)), String(L"/l/x"));
        EXPECT_TRUE(s.isDirty());
        clean(s);
        s.setLastFolder(String(k.kind), String(L"/l/x"));
        EXPECT_FALSE(s.isDirty()) << "the same path does not mark";
        // Differs from the stored path in case alone. On a file system that tells case apart this
        // is another folder, so it has to count as a change.
        s.setLastFolder(String(k.kind), String(L"/l/X"));
        EXPECT_TRUE(s.isDirty()) << "compared exactly";
        EXPECT_TRUE(s.values().empty()) << "kept as members, not keys";
    }
    // The last folders without a default stay empty.
    UserSettings s;
    EXPECT_TRUE(s.getLastFolder(String(L"vdf")).empty());
}

// Kinds are matched exactly, so "Wizards" and "VDF" are refused although "wizards" and "vdf" are
// known. "cal" is refused too, even though a lastCal member exists: that folder is reached through
// its own field and not by kind.
TEST_F(UserFoldersTest, UnhandledKindsRaise)
{
    UserSettings s;
    for (const char* kind : {"cal", "Wizards", "VDF", ""}) {
        SCOPED_TRACE(kind);
        try {
            s.getLastFolder(String(kind));
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), String("UserSettings::getLastFolder: unhandled key"));
        }
        try {
            s.setLastFolder(String(kind), String("/x"));
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), String("UserSettings::setLastFolder: unhandled key"));
        }
    }
    // A refused kind must leave nothing behind, neither a "folders/" key nor a changed member.
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(s.folders(), UserFolders());
}

TEST_F(UserFoldersTest, TheFoldersElement)
{
    UserSettings s;
    s.folders().lastA2lFolder = String(L"/a2l");
    s.folders().baseCal = String(L"/cal");
    const std::string xml = s.toXml().toStdString();
    // The match is one unbroken piece from the opening element to "<script", so an extra entry or
    // an empty folder written out would break it. base_cal comes first although lastA2lFolder was
    // set first: the order is that of the table and not of the assignments.
    EXPECT_NE(xml.find("\t<folders>\n"
                       "\t\t<base_cal path=\"/cal\"/>\n"
                       "\t\t<last_a2l_folder path=\"/a2l\"/>\n"
                       "\t</folders>\n"
                       "\t<script"),
              std::string::npos)
        << "in table order, empty ones left out, before \"script\":\n"
        << xml;

    // Reading sets the folders present and keeps the others.
    UserSettings other;
    other.folders().lastVdf = String(L"/kept");
    other.folders().baseCal = String(L"/replaced");
    // Loading merges into the object: baseCal changes from "/replaced" to "/cal", while lastVdf
    // has no entry in the text and stays. Whoever wants just the contents of a file has to start
    // from a fresh object.
    other.fromXml(String(xml));
    UserFolders expected = s.folders();
    expected.lastVdf = String(L"/kept");
    EXPECT_EQ(other.folders(), expected);

    // Any text survives the file.
    s.folders().lastLog = String(L"/logs \u00e9 & <\"x\">");
    // The path holds an accented letter, an ampersand, angle brackets and quotes. All but the
    // letter have a meaning in XML and must be escaped inside the attribute and restored on
    // reading.
    other.fromXml(s.toXml());
    EXPECT_EQ(other.folders().lastLog, s.folders().lastLog);
}

// The fill sets base and last folders together and creates the defaults on disk. Profiles are left
// out: lastProfile has a value here, yet baseProfile stays empty until profilesFolder() is asked
// for it.
TEST_F(UserFoldersTest, TheStartUpFill)
{
    UserSettings s;
    s.folders().lastProfile = String(L"/profiles"); // not part of the fill
    s.initUserFolders();
    const UserFolders& f = s.folders();
    EXPECT_EQ(f.baseCal, defaultText("Calibrations"));
    EXPECT_EQ(f.lastCal, defaultText("Calibrations"));
    EXPECT_EQ(f.baseAspects, defaultText("Aspects"));
    EXPECT_EQ(f.lastAspect, defaultText("Aspects"));
    EXPECT_EQ(f.baseTabs, defaultText("Layouts"));
    EXPECT_EQ(f.lastTabs, defaultText("Layouts"));
    EXPECT_EQ(f.lastDbc, defaultText("Telemetry Setups"));
    EXPECT_EQ(f.lastCts, defaultText("Telemetry Setups"));
    EXPECT_EQ(f.lastSts, defaultText("Telemetry Setups"));
    EXPECT_EQ(f.lastLsf, defaultText("Logging Setups"));
    EXPECT_EQ(f.lastLog, defaultText("Logs"));
    EXPECT_TRUE(f.baseProfile.empty());
    for (const char* name : {"Calibrations", "Aspects", "Layouts", "Telemetry Setups",
                             "Logging Setups", "Logs", "Wizards"})
        EXPECT_TRUE(fs::is_directory(defaultFolder(name))) << name;
    // symlink_status() looks at the entry itself and does not follow a link, so a link under the
    // second spelling would be noticed as well, even one that leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(defaultFolder("Telemetry setups"))))
        << "one telemetry folder";
    EXPECT_TRUE(s.values().empty()) << "the wizards folder is not stored";

    // Folders the user has keep their values.
    UserSettings mine;
    // This one has to exist, since the CAN database folder is checked on disk. "/my/cals" above
    // need not, because the calibration chain takes it as text.
    const String cts = madeFolder("cts");
    mine.folders().lastCal = String(L"/my/cals");
    mine.folders().lastCts = cts;
    mine.initUserFolders();
    // The empty base takes the user's last folder, so the default name does not displace it. In
    // the same way lastDbc below takes lastCts, whereas lastSts has no such source and gets the
    // default.
    EXPECT_EQ(mine.folders().baseCal, String(L"/my/cals"));
    EXPECT_EQ(mine.folders().lastCal, String(L"/my/cals"));
    EXPECT_EQ(mine.folders().lastCts, cts);
    EXPECT_EQ(mine.folders().lastDbc, cts);
    EXPECT_EQ(mine.folders().lastSts, defaultText("Telemetry Setups"));
}

// The names differ in the case of one letter. Where the file system tells case apart they are two
// entries, and the blocks below go through the states in which the second can be found: absent, a
// link, a folder, a file, and a link to somewhere else.
TEST_F(UserFoldersTest, TheTwoTelemetryFolderNamesAreOneFolder)
{
    const fs::path folder = defaultFolder("Telemetry Setups");
    const fs::path alias = defaultFolder("Telemetry setups");
    const String folderText = defaultText("Telemetry Setups");
    const String aliasText = defaultText("Telemetry setups");
    // Both checks avoid following links: the folder has to be a real directory, and the other name
    // must not be present in any form.
    const auto oneFolder = [&] {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(alias)));
    };
    {
        SCOPED_TRACE("a first start");
        UserSettings s;
        s.initUserFolders();
        EXPECT_EQ(s.folders().lastDbc, folderText);
        EXPECT_EQ(s.folders().lastCts, folderText);
        EXPECT_EQ(s.folders().lastSts, folderText);
        oneFolder();
        // Asking again changes nothing.
        UserSettings again;
        EXPECT_EQ(again.dbcFolder(), folderText);
        oneFolder();
    }
    {
        SCOPED_TRACE("the link and the settings of an earlier run");
        // The blocks share the fixture's temporary folder, so each later one clears the documents
        // to set up its own starting state.
        fs::remove_all(dir / "documents");
        fs::create_directories(folder);
        // The target is relative and is resolved from the folder that holds the link, so it points
        // to its neighbour.
        fs::create_directory_symlink("Telemetry Setups", alias);
        korr::testing::writeFile(folder / "export.dbc", "dbc");
        UserSettings s;
        s.folders().lastDbc = aliasText;
        s.folders().lastCts = aliasText;
        // Removes the link and also rewrites stored paths that used its spelling, which would
        // otherwise name an entry that is gone. The file in the real folder has to survive this.
        s.initUserFolders();
        oneFolder();
        EXPECT_EQ(s.folders().lastDbc, folderText);
        EXPECT_EQ(s.folders().lastCts, folderText);
        EXPECT_EQ(korr::testing::readFile(folder / "export.dbc"), "dbc");
    }
    {
        SCOPED_TRACE("two folders of an earlier run");
        fs::remove_all(dir / "documents");
        fs::create_directories(folder);
        fs::create_directories(alias / "sub");
        korr::testing::writeFile(alias / "a.dbc", "mine");
        korr::testing::writeFile(alias / "sub" / "b.dbc", "sub");
        // Present in both folders with different contents, so that moving one over the other would
        // destroy a file.
        korr::testing::writeFile(alias / "both.cts", "lower");
        korr::testing::writeFile(folder / "both.cts", "upper");
        UserSettings s;
        // The folders are merged by this getter alone; the start-up fill has not run in this block
        // yet. A file or subfolder whose name is free in the target moves. For "both.cts" each
        // copy stays where it was, and so the old folder stays too.
        EXPECT_EQ(s.dbcFolder(), folderText);
        // What could move moved; a name taken in both keeps the old folder.
        EXPECT_EQ(korr::testing::readFile(folder / "a.dbc"), "mine");
        EXPECT_EQ(korr::testing::readFile(folder / "sub" / "b.dbc"), "sub");
        EXPECT_EQ(korr::testing::readFile(folder / "both.cts"), "upper");
        EXPECT_EQ(korr::testing::readFile(alias / "both.cts"), "lower");
        // Once the user has sorted that out, the next start folds it away.
        fs::remove(alias / "both.cts");
        // With the clash gone nothing holds the old folder back, and it is removed. Files moved
        // earlier are not touched by the second pass.
        s.initUserFolders();
        oneFolder();
        EXPECT_EQ(korr::testing::readFile(folder / "a.dbc"), "mine");
    }
    {
        SCOPED_TRACE("a file or a link of the user's own");
        fs::remove_all(dir / "documents");
        fs::create_directories(alias.parent_path());
        // A plain file occupies the second name. It is not a folder to merge, so it is left alone
        // and the real folder is made beside it.
        korr::testing::writeFile(alias, "a file");
        UserSettings s;
        s.initUserFolders();
        EXPECT_EQ(korr::testing::readFile(alias), "a file");
        EXPECT_TRUE(fs::is_directory(folder));
        fs::remove(alias);
        madeFolder("elsewhere");
        fs::create_directory_symlink(dir / "elsewhere", alias);
        UserSettings t;
        EXPECT_EQ(t.dbcFolder(), folderText);
        // A link is removed only if it leads to the real folder. This one leads elsewhere, so it
        // must still be there with its target unchanged.
        EXPECT_EQ(fs::read_symlink(alias), dir / "elsewhere");
    }
}

// A stored key decides first, then the marker file in the machine-wide folder, then the default
// true. A marker turns the option off only if its trimmed text reads as a false boolean: "
// false\r\n" does, while "x" and an empty file leave the default.
TEST_F(UserFoldersTest, WorkingLayoutPerVersionAndItsMarkerFile)
{
    const fs::path marker = dir / "machine" / "working_layout_per_version.txt";
    struct Case
    {
        const char* name;
        const char* marker; // null: no file
        int stored;         // -1: no key
        bool expected;
    };
    const Case cases[] = {
        {"no key, no marker", nullptr, -1, true},
        {"marker 0", "0", -1, false},
        {"marker with blanks", " false\r\n", -1, false},
        {"marker 1", "1", -1, true},
        {"marker no boolean", "x", -1, true},
        {"empty marker", "", -1, true},
        {"the key wins over the marker", "0", 1, true},
        {"the key off", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the marker of the case before. Removing a file that does not exist is no
        // error, so the first case needs no special treatment.
        fs::remove(marker);
        if (c.marker) {
            fs::create_directories(marker.parent_path());
            // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of this
            // statement, so the marker is complete on disk before the settings are created.
            std::ofstream(marker, std::ios::binary) << c.marker;
        }
        UserSettings s;
        // With -1 the setter is not called at all, which differs from storing false: an absent key
        // lets the marker decide, a stored 0 overrules it.
        if (c.stored >= 0)
            s.setWorkingLayoutPerVersion(c.stored == 1);
        EXPECT_EQ(s.workingLayoutPerVersion(), c.expected);
        if (c.stored < 0) {
            EXPECT_TRUE(s.values().empty()) << "the default is not stored";
        }
    }
    // A marker far too long to be a boolean is not read.
    {
        // One "0" and 1,048,576 blanks. Read and trimmed, this would be a valid "0" and give
        // false, so the expected true shows that the size alone rules the file out. The block
        // closes the stream before the settings look at it.
        std::ofstream out(marker, std::ios::binary | std::ios::trunc);
        out << "0" << std::string(1 << 20, ' ');
    }
    EXPECT_TRUE(UserSettings().workingLayoutPerVersion());
}
