// The installed default layout of a definition: the file of name and
// version, else of the version, else "default.qxt".
#include "app/file_browser/InstalledLayouts.h"
#include "ecu/definition/EcuIdentity.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(InstalledDefaultLayoutPath, TakesTheNamedFileThenTheVersionsThenTheDefault)
{
    struct Case
    {
        std::vector<std::string> files;
        const char* expected;
    };
    const Case cases[] = {
        {{"ECU1.V1r05.qxt", "V1r05.qxt", "default.qxt"}, "ECU1.V1r05.qxt"},
        {{"V1r05.qxt", "default.qxt"}, "V1r05.qxt"},
        {{"ECU1.V1r04.qxt", "default.qxt"}, "default.qxt"},
        // The default's name whether or not the file is there.
        {{}, "default.qxt"},
    };
    for (const Case& c : cases) {
        korr::testing::TempDir dir;
        for (const std::string& name : c.files)
            std::ofstream(dir / name) << "<template/>";
        const korr::String folder = korr::testing::pathText(dir.path());
        const auto identity =
            vellora::EcuIdentity::legacy(korr::String("ECU1"), korr::String("V1r05"));
        EXPECT_EQ(txcore::installedDefaultLayoutPath(identity, folder),
                  folder + korr::String("/") + korr::String(c.expected));
    }
}

} // namespace
