/*
 * Exercises the korr file functions against the real file system of a POSIX host: path text,
 * folder lookup, file information, copying, moving, deleting, temporary names and folder scans.
 * Most tests build a small tree in their own temporary folder, call a korr function and then check
 * the outcome with std::filesystem or with test helpers that do not use the function under test.
 * Small scope guards change the environment, the creation mask or a folder override for one block
 * and put it back at its end. Such state, like the current folder and the global locale, belongs
 * to the whole process, so these tests must not run side by side in threads. The scan tests share
 * a fixture that passes itself to the scan's callbacks and collects errors and progress calls.
 */
#include "core/runtime/files/Files.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

using korr::String;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of a block, or removes it when the value is null, and
// restores the earlier state afterwards. Guards for the same variable must be nested, because each
// one restores what it found on entry.
class EnvScope
{
public:
    EnvScope(const char* name, const char* value) : name_(name)
    {
        // The value is copied into a string before the variable changes, since setenv and unsetenv
        // may invalidate the pointer that getenv returned.
        if (const char* v = std::getenv(name))
            old_ = v, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope()
    {
        // A variable that did not exist before is removed again instead of being set to an empty
        // text, as programs can tell the two apart.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // guard. The tests pass string literals.
    const char* name_;
    std::string old_;
    // Tells a variable that was set to an empty text from one that was not set at all; old_ is
    // empty in both cases.
    bool had_ = false;
};

// Sets the mask for permissions of new files during a block. The exchange hands back the former
// mask, which the destructor sets again, so a test that compares exact modes does not depend on
// the shell that started it.
class UmaskScope
{
public:
    explicit UmaskScope(unsigned mask) : old_(korr::platform::exchangeFileCreationMask(mask)) {}
    ~UmaskScope() { korr::platform::exchangeFileCreationMask(old_); }

private:
    unsigned old_;
};

// A process locale with a decimal comma and digit grouping.
struct CommaPunct : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // The text is one byte with the value three, not the digit character: groups of three digits,
    // so that 2000 would print as 2.000 under this locale.
    std::string do_grouping() const override { return "\3"; }
};

// Gives the permission bits with set-user, set-group and sticky bits as a plain number, ready to
// compare with an octal literal such as 0600u. Links are followed. A path that does not exist
// gives 07777, because the unknown permission value has all these bits set, so a vanished file
// fails a comparison with 0600 or 0644.
unsigned modeOf(const fs::path& p)
{
    return static_cast<unsigned>(fs::status(p).permissions()) & 07777;
}

} // namespace

// Both overrides are tested the same way: the path is fetched while the guard lives and examined
// after it has ended, which also shows that the created folders outlast the guard.
TEST(Files, ProgramFolderLiesBelowMakerAndProduct)
{
    korr::testing::TempDir dir;
    String over(dir.path().wstring());
    String folder;
    {
        const korr::RoamingDataOverrideScope roaming(over);
        folder = korr::programFolder(1, true);
    }
    // Asked again without the override, the function must give another folder; an equal answer
    // would mean that the override is still in force.
    EXPECT_NE(korr::programFolder(1, false), folder) << "the guard put the user's folder back";
    EXPECT_EQ(folder, korr::combinePath(korr::combinePath(over, "KORR"), "TXv4"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.toStdWString()));

    String logs, notCreated;
    {
        const korr::DocumentsOverrideScope documents(pathText(dir / "docs"));
        logs = korr::programDataPath("Logs");
        // With false the path is still put together and returned, but the folder is not created,
        // as the last check of this test confirms.
        notCreated = korr::programDataPath("Later", false);
    }
    EXPECT_EQ(logs, pathText(dir / "docs" / "KORR" / "TXv4" / "Logs"));
    EXPECT_TRUE(fs::is_directory(dir / "docs" / "KORR" / "TXv4" / "Logs"));
    EXPECT_FALSE(fs::exists(notCreated.toUtf8()));
}

// Without a guard the folder is the one that holds the running executable. Guards may be nested:
// the end of the inner one brings back the outer one's folder, not the executable's, so a guard
// has to remember the value it replaced.
TEST(Files, TheApplicationFolderIsReplacedForAGuardsLife)
{
    korr::testing::TempDir dir;
    const String own = korr::applicationFolder();
    EXPECT_EQ(own, pathText(fs::path(korr::executablePath().toUtf8()).parent_path()));
    {
        const korr::ApplicationFolderScope outer(pathText(dir / "outer"));
        EXPECT_EQ(korr::applicationFolder(), pathText(dir / "outer"));
        {
            const korr::ApplicationFolderScope inner(pathText(dir / "inner"));
            EXPECT_EQ(korr::applicationFolder(), pathText(dir / "inner"));
        }
        EXPECT_EQ(korr::applicationFolder(), pathText(dir / "outer"));
    }
    EXPECT_EQ(korr::applicationFolder(), own);
}

TEST(Files, UnknownSpecialFolderKindIsRefused)
{
    try {
        // The call has to throw. If it returns, FAIL() records the failure and leaves the test; it
        // throws no korr::Exception, so the handler below cannot hide it.
        korr::specialFolder(9);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "GetCSIDL(): Invalid path constant 9");
    }
}

TEST(Files, PathParts)
{
    // The columns differ in which dot they cut at. For a.tar.gz the extension and the stem split
    // at the last dot, giving .gz and a.tar, while the base name ends at the first dot, giving a.
    // A leading dot starts no extension, so .bashrc stays whole. A trailing dot counts as an
    // extension of its own, and dots in folder names play no part. The root is its own parent and
    // has no file name.
    struct Case
    {
        const char* path;
        const char* name;
        const char* extension;
        const char* stem;
        const char* baseName;
        const char* parent;
        const char* withoutExtension;
    } cases[] = {
        {"/a/b/a.tar.gz", "a.tar.gz", ".gz", "a.tar", "a", "/a/b", "/a/b/a.tar"},
        {"log", "log", "", "log", "log", "", "log"},
        {"/a/.bashrc", ".bashrc", "", ".bashrc", ".bashrc", "/a", "/a/.bashrc"},
        {"/a/x.y/file", "file", "", "file", "file", "/a/x.y", "/a/x.y/file"},
        {"rel/cal.", "cal.", ".", "cal", "cal", "rel", "rel/cal"},
        {"/", "", "", "", "", "/", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(korr::fileName(c.path), c.name) << c.path;
        EXPECT_EQ(korr::fileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(korr::fileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(korr::fileBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(korr::parentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(korr::pathWithoutExtension(c.path), c.withoutExtension) << c.path;
    }
    EXPECT_EQ(korr::extensionText("/a/map.CAL"), "CAL");
    // The comparison ignores case and looks at the last extension alone, which is why map.cal.bak
    // does not count as a cal file.
    EXPECT_TRUE(korr::hasExtension("/a/map.CAL", "cal"));
    EXPECT_FALSE(korr::hasExtension("/a/map.cal.bak", "cal"));
    EXPECT_EQ(korr::combinePath("/a", "b"), "/a/b");
    // A separator that is already there is not doubled.
    EXPECT_EQ(korr::combinePath("/a/", "b"), "/a/b");
    // A backslash is an ordinary character in a file name here, so turning it into a slash would
    // name a different file.
    EXPECT_EQ(korr::preferredPath("a/b\\c"), "a/b\\c");
}

TEST(Files, RootsAndNetworkPaths)
{
    EXPECT_EQ(korr::rootPath("/x/y"), "/");
    EXPECT_EQ(korr::rootPath("x/y"), "");
    EXPECT_TRUE(korr::isAbsolutePath("/x"));
    EXPECT_FALSE(korr::isAbsolutePath("x"));
    EXPECT_TRUE(korr::isRootPath("/"));
    EXPECT_FALSE(korr::isRootPath("/x"));
    EXPECT_FALSE(korr::isRootPath(""));

    struct Case
    {
        const wchar_t* path;
        bool unc, server;
    } cases[] = {
        {L"\\\\server\\share\\x", true, false},
        {L"\\\\server", true, true},
        {L"\\\\?\\server", true, true},
        {L"//server/share", true, false},
        {L"//server", true, true},
        {L"/server", false, false},
        {L"server", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(korr::isUncPath(c.path), c.unc) << String(c.path);
        EXPECT_EQ(korr::isUncServerPath(c.path), c.server) << String(c.path);
    }
}

TEST(Files, FileUrlsBecomeLocalPaths)
{
    // An empty result stands for a URL that names no usable local path: a broken or cut-off
    // escape, an encoded zero byte, a relative path, or a server without a share. The host
    // localhost is dropped, while another host turns into a path with two leading slashes. Text
    // without the file scheme passes through unchanged.
    struct Case
    {
        const char* text;
        const char* path;
    } cases[] = {
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"FILE://localhost/x", "/x"},
        {"file://server/share/x", "//server/share/x"},
        {"file:/x/y", "/x/y"},
        {"file:///%C3%A9t%C3%A9", "/\xC3\xA9t\xC3\xA9"},
        {"file:///a%FF%C3.cal", "/a\xFF\xC3.cal"}, // bytes that are no UTF-8 stay
        {"file:///a%zz", ""},
        {"file:///a%2", ""},
        {"file:///a%00b", ""},
        {"file:relative", ""},
        {"file://server", ""},
        {"/plain/path", "/plain/path"},
        {"relative/path", "relative/path"},
    };
    // Results are compared as native bytes, because the row with %FF and %C3 yields a name that is
    // not valid UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(korr::nativeBytesOfPath(korr::normalisePath(c.text)), c.path) << c.text;
    // The scheme is recognised in any case, but it has to stand at the very start of the text.
    EXPECT_TRUE(korr::isFileUrl("File:///x"));
    EXPECT_FALSE(korr::isFileUrl("/file:"));
}

// Dots are resolved in the text alone, so the folders named here need not exist: a/../b/./c loses
// a together with the two dots and the single dot, and becomes b/c below the current folder.
TEST(Files, FullPathsResolveDotsByText)
{
    String cwd = pathText(fs::current_path());
    EXPECT_EQ(korr::fullPathName("a/../b/./c"), korr::combinePath(cwd, "b/c"));
    EXPECT_EQ(korr::fullPathName("/x/y/../z"), "/x/z");
    // An empty path stays empty and does not turn into the current folder.
    EXPECT_EQ(korr::fullPathName(""), "");
    EXPECT_EQ(korr::absolutePath("q"), korr::combinePath(cwd, "q"));
    EXPECT_EQ(korr::driveType("relative"), 0u);
    EXPECT_EQ(korr::driveType(""), 0u);
}

TEST(Files, ShortFolderPathsBeginWithTheFolderName)
{
    korr::testing::TempDir config;
    EnvScope home("HOME", "/home/tester");
    // An empty configuration folder takes the place of the user's own, so that personal desktop
    // folder settings cannot change the names expected below.
    EnvScope xdg("XDG_CONFIG_HOME", config.path().c_str());
    // The part up to the home folder is cut when the path lies in the matching folder. Prefixes
    // match without regard to case, but the rest keeps the spelling of the input:
    // /HOME/tester/documents/x.cal gives documents/x.cal. Paths under another home and relative
    // paths come back unchanged.
    struct Case
    {
        const char* path;
        const char* shortPath;
    } cases[] = {
        {"/home/tester/Documents/KORR/x.cal", "Documents/KORR/x.cal"},
        {"/HOME/tester/documents/x.cal", "documents/x.cal"},
        {"/home/tester/Public/x.cal", "Public/x.cal"},
        {"/home/other/Documents/x.cal", "/home/other/Documents/x.cal"},
        {"relative/x.cal", "relative/x.cal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::shortDocumentsPath(c.path), c.shortPath) << c.path;
    EXPECT_EQ(korr::shortFolderPath("/home/tester/Downloads/a", 7), "Downloads/a");
}

TEST(Files, SmallTexts)
{
    // A final y becomes ies, a final x or s takes es, and other words take s. An empty word yields
    // the bare ending.
    struct Plural
    {
        const char* word;
        const char* plural;
    } plurals[] = {
        {"entry", "entries"}, {"box", "boxes"}, {"map", "maps"}, {"bus", "buses"}, {"", "s"}};
    for (const Plural& p : plurals)
        EXPECT_EQ(korr::pluralOf(p.word), p.plural) << p.word;

    // Megabytes are counted as 1048576 bytes, but 1000 of them make a gigabyte: 1073741824 bytes
    // are 1024 MB, hence 1.02 GB. The change of unit comes at exactly 1000 MB, so 999 MB is still
    // shown in MB and 1048576000 bytes read 1.00 GB.
    EXPECT_EQ(korr::sizeText(1073741824ULL), "1.02 GB");
    EXPECT_EQ(korr::sizeText(10485760ULL), "10.00 MB");
    EXPECT_EQ(korr::sizeText(0), "0.00 MB");
    EXPECT_EQ(korr::sizeText(999ULL * 1048576), "999.00 MB");
    EXPECT_EQ(korr::sizeText(1048576000ULL), "1.00 GB");
    // Size texts must not follow the process locale; with the comma facet a locale-aware format
    // would give 2,00 GB. The locale object owns the facet and frees it. The old locale returns
    // before the check, so later tests do not inherit the comma.
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    String underLocale = korr::sizeText(2000ULL * 1048576);
    std::locale::global(old);
    EXPECT_EQ(underLocale, "2.00 GB");

    EXPECT_TRUE(korr::startsWithText("/a/b", "/a"));
    // An empty prefix matches every text, and unlike the extension test this comparison respects
    // case.
    EXPECT_TRUE(korr::startsWithText("/a/b", ""));
    EXPECT_FALSE(korr::startsWithText("/a/b", "/A"));
    EXPECT_FALSE(korr::startsWithText("x/a/b", "/a"));
}

TEST(Files, InformationAndTimes)
{
    korr::testing::TempDir dir;
    writeFile(dir / "f.cal", "12345");
    fs::create_directory(dir / "sub");

    korr::FileInfo info;
    ASSERT_TRUE(korr::getFileInfo(pathText(dir / "f.cal"), info));
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.attributes & korr::fileAttributeDirectory, 0u);
    // One trailing separator is fine.
    EXPECT_TRUE(korr::getFileInfo(pathText(dir / "sub") + "/", info));
    EXPECT_NE(info.attributes & korr::fileAttributeDirectory, 0u);
    EXPECT_FALSE(korr::getFileInfo(pathText(dir / "missing"), info));

    EXPECT_TRUE(korr::pathExists(pathText(dir / "f.cal")));
    EXPECT_TRUE(korr::pathExists("/"));
    EXPECT_TRUE(korr::directoryExists("/"));
    EXPECT_TRUE(korr::directoryExists(pathText(dir / "sub")));
    EXPECT_FALSE(korr::directoryExists(pathText(dir / "f.cal")));
    EXPECT_FALSE(korr::pathExists(pathText(dir / "missing")));
    // For a file the answer is the folder that holds it, for a folder it is the folder itself.
    EXPECT_EQ(korr::folderOf(pathText(dir / "f.cal")), pathText(dir.path()));
    EXPECT_EQ(korr::folderOf(pathText(dir / "sub")), pathText(dir / "sub"));
    // Only the root of the path has to exist, so a missing entry below it does not matter.
    EXPECT_TRUE(korr::rootExists(pathText(dir / "missing")));
    // A missing file reports size 0 just as an empty one does; callers who need the difference
    // must ask pathExists or getFileInfo.
    EXPECT_EQ(korr::fileSize(pathText(dir / "missing")), 0u);

    EXPECT_FALSE(korr::isReadOnlyFile(pathText(dir / "f.cal")));
    ASSERT_TRUE(korr::setReadOnly(pathText(dir / "f.cal"), true));
    EXPECT_TRUE(korr::isReadOnlyFile(pathText(dir / "f.cal")));
    ASSERT_TRUE(korr::setReadOnly(pathText(dir / "f.cal"), false));
    EXPECT_FALSE(korr::isReadOnlyFile(pathText(dir / "f.cal")));
    EXPECT_FALSE(korr::setReadOnly(pathText(dir / "missing"), true));

    // Thirty days and an hour old, then touched.
    fs::last_write_time(dir / "f.cal",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 30 + 1));
    // Age is counted in whole days, rounded down: 30 days and 1 hour give 30. The extra hour keeps
    // the file beyond the 30-day mark, and the time the test itself takes is far too short to
    // reach 31.
    EXPECT_EQ(korr::fileAgeDays(pathText(dir / "f.cal")), 30u);
    // Taken while the file still bears its month-old time, so the strict comparison after the
    // touch holds even on a file system with coarse time stamps.
    std::uint64_t before = korr::readFileTime(pathText(dir / "f.cal"));
    ASSERT_TRUE(korr::touchFile(pathText(dir / "f.cal")));
    EXPECT_EQ(korr::fileAgeDays(pathText(dir / "f.cal")), 0u);
    EXPECT_GT(korr::fileLastWriteTime(pathText(dir / "f.cal")), before);
    EXPECT_FALSE(korr::touchFile(pathText(dir / "missing")));
    // A file from the future is no age at all.
    fs::last_write_time(dir / "f.cal", fs::file_time_type::clock::now() + std::chrono::hours(24));
    EXPECT_EQ(korr::fileAge(pathText(dir / "f.cal")), 0u);

    try {
        // Here a missing file is reported by an exception that names the path, whereas
        // getFileInfo, setReadOnly and touchFile answer false.
        korr::readFileTime(pathText(dir / "missing"));
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Cannot read file time of '" + pathText(dir / "missing") + "'.");
    }
}

TEST(Files, SameFileThroughLinks)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "real" / "sub");
    writeFile(dir / "real" / "sub" / "f", "");
    fs::create_directory_symlink(dir / "real", dir / "link");
    fs::create_directory(dir / "other");

    // The two texts differ and meet only once the link is resolved, so a comparison of path text
    // would not be enough.
    EXPECT_TRUE(korr::isSameFile(pathText(dir / "link" / "sub" / "f"),
                                 pathText(dir / "real" / "sub" / "f")));
    EXPECT_FALSE(korr::isSameFile(pathText(dir / "real"), pathText(dir / "other")));
    // A path that leads nowhere is not the same file even as itself, because there is no file to
    // identify.
    EXPECT_FALSE(korr::isSameFile(pathText(dir / "missing"), pathText(dir / "missing")));
    // The folder comes first and the path to look for second. As text, link is no prefix of
    // real/sub/f, so links must be resolved before the comparison. A folder also counts as its own
    // parent, as the next check shows.
    EXPECT_TRUE(
        korr::isSameOrParentFolder(pathText(dir / "link"), pathText(dir / "real" / "sub" / "f")));
    EXPECT_TRUE(
        korr::isSameOrParentFolder(pathText(dir / "real" / "sub"), pathText(dir / "link" / "sub")));
    EXPECT_FALSE(
        korr::isSameOrParentFolder(pathText(dir / "other"), pathText(dir / "real" / "sub" / "f")));
}

TEST(Files, ContentsCompareBlockByBlock)
{
    korr::testing::TempDir dir;
    // Files a and c have the same length and differ in one byte at offset 700, so neither the size
    // nor the first block gives them away. The file short is a true prefix of a, one byte less,
    // and tests the opposite case.
    std::string base(1000, 'x');
    std::string late = base;
    late[700] = 'y'; // in the second block
    writeFile(dir / "a", base);
    writeFile(dir / "b", base);
    writeFile(dir / "c", late);
    writeFile(dir / "short", base.substr(0, 999));
    writeFile(dir / "e1", "");
    writeFile(dir / "e2", "");
    EXPECT_TRUE(korr::filesEqual(pathText(dir / "a"), pathText(dir / "b")));
    EXPECT_FALSE(korr::filesEqual(pathText(dir / "a"), pathText(dir / "c")));
    EXPECT_FALSE(korr::filesEqual(pathText(dir / "a"), pathText(dir / "short")));
    EXPECT_TRUE(korr::filesEqual(pathText(dir / "e1"), pathText(dir / "e2")));
    // Two empty files are equal but two missing ones are not, so a failed open must not be treated
    // like a file without content.
    EXPECT_FALSE(korr::filesEqual(pathText(dir / "missing"), pathText(dir / "missing2")));
}

TEST(Files, ReadingAndSavingWholeFiles)
{
    korr::testing::TempDir dir;
    const std::string text = "caf\xC3\xA9\n";
    // The qualified korr::writeFile is the function under test; the bare writeFile and readFile
    // used elsewhere are the test helpers.
    ASSERT_TRUE(korr::writeFile(pathText(dir / "t.txt"), text.data(), text.size()));
    EXPECT_EQ(korr::readTextFile(pathText(dir / "t.txt")), text);
    EXPECT_EQ(korr::readUtf8File(pathText(dir / "t.txt")), String(L"caf\u00e9\n"));
    // The file held six bytes before. Reading back just x shows that writing replaces the content
    // and leaves no old tail behind it.
    ASSERT_TRUE(korr::writeFile(pathText(dir / "t.txt"), "x", 1));
    EXPECT_EQ(korr::readTextFile(pathText(dir / "t.txt")), "x");
    // The parent folder is not created on the way, so the write fails.
    EXPECT_FALSE(korr::writeFile(pathText(dir / "missing" / "t.txt"), "x", 1));
    // A missing file reads as an empty text, which a caller cannot tell from an empty file.
    EXPECT_EQ(korr::readTextFile(pathText(dir / "missing")), "");
}

TEST(Files, UniqueNumberedNames)
{
    korr::testing::TempDir dir;
    // Returns the last part of the result only, to keep the expectations short; the check at the
    // end of the test covers the full path.
    auto unique = [&](const char* name) {
        return korr::fileName(korr::uniqueNumberedName(pathText(dir / name)));
    };
    // The number goes before the first dot and has at least three digits. A name without a number
    // starts at 000, and numbers already taken are passed over.
    EXPECT_EQ(unique("log.qlo"), "log000.qlo");
    writeFile(dir / "log000.qlo", "");
    fs::create_directory(dir / "log001.qlo"); // a folder takes the name too
    EXPECT_EQ(unique("log.qlo"), "log002.qlo");
    // Digits at the end of the name are the starting point and are replaced: 7 is followed by 008,
    // and 099 by 100. The search goes up from there and does not return to lower free numbers.
    EXPECT_EQ(unique("log7.qlo"), "log008.qlo");
    EXPECT_EQ(unique("log099.qlo"), "log100.qlo");
    EXPECT_EQ(unique("log.tar.gz"), "log000.tar.gz");
    EXPECT_EQ(unique("123"), "124");
    // Nineteen digits are not counted up. They stay as part of the name and a fresh 000 is
    // appended.
    EXPECT_EQ(unique("x1234567890123456789.qlo"), "x1234567890123456789000.qlo");
    EXPECT_EQ(korr::uniqueNumberedName(pathText(dir / "log.qlo")), pathText(dir / "log002.qlo"));
}

TEST(Files, UniqueCopyNames)
{
    korr::testing::TempDir dir;
    auto unique = [&](const char* name) {
        return korr::fileName(korr::uniqueCopyName(pathText(dir / name)));
    };
    // x.cal does not exist, yet the answer is x (1).cal: the function always looks for a new copy
    // name and does not offer the name it was given.
    EXPECT_EQ(unique("x.cal"), "x (1).cal");
    EXPECT_EQ(unique("x (1).cal"), "x (2).cal");
    writeFile(dir / "x (2).cal", "");
    // Counting goes on from the number in the brackets: after 1 comes 2, which is taken by now, so
    // 3 is the answer.
    EXPECT_EQ(unique("x (1).cal"), "x (3).cal");
    // A missing blank before the bracket is added, and in the next check several blanks shrink to
    // one.
    EXPECT_EQ(unique("x(4).cal"), "x (5).cal");
    EXPECT_EQ(unique("x   (7).tar.gz"), "x (8).tar.gz");
    // Brackets with no digits, or with anything besides digits, belong to the name and get a
    // number of their own behind them.
    EXPECT_EQ(unique("x ().cal"), "x () (1).cal");
    // Nothing is left in front of the bracket, but the separating blank is written all the same.
    EXPECT_EQ(unique("(9)"), " (10)");
    EXPECT_EQ(unique("x (a1).cal"), "x (a1) (1).cal");
}

TEST(Files, TemporaryNames)
{
    korr::testing::TempDir dir;
    {
        EnvScope tmp("TMPDIR", dir.path().c_str());
        // The temporary folder is returned with a separator at its end, so a file name can be
        // appended directly.
        EXPECT_EQ(korr::tempPath(), pathText(dir.path()) + "/");
        fs::create_directory(dir / "sub");
        // The first argument is a prefix, of which the name keeps the first three characters; the
        // second is a folder below the temporary folder. That folder has to exist, as the call
        // with a missing one throws instead of creating it.
        String inSub = korr::GenerateTemporaryFileNameSubDir("subfile", "sub");
        EXPECT_EQ(korr::parentPath(inSub), pathText(dir / "sub"));
        EXPECT_TRUE(korr::fileName(inSub).StartsWith(L"sub"));
        String inTemp = korr::GenerateTemporaryFileName("q");
        EXPECT_EQ(korr::parentPath(inTemp), pathText(dir.path()));
        try {
            korr::GenerateTemporaryFileNameSubDir("x", "missing");
            FAIL();
        } catch (const korr::WinApiException& e) {
            EXPECT_TRUE(e.message().StartsWith(L"GenerateTemporaryFileNameSubDir()"))
                << e.message();
        }
    }
    {
        // A relative TMPDIR is ignored and the fallback is used, as it is for an unset variable;
        // otherwise the place would depend on the current folder.
        EnvScope tmp("TMPDIR", "relative/tmp");
        EXPECT_EQ(korr::tempPath(), "/tmp/");
    }
    {
        EnvScope tmp("TMPDIR", nullptr);
        EXPECT_EQ(korr::tempPath(), "/tmp/");
    }
    // The same prefix twice must give two names. The file is created along with its name, which
    // the check for a regular file confirms, so the name is already taken when the second call
    // looks for one.
    String a = korr::GenerateTemporaryFileName("abcdef", pathText(dir.path()));
    String b = korr::GenerateTemporaryFileName("abcdef", pathText(dir.path()));
    EXPECT_NE(a, b);
    EXPECT_TRUE(korr::fileName(a).StartsWith(L"abc"));
    EXPECT_TRUE(korr::fileName(a).EndsWith(L".tmp"));
    EXPECT_FALSE(korr::fileName(a).StartsWith(L"abcd"));
    EXPECT_TRUE(korr::isRegularFile(a));
    EXPECT_THROW(korr::GenerateTemporaryFileName("x", pathText(dir / "missing")),
                 korr::WinApiException);
}

TEST(Files, CopyMoveAndDelete)
{
    // With this mask a file created in the usual way has mode 0644, which the mode check further
    // down relies on.
    UmaskScope mask(022);
    korr::testing::TempDir dir;
    writeFile(dir / "a", "alpha");
    writeFile(dir / "b", "beta");
    // Without leave to replace, the copy fails and the target keeps its content, as the next check
    // shows.
    EXPECT_FALSE(korr::copyFile(pathText(dir / "a"), pathText(dir / "b"), false));
    EXPECT_EQ(readFile(dir / "b"), "beta");
    EXPECT_TRUE(korr::copyFile(pathText(dir / "a"), pathText(dir / "b"), true));
    EXPECT_EQ(readFile(dir / "b"), "alpha");

    fs::permissions(dir / "a", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "d");
    // A move to a free name keeps the file's own mode, 0600 here.
    ASSERT_TRUE(korr::moveFile(pathText(dir / "a"), pathText(dir / "d" / "a"), false));
    EXPECT_EQ(modeOf(dir / "d" / "a"), 0600u);
    ASSERT_TRUE(korr::moveFile(pathText(dir / "d" / "a"), pathText(dir / "b"), true)); // replaces b
    EXPECT_EQ(readFile(dir / "b"), "alpha");
    // The source came with mode 0600, but the replaced file shows 0644: moving over an existing
    // target brings the new content without passing on the permissions of the source.
    EXPECT_EQ(modeOf(dir / "b"), 0644u);
    EXPECT_FALSE(korr::moveFile(pathText(dir / "missing"), pathText(dir / "c"), false));

    EXPECT_TRUE(korr::deleteFile(pathText(dir / "b")));
    EXPECT_FALSE(korr::deleteFile(pathText(dir / "b")));
    // Folders are refused, even an empty one.
    EXPECT_FALSE(korr::deleteFile(pathText(dir / "d")));
}

TEST(Files, ShellOperationsNeverReplaceTargets)
{
    korr::testing::TempDir dir;
    // The trash lies below this folder, so the delete at the end of the test does not fill the
    // user's own. The temporary path text may die after this statement, because setenv copies the
    // value.
    EnvScope home("XDG_DATA_HOME", (dir / "data").c_str());
    fs::create_directories(dir / "src" / "folder");
    writeFile(dir / "src" / "a.cal", "a");
    writeFile(dir / "src" / "folder" / "inner", "i");
    writeFile(dir / "src" / "b.cal", "b");

    const std::vector<String> sources = {pathText(dir / "src" / "a.cal"),
                                         pathText(dir / "src" / "folder")};
    // The target folder does not exist yet; the copy creates it and takes whole folders with their
    // content.
    ASSERT_TRUE(korr::shellCopyFiles(sources, pathText(dir / "copy")));
    EXPECT_EQ(readFile(dir / "copy" / "a.cal"), "a");
    EXPECT_EQ(readFile(dir / "copy" / "folder" / "inner"), "i");
    EXPECT_TRUE(fs::exists(dir / "src" / "a.cal"));

    writeFile(dir / "copy" / "a.cal", "changed");
    // The name is taken in the target folder, so the call fails and the changed text stays.
    // Nothing is merged or renamed.
    EXPECT_FALSE(korr::shellCopyFiles({pathText(dir / "src" / "a.cal")}, pathText(dir / "copy")));
    EXPECT_EQ(readFile(dir / "copy" / "a.cal"), "changed");

    ASSERT_TRUE(korr::shellMoveFiles(sources, pathText(dir / "moved")));
    EXPECT_FALSE(fs::exists(dir / "src" / "a.cal"));
    EXPECT_EQ(readFile(dir / "moved" / "folder" / "inner"), "i");

    // Several targets pair up with the sources; so does a rename.
    ASSERT_TRUE(korr::shellFileOperation(
        korr::shellCopy, {pathText(dir / "src" / "b.cal"), pathText(dir / "moved" / "a.cal")},
        {pathText(dir / "b2.cal"), pathText(dir / "a2.cal")}));
    EXPECT_EQ(readFile(dir / "b2.cal"), "b");
    EXPECT_EQ(readFile(dir / "a2.cal"), "a");
    ASSERT_TRUE(korr::shellFileOperation(korr::shellRename, {pathText(dir / "b2.cal")},
                                         {pathText(dir / "b3.cal")}));
    EXPECT_EQ(readFile(dir / "b3.cal"), "b");
    // One source with two targets cannot be paired, and a copy without a target has nowhere to go,
    // so both fail. An empty list of sources has nothing to do and succeeds.
    EXPECT_FALSE(korr::shellFileOperation(korr::shellCopy, {pathText(dir / "b3.cal")},
                                          {pathText(dir / "x"), pathText(dir / "y")}));
    EXPECT_FALSE(korr::shellFileOperation(korr::shellCopy, {pathText(dir / "b3.cal")}, {}));
    EXPECT_TRUE(korr::shellFileOperation(korr::shellMove, {}, {}));

    // Deleting needs no target. The file goes to the trash under its own name and could be brought
    // back from there.
    ASSERT_TRUE(korr::shellFileOperation(korr::shellDelete, {pathText(dir / "b3.cal")}, {}));
    EXPECT_FALSE(fs::exists(dir / "b3.cal"));
    EXPECT_EQ(readFile(dir / "data" / "Trash" / "files" / "b3.cal"), "b");
}

TEST(Files, RecycleBinTakesRelativePaths)
{
    korr::testing::TempDir dir;
    EnvScope home("XDG_DATA_HOME", (dir / "data").c_str());
    writeFile(dir / "f", "f");
    fs::path old = fs::current_path();
    fs::current_path(dir.path());
    bool moved = korr::moveToRecycleBin("./f");
    // The former folder comes back before the first assertion, since a failed ASSERT leaves the
    // test at once and would strand later tests in a folder that is about to be removed.
    fs::current_path(old);
    ASSERT_TRUE(moved);
    std::string info = readFile(dir / "data" / "Trash" / "info" / "f.trashinfo");
    // The trash entry must record the full path, without the leading dot of the argument, because
    // a relative one would mean nothing once the current folder changes.
    EXPECT_NE(info.find("Path=" + (dir / "f").string() + "\n"), std::string::npos) << info;
}

TEST(Files, ExplanationsForFailedWrites)
{
    korr::testing::TempDir dir;
    fs::create_directory(dir / "ro");
    fs::create_directory(dir / "rw");
    writeFile(dir / "rw" / "locked", "");
    writeFile(dir / "rw" / "open", "");
    // The folder can still be listed and entered; only creating entries in it is barred.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir / "rw" / "locked", fs::perms::owner_read);

    // These functions are meant to be asked after a write has failed and look for a reason. In rw
    // and rw/open nothing visible stands in the way, so the answer falls back to missing
    // permission. For a file that does not exist the folder around it is judged, as in ro/new and
    // missing/new.
    struct Case
    {
        fs::path path;
        bool file;
        const char* text;
    } cases[] = {
        {dir / "missing", false, "The specified folder does not exist."},
        {dir / "ro", false, "The specified folder is read only."},
        {dir / "rw", false, "You do not have permission to write to the specified folder."},
        {dir / "rw" / "locked", true, "File is read only."},
        {dir / "rw" / "open", true, "You do not have permission to write to the specified folder."},
        {dir / "ro" / "new", true, "The specified folder is read only."},
        {dir / "missing" / "new", true, "The specified folder does not exist."},
    };
    for (const Case& c : cases) {
        String text = c.file ? korr::explainFileNotWritable(pathText(c.path))
                             : korr::explainFolderNotWritable(pathText(c.path));
        EXPECT_EQ(text, c.text) << c.path;
    }
    fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST(Files, DiskSpaceAndDriveKinds)
{
    korr::testing::TempDir dir;
    korr::DiskSpace space;
    ASSERT_TRUE(korr::diskSpace(pathText(dir.path()), space));
    EXPECT_GT(space.total, 0u);
    // File systems may hold back blocks for the administrator, so the caller's share can be
    // smaller than the total free space.
    EXPECT_LE(space.freeToCaller, space.totalFree);
    EXPECT_TRUE(korr::diskSpaceText(pathText(dir.path())).Contains(L" of "));

    EXPECT_FALSE(korr::diskSpace(pathText(dir / "missing"), space));
    String error = korr::diskSpaceText(pathText(dir / "missing"));
    EXPECT_TRUE(error.StartsWith(L"Error, ")) << error;
    // The error text has to fit on one line, without the line break that system messages may
    // carry.
    EXPECT_FALSE(error.Contains(L"\n"));

    EXPECT_TRUE(korr::isLocalDiskPath(pathText(dir.path())));
    EXPECT_NE(korr::pathDriveType("relative"), 0u); // made absolute first
}

// The scan's fixture:  a.cal  B.CAL  b.txt  sub/c.cal  sub/deeper/d.cal
// sub/loop -> the scanned folder itself.
class ScanFolder : public ::testing::Test
{
protected:
    using V = std::vector<std::string>;

    // The link sub/loop leads back to the top, so a recursion that followed it without remembering
    // visited folders would list the same files over and over.
    void SetUp() override
    {
        fs::create_directories(dir_ / "sub" / "deeper");
        for (const char* name : {"a.cal", "B.CAL", "b.txt", "sub/c.cal", "sub/deeper/d.cal"})
            writeFile(dir_ / name, "");
        fs::create_directory_symlink(dir_.path(), dir_ / "sub" / "loop");
    }

    // Runs one scan with the fixture's settings and returns the hits relative to the test folder,
    // in the order in which scanFolder delivered them. They are not sorted here, so the tests also
    // fix the order. Calls and errors add up over several scans in one test.
    std::vector<std::string> scan(const String& folder, const char* filter, bool recursive,
                                  bool* result = nullptr)
    {
        korr::ScanFolderOptions options;
        options.folder = folder;
        options.recursive = recursive;
        options.followFolderLinks = followLinks_;
        options.keepGoing = &keepGoing_;
        // The callback captures nothing; the fixture comes back to it through the argument
        // pointer, which has to be set to match.
        options.error = [](void* self, const String& message) {
            static_cast<ScanFolder*>(self)->errors_.push_back(message.toStdString());
        };
        options.errorArgument = this;
        options.progress = [](void* self) {
            auto* test = static_cast<ScanFolder*>(self);
            // The counter starts at 1, so the default limit of -1 is not met and the scan runs to
            // its end. At the chosen call the flag is cleared, and nothing here sets it again.
            if (++test->progressCalls_ == test->stopAfter_)
                test->keepGoing_ = false;
        };
        options.progressArgument = this;
        std::vector<String> out;
        bool ok = korr::scanFolder(options, filter, out);
        if (result)
            *result = ok;
        std::vector<std::string> names;
        // Works on the text alone and resolves no links, so a file reached through a link keeps
        // the link's name, as in sub/out/e.cal.
        for (const String& p : out)
            names.push_back(fs::path(p.toUtf8()).lexically_relative(dir_.path()).string());
        return names;
    }

    korr::testing::TempDir dir_;
    std::atomic<bool> keepGoing_{true};
    std::vector<std::string> errors_;
    int progressCalls_ = 0;
    int stopAfter_ = -1;
    bool followLinks_ = true;
};

TEST_F(ScanFolder, FiltersByWildcardsWithoutRegardToCase)
{
    String root = pathText(dir_.path());
    // Matching ignores case but the order does not: B.CAL comes before a.cal because capital
    // letters have lower codes.
    EXPECT_EQ(scan(root, "*.cal", false), (V{"B.CAL", "a.cal"}));
    EXPECT_EQ(scan(root, "?.txt", false), (V{"b.txt"}));
    // Empty parts between semicolons are skipped and do not act as a filter that matches
    // everything.
    EXPECT_EQ(scan(root, ";;b*;", false), (V{"B.CAL", "b.txt"}));
    // The folder sub is not in the list although the star matches its name: results are files.
    EXPECT_EQ(scan(root, "*", false), (V{"B.CAL", "a.cal", "b.txt"}));
    EXPECT_EQ(scan(root, "", false), V{});
    // A pattern must cover the whole name, so a alone does not find a.cal.
    EXPECT_EQ(scan(root, "a", false), V{});
    EXPECT_EQ(scan(root, "*a*l*", false), (V{"B.CAL", "a.cal"}));
    EXPECT_GT(progressCalls_, 0);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ScanFolder, RecursionListsSubFoldersFirstAndSkipsLoops)
{
    bool ok = false;
    // The two blanks behind the folder must be ignored, otherwise the folder would not be found.
    std::vector<std::string> found = scan(pathText(dir_.path()) + "  ", "*.cal;*.txt", true, &ok);
    EXPECT_TRUE(ok);
    // The deepest folder comes first and the scanned folder last, with names in order inside each
    // folder. No path through sub/loop appears.
    EXPECT_EQ(found, (std::vector<std::string>{"sub/deeper/d.cal", "sub/c.cal", "B.CAL", "a.cal",
                                               "b.txt"}));
}

TEST_F(ScanFolder, WithoutFollowingLinksTheRecursionStaysInsideTheFolder)
{
    korr::testing::TempDir outside;
    writeFile(outside / "e.cal", "");
    fs::create_directory_symlink(outside.path(), dir_ / "sub" / "out");
    fs::create_symlink(outside / "e.cal", dir_ / "linked.cal");
    // A link to nothing is neither a file nor a folder.
    fs::create_symlink(outside / "gone.cal", dir_ / "dangling.cal");
    const String root = pathText(dir_.path());
    // Following links adds the file behind sub/out, listed after the files of sub/deeper and
    // before those of sub itself.
    EXPECT_EQ(scan(root, "*.cal", true), (V{"sub/deeper/d.cal", "sub/out/e.cal", "sub/c.cal",
                                            "B.CAL", "a.cal", "linked.cal"}));
    // The switch concerns links to folders. A link to a file, linked.cal, is still listed in the
    // second scan.
    followLinks_ = false;
    EXPECT_EQ(scan(root, "*.cal", true),
              (V{"sub/deeper/d.cal", "sub/c.cal", "B.CAL", "a.cal", "linked.cal"}));
}

TEST_F(ScanFolder, MissingFolderFailsAndEmptyFolderIsFine)
{
    // Starts with the opposite of the expected answer, so a scan that left the result untouched
    // would be noticed.
    bool ok = true;
    String missing = pathText(dir_ / "missing");
    EXPECT_TRUE(scan(missing, "*", true, &ok).empty());
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors_.size(), 1u);
    // The message shows the folder joined with the filter and ends with its own line break.
    EXPECT_EQ(errors_[0], "Folder not found \"" + missing.toStdString() + "/*\".\n");

    fs::create_directory(dir_ / "empty");
    EXPECT_TRUE(scan(pathText(dir_ / "empty"), "*", true, &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(scan(pathText(dir_ / "a.cal"), "*", false, &ok).size());
    EXPECT_FALSE(ok); // a file is no folder
}

TEST_F(ScanFolder, ClearedFlagStopsTheScan)
{
    stopAfter_ = 4;
    bool ok = true;
    scan(pathText(dir_.path()), "*", true, &ok);
    EXPECT_FALSE(ok);
    // Exactly four calls: once the flag is cleared, the scan must not report progress again, not
    // even while it leaves nested folders.
    EXPECT_EQ(progressCalls_, 4);
}

TEST_F(ScanFolder, AStopAfterTheListingIsHeardWhileEntriesAreExamined)
{
    // The root holds four entries: the fifth call comes from the pass that
    // examines them, after the listing itself has ended.
    stopAfter_ = 5;
    bool ok = true;
    // The flag falls at the first entry to be examined, before any file has been added, so the
    // list is empty and not partly filled.
    EXPECT_TRUE(scan(pathText(dir_.path()), "*", false, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(progressCalls_, 5);
}

TEST(Files, CopiedFoldersKeepTheirLinksAndALinkToAFolderCopiesTheFolder)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "outside");
    writeFile(dir / "outside" / "big.bin", "outside");
    fs::create_directories(dir / "tree" / "inner");
    // The target is a relative dot, so the link points to whatever folder it stands in. Copying
    // through it would never end.
    fs::create_directory_symlink(".", dir / "tree" / "self");
    fs::create_directory_symlink(dir / "outside", dir / "tree" / "out");
    fs::create_directory_symlink(dir / "tree", dir / "treeLink");
    ASSERT_TRUE(korr::shellCopyFiles({pathText(dir / "tree"), pathText(dir / "treeLink")},
                                     pathText(dir / "copy")));
    for (const fs::path& copy : {dir / "copy" / "tree", dir / "copy" / "treeLink"}) {
        SCOPED_TRACE(copy.string());
        // The status is taken without following links. For treeLink, named directly as a source,
        // the copy must therefore be a real folder and not another link.
        ASSERT_TRUE(fs::is_directory(fs::symlink_status(copy)));
        EXPECT_TRUE(fs::is_directory(copy / "inner"));
        ASSERT_TRUE(fs::is_symlink(copy / "self"));
        // Links inside a copied folder keep their target text. The copied self thus refers to the
        // copy, while out still leads to the same outside folder, whose content is not duplicated.
        EXPECT_EQ(fs::read_symlink(copy / "self"), ".");
        ASSERT_TRUE(fs::is_symlink(copy / "out"));
        EXPECT_EQ(fs::read_symlink(copy / "out"), dir / "outside");
    }
}

TEST(Files, MoveFilesAnswersTheErrorAndKeepsWhatIsThere)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "src" / "folder");
    fs::create_directories(dir / "dst" / "folder");
    writeFile(dir / "src" / "a.cal", "a");
    writeFile(dir / "src" / "taken.cal", "new");
    writeFile(dir / "dst" / "taken.cal", "old");
    const fs::path odd = dir / "src" / "Kennfeld \u00fc \u4e2d.bin";
    writeFile(odd, "odd");

    struct Case
    {
        const char* what;
        std::vector<String> from;
        std::vector<String> to;
        // Zero means success, other values are error codes in the Windows numbering.
        std::uint32_t expected;
    };
    // The rows run in order on the same folders. The first one really moves files; the others must
    // fail and change nothing, which lets taken.cal serve as a source twice.
    const Case cases[] = {
        {"into one folder",
         {pathText(dir / "src" / "a.cal"), pathText(odd)},
         {pathText(dir / "dst")},
         0},
        {"an existing file stays",
         {pathText(dir / "src" / "taken.cal")},
         {pathText(dir / "dst")},
         korr::platform::ERROR_ALREADY_EXISTS},
        {"an existing empty folder stays",
         {pathText(dir / "src" / "folder")},
         {pathText(dir / "dst")},
         korr::platform::ERROR_ALREADY_EXISTS},
        {"a missing source",
         {pathText(dir / "src" / "missing")},
         {pathText(dir / "dst")},
         korr::platform::ERROR_FILE_NOT_FOUND},
        {"sources and targets of unequal counts",
         {pathText(dir / "src" / "taken.cal")},
         {pathText(dir / "x"), pathText(dir / "y")},
         korr::platform::ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(korr::moveFiles(c.from, c.to), c.expected);
    }
    EXPECT_EQ(readFile(dir / "dst" / "a.cal"), "a");
    EXPECT_EQ(readFile(dir / "dst" / "Kennfeld \u00fc \u4e2d.bin"), "odd");
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_EQ(readFile(dir / "dst" / "taken.cal"), "old");
    EXPECT_EQ(readFile(dir / "src" / "taken.cal"), "new");
    // An empty folder of the same name in the target is neither merged nor replaced, so the source
    // stays where it was.
    EXPECT_TRUE(fs::is_directory(dir / "src" / "folder"));
}

TEST(Files, AFolderMovedAcrossFileSystemsGoesOnlyOnceCopiedWhole)
{
    korr::testing::TempDir dir;
    // On Linux this is usually a file system in memory, apart from the one for temporary files.
    // The process number keeps simultaneous runs from sharing a folder.
    const fs::path other = fs::path("/dev/shm") / ("korr-files-" + std::to_string(getpid()));
    std::error_code ec;
    // With an error code the call does not throw where the place is missing. It also returns false
    // for a folder that already exists, so leftovers lead to a skip instead of being used and then
    // deleted.
    if (!fs::create_directory(other, ec) || fs::status(other).type() != fs::file_type::directory)
        GTEST_SKIP() << "no /dev/shm";
    // Removes the folder on the other file system however the test ends, be it a skip or a failed
    // assertion.
    struct Cleanup
    {
        fs::path p;
        ~Cleanup() { fs::remove_all(p); }
    } cleanup{other};
    // The word struct is needed because stat is also the name of the function called below.
    struct stat here
    {
    }, there{};
    // Equal device numbers mean one file system, where a plain rename would do and the copying
    // path would go untested.
    if (stat(dir.path().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    fs::create_directories(dir / "whole" / "inner");
    writeFile(dir / "whole" / "inner" / "a.cal", "a");
    fs::create_directories(dir / "broken" / "inner");
    writeFile(dir / "broken" / "inner" / "a.cal", "a");
    // A pipe cannot be copied: the copy fails part of the way.
    ASSERT_EQ(mkfifo((dir / "broken" / "pipe").c_str(), 0600), 0);

    EXPECT_EQ(korr::moveFiles({pathText(dir / "whole")}, {pathText(other)}), 0u);
    EXPECT_EQ(readFile(other / "whole" / "inner" / "a.cal"), "a");
    EXPECT_FALSE(fs::exists(dir / "whole"));

    // A failed move must leave the source complete and clear away what had already been copied, so
    // neither side ends up with half a folder.
    EXPECT_NE(korr::moveFiles({pathText(dir / "broken")}, {pathText(other)}), 0u);
    EXPECT_EQ(readFile(dir / "broken" / "inner" / "a.cal"), "a");
    EXPECT_TRUE(fs::exists(dir / "broken" / "pipe"));
    EXPECT_FALSE(fs::exists(other / "broken"));

    // Links go as links: a link back to its own folder, one to a folder
    // outside and a dangling one are neither followed nor copied through,
    // and a link moved on its own stays a link to the same place.
    fs::create_directories(dir / "outside");
    writeFile(dir / "outside" / "big.bin", "outside");
    fs::create_directories(dir / "links");
    fs::create_directory_symlink(".", dir / "links" / "self");
    fs::create_directory_symlink(dir / "outside", dir / "links" / "out");
    fs::create_symlink("nowhere", dir / "links" / "gone");
    fs::create_directory_symlink(dir / "outside", dir / "folderLink");
    EXPECT_EQ(
        korr::moveFiles({pathText(dir / "links"), pathText(dir / "folderLink")}, {pathText(other)}),
        0u);
    // Looks at the entry itself instead of what a link points to, so a link left behind would be
    // seen whatever its target is.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "links")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "folderLink")));
    struct Link
    {
        fs::path at;
        fs::path target;
    };
    for (const Link& link :
         {Link{other / "links" / "self", "."}, Link{other / "links" / "out", dir / "outside"},
          Link{other / "links" / "gone", "nowhere"}, Link{other / "folderLink", dir / "outside"}}) {
        SCOPED_TRACE(link.at.string());
        ASSERT_TRUE(fs::is_symlink(link.at));
        EXPECT_EQ(fs::read_symlink(link.at), link.target);
    }
    // Had the removal of the moved folders gone through the links, this file would be gone.
    EXPECT_EQ(readFile(dir / "outside" / "big.bin"), "outside");
}

TEST(Files, NamesThatAreNoUtf8KeepTheirBytesThroughRenamesAndMoves)
{
    korr::testing::TempDir dir;
    // The folder's own name also holds a byte that is not valid UTF-8, so each target path carries
    // one, even for the row with a valid name.
    const fs::path target = dir / "dst\xfe";
    fs::create_directories(target);
    // Turns the raw bytes of a path into a String from which nativeBytesOfPath can recover them;
    // an ordinary UTF-8 conversion could not represent the odd ones.
    auto text = [](const fs::path& p) { return korr::pathFromNativeBytes(p.native()); };
    const char* const names[] = {
        "plain \xc3\xa9.cal",    // valid UTF-8
        "a\xff.cal",             // a lone byte
        "cut\xe2\x82.cal",       // a truncated sequence
        "slash\xc0\xaf.cal",     // an over-long form
        "half\xed\xa0\x80.cal",  // an encoded surrogate
        "\x80mixed\xc3\xa9\xff", // all of them together
    };
    for (const char* name : names) {
        // Prints the name with escapes, so that raw bytes do not garble the test output.
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        const fs::path file = dir / name;
        // Each file contains its own name, so the final read proves that the right file arrived
        // and not just some file.
        writeFile(file, name);
        const fs::path renamed = dir / (std::string("r-") + name);
        ASSERT_TRUE(korr::shellFileOperation(korr::shellRename, {text(file)}, {text(renamed)}));
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(korr::moveFiles({text(renamed)}, {text(target)}), 0u);
        EXPECT_EQ(readFile(target / (std::string("r-") + name)), name);
    }
    // Every name is still its own entry, and a scan lists each by its bytes.
    korr::ScanFolderOptions options;
    options.folder = text(target);
    std::vector<String> scanned;
    ASSERT_TRUE(korr::scanFolder(options, "*", scanned));
    ASSERT_EQ(scanned.size(), std::size(names));
    for (const String& path : scanned)
        EXPECT_TRUE(fs::is_regular_file(korr::nativeBytesOfPath(path)));
}

// A small file read whole: up to the limit, nothing past it, nothing for
// what is no regular file.
TEST(Files, ReadFileUpToItsLimit)
{
    korr::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "five";
    korr::testing::writeFile(file, "12345");
    const korr::String path(file.wstring());
    // The limit is inclusive: five bytes fit a limit of 5. With 4 there is no result at all,
    // rather than the first four bytes.
    EXPECT_EQ(korr::readFileUpTo(path, 5), std::optional<std::string>("12345"));
    EXPECT_EQ(korr::readFileUpTo(path, 4), std::nullopt);
    // A folder, a missing file and an empty path give no value, which a caller can tell from the
    // empty text of an empty file.
    EXPECT_EQ(korr::readFileUpTo(korr::String(dir.path().wstring()), 100), std::nullopt);
    EXPECT_EQ(korr::readFileUpTo(korr::String((dir.path() / "none").wstring()), 100), std::nullopt);
    EXPECT_EQ(korr::readFileUpTo(korr::String(), 100), std::nullopt);
}
