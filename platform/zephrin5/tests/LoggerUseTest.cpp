// The store as the logger processor and the STF objects use it: a session
// kept alive by whoever holds a bookmark into it, bookmarks that follow their
// item while a list is rewritten around it, and references that find their
// target again by its name (vid 1002) or identifier (vid 2005) once the
// target was rewritten, copied or saved without it.
#include "platform/zephrin5/tests/StoreSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace zp5test;

namespace {

constexpr std::uint16_t kNameVid = 1002;
constexpr std::uint16_t kIdentifierVid = 2005;

void setIdentifier(ZP5_Item* item, std::uint8_t seed)
{
    std::array<std::uint8_t, 16> id{};
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<std::uint8_t>(seed + i);
    ASSERT_EQ(ZP5_setValue(item, kIdentifierVid, id.data(), id.size()), ZP5_OK);
}

} // namespace

TEST(Zephrin5LoggerUse, ABookmarkHolderKeepsTheSessionAlive)
{
    ZP5_Session* session = ZP5_newSession();
    ASSERT_EQ(ZP5_addRefCount(session), 1);
    ZP5_Item* channel = append(ZP5_getRoot(session), 107);
    ZP5_setUtf16(channel, kNameVid, u"RPM");
    const std::int32_t id = ZP5_createBookmark(channel);
    ASSERT_GE(id, 0);

    // The object holding the bookmark takes the item's session for itself...
    ZP5_Session* held = ZP5_getItemSession(channel);
    ASSERT_EQ(held, session);
    EXPECT_EQ(ZP5_addRefCount(held), 2);
    // ...so the store's own release leaves the item and its bookmark usable.
    EXPECT_EQ(ZP5_remRefCount(session), 1);
    ASSERT_EQ(ZP5_getBookmark(held, id), channel);
    EXPECT_EQ(utf8Of(channel, kNameVid), "RPM");
    EXPECT_EQ(ZP5_removeBookmark(held, id), ZP5_OK);
    EXPECT_EQ(ZP5_remRefCount(held), 0);
}

TEST(Zephrin5LoggerUse, BookmarksFollowTheirItemsWhileAListIsRewritten)
{
    // A list of three elements bookmarked in stored order, then written back
    // as the STF objects do: a new element appended and moved to the front,
    // the others moved after it; a clone of one appended, the children of
    // another kind replaced, the store saved.
    Session s;
    ZP5_Item* logger = append(s.root(), 105);
    std::int32_t marks[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        ZP5_Item* item = append(logger, 107);
        setU32(item, 1, i);
        marks[i] = ZP5_createBookmark(item);
        ASSERT_GE(marks[i], 0);
    }
    append(logger, 251);

    ZP5_Item* fresh = append(logger, 107);
    setU32(fresh, 1, 9);
    ASSERT_EQ(ZP5_moveItem(fresh, 0), ZP5_OK);
    for (std::uint32_t p = 0; p < 3; ++p)
        ASSERT_EQ(ZP5_moveItem(ZP5_getBookmark(s, marks[2 - p]), p + 1), ZP5_OK);
    ASSERT_NE(ZP5_copyItem(ZP5_getBookmark(s, marks[1]), logger), nullptr);
    ASSERT_EQ(ZP5_deleteItems(logger, 251), ZP5_OK);
    append(logger, 251);
    ASSERT_FALSE(saveToMemory(s).empty());

    for (std::uint32_t i = 0; i < 3; ++i) {
        ZP5_Item* item = ZP5_getBookmark(s, marks[i]);
        ASSERT_NE(item, nullptr) << i;
        std::uint32_t tag = 99, index = 99;
        EXPECT_EQ(ZP5_getValue(item, 1, &tag, 4), 4u);
        EXPECT_EQ(tag, i);
        EXPECT_EQ(ZP5_getTid(item, &index), 107);
        EXPECT_EQ(index, 3 - i); // stored order 9, 2, 1, 0, clone
    }
    EXPECT_EQ(ZP5_getItemCount(logger, 107), 5u);

    // Deleting the element deletes what its bookmark leads to; the id stays
    // taken until it is released, and is then given out again.
    ASSERT_EQ(ZP5_deleteItem(ZP5_getBookmark(s, marks[0])), ZP5_OK);
    EXPECT_EQ(ZP5_getBookmark(s, marks[0]), nullptr);
    EXPECT_NE(ZP5_createBookmark(fresh), marks[0]);
    ASSERT_EQ(ZP5_removeBookmark(s, marks[0]), ZP5_OK);
    EXPECT_EQ(ZP5_createBookmark(fresh), marks[0]);
}

TEST(Zephrin5LoggerUse, ReferencesFindARewrittenTargetByItsKey)
{
    // The status channels: each value item (tid 251) refers to its time
    // channel's item 249 by identifier; the sensor channel (tid 107) refers to
    // its source by name. The processor deletes the old status channels and
    // writes them again under another parent.
    struct Case
    {
        const char* name;
        std::uint16_t keyVid;
    } cases[] = {{"by identifier", kIdentifierVid}, {"by name", kNameVid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ZP5_Item* logger = append(s.root(), 105);
        ZP5_Item* oldTime = append(append(logger, 135), 249);
        setIdentifier(oldTime, 0x40);
        ZP5_setUtf16(oldTime, kNameVid, u"~T:~Z:1203");
        ZP5_Item* value = append(logger, 251);
        ASSERT_EQ(ZP5_createReference(value, 96, c.keyVid, oldTime), ZP5_OK);
        EXPECT_EQ(ZP5_getReferenceVid(value, 96), c.keyVid);

        ASSERT_EQ(ZP5_deleteItems(logger, 135), ZP5_OK);
        EXPECT_EQ(ZP5_getReference(value, 96), nullptr);
        // A decoy of the same tid with another key comes first in tree order.
        ZP5_Item* decoy = append(append(s.root(), 136), 249);
        setIdentifier(decoy, 0x50);
        ZP5_setUtf16(decoy, kNameVid, u"~T:~Z:1204");
        ZP5_Item* group = append(s.root(), 140);
        ZP5_Item* newTime = append(append(group, 135), 249);
        setIdentifier(newTime, 0x40);
        ZP5_setUtf16(newTime, kNameVid, u"~T:~Z:1203");
        EXPECT_EQ(ZP5_getReference(value, 96), newTime);

        // Saved while its target is gone, the reference finds it by key in
        // the store read back.
        ASSERT_EQ(ZP5_deleteItem(newTime), ZP5_OK);
        std::vector<std::uint8_t> image = saveToMemory(s);
        ASSERT_FALSE(image.empty());
        Session reread;
        ASSERT_EQ(openMemory(reread, image), ZP5_OK);
        ZP5_Item* readValue = ZP5_getItem(ZP5_getItem(reread.root(), 105, 0), 251, 0);
        EXPECT_EQ(ZP5_getReference(readValue, 96), nullptr);
        ZP5_Item* again = append(ZP5_getItem(reread.root(), 140, 0), 249);
        setIdentifier(again, 0x40);
        ZP5_setUtf16(again, kNameVid, u"~T:~Z:1203");
        EXPECT_EQ(ZP5_getReference(readValue, 96), again);
        EXPECT_EQ(ZP5_getReferenceVid(readValue, 96), c.keyVid);
    }
}

TEST(Zephrin5LoggerUse, AClonedChannelKeepsItsReferencesAndCopiesThemByKey)
{
    // "~Z:" clones: the copy of a channel item refers to the same sensor as
    // the channel, and a reference copied by hand (target and key vid read
    // back) leads to the same item.
    Session s;
    ZP5_Item* logger = append(s.root(), 105);
    ZP5_Item* sensor = append(logger, 101);
    ZP5_setUtf16(sensor, kNameVid, u"Engine speed");
    ZP5_Item* source = append(logger, 133);
    ZP5_setUtf16(source, kNameVid, u"RPM source");
    ZP5_Item* channel = append(logger, 107);
    ASSERT_EQ(ZP5_createReference(channel, 1, kNameVid, source), ZP5_OK);
    ASSERT_EQ(ZP5_createReference(channel, 65, kNameVid, sensor), ZP5_OK);

    ZP5_Item* clone = ZP5_copyItem(channel, logger);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ZP5_getReference(clone, 65), sensor);
    EXPECT_EQ(ZP5_getReference(clone, 1), source);

    ZP5_Item* byHand = append(logger, 107);
    ASSERT_EQ(ZP5_createReference(byHand, 65, ZP5_getReferenceVid(channel, 65),
                                  ZP5_getReference(channel, 65)),
              ZP5_OK);
    ASSERT_EQ(ZP5_deleteItem(sensor), ZP5_OK);
    ZP5_Item* rewritten = append(logger, 101);
    ZP5_setUtf16(rewritten, kNameVid, u"Engine speed");
    EXPECT_EQ(ZP5_getReference(clone, 65), rewritten);
    EXPECT_EQ(ZP5_getReference(byHand, 65), rewritten);
    EXPECT_EQ(ZP5_getReference(channel, 65), rewritten);

    // Without a key, a reference whose target is gone leads nowhere.
    ZP5_Item* unkeyed = append(logger, 107);
    ASSERT_EQ(ZP5_createReference(unkeyed, 97, 0, rewritten), ZP5_OK);
    ASSERT_EQ(ZP5_deleteItem(rewritten), ZP5_OK);
    append(logger, 101);
    EXPECT_EQ(ZP5_getReference(unkeyed, 97), nullptr);
}

TEST(Zephrin5LoggerUse, TheLastIndexOfAFullList)
{
    // 0xFFFF stands for the last child even when a list holds the most
    // children a tid can have (65535, so indexes end at 65534).
    Session s;
    ASSERT_EQ(ZP5_appendItems(s.root(), 112, 65535), ZP5_OK);
    ZP5_Item* last = ZP5_getItem(s.root(), 112, 65534);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(ZP5_getItem(s.root(), 112, ZP5_INDEX_LAST), last);
    EXPECT_EQ(ZP5_getItem(s.root(), 112, 0x10000), nullptr);
    EXPECT_EQ(ZP5_getItemCount(s.root(), 112) & 0xFFFF, 65535u);
}
