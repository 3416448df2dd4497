/*
 * Tests the text that describes the program's surroundings: loaded modules with their versions,
 * the system, the processor and the product. Module and system lines are built from made-up input,
 * so their expected text is fixed. The last test instead sends the real environment lines through
 * a temporary global logger into a vector. It also plants fake programs at the front of PATH to
 * prove that gathering those lines starts none of them.
 */
#include "gui/widgets/Diagnostics.h"

#include "core/foundation/base/Logger.h"
#include "platform/osversion/OsVersion.h"
#include "testing/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

TEST(Diagnostics, ModuleVersionsFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* version;
    };
    const Case cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libz.so.1.2.13", "1.2.13.0"},
        {"/usr/lib/libwx_gtk3u_core-3.2.so.0.2.0", "0.2.0.0"},
        {"/lib/libfoo.so.1.2.3.4", "1.2.3.4"},
        {"/lib/libfoo.so.1.2", "unknown"},
        {"/lib/libfoo.so.1", "unknown"},
        {"/lib/libfoo.so", "unknown"},
        {"/lib/libfoo.so.1.2.3.4.5", "unknown"},
        {"/lib/libfoo.so.1.x.3", "unknown"},
        {"/lib/libfoo.so.1.2.", "unknown"},
        {"/lib/libfoo.so.99999999999.1.1", "unknown"},
        {"/opt/lib.so.1.2.3/plain", "unknown"},
        {"", "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moduleVersionFromPath(c.path), c.version) << c.path;
}

TEST(Diagnostics, AtMostTheFirstThousandAndTwentyFourModules)
{
    // The list holds 1200 paths, the program at index 0 and libm1 to libm1199 at their own
    // indexes. Cut to 1024 entries, it must therefore end with libm1023.
    std::vector<std::string> paths{"/usr/bin/program"};
    for (int i = 1; i < 1200; ++i)
        paths.push_back("/usr/lib/libm" + std::to_string(i) + ".so.1.0." + std::to_string(i));
    const std::vector<String> lines = moduleLines(paths, "4.0.0.7");
    ASSERT_EQ(lines.size(), kMaxListedModules);
    // The program's path carries no version, so the second argument supplies it for this first
    // entry; when that argument is empty, "unknown" is shown.
    EXPECT_EQ(lines[0], "Module: /usr/bin/program, version: 4.0.0.7");
    EXPECT_EQ(lines[1], "Module: /usr/lib/libm1.so.1.0.1, version: 1.0.1.0");
    EXPECT_EQ(lines.back(), "Module: /usr/lib/libm1023.so.1.0.1023, version: 1.0.1023.0");
    EXPECT_EQ(moduleLines({"/usr/bin/program"}, String())[0],
              "Module: /usr/bin/program, version: unknown");
}

TEST(Diagnostics, NothingIsWrittenOrRaisedWithoutALog)
{
    logEnvironment();
    registerDllNotifications();
    logLoadedModules();
    // Set directly before the call, because the function returns the errno it finds and any
    // library call in between could change it.
    errno = 5;
    EXPECT_EQ(logWinApiError("GetModuleHandle failed"), 5);
    const std::vector<String> processor = processorLines();
    ASSERT_EQ(processor.size(), 2u);
    EXPECT_TRUE(processor[0].StartsWith("SSE Supported: "));
    EXPECT_TRUE(processor[1].StartsWith("SSE2 Supported: "));
#if defined(__x86_64__)
    // Every x86-64 processor has both.
    EXPECT_EQ(processor[0], "SSE Supported: Yes");
    EXPECT_EQ(processor[1], "SSE2 Supported: Yes");
#endif
}

TEST(Diagnostics, TheSystemLines)
{
    const struct Case
    {
        platform::OsVersion system;
        const char* name;
        const char* description;
    } cases[] = {
        {{"Linux", "6.1.0-18-amd64", "x86_64", 6, 1, 0, "Debian GNU/Linux 12 (bookworm)"},
         "Linux 6.1.0",
         "Linux 6.1.0-18-amd64 x86_64, Debian GNU/Linux 12 (bookworm)"},
        {{"Linux", "5.15.133.1-wsl", "aarch64", 5, 15, 133, ""},
         "Linux 5.15.133",
         "Linux 5.15.133.1-wsl aarch64"},
        {{"Linux", "odd", "x86_64", -1, -1, -1, "Ubuntu 24.04 LTS \xc3\xa9"},
         "Linux -1.-1.-1",
         "Linux odd x86_64, Ubuntu 24.04 LTS \u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The first line joins the system name with the three numbers, even when they are -1. The
        // second uses the full release text and the machine, and adds a comma and the distribution
        // only if that is not empty.
        const std::vector<String> lines = systemLines(c.system);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], String::fromUtf8(c.name));
        EXPECT_EQ(lines[1], String::fromUtf8(c.description));
    }
}

namespace {

// Keeps a reference, not a copy, so the lines can still be read after the logger that owns this
// policy is gone. The vector must outlive that logger.
struct CapturedLines : logging::LoggerPolicy
{
    explicit CapturedLines(std::vector<std::string>& l) : lines(l) {}
    std::vector<std::string>& lines;
    void write(const std::string& line) override { lines.push_back(line); }
    void flush() override {}
};

} // namespace

TEST(Diagnostics, TheEnvironmentLinesRunNoProgram)
{
    // Stand-ins for the programs a toolkit would ask, which leave a mark
    // when they run.
    korr::testing::TempDir dir;
    const std::filesystem::path mark = dir / "ran";
    for (const char* program : {"uname", "lsb_release"}) {
        // Each script appends its own path to the mark file, so a failure message can show which
        // one ran. It calls echo by absolute path and so does not depend on PATH.
        korr::testing::writeFile(dir / program, "#!/bin/sh\n/bin/echo \"$0\" >> '" + mark.string() +
                                                    "'\necho Faked\n");
        // Without execute permission a PATH search would not run the scripts, and the test would
        // pass without proving anything.
        std::filesystem::permissions(dir / program, std::filesystem::perms::owner_all);
    }
    // The text is copied because setenv may invalidate the pointer from getenv. The optional tells
    // an unset PATH from an empty one, so either can be restored exactly.
    const char* oldPath = std::getenv("PATH");
    const std::optional<std::string> savedPath =
        oldPath ? std::optional<std::string>(oldPath) : std::nullopt;
    ::setenv("PATH", (dir.path().string() + ":" + savedPath.value_or("/usr/bin:/bin")).c_str(), 1);
    std::vector<std::string> lines;
    {
        const logging::ScopedGlobalLogger logger(
            std::make_unique<logging::Logger>(std::make_unique<CapturedLines>(lines)));
        // Must come before logEnvironment, whose first line carries this name and version.
        setProductInfo("TXv4", "4.0.0.0");
        logEnvironment();
    }
    if (savedPath)
        ::setenv("PATH", savedPath->c_str(), 1);
    else
        ::unsetenv("PATH");

    EXPECT_FALSE(std::filesystem::exists(mark)) << korr::testing::readFile(mark);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<String> system = systemLines(platform::osVersion());
    // The marker "<Info> :" is eight characters long, so adding 8 to its position leaves just the
    // message, without the logger's prefix.
    const auto message = [](const std::string& line) {
        return String::fromUtf8(line.substr(line.find("<Info> :") + 8));
    };
    EXPECT_TRUE(message(lines[0]).StartsWith("TXv4 Version: 4.0.0.0 (")) << lines[0];
    EXPECT_EQ(message(lines[1]), system[0]);
    EXPECT_EQ(message(lines[2]), system[1]);
    EXPECT_TRUE(message(lines[3]).StartsWith("SSE Supported: "));
    EXPECT_NE(lines[1].find(platform::osVersion().kernelName), std::string::npos);
}
