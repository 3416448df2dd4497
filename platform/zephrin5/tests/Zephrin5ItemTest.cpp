#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint16_t kEntry = 186;
constexpr std::uint16_t kText = 1002;

TEST(Zephrin5Item, ChildrenOfOneType)
{
    Zephrin5::LegacySession session;
    const Zephrin5::Item root(session.currentItem());
    ASSERT_EQ(root.appendChildren(kEntry, 3), ZP5_OK);
    EXPECT_EQ(root.childCount(kEntry), 3u);
    EXPECT_EQ(root.child(kEntry, 1).handle(), ZP5_getItem(root.handle(), kEntry, 1));

    // A missing child is no item, and the session says why.
    const Zephrin5::Item missing = root.child(kEntry, 7);
    EXPECT_EQ(missing.handle(), nullptr);
    EXPECT_TRUE(missing.isDetached());
    EXPECT_EQ(root.lastError(), ZP5_E_NOT_FOUND);
    EXPECT_FALSE(root.lastErrorText().empty());

    const Zephrin5::Item first = root.child(kEntry, 0);
    ASSERT_EQ(root.deleteChildren(kEntry), ZP5_OK);
    EXPECT_EQ(root.childCount(kEntry), 0u);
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
    EXPECT_EQ(ZP5_getValueSize(root.handle(), 2021), sizeof withNul);

    ASSERT_EQ(root.setUtf16(2009, u""), ZP5_OK);
    EXPECT_EQ(root.utf16(2009), u"");
    EXPECT_EQ(root.utf16(4000), u"");
}

} // namespace
