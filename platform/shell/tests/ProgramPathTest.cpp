#include "platform/shell/ProgramPath.h"

#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ProgramPath, FindsExecutablesInThePathFoldersInOrder)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "first");
    fs::create_directories(dir / "second");
    std::ofstream(dir / "first" / "tool") << "not executable\n";
    std::ofstream(dir / "second" / "tool") << "#!/bin/sh\n";
    fs::permissions(dir / "second" / "tool", fs::perms::owner_all);
    fs::create_directories(dir / "second" / "folder");

    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    const std::string path = (dir / "first").string() + "::" + (dir / "second").string();
    setenv("PATH", path.c_str(), 1);
    const std::string found = korr::platform::findOnPath("tool");
    const std::string missing = korr::platform::findOnPath("korr-no-such-tool");
    const std::string folder = korr::platform::findOnPath("folder");
    const std::string slashed = korr::platform::findOnPath("second/tool");
    setenv("PATH", saved.c_str(), 1);

    EXPECT_EQ(found, (dir / "second" / "tool").string());
    EXPECT_EQ(missing, "");
    EXPECT_EQ(folder, "");
    EXPECT_EQ(slashed, "");
}
