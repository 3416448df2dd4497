#include "platform/shell/MimeTypes.h"

#include <algorithm>
#include <gtest/gtest.h>

using korr::platform::mimeTypeIconNames;
using korr::platform::mimeTypeOfFileName;

TEST(MimeTypes, NamesThatSayNothingGiveNoType)
{
    // True with or without a MIME database: an unknown type is no type.
    for (const char* name : {"", "plain", "data.korr-no-such-extension", "."})
        EXPECT_EQ(mimeTypeOfFileName(name), "") << name;
    EXPECT_TRUE(mimeTypeIconNames("").empty());
}

TEST(MimeTypes, KnownTypesNameTheirThemeIconsMostSpecificFirst)
{
    const std::string type = mimeTypeOfFileName("notes.txt");
    if (type.empty())
        GTEST_SKIP() << "no shared MIME database installed";
    EXPECT_EQ(type, "text/plain");
    EXPECT_EQ(mimeTypeOfFileName("NOTES.TXT"), "text/plain");

    const std::vector<std::string> names = mimeTypeIconNames(type);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "text-plain");
    EXPECT_NE(std::find(names.begin(), names.end(), "text-x-generic"), names.end());
    for (const std::string& name : names)
        EXPECT_EQ(name.find("-symbolic"), std::string::npos) << name;
}
