/*
 * Checks the byte form of ShellIdList and the operations that build, split and parse it. Each item
 * is stored as a 16-bit size, low byte first, that counts its own two bytes, followed by the
 * payload; a size of zero ends the list. The tests append and remove items, try the size limits,
 * and feed fromBytes both good and malformed input.
 */
#include "core/runtime/shell/ShellIdList.h"

#include <gtest/gtest.h>

using korr::ShellIdList;

namespace {

std::vector<std::uint8_t> bytesOf(const ShellIdList& list)
{
    return list.bytes();
}

} // namespace

TEST(ShellIdList, ItemsCarryTheirSizeAndTheListEndsWithZero)
{
    ShellIdList list;
    EXPECT_TRUE(list.isEmpty());
    // An empty list still has its two-byte terminator.
    EXPECT_EQ(list.byteLength(), 2u);
    ASSERT_TRUE(list.append("ab"));
    ASSERT_TRUE(list.append("c"));
    // "ab" takes 2 + 2 = 4 bytes and "c" takes 2 + 1 = 3, so with the terminator the list is nine
    // bytes long.
    EXPECT_EQ(bytesOf(list), (std::vector<std::uint8_t>{4, 0, 'a', 'b', 3, 0, 'c', 0, 0}));
    EXPECT_EQ(list.itemCount(), 2u);
    EXPECT_EQ(list.items(), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(list.lastItem(), "c");
    EXPECT_EQ(list.lastItemList(), ShellIdList::fromItem("c"));
    EXPECT_EQ(list.parentList(), ShellIdList::fromItem("ab"));
    EXPECT_EQ(ShellIdList::fromItem("ab") + ShellIdList::fromItem("c"), list);
    EXPECT_EQ(list + ShellIdList(), list);

    ASSERT_TRUE(list.removeLast());
    ASSERT_TRUE(list.removeLast());
    // Removing from an empty list reports false and leaves the list empty.
    EXPECT_FALSE(list.removeLast());
    EXPECT_EQ(list, ShellIdList());
}

TEST(ShellIdList, ItemsOfNoBytesOrTooManyAreRefused)
{
    ShellIdList list;
    EXPECT_FALSE(list.append(""));
    EXPECT_FALSE(list.append(std::string(ShellIdList::kMaxPayload + 1, 'x')));
    EXPECT_TRUE(list.isEmpty());
    // The largest item still fits its 16-bit size.
    ASSERT_TRUE(list.append(std::string(ShellIdList::kMaxPayload, 'x')));
    // Both size bytes are 0xFF, which is 65535; less the two bytes of the size itself, the payload
    // limit is 65533.
    EXPECT_EQ(list.bytes()[0], 0xFF);
    EXPECT_EQ(list.bytes()[1], 0xFF);
    EXPECT_EQ(list.lastItem().size(), ShellIdList::kMaxPayload);
}

TEST(ShellIdList, ReadsOnlyWellFormedBytes)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::size_t items;
    };
    const Case cases[] = {
        {{0, 0}, true, 0},
        {{3, 0, 'a', 0, 0}, true, 1},
        {{3, 0, 'a', 0, 0, 9, 9}, true, 1}, // bytes after the terminator
        {{}, false, 0},
        {{0}, false, 0},
        {{3, 0, 'a'}, false, 0},       // no terminator
        {{3, 0, 'a', 0}, false, 0},    // half a terminator
        {{9, 0, 'a', 0, 0}, false, 0}, // item runs past the end
        {{2, 0, 0, 0}, false, 0},      // empty item
        {{1, 0, 0, 0}, false, 0},      // size smaller than its own field
        {{0xFF, 0xFF, 'a', 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if fromBytes does not
        // write the flag.
        bool ok = !c.ok;
        const ShellIdList list = ShellIdList::fromBytes(c.bytes.data(), c.bytes.size(), &ok);
        EXPECT_EQ(ok, c.ok) << ::testing::PrintToString(c.bytes);
        // Malformed input gives an empty list, not the items read before the error.
        EXPECT_EQ(list.itemCount(), c.items);
    }
    const ShellIdList two = ShellIdList::fromItem("x") + ShellIdList::fromItem("yz");
    bool ok = false;
    EXPECT_EQ(ShellIdList::fromBytes(two.bytes().data(), two.byteLength(), &ok), two);
    EXPECT_TRUE(ok);
}
