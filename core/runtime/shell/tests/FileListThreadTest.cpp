/*
 * Lists real folders through a FileListThread and checks which items come back, in what order and
 * with what data. The fixture builds a small folder, installs its own shell locations and starts
 * the thread. A test then sends a request, pumps until the finished signal brings the request's
 * id, and collects the items with takeResults, which hands a list over once and only for the
 * newest request. Further tests cover freeing a list on another thread and the mapping from modes
 * to flags, neither of which needs the fixture.
 */
#include "core/runtime/shell/FileListThread.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/shell/ShellPath.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>

using namespace korr;
using korr::testing::pathText;
using korr::testing::pumpUntil;
namespace fs = std::filesystem;

namespace {

// A folder of files and sub-folders under a namespace of its own.
class FileListThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Sub");
        fs::create_directories(root / "other");
        for (const char* name : {"a.cal", "B.CAL", "c.bin", "notes.txt"})
            korr::testing::writeFile(root / name, "x");
        // Installed before the thread starts, so that the worker's first look at the shell
        // locations already finds these two instead of the machine's own.
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(dir.path()), "user-home"},
                {"filesystem", "File System", "/", "drive-harddisk"},
            };
        });
        // finishedIds has no lock, so this slot has to run on the test's thread, while waitFor
        // pumps.
        thread.finished.connect([this](int id) { finishedIds.push_back(id); });
        thread.start();
    }
    void TearDown() override
    {
        // The worker is stopped before the locations are taken away, so it cannot be resolving a
        // path while they change. A test may already have stopped it, so stop() has to accept a
        // second call.
        thread.stop();
        locations.reset();
    }

    FileListRequest requestFor(const fs::path& folder, int mode, const String& filter = {})
    {
        FileListRequest request;
        // The folder travels as an absolute id list, not as text, and the request's holder keeps
        // that list.
        request.folder = ItemIdListHolder(ShellPath::fromPath(pathText(folder)).absoluteIdCopy());
        request.filter = filter;
        // Sets both folder flags from the one mode number; ModesMapToFlags below lists the pairs.
        FileListRequest::flagsOfMode(mode, request.includeFolders, request.foldersOnly);
        return request;
    }

    bool waitFor(int id)
    {
        return pumpUntil([&] {
            // Ids stay in the vector, so waiting for a request that has already finished succeeds
            // at once.
            return std::find(finishedIds.begin(), finishedIds.end(), id) != finishedIds.end();
        });
    }

    // Runs one request from start to end and returns the names as a set, so neither order nor
    // duplicates show here. It uses EXPECT because the ASSERT macros need a function that returns
    // void; after a failure it still returns what it has.
    std::set<String> list(int mode, const String& filter)
    {
        const int id = thread.request(requestFor(root, mode, filter));
        EXPECT_TRUE(waitFor(id));
        std::vector<std::unique_ptr<FileListItem>> items;
        EXPECT_TRUE(thread.takeResults(id, items));
        std::set<String> names;
        for (const auto& item : items)
            names.insert(item->name);
        return names;
    }

    korr::testing::TempDir dir;
    fs::path root = dir / "list";
    FileListThread thread;
    std::vector<int> finishedIds;

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
};

} // namespace

TEST_F(FileListThreadTest, ModesAndFiltersChooseTheItems)
{
    struct Case
    {
        int mode;
        const wchar_t* filter;
        std::set<String> expected;
    };
    // Mode 2 gives folders and files, 0 files only and 1 folders only. An empty filter keeps
    // everything, and a semicolon separates patterns: "*.cal;*.bin" keeps B.CAL and c.bin but
    // drops notes.txt.
    const std::vector<Case> cases = {
        {2, L"", {"Sub", "other", "a.cal", "B.CAL", "c.bin", "notes.txt"}},
        {0, L"", {"a.cal", "B.CAL", "c.bin", "notes.txt"}},
        {1, L"", {"Sub", "other"}},
        // Patterns ignore case; folders always stay.
        {2, L"*.cal;*.bin", {"Sub", "other", "a.cal", "B.CAL", "c.bin"}},
        {0, L"*.cal;*.bin", {"a.cal", "B.CAL", "c.bin"}},
        // A filter of no pattern keeps only the folders.
        {2, L";", {"Sub", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " filter " << String(c.filter));
        EXPECT_EQ(list(c.mode, c.filter), c.expected);
    }
}

TEST_F(FileListThreadTest, ItemsCarryPathsInformationAndSortNames)
{
    const int id = thread.request(requestFor(root, 2));
    ASSERT_TRUE(waitFor(id));
    std::vector<std::unique_ptr<FileListItem>> items;
    ASSERT_TRUE(thread.takeResults(id, items));
    ASSERT_EQ(items.size(), 6u);
    for (const auto& item : items) {
        SCOPED_TRACE(item->name);
        EXPECT_EQ(item->path, pathText(root / item->name.ToStdString()));
        ASSERT_TRUE(item->idList.holdsList());
        // The id list and the path must name the same file, so turning the list back into a path
        // has to give item->path.
        EXPECT_EQ(ShellPath(*item->idList.get()).fileSystemPath(), item->path);
        EXPECT_TRUE(item->fileInfoFilled);
        const bool folder = item->name == L"Sub" || item->name == L"other";
        EXPECT_EQ(item->isFolder(), folder);
        // The tab sorts before every printable character, which puts folders first in a plain text
        // comparison: "\tsub" comes before "a.cal".
        EXPECT_EQ(item->sortName, (folder ? String(L"\t") : String()) + item->name.lower());
        if (!folder) {
            EXPECT_EQ(item->fileInfo.size, 1u);
        }
    }
    // The list is handed over once.
    EXPECT_FALSE(thread.takeResults(id, items));
    // The refused call must leave the caller's vector as it was, with its six items.
    EXPECT_EQ(items.size(), 6u);
}

TEST_F(FileListThreadTest, TheListIsHandedOverInNameOrder)
{
    // Names that tie in their first nine characters, differ in length or in
    // case, and use characters beyond ASCII: folders first, then by the
    // lower-cased name, as the list's name sort shows them.
    const fs::path folder = dir / "order";
    fs::create_directories(folder / "zeta");
    fs::create_directories(folder / "Alpha");
    for (const char* name : {"abcdefghiz", "ABCDEFGHIA", "abcdefghi", "abc", "Zulu",
                             "\xc3\xa9t\xc3\xa9", "\xe6\x97\xa5", "a.cal", "abcdefghiab"})
        korr::testing::writeFile(folder / name, "x");
    const int id = thread.request(requestFor(folder, 2));
    ASSERT_TRUE(waitFor(id));
    std::vector<std::unique_ptr<FileListItem>> items;
    ASSERT_TRUE(thread.takeResults(id, items));
    std::vector<String> names;
    for (const auto& item : items)
        names.push_back(item->name);
    // "abcdefghi" is exactly nine characters long and comes before the longer names that begin
    // with it; then a, ab and z decide. "a.cal" precedes "abc" because a dot sorts before b. The
    // accented and the Chinese name follow "Zulu" since their code points lie above z.
    const std::vector<String> expected = {"Alpha",
                                          "zeta",
                                          "a.cal",
                                          "abc",
                                          "abcdefghi",
                                          "ABCDEFGHIA",
                                          "abcdefghiab",
                                          "abcdefghiz",
                                          "Zulu",
                                          String::FromUTF8("\xc3\xa9t\xc3\xa9"),
                                          String::FromUTF8("\xe6\x97\xa5")};
    EXPECT_EQ(names, expected);
}

TEST_F(FileListThreadTest, AListTakenOverAnotherReplacesIt)
{
    // The replaced items are freed by the worker, while it lists or idles,
    // and those still waiting when it stops go with the thread.
    std::vector<std::unique_ptr<FileListItem>> items;
    for (int mode : {2, 1, 0, 1}) {
        const int id = thread.request(requestFor(root, mode));
        ASSERT_TRUE(waitFor(id));
        // The vector still holds the previous list here. The counts 6, 2, 4 and 2 show that
        // takeResults replaces the contents instead of appending.
        ASSERT_TRUE(thread.takeResults(id, items));
        EXPECT_EQ(items.size(), mode == 2 ? 6u : mode == 1 ? 2u : 4u) << mode;
    }
    const int id = thread.request(requestFor(root, 2));
    ASSERT_TRUE(waitFor(id));
    ASSERT_TRUE(thread.takeResults(id, items));
    thread.stop();
    // Items already taken belong to the caller and outlive the worker.
    EXPECT_EQ(items.size(), 6u);
}

TEST(FileListThreadFree, AListLetGoIsFreedOnAnotherThread)
{
    // The items' destruction shows through an icon source they alone hold.
    struct Source : ui::IconSource
    {
        ~Source() override
        {
            *freedOn = std::this_thread::get_id();
            freed->store(true, std::memory_order_release);
        }
        std::thread::id* freedOn;
        std::atomic<bool>* freed;
    };
    std::thread::id freedOn;
    std::atomic<bool> freed{false};
    std::vector<std::unique_ptr<FileListItem>> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(std::make_unique<FileListItem>());
    auto source = std::make_shared<Source>();
    source->freedOn = &freedOn;
    source->freed = &freed;
    // The source is moved in, so the item's icon is its only owner and it dies with the item. A
    // copy left in this function would keep it alive and the wait below would time out.
    items[1]->icon = ui::Icon(std::move(source), "x");

    FileListThread::freeInBackground(std::move(items));
    // The destructor writes the thread id before its release store, so once this acquire load sees
    // true, freedOn can be read without a lock.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return freed.load(std::memory_order_acquire); }));
    EXPECT_NE(freedOn, std::this_thread::get_id());
}

TEST_F(FileListThreadTest, NamesThatAreNoUtf8KeepTheirBytes)
{
    // Here 0xE9 would open a three-byte UTF-8 sequence, but a plain t follows, so the name is
    // invalid in the middle as well as at its start. The "*.cal" filter must still match its
    // ending.
    const std::string bytes = "\xff\xfe-\xe9t\xe9.cal";
    fs::create_directories(dir / "raw");
    korr::testing::writeFile(dir / "raw" / bytes, "x");
    const int id = thread.request(requestFor(dir / "raw", 2, L"*.cal"));
    ASSERT_TRUE(waitFor(id));
    std::vector<std::unique_ptr<FileListItem>> items;
    ASSERT_TRUE(thread.takeResults(id, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(nativeBytesOfPath(items[0]->name), bytes);
    EXPECT_EQ(nativeBytesOfPath(fileName(items[0]->path)), bytes);
    // Converting the path back to native bytes has to lead to the real file, not just to equal
    // text.
    EXPECT_TRUE(fs::exists(nativeBytesOfPath(items[0]->path)));
}

TEST_F(FileListThreadTest, OnlyTheNewestRequestHandsOverItsList)
{
    fs::create_directories(dir / "second");
    korr::testing::writeFile(dir / "second" / "only.txt", "x");
    const int first = thread.request(requestFor(root, 2));
    const int second = thread.request(requestFor(dir / "second", 2));
    // Ids count up by one per request.
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(waitFor(second));
    std::vector<std::unique_ptr<FileListItem>> items;
    // Refused because a newer request exists, even if the first pass had already finished; the
    // vector stays empty.
    EXPECT_FALSE(thread.takeResults(first, items));
    EXPECT_TRUE(items.empty());
    ASSERT_TRUE(thread.takeResults(second, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->name, L"only.txt");
}

TEST(FileListRequestTest, ModesMapToFlags)
{
    struct Case
    {
        int mode;
        bool includeFolders;
        bool foldersOnly;
    };
    // An unknown mode such as -1 behaves like 2: folders and files.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false},
                          Case{-1, true, false}}) {
        SCOPED_TRACE(c.mode);
        bool include = false;
        bool only = false;
        FileListRequest::flagsOfMode(c.mode, include, only);
        EXPECT_EQ(include, c.includeFolders);
        EXPECT_EQ(only, c.foldersOnly);
    }
}

// A large folder is read by several threads: every item comes once, with its
// file information, sorted by name, folders first, the filter applied as in
// a small folder; a newer request still cuts the pass short.
TEST_F(FileListThreadTest, ALargeFolderListsEveryItemOnceInOrder)
{
    const fs::path large = dir / "large";
    fs::create_directories(large);
    std::set<std::string> cals;
    std::set<std::string> folders;
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so each number from 0 to 4999 comes up once, in
        // scrambled order: 0, 2919, 838 and so on. Files are thus not created in name order.
        const std::string stem = "item" + std::to_string(i * 7919 % 5000);
        if (i % 50 == 0) {
            // The name ends in ".d", so "*.cal" does not match it; these 100 folders appear only
            // because folders pass any filter.
            fs::create_directories(large / (stem + ".cal.d"));
            folders.insert(stem + ".cal.d");
        } else if (i % 3 == 0) {
            korr::testing::writeFile(large / (stem + ".bin"), "x");
        } else {
            // Two bytes here against one in the .bin files, so the size check below would notice
            // information taken from the wrong kind of file.
            korr::testing::writeFile(large / (stem + ".cal"), "xy");
            cals.insert(stem + ".cal");
        }
    }
    const int id = thread.request(requestFor(large, 2, L"*.cal"));
    ASSERT_TRUE(waitFor(id));
    std::vector<std::unique_ptr<FileListItem>> items;
    ASSERT_TRUE(thread.takeResults(id, items));
    // Together with the set comparisons below this rules out duplicates: a repeated item would
    // vanish in the sets but raise this count. Expected are 3267 files and 100 folders.
    ASSERT_EQ(items.size(), cals.size() + folders.size());
    std::set<std::string> seenFiles, seenFolders;
    for (const auto& item : items) {
        const std::string name = nativeBytesOfPath(item->name);
        ASSERT_TRUE(item->fileInfoFilled) << name;
        EXPECT_EQ(item->keptByEveryFilter, item->isFolder()) << name;
        EXPECT_EQ(nativeBytesOfPath(item->path), (large / name).string());
        if (item->isFolder())
            seenFolders.insert(name);
        else {
            EXPECT_EQ(item->fileInfo.size, 2u) << name;
            seenFiles.insert(name);
        }
    }
    EXPECT_EQ(seenFiles, cals);
    EXPECT_EQ(seenFolders, folders);
    // Uses the list's own comparison, so the parts read by different threads must have been merged
    // into one order.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return FileListItem::sortsBefore(*a, *b);
    }));

    // Two requests at once: only the newer one hands over its list.
    const int cut = thread.request(requestFor(large, 2));
    const int newer = thread.request(requestFor(root, 2));
    ASSERT_TRUE(waitFor(newer));
    // The refused call leaves the large list in items; the next one must replace it with the six
    // items of the small folder.
    EXPECT_FALSE(thread.takeResults(cut, items));
    ASSERT_TRUE(thread.takeResults(newer, items));
    EXPECT_EQ(items.size(), 6u);
}
