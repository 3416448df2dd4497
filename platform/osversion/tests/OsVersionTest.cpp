// The kernel's names from uname(2), the distribution's from os-release, and
// the reading of the os-release file as outside input.
#include "platform/osversion/OsVersion.h"

#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace fs = std::filesystem;
using namespace korr::platform;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(OsRelease, AssignmentsAsTheFileFormatWritesThem)
{
    const struct Case
    {
        std::string text;
        Entries entries;
    } cases[] = {
        {"", {}},
        {"ID=debian\nVERSION_ID=\"12\"\n", {{"ID", "debian"}, {"VERSION_ID", "12"}}},
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"",
         {{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"}}},
        {"NAME='Single $quoted \\n'", {{"NAME", "Single $quoted \\n"}}},
        // Escapes of double quotes; other backslashes stay.
        {"A=\"x\\\"y\\\\z\\$w\\`v\\n\"", {{"A", "x\"y\\z$w`v\\n"}}},
        {"A=bare\\\"value", {{"A", "bare\"value"}}},
        // Comments, blanks, CR LF line ends and surrounding blanks.
        {"# comment\n\n  \t\r\n  ID=arch \r\nX=1", {{"ID", "arch"}, {"X", "1"}}},
        {"EMPTY=\nQ=\"\"", {{"EMPTY", ""}, {"Q", ""}}},
        // Not assignments: skipped, the lines around them kept.
        {"1ID=x\nI-D=x\nID x\n=x\nA=\"unclosed\nB='unclosed\nOK=yes", {{"OK", "yes"}}},
        // Text after a closing quote is ignored; a key may repeat.
        {"A=\"one\" trailing\nA=two", {{"A", "one"}, {"A", "two"}}},
        // Control characters never reach a value.
        {"A=\"a\tb\x01"
         "c\x7f\"\nB=x\x1b[2J",
         {{"A", "abc"}, {"B", "x[2J"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseOsRelease(c.text), c.entries);
    }
    // A NUL byte is a control character like the others.
    EXPECT_EQ(parseOsRelease(std::string_view("A=x\0y\nB=z", 9)),
              (Entries{{"A", "xy"}, {"B", "z"}}));
}

TEST(OsRelease, TheDistributionsName)
{
    const struct Case
    {
        const char* text;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n"
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION=\"39 (Workstation)\"", "Fedora 39 (Workstation)"},
        {"NAME=Arch", "Arch"},
        {"VERSION=7", "7"},
        {"PRETTY_NAME=\nNAME=Alpine", "Alpine"},
        {"PRETTY_NAME=First\nPRETTY_NAME=Last", "Last"},
        {"ID=debian", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(osReleaseDistribution(c.text), c.name);
    }
}

TEST(OsVersion, ReleaseNumbersAsTheToolkitParsedThem)
{
    const struct Case
    {
        const char* release;
        int major, minor, micro;
    } cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"5.10", 5, 10, 0},
        {"4.19-rc1", 4, 19, 0},
        {"3.2.x", 3, 2, 0},
        {"6", -1, -1, -1},
        {"6.", -1, -1, -1},
        {"v6.1.0", -1, -1, -1},
        {"99999999999.1.1", -1, -1, -1},
        {"", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        int major = 0, minor = 0, micro = 0;
        kernelVersionNumbers(c.release, major, minor, micro);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(micro, c.micro);
    }
}

TEST(OsVersion, OnlyABoundedPartOfARegularFileIsRead)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "os-release", "PRETTY_NAME=\"Test OS 1\"\n");
    EXPECT_EQ(readOsReleaseFile((dir / "os-release").string()), "PRETTY_NAME=\"Test OS 1\"\n");
    // Through a link, as /etc/os-release usually is.
    fs::create_symlink(dir / "os-release", dir / "link");
    EXPECT_TRUE(readOsReleaseFile((dir / "link").string()).has_value());

    std::string big(kOsReleaseLimit + 100, '#');
    korr::testing::writeFile(dir / "big", big);
    const auto bounded = readOsReleaseFile((dir / "big").string());
    ASSERT_TRUE(bounded.has_value());
    EXPECT_EQ(bounded->size(), kOsReleaseLimit);

    // A pipe nobody writes to would block a reader: it is never read.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(readOsReleaseFile((dir / "fifo").string()), std::nullopt);
    EXPECT_EQ(readOsReleaseFile(dir.path().string()), std::nullopt) << "a folder";
    EXPECT_EQ(readOsReleaseFile("/dev/zero"), std::nullopt);
    EXPECT_EQ(readOsReleaseFile((dir / "missing").string()), std::nullopt);
}

TEST(OsVersion, TheKernelsNamesAndTheFirstReadableOsRelease)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "second", "NAME=Second\n");
    const OsVersion version =
        readOsVersion({(dir / "missing").string(), (dir / "second").string(), "/etc/os-release"});
    struct utsname names = {};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(version.kernelName, names.sysname);
    EXPECT_EQ(version.release, names.release);
    EXPECT_EQ(version.machine, names.machine);
    int major = 0, minor = 0, micro = 0;
    kernelVersionNumbers(names.release, major, minor, micro);
    EXPECT_EQ(version.major, major);
    EXPECT_EQ(version.minor, minor);
    EXPECT_EQ(version.micro, micro);
    EXPECT_EQ(version.distribution, "Second");

    EXPECT_EQ(readOsVersion({(dir / "missing").string()}).distribution, "");
    // The process's own is read once.
    EXPECT_EQ(&osVersion(), &osVersion());
    EXPECT_EQ(osVersion().kernelName, names.sysname);
}
