/*
 * Runs real searches for an ECU definition over temporary folders and checks what they report. A
 * test writes definition files, connects a Recorder to the search before starting it, and pumps
 * the main thread until the finished signal has arrived; results and progress are read after that.
 * Where a test has to act in the middle of a search, it uses an A2L reader with a callback, which
 * runs on the search's thread while a file is being tested. The default list of search folders is
 * checked separately, without a search.
 */
#include "app/installation/InstallEcuSearch.h"

#include "app/installation/DefaultSearchFolders.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

// A namespace of its own: the test files of the folder share unity batches.
namespace installecusearchtest {
namespace {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using txcore::InstallEcuSearch;

// The version is fixed at 1.00, so two identities of the same name differ by their build alone.
// Such a definition must not count as a match.
vellora::EcuIdentity identity(const std::string& name, const std::string& build)
{
    vellora::EcuIdentity id = vellora::EcuIdentity::legacy(String::fromUtf8(name), "1.00");
    id.setString("ModelBuildID", build);
    return id;
}

// Creates the parent folders as needed, so a test can name a nested path directly.
void writeDefinition(const fs::path& path, const std::string& name, const std::string& build)
{
    fs::create_directories(path.parent_path());
    vellora::Vdf vdf;
    vdf.setName(String::fromUtf8(name));
    vdf.setIdentity(identity(name, build));
    vdf.createParameter()->setName("RPM");
    vellora::saveVdfFile(vdf, pathText(path), 35);
}

// What a search told the main thread, in order.
struct Recorder
{
    // The connected lambdas hold this, so a Recorder must stay where it was built while the search
    // can still signal. Connect it before start, or early events could be missed.
    explicit Recorder(InstallEcuSearch& search)
    {
        search.status.connect(
            [this](const String& s) { events.push_back("status " + s.toStdString()); });
        search.error.connect([this](const String& s) { errors.push_back(s.toStdString()); });
        search.matchFound.connect([this](const String& s) { matches.push_back(s.toStdString()); });
        search.finished.connect([this](bool ok) {
            result = ok;
            ++finishedCount;
        });
    }
    bool waitFinished()
    {
        // Ends at the first finished signal since finishedCount was last 0; set it back to 0
        // before waiting for another run of the same search.
        return korr::testing::pumpUntil([this] { return finishedCount > 0; });
    }

    std::vector<std::string> events, errors, matches;
    bool result = false;
    int finishedCount = 0;
};

struct SearchFixture : ::testing::Test
{
    korr::testing::TempDir dir;
    String folder(const std::string& name) const { return pathText(dir / name); }
};

TEST_F(SearchFixture, TheFirstFolderWithAMatchEndsTheSearch)
{
    // Same name but another build: this file is tested and must not match.
    writeDefinition(dir / "one" / "other.vdf", "KX9", "2");
    writeDefinition(dir / "one" / "deep" / "match.vdf", "KX9", "1");
    writeDefinition(dir / "two" / "later.vdf", "KX9", "1");
    InstallEcuSearch search;
    Recorder seen(search);
    search.start({folder("one"), folder("two")}, identity("KX9", "1"), true);
    ASSERT_TRUE(seen.waitFinished());

    EXPECT_TRUE(seen.result);
    const std::string match = folder("one/deep/match.vdf").toStdString();
    EXPECT_EQ(seen.matches, std::vector<std::string>{match});
    EXPECT_EQ(search.results(), std::vector<String>{String::fromUtf8(match)});
    // The exact list shows that folder "two" was not even gathered: there is no status for search
    // folder 1.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"status Gathering Files in search folder 0...",
                                                     "status Searching for KX9 1.00",
                                                     "status Complete.  Found 1 matches."}));
    EXPECT_TRUE(seen.errors.empty());
    EXPECT_DOUBLE_EQ(search.progress(), 1.0);
    // other.vdf was tested after deep/match.vdf. A match therefore ends the walk over the folders,
    // not the testing of the files already gathered from the current one.
    EXPECT_EQ(search.currentFile(), folder("one/other.vdf"));
}

TEST_F(SearchFixture, FoldersWithoutAMatchLeadOnAndDamagedFilesDoNotMatch)
{
    fs::create_directories(dir / "empty");
    korr::testing::writeFile(dir / "damaged" / "bad.vdf", "not a definition at all");
    writeDefinition(dir / "damaged" / "other.vdf", "ZZ1", "1");
    writeDefinition(dir / "last" / "a.vdf", "KX9", "1");
    writeDefinition(dir / "last" / "sub" / "b.vdf", "KX9", "1");
    InstallEcuSearch search;
    Recorder seen(search);
    // Four reasons to go on to the next folder, in order: it does not exist, it holds nothing, it
    // holds no match. Only the last one ends the search with a result.
    search.start({folder("missing"), folder("empty"), folder("damaged"), folder("last")},
                 identity("KX9", "1"), false);
    ASSERT_TRUE(seen.waitFinished());

    EXPECT_TRUE(seen.result);
    // Without recursion the sub-folder stays out.
    EXPECT_EQ(seen.matches, std::vector<std::string>{folder("last/a.vdf").toStdString()});
    EXPECT_EQ(seen.events.back(), "status Complete.  Found 1 matches.");
    EXPECT_EQ(seen.events.front(), "status Gathering Files in search folder 0...");
    // The number in the status is the index in the list given to start: "last" stands at 3, after
    // the folders that gave nothing.
    EXPECT_NE(std::find(seen.events.begin(), seen.events.end(),
                        "status Gathering Files in search folder 3..."),
              seen.events.end());
    // The missing folder is reported once (not once per pattern), and the
    // search went on.
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_NE(seen.errors.front().find("Folder not found"), std::string::npos);
    EXPECT_NE(seen.errors.front().find(folder("missing").toStdString()), std::string::npos);
}

TEST_F(SearchFixture, APipeAmongTheFilesIsPassedOverInsteadOfBlockingTheSearch)
{
    // b.vdf sorts behind the pipe a.vdf, and finding it shows that the search got past the pipe.
    writeDefinition(dir / "one" / "b.vdf", "KX9", "1");
    // Opening a pipe for reading waits for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir / "one" / "a.vdf").c_str(), 0600), 0);
    InstallEcuSearch search;
    Recorder seen(search);
    search.start(folder("one"), identity("KX9", "1"), false);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_TRUE(seen.result);
    EXPECT_EQ(seen.matches, std::vector<std::string>{folder("one/b.vdf").toStdString()});
}

TEST_F(SearchFixture, NoMatchAnywhereCompletesWithZero)
{
    writeDefinition(dir / "one" / "a.vdf", "ZZ1", "1");
    InstallEcuSearch search;
    Recorder seen(search);
    search.start(folder("one"), identity("KX9", "1"), true);
    ASSERT_TRUE(seen.waitFinished());
    // Finishing with true means that the search ran to its end, not that it found something.
    EXPECT_TRUE(seen.result);
    EXPECT_TRUE(seen.matches.empty());
    EXPECT_EQ(seen.events.back(), "status Complete.  Found 0 matches.");
}

TEST_F(SearchFixture, RecursionNeverFollowsFolderLinks)
{
    korr::testing::TempDir outside;
    // The link leads to a file that would match. An empty result therefore means that the link was
    // not entered, not that the file was unsuitable.
    writeDefinition(outside / "match.vdf", "KX9", "1");
    fs::create_directories(dir / "tree");
    fs::create_directory_symlink(outside.path(), dir / "tree" / "elsewhere");
    InstallEcuSearch search;
    Recorder seen(search);
    search.start(folder("tree"), identity("KX9", "1"), true);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_TRUE(seen.matches.empty());
}

// An edition whose A2L files declare the identity written in them.
std::shared_ptr<vellora::EcuServices> a2lServices(std::function<void()> onRead = {})
{
    auto services = std::make_shared<vellora::EcuServices>();
    services->definitionArchiveExtension = "nuvdef";
    // The reader calls onRead before it opens the file, so a callback sees the search as it is
    // before this file's result counts. The file's whole text becomes the name, so a file written
    // as "KX9" matches an identity KX9 1.00.
    services->readA2lIdentities = [onRead](const String& path, vellora::EcuIdentityList& out) {
        if (onRead)
            onRead();
        const std::string text = korr::testing::readFile(path.toUtf8());
        vellora::EcuIdentity id = vellora::EcuIdentity::legacy(String::fromUtf8(text), "1.00");
        id.setString("DefinitionType", "a2l");
        out.push_back(id);
        return true;
    };
    return services;
}

TEST(InstallEcuSearchPatterns, TheIdentityDecidesTheFirstPatternAndArchivesFollowOnce)
{
    vellora::EcuIdentity a2l = identity("KX9", "1");
    a2l.setString("DefinitionType", "a2l");
    vellora::EcuIdentity byPath;
    byPath.setString("Path", "/x/ecu.A2L");
    vellora::EcuServices plain;
    auto edition = a2lServices();
    using V = std::vector<String>;
    // Neither a type nor a path: the search falls back to *.vdf. The plain services name no
    // archive extension of their own, so only *.ecudef follows.
    EXPECT_EQ(InstallEcuSearch::patternsFor(identity("KX9", "1"), plain), (V{"*.vdf", "*.ecudef"}));
    EXPECT_EQ(InstallEcuSearch::patternsFor(a2l, plain), (V{"*.a2l", "*.ecudef"}));
    // Without a DefinitionType the extension of the path decides, whatever its letter case. The
    // archive extension of the edition comes before the general one.
    EXPECT_EQ(InstallEcuSearch::patternsFor(byPath, *edition),
              (V{"*.a2l", "*.nuvdef", "*.ecudef"}));
}

TEST_F(SearchFixture, AnA2lIdentityGathersA2lFilesInsteadOfDefinitions)
{
    // This definition would be found by a search for *.vdf, so its absence from the matches shows
    // that the A2L pattern replaced that one.
    writeDefinition(dir / "one" / "a.vdf", "KX9", "1");
    korr::testing::writeFile(dir / "one" / "b.a2l", "KX9");
    vellora::EcuIdentity wanted = vellora::EcuIdentity::legacy("KX9", "1.00");
    wanted.setString("DefinitionType", "a2l");
    InstallEcuSearch search(a2lServices());
    Recorder seen(search);
    search.start(folder("one"), wanted, false);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_EQ(seen.matches, std::vector<std::string>{folder("one/b.a2l").toStdString()});
}

TEST_F(SearchFixture, ProgressIsUndeterminedWhileEachFolderIsGatheredThenTheFraction)
{
    korr::testing::writeFile(dir / "one" / "a.a2l", "ZZ1");
    korr::testing::writeFile(dir / "one" / "b.a2l", "ZZ1");
    korr::testing::writeFile(dir / "two" / "c.a2l", "KX9");
    vellora::EcuIdentity wanted = vellora::EcuIdentity::legacy("KX9", "1.00");
    wanted.setString("DefinitionType", "a2l");
    // The services, and with them the callback, are built before the search they have to look at.
    // The pointer closes this circle and must be set before start.
    InstallEcuSearch* running = nullptr;
    // What the page would read while each file is tested.
    std::vector<double> seenProgress;
    std::vector<String> seenFile;
    // The callback runs on the search's thread and appends without a lock. That works because the
    // main thread reads both vectors only after the finished signal.
    InstallEcuSearch search(a2lServices([&] {
        seenProgress.push_back(running->progress());
        seenFile.push_back(running->currentFile());
    }));
    running = &search;
    // Takes away the wait before a folder is gathered, which would only slow the test down.
    search.setFolderPause(std::chrono::milliseconds(0));
    Recorder seen(search);
    search.start({folder("one"), folder("two")}, wanted, false);
    ASSERT_TRUE(seen.waitFinished());
    ASSERT_TRUE(seen.result);
    // The second folder starts over: its own files, undetermined until gathered.
    EXPECT_EQ(seenProgress, (std::vector<double>{-1.0, 0.5, -1.0}));
    // For the same reason currentFile names the file tested before: nothing at first, then a, and
    // b while c from the second folder is being read.
    EXPECT_EQ(seenFile, (std::vector<String>{String(), folder("one/a.a2l"), folder("one/b.a2l")}));
    EXPECT_DOUBLE_EQ(search.progress(), 1.0);
    EXPECT_EQ(search.currentFile(), folder("two/c.a2l"));
}

TEST_F(SearchFixture, StoppingWhileMatchingFinishesFalseAndKeepsTheResults)
{
    for (const char* name : {"a.a2l", "b.a2l", "c.a2l"})
        korr::testing::writeFile(dir / "one" / name, "KX9");
    vellora::EcuIdentity wanted = vellora::EcuIdentity::legacy("KX9", "1.00");
    wanted.setString("DefinitionType", "a2l");
    // Counted up on the search's thread and polled on the main thread, hence atomic.
    std::atomic<int> reads{0};
    std::unique_ptr<InstallEcuSearch> search;
    // The second file's test waits until the search is told to stop.
    auto services = a2lServices([&] {
        // Holds the search inside its second file until stop has taken effect. Without this the
        // small files could all be tested before the main thread gets to call stop.
        if (++reads == 2)
            while (search->isRunning())
                std::this_thread::yield();
    });
    search = std::make_unique<InstallEcuSearch>(services);
    search->setFolderPause(std::chrono::milliseconds(0));
    Recorder seen(*search);
    search->start(folder("one"), wanted, false);
    // Waits until the second file has been reached, so the first one has been tested and its match
    // is certain.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return reads.load() >= 2; }));
    search->stop();
    ASSERT_TRUE(seen.waitFinished());

    EXPECT_FALSE(seen.result);
    EXPECT_EQ(seen.finishedCount, 1);
    EXPECT_EQ(reads.load(), 2); // the third file was never examined
    const String first = folder("one/a.a2l");
    // Whether the second file still counts after the stop is left open; what must be there is the
    // first match, at the front.
    ASSERT_GE(search->results().size(), 1u);
    EXPECT_EQ(search->results().front(), first);
    EXPECT_EQ(seen.matches.front(), first.toStdString());
    EXPECT_NE(seen.events.back(), "status Complete.  Found 2 matches.");

    // A new start clears the results of the run before.
    fs::remove_all(dir / "one");
    fs::create_directories(dir / "one");
    search->start(folder("one"), wanted, false);
    // Resetting after start loses nothing as long as finished is delivered through the main
    // thread, which does not pump until waitFinished. Without the reset the wait would return at
    // once on the count of the stopped run.
    seen.finishedCount = 0;
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_TRUE(seen.result);
    // The folder is empty now, so a match left in the list could only come from the run before.
    EXPECT_TRUE(search->results().empty());
}

TEST_F(SearchFixture, StoppingBeforeTheGatheringEndsFinishesFalse)
{
    writeDefinition(dir / "one" / "a.vdf", "KX9", "1");
    InstallEcuSearch search;
    Recorder seen(search);
    // The stop comes during the pause before the first folder at the latest.
    search.setFolderPause(std::chrono::seconds(5));
    search.start(folder("one"), identity("KX9", "1"), true);
    search.stop();
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_FALSE(seen.result);
    EXPECT_TRUE(seen.matches.empty());
}

TEST(DefaultSearchFolders, TheStoreFirstThenEachNewFolderAsTheFileSystemComparesThem)
{
    struct Case
    {
        const char* last;
        const char* registry;
        std::vector<String> expected;
    };
    // An empty last or registry folder is left out. "/store/" and "/defs/." name folders already
    // in the list and are dropped in favour of the first spelling.
    const Case cases[] = {
        {"", "", {"/store"}},
        {"/defs", "", {"/store", "/defs"}},
        {"", "/reg", {"/store", "/reg"}},
        {"/defs", "/reg", {"/store", "/defs", "/reg"}},
        {"/store/", "/Store", {"/store", "/Store"}}, // letter case makes two folders
        {"/defs", "/defs/.", {"/store", "/defs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " | " + c.registry);
        EXPECT_EQ(txcore::defaultSearchFolders("/store", c.last, c.registry), c.expected);
    }
}

} // namespace
} // namespace installecusearchtest
