#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

constexpr std::uint16_t kChild = 170;
constexpr std::uint16_t kName = 1002;

// A new session with one child below the root, bookmarked.
struct Fixture
{
    Zephrin5::LegacySession session;
    ZP5_Item* root = session.currentItem();
    ZP5_Item* child = nullptr;
    std::int32_t bookmark = -1;

    Fixture()
    {
        ZP5_appendItems(root, kChild, 1);
        child = ZP5_getItem(root, kChild, 0);
        bookmark = ZP5_createBookmark(child);
    }
};

} // namespace

TEST(Zephrin5Session, StartsAtTheRoot)
{
    Zephrin5::LegacySession session;
    ASSERT_NE(session.handle(), nullptr);
    EXPECT_EQ(session.currentItem(), ZP5_getRoot(session.handle()));
}

TEST(Zephrin5Session, BookmarksMoveTheCurrentItemWhileTheyLead)
{
    Fixture f;
    ASSERT_GE(f.bookmark, 0);
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_EQ(f.session.currentItem(), f.child);

    ASSERT_TRUE(f.session.gotoRoot());
    EXPECT_EQ(f.session.currentItem(), f.root);

    // A removed bookmark, one never made, and one whose item was deleted leave
    // the current item where it was.
    ASSERT_EQ(ZP5_removeBookmark(f.session.handle(), f.bookmark), ZP5_OK);
    EXPECT_FALSE(f.session.gotoBookmark(f.bookmark));
    EXPECT_FALSE(f.session.gotoBookmark(12345));
    ZP5_appendItems(f.root, kChild, 1);
    const std::int32_t doomed = ZP5_createBookmark(ZP5_getItem(f.root, kChild, 1));
    ASSERT_EQ(ZP5_deleteItem(ZP5_getItem(f.root, kChild, 1)), ZP5_OK);
    EXPECT_FALSE(f.session.gotoBookmark(doomed));
    EXPECT_EQ(f.session.currentItem(), f.root);
}

TEST(Zephrin5Session, WithoutASessionThereIsNoRoot)
{
    Zephrin5::LegacySession session;
    EXPECT_EQ(session.close(), 0); // the last reference ends the session
    EXPECT_EQ(session.close(), 0); // nothing held
    EXPECT_EQ(session.handle(), nullptr);
    EXPECT_FALSE(session.gotoRoot());
    EXPECT_EQ(session.currentItem(), nullptr);

    session.create();
    EXPECT_TRUE(session.gotoRoot());
}

TEST(Zephrin5Session, Utf8Values)
{
    Fixture f;
    const std::string longText(300, 'x');
    ZP5_setUtf8(f.root, kName, "LSB");
    ZP5_setUtf8(f.root, 1135, longText.c_str());
    ZP5_setUtf8(f.root, 2009, "");
    const char16_t wide[] = {u'\u00E9', u't', u'\u00E9', 0};
    ZP5_setUtf16(f.root, 2020, wide);
    const char withNul[] = {'a', 'b', 0, 'c', 0, 0};
    ZP5_setValue(f.root, 2021, withNul, sizeof withNul);

    EXPECT_EQ(f.session.utf8Value(kName), "LSB");
    EXPECT_EQ(f.session.utf8Value(1135), longText);
    EXPECT_EQ(f.session.utf8Value(2020), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(f.session.utf8Value(2021), "ab");
    EXPECT_EQ(f.session.utf8Value(2009), "");
    EXPECT_EQ(f.session.utf8Value(4000), "");

    // Present but empty reads true, absent false; both leave no text behind.
    std::string text = "left over";
    EXPECT_TRUE(f.session.getUtf8(2009, text));
    EXPECT_EQ(text, "");
    text = "left over";
    EXPECT_FALSE(f.session.getUtf8(4000, text));
    EXPECT_EQ(text, "");
    // A buffer that starts larger than the value still ends at its text.
    text.assign(1000, '#');
    EXPECT_TRUE(f.session.getUtf8(kName, text));
    EXPECT_EQ(text, "LSB");

    // The values of the current item are read: the child has none.
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_EQ(f.session.utf8Value(kName), "");
}

TEST(Zephrin5Session, HasValueOfTheCurrentItem)
{
    Fixture f;
    ZP5_setUtf8(f.root, 2009, "");
    ZP5_setValue(f.root, Zephrin5::VID_VERSION, "1.0.0", 5);
    EXPECT_TRUE(f.session.hasValue(2009)); // empty, yet there
    EXPECT_TRUE(f.session.hasValue(Zephrin5::VID_VERSION));
    EXPECT_FALSE(f.session.hasValue(4000));
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_FALSE(f.session.hasValue(2009)); // the child's values
    Zephrin5::LegacySession empty;
    EXPECT_FALSE(empty.hasValue(2009));
}

TEST(Zephrin5Session, SetStringWritesUtf16AndAnEmptyTextDeletes)
{
    Fixture f;
    EXPECT_EQ(f.session.setString(kName, u"\u00E9t\u00E9"), ZP5_OK);
    EXPECT_EQ(f.session.utf8Value(kName), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(f.session.setString(kName, u""), ZP5_OK);
    std::string text;
    EXPECT_FALSE(f.session.getUtf8(kName, text));
}

TEST(Zephrin5Session, VersionIsNotText)
{
    Fixture f;
    ZP5_setValue(f.root, Zephrin5::VID_VERSION, "1.0.0", 5);
    try {
        f.session.utf8Value(Zephrin5::VID_VERSION);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "getUtf8(VID_VERSION) not allowed");
    }
}
