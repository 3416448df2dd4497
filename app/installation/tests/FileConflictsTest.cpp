// The resolution of the files found at their destinations over a scripted
// question: answers per file, an answer for all the rest, the renamed path
// and the lists that follow the files.
#include "app/installation/FileConflicts.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <deque>
#include <gtest/gtest.h>

namespace txcore {
namespace {

using korr::String;
using korr::testing::pathText;

// Answers from a queue and writes nothing to disk: extract just notes the path it was given. A
// path handed out once is therefore still free when the next file is resolved.
class ScriptedConflicts : public FileConflictHost
{
public:
    struct Answer
    {
        ConflictAnswer answer;
        bool forAll = false;
    };
    ConflictAnswer ask(const FileConflict& conflict, const String& renamed, int remaining,
                       bool& forAll) override
    {
        asked.push_back({conflict.name, remaining});
        renamedShown.push_back(renamed);
        // Without a scripted answer the question is cancelled for this file, with forAll left
        // false.
        const Answer next = answers.empty() ? Answer{ConflictAnswer::Cancel} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        forAll = next.forAll;
        return next.answer;
    }
    int extract(const FileConflict& conflict, const String& path) override
    {
        extracted.push_back(path);
        // Fails with code 1 for the one entry index a test picks. The default of -1 matches none
        // of the conflicts used here.
        return conflict.entryIndex == failingEntry ? 1 : 0;
    }
    void report(int code, const String& name) override { reported.push_back({code, name}); }

    std::deque<Answer> answers;
    int failingEntry = -1;
    std::vector<std::pair<String, int>> asked;
    std::vector<String> renamedShown;
    std::vector<String> extracted;
    std::vector<std::pair<int, String>> reported;
};

TEST(FileConflicts, TheRenamedPathTakesTheNextFreeCounter)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "a.qxt", "");
    korr::testing::writeFile(dir / "a (1).qxt", "");
    korr::testing::writeFile(dir / "b (3).qxt", "");
    korr::testing::writeFile(dir / "b (4).qxt", "");
    korr::testing::writeFile(dir / "set.tab.qxt", "");
    // a and a (1) are taken, which leaves a (2).
    EXPECT_EQ(conflictRenamedPath(pathText(dir / "a.qxt")), pathText(dir / "a (2).qxt"));
    // A name that already ends in a counter counts on from it: b (3) leads past the existing b (4)
    // to b (5), not to b (3) (1).
    EXPECT_EQ(conflictRenamedPath(pathText(dir / "b (3).qxt")), pathText(dir / "b (5).qxt"));
    // The counter goes before the first dot, so a double extension such as .tab.qxt stays in one
    // piece.
    EXPECT_EQ(conflictRenamedPath(pathText(dir / "set.tab.qxt")),
              pathText(dir / "set (1).tab.qxt"));
}

TEST(FileConflicts, DontCopyForAllExtractsAndReportsNothing)
{
    const std::vector<FileConflict> conflicts = {{3, L"one.qtb", L"/tabs/one.qtb"},
                                                 {4, L"two.qxt", L"/tabs/two.qxt"},
                                                 {5, L"three.qtb", L"/tabs/three.qtb"}};
    ScriptedConflicts host;
    // The second member is forAll: this single answer covers the two files that follow as well.
    host.answers = {{ConflictAnswer::Ignore, true}};
    std::vector<String> buttons = {L"/tabs/one.qtb", L"/tabs/three.qtb", L"/tabs/kept.qtb"};
    std::map<String, String> layouts = {{L"two.qxt", L"/tabs/two.qxt"}};
    resolveFileConflicts(conflicts, host, buttons, layouts);
    // One question for three files; the 2 is the number of files still waiting behind the one
    // asked about.
    EXPECT_EQ(host.asked, (std::vector<std::pair<String, int>>{{L"one.qtb", 2}}));
    EXPECT_TRUE(host.extracted.empty());
    EXPECT_TRUE(host.reported.empty());
    // The paths of the two .qtb files that were not copied leave the list, while a path that
    // belongs to no conflict stays.
    EXPECT_EQ(buttons, (std::vector<String>{L"/tabs/kept.qtb"}));
    // Unlike a button path, the layout entry of a file that was not copied keeps its old path.
    EXPECT_EQ(layouts.at(L"two.qxt"), L"/tabs/two.qxt");
}

TEST(FileConflicts, EachAnswerActsOnItsFileAndClosingStandsForTheRest)
{
    const std::vector<FileConflict> conflicts = {{1, L"a.qtb", L"/t/a.qtb"},
                                                 {2, L"b.qxt", L"/t/b.qxt"},
                                                 {3, L"c.qtb", L"/t/c.qtb"},
                                                 {4, L"d.qtb", L"/t/d.qtb"},
                                                 {5, L"e.qtb", L"/t/e.qtb"}};
    ScriptedConflicts host;
    // Entry 3 is c.qtb: its Replace is carried out, but the extraction returns 1.
    host.failingEntry = 3;
    host.answers = {{ConflictAnswer::Replace},
                    {ConflictAnswer::New},
                    {ConflictAnswer::Replace},
                    {ConflictAnswer::Cancel}};
    std::vector<String> buttons = {L"/t/a.qtb", L"/t/c.qtb", L"/t/d.qtb", L"/t/e.qtb"};
    std::map<String, String> layouts = {{L"b.qxt", L"/t/b.qxt"}};
    resolveFileConflicts(conflicts, host, buttons, layouts);
    // The remaining count falls from 4 to 1. e.qtb is missing because the Cancel given for d.qtb
    // also ends the questions for what follows.
    EXPECT_EQ(host.asked, (std::vector<std::pair<String, int>>{
                              {L"a.qtb", 4}, {L"b.qxt", 3}, {L"c.qtb", 2}, {L"d.qtb", 1}}));
    // Replace extracts to the original path, New to the renamed one. The failed attempt for c is
    // listed because extract was called for it.
    EXPECT_EQ(host.extracted, (std::vector<String>{L"/t/a.qtb", L"/t/b (1).qxt", L"/t/c.qtb"}));
    // Codes are reported for successes too, as 0, under the file's original name even where it was
    // extracted as b (1). d and e were not extracted and have no report.
    EXPECT_EQ(host.reported,
              (std::vector<std::pair<int, String>>{{0, L"a.qtb"}, {0, L"b.qxt"}, {1, L"c.qtb"}}));
    // c failed, d and e were not copied: only a is rewritten.
    EXPECT_EQ(buttons, (std::vector<String>{L"/t/a.qtb"}));
    EXPECT_EQ(layouts.at(L"b.qxt"), L"/t/b (1).qxt");
}

TEST(FileConflicts, KeepBothForAllRenamesEveryFileAndTheListsFollow)
{
    // Two entries aim at the same destination, so the button list holds the same path twice as
    // well.
    const std::vector<FileConflict> conflicts = {{1, L"a.qtb", L"/t/a.qtb"},
                                                 {2, L"a.qtb", L"/t/a.qtb"}};
    ScriptedConflicts host;
    host.answers = {{ConflictAnswer::New, true}};
    std::vector<String> buttons = {L"/t/a.qtb", L"/t/a.qtb"};
    std::map<String, String> layouts;
    resolveFileConflicts(conflicts, host, buttons, layouts);
    EXPECT_EQ(host.asked.size(), 1u);
    // Both get counter 1, because the scripted host creates no file that would occupy a (1) before
    // the second name is chosen.
    EXPECT_EQ(host.extracted, (std::vector<String>{L"/t/a (1).qtb", L"/t/a (1).qtb"}));
    // Both equal entries are rewritten; neither is dropped as a duplicate nor left with the old
    // path.
    EXPECT_EQ(buttons, (std::vector<String>{L"/t/a (1).qtb", L"/t/a (1).qtb"}));
    EXPECT_TRUE(layouts.empty());
}

} // namespace
} // namespace txcore
