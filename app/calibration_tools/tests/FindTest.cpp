// The search in ECU definitions: the query's criteria over one definition,
// the folder walk on its worker and the find window over both.
#include "app/calibration_tools/FindDialog.h"
#include "app/calibration_tools/FindQuery.h"
#include "app/calibration_tools/FindThread.h"
#include "app/calmodel/FindModel.h"
#include "app/scripting/JSPlatform.h"
#include "ecu/calibration/NullCalibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/ObjectKindNames.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using korr::String;
using txcore::FindDialog;
using txcore::FindQuery;
using txcore::FindThread;

// Registered once for the whole test program: googletest runs SetUp before the first test and
// TearDown after the last, so tests that run scripts share one platform and don't start or stop it
// themselves.
class FindScriptEngine : public ::testing::Environment
{
public:
    // As the program starts it: at its first use, which may be a search
    // thread's isolate of its own.
    void SetUp() override { startJavaScriptPlatformOnFirstUse(); }
    // By now the queries, threads and dialogs that the tests made are gone, so no isolate of
    // theirs should still be in use when the platform shuts down.
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

// Initialising this variable is what registers the environment, before main runs the tests.
// Nothing reads the pointer, hence maybe_unused, and googletest owns and deletes the object, so it
// must not be deleted here.
[[maybe_unused]] ::testing::Environment* const engine =
    ::testing::AddGlobalTestEnvironment(new FindScriptEngine);

// One option for makeDefinition to create. Tests that need files of their own pass short lists of
// these instead of kItems.
struct Item
{
    const char* name;
    std::uint32_t address; // 0xFFFFFFFF: none
    // Used only together with an address: the 1 of "Unplaced Limit" never reaches the option.
    std::uint32_t size;
};

// Options of one byte per element: `size` elements make the range.
const std::vector<Item> kItems = {
    {"EngineRpmLimit", 0x1000, 2},
    {"RpmTarget", 0x1002, 2},
    {"IdleSpeed", 0x2000, 4},
    {"Unplaced Limit", 0xFFFFFFFFu, 1},
};

// Builds a definition in memory with one option per item, in the order given; the search results
// are expected in that same order. With kItems the occupied bytes are 0x1000-0x1001, 0x1002-0x1003
// and 0x2000-0x2003, and the address cases below depend on exactly these borders.
std::shared_ptr<vellora::Vdf> makeDefinition(const std::vector<Item>& items = kItems,
                                             const char* name = "FIND")
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(name);
    vdf->setVersion("1.00");
    for (const Item& item : items) {
        vellora::Option* option = vdf->createOption();
        option->setName(item.name);
        option->setDataType(11);
        // An item without an address skips the call, so its option has no place that an address
        // criterion could match.
        if (item.address != 0xFFFFFFFFu)
            option->setAddress(item.address, item.size);
    }
    vdf->finishLoading();
    return vdf;
}

// Reads the top level only. That suits a search without a path, where the objects themselves are
// at the top; with a path the top level holds the file record and the objects are its children.
std::vector<std::string> names(const korr::RCPtr<korr::FindRecords>& records)
{
    std::vector<std::string> out;
    for (const auto& record : records->records)
        out.push_back(record->name().toUtf8());
    return out;
}

// ---- The query ----

TEST(FindQueryTest, AddressTextsAreParsedAndOrdered)
{
    // In the wanted values -1 means that no address is set.
    struct Case
    {
        const char* start;
        const char* end;
        std::int64_t wantStart;
        std::int64_t wantEnd;
    };
    // Hexadecimal is accepted as 0x1000, $10 (16) and 20h (32), while plain digits are decimal. An
    // end below its start is swapped, so 0x2000 with 0x1000 gives the range 0x1000 to 0x2000. A
    // start alone leaves the end at -1.
    const Case cases[] = {
        {"", "", -1, -1},
        {"0x1000", "", 0x1000, -1},
        {"", "0x1000", 0x1000, 0x1000}, // an end alone is the start too
        {"0x2000", "0x1000", 0x1000, 0x2000},
        {"$10", "20h", 16, 32},
        {"4096", "", 4096, -1},
    };
    for (const Case& c : cases) {
        FindQuery query;
        // Of the two flags the second switches wildcards on; the first stays false in all these
        // tests.
        query.set(String(), String(c.start), String(c.end), false, false, String(), String());
        EXPECT_EQ(query.startAddress(), c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(query.endAddress(), c.wantEnd) << c.start << " " << c.end;
    }
    // A query that was never set already has the pattern "*". Once set, the name is split at
    // semicolons and empty parts are dropped, so "rpm*;;*limit" gives two patterns, while name()
    // still returns the text as it was entered.
    FindQuery query;
    EXPECT_EQ(query.patterns(), std::vector<String>{String("*")});
    query.set(String("rpm*;;*limit"), String(), String(), false, true, String(), String());
    EXPECT_EQ(query.patterns(), (std::vector<String>{String("rpm*"), String("*limit")}));
    EXPECT_EQ(query.name(), String("rpm*;;*limit"));
}

// Runs one table of queries over the same definition. Criteria are combined with "and", and an
// empty text leaves its criterion out.
TEST(FindQueryTest, ItemsPassEveryCriterionThatIsSet)
{
    struct Case
    {
        const char* what;
        const char* name;
        bool wildcards;
        const char* start;
        const char* end;
        const char* definitionScript;
        const char* objectScript;
        // The names expected, in the order in which the definition holds the options.
        std::vector<std::string> found;
    };
    // An item matches when its bytes overlap the range: 0x1001 to 0x1002 touches the last byte of
    // EngineRpmLimit and the first of RpmTarget, while 0x2004 is one past IdleSpeed. 0x100002000
    // is cut to its low 32 bits, 0x2000. "RpmTarget" has nine letters, so a length above 9 refuses
    // it. A query without criteria finds nothing rather than everything, and a filter that throws
    // or does not compile counts as a refusal, not as an error of the search.
    const Case cases[] = {
        {"no criteria", "", false, "", "", "", "", {}},
        {"part of the name, any case", "RPM", false, "", "", "", "", {"EngineRpmLimit", "RpmTarget"}},
        {"whole names by pattern", "rpm*;*limit", true, "", "", "", "",
         {"EngineRpmLimit", "RpmTarget", "Unplaced Limit"}},
        {"a pattern is a whole name", "rpm", true, "", "", "", "", {}},
        {"a start alone is one address", "", false, "0x1001", "", "", "", {"EngineRpmLimit"}},
        {"an end alone likewise", "", false, "", "0x1001", "", "", {"EngineRpmLimit"}},
        {"both ends included", "", false, "0x1001", "0x1002", "", "",
         {"EngineRpmLimit", "RpmTarget"}},
        {"swapped ends", "", false, "0x2003", "0x1003", "", "", {"RpmTarget", "IdleSpeed"}},
        {"an address past the range", "", false, "0x2004", "", "", "", {}},
        {"addresses as 32-bit values", "", false, "0x100002000", "", "", "", {"IdleSpeed"}},
        {"name and address together", "limit", false, "0x1000", "0x3000", "", "",
         {"EngineRpmLimit"}},
        {"object filter", "", false, "", "", "", "object.name == 'IdleSpeed'", {"IdleSpeed"}},
        {"object filter with a name", "rpm", false, "", "", "", "object.name.length > 9",
         {"EngineRpmLimit"}},
        {"definition filter passes", "idle", false, "", "", "vdf.name == 'FIND'", "",
         {"IdleSpeed"}},
        {"definition filter refuses", "idle", false, "", "", "def.name != 'FIND'", "", {}},
        {"a throwing definition filter", "idle", false, "", "", "throw 1", "", {}},
        {"a definition filter that does not compile", "idle", false, "", "", "(", "", {}},
        {"a throwing object filter", "idle", false, "", "", "", "throw new Error('x')", {}},
        {"an object filter that does not compile", "idle", false, "", "", "", "object.", {}},
    };
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    for (const Case& c : cases) {
        // A fresh query for each case, so that no criterion or script is left over from the case
        // before.
        FindQuery query;
        query.set(String(c.name), String(c.start), String(c.end), false, c.wildcards,
                  String(c.definitionScript), String(c.objectScript));
        // The empty path asks for the objects directly, without a file record above them.
        EXPECT_EQ(names(query.search(calibration, String())), c.found) << c.what;
    }
}

TEST(FindQueryTest, AFileSearchListsItsObjectsBelowTheFile)
{
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    FindQuery query;
    query.set(String("rpm"), String(), String(), false, false, String(), String());
    // The file need not exist: the objects come from the calibration, and the path only becomes
    // the name of the record above them.
    const auto records = query.search(calibration, String("/defs/a.vdf"));
    ASSERT_EQ(records->records.size(), 1u);
    // A reference into the records, valid only as long as the records pointer above is held.
    const korr::FindRecord& file = *records->records[0];
    EXPECT_EQ(file.name(), String("/defs/a.vdf"));
    EXPECT_EQ(file.type(), nullptr);
    // The file record's size agrees with its two children, whereas the child's size further down
    // is the option's own, the 2 given in kItems.
    EXPECT_EQ(file.size(), 2);
    ASSERT_EQ(file.childCount(), 2);
    EXPECT_EQ(file.child(0)->name(), String("EngineRpmLimit"));
    EXPECT_EQ(file.child(0)->addressText(), String("0x1000"));
    EXPECT_EQ(file.child(0)->size(), 2);

    // Nothing found: no file record at all.
    query.set(String("nothing like it"), String(), String(), false, false, String(), String());
    EXPECT_TRUE(query.search(calibration, String("/defs/a.vdf"))->records.empty());
}

TEST(FindQueryTest, ScriptsOfTheCurrentDefinitionRunOnTheMainIsolate)
{
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    FindQuery query;
    // The filter is there only to make a script run; which objects it selects does not matter, so
    // the result is dropped.
    query.set(String(), String(), String(), false, false, String(), String("object.isBit"));
    (void)query.search(calibration, String());
    // Asked after the search, once the script has run. The folder search further down expects the
    // opposite answer.
    EXPECT_FALSE(query.scriptsOnOwnIsolate());
}

// ---- The folder walk ----

String writeDefinition(const fs::path& path, const std::vector<Item>& items)
{
    // Creates missing parents too, so a test can write straight to "one/sub/b.vdf" in an empty
    // directory.
    fs::create_directories(path.parent_path());
    vellora::saveVdfFile(*makeDefinition(items), korr::testing::pathText(path), 35);
    // The same text form in which the walk reports its paths, so tests can compare the two for
    // equality.
    return korr::testing::pathText(path);
}

// What a FindThread has reported so far, in order of arrival, kept as plain values that a test can
// compare in one go.
struct Collected
{
    // One entry per definition that was searched: its path and the names found in it. The names
    // are empty when nothing matched, but the entry is still there.
    std::vector<std::pair<String, std::vector<std::string>>> records;
    std::vector<String> messages;
    bool finished = false;
};

// Must be called before start(), or early reports could be missed. The handlers keep a reference
// to out, so it has to exist for as long as reports can arrive.
void collect(FindThread& thread, Collected& out)
{
    thread.records.connect(&out, [&out](korr::RCPtr<korr::FindRecords> records, String path) {
        // Flattens the file records to the names of their children. A search without a match has
        // no file record, so the loops add nothing and the path is stored with an empty list.
        std::vector<std::string> found;
        for (const auto& file : records->records)
            for (int i = 0; i < file->childCount(); ++i)
                found.push_back(file->child(i)->name().toUtf8());
        out.records.emplace_back(path, found);
    });
    thread.message.connect(&out, [&out](String text) { out.messages.push_back(text); });
    thread.finished.connect(&out, [&out] { out.finished = true; });
}

// Returned as a unique_ptr because the thread takes the query over; a test reaches it afterwards
// through thread.query(). The name is matched as a part of the object's name, without wildcards.
std::unique_ptr<FindQuery> queryFor(const char* name, const char* objectScript = "")
{
    auto query = std::make_unique<FindQuery>();
    query->set(String(name), String(), String(), false, false, String(), String(objectScript));
    return query;
}

TEST(FindThreadTest, WalksFoldersInOrderFollowingNoFolderLinks)
{
    korr::testing::TempDir dir;
    const String first = writeDefinition(dir / "one" / "a.vdf", {{"Fuel Map", 0x10, 1}});
    const String nested = writeDefinition(dir / "one" / "sub" / "b.vdf", {{"Spark", 0x20, 1}});
    // These two files tell the cases apart: a .vdf that cannot be read gives a message, while a
    // .txt gives neither a message nor a record, although the searched word is in it.
    korr::testing::writeFile(dir / "one" / "broken.vdf", "not a definition");
    korr::testing::writeFile(dir / "one" / "notes.txt", "Fuel Map");
    // A link back up the tree: followed, the walk would never end.
    fs::create_directory_symlink(dir / "one", dir / "one" / "sub" / "loop");
    const String second = writeDefinition(dir / "two" / "c.vdf", {{"Fuel Trim", 0x30, 1}});
    const String missing = korr::testing::pathText(dir / "missing");

    // The missing folder stands between the two real ones, so the records of "two" show that a
    // folder that cannot be opened does not end the walk.
    FindThread thread({korr::testing::pathText(dir / "one"), missing,
                       korr::testing::pathText(dir / "two")},
                      queryFor("fuel"));
    Collected got;
    collect(thread, got);
    thread.start();
    // Pumps events while waiting, because the worker's reports reach the handlers through the main
    // thread. The checks below would compare a half-filled result if this did not stop the test.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return got.finished; }));

    // Every definition once, sub-folders first, each folder in turn.
    using Found = std::pair<String, std::vector<std::string>>;
    // b.vdf contains no "fuel" and is still reported, with no names. The dialog needs this to list
    // the files without a match.
    EXPECT_EQ(got.records, (std::vector<Found>{{nested, {}}, {first, {"Fuel Map"}},
                                               {second, {"Fuel Trim"}}}));
    ASSERT_EQ(got.messages.size(), 2u);
    // Only the beginning is compared, since the reason for the failure follows the colon.
    EXPECT_NE(got.messages[0].find(String("Could not process ECU Definition file \"") +
                                   korr::testing::pathText(dir / "one" / "broken.vdf") +
                                   String("\": ")),
              wxString::npos)
        << got.messages[0];
    EXPECT_EQ(got.messages[1], String("Couldn't open directory \"") + missing + String("\""));
}

TEST(FindThreadTest, ArchivesFollowTheDefinitionFilesAndAFailedLoadIsReported)
{
    korr::testing::TempDir dir;
    writeDefinition(dir / "z.vdf", {{"Fuel Map", 0x10, 1}});
    // By name "a.ecudef" would come before "z.vdf", so the order of the loads below can only come
    // from the file kinds.
    korr::testing::writeFile(dir / "a.ecudef", "damaged archive");
    std::vector<String> loaded;
    FindThread thread({korr::testing::pathText(dir.path())}, queryFor("fuel"),
                      [&loaded](const String& path) {
                          // Runs on the worker thread without a lock, so the list may be read only
                          // after the finish has been seen.
                          loaded.push_back(path);
                          return txcore::loadFoundDefinition(path);
                      });
    Collected got;
    collect(thread, got);
    thread.start();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return got.finished; }));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded[0].EndsWith("z.vdf"));
    EXPECT_TRUE(loaded[1].EndsWith("a.ecudef"));
    EXPECT_EQ(got.records.size(), 1u);
    ASSERT_EQ(got.messages.size(), 1u) << "the damaged archive";
}

// The loader throws an int, which no handler for std::exception would catch. An exception that
// left the worker's thread function would end the whole program.
TEST(FindThreadTest, WhateverALoadThrowsIsReportedAndTheWalkGoesOn)
{
    korr::testing::TempDir dir;
    writeDefinition(dir / "a.vdf", {{"Fuel Map", 0x10, 1}});
    const String second = writeDefinition(dir / "b.vdf", {{"Fuel Trim", 0x10, 1}});
    FindThread thread({korr::testing::pathText(dir.path())}, queryFor("fuel"),
                      [](const String& path) -> std::shared_ptr<vellora::Vdf> {
                          if (path.EndsWith("a.vdf"))
                              throw 42;
                          return txcore::loadFoundDefinition(path);
                      });
    Collected got;
    collect(thread, got);
    thread.start();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return got.finished; }));
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_TRUE(got.messages[0].StartsWith("Could not process ECU Definition file \""));
    using Found = std::pair<String, std::vector<std::string>>;
    // The file that failed has a message but no record, and the one after it is searched as usual.
    EXPECT_EQ(got.records, (std::vector<Found>{{second, {"Fuel Trim"}}}));
}

TEST(FindThreadTest, AFolderSearchRunsItsScriptsOnAnIsolateOfItsOwn)
{
    korr::testing::TempDir dir;
    const String path = writeDefinition(dir / "a.vdf", {{"Fuel Map", 0x10, 1}, {"Fuel Trim", 0x20, 1}});
    // With an empty name the object filter alone decides: it refuses "Fuel Map" and accepts "Fuel
    // Trim".
    FindThread thread({korr::testing::pathText(dir.path())}, queryFor("", "object.name == 'Fuel Trim'"));
    Collected got;
    collect(thread, got);
    thread.start();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return got.finished; }));
    using Found = std::pair<String, std::vector<std::string>>;
    EXPECT_EQ(got.records, (std::vector<Found>{{path, {"Fuel Trim"}}}));
    EXPECT_TRUE(thread.query().scriptsOnOwnIsolate());
}

TEST(FindThreadTest, AStopWhileAScriptSearchWaitsForTheMainThreadEnds)
{
    korr::testing::TempDir dir;
    for (int i = 0; i < 3; ++i)
        writeDefinition(dir / ("d" + std::to_string(i) + ".vdf"), {{"Fuel Map", 0x10, 1}});
    // Atomic because the worker counts while the main thread reads.
    std::atomic<int> loads{0};
    FindThread thread({korr::testing::pathText(dir.path())}, queryFor("", "true"),
                      [&loads](const String& path) {
                          ++loads;
                          return txcore::loadFoundDefinition(path);
                      });
    Collected got;
    collect(thread, got);
    thread.start();
    // The main thread never serves the search the worker posts: the stop
    // must not wait for it.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return loads.load() == 1; }));
    // Has to return although the worker's posted search is still unserved. The count staying at 1
    // shows that the walk did not go on to the second of the three files.
    thread.stop();
    EXPECT_EQ(loads.load(), 1);
    // Serves whatever was still queued at the stop; none of it may deliver records any more.
    korr::testing::pumpEvents();
    EXPECT_TRUE(got.records.empty());
}

// ---- The window ----

class FindDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "Main");
        parent->Show();
        dialog = new FindDialog(parent);
        dialog->Show();
    }
    void TearDown() override
    {
        // Destroying the frame takes the dialog, its child, along. wxWidgets defers the deletion
        // of top-level windows, so events are pumped to let it happen before the next test.
        parent->Destroy();
        korr::testing::pumpEvents();
    }
    String messagesText() const
    {
        // There is no messages window until a search has something to say, and a missing one reads
        // as empty text.
        return dialog->messages() ? dialog->messages()->text() : String();
    }

    // A member rather than a local of SetUp, so that it lasts until after TearDown has removed the
    // windows.
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* parent = nullptr;
    FindDialog* dialog = nullptr;
};

TEST_F(FindDialogTest, TheOwnDefinitionIsSearchedAtOnce)
{
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    dialog->setCalibration(&calibration);
    EXPECT_EQ(dialog->GetTitle(), "Find");
    EXPECT_EQ(dialog->findButton()->GetLabel(), "Start &Find");

    dialog->nameEdit()->SetValue("rpm");
    // With no folders entered the search runs within this call, so the results are checked without
    // pumping events.
    dialog->onFind();
    EXPECT_EQ(dialog->model().rowCount(), 2);
    EXPECT_EQ(dialog->messages(), nullptr);
    EXPECT_EQ(dialog->gauge()->GetValue(), 1);

    // Nothing found: the message has no path.
    dialog->nameEdit()->SetValue("nothing like it");
    dialog->onFind();
    EXPECT_EQ(dialog->model().rowCount(), 0);
    ASSERT_NE(dialog->messages(), nullptr);
    EXPECT_EQ(dialog->messages()->GetTitle(), "Find Messages");
    EXPECT_EQ(messagesText(), String("No items found\n"));
    EXPECT_FALSE(dialog->isSearching());
}

TEST_F(FindDialogTest, AFolderSearchListsMatchesAndNamesTheFilesWithout)
{
    korr::testing::TempDir dir;
    const String a = writeDefinition(dir / "a.vdf", {{"Idle", 0x10, 1}});
    writeDefinition(dir / "b.vdf", {{"Fuel Map", 0x10, 1}, {"Fuel Trim", 0x20, 1}});
    const String c = writeDefinition(dir / "c.vdf", {{"Spark", 0x10, 1}});
    dialog->foldersEdit()->textEdit()->SetValue(korr::testing::pathText(dir.path()));
    dialog->nameEdit()->SetValue("fuel");
    // With a folder entered the call only starts the worker. The button then cancels, and the
    // results come in while events are pumped.
    dialog->onFind();
    EXPECT_TRUE(dialog->isSearching());
    EXPECT_EQ(dialog->findButton()->GetLabel(), "Cancel &Find");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !dialog->isSearching(); }));

    EXPECT_EQ(dialog->findButton()->GetLabel(), "Start &Find");
    EXPECT_EQ(dialog->gauge()->GetValue(), 1);
    // Only b.vdf gets a row, with its two matches below it. Files without a match go to the
    // messages instead, in the order of the walk.
    ASSERT_EQ(dialog->model().rowCount(), 1);
    const korr::ModelIndex file = dialog->model().index(0, 0);
    EXPECT_EQ(dialog->model().rowCount(file), 2);
    EXPECT_EQ(messagesText(),
              String("No items found: ") + a + String("\nNo items found: ") + c + String("\n"));

    // A new search starts with an empty tree and no messages.
    dialog->nameEdit()->SetValue("idle");
    dialog->onFind();
    // Checked before events are pumped, so it is onFind itself that clears the tree and the
    // messages, not the arrival of new results.
    EXPECT_EQ(dialog->model().rowCount(), 0);
    EXPECT_EQ(dialog->messages(), nullptr);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !dialog->isSearching(); }));
    EXPECT_EQ(dialog->model().rowCount(), 1);
}

TEST_F(FindDialogTest, CancelKeepsWhatWasDelivered)
{
    korr::testing::TempDir dir;
    for (int i = 0; i < 4; ++i)
        writeDefinition(dir / ("d" + std::to_string(i) + ".vdf"), {{"Fuel Map", 0x10, 1}});
    std::atomic<int> loads{0};
    std::atomic<bool> release{false};
    // Runs on the worker. The first load passes at once and the second spins until released, which
    // holds the search at a known point: one file delivered, one being loaded, two not begun.
    dialog->setLoader([&](const String& path) {
        // The second file waits until the first is shown.
        if (++loads == 2)
            while (!release.load())
                std::this_thread::yield();
        return txcore::loadFoundDefinition(path);
    });
    dialog->foldersEdit()->textEdit()->SetValue(korr::testing::pathText(dir.path()));
    dialog->nameEdit()->SetValue("fuel");
    dialog->onFind();
    // The first file's row is shown and the worker waits inside the second.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return dialog->model().rowCount() == 1 && loads.load() == 2; }));
    // Has to come before the cancel: if the cancel waits for the worker while the loader is still
    // spinning, neither would ever go on.
    release = true;
    dialog->onFind(); // "Cancel &Find"
    EXPECT_FALSE(dialog->isSearching());
    EXPECT_EQ(dialog->findButton()->GetLabel(), "Start &Find");
    korr::testing::pumpEvents();
    EXPECT_EQ(dialog->model().rowCount(), 1) << "the rows stay, nothing more arrives";
    // The third and fourth files are never loaded.
    EXPECT_EQ(loads.load(), 2);
}

TEST_F(FindDialogTest, EnterInTheNameFieldFinds)
{
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    dialog->setCalibration(&calibration);
    dialog->nameEdit()->SetValue("idle");
    // Emits the field's signal directly instead of sending a key press, so this covers the
    // connection from the signal to the search.
    dialog->nameEdit()->returnPressed.emit(String("idle"));
    EXPECT_EQ(dialog->model().rowCount(), 1);
}

// The window and its messages as a reviewer looks at them: light and dark,
// at 100 % and 150 %.
TEST(FindDialogScreenshots, LightAndDarkAtTwoScales)
{
    // Saving as PNG needs this handler. It is added only when missing, as other code in the same
    // program may have added it already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // This test does not use the fixture, so it needs a graphics scope of its own, one that
    // outlives the windows of every pass.
    korr::gui::wx::ProgramGraphicsScope graphics;
    vellora::registerObjectKindNames();
    // Lets the window settle before drawing it. A picture that cannot be saved is reported by name
    // and the remaining ones are still made.
    const auto save = [](wxWindow* window, const std::string& name) {
        korr::testing::settle();
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap);
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG))
            << name;
    };
    const auto vdf = makeDefinition();
    vellora::NullCalibration calibration(vdf);
    for (const int theme : {0, 1})
        for (const int percent : {100, 150}) {
            // Theme and scale are set before the windows are created and last to the end of the
            // pass, so each combination gets new windows.
            korr::testing::ThemeScope look(theme);
            korr::testing::DisplayScale displayScale(percent);
            // Gives names such as "find_dialog_dark_150.png", so the passes don't overwrite each
            // other's pictures.
            const std::string suffix = std::string(theme ? "_dark_" : "_light_") +
                                       std::to_string(percent) + ".png";
            auto* parent = new wxFrame(nullptr, wxID_ANY, "Main");
            auto* dialog = new FindDialog(parent);
            dialog->setCalibration(&calibration);
            dialog->Show();
            dialog->nameEdit()->SetValue("rpm");
            dialog->onFind();
            save(dialog, "find_dialog" + suffix);
            // The second search finds nothing, which is what brings up the messages window for the
            // second picture.
            dialog->nameEdit()->SetValue("nothing like it");
            dialog->onFind();
            ASSERT_NE(dialog->messages(), nullptr);
            save(dialog->messages(), "find_messages" + suffix);
            parent->Destroy();
            // Lets the deferred deletion finish while this pass's theme and scale are still in
            // force.
            korr::testing::pumpEvents();
        }
}

} // namespace
