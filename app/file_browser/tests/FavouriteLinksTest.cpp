// Favourite links on the disk and the back/forward history of folders.
#include "app/file_browser/FavouriteLinks.h"

#include "core/runtime/shell/ShellPath.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace favouritelinkstest {

using korr::String;
namespace fs = std::filesystem;

korr::ShellPath folderPath(const fs::path& path)
{
    return korr::ShellPath::fromPath(korr::testing::pathText(path));
}

// Lists the texts in the order the links are held, so a caller that compares them after a load
// must sort them first.
std::vector<String> texts(const txcore::FavouriteLinks& links)
{
    std::vector<String> out;
    for (const txcore::ShellLink& link : links.items())
        out.push_back(link.text());
    return out;
}

TEST(FavouriteLinks, AMissingFolderIsCreatedAndAddedLinksLoadBack)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "maps");
    fs::create_directories(dir / "logs");
    // Two levels are missing here, so setFolder has to make the parent as well as the folder
    // itself.
    const fs::path folder = dir / "favourites" / "cal";
    txcore::FavouriteLinks links;
    EXPECT_TRUE(links.setFolder(korr::testing::pathText(folder)));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(links.count(), 0);

    EXPECT_TRUE(links.add(folderPath(dir / "maps"), String("Maps")));
    // The empty name is stored as given; the target's path takes its place when the link is
    // listed, as the reloaded texts show below.
    EXPECT_TRUE(links.add(folderPath(dir / "logs"), String()));
    ASSERT_EQ(links.count(), 2);
    const fs::path file(links.at(0).linkFile.toUtf8());
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_EQ(file.extension(), ".desktop");
    // A UUID in text form is 32 hexadecimal digits and 4 hyphens, 36 characters.
    EXPECT_EQ(file.stem().string().size(), 36u) << "named by a lower-case UUID";
    EXPECT_NE(links.at(0).linkFile, links.at(1).linkFile);

    // A stray file that is no link is no favourite.
    std::ofstream(folder / "junk.desktop") << "not a link";
    // A second object knows nothing but the folder on the disk, so whatever it lists was really
    // written by add().
    txcore::FavouriteLinks again;
    ASSERT_TRUE(again.setFolder(korr::testing::pathText(folder)));
    std::vector<String> shown = texts(again);
    // The files are named by UUIDs, so the order they load in says nothing about the order they
    // were added in. Sorted, the path comes first, as "/" stands before "M".
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<String>{korr::testing::pathText(dir / "logs"), String("Maps")}))
        << "an empty name lists the target's path";
    EXPECT_EQ(again.lastRowOf(folderPath(dir / "maps")) >= 0, true);
    // The temporary folder holds both targets but is itself no favourite: a row is found by its
    // own target, not by a parent of it.
    EXPECT_EQ(again.lastRowOf(folderPath(dir.path())), -1);
}

TEST(FavouriteLinks, SortingIgnoresCase)
{
    korr::testing::TempDir dir;
    txcore::FavouriteLinks links;
    ASSERT_TRUE(links.setFolder(korr::testing::pathText(dir / "fav")));
    for (const char* name : {"Beta", "alpha", "Gamma"})
        ASSERT_TRUE(links.add(folderPath(dir.path()), String(name)));
    // sort() reorders these row numbers and leaves the links where they are. Beta is 0, alpha 1
    // and Gamma 2, so ascending gives 1, 0, 2; a comparison that minded case would put both
    // capitals before "alpha" and give 0, 2, 1.
    std::vector<int> rows{0, 1, 2};
    links.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 2}));
    links.sort(nullptr, rows, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1}));
    // The last argument makes the search mind the case. Row 1 is still alpha's place in the order
    // of adding, since sorting moved only the row numbers.
    EXPECT_EQ(links.findText(String("ALPHA"), korr::DisplayRole, false).row(), 1);
    EXPECT_FALSE(links.findText(String("ALPHA"), korr::DisplayRole, true).isValid());
}

TEST(FavouriteLinks, UnwritableOrUndeletableLinksChangeNothing)
{
    korr::testing::TempDir dir;
    const fs::path folder = dir / "fav";
    txcore::FavouriteLinks links;
    ASSERT_TRUE(links.setFolder(korr::testing::pathText(folder)));
    ASSERT_TRUE(links.add(folderPath(dir.path()), String("Kept")));
    // The folder gone and a plain file in its place: no link can be written.
    const fs::path saved = dir / "saved";
    // A plain file where the folder should be stops the write for every user; taking away write
    // permission would not stop a test run as root.
    fs::rename(folder, saved);
    std::ofstream(folder) << "a file";
    EXPECT_FALSE(links.add(folderPath(dir.path()), String("Lost")));
    // The plain file must go first, as a folder cannot be renamed onto a file.
    fs::remove(folder);
    fs::rename(saved, folder);
    // The failed add must leave no row behind: the list shows only what is on the disk.
    EXPECT_EQ(texts(links), std::vector<String>{String("Kept")});

    // A link file that is a folder with something in it cannot be deleted.
    const fs::path link(links.at(0).linkFile.toUtf8());
    fs::rename(link, dir / "link");
    // A folder with something in it cannot be removed by a plain delete, so removeLink fails and
    // has to keep the row.
    fs::create_directories(link / "inside");
    EXPECT_FALSE(links.removeLink(0));
    EXPECT_EQ(links.count(), 1);
    fs::remove_all(link);
    fs::rename(dir / "link", link);
    EXPECT_TRUE(links.removeLink(0));
    EXPECT_EQ(links.count(), 0);
    // The row and its file go together: nothing is left in the folder to load again.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(FavouriteLinks, NoFolderOrNoTargetAddsNothing)
{
    korr::testing::TempDir dir;
    txcore::FavouriteLinks links;
    // Before setFolder there is nowhere to write the link, so add refuses; once there is a folder,
    // an invalid target is refused just the same.
    EXPECT_FALSE(links.add(folderPath(dir.path()), String("x")));
    ASSERT_TRUE(links.setFolder(korr::testing::pathText(dir / "fav")));
    EXPECT_FALSE(links.add(korr::ShellPath(), String("x")));
    EXPECT_EQ(links.count(), 0);
}

TEST(FolderHistory, PushingAfterGoingBackDropsTheForwardEntries)
{
    korr::testing::TempDir dir;
    for (const char* name : {"A", "B", "C", "D"})
        fs::create_directories(dir / name);
    const auto at = [&](const char* name) { return folderPath(dir / name); };
    txcore::FolderHistory history;
    EXPECT_FALSE(history.canGoBack());
    // Going back from an empty history gives an invalid path, which the caller has to check before
    // using it.
    EXPECT_FALSE(history.back().isValid());
    history.push(at("A"));
    history.push(at("B"));
    history.push(at("B"));
    history.push(at("C"));
    EXPECT_EQ(history.entries().size(), 3u) << "the current folder again adds none";
    EXPECT_TRUE(history.back().equals(at("B")));
    EXPECT_TRUE(history.back().equals(at("A")));
    // A step past the oldest entry gives an invalid path and leaves the position at A; the push of
    // D below relies on that.
    EXPECT_FALSE(history.back().isValid());
    EXPECT_TRUE(history.canGoForward());
    // The entries are A, B, C with A current, so pushing D drops B and C and leaves A, D with
    // index 1.
    history.push(at("D"));
    ASSERT_EQ(history.entries().size(), 2u);
    EXPECT_TRUE(history.entries()[0].equals(at("A")));
    EXPECT_TRUE(history.entries()[1].equals(at("D")));
    EXPECT_EQ(history.index(), 1);
    EXPECT_FALSE(history.canGoForward());
    EXPECT_FALSE(history.forward().isValid());
    // An invalid path is not recorded and drops nothing.
    history.push(korr::ShellPath());
    EXPECT_EQ(history.entries().size(), 2u);
}

} // namespace favouritelinkstest
