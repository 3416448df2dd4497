// The help pages the build puts beside the program: the index and every
// page a help topic names are there, and every link of a page leads to a
// page that is there too.
#include "app/help/ContextHelp.h"
#include "app/startup/tests/RunProgram.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path helpFolder()
{
    return fs::path(korr::testing::inBuildTree(KORR_TXV4_PATH)).parent_path() / "help";
}

TEST(HelpPages, TheIndexAndEveryTopicsPageAreBesideTheProgram)
{
    const fs::path folder = helpFolder();
    ASSERT_TRUE(fs::is_regular_file(folder / "index.html")) << folder;
    for (int topic : {1, 2, 3, 1500, 1760, 1861, 7}) {
        SCOPED_TRACE(topic);
        const std::string page = korr::helpTopicPage(topic).toUtf8();
        ASSERT_FALSE(page.empty());
        EXPECT_TRUE(fs::is_regular_file(folder / fs::path(page).relative_path())) << page;
    }
}

TEST(HelpPages, EveryLinkLeadsToAPageThatIsThere)
{
    const fs::path folder = helpFolder();
    const std::regex link(R"re((?:href|src)="([^"#:]+)")re");
    int pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        const std::string text = korr::testing::readFile(entry.path());
        SCOPED_TRACE(entry.path().string());
        EXPECT_NE(text.find("<title>"), std::string::npos);
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const fs::path target = entry.path().parent_path() / (*it)[1].str();
            EXPECT_TRUE(fs::is_regular_file(target)) << (*it)[1].str();
        }
    }
    EXPECT_GT(pages, 1);
}

} // namespace
