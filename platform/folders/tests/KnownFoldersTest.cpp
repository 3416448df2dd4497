/*
 * Checks the folder lookups under environment variables set for each case. EnvGuard changes one
 * variable and restores it at the end of its block, so nested guards undo themselves in reverse
 * order.
 */
#include "platform/folders/KnownFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace korr::platform;

namespace {
// Sets a variable, or removes it when value is null. had keeps an unset variable apart from an
// empty one for the restore.
struct EnvGuard
{
    std::string name;
    std::string old;
    bool had;
    EnvGuard(const char* n, const char* value) : name(n)
    {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had)
            old = o;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};
} // namespace

TEST(KnownFolders, XdgVariablesWinOverTheHomeFallback)
{
    EnvGuard home("HOME", "/home/tester");
    {
        EnvGuard data("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(specialFolderPath(1), "/data/here");
    }
    {
        // Relative values are ignored, as the XDG rules say.
        EnvGuard data("XDG_DATA_HOME", "relative");
        EXPECT_EQ(specialFolderPath(1), "/home/tester/.local/share");
    }
    // Points the lookup at a folder without user-dirs.dirs, so the machine's own settings cannot
    // replace the expected fallbacks.
    EnvGuard config("XDG_CONFIG_HOME", "/nonexistent-config");
    EXPECT_EQ(specialFolderPath(4), "/home/tester/Documents");
    EXPECT_EQ(specialFolderPath(7), "/home/tester/Downloads");
}

TEST(KnownFolders, UnknownKindsAreEmpty)
{
    // Kinds run from 0 to 8, so 9 and -1 lie just outside either end.
    EXPECT_TRUE(specialFolderPath(9).empty());
    EXPECT_TRUE(specialFolderPath(-1).empty());
}

TEST(KnownFolders, ExecutableAndCurrentFolderAreAbsolute)
{
    EXPECT_EQ(executablePath().front(), '/');
    EXPECT_EQ(currentFolder().front(), '/');
}
