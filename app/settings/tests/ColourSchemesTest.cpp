// Colour scheme files: what a scheme holds, how loading one replaces each
// table it names and keeps the other, that a file that fails to read or
// apply changes no colour, the broadcast, and the names a scheme may be saved
// under. The tables are a stand-in with three entries each; the real tables
// are tested with the windows' settings.
#include "app/settings/ColourSchemes.h"
#include "app/settings/IColourTables.h"
#include "app/settings/UserSettings.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/SmartValue.h"
#include "core/runtime/files/Files.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using korr::String;
using korr::UserSettings;

namespace {

using Table = std::map<std::string, std::string>;

String schemePathText(const fs::path& p)
{
    return String(p.wstring());
}

void writeSchemeText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

std::string readSchemeText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Entries "A", "B" and "C", each a text that is empty at its default, saved
// as the real tables save theirs (an element per entry off its default with
// the text in "value"). Reading does not reset first, so the resets seen are
// the loader's. A value "loop" is refused as a circular reference (the entry
// is left as it is, the rest read, the error raised at the end); a value
// "bad" fails the read at once.
class FakeTables : public korr::IColourTables
{
public:
    void serializeColours(korr::Archive& archive) override { serializeTable(archive, colours); }
    void serializeGradients(korr::Archive& archive) override { serializeTable(archive, gradients); }
    void defineProperties(korr::PropertyModel&) override {}
    void resetToDefaults() override
    {
        colours.clear();
        gradients.clear();
    }
    void resetTable(korr::ColourTable table) override
    {
        (table == korr::ColourTable::colours ? colours : gradients).clear();
    }

    Table colours;
    Table gradients;

private:
    static void serializeTable(korr::Archive& archive, Table& table)
    {
        bool loop = false;
        for (const char* name : {"A", "B", "C"}) {
            const String element(name);
            if (!archive.loading() && !table.count(name))
                continue;
            korr::ArchiveElement child(element.wc_str(), archive);
            if (!child)
                continue;
            String value = archive.loading() ? String() : String::fromUtf8(table[name]);
            korr::transferAttribute(archive, L"value", value);
            if (!archive.loading())
                continue;
            if (value == String("bad"))
                throw korr::ArchiveException(String("unreadable value"));
            if (value == String("loop"))
                loop = true;
            else
                table[name] = value.toStdString();
        }
        if (loop)
            throw korr::gui::wx::CircularReferenceError(String("loop"));
    }
};

class ColourSchemeTest : public ::testing::Test
{
protected:
    ColourSchemeTest()
    {
        notifier_.emplace([this] { ++broadcasts; });
        factory_.emplace([] { return std::make_unique<FakeTables>(); });
        tables = dynamic_cast<FakeTables*>(store.colourTables());
    }
    ~ColourSchemeTest() override
    {
        factory_.reset();
        notifier_.reset();
    }

    fs::path scheme(const std::string& name, const std::string& text)
    {
        const fs::path file = dir / name;
        writeSchemeText(file, text);
        return file;
    }

    korr::testing::TempDir dir;
    int broadcasts = 0;
    std::optional<UserSettings::SettingsChangedNotifierHook::Scope> notifier_;
    std::optional<UserSettings::ColourTablesFactoryHook::Scope> factory_;
    UserSettings store;
    FakeTables* tables = nullptr;
};

TEST_F(ColourSchemeTest, ASavedSchemeHoldsBothTablesUnderUserColoursAndReadsBack)
{
    ASSERT_NE(tables, nullptr);
    tables->colours = {{"A", "red"}, {"C", "Preferences/A"}};
    tables->gradients = {{"B", "stops"}};
    const fs::path file = dir / "mine.qcm";
    store.saveColourScheme(schemePathText(file));

    const std::string text = readSchemeText(file);
    EXPECT_NE(text.find("<user_colours>"), std::string::npos) << text;
    EXPECT_NE(text.find("<colours>"), std::string::npos) << text;
    EXPECT_NE(text.find("<gradients>"), std::string::npos) << text;
    EXPECT_NE(text.find("<A value=\"red\""), std::string::npos) << text;
    // Nothing of the rest of the user's document.
    EXPECT_EQ(text.find("kvp"), std::string::npos) << text;
    EXPECT_EQ(text.find("user_settings"), std::string::npos) << text;

    tables->colours = {{"B", "green"}};
    tables->gradients.clear();
    broadcasts = 0;
    store.loadColourScheme(schemePathText(file));
    EXPECT_EQ(tables->colours, (Table{{"A", "red"}, {"C", "Preferences/A"}}));
    EXPECT_EQ(tables->gradients, (Table{{"B", "stops"}}));
    EXPECT_EQ(broadcasts, 1);
}

TEST_F(ColourSchemeTest, ASchemeSavedAtTheDefaultsResetsEverything)
{
    ASSERT_NE(tables, nullptr);
    const fs::path file = dir / "defaults.qcm";
    store.saveColourScheme(schemePathText(file));
    const std::string text = readSchemeText(file);
    EXPECT_NE(text.find("<colours"), std::string::npos) << text;
    EXPECT_NE(text.find("<gradients"), std::string::npos) << text;

    tables->colours = {{"A", "red"}};
    tables->gradients = {{"C", "stops"}};
    store.loadColourScheme(schemePathText(file));
    EXPECT_TRUE(tables->colours.empty());
    EXPECT_TRUE(tables->gradients.empty());
}

// Each element present replaces its whole table; an absent one keeps it.
TEST_F(ColourSchemeTest, EachElementPresentReplacesItsTableAndAnAbsentOneKeepsIt)
{
    ASSERT_NE(tables, nullptr);
    struct Case
    {
        const char* name;
        const char* file;
        Table colours;
        Table gradients;
        bool loopRaised;
    } cases[] = {
        {"no gradients",
         "<user_colours><colours><B value=\"blue\"/></colours></user_colours>",
         {{"B", "blue"}},
         {{"A", "old gradient"}},
         false},
        {"no colours",
         "<user_colours><gradients><C value=\"new\"/></gradients></user_colours>",
         {{"A", "old"}, {"C", "old"}},
         {{"C", "new"}},
         false},
        {"an empty file", "", {{"A", "old"}, {"C", "old"}}, {{"A", "old gradient"}}, false},
        {"neither",
         "<user_colours/>",
         {{"A", "old"}, {"C", "old"}},
         {{"A", "old gradient"}},
         false},
        {"another document",
         "<user_settings><colours><B value=\"blue\"/></colours></user_settings>",
         {{"A", "old"}, {"C", "old"}},
         {{"A", "old gradient"}},
         false},
        // The refused entry stays at its default; the rest is applied and
        // the error comes after.
        {"a loop",
         "<user_colours><colours><A value=\"loop\"/><B value=\"blue\"/></colours>"
         "<gradients><C value=\"new\"/></gradients></user_colours>",
         {{"B", "blue"}},
         {{"C", "new"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tables->colours = {{"A", "old"}, {"C", "old"}};
        tables->gradients = {{"A", "old gradient"}};
        broadcasts = 0;
        const fs::path file = scheme("case.qcm", c.file);
        if (c.loopRaised)
            EXPECT_THROW(store.loadColourScheme(schemePathText(file)),
                         korr::gui::wx::CircularReferenceError);
        else
            EXPECT_NO_THROW(store.loadColourScheme(schemePathText(file)));
        EXPECT_EQ(tables->colours, c.colours);
        EXPECT_EQ(tables->gradients, c.gradients);
        EXPECT_EQ(broadcasts, 1);
    }
}

// A scheme that does not read, or fails half-way through applying, leaves
// every colour as it was, so that the preferences' OK cannot save a loss.
TEST_F(ColourSchemeTest, AFailedLoadChangesNoColour)
{
    ASSERT_NE(tables, nullptr);
    struct Case
    {
        const char* name;
        const char* file; // null: no file
    } cases[] = {
        {"missing file", nullptr},
        {"not XML", "<user_colours><colours><A value=\"red\"/>"},
        {"fails in the gradients after the colours were applied",
         "<user_colours><colours><A value=\"red\"/></colours>"
         "<gradients><B value=\"bad\"/></gradients></user_colours>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Table colours{{"A", "old"}, {"C", "kept"}};
        const Table gradients{{"B", "old gradient"}};
        tables->colours = colours;
        tables->gradients = gradients;
        const fs::path file = c.file ? scheme("broken.qcm", c.file) : dir / "absent.qcm";
        EXPECT_THROW(store.loadColourScheme(schemePathText(file)), korr::ArchiveException);
        EXPECT_EQ(tables->colours, colours);
        EXPECT_EQ(tables->gradients, gradients);
    }
}

TEST_F(ColourSchemeTest, ASchemeThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
    ASSERT_NE(tables, nullptr);
    EXPECT_THROW(store.saveColourScheme(schemePathText(dir / "no such folder" / "x.qcm")),
                 korr::ArchiveException);
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

TEST(ColourSchemeName, ANameBecomesOneFileInTheFolderOrIsRefusedWithTheReason)
{
    struct Case
    {
        std::wstring name;
        const char* path; // null: refused
    } cases[] = {
        {L"Night", "/schemes/Night.qcm"},
        {L"my scheme.v2", "/schemes/my scheme.v2.qcm"},
        {L"...", "/schemes/....qcm"},
        {L"a\\b", "/schemes/a\\b.qcm"},
        {L"", nullptr},
        {L".", nullptr},
        {L"..", nullptr},
        {L"../Night", nullptr},
        {L"sub/Night", nullptr},
        {L"/etc/passwd", nullptr},
        {std::wstring(L"Ni\0ght", 6), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).toStdString());
        if (c.path) {
            EXPECT_EQ(korr::colourSchemePath(String(L"/schemes"), String(c.name)),
                      String::fromUtf8(c.path));
            continue;
        }
        try {
            korr::colourSchemePath(String(L"/schemes"), String(c.name));
            ADD_FAILURE() << "accepted";
        } catch (const korr::Exception& e) {
            EXPECT_FALSE(e.message().empty());
        }
    }
}

TEST(ColourSchemeName, TheListedNameIsTheFileNameWithoutItsExtension)
{
    EXPECT_EQ(korr::colourSchemeDisplayName(String("/a/b/Night.qcm")), String("Night"));
    EXPECT_EQ(korr::colourSchemeDisplayName(String("/a/b/x.y.QCM")), String("x.y"));
}

TEST_F(ColourSchemeTest, ThePreInstalledFolderIsInTheInstallationAndNeverMade)
{
    const UserSettings::MachineFolderScope machine{schemePathText(dir / "install" / "data")};
    EXPECT_EQ(korr::preinstalledColourSchemeFolder(),
              schemePathText(dir / "install" / "data" / "colour_schemes"));
    EXPECT_FALSE(fs::exists(dir / "install"));
    const korr::RoamingDataOverrideScope roaming{schemePathText(dir / "roaming")};
    const fs::path user(korr::userColourSchemeFolder().ToStdWstring());
    EXPECT_EQ(user.filename(), "colour_schemes");
    EXPECT_TRUE(fs::is_directory(user));
}

} // namespace
