/*
 * Checks that a value finds the text of the right item: by priority, by bit test or equality, and
 * after the table's own mask. The helper table() builds sorted tables and lookup() turns the
 * pointer result into an optional. The last two tests cover the need to sort and what a binary
 * archive keeps.
 */
#include "core/foundation/archive/MaskTextTable.h"

#include "core/foundation/archive/Archive.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>

using namespace korr;

namespace {

MaskTextTable table(bool matchOnValue, std::uint64_t mask,
                    std::initializer_list<MaskTextItem> items)
{
    MaskTextTable t;
    t.matchOnValue = matchOnValue;
    t.mask = mask;
    for (const MaskTextItem& item : items)
        t.addItem(item);
    // Without this the lookups would find nothing, as they read the sorted copy.
    t.sort();
    return t;
}

// Keeps "no match" apart from a match with an empty text, which textFor() cannot do.
std::optional<std::string> lookup(const MaskTextTable& t, std::uint64_t value)
{
    const String* text = t.find(value);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

struct LookupCase
{
    const char* name;
    MaskTextTable table;
    std::uint64_t value;
    std::optional<std::string> text;
};

} // namespace

TEST(MaskTextTable, LooksUpByPriorityAndMatchMode)
{
    // Added out of priority order: the lookup must use the sorted copy.
    const MaskTextTable bits = table(false, 0, {{2, 0x4, "B"}, {1, 0x6, "AB"}});
    const MaskTextTable withDefault =
        table(false, 0, {{9, 0, "other"}, {1, 0x8000000000000000ull, "top bit"}});
    // The table mask 0xFF cuts 0x1234 to 0x34 before the comparison. 0x36 contains all bits of
    // 0x34 but is not equal to it, so it matches nothing here.
    const MaskTextTable values =
        table(true, 0xFF, {{1, 0x12, "eighteen"}, {2, 0x34, "fifty-two"}, {3, 0, "zero"}});
    const MaskTextTable unmasked = table(true, 0, {{1, 0x34, "fifty-two"}});
    const LookupCase cases[] = {
        {"every bit of the first item's mask set", bits, 0x7, "AB"},
        {"only the second item's bits set", bits, 0x4, "B"},
        {"no item's bits set", bits, 0x1, std::nullopt},
        {"zero matches no non-zero mask", bits, 0, std::nullopt},
        {"high bit of a 64-bit value", withDefault, 0x8000000000000001ull, "top bit"},
        {"a zero mask is the default", withDefault, 0x1, "other"},
        {"the table mask cuts the value first", values, 0x1234, "fifty-two"},
        {"masked to zero", values, 0x1200, "zero"},
        {"equality, not bit test", values, 0x36, std::nullopt},
        {"no table mask: the whole value counts", unmasked, 0x1234, std::nullopt},
    };
    // With bits, 0x7 & 0x6 is 0x6 and gives "AB", while 0x4 & 0x6 is just 0x4, so the search goes
    // on to "B".
    for (const LookupCase& c : cases) {
        EXPECT_EQ(lookup(c.table, c.value), c.text) << c.name;
        EXPECT_EQ(c.table.textFor(c.value).toUtf8(), c.text.value_or("")) << c.name;
    }
}

TEST(MaskTextTable, LookupsSeeItemsOnlyAfterSorting)
{
    MaskTextTable t;
    t.addItem({1, 0x1, "one"});
    EXPECT_EQ(t.find(0x1), nullptr);
    t.sort();
    EXPECT_EQ(lookup(t, 0x1), "one");
    // Equal priorities keep the order they were added in.
    t.addItem({1, 0x1, "later"});
    t.sort();
    EXPECT_EQ(lookup(t, 0x1), "one");

    t.clear();
    EXPECT_TRUE(t.items.empty());
    EXPECT_EQ(t.find(0x1), nullptr);
}

TEST(MaskTextTable, BinaryArchiveCarriesOnlyTheItemCount)
{
    MaskTextTable out = table(true, 0xF, {{1, 0x1, "one"}, {2, 0x2, "two"}});
    std::ostringstream bytes;
    {
        Archive writer(bytes, ArchiveWrite);
        out.serialize(writer);
    }
    // Two items give the count 2 in four bytes; the attributes and the items' fields leave
    // nothing.
    EXPECT_EQ(bytes.str(), std::string("\x02\0\0\0", 4));

    MaskTextTable back;
    std::istringstream input(bytes.str());
    Archive reader(input, ArchiveRead);
    back.serialize(reader);
    EXPECT_FALSE(back.matchOnValue);
    ASSERT_EQ(back.items.size(), 2u);
    // The sorted copy is filled without a call of sort() here, because loading sorts.
    EXPECT_EQ(back.sortedItems.size(), 2u);
    EXPECT_TRUE(back.items[0].text.empty());
}
