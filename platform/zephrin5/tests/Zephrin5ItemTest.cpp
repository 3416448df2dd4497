/*
 * Checks the C++ wrappers Item and ItemHandle, which hold a ZP5_Item pointer and offer child,
 * text, number and data block access on it. Each test takes the current item of a new
 * LegacySession as its root and compares the wrappers with the C functions through handle(). A
 * lookup that finds nothing gives a wrapper without an item instead of throwing, and the session's
 * last error tells the reason. Deleting an item leaves existing wrappers in place, so they have to
 * notice that their item is detached.
 */
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kEntry = 186;
constexpr std::uint16_t kText = 1002;

TEST(Zephrin5Item, ChildrenOfOneType)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item root(session.currentItem());
    ASSERT_EQ(root.appendChildren(kEntry, 3), ZP5_OK);
    EXPECT_EQ(root.childCount(kEntry), 3u);
    // Indexes start at 0, so 1 is the second of the three; equal handles show that the wrapper
    // refers to the library's own item, not to a copy.
    EXPECT_EQ(root.child(kEntry, 1).handle(), ZP5_getItem(root.handle(), kEntry, 1));

    // A missing child is no item, and the session says why.
    const Zephrin5::Item missing = root.child(kEntry, 7);
    EXPECT_EQ(missing.handle(), nullptr);
    // A wrapper without an item counts as detached too, so this one question covers both a missing
    // and a deleted item.
    EXPECT_TRUE(missing.isDetached());
    EXPECT_EQ(root.lastError(), ZP5_E_NOT_FOUND);
    EXPECT_FALSE(root.lastErrorText().empty());

    // Fetched before the deletion, so that a wrapper remains whose item then goes away. It must
    // report this and refuse a write, while its former parent stays attached.
    const Zephrin5::Item first = root.child(kEntry, 0);
    ASSERT_EQ(root.deleteChildren(kEntry), ZP5_OK);
    EXPECT_EQ(root.childCount(kEntry), 0u);
    // Counting no children is a success, and the earlier ZP5_E_NOT_FOUND no longer stands.
    EXPECT_EQ(root.lastError(), ZP5_OK);
    EXPECT_TRUE(first.isDetached());
    EXPECT_FALSE(root.isDetached());
    EXPECT_NE(first.setUtf16(kText, u"gone"), ZP5_OK);
}

TEST(Zephrin5Item, Utf16TextEndsAtItsFirstNul)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item root(session.currentItem());
    ASSERT_EQ(root.setUtf16(kText, u"\u00E9t\u00E9"), ZP5_OK);
    EXPECT_EQ(root.utf16(kText), u"\u00E9t\u00E9");

    // UTF-16LE "ab", a NUL, then "c".
    const char withNul[] = {'a', 0, 'b', 0, 0, 0, 'c', 0};
    ASSERT_EQ(root.setBytes(2021, withNul, sizeof withNul), ZP5_OK);
    EXPECT_EQ(root.utf16(2021), u"ab");
    // Reading stops at the NUL, but the value itself keeps all 8 bytes.
    EXPECT_EQ(ZP5_getValueSize(root.handle(), 2021), sizeof withNul);

    ASSERT_EQ(root.setUtf16(2009, u""), ZP5_OK);
    EXPECT_EQ(root.utf16(2009), u"");
    // Value 4000 was not stored at all, yet it reads like the empty text above; utf16 alone cannot
    // tell the two apart.
    EXPECT_EQ(root.utf16(4000), u"");
}

} // namespace

namespace {

TEST(Zephrin5Item, ChildrenByPositionAndAppended)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item root(session.currentItem());
    EXPECT_EQ(root.firstChild(kEntry).handle(), nullptr);
    const Zephrin5::Item a = root.appendChild(kEntry);
    const Zephrin5::Item b = root.appendChild(kEntry);
    ASSERT_NE(b.handle(), nullptr);
    EXPECT_EQ(root.firstChild(kEntry).handle(), a.handle());
    EXPECT_EQ(root.childAt(kEntry, 1).handle(), b.handle());
    // Beyond the count there is no child, the library's "last" index too.
    EXPECT_EQ(root.childAt(kEntry, 2).handle(), nullptr);
    // At this point b is the last child, so an index handed on unchecked would return b.
    EXPECT_EQ(root.childAt(kEntry, ZP5_INDEX_LAST).handle(), nullptr);
    ZP5_deleteItem(b.handle());
    EXPECT_EQ(b.appendChild(kEntry).handle(), nullptr) << "a deleted parent takes no child";

    a.setBytes(kText, u"x", 2);
    std::vector<ZP5_Item*> walked;
    // The loop visits the remaining children of one type id; b was deleted above, so a alone is
    // left.
    for (Zephrin5::Item child : Zephrin5::ItemChildren(root, kEntry))
        walked.push_back(child.handle());
    EXPECT_EQ(walked, std::vector<ZP5_Item*>{a.handle()});
    int none = 0;
    for (Zephrin5::Item child : Zephrin5::ItemChildren(root, 999))
        none += child.handle() != nullptr;
    EXPECT_EQ(none, 0);
}

TEST(Zephrin5Item, ValuesAndDataBlocks)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item item(session.currentItem());
    const std::uint32_t four = 0x11223344;
    item.setBytes(2001, &four, 4);
    item.setBytes(2002, "ab", 2);
    EXPECT_EQ(item.valueUInt32(2001, 7), four);
    EXPECT_EQ(item.valueUInt32(2002, 7), 7u) << "another size gives the default";
    EXPECT_EQ(item.valueUInt32(2003, 7), 7u);
    EXPECT_TRUE(item.hasValue(2002));
    EXPECT_FALSE(item.hasValue(2003));
    // An item that holds no handle may still be asked and answers false.
    EXPECT_FALSE(Zephrin5::Item().hasValue(2002));

    std::string block(1000, '\0');
    // 13 is odd, so the pattern repeats only after 256 bytes, and the windows read at 990 and 100
    // hold different bytes.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 13);
    ASSERT_EQ(item.insertData(block.data(), block.size()), ZP5_OK);
    EXPECT_EQ(item.valueUInt32(ZP5_VID_DATA_SIZE, 0), 1000u);
    ZP5_Value* data = ZP5_valueHandle(item.handle(), ZP5_VID_DATA);
    ASSERT_NE(data, nullptr);
    char part[16];
    // 990 + 16 would pass the end at 1000, so 10 bytes come back. An offset behind the end, such
    // as 2000 below, gives 0.
    EXPECT_EQ(item.readValueRange(data, 990, part, sizeof part), 10u) << "fewer at the end";
    EXPECT_EQ(std::string(part, 10), block.substr(990));
    EXPECT_EQ(item.readValueRange(data, 100, part, sizeof part), 16u);
    EXPECT_EQ(std::string(part, 16), block.substr(100, 16));
    EXPECT_EQ(item.readValueRange(data, 2000, part, sizeof part), 0u);
}

TEST(Zephrin5Item, RemoveEmptiesTheHandle)
{
    Zephrin5::LegacySession session;
    const Zephrin5::ItemHandle root(session.currentItem());
    ASSERT_EQ(root.appendChildren(kEntry, 2), ZP5_OK);
    Zephrin5::ItemHandle first = root.childAt(kEntry, 0);
    // Index 2 equals the count and is already outside.
    EXPECT_TRUE(root.childAt(kEntry, 2).isEmpty());
    ASSERT_FALSE(first.isEmpty());
    // Removing changes the wrapper as well as the store, which is why first is not const while
    // root is.
    EXPECT_EQ(first.remove(), ZP5_OK);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(root.childCount(kEntry), 1u);
    // The first call emptied the handle, so there is no item left to delete and the answer is the
    // code 5.
    EXPECT_EQ(first.remove(), 5);
}

TEST(Zephrin5Item, Utf8TextAndFourByteValues)
{
    Zephrin5::LegacySession session;
    const Zephrin5::ItemHandle root(session.currentItem());
    // The narrow literal has to reach the library as UTF-8, so the source must be stored and
    // compiled in that encoding for both literals to be the same text.
    ASSERT_EQ(root.setUtf8(kText, "Zündung"), ZP5_OK);
    EXPECT_EQ(root.utf16(kText), u"Zündung");

    const std::uint32_t four = 77;
    const std::uint16_t two = 5;
    root.setBytes(2001, &four, 4);
    root.setBytes(2002, &two, 2);
    // The flag is what separates a stored 9 from the default 9. It is set on each call, so the
    // true of the first read does not survive the second.
    bool read = false;
    EXPECT_EQ(root.getUInt32(2001, 9, &read), 77u);
    EXPECT_TRUE(read);
    EXPECT_EQ(root.getUInt32(2002, 9, &read), 9u); // another width is no value
    EXPECT_FALSE(read);
    EXPECT_EQ(root.getUInt32(2003, 9, &read), 9u);
    EXPECT_FALSE(read);
}

} // namespace
