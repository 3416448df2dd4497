#include "core/foundation/archive/MaskTextTable.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>
#include <optional>

using namespace korr;

namespace {

std::optional<std::string> lookup(const MaskTextTable& t, std::uint64_t value)
{
    const String* text = t.find(value);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

} // namespace

TEST(MaskTextTable, XmlArchiveRoundTripAndSortOnLoad)
{
    MaskTextTable out;
    out.matchOnValue = true;
    out.mask = 0xFFFFFFFF00000000ull;
    out.addItem({5, 0x1200000000ull, "low <priority> & more"});
    out.addItem({1, 0xFFFFFFFF00000000ull, "all"});
    ArchiveXml writer(ArchiveWrite);
    {
        ArchiveElement root(L"table", writer);
        out.serialize(writer);
    }
    String xml;
    writer.writeToString(xml, false);
    for (const char* expected : {"match_on_value=\"1\"", "mask=\"18446744069414584320\"",
                                 "<items length=\"2\">", "priority=\"5\"", "string=\"all\""})
        EXPECT_NE(xml.Find(expected), wxNOT_FOUND) << expected << "\n" << xml.toUtf8();

    MaskTextTable back;
    back.addItem({0, 0, "stale"});
    ArchiveXml reader(ArchiveRead);
    reader.readFromString(xml);
    {
        ArchiveElement root(L"table", reader);
        back.serialize(reader);
    }
    EXPECT_TRUE(back.matchOnValue);
    EXPECT_EQ(back.mask, out.mask);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].text, "low <priority> & more");
    EXPECT_EQ(back.items[0].mask, 0x1200000000ull);
    // Read in file order, looked up in priority order.
    ASSERT_EQ(back.sortedItems.size(), 2u);
    EXPECT_EQ(back.sortedItems[0].text, "all");
    EXPECT_EQ(lookup(back, 0xFFFFFFFFFFFFFFFFull), "all");
    EXPECT_EQ(lookup(back, 0x1234567899ull), "low <priority> & more");
}
