/*
 * Builds small in-memory item trees and checks how the cursor functions move a session's current
 * item or copy into it. Each test starts from a fresh LegacySession whose current item is the
 * root, adds children through the helpers, calls one function and then compares currentItem() with
 * the expected handle. A failed search must leave the cursor where it was, so the failure cases
 * check the position as well as the result.
 */
#include "analysis/logger/setup/SetupCursor.h"

#include "platform/zephrin5/Zephrin5Item.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo {
namespace {

using Zephrin5::Item;
using Zephrin5::LegacySession;

Item appendChild(ZP5_Item* parent, std::uint16_t tid)
{
    return Item(parent).appendChild(tid);
}

// T fixes the stored width, because sizeof value is passed on: the same 7 can be held in two bytes
// or in four. The function returns void since ASSERT_EQ needs that; a failure ends this helper,
// not the calling test.
template <class T>
void setValue(const Item& item, std::uint16_t vid, T value)
{
    ASSERT_EQ(ZP5_setValue(item.handle(), vid, &value, sizeof value), ZP5_OK);
}

std::u16string nameOf(ZP5_Item* item)
{
    return Item(item).utf16(Zephrin5::VID_NAME);
}

TEST(SetupCursor, EnterByNameIgnoresCaseButNotLength)
{
    LegacySession session;
    ZP5_Item* root = session.currentItem();
    // "LOGGER2" comes before the match to show that a longer name with the same beginning is
    // passed over. "logger" would match too but stands later, so document order decides.
    for (const char16_t* name : {u"LOGGER2", u"Other", u"LOGGER", u"logger"})
        appendChild(root, TID_SETUP_OUTPUT).setUtf16(Zephrin5::VID_NAME, name);

    ASSERT_TRUE(enterByName(session, "Logger"));
    EXPECT_EQ(nameOf(session.currentItem()), u"LOGGER"); // the first that matches
    // The search looks at children of the current item, so the cursor has to go back to the root
    // before the next lookup.
    ASSERT_TRUE(session.gotoRoot());
    EXPECT_FALSE(enterByName(session, "Logger "));
    EXPECT_FALSE(enterByName(session, "LOG"));
    EXPECT_EQ(session.currentItem(), root);
}

TEST(SetupCursor, EnterByNumberAndByKeyFindTheFirstChildHoldingTheValue)
{
    const struct
    {
        std::uint16_t tid;
        std::uint16_t vid;
        bool (*enter)(LegacySession&, std::uint16_t);
    } cases[] = {
        {TID_SETUP_SCREEN, VID_SETUP_NUMBER, enterByNumber},
        {TID_SETUP_KEYED, VID_SETUP_KEY, enterByKey},
    };
    // Both functions share one signature, so one body covers them; the trace prints the type id of
    // the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tid);
        LegacySession session;
        ZP5_Item* root = session.currentItem();
        // Another type id and another width hold the value too: neither counts.
        setValue<std::uint16_t>(appendChild(root, 999), c.vid, 7);
        // Same type id and same number, but four bytes wide. It stands before the wanted child, so
        // a lookup that ignored the width would stop here.
        setValue<std::uint32_t>(appendChild(root, c.tid), c.vid, 7);
        const Item wanted = appendChild(root, c.tid);
        setValue<std::uint16_t>(wanted, c.vid, 7);
        setValue<std::uint16_t>(appendChild(root, c.tid), c.vid, 7);

        ASSERT_TRUE(c.enter(session, 7));
        EXPECT_EQ(session.currentItem(), wanted.handle());
        // The cursor now stands on the wanted child, which has no children, so the second call
        // fails and must not move it.
        EXPECT_FALSE(c.enter(session, 7)); // no such child below it
        EXPECT_EQ(session.currentItem(), wanted.handle());
        ASSERT_TRUE(session.gotoRoot());
        EXPECT_FALSE(c.enter(session, 8));
        EXPECT_EQ(session.currentItem(), root);
    }
}

TEST(SetupCursor, CopyIntoAppendsTheChildrenAfterTheTargetsOwn)
{
    LegacySession from;
    const Item source = appendChild(from.currentItem(), 23);
    setValue<std::uint16_t>(source, 1029, 5);
    setValue<std::uint16_t>(source, 1030, 6);
    for (const char16_t* name : {u"a", u"b"}) {
        const Item child = appendChild(source.handle(), 107);
        child.setUtf16(Zephrin5::VID_NAME, name);
        appendChild(child.handle(), 112).setUtf16(Zephrin5::VID_NAME, u"grandchild");
    }
    appendChild(source.handle(), 105).setUtf16(Zephrin5::VID_NAME, u"screen");
    ASSERT_TRUE(from.setCurrentItem(source.handle()));

    LegacySession to;
    const Item target = appendChild(to.currentItem(), 23);
    setValue<std::uint16_t>(target, 1029, 1);
    // The source has no value 2000, so this one shows whether copying merges values or replaces
    // the whole set.
    setValue<std::uint16_t>(target, 2000, 9);
    appendChild(target.handle(), 107).setUtf16(Zephrin5::VID_NAME, u"own");
    ASSERT_TRUE(to.setCurrentItem(target.handle()));

    ASSERT_TRUE(copyInto(from, to));
    EXPECT_EQ(to.currentItem(), target.handle());
    // Zero means the value sets differ: 1029 goes from 1 to 5, yet 2000 remains only in the
    // target.
    EXPECT_EQ(ZP5_areValuesEqual(source.handle(), target.handle()), 0); // 2000 stays
    std::uint16_t value = 0;
    ZP5_getValue(target.handle(), 1029, &value, sizeof value);
    EXPECT_EQ(value, 5);
    ASSERT_EQ(target.childCount(107), 3u);
    EXPECT_EQ(target.childAt(107, 0).utf16(Zephrin5::VID_NAME), u"own");
    EXPECT_EQ(target.childAt(107, 1).utf16(Zephrin5::VID_NAME), u"a");
    EXPECT_EQ(target.childAt(107, 2).utf16(Zephrin5::VID_NAME), u"b");
    // Reaching the grandchild proves that whole subtrees are copied, not just the direct children.
    EXPECT_EQ(target.childAt(107, 2).firstChild(112).utf16(Zephrin5::VID_NAME), u"grandchild");
    EXPECT_EQ(target.childCount(105), 1u);
}

TEST(SetupCursor, CopyIntoItselfCopiesTheChildrenOnce)
{
    LegacySession session;
    const Item item = appendChild(session.currentItem(), 23);
    appendChild(item.handle(), 107);
    appendChild(item.handle(), 107);
    ASSERT_TRUE(session.setCurrentItem(item.handle()));
    // Source and target are the same item, so the child list grows while it is being copied. Two
    // children must become four; copies added on the way must not be copied again.
    ASSERT_TRUE(copyInto(session, session));
    EXPECT_EQ(item.childCount(107), 4u);
}

TEST(SetupCursor, ReturnToBookmarkGoesThereOnceAndGuardsRestore)
{
    LegacySession session;
    ZP5_Item* root = session.currentItem();
    const Item kept = appendChild(root, 105);
    const Item doomed = appendChild(root, 105);

    const std::int32_t bookmark = ZP5_createBookmark(kept.handle());
    EXPECT_TRUE(returnToBookmark(session, bookmark));
    EXPECT_EQ(session.currentItem(), kept.handle());
    ASSERT_TRUE(session.gotoRoot());
    // The first return used the bookmark up, so the same number now fails and the cursor stays on
    // the root.
    EXPECT_FALSE(returnToBookmark(session, bookmark)); // released
    EXPECT_EQ(session.currentItem(), root);

    {
        CurrentItemGuard guard(session);
        ASSERT_TRUE(appendAndEnter(session, 107));
        EXPECT_EQ(ZP5_getParent(session.currentItem()), root);
    }
    EXPECT_EQ(session.currentItem(), root);

    ASSERT_TRUE(session.setCurrentItem(doomed.handle()));
    {
        CurrentItemGuard guard(session);
        // The cursor leaves the doomed item before it is deleted, so only the guard still refers
        // to it when its destructor runs.
        ASSERT_TRUE(session.gotoRoot());
        ZP5_deleteItem(doomed.handle());
    }
    // The remembered item is gone: the cursor stays where it went.
    EXPECT_EQ(session.currentItem(), root);
}

} // namespace
} // namespace lumo
