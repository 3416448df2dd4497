#include "core/runtime/shell/ShellLink.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace korr;
using korr::testing::pathText;
namespace fs = std::filesystem;

TEST(ShellLinkFileTest, OnlyALinkEntryAsTheFirstGroupReads)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool link;
        const char* url;
        const char* description;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Link\nName=n\nURL=file:///x\n", true, "file:///x", ""},
        {"no final newline, CRLF, comments, blanks around '='",
         "# made by hand\r\n\r\n[Desktop Entry]\r\nType = Link\r\nComment= d \r\nURL=file:///x",
         true, "file:///x", "d"},
        {"byte-order mark", "\xEF\xBB\xBF[Desktop Entry]\nType=Link\nURL=file:///x\n", true,
         "file:///x", ""},
        {"localised keys and later groups are not ours",
         "[Desktop Entry]\nType=Link\nComment[de]=de\nComment=en\nURL=file:///x\n"
         "[Desktop Action a]\nURL=file:///y\nComment=other\n",
         true, "file:///x", "en"},
        {"the first of a repeated key counts",
         "[Desktop Entry]\nType=Link\nURL=file:///x\nURL=file:///y\n", true, "file:///x", ""},
        {"no Name is tolerated", "[Desktop Entry]\nURL=http://h/\nType=Link\n", true, "http://h/",
         ""},
        {"an application", "[Desktop Entry]\nType=Application\nExec=rm -rf /\nURL=file:///x\n",
         false, "", ""},
        {"no type", "[Desktop Entry]\nURL=file:///x\n", false, "", ""},
        {"no URL", "[Desktop Entry]\nType=Link\nName=n\n", false, "", ""},
        {"an empty URL", "[Desktop Entry]\nType=Link\nURL=\n", false, "", ""},
        {"another first group", "[Other]\nType=Link\nURL=file:///x\n", false, "", ""},
        {"a key before the group", "Type=Link\n[Desktop Entry]\nType=Link\nURL=file:///x\n", false,
         "", ""},
        {"a line without '='", "[Desktop Entry]\nType=Link\nURL file:///x\n", false, "", ""},
        {"a NUL byte", "[Desktop Entry]\nType=Link\nURL=file:///x\0/y\n"s, false, "", ""},
        {"empty", "", false, "", ""},
        {"the group alone", "[Desktop Entry]", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellLinkFile link;
        link.description = "unchanged";
        ASSERT_EQ(parseShellLinkFile(c.text, link), c.link);
        if (c.link) {
            EXPECT_EQ(link.url, String(c.url));
            EXPECT_EQ(link.description, String(c.description));
        } else {
            EXPECT_EQ(link.description, String("unchanged"));
        }
    }
}

TEST(ShellLinkFileTest, TextsWithEscapesAndBlanksAtTheirEndsRoundTrip)
{
    const ShellLinkFile link{" two  words ", "line 1\nline\t2\r\\s is not a blank\\",
                             fileUrlOfPath("/tmp/a b/ä%#?.txt")};
    const std::string text = formatShellLinkFile(link);
    EXPECT_EQ(text.find("Exec"), std::string::npos);
    ShellLinkFile back;
    ASSERT_TRUE(parseShellLinkFile(text, back)) << text;
    EXPECT_EQ(back.name, link.name);
    EXPECT_EQ(back.description, link.description);
    EXPECT_EQ(back.url, String("file:///tmp/a%20b/%C3%A4%25%23%3F.txt"));
    EXPECT_EQ(back.targetPath(), String::fromUtf8("/tmp/a b/ä%#?.txt"));
    // An unknown escape keeps its backslash.
    ASSERT_TRUE(
        parseShellLinkFile("[Desktop Entry]\nType=Link\nComment=a\\qb\nURL=file:///x", back));
    EXPECT_EQ(back.description, String("a\\qb"));
}

TEST(ShellLinkFileTest, OnlyLocalFileUrlsHaveATargetPath)
{
    const struct
    {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///home/u/a%20b", "/home/u/a b"},
        {"FILE:///x", "/x"},
        {"file://localhost/x", "/x"},
        {"file://server/share/x", ""},
        {"file:relative", ""},
        {"file:///broken%2", ""},
        {"file:///cut%00here", ""},
        {"http://example.org/x", ""},
        {"/plain/path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ShellLinkFile link;
        link.url = c.url;
        EXPECT_EQ(link.targetPath(), String(c.path));
    }
}

TEST(ShellLinkFileTest, TheReaderTakesOnlySmallRegularFiles)
{
    korr::testing::TempDir dir;
    const std::string entry = "[Desktop Entry]\nType=Link\nURL=file:///x\n";
    // Padded with a comment to exactly the bound, and one byte over it.
    std::string full = entry + "#";
    full += std::string(kMaxShellLinkFileSize - full.size() - 1, 'x') + "\n";
    ASSERT_EQ(full.size(), kMaxShellLinkFileSize);
    korr::testing::writeFile(dir / "full.desktop", full);
    korr::testing::writeFile(dir / "over.desktop", full + "\n");
    fs::create_directory(dir / "folder.desktop");
    ASSERT_EQ(::mkfifo((dir / "pipe.desktop").c_str(), 0600), 0);

    ShellLinkFile link;
    EXPECT_TRUE(readShellLinkFile(pathText(dir / "full.desktop"), link));
    EXPECT_EQ(link.url, String("file:///x"));
    // A pipe without a writer would block an open that waits for one.
    for (const char* name : {"over.desktop", "folder.desktop", "pipe.desktop", "missing.desktop"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readShellLinkFile(pathText(dir / name), link));
    }
    EXPECT_FALSE(readShellLinkFile(String(), link));
}

TEST(ShellLinkFileTest, WritingReplacesTheWholeFile)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "l.desktop", std::string(1000, '#'));
    const ShellLinkFile link{"n", "d", "file:///x"};
    ASSERT_TRUE(writeShellLinkFile(pathText(dir / "l.desktop"), link));
    EXPECT_EQ(korr::testing::readFile(dir / "l.desktop"), formatShellLinkFile(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(writeShellLinkFile(pathText(dir / "no" / "l.desktop"), link));
}
