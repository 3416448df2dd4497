// The installed default layout of a definition: "default." name version,
// "default" version, then the older name-version and version files, else
// "default.qxt".
#include "app/file_browser/InstalledLayouts.h"
#include "ecu/definition/EcuIdentity.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each row drops the file that won the row before, so the next name in the order has to win. With
// "default.ECU1V1r05.qxt" gone, "defaultV1r05.qxt" is taken even though "ECU1.V1r05.qxt" is there
// too. The V1r04 row shows that a file for another version is passed over.
TEST(InstalledDefaultLayoutPath, TakesTheNamedFileThenTheVersionsThenTheDefault)
{
    struct Case
    {
        std::vector<std::string> files;
        const char* expected;
    };
    const Case cases[] = {
        {{"default.ECU1V1r05.qxt", "defaultV1r05.qxt", "ECU1.V1r05.qxt", "default.qxt"},
         "default.ECU1V1r05.qxt"},
        {{"defaultV1r05.qxt", "ECU1.V1r05.qxt", "V1r05.qxt"}, "defaultV1r05.qxt"},
        {{"ECU1.V1r05.qxt", "V1r05.qxt", "default.qxt"}, "ECU1.V1r05.qxt"},
        {{"V1r05.qxt", "default.qxt"}, "V1r05.qxt"},
        {{"ECU1.V1r04.qxt", "default.qxt"}, "default.qxt"},
        // The default's name whether or not the file is there.
        {{}, "default.qxt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new folder for each row, since a file left from an earlier row could outrank the
        // expected one.
        korr::testing::TempDir dir;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the lookup.
        for (const std::string& name : c.files)
            std::ofstream(dir / name) << "<template/>";
        const korr::String folder = korr::testing::pathText(dir.path());
        const auto identity =
            vellora::EcuIdentity::legacy(korr::String("ECU1"), korr::String("V1r05"));
        EXPECT_EQ(txcore::installedDefaultLayoutPath(identity, folder),
                  folder + korr::String("/") + korr::String(c.expected));
    }
}

TEST(InstalledDefaultLayoutPath, TrimsTheVersionOfTheInstallerNames)
{
    korr::testing::TempDir dir;
    std::ofstream(dir / "default1.2.qxt") << "<template/>";
    const korr::String folder = korr::testing::pathText(dir.path());
    // The blanks around the version must go: " 1.2 " has to find "default1.2.qxt".
    const auto identity = vellora::EcuIdentity::legacy(korr::String("M"), korr::String(" 1.2 "));
    EXPECT_EQ(txcore::installedDefaultLayoutPath(identity, folder),
              folder + korr::String("/default1.2.qxt"));
    // The first file stays, so the same call must now prefer the name with "M" and cannot return a
    // remembered answer.
    std::ofstream(dir / "default.M1.2.qxt") << "<template/>";
    EXPECT_EQ(txcore::installedDefaultLayoutPath(identity, folder),
              folder + korr::String("/default.M1.2.qxt"));
}

} // namespace
