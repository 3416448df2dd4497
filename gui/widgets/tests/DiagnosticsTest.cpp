#include "gui/widgets/Diagnostics.h"

#include <cerrno>
#include <gtest/gtest.h>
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
    std::vector<std::string> paths{"/usr/bin/program"};
    for (int i = 1; i < 1200; ++i)
        paths.push_back("/usr/lib/libm" + std::to_string(i) + ".so.1.0." + std::to_string(i));
    const std::vector<String> lines = moduleLines(paths, "4.0.0.7");
    ASSERT_EQ(lines.size(), kMaxListedModules);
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
