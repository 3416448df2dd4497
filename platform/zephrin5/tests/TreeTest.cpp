/*
 * Checks the store's tree calls: finding children by kind and index, deleting, moving, retyping,
 * copying, and the bookmarks and references that lead to items. Each test builds its own sessions,
 * so none depends on another. Where order matters, children carry a number in value 1, written by
 * appendTagged and read back by tagsOf, and an expected order is then a plain list of numbers.
 * Checks of ZP5_lastError stand right after the call they are about, because a later store call
 * can clear or replace the recorded error.
 */
#include "platform/zephrin5/tests/StoreSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zp5test;

namespace {

// Reads value 1 of each child in index order. A child without that value shows up as 0, the same
// as one tagged 0, so use it on children that were tagged.
std::vector<std::uint32_t> tagsOf(ZP5_Item* parent, std::uint16_t tid)
{
    std::vector<std::uint32_t> tags;
    for (std::uint32_t i = 0; i < ZP5_getItemCount(parent, tid); ++i) {
        std::uint32_t tag = 0;
        ZP5_getValue(ZP5_getItem(parent, tid, i), 1, &tag, 4);
        tags.push_back(tag);
    }
    return tags;
}

// Children of `tid` under `parent`, tagged 0, 1, 2, ... in value 1.
void appendTagged(ZP5_Item* parent, std::uint16_t tid, std::uint32_t count)
{
    // Taken before the append so that numbering goes on from the children already there: with 2
    // present, the next ones get tags 2, 3 and so on, equal to their indexes as long as nothing
    // was deleted or moved.
    std::uint32_t first = ZP5_getItemCount(parent, tid);
    // A failed ASSERT leaves only this helper, not the calling test, which would run on with fewer
    // children.
    ASSERT_EQ(ZP5_appendItems(parent, tid, count), ZP5_OK);
    for (std::uint32_t i = 0; i < count; ++i)
        setU32(ZP5_getItem(parent, tid, first + i), 1, first + i);
}

} // namespace

TEST(Zephrin5Tree, ChildrenByTypeIdAndIndex)
{
    Session s;
    ZP5_Item* root = s.root();
    ASSERT_NE(root, nullptr);
    // Kind 50 is added before kind 7, so the ascending type list checked below cannot be mistaken
    // for insertion order.
    appendTagged(root, 50, 3);
    appendTagged(root, 7, 2);

    EXPECT_EQ(ZP5_getItemCount(root, 50), 3u);
    EXPECT_EQ(ZP5_getItemCount(root, 7), 2u);
    EXPECT_EQ(ZP5_getItemCount(root, 8), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_OK); // an empty kind is not a failure

    // With 3 children the last index stands for 2, while the plain index 3 is one past the end and
    // fails. For a kind without children there is no last item, so the same constant gives null.
    ZP5_Item* last = ZP5_getItem(root, 50, ZP5_INDEX_LAST);
    EXPECT_EQ(last, ZP5_getItem(root, 50, 2));
    EXPECT_EQ(ZP5_getItem(root, 50, 3), nullptr);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_getItem(root, 8, ZP5_INDEX_LAST), nullptr);

    // 99 is no index in this tree, so a call that left the output untouched would be noticed.
    std::uint32_t index = 99;
    EXPECT_EQ(ZP5_getTid(last, &index), 50);
    EXPECT_EQ(index, 2u);
    // The root answers with tid 0 and index 0, and it is the one item here without a parent.
    EXPECT_EQ(ZP5_getTid(root, &index), 0);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ZP5_getParent(last), root);
    EXPECT_EQ(ZP5_getParent(root), nullptr);
    EXPECT_EQ(ZP5_getItemSession(last), s.get());

    // The type list is sized with an empty buffer and comes in ascending order.
    ASSERT_EQ(ZP5_getTypeList(root, nullptr, 0), 2u);
    std::uint16_t tids[2] = {};
    ZP5_getTypeList(root, tids, 2);
    EXPECT_EQ(tids[0], 7);
    EXPECT_EQ(tids[1], 50);
    EXPECT_EQ(ZP5_getTypeListItem(root, 1), 50);
    // Past the end of the list the answer is 0, which cannot be confused with a child's kind
    // because appending under tid 0 is refused.
    EXPECT_EQ(ZP5_getTypeListItem(root, 2), 0);

    EXPECT_EQ(ZP5_appendItems(root, 0, 1), ZP5_E_INVALID_ARGUMENT); // tid 0 is the root's
    EXPECT_EQ(ZP5_getItemCount(nullptr, 7), 0u);
    // Without an item there is no session to record the error in, so it is read back with a null
    // session.
    EXPECT_EQ(ZP5_lastError(nullptr), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5Tree, DeletedItemsBecomeDetachedHusks)
{
    Session s;
    ZP5_Item* root = s.root();
    appendTagged(root, 5, 4);
    // The victim gets descendants two levels deep, to show that deletion reaches the whole
    // subtree. The handle to its later sibling is taken beforehand, so the same handle can be
    // checked once its index has changed.
    ZP5_Item* victim = ZP5_getItem(root, 5, 1);
    ZP5_Item* grandchild = append(append(victim, 9), 10);
    ZP5_Item* after = ZP5_getItem(root, 5, 2);
    std::int32_t mark = ZP5_createBookmark(grandchild);

    ASSERT_EQ(ZP5_deleteItem(victim), ZP5_OK);
    EXPECT_TRUE(ZP5_isItemDetached(victim));
    EXPECT_TRUE(ZP5_isItemDetached(grandchild));
    // Null counts as detached too, so one test covers both cases for a caller.
    EXPECT_TRUE(ZP5_isItemDetached(nullptr));
    EXPECT_FALSE(ZP5_isItemDetached(after));
    EXPECT_EQ(ZP5_getBookmark(s, mark), nullptr);

    // The handles still answer, with errors instead of stale data.
    std::uint32_t tag = 0;
    EXPECT_EQ(ZP5_getValue(victim, 1, &tag, 4), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_DETACHED);
    EXPECT_EQ(ZP5_appendItems(victim, 3, 1), ZP5_E_DETACHED);
    EXPECT_EQ(ZP5_getParent(grandchild), nullptr);
    // A deleted item still knows its session, which is where the ZP5_E_DETACHED read above was
    // recorded.
    EXPECT_EQ(ZP5_getItemSession(victim), s.get());

    // Later siblings move up.
    std::uint32_t index = 0;
    ZP5_getTid(after, &index);
    EXPECT_EQ(index, 1u);
    // Tags 0, 1, 2, 3 lose the victim's 1; the sibling tagged 2 therefore went from index 2 to 1.
    EXPECT_EQ(tagsOf(root, 5), (std::vector<std::uint32_t>{0, 2, 3}));

    ASSERT_EQ(ZP5_deleteItems(root, 5), ZP5_OK);
    EXPECT_EQ(ZP5_getItemCount(root, 5), 0u);
    // A kind whose last child is gone also leaves the type list, not just the count.
    EXPECT_EQ(ZP5_getTypeList(root, nullptr, 0), 0u);
    EXPECT_TRUE(ZP5_isItemDetached(after));
    EXPECT_EQ(ZP5_deleteItem(root), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5Tree, MoveItemToSiblingPosition)
{
    // The target is the index the item has after the move, counted with the item already taken
    // out. From 1 to 2: removing tag 1 leaves 0, 2, 3, and putting it in at index 2 gives 0, 2, 1,
    // 3. Moving an item to its own index changes nothing, and the last index works as a target as
    // well.
    struct Case
    {
        std::uint32_t from, to;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {0, 3, {1, 2, 3, 0}},
        {3, 0, {3, 0, 1, 2}},
        {1, 2, {0, 2, 1, 3}},
        {2, 2, {0, 1, 2, 3}},
        {0, ZP5_INDEX_LAST, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        Session s;
        appendTagged(s.root(), 4, 4);
        appendTagged(s.root(), 6, 1); // another kind stays where it is
        ZP5_Item* moving = ZP5_getItem(s.root(), 4, c.from);
        ASSERT_EQ(ZP5_moveItem(moving, c.to), ZP5_OK);
        EXPECT_EQ(tagsOf(s.root(), 4), c.order) << c.from << " -> " << c.to;
        std::uint32_t index = 0;
        // The index an item reports and the index it is found under must agree after the move.
        ZP5_getTid(moving, &index);
        EXPECT_EQ(ZP5_getItem(s.root(), 4, index), moving);
    }
    Session s;
    appendTagged(s.root(), 4, 2);
    // Two children have indexes 0 and 1. Index 2 is refused rather than taken as "behind the
    // last".
    EXPECT_EQ(ZP5_moveItem(ZP5_getItem(s.root(), 4, 0), 2), ZP5_E_RANGE);
}

TEST(Zephrin5Tree, ChangeTidMovesToTheEndOfTheNewKind)
{
    Session s;
    appendTagged(s.root(), 2, 2);
    appendTagged(s.root(), 3, 2);
    ZP5_Item* item = ZP5_getItem(s.root(), 2, 0);
    // The item tagged 0 leaves kind 2 and lands behind the two children of kind 3, at index 2. It
    // keeps its values, so the tags there read 0, 1, 0, the last one being its own.
    ASSERT_EQ(ZP5_changeTid(item, 3), ZP5_OK);
    std::uint32_t index = 0;
    EXPECT_EQ(ZP5_getTid(item, &index), 3);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(ZP5_getItemCount(s.root(), 2), 1u);
    EXPECT_EQ(tagsOf(s.root(), 3), (std::vector<std::uint32_t>{0, 1, 0}));
    // The root cannot be given another kind, just as it cannot be deleted.
    EXPECT_EQ(ZP5_changeTid(s.root(), 3), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5Tree, LimitsOnChildrenAndDepth)
{
    Session s;
    ASSERT_EQ(ZP5_appendItems(s.root(), 1, 65535), ZP5_OK);
    EXPECT_EQ(ZP5_appendItems(s.root(), 1, 1), ZP5_E_LIMIT);
    EXPECT_EQ(ZP5_getItemCount(s.root(), 1), 65535u);
    // A copy adds a child to the same full kind, so it meets the same limit; it reports this as
    // null plus the last error.
    EXPECT_EQ(ZP5_copyItem(ZP5_getItem(s.root(), 1, 0), s.root()), nullptr);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_LIMIT);
    // The chain below starts with a child of this same kind under the root, which would fail while
    // the kind is full.
    ZP5_deleteItems(s.root(), 1);

    // With the root at depth 0, the loop reaches depth 256, the deepest level allowed. The append
    // after it would make depth 257.
    ZP5_Item* item = s.root();
    for (int depth = 1; depth <= 256; ++depth)
        ASSERT_NE(item = append(item, 1), nullptr) << depth;
    EXPECT_EQ(ZP5_appendItems(item, 1, 1), ZP5_E_LIMIT);
    // Copying a chain under one of its own lower items would nest it too deeply.
    ZP5_Item* top = ZP5_getItem(s.root(), 1, 0);
    // The chain is 256 items long and its second item sits at depth 2. A copy below that would
    // start at depth 3 and end at depth 258, so it is refused.
    EXPECT_EQ(ZP5_copyItem(top, ZP5_getItem(top, 1, 0)), nullptr);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_LIMIT);
}

TEST(Zephrin5Tree, CopyWithinAndAcrossSessions)
{
    Session a;
    ZP5_Item* src = append(a.root(), 20);
    setU32(src, 1, 42);
    ZP5_setUtf16(src, 2, u"name");
    ZP5_Item* child = append(src, 21);
    setU32(child, 1, 7);
    append(child, 22);

    // copyContents into the source's own child copies the tree as it was.
    ZP5_Item* inside = ZP5_getItem(src, 21, 0);
    // The destination lies inside the source. If the copy saw its own additions it would keep
    // finding more to copy; instead the child receives one item of kind 21, holding the one item
    // of kind 22 that was there at the start.
    ASSERT_EQ(ZP5_copyContents(src, inside), ZP5_OK);
    EXPECT_EQ(ZP5_getItemCount(inside, 21), 1u);
    EXPECT_EQ(ZP5_getItemCount(ZP5_getItem(inside, 21, 0), 22), 1u);
    EXPECT_EQ(utf8Of(inside, 2), "name");

    std::string before;
    dump(src, before);
    // Held by pointer so that this session can be ended in the middle of the test, before the
    // others.
    auto b = std::make_unique<Session>();
    ZP5_Item* copy = ZP5_copyItem(src, b->root());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ZP5_getItemSession(copy), b->get());
    std::string copied;
    dump(copy, copied);
    // The dump begins with the item's own tid and index. The two texts can match because both
    // items are the first of kind 20 under their roots.
    EXPECT_EQ(copied, before);

    // The copy owns its data: ending the first session leaves it readable.
    Session c;
    ZP5_Item* target = append(c.root(), 30);
    ASSERT_EQ(ZP5_copyValues(copy, target), ZP5_OK);
    // Drops the only count on this session. The handle in copy must not be used from here on;
    // target belongs to the third session.
    b.reset();
    std::uint32_t v = 0;
    EXPECT_EQ(ZP5_getValue(target, 1, &v, 4), 4u);
    EXPECT_EQ(v, 42u);
    EXPECT_EQ(utf8Of(target, 2), "name");
    EXPECT_EQ(ZP5_getItemCount(target, 21), 0u); // values only
}

TEST(Zephrin5Tree, BookmarksSurviveChangesAroundThem)
{
    Session s;
    ZP5_Item* root = s.root();
    appendTagged(root, 3, 5);
    // The item tagged 3 starts at index 3. Deleting the first child brings it to index 2, the move
    // to index 0, and the order is then 3, 1, 2, 4. The item retagged as kind 4 is its neighbour
    // tagged 1. The bookmark gives the same handle after all of this.
    ZP5_Item* item = ZP5_getItem(root, 3, 3);
    std::int32_t id = ZP5_createBookmark(item);
    ASSERT_GE(id, 0);
    ZP5_deleteItem(ZP5_getItem(root, 3, 0));
    ZP5_moveItem(item, 0);
    ZP5_changeTid(ZP5_getItem(root, 3, 1), 4);
    EXPECT_EQ(ZP5_getBookmark(s, id), item);

    ASSERT_EQ(ZP5_removeBookmark(s, id), ZP5_OK);
    EXPECT_EQ(ZP5_getBookmark(s, id), nullptr);
    // Removing an id a second time is an error, while looking up a removed, negative or unused id
    // just gives null.
    EXPECT_EQ(ZP5_removeBookmark(s, id), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_getBookmark(s, -1), nullptr);
    EXPECT_EQ(ZP5_getBookmark(s, 1000), nullptr);
}

TEST(Zephrin5Tree, ReferencesFollowTheirTargetOrItsKey)
{
    Session s;
    ZP5_Item* root = s.root();
    ZP5_Item* slot = append(root, 40);
    ZP5_setUtf16(slot, 1002, u"slot A");
    ZP5_Item* channel = append(root, 107);
    // The arguments are the reference's id on the channel, the value that serves as key, and the
    // target. Id 1 is then used for the lookups, 1002 only when the target itself is gone.
    ASSERT_EQ(ZP5_createReference(channel, 1, 1002, slot), ZP5_OK);
    EXPECT_EQ(ZP5_getReference(channel, 1), slot);
    EXPECT_EQ(ZP5_getReferenceVid(channel, 1), 1002);
    EXPECT_EQ(ZP5_getReference(channel, 2), nullptr);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_NOT_FOUND);

    // A rename is followed: the reference holds the item.
    ZP5_setUtf16(slot, 1002, u"slot B");
    EXPECT_EQ(ZP5_getReference(channel, 1), slot);

    // Its target replaced by a new item with the same key: found by key.
    ZP5_Item* decoy = append(root, 40);
    ZP5_setUtf16(decoy, 1002, u"other");
    ZP5_deleteItem(slot);
    // The decoy has the target's tid but another name, so a matching kind alone is not enough. The
    // name sought is "slot B", set after the reference was made, so the key follows the target's
    // later name.
    EXPECT_EQ(ZP5_getReference(channel, 1), nullptr);
    ZP5_Item* again = append(root, 40);
    ZP5_setUtf8(again, 1002, "slot B"); // same text, written as UTF-8: other bytes
    // Keys are compared as stored bytes. The same item is found as soon as its name is written
    // again in UTF-16.
    EXPECT_EQ(ZP5_getReference(channel, 1), nullptr);
    ZP5_setUtf16(again, 1002, u"slot B");
    EXPECT_EQ(ZP5_getReference(channel, 1), again);

    // Copied into another session, the reference finds the copied target.
    Session other;
    ASSERT_EQ(ZP5_copyContents(root, other.root()), ZP5_OK);
    ZP5_Item* copiedChannel = ZP5_getItem(other.root(), 107, 0);
    ZP5_Item* copiedTarget = ZP5_getReference(copiedChannel, 1);
    ASSERT_NE(copiedTarget, nullptr);
    // The copied reference leads to the copy in its own session, not back to the original target.
    EXPECT_EQ(ZP5_getItemSession(copiedTarget), other.get());
    EXPECT_EQ(utf8Of(copiedTarget, 1002), "slot B");

    Session third;
    // A reference cannot point into another session, not even to that session's root.
    EXPECT_EQ(ZP5_createReference(channel, 3, 1002, third.root()), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5Tree, ADeletedReferenceLeadsNowhereAndIsNotSaved)
{
    Session s;
    ZP5_Item* root = s.root();
    ZP5_Item* first = append(root, 40);
    ZP5_Item* second = append(root, 41);
    ZP5_Item* channel = append(root, 107);
    // Key value 0 makes a reference without a key: it holds its target but has nothing to search
    // by once that is deleted.
    ASSERT_EQ(ZP5_createReference(channel, 1, 0, first), ZP5_OK);
    ASSERT_EQ(ZP5_createReference(channel, 65, 0, second), ZP5_OK);

    ASSERT_EQ(ZP5_deleteReference(channel, 1), ZP5_OK);
    EXPECT_EQ(ZP5_getReference(channel, 1), nullptr);
    EXPECT_EQ(ZP5_getReference(channel, 65), second); // the others stay
    EXPECT_EQ(ZP5_deleteReference(channel, 1), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_deleteReference(first, 1), ZP5_E_NOT_FOUND); // an item without any

    // The store written and read again keeps only the remaining reference.
    std::vector<std::uint8_t> image = saveToMemory(s);
    ASSERT_FALSE(image.empty());
    Session reread;
    ASSERT_EQ(openMemory(reread, image), ZP5_OK);
    ZP5_Item* copied = ZP5_getItem(reread.root(), 107, 0);
    EXPECT_EQ(ZP5_getReference(copied, 1), nullptr);
    // A reference without a key survives saving as well, and leads to the matching item of the
    // tree read back.
    EXPECT_EQ(ZP5_getReference(copied, 65), ZP5_getItem(reread.root(), 41, 0));

    // A new reference under the same id can be made again.
    ASSERT_EQ(ZP5_createReference(channel, 1, 0, second), ZP5_OK);
    EXPECT_EQ(ZP5_getReference(channel, 1), second);
}

// Every call that takes items checks them before anything else: a missing
// item fails with ZP5_E_INVALID_ARGUMENT (recorded for the thread), a deleted
// one with ZP5_E_DETACHED (recorded in its session), whatever the other
// arguments are.
TEST(Zephrin5Tree, EveryItemCallRefusesMissingAndDeletedItems)
{
    Session s;
    ZP5_Item* root = s.root();
    ASSERT_EQ(ZP5_appendItems(root, 4, 2), ZP5_OK);
    ZP5_Item* good = ZP5_getItem(root, 4, 0);
    ZP5_Item* deleted = ZP5_getItem(root, 4, 1);
    // The handle stays usable as an argument because the session lives on; it now stands for a
    // deleted item.
    ASSERT_EQ(ZP5_deleteItem(deleted), ZP5_OK);
    char buffer[8] = {};
    char16_t wide[8] = {};
    std::uint16_t ids[4] = {};
    const ZP5_DataSource block{ZP5_DATA_MEMORY, 4, "abcd", nullptr};

    // Some rows pass other bad arguments on purpose, such as tid 0 for appendItems or a null text
    // for setUtf8. If those were checked first, the deleted item would give a different error than
    // ZP5_E_DETACHED. Calls with two items get one row for each position, with the good item in
    // the other. Return values are ignored; only the recorded error counts. A new call that takes
    // an item needs a row here.
    const struct
    {
        const char* name;
        std::function<void(ZP5_Item*)> call;
    } cases[] = {
        {"getItem", [](ZP5_Item* i) { ZP5_getItem(i, 4, 0); }},
        {"getItemCount", [](ZP5_Item* i) { ZP5_getItemCount(i, 4); }},
        {"getParent", [](ZP5_Item* i) { ZP5_getParent(i); }},
        {"getTid", [](ZP5_Item* i) { ZP5_getTid(i, nullptr); }},
        {"changeTid", [](ZP5_Item* i) { ZP5_changeTid(i, 0); }},
        {"getTypeList", [&](ZP5_Item* i) { ZP5_getTypeList(i, ids, 4); }},
        {"getTypeListItem", [](ZP5_Item* i) { ZP5_getTypeListItem(i, 0); }},
        {"appendItems", [](ZP5_Item* i) { ZP5_appendItems(i, 0, 1); }},
        {"deleteItems", [](ZP5_Item* i) { ZP5_deleteItems(i, 4); }},
        {"deleteItem", [](ZP5_Item* i) { ZP5_deleteItem(i); }},
        {"moveItem", [](ZP5_Item* i) { ZP5_moveItem(i, 0); }},
        {"findShallow", [](ZP5_Item* i) { ZP5_findShallow(i, 4, 1, nullptr, 4); }},
        {"findShallowUtf16", [](ZP5_Item* i) { ZP5_findShallowUtf16(i, 4, 1, nullptr); }},
        {"findShallowUtf8", [](ZP5_Item* i) { ZP5_findShallowUtf8(i, 4, 1, nullptr); }},
        {"getValue", [&](ZP5_Item* i) { ZP5_getValue(i, 1, buffer, 4); }},
        {"setValue", [](ZP5_Item* i) { ZP5_setValue(i, 0, nullptr, 4); }},
        {"getValueSize", [](ZP5_Item* i) { ZP5_getValueSize(i, 1); }},
        {"valueHandle", [](ZP5_Item* i) { ZP5_valueHandle(i, 1); }},
        {"getValuePtr", [](ZP5_Item* i) { ZP5_getValuePtr(i, 1); }},
        {"getUtf16", [&](ZP5_Item* i) { ZP5_getUtf16(i, 1, wide, 8); }},
        {"getUtf8", [&](ZP5_Item* i) { ZP5_getUtf8(i, 1, buffer, 8); }},
        {"setUtf16", [](ZP5_Item* i) { ZP5_setUtf16(i, 1, nullptr); }},
        {"setUtf8", [](ZP5_Item* i) { ZP5_setUtf8(i, 1, nullptr); }},
        {"deleteValue", [](ZP5_Item* i) { ZP5_deleteValue(i, 1); }},
        {"getValueList", [&](ZP5_Item* i) { ZP5_getValueList(i, ids, 4); }},
        {"allocData", [](ZP5_Item* i) { ZP5_allocData(i, 0, 4); }},
        {"insertData", [&](ZP5_Item* i) { ZP5_insertData(i, &block, 0, 4); }},
        {"createBookmark", [](ZP5_Item* i) { ZP5_createBookmark(i); }},
        {"getReference", [](ZP5_Item* i) { ZP5_getReference(i, 1); }},
        {"getReferenceVid", [](ZP5_Item* i) { ZP5_getReferenceVid(i, 1); }},
        {"deleteReference", [](ZP5_Item* i) { ZP5_deleteReference(i, 1); }},
        {"copyValues from", [&](ZP5_Item* i) { ZP5_copyValues(i, good); }},
        {"copyValues to", [&](ZP5_Item* i) { ZP5_copyValues(good, i); }},
        {"copyContents from", [&](ZP5_Item* i) { ZP5_copyContents(i, good); }},
        {"copyContents to", [&](ZP5_Item* i) { ZP5_copyContents(good, i); }},
        {"copyItem from", [&](ZP5_Item* i) { ZP5_copyItem(i, good); }},
        {"copyItem to", [&](ZP5_Item* i) { ZP5_copyItem(good, i); }},
        {"copyValue from", [&](ZP5_Item* i) { ZP5_copyValue(i, 1, good); }},
        {"copyValue to", [&](ZP5_Item* i) { ZP5_copyValue(good, 1, i); }},
        {"areValuesEqual first", [&](ZP5_Item* i) { ZP5_areValuesEqual(i, good); }},
        {"areValuesEqual second", [&](ZP5_Item* i) { ZP5_areValuesEqual(good, i); }},
        {"createReference from", [&](ZP5_Item* i) { ZP5_createReference(i, 1, 0, good); }},
        {"createReference to", [&](ZP5_Item* i) { ZP5_createReference(good, 1, 0, i); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an error left by the previous row would let a call pass that records
        // nothing.
        ASSERT_EQ(ZP5_getRoot(s), root); // clears the last errors
        c.call(deleted);
        EXPECT_EQ(ZP5_lastError(s), ZP5_E_DETACHED);
        c.call(nullptr);
        EXPECT_EQ(ZP5_lastError(nullptr), ZP5_E_INVALID_ARGUMENT);
    }
    // One child is left: no refused call deleted the good item or brought the deleted one back.
    EXPECT_EQ(ZP5_getItemCount(root, 4), 1u);
}
