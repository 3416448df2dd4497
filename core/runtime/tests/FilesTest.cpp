/*
 * Checks where the program folder is placed and that an unknown folder kind is refused with an
 * exact message.
 */
#include "core/runtime/Files.h"

#include "core/foundation/Exception.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using korr::String;

TEST(Files, ProgramFolderLiesBelowMakerAndProduct)
{
    korr::testing::TempDir dir;
    String over(dir.path().wstring());
    korr::setRoamingDataOverride(over);
    String folder = korr::programFolder(1, true);
    // Cleared as soon as the folder is known, so later tests do not inherit this test's temporary
    // path.
    korr::setRoamingDataOverride(String());
    EXPECT_EQ(folder, korr::combinePath(korr::combinePath(over, "KORR"), "TXv4"));
    // The test creates nothing below dir itself, so the folder must come from the call.
    EXPECT_TRUE(std::filesystem::is_directory(folder.toStdWString()));
}

TEST(Files, UnknownSpecialFolderKindIsRefused)
{
    try {
        korr::specialFolder(9);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "GetCSIDL(): Invalid path constant 9");
    }
}
