#include "core/foundation/archivexml/KeptElement.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace korr {
namespace {

KeptElement readPart(const std::string& xml, bool withAttributes)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(String::fromUtf8(xml));
    ArchiveElement root(L"layout", archive);
    ArchiveElement part(L"part", archive);
    EXPECT_TRUE(part.entered());
    KeptElement kept(withAttributes);
    kept.read(archive);
    return kept;
}

std::string writePart(const KeptElement& kept)
{
    ArchiveXml archive(ArchiveWrite);
    {
        ArchiveElement root(L"layout", archive);
        ArchiveElement part(L"part", archive);
        kept.write(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text.toStdString();
}

const char* const kLayout =
    "<layout><part version=\"2\" name=\"a &amp; b\"><folder name=\"F\"><wizard id=\"w1\">"
    "<script><![CDATA[if (a < b) run();]]></script></wizard></folder><!-- note -->"
    "<value>caf\xc3\xa9 &lt;1&gt;</value></part></layout>";

TEST(KeptElementTest, WritesBackWhatItRead)
{
    const KeptElement kept = readPart(kLayout, true);
    ASSERT_FALSE(kept.empty());
    const std::string once = writePart(kept);
    for (const char* piece : {"<part version=\"2\" name=\"a &amp; b\">", "<folder name=\"F\">",
                              "<wizard id=\"w1\">", "<![CDATA[if (a < b) run();]]>", "&lt;1&gt;"})
        EXPECT_NE(once.find(piece), std::string::npos) << piece << "\n" << once;
    // The text reads back as it was (the comment, which the reader drops,
    // aside), and a second round gives the same text: nothing grows.
    ArchiveXml back(ArchiveRead);
    back.readFromString(String::fromUtf8(once));
    ArchiveElement root(L"layout", back);
    ArchiveElement part(L"part", back);
    String value;
    transferElement(back, L"value", value);
    EXPECT_EQ(value, String::fromUtf8("caf\xc3\xa9 <1>"));
    const std::string body = once.substr(once.find("<layout>"));
    EXPECT_EQ(writePart(readPart(body, true)), once);
}

TEST(KeptElementTest, LeavesTheAttributesToAnOwnerThatTransfersThem)
{
    const std::string text = writePart(readPart(kLayout, false));
    EXPECT_NE(text.find("<part>"), std::string::npos) << text;
    EXPECT_NE(text.find("<folder name=\"F\">"), std::string::npos) << text;
}

TEST(KeptElementTest, AnEmptyElementAndABinaryArchiveKeepNothing)
{
    EXPECT_NE(writePart(readPart("<layout><part/></layout>", true)).find("<part"),
              std::string::npos);
    KeptElement kept;
    std::stringstream bytes("abc");
    Archive binary(static_cast<std::istream&>(bytes), ArchiveRead);
    kept.read(binary);
    EXPECT_TRUE(kept.empty());
    std::stringstream out;
    Archive saving(static_cast<std::ostream&>(out), ArchiveWrite);
    kept.write(saving);
    EXPECT_TRUE(out.str().empty());
}

} // namespace
} // namespace korr
