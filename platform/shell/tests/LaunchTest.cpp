#include "platform/shell/Launch.h"

#include "platform/errors/WinError.h"
#include "platform/shell/ProgramPath.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace korr::platform;
namespace fs = std::filesystem;

TEST(Launch, OpenerArgumentsNeverReadAsOptions)
{
    struct Case
    {
        const char* target;
        const char* argument;
    } cases[] = {
        {"/home/u/a b.cal", "/home/u/a b.cal"},
        {"-help", "./-help"},
        {"https://example.org/x?y=1", "https://example.org/x?y=1"},
        {"$(touch x); rm -rf y", "$(touch x); rm -rf y"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = desktopOpenArguments(c.target);
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "xdg-open");
        EXPECT_EQ(args[1], c.argument);
    }
}

TEST(Launch, PropertiesAreAskedOfTheFileManagerWithAnEncodedUri)
{
    struct Case
    {
        const char* path;
        const char* list;
    } cases[] = {
        {"/home/u/a.cal", "['file:///home/u/a.cal']"},
        {"/home/u/it's ok', 'x", "['file:///home/u/it%27s%20ok%27%2C%20%27x']"},
        {"/tmp/\xc3\xa9t\xc3\xa9", "['file:///tmp/%C3%A9t%C3%A9']"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> args = desktopPropertiesArguments(c.path);
        ASSERT_EQ(args.size(), 11u);
        EXPECT_EQ(args[0], "gdbus");
        EXPECT_EQ(args[8], "org.freedesktop.FileManager1.ShowItemProperties");
        EXPECT_EQ(args[9], c.list);
        EXPECT_EQ(args[10], "");
        const std::vector<std::string> show = desktopShowItemArguments(c.path);
        ASSERT_EQ(show.size(), 11u);
        EXPECT_EQ(show[8], "org.freedesktop.FileManager1.ShowItems");
        EXPECT_EQ(show[9], c.list);
    }
}

TEST(Launch, ArgumentsReachTheProgramUntouched)
{
    korr::testing::TempDir dir;
    const fs::path odd = dir / "a; touch injected";
    ASSERT_TRUE(launchDetached({"touch", odd.string()}));
    EXPECT_TRUE(korr::testing::waitUntil([&] { return fs::exists(odd); }));
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists(dir / "injected"));
}

TEST(Launch, MissingProgramIsReported)
{
    EXPECT_FALSE(launchDetached({"korr-no-such-program-here"}));
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(launchDetached({}));
}

TEST(Launch, ElevatedArgumentsNameTheProgramByItsAbsolutePath)
{
    const std::string sh = findOnPath("sh");
    ASSERT_FALSE(sh.empty());
    const std::string here = fs::current_path().string();
    const std::vector<std::string> extra{"-u", "root", "$(id)", "a b"};
    struct Case
    {
        const char* name;
        std::string helper;
        std::string program;
        std::vector<std::string> expected;
    } cases[] = {
        {"absolute", kElevationHelper, "/opt/tool/run", {kElevationHelper, "/opt/tool/run"}},
        {"bare name from PATH", "/x/pkexec", "sh", {"/x/pkexec", sh}},
        {"relative to the current folder",
         "/x/pkexec",
         "bin/tool",
         {"/x/pkexec", here + "/bin/tool"}},
        // Not found: a bare "--user" must never reach the helper as its option.
        {"an option's name", "/x/pkexec", "--user", {}},
        {"missing", "/x/pkexec", "korr-no-such-program-here", {}},
        {"no helper", "", "/bin/true", {}},
        {"no program", "/x/pkexec", "", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.expected.empty())
            c.expected.insert(c.expected.end(), extra.begin(), extra.end());
        EXPECT_EQ(elevatedArguments(c.helper, c.program, extra), c.expected);
    }
}
