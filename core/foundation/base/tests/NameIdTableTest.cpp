/*
 * Checks the lookup from names to ids in two steps: the key built from an entry, which copies the
 * name and hashes it, and the table that finds an id by name. The hash values are pinned to XXH32,
 * so a different hash fails here even if lookups still work. find() returns an optional, so no id
 * has to stand for "not found".
 */
#include "core/foundation/base/NameIdTable.h"

#include <gtest/gtest.h>

using korr::NameIdEntry;
using korr::NameIdKey;
using korr::NameIdTable;

// Published XXH32 values with seed 0; the longer texts take the 16-byte
// stripes, the short ones only the tail.
TEST(NameIdKey, HashIsXxh32WithSeedZero)
{
    const struct
    {
        const char* text;
        std::uint32_t hash;
    } cases[] = {
        {"", 0x02CC5D05u},
        {"a", 0x550D7456u},
        {"abc", 0x32D153FFu},
        {"message digest", 0x7C948494u},
        {"abcdefghijklmnopqrstuvwxyz", 0x63A14D5Fu},
        {"Nobody inspects the spammish repetition", 0xE2293B2Fu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NameIdKey::hashOf(c.text), c.hash);
        const NameIdKey key(NameIdEntry{7, c.text});
        EXPECT_EQ(key.hash, c.hash);
        EXPECT_EQ(key.name, c.text);
        EXPECT_EQ(key.id, 7);
    }
    // The name is copied; a null name is the empty one.
    char buffer[] = "abc";
    const NameIdKey copied(NameIdEntry{1, buffer});
    buffer[0] = 'x';
    EXPECT_EQ(copied.name, "abc");
    EXPECT_EQ(NameIdKey(NameIdEntry{1, nullptr}).hash, 0x02CC5D05u);
}

TEST(NameIdTable, AssigningReplacesTheEntriesAndTheFirstOfANameCounts)
{
    // The second ID_OPEN, with id 12, is dropped: three entries remain and the name keeps id 10.
    // The empty name is an ordinary key.
    NameIdTable table{{10, "ID_OPEN"}, {11, "ID_SAVE"}, {12, "ID_OPEN"}, {13, ""}};
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.find("ID_OPEN"), 10);
    EXPECT_EQ(table.find("ID_SAVE"), 11);
    EXPECT_EQ(table.find(""), 13);
    // Whole names, byte by byte.
    EXPECT_EQ(table.find("id_open"), std::nullopt);
    EXPECT_EQ(table.find("ID_OPE"), std::nullopt);
    // The length of 8 includes the NUL, so this is not the seven-byte ID_SAVE; a comparison that
    // stopped at the NUL would match.
    EXPECT_EQ(table.find(std::string_view("ID_SAVE\0", 8)), std::nullopt);

    table.assign(std::vector<NameIdEntry>{{20, "ID_CLOSE"}});
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find("ID_CLOSE"), 20);
    EXPECT_EQ(table.find("ID_OPEN"), std::nullopt);
    table.clear();
    EXPECT_EQ(table.find("ID_CLOSE"), std::nullopt);
}
