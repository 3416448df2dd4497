/*
 * Checks that path text can carry file names that are not valid UTF-8: the tables compare raw
 * bytes, the code points that pathFromNativeBytes makes of them and the bytes that
 * nativeBytesOfPath gives back. Shown and edited text go through the same round trip. The last two
 * tests put a 0xFF byte in real names under /tmp, to show that the file functions reach the disk
 * with the same bytes.
 */
#include "core/foundation/paths/Paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using korr::String;

namespace {

// Gives the characters as numbers, so that lone surrogates such as U+DCFF are compared directly,
// without a conversion to UTF-8.
std::vector<unsigned> codePoints(const String& text)
{
    std::vector<unsigned> out;
    for (const wxUniChar c : static_cast<const wxString&>(text))
        out.push_back(unsigned(c.GetValue()));
    return out;
}

TEST(PathBytesTest, EveryByteOfANameSurvivesTheRoundTrip)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<unsigned> text;
    };
    // Invalid sequences are escaped byte by byte. C0 AF, an overlong '/', becomes U+DCC0 U+DCAF
    // (0xDC00 + 0xC0, 0xDC00 + 0xAF), so no separator appears that the name does not have.
    const Case cases[] = {
        {"plain", "ab", {'a', 'b'}},
        {"UTF-8", "\xc3\xa9\xf0\x9d\x84\x9e", {0xE9, 0x1D11E}},
        {"Latin-1 byte", "a\xff", {'a', 0xDCFF}},
        {"overlong slash", "\xc0\xaf", {0xDCC0, 0xDCAF}},
        {"encoded surrogate", "\xed\xa0\x80", {0xDCED, 0xDCA0, 0xDC80}},
        {"cut sequence", "\xe2\x82", {0xDCE2, 0xDC82}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
        {"lone continuation then valid", "\x80\xc3\xa9", {0xDC80, 0xE9}},
        {"mixed",
         "/d\xc3\xa9/a\xff\xe2\x82\xac\xc0.cal",
         {'/', 'd', 0xE9, '/', 'a', 0xDCFF, 0x20AC, 0xDCC0, '.', 'c', 'a', 'l'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String text = korr::pathFromNativeBytes(c.bytes);
        EXPECT_EQ(codePoints(text), c.text);
        EXPECT_EQ(korr::nativeBytesOfPath(text), c.bytes);
    }
}

TEST(PathBytesTest, SurrogatesThatStandForNoByteBecomeTheReplacementCharacter)
{
    // Neither value is in U+DC80-U+DCFF, the range that stands for bytes: U+DC41 would mean 0x41,
    // which is plain ASCII and is never escaped. Each gives EF BF BD, the UTF-8 of U+FFFD.
    String text;
    static_cast<wxString&>(text) += wxUniChar(0xD800);
    static_cast<wxString&>(text) += wxUniChar(0xDC41);
    EXPECT_EQ(korr::nativeBytesOfPath(text), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(PathBytesTest, TheShownFormReplacesOnlyTheBytes)
{
    const String path = korr::pathFromNativeBytes("/d\xc3\xa9/a\xff");
    EXPECT_EQ(codePoints(korr::displayPathText(path)),
              (std::vector<unsigned>{'/', 'd', 0xE9, '/', 'a', 0xFFFD}));
}

TEST(PathBytesTest, EditedTextKeepsTheBytesOfWhatWasLeftAlone)
{
    struct Case
    {
        const char* name;
        std::string original;
        String edited; // typed over the shown form
        std::string bytes;
    };
    // In "inside, between two bytes" the first and last characters come from the original and only
    // '+' from the edit. In "a byte removed" the matching start "a" U+FFFD is kept, so 0xFE stays
    // and 0xFF goes.
    const Case cases[] = {
        {"untouched", "a\xff.cal", String(L"a\uFFFD.cal"), "a\xff.cal"},
        {"the start changed", "a\xff.cal", String(L"new\uFFFD.cal"), "new\xff.cal"},
        {"the end changed", "a\xff.cal", String(L"a\uFFFD.bin"), "a\xff.bin"},
        {"inside, between two bytes", "\xfe-\xff", String(L"\uFFFD+\uFFFD"), "\xfe+\xff"},
        {"a byte removed", "a\xfe\xff", String(L"a\uFFFD"), "a\xfe"},
        {"all replaced", "a\xff", String(L"b"), "b"},
        {"a typed U+FFFD is that character", "a.", String(L"a\uFFFD."), "a\xef\xbf\xbd."},
        {"a longer name over the same bytes", "\xff", String(L"\uFFFD\uFFFD"), "\xff\xef\xbf\xbd"},
        {"emptied", "a\xff", String(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String path =
            korr::pathFromEditedText(korr::pathFromNativeBytes(c.original), c.edited);
        EXPECT_EQ(korr::nativeBytesOfPath(path), c.bytes);
        // The result must also look exactly as it was typed.
        EXPECT_EQ(korr::displayPathText(path), c.edited);
    }
}

TEST(PathBytesTest, ANameThatIsNoUtf8NamesItsFile)
{
    char folder[] = "/tmp/korr-path-bytes-XXXXXX";
    // mkdtemp writes the final name over the X's, so folder has to be a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string name = std::string(folder) + "/log\xff.bin";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    const String path = korr::pathFromNativeBytes(name);
    EXPECT_TRUE(korr::isRegularFile(path));
    EXPECT_EQ(korr::fileName(path), korr::pathFromNativeBytes("log\xff.bin"));
    EXPECT_EQ(korr::nativeBytesOfPath(korr::parentPath(path)), std::string(folder));

    ::unlink(name.c_str());
    ::rmdir(folder);
}

} // namespace

namespace {

TEST(PathBytesTest, TemporaryNamesInAFolderThatIsNoUtf8LieInIt)
{
    char base[] = "/tmp/korr-path-bytes-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string folder = std::string(base) + "/t\xff";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old only
    // tells whether the variable was set at all.
    const std::string kept = old ? old : "";
    ::setenv("TMPDIR", folder.c_str(), 1);

    // The empty folder argument selects the temporary folder, which is taken from TMPDIR.
    const String name = korr::GenerateTemporaryFileName(String("abc"), String());
    const std::string bytes = korr::nativeBytesOfPath(name);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(bytes.rfind(folder + "/", 0), 0u) << bytes;
    EXPECT_TRUE(korr::isRegularFile(name));

    if (old)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ::unlink(bytes.c_str());
    ::rmdir(folder.c_str());
    ::rmdir(base);
}

} // namespace
