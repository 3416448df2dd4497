/*
 * Exercises the settings store and its recent-file lists against real files in temporary folders.
 * Changes are made on a store, the main thread's queue is pumped so that the queued save runs, and
 * a second store or the raw bytes then show what reached the disk. Other tests feed in damaged
 * files, take the target folder away, or let a store go with changes pending. The list tests count
 * the changed signal to tell a read of the file from a list merely handed back.
 */
#include "core/runtime/settings/Settings.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/Icon.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;

namespace {

// A store whose automatic saves are counted.
struct CountedStore
{
    // The path is set without loading, so the store starts empty whatever the file holds. The slot
    // captures this, so the object must stay where it was built.
    explicit CountedStore(const String& path)
    {
        store.setFilePath(path);
        store.saved.connect([this] { ++saves; });
    }
    Settings store;
    int saves = 0;
};

// Counts the settings-changed broadcasts while it lives.
struct BroadcastCounter
{
    // Declared before the guard, so the count is ready before the hook can call in and outlives
    // it.
    int count = 0;
    SettingsChangedBroadcastHook::Scope broadcast{[this] { ++count; }};
};

// Every store of these tests that falls back to the default file finds it in
// a temporary folder, never in the user's own settings.
class SettingsTest : public ::testing::Test
{
protected:
    // Must stay above defaultPath: the path is built from this folder, and members go in reverse
    // order, so the hook is lifted before the folder is removed.
    korr::testing::TempDir home;
    const Settings::DefaultPathScope defaultPath{pathText(home / "user_settings.xml")};
};

} // namespace

TEST_F(SettingsTest, ChangesAndWhatTheyReturn)
{
    korr::testing::TempDir dir;
    CountedStore s(pathText(dir / "s.xml"));
    Settings& store = s.store;

    // An absent key set to Empty gets an Empty entry, which already equals the
    // value: false, no change recorded, the store stays clean.
    EXPECT_FALSE(store.setValue(L"e", Variant()));
    ASSERT_EQ(store.values().count(L"e"), 1u);
    // The entry is Empty but present, so the default of 7 is not used.
    EXPECT_TRUE(store.value(L"e", Variant(7)).isEmpty());
    EXPECT_TRUE(store.changes().empty());
    EXPECT_FALSE(store.isDirty());

    EXPECT_TRUE(store.setValue(L"a/b", 1));
    EXPECT_FALSE(store.setValue(L"a/b", 1)); // equal: nothing changes
    EXPECT_TRUE(store.setValue(L"a/b", 2));
    EXPECT_EQ(store.value(L"a/b").toInt(), 2);
    EXPECT_EQ(store.value(L"absent", Variant(7)).toInt(), 7);
    EXPECT_EQ(store.values().count(L"absent"), 0u); // reading never inserts

    EXPECT_TRUE(store.setValue(L"a/b", Variant(Variant::null))); // Null removes
    // The key is already gone, so removing it again reports no change.
    EXPECT_FALSE(store.setValue(L"a/b", Variant(Variant::null)));
    // The change log still holds the removed key, as Null, although the map has no entry for it.
    EXPECT_TRUE(store.changes().at(L"a/b").isNull());
    EXPECT_EQ(store.values().count(L"a/b"), 0u);
}

TEST_F(SettingsTest, OneSavePerBurstOfChanges)
{
    korr::testing::TempDir dir;
    BroadcastCounter broadcasts;
    CountedStore s(pathText(dir / "s.xml"));

    // Equal values and absent removals do not dirty the store.
    s.store.remove(L"absent");
    EXPECT_FALSE(s.store.isDirty());
    korr::testing::pumpEvents();
    EXPECT_EQ(s.saves, 0);

    for (int i = 0; i < 10; ++i)
        s.store.setValue(String(L"k") << i, i);
    // The changes only mark the store and queue the save; nothing is written until the queue is
    // pumped.
    EXPECT_TRUE(s.store.isDirty());
    korr::testing::pumpEvents();
    // Ten changes share the save queued by the first of them, and the windows are told once too.
    EXPECT_EQ(s.saves, 1);
    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_FALSE(s.store.isDirty());

    s.store.setValue(L"k0", 0); // equal
    korr::testing::pumpEvents();
    EXPECT_EQ(s.saves, 1);

    s.store.setValue(L"k0", L"changed");
    korr::testing::pumpEvents();
    // The first save ended its burst, so this change has to queue a new one.
    EXPECT_EQ(s.saves, 2);

    Settings back(pathText(dir / "s.xml"));
    // The ten keys k0 to k9 remain; changing k0 from a number to text replaced its value and added
    // no entry.
    EXPECT_EQ(back.values().size(), 10u);
    EXPECT_EQ(back.value(L"k0").toString(), L"changed");
    EXPECT_EQ(back.value(L"k9").toInt(), 9);
}

TEST_F(SettingsTest, TheFileHoldsOneJsonObject)
{
    korr::testing::TempDir dir;
    Settings store;
    // Set as b then a, but written as a then b, because the map is ordered by key.
    store.setValue(L"b", true);
    store.setValue(L"a", L"x");
    store.saveTo(pathText(dir / "s.xml"));
    // The comparison is byte for byte, with the UTF-8 byte order mark and the tabs, so a change in
    // the writer's layout shows up here.
    EXPECT_EQ(readFile(dir / "s.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
              "<settings>\t<kvp><![CDATA[{\"a\":\"x\",\"b\":true}]]>\t</kvp></settings>");
}

TEST_F(SettingsTest, AwkwardKeysAndValuesSurviveAndTheRestIsKept)
{
    korr::testing::TempDir dir;
    const String path = pathText(dir / "s.xml");
    // Each key strains one layer: quotes, backslash and newline need JSON escapes, the accent and
    // the emoji need UTF-8, and "]]>" would end the character data early if written as it is.
    const String keys[] = {L"say \"hi\"", L"back\\slash", L"line\nbreak", L"caf\u00e9/\U0001F600",
                           L"end ]]> of cdata"};
    {
        Settings store;
        for (const String& key : keys)
            store.setValue(key, key + L" value ]]> <b>&amp;</b>");
        // No JSON form: left out, and only it.
        store.setValue(L"icon", Variant(ui::Icon()));
        store.saveTo(path);
    }
    Settings back(path);
    // The icon was in the store but is not counted here, which shows that one value without a JSON
    // form does not spoil the rest.
    EXPECT_EQ(back.values().size(), std::size(keys));
    for (const String& key : keys)
        EXPECT_EQ(back.value(key).toString().toUtf8(), (key + L" value ]]> <b>&amp;</b>").toUtf8());
    // No copy beside the file means that the text parsed as both XML and JSON.
    EXPECT_FALSE(std::filesystem::exists(dir / "s.xml.unreadable"));
}

TEST_F(SettingsTest, UnreadableFilesAreKeptBeforeAnythingOverwritesThem)
{
    // A fault inside the JSON text is tolerated and empties the store, while broken XML raises and
    // leaves the values alone. In both cases the original bytes must be kept.
    struct Case
    {
        const char* name;
        std::string content;
        bool throws;
    };
    const Case cases[] = {
        {"empty kvp", "<settings><kvp></kvp></settings>", false},
        {"not an object", "<settings><kvp><![CDATA[[1,2]]]></kvp></settings>", false},
        // What a writer that did not escape keys left behind.
        {"broken json", "<settings><kvp><![CDATA[{\"say \"hi\"\":1,\"x\":}]]></kvp></settings>",
         false},
        {"broken xml", "<settings><kvp>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::TempDir dir;
        const auto file = dir / "s.xml";
        // Binary mode keeps the bytes as given, since the copy is compared with them exactly.
        std::ofstream(file, std::ios::binary) << c.content;
        Settings store;
        store.setValue(L"kept", 1);
        if (c.throws) {
            EXPECT_THROW(store.loadFrom(pathText(file)), ArchiveCorruptedException);
            EXPECT_EQ(store.value(L"kept").toInt(), 1); // the values stay
        } else {
            store.loadFrom(pathText(file));
            EXPECT_TRUE(store.values().empty());
        }
        EXPECT_EQ(readFile(dir / "s.xml.unreadable"), c.content);
        store.saveTo(pathText(file));
        // The save has replaced s.xml by now, so the copy is the one place where the old content
        // is left.
        EXPECT_EQ(readFile(dir / "s.xml.unreadable"), c.content);
    }
    // A file without the settings element leaves the values alone.
    korr::testing::TempDir dir;
    std::ofstream(dir / "other.xml") << "<other/>";
    Settings store;
    store.setValue(L"kept", 1);
    store.loadFrom(pathText(dir / "other.xml"));
    EXPECT_EQ(store.value(L"kept").toInt(), 1);
}

TEST_F(SettingsTest, StaysDirtyUntilASaveSucceedsAndSavesPendingChangesAtTheEnd)
{
    korr::testing::TempDir dir;
    const auto sub = dir / "sub";
    std::filesystem::create_directory(sub);
    {
        CountedStore s(pathText(sub / "s.xml"));
        // This removes an empty folder only, which holds here because nothing has been saved into
        // it yet. The save then has nowhere to put its file.
        std::filesystem::remove(sub);
        s.store.setValue(L"a", 1);
        // The save runs inside the pump, so its failure comes out here and not from setValue().
        EXPECT_ANY_THROW(korr::testing::pumpEvents());
        EXPECT_TRUE(s.store.isDirty());
        EXPECT_EQ(s.saves, 0);

        // The folder is back: the next change queues another save.
        std::filesystem::create_directory(sub);
        // The failed save is not repeated by itself. This change queues another, which works only
        // if the failure did not leave the store believing that a save was still queued.
        s.store.setValue(L"b", 2);
        korr::testing::pumpEvents();
        EXPECT_EQ(s.saves, 1);
        EXPECT_FALSE(s.store.isDirty());

        // A change whose save has not run yet when the store goes.
        s.store.setValue(L"c", 3);
    }
    Settings back(pathText(sub / "s.xml"));
    // All three keys are there: a from the failed save, b from the one after it, and c from the
    // write made as the store was destroyed.
    EXPECT_EQ(back.values().size(), 3u);
    EXPECT_EQ(back.value(L"c").toInt(), 3);
}

TEST_F(SettingsTest, AStoreLoadedBeforeItsFileExistsSavesPendingChangesAtTheEnd)
{
    korr::testing::TempDir dir;
    const String path = pathText(dir / "first-run.xml");
    {
        // Replaces the fixture's default path for this block, so load() looks for a file that does
        // not exist yet.
        const Settings::DefaultPathScope firstRun(path);
        Settings store;
        // Nothing is read, but the store takes the path as its own. Without that it would have no
        // file to write the pending change to when it is destroyed.
        store.load();
        store.setValue(L"a", 1);
    }
    Settings back(path);
    EXPECT_EQ(back.value(L"a").toInt(), 1);
}

TEST_F(SettingsTest, BaseStoreHasNoLastFolders)
{
    Settings store;
    // Caught by hand because the message is checked as well as the type; FAIL() covers a call that
    // returns normally.
    try {
        store.getLastFolder(L"x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), L"Settings::getLastFolder not implemented");
    }
    EXPECT_THROW(store.setLastFolder(L"x", L"y"), Exception);
}

TEST_F(SettingsTest, UserSettingsComeFromTheInstalledAccessor)
{
    // The fixture replaces the default path but installs no accessor, so this must raise.
    EXPECT_THROW(userSettings(), InternalException);
    Settings store;
    const UserSettingsAccessorHook::Scope accessor([&] { return &store; });
    EXPECT_EQ(&userSettings(), &store);
}

TEST_F(SettingsTest, RecentFilesMostRecentFirstAtMostTen)
{
    korr::testing::TempDir dir;
    const String listPath = pathText(dir / "recent.xml");
    {
        Settings store;
        RecentFileList& list = store.recentFiles(L"cal", listPath);
        int changes = 0;
        list.changed.connect([&] { ++changes; });
        // Eleven paths go in, one more than the list holds, so /f0 falls off the end and /f1
        // becomes the last.
        for (int i = 0; i < 11; ++i)
            list.add(String(L"/f") << i);
        EXPECT_EQ(list.count(), 10);
        EXPECT_EQ(list.fileAt(0), L"/f10");
        EXPECT_EQ(list.fileAt(9), L"/f1"); // /f0 dropped
        // The path is already listed, so it moves to the front and the count stays at 10.
        list.add(L"/f5");
        EXPECT_EQ(list.count(), 10);
        EXPECT_EQ(list.fileAt(0), L"/f5");
        EXPECT_EQ(list.fileAt(1), L"/f10");
        EXPECT_EQ(list.fileAt(10), L"");
        EXPECT_EQ(list.fileAt(-1), L"");
        EXPECT_EQ(list.lastFile(), L"/f5");
        // Eleven new paths and one move give 12: a move emits changed just as an addition does.
        EXPECT_EQ(changes, 12);
        // The same name gives the same list object, so references already handed out stay good.
        EXPECT_EQ(&store.recentFiles(L"cal", listPath), &list);
    }
    Settings other;
    // A separate store with the same file sees what the first list saved on each add().
    RecentFileList& loaded = other.recentFiles(L"cal", listPath);
    EXPECT_EQ(loaded.count(), 10);
    EXPECT_EQ(loaded.fileAt(0), L"/f5");
    EXPECT_EQ(loaded.lastFile(), L"/f5");
    const std::string text = readFile(dir / "recent.xml");
    EXPECT_NE(text.find("<recent_files last_file=\"/f5\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<files length=\"10\">"), std::string::npos) << text;
}

TEST_F(SettingsTest, ARecentFilesListIsReadOnceAndAgainWhenAnotherProgramChangesIt)
{
    korr::testing::TempDir dir;
    const auto file = dir / "recent.xml";
    const String listPath = pathText(file);
    // The first path also serves as the last-opened file, so the braces must not be empty.
    const auto listText = [](std::initializer_list<const char*> files) {
        std::string text = "<recent_files last_file=\"" + std::string(*files.begin()) +
                           "\"><files length=\"" + std::to_string(files.size()) + "\">";
        for (const char* f : files)
            text += std::string("<item>") + f + "</item>";
        return text + "</files></recent_files>";
    };
    // Another program writes the file as this one does: a new file renamed
    // over the old one.
    const auto writeByAnotherProgram = [&](const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before the rename. The renamed file differs from the old one in identity, even if size
        // and time should match.
        std::ofstream(dir / "other.tmp") << text;
        std::filesystem::rename(dir / "other.tmp", file);
    };
    const auto files = [](const RecentFileList& list) {
        std::vector<String> out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(list.fileAt(i));
        return out;
    };

    writeByAnotherProgram(listText({"/a"}));
    Settings store;
    RecentFileList& list = store.recentFiles(L"cal", listPath);
    ASSERT_EQ(files(list), std::vector<String>{L"/a"});
    int reads = 0;
    // Connected after the first read, so that one is not counted.
    list.changed.connect([&] { ++reads; });

    // Asked for again, the list is not read again: what it holds in memory
    // stays.
    list.setLastFile(L"/unsaved");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&store.recentFiles(L"cal", listPath), &list);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(list.lastFile(), L"/unsaved");

    // A new file from another program is read.
    writeByAnotherProgram(listText({"/b", "/a"}));
    store.recentFiles(L"cal", listPath);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(files(list), (std::vector<String>{L"/b", L"/a"}));
    // Reading the new file replaces the whole list, and the unsaved last file goes with it.
    EXPECT_EQ(list.lastFile(), L"/b");

    // So is the same file written over in place with text of the same length.
    std::ofstream(file, std::ios::trunc) << listText({"/c", "/a"});
    // Moves the write time on by five seconds, so the stamp differs even where the clock is too
    // coarse to separate two quick writes; the size is unchanged and cannot tell them apart.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                               std::chrono::seconds(5));
    store.recentFiles(L"cal", listPath);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(files(list), (std::vector<String>{L"/c", L"/a"}));

    // The list's own save is not read back.
    list.add(L"/d");
    // Reset because add() emits changed itself; from here the count stands for reads alone.
    reads = 0;
    store.recentFiles(L"cal", listPath);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(files(list), (std::vector<String>{L"/d", L"/c", L"/a"}));

    // A removed file leaves the list as it was; a file made there later is read.
    std::filesystem::remove(file);
    store.recentFiles(L"cal", listPath);
    EXPECT_EQ(files(list), (std::vector<String>{L"/d", L"/c", L"/a"}));
    writeByAnotherProgram(listText({"/e"}));
    // The stamp kept from the list's own save does not match this file, so its single path
    // replaces the three held in memory.
    store.recentFiles(L"cal", listPath);
    EXPECT_EQ(files(list), std::vector<String>{L"/e"});
}

TEST_F(SettingsTest, ARecentFilesListThatCannotBeReadChangesNothing)
{
    // The first text breaks off inside a tag and is not XML. The second is well formed but its
    // length is no number, so it fails later, while the list is being read.
    const char* const files[] = {
        "<recent_files last_file=\"/a\"><files length=",
        "<recent_files last_file=\"/a\"><files length=\"x\"><item>/a</item></files>"
        "</recent_files>",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        korr::testing::TempDir dir;
        const String good = pathText(dir / "good.xml");
        const String bad = pathText(dir / "bad.xml");
        std::ofstream(dir / "bad.xml") << text;

        // Registering the list never fails: it starts empty.
        Settings store;
        RecentFileList* list = nullptr;
        ASSERT_NO_THROW(list = &store.recentFiles(L"cal", bad));
        EXPECT_EQ(list->count(), 0);

        // A list read again keeps what it had.
        RecentFileList& kept = store.recentFiles(L"other", good);
        // This saves good.xml, so the list holds a path before the failing load.
        kept.add(L"/kept");
        EXPECT_THROW(kept.load(bad), ArchiveException);
        // A load that filled the list as it went would show here as a lost or half-read list.
        EXPECT_EQ(kept.count(), 1);
        EXPECT_EQ(kept.fileAt(0), L"/kept");
        EXPECT_EQ(kept.lastFile(), L"/kept");
    }
}
