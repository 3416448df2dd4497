// The file list model over a temporary folder: its columns and sort values,
// the newest listing winning, the folder watch, renaming through the shell's
// file operation, paths to rows, and the icons per extension.
#include "gui/windows/FileListModel.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/shell/FileListThread.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/time/DateTime.h"
#include "gui/graphics/IconSourceIco.h"
#include "gui/graphics/testsupport/IcoFileBuilder.h"
#include "gui/windows/FileListModelIcons.h"
#include "platform/registry/Registry.h"
#include "platform/shell/MimeTypes.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <wx/artprov.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::pathText;
using korr::testing::pumpUntil;
namespace fs = std::filesystem;

namespace {

// Each test gets a model of its own and a folder with five entries, two folders and three files,
// which is the 5 that most tests wait for. Icon files, registry data and extra folders are put
// beside `root` under `dir`, so making them does not alter the listed rows.
class FileListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests decide what the icon theme has.
        model->setIconTheme(nullptr);
        fs::create_directories(root / "Zed");
        fs::create_directories(root / "apple");
        // The sizes sit where rounding shows: 1023 bytes is one short of a kibibyte and reads "0
        // KB", while 5000 bytes is 4.88 kibibytes and reads "4 KB".
        korr::testing::writeFile(root / "A.txt", std::string(1023, 'x'));
        korr::testing::writeFile(root / "b.cal", "x");
        korr::testing::writeFile(root / "big.bin", std::string(5000, 'x'));
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(dir.path()), "user-home"},
                {"filesystem", "File System", "/", "drive-harddisk"},
            };
        });
        registry.emplace(pathText(dir / "registry").ToStdString());
    }
    // The model goes before the two scopes. Left to the destructors, members would go in reverse
    // order of declaration, so the scopes would end first while the model still existed.
    void TearDown() override
    {
        model.reset();
        registry.reset();
        locations.reset();
    }

    static ShellPath pathOf(const fs::path& p) { return ShellPath::fromPath(pathText(p)); }

    // Lists a folder and waits until the model shows `rows` rows.
    void show(const fs::path& folder, int rows)
    {
        // The row count is the only sign that the listing has arrived, so `rows` must differ from
        // what the model shows before the call; otherwise the wait can end on the old rows. A
        // failed assertion leaves just this helper, and the calling test runs on.
        model->setFolder(pathOf(folder));
        ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == rows; }));
    }

    // Gives -1 when no row has the name. Tests assert on that before using the row as an index, or
    // poll for it while a listing is on its way.
    int rowOf(const String& name) const
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->item(row)->name == name)
                return row;
        return -1;
    }

    // Sorted by plain string order, not by the model's, so tests that use it check which rows
    // exist and not where they are. Capitals come first here: "Zed" stands before "apple", though
    // the model lists them the other way round.
    std::vector<String> names() const
    {
        std::vector<String> out;
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->item(row)->name);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Must be declared before `root`, which is built from it, and before the model. It is
    // therefore also destroyed after them.
    korr::testing::TempDir dir;
    fs::path root = dir / "list";
    RCPtr<FileListModel> model{new FileListModel(nullptr)};

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
    std::optional<platform::RegistryFolderScope> registry;
};

// Sets up the two steps from an extension to its icon: the extension's key holds a class name, and
// that class's DefaultIcon key holds the icon file. For ".cal" that is ".cal" to
// "korr.calibration" to the path of cal.ico. Both values are written with a null name, as the
// key's own value.
void registerIcon(const std::wstring& extension, const std::wstring& className,
                  const std::wstring& iconValue)
{
    platform::RegKey key = 0;
    ASSERT_EQ(platform::regCreateKey(platform::HKEY_CLASSES_ROOT, extension,
                                     platform::KEY_ALL_ACCESS, key),
              0u);
    platform::regSetString(key, nullptr, className);
    platform::regCloseKey(key);
    ASSERT_EQ(platform::regCreateKey(platform::HKEY_LOCAL_MACHINE,
                                     L"SOFTWARE\\CLASSES\\" + className + L"\\DefaultIcon",
                                     platform::KEY_ALL_ACCESS, key),
              0u);
    platform::regSetString(key, nullptr, iconValue);
    platform::regCloseKey(key);
}

// An icon theme that has what a test gives it and records what it was asked.
class FakeIconTheme : public FileTypeIconTheme
{
public:
    // The question is recorded before the lookup, so misses show up in `asked` as well. That lets
    // a test prove that a failed lookup is not repeated.
    Icon fileTypeIcon(const String& extension) override
    {
        asked.push_back("type " + extension);
        return find(byExtension, extension);
    }
    Icon namedIcon(const String& name) override
    {
        asked.push_back("name " + name);
        return find(byName, name);
    }

    static Icon anIcon(unsigned char red)
    {
        wxImage image(16, 16);
        image.SetRGB(wxRect(0, 0, 16, 16), red, 0, 0);
        return Icon::fromBitmap(wxBitmap(image));
    }

    std::map<String, Icon> byExtension;
    std::map<String, Icon> byName;
    std::vector<String> asked;

private:
    // A miss gives an empty icon, which is how a theme tells the model that it has nothing and the
    // next source should be tried.
    static Icon find(const std::map<String, Icon>& icons, const String& key)
    {
        const auto found = icons.find(key);
        return found == icons.end() ? Icon() : found->second;
    }
};

} // namespace

TEST_F(FileListModelTest, ColumnsShowNameSizeTypeAndDates)
{
    // 42 is no known kind, yet it still takes up a column: the count is 7, and its title and text
    // are empty. Kind 5 has an empty title too but does show a value, the last access time. Column
    // 7 is one past the end and must also answer NoColumn.
    model->setColumns({0, 1, 2, 3, 4, 5, 42});
    EXPECT_EQ(model->columnCount(), 7);
    const std::vector<String> titles = {"Name",         "Size", "Type", "Date Modified",
                                        "Date Created", "",     ""};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(model->columnTitle(column), titles[column]) << column;
    EXPECT_EQ(model->columnKind(6), FileListModel::NoColumn);
    EXPECT_EQ(model->columnKind(7), FileListModel::NoColumn);

    show(root, 5);
    struct Case
    {
        const char* name;
        const char* size;
        const char* type;
    };
    for (const Case& c : {Case{"A.txt", "0 KB", "TXT File"}, Case{"big.bin", "4 KB", "BIN File"},
                          Case{"Zed", "", "Folder"}}) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->text(model->index(row, 0), DisplayRole), c.name);
        EXPECT_EQ(model->text(model->index(row, 0), SecondTextRole), pathText(root / c.name));
        EXPECT_EQ(model->text(model->index(row, 1), DisplayRole), c.size);
        EXPECT_EQ(model->text(model->index(row, 2), DisplayRole), c.type);
        // The expected times are read back from the disk, since the moment the fixture made the
        // files is not known in advance.
        FileInfo info;
        ASSERT_TRUE(getFileInfo(pathText(root / c.name), info));
        EXPECT_EQ(model->text(model->index(row, 3), DisplayRole), formatFileTime(info.lastWrite));
        EXPECT_EQ(model->text(model->index(row, 5), DisplayRole), formatFileTime(info.lastAccess));
        EXPECT_EQ(model->text(model->index(row, 6), DisplayRole), "");
        EXPECT_EQ(model->flags(model->index(row, 0)).bits(), 3u);
    }
}

TEST_F(FileListModelTest, SizesAreWholeKibibytesWithTheLocalesGrouping)
{
    // 1023 and 1024 are the two sides of the first step: the size is cut down to whole kibibytes,
    // not rounded to the nearest.
    EXPECT_EQ(fileListSizeText(0), "0 KB");
    EXPECT_EQ(fileListSizeText(1023), "0 KB");
    EXPECT_EQ(fileListSizeText(1024), "1 KB");
    // Shifting by ten bits multiplies by 1024, so this is exactly 1234567 KB with no remainder to
    // cut.
    const String big = fileListSizeText(1234567ull << 10);
    EXPECT_TRUE(big.StartsWith("1") && big.EndsWith("234" + String(L"567 KB")))
        << big.ToStdString();
}

TEST_F(FileListModelTest, SortValuesPutFoldersFirstWithoutRegardToCase)
{
    model->setColumns({0, 1, 3});
    show(root, 5);
    std::vector<int> rows(5);
    for (int i = 0; i < 5; ++i)
        rows[i] = i;
    // Sorts row numbers through the model's own compare on the name column. Both folders must come
    // before the files, and "apple" before "Zed", which an order by character code would reverse.
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        return model->compare(model->index(a, 0), model->index(b, 0)) < 0;
    });
    std::vector<String> sorted;
    for (int row : rows)
        sorted.push_back(model->item(row)->name);
    EXPECT_EQ(sorted, (std::vector<String>{"apple", "Zed", "A.txt", "b.cal", "big.bin"}));

    // Indexes take the position among the chosen columns, not the kind: position 1 is the size,
    // and position 2 is kind 3, the modification date. The sort value is the exact 5000 bytes
    // rather than the 4 KB shown, so files that display the same size can still be ordered.
    const Variant size = model->data(model->index(rowOf("big.bin"), 1), SortRole);
    ASSERT_TRUE(size.isUInt64());
    EXPECT_EQ(size.toUInt64(), 5000u);
    FileInfo info;
    ASSERT_TRUE(getFileInfo(pathText(root / "A.txt"), info));
    const Variant modified = model->data(model->index(rowOf("A.txt"), 2), SortRole);
    ASSERT_TRUE(modified.isUInt64());
    EXPECT_EQ(modified.toUInt64(), info.lastWrite);
}

TEST_F(FileListModelTest, OnlyTheNewestFolderIsShown)
{
    fs::create_directories(dir / "second");
    korr::testing::writeFile(dir / "second" / "only.txt", "x");
    // No events are pumped between the two calls, so the second folder is asked for before any
    // listing of the first can be shown. The folders have 5 rows and 1 row, which makes it plain
    // whose listing won.
    model->setFolder(pathOf(root));
    model->setFolder(pathOf(dir / "second"));
    ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(model->item(0)->name, "only.txt");
    // Whatever the first listing delivers later changes nothing.
    korr::testing::pumpEvents();
    EXPECT_EQ(names(), std::vector<String>{"only.txt"});
    EXPECT_TRUE(model->folder().equals(pathOf(dir / "second")));
}

TEST_F(FileListModelTest, AnOlderListingChangesNothingButResetsTheViews)
{
    show(root, 5);
    int aboutToReset = 0;
    int resets = 0;
    int changes = 0;
    model->aboutToReset.connect([&] { ++aboutToReset; });
    model->reset.connect([&] { ++resets; });
    // Counts only notices with an empty selection, the form in which the model says that
    // everything may have changed.
    model->changed.connect([&](const ModelSelection& s) { changes += s.isEmpty() ? 1 : 0; });
    // Plays the part of a listing thread answering the request before the current one. The rows
    // must stay, yet each of the three signals is still sent once.
    model->onListReady(model->pendingRequestId() - 1);
    EXPECT_EQ(aboutToReset, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(FileListModelTest, FilterAndListModeChooseTheRows)
{
    show(root, 5);
    // Patterns are separated by semicolons and ignore case, so "*.CAL" finds b.cal. Folders pass
    // whatever the filter says: two folders and two files make 4 rows, and only A.txt drops out.
    model->setFilter("*.CAL;*.bin");
    ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == 4; }));
    EXPECT_EQ(names(), (std::vector<String>{"Zed", "apple", "b.cal", "big.bin"}));
    // Mode 0 leaves out the folders, taking the 4 rows down to the 2 files while the filter stays
    // in force.
    model->setListMode(0);
    ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == 2; }));
    EXPECT_EQ(names(), (std::vector<String>{"b.cal", "big.bin"}));
}

TEST_F(FileListModelTest, AChangeInTheFolderListsItAgain)
{
    show(root, 5);
    // Nothing here asks for a refresh, so the sixth row can only come from the folder watch.
    korr::testing::writeFile(root / "new.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == 6; }));
    EXPECT_GE(rowOf("new.txt"), 0);
}

TEST_F(FileListModelTest, RenamingNeverReplacesAnEntry)
{
    show(root, 5);
    struct Case
    {
        const char* from;
        const wchar_t* to;
        bool renamed;
    };
    // The cases share one model and run in order, so the successful rename comes first and the
    // refusals must hold after it. Besides a name already taken, a name with a path separator, the
    // parent folder's name and an empty name are refused.
    const std::vector<Case> cases = {
        {"A.txt", L"renamed.txt", true},
        // An existing name is refused: both files stay as they were.
        {"b.cal", L"big.bin", false},
        {"b.cal", L"sub/x.cal", false},
        {"b.cal", L"..", false},
        {"b.cal", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Looked up afresh for each case, as a rename can lead to a new listing in which rows have
        // moved.
        const int row = rowOf(c.from);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->setData(model->index(row, 0), Variant(String(c.to)), ValueRole),
                  c.renamed);
    }
    EXPECT_TRUE(fs::exists(root / "renamed.txt"));
    EXPECT_FALSE(fs::exists(root / "A.txt"));
    // big.bin still having 5000 bytes shows that it was not overwritten by the one-byte b.cal.
    EXPECT_EQ(korr::testing::readFile(root / "big.bin").size(), 5000u);
    EXPECT_EQ(korr::testing::readFile(root / "b.cal"), "x");
    // The disk changes at once, but the model shows the new name only after it has listed the
    // folder again, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return rowOf("renamed.txt") >= 0; }));
}

TEST_F(FileListModelTest, PathsFindTheirRows)
{
    show(root, 5);
    const int row = rowOf("b.cal");
    EXPECT_EQ(model->indexOfPath(pathOf(root / "b.cal")), row);
    EXPECT_TRUE(model->pathAt(row).equals(pathOf(root / "b.cal")));
    EXPECT_EQ(model->filePathAt(row), pathText(root / "b.cal"));
    // Rows outside the list, here one past the end and -1, give an invalid path or an empty string
    // instead of failing.
    EXPECT_FALSE(model->pathAt(5).isValid());
    EXPECT_EQ(model->filePathAt(-1), "");
    EXPECT_EQ(model->indexOfPath(pathOf(dir.path())), -1);

    // Paths without a row are dropped and the rest keep the order they were given in: of three
    // paths the middle one is the folder above the list, so the selection holds Zed and then
    // b.cal.
    const ModelSelection selection = model->selectionFromPaths(
        {pathOf(root / "Zed"), pathOf(dir.path()), pathOf(root / "b.cal")});
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.at(0).row(), rowOf("Zed"));
    EXPECT_EQ(selection.at(1).row(), row);
}

TEST_F(FileListModelTest, ChangedColumnCountsAreAnnounced)
{
    std::vector<std::string> events;
    model->columnsRemoved.connect([&](const ModelIndex&, int a, int b) {
        events.push_back("removed " + std::to_string(a) + "-" + std::to_string(b));
    });
    model->columnsInserted.connect([&](const ModelIndex&, int a, int b) {
        events.push_back("inserted " + std::to_string(a) + "-" + std::to_string(b));
    });
    model->changed.connect([&](const ModelSelection&) { events.push_back("reset"); });
    // A new model has one column, so going to three announces the removal of 0-0 and the insertion
    // of 0-2 before the reset. The second call also has three columns, so only the reset is sent
    // although the kinds differ.
    model->setColumns({0, 1, 2});
    model->setColumns({3, 2, 1});
    EXPECT_EQ(events, (std::vector<std::string>{"removed 0-0", "inserted 0-2", "reset", "reset"}));
}

TEST_F(FileListModelTest, IconsComeFromTheRegistryAndAreCachedPerExtension)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 200, 10, 10);
    const auto ico = korr::testing::icoFile({korr::testing::icoPngEntry(image)});
    korr::testing::writeFile(dir / "cal.ico", std::string(ico.begin(), ico.end()));
    registerIcon(L".cal", L"korr.calibration", pathText(dir / "cal.ico").ToStdWstring());
    // A library with an icon index is no icon file.
    registerIcon(L".bin", L"korr.binary", L"/usr/lib/icons.so,3");

    const ui::Icon cal = model->iconForExtension(".cal");
    EXPECT_FALSE(cal.isEmpty());
    EXPECT_TRUE(model->iconForExtension(".bin").isEmpty());
    EXPECT_TRUE(model->iconForExtension("").isEmpty());
    EXPECT_TRUE(model->iconForExtension(".none").isEmpty());

    // Later changes of the registry are not seen: hits and failures stay.
    fs::remove(dir / "cal.ico");
    registerIcon(L".none", L"korr.calibration", pathText(dir / "cal.ico").ToStdWstring());
    // The icon file is gone by now, so getting the same source again means that the first answer
    // was kept.
    EXPECT_EQ(model->iconForExtension(".cal").source(), cal.source());
    // With the file back and ".none" registered, a new lookup would find an icon. The empty answer
    // can therefore only be the remembered failure.
    korr::testing::writeFile(dir / "cal.ico", std::string(ico.begin(), ico.end()));
    EXPECT_TRUE(model->iconForExtension(".none").isEmpty());

    show(root, 5);
    // Rows take their icon from the same per-extension cache, so the source is the identical one
    // and not merely a similar picture.
    EXPECT_EQ(model->icon(rowOf("b.cal")).source(), cal.source());
    // Without a registry icon the shell's icon is shown.
    EXPECT_FALSE(model->icon(rowOf("big.bin")).isEmpty());
    EXPECT_FALSE(model->icon(rowOf("Zed")).isEmpty());
    EXPECT_TRUE(model->icon(99).isEmpty());
    const Variant shown = model->data(model->index(rowOf("b.cal"), 0), ImageRole);
    EXPECT_TRUE(shown.isIcon());
}

TEST_F(FileListModelTest, IconsComeFromTheRegistryThenTheThemeThenTheToolkit)
{
    wxImage image(16, 16);
    const auto ico = korr::testing::icoFile({korr::testing::icoPngEntry(image)});
    korr::testing::writeFile(dir / "cal.ico", std::string(ico.begin(), ico.end()));
    registerIcon(L".cal", L"korr.calibration", pathText(dir / "cal.ico").ToStdWstring());

    auto theme = std::make_shared<FakeIconTheme>();
    const Icon themeCal = FakeIconTheme::anIcon(1);
    const Icon themeText = FakeIconTheme::anIcon(2);
    const Icon themeFolder = FakeIconTheme::anIcon(3);
    theme->byExtension = {{".cal", themeCal}, {".txt", themeText}};
    theme->byName = {{"folder", themeFolder}};
    model->setIconTheme(theme);

    // The registry's icon file wins over the theme, which is not asked.
    const ui::Icon cal = model->iconForExtension(".cal");
    // The type of the drawing source tells where the icon came from: only an icon read from an ICO
    // file has this one.
    EXPECT_NE(dynamic_cast<IconSourceIco*>(Icon(cal).drawingSource()), nullptr);
    EXPECT_EQ(model->iconForExtension(".txt").source(), themeText.source());
    EXPECT_TRUE(model->iconForExtension(".bin").isEmpty());
    // Hits and failures are asked for once.
    model->iconForExtension(".txt");
    model->iconForExtension(".bin");
    // ".cal" is missing because the registry answered it, and the repeated questions for ".txt"
    // and ".bin" left no second entry.
    EXPECT_EQ(theme->asked, (std::vector<String>{"type .txt", "type .bin"}));

    show(root, 5);
    EXPECT_EQ(model->icon(rowOf("A.txt")).source(), themeText.source());
    EXPECT_EQ(model->icon(rowOf("Zed")).source(), themeFolder.source());
    // Neither registry nor theme: the shell's file icon, which the theme
    // lacks, comes from the GUI library and draws.
    theme->asked.clear();
    const Icon bin(model->icon(rowOf("big.bin")));
    // Only the generic name is asked for. The failed type lookup for ".bin" was remembered from
    // above and is not made again.
    EXPECT_EQ(theme->asked, (std::vector<String>{"name text-x-generic"}));
    ASSERT_NE(bin.drawingSource(), nullptr);
    EXPECT_TRUE(bin.bitmap(100).IsOk());
    EXPECT_EQ(bin.source(), model->icon(rowOf("big.bin")).source()); // kept in the item

    // Without a theme folders and files still get the GUI library's images.
    RCPtr<FileListModel> bare{new FileListModel(nullptr)};
    bare->setIconTheme(nullptr);
    bare->setFolder(pathOf(root));
    ASSERT_TRUE(pumpUntil([&] { return bare->rowCount() == 5; }));
    for (const char* name : {"Zed", "A.txt"}) {
        int row = -1;
        for (int r = 0; r < bare->rowCount(); ++r)
            if (bare->item(r)->name == name)
                row = r;
        const Icon shown(bare->icon(row));
        ASSERT_NE(shown.drawingSource(), nullptr) << name;
        EXPECT_TRUE(shown.bitmap(100).IsOk()) << name;
    }
}

TEST_F(FileListModelTest, DrawnIconsAreReleasedOnTheMainThreadWhenTheListGoes)
{
    // Lists are freed by workers; the icons they hold may be drawn by the GUI
    // library and go on the main thread. Each named icon here is new and held
    // by its item alone.
    struct Freed
    {
        // `on` is an ordinary field. The destructor writes it before the release store to `done`,
        // and the test reads it only after an acquire load has seen true, so the two threads never
        // touch it at the same time.
        std::atomic<bool> done{false};
        std::thread::id on;
    };
    struct Source : IconSource
    {
        explicit Source(Freed& f) : freed(f) {}
        ~Source() override
        {
            freed.on = std::this_thread::get_id();
            freed.done.store(true, std::memory_order_release);
        }
        wxBitmap bitmap(int) override { return wxBitmap(); }
        // Equal only to itself, so no two of these sources can be taken for the same icon.
        bool equals(const IconSource& other) const override { return &other == this; }
        Freed& freed;
    };
    class Theme : public FileTypeIconTheme
    {
    public:
        explicit Theme(Freed& f) : freed_(f) {}
        Icon fileTypeIcon(const String&) override { return Icon(); }
        // Makes a new source on each call and keeps no reference, so the list item that stores the
        // icon decides when the source is destroyed.
        Icon namedIcon(const String&) override { return Icon(std::make_shared<Source>(freed_)); }

    private:
        Freed& freed_;
    };

    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the model destroyed" : "the list replaced");
        Freed freed;
        model = RCPtr<FileListModel>(new FileListModel(nullptr));
        model->setIconTheme(std::make_shared<Theme>(freed));
        show(root, 5);
        // Asking for the icon makes the item create and keep it. The returned copy ends with this
        // statement, so from here the item is the last holder.
        ASSERT_FALSE(model->icon(rowOf("Zed")).isEmpty());
        if (destroy)
            model.reset();
        else
            model->refresh();
        ASSERT_TRUE(pumpUntil([&] { return freed.done.load(std::memory_order_acquire); }));
        EXPECT_EQ(freed.on, std::this_thread::get_id());
    }
}

// Uses no fixture, because it reads what the machine has installed. Without a MIME database or a
// suitable icon theme it is skipped, not failed.
TEST(DesktopFileTypeIconTheme, DrawsATypesIconFromTheInstalledTheme)
{
    if (platform::mimeTypeOfFileName("notes.txt").empty())
        GTEST_SKIP() << "no shared MIME database installed";
    // Either image will do, the one for the exact type or the generic one for text. The expected
    // name below is "text-plain" in both cases.
    if (!wxArtProvider::GetBitmap("text-plain", wxART_LIST, wxSize(16, 16)).IsOk() &&
        !wxArtProvider::GetBitmap("text-x-generic", wxART_LIST, wxSize(16, 16)).IsOk())
        GTEST_SKIP() << "no icon theme with file-type icons installed";
    const std::shared_ptr<FileTypeIconTheme> theme = desktopFileTypeIconTheme();
    const Icon text = theme->fileTypeIcon(".txt");
    ASSERT_NE(text.drawingSource(), nullptr);
    EXPECT_EQ(text.name(), "text-plain");
    const wxBitmap drawn = text.bitmap(200);
    ASSERT_TRUE(drawn.IsOk());
    EXPECT_LE(drawn.GetWidth(), 32);
    // An extension the database does not know has no theme icon.
    EXPECT_TRUE(theme->fileTypeIcon(".korr-no-such-type").isEmpty());
    EXPECT_TRUE(theme->fileTypeIcon("").isEmpty());
}

TEST_F(FileListModelTest, TheSortPolicyOrdersAsTheSortValuesDo)
{
    // Adds a second file of each of two types and a second one-byte file, so that the type and
    // size columns have ties and the handling of equal values is tested.
    korr::testing::writeFile(root / "c.cal", std::string(3000, 'x'));
    korr::testing::writeFile(root / "D.bin", std::string(1, 'x'));
    show(root, 7);
    // The generic order: the sort values compared, stable.
    auto byValues = [&](std::vector<int> rows, int column, ModelSortMode mode) {
        // Descending swaps the test and does not reverse the ascending result. Rows that compare
        // equal thus keep their incoming order in both modes: if 6 and 3 tie, they stay 6, then 3.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c = model->compare(model->index(a, column), model->index(b, column));
            return mode == ModelSortMode::Ascending ? c < 0 : c > 0;
        });
        return rows;
    };
    model->setColumns({0, 1, 2, 3, 4, 5});
    // Starting from the reverse of the listed order makes a sort that does nothing fail on the
    // name column, and makes ties show whether the sort is stable.
    const std::vector<int> reversed = {6, 5, 4, 3, 2, 1, 0};
    for (int column = 0; column < 6; ++column)
        for (ModelSortMode mode : {ModelSortMode::Ascending, ModelSortMode::Descending}) {
            SCOPED_TRACE(::testing::Message()
                         << "column " << column << " mode " << static_cast<int>(mode));
            std::vector<int> rows = reversed;
            model->sort(model.get(), rows, column, mode);
            EXPECT_EQ(rows, byValues(reversed, column, mode));
        }
    // The listing hands the rows over in name order, so the listed order is
    // the sorted one.
    const std::vector<int> listed = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(byValues(listed, 0, ModelSortMode::Ascending), listed);
    std::vector<int> rows = listed;
    model->sort(model.get(), rows, 0, ModelSortMode::Ascending);
    EXPECT_EQ(rows, listed);
    // No order for rows the list lacks, nor without a direction.
    rows = {3, 99, 1};
    model->sort(model.get(), rows, 0, ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{3, 99, 1}));
    rows = reversed;
    model->sort(model.get(), rows, 0, ModelSortMode::None);
    EXPECT_EQ(rows, reversed);
}

// A filter change chooses from the listing the model holds, without reading
// the folder again, and gives the rows a fresh read with that filter gives,
// in the same order; a refresh reads the folder again.
TEST_F(FileListModelTest, AFilterChangeGivesTheRowsOfAFreshReadWithoutReadingAgain)
{
    const fs::path folder = dir / "random";
    fs::create_directories(folder);
    // The seed is fixed, so the generator yields the same sequence on each run and a failure can
    // be repeated.
    std::mt19937 random(20240131);
    // The stems mix upper and lower case, a dot, a space, a question mark that is also a wildcard,
    // and bytes that are not valid UTF-8. The endings include none at all and several dots in a
    // row.
    const char* stems[] = {"base", "Race", "a", "ECU1", "x.y", "\xff\xfe", "sp ace", "b?"};
    const char* endings[] = {".cal", ".CAL", ".ECU1.v2.cal", ".bin", "", ".cal.bak", ".qpr"};
    int entries = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::string(stems[random() % std::size(stems)]) +
                                 std::to_string(random() % 1000) +
                                 endings[random() % std::size(endings)];
        // A name can be drawn twice. Skipping it keeps `entries` equal to what is really in the
        // folder, which `show` below waits for.
        if (fs::exists(folder / name))
            continue;
        if (random() % 8 == 0)
            fs::create_directories(folder / name);
        else
            korr::testing::writeFile(folder / name, "x");
        ++entries;
    }
    // Nothing made above counts as a change once the folder is watched: a
    // change notice would read the folder again.
    korr::testing::letTheFileClockPass(dir / "marker");
    show(folder, entries);
    // Left unsorted, unlike `names`, because the order of the rows is part of what is compared.
    const auto paths = [](const FileListModel& m) {
        std::vector<String> out;
        for (int row = 0; row < m.rowCount(); ++row)
            out.push_back(m.item(row)->path);
        return out;
    };
    // An unchanged request number is the proof that a filter change started no new listing.
    const int requests = model->pendingRequestId();
    // "*.cal" comes again at the end, after "nothing" has removed all the files: the model must
    // bring them back from the listing it holds, not from the rows last shown.
    for (const char* filter :
         {"*.cal", "*.CAL;*.bin", "a*", "*.?al", "*ECU1.*.cal", "nothing", "*", "", "*.cal"}) {
        SCOPED_TRACE(filter);
        model->setFilter(String::fromUtf8(filter));
        EXPECT_EQ(model->pendingRequestId(), requests);
        RCPtr<FileListModel> fresh{new FileListModel(nullptr)};
        fresh->setIconTheme(nullptr);
        fresh->setFilter(String::fromUtf8(filter));
        fresh->setFolder(pathOf(folder));
        // The result is not checked here, as the comparison of paths below fails anyway if the
        // rows differ. The extra pumping lets late events arrive before that comparison.
        pumpUntil([&] { return fresh->rowCount() == model->rowCount(); });
        korr::testing::pumpEvents();
        EXPECT_EQ(paths(*fresh), paths(*model));
    }
    // A file made since is there after a refresh, which reads again.
    korr::testing::writeFile(folder / "zz-new.cal", "x");
    // The filter is still "*.cal", which the new file passes, so one more row is expected. The
    // count is taken before any events are pumped, so that the new file is not already in it.
    const int before = model->rowCount();
    model->refresh();
    EXPECT_NE(model->pendingRequestId(), requests);
    EXPECT_TRUE(pumpUntil([&] { return model->rowCount() == before + 1; }));
}
