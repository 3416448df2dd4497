// Which entry names may reach the disk, and the tab file names converted for
// a definition.
#include "app/installation/PackageEntryName.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

using korr::String;

// A name is refused when a part between separators is empty, is "." or "..", or ends in a dot or
// blank; a leading separator, a colon or a control character refuses it too. Two dots inside a
// part, as in "a..b.vdf", pass.
TEST(PackageEntryName, OnlyPlainRelativeNamesAreExtracted)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* disk; // null: refused
    };
    const Case cases[] = {
        {L"user_files\\settings.xml", L"user_files/settings.xml"},
        {L"tab_buttons\\my tabs.qtb", L"tab_buttons/my tabs.qtb"},
        {L"vdf\\a..b.vdf", L"vdf/a..b.vdf"},
        {L"cal\\Überdruck.cal", L"cal/Überdruck.cal"},
        {L"a/b", L"a/b"},
        {L"", nullptr},
        {L"\\etc\\passwd", nullptr},
        {L"/etc/passwd", nullptr},
        {L"C:\\Windows\\x.dll", nullptr},
        {L"c:x", nullptr},
        {L"user_files\\..\\..\\x", nullptr},
        {L"..", nullptr},
        {L"user_files\\.\\x", nullptr},
        {L"user_files\\\\x", nullptr},
        {L"user_files\\", nullptr},
        {L"user_files\\a\tb", nullptr},
        {L"user_files\\a\nb", nullptr},
        {L"user_files\\a\x7f", nullptr},
        {L"fin\\x:stream", nullptr},
        {L"fin\\trailing.", nullptr},
        {L"fin\\trailing ", nullptr},
        {L"fin.\\a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).utf8_string());
        EXPECT_EQ(isSafePackageEntryName(c.name), c.disk != nullptr);
        // The path function makes the same decision on its own: an empty string for a refused
        // name, otherwise the name with its backslashes turned into slashes.
        EXPECT_EQ(packageEntryDiskPath(c.name), c.disk ? String(c.disk) : String());
    }
}

// The extension goes first, in upper or lower case, then a last dotted part of 14 characters;
// name, version and extension are then appended. "base.ABCDEFGHIJKLMN.qxt" shrinks to "base" and
// becomes "base.X.1.qxt", whereas the 3 characters of "txt" stay. Name and version are trimmed for
// .qtb, but " Unit " keeps its blanks for .qxt.
TEST(PackageEntryName, TabFileNamesTakeTheDefinitionsNameAndVersion)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* version;
        const wchar_t* extension;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"base.ABCDEFGHIJKLMN.qxt", L"X", L"1", L".qxt", L"base.X.1.qxt"},
        {L"base.qxt", L"X", L"1", L".qxt", L"base.X.1.qxt"},
        {L"base.QXT", L"X", L"1", L".qxt", L"base.X.1.qxt"},
        {L"base.txt", L"X", L"1", L".qxt", L"base.txt.X.1.qxt"},
        {L"base", L"X", L"1", L".qxt", L"base.X.1.qxt"},
        // 14 characters and one more: no tag, the extension goes.
        {L"base.ABCDEFGHIJKLMNO.qxt", L"X", L"1", L".qxt", L"base.ABCDEFGHIJKLMNO.X.1.qxt"},
        {L"/layouts/set/buttons.qtb", L" Unit ", L" 2.1\t", L".qtb",
         L"/layouts/set/buttons.Unit.2.1.qtb"},
        {L"buttons.qxt", L" Unit ", L"2", L".qxt", L"buttons. Unit .2.qxt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.path).utf8_string());
        EXPECT_EQ(convertTabFileName(c.path, c.name, c.version, c.extension), String(c.expected));
    }
}

} // namespace
} // namespace txcore
