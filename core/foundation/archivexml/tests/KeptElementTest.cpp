#include "core/foundation/archivexml/KeptElement.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"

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

// Texts beside other nodes are written on lines of their own, and the reader
// takes the indentation into them: kept as read, they grew by a space at each
// end with every save. Each case must give the same text on every save.
TEST(KeptElementTest, TextsBesideOtherNodesDoNotGrowFromSaveToSave)
{
    struct Case
    {
        const char* part;
        const char* written; // a piece of the first save
    };
    const Case cases[] = {
        {"<a/>qbase_units&gt;<b/>", "qbase_units&gt;"},
        {"<a/> &nbsp;two &nbsp;<b/>", "two"},
        {"one<!-- c -->two<a/>", "onetwo"},
        {"<a/>&nbsp;<b/>", "<a/>"},
        {"<a/><![CDATA[x]]>tail", "tail"},
        {"<a>&nbsp;only&nbsp;</a>", "<a>&nbsp;only&nbsp;</a>"},
        {"&nbsp;alone&nbsp;", "&nbsp;alone&nbsp;"},
        {"<a><b/>deep<c/></a>", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const std::string once =
            writePart(readPart(std::string("<layout><part>") + c.part + "</part></layout>", true));
        EXPECT_NE(once.find(c.written), std::string::npos) << once;
        std::string previous = once;
        for (int round = 0; round < 3; ++round) {
            const std::string again =
                writePart(readPart(previous.substr(previous.find("<layout>")), true));
            EXPECT_EQ(again, once) << "round " << round;
            previous = again;
        }
    }
}

TEST(KeptElementTest, LeavesTheAttributesToAnOwnerThatTransfersThem)
{
    const std::string text = writePart(readPart(kLayout, false));
    EXPECT_NE(text.find("<part>"), std::string::npos) << text;
    EXPECT_NE(text.find("<folder name=\"F\">"), std::string::npos) << text;
}

TEST(KeptElementTest, AnEmptyElementAndABinaryArchiveKeepNothing)
{
    EXPECT_TRUE(readPart("<layout><part/></layout>", true).empty());
    EXPECT_TRUE(readPart("<layout><part a=\"1\"/></layout>", false).empty());
    EXPECT_FALSE(readPart("<layout><part a=\"1\"/></layout>", true).empty());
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

// The large files' document archive keeps the same as the plain one: the
// working layout carries what its objects keep.
TEST(KeptElementTest, TheDocumentArchiveKeepsWhatThePlainOneKeeps)
{
    for (const bool withAttributes : {true, false}) {
        SCOPED_TRACE(withAttributes);
        ArchiveXmlDoc archive(ArchiveRead);
        archive.loadString(String::fromUtf8(kLayout));
        ArchiveElement root(L"layout", archive);
        ArchiveElement part(L"part", archive);
        ASSERT_TRUE(part.entered());
        KeptElement kept(withAttributes);
        kept.read(archive);
        EXPECT_FALSE(kept.empty());
        EXPECT_EQ(kept.xml(), readPart(kLayout, withAttributes).xml());
    }
    ArchiveXmlDoc empty(ArchiveRead);
    empty.loadString(String("<layout><part a=\"1\"/></layout>"));
    ArchiveElement root(L"layout", empty);
    ArchiveElement part(L"part", empty);
    KeptElement kept(false);
    kept.read(empty);
    EXPECT_TRUE(kept.empty());
}

} // namespace
} // namespace korr
