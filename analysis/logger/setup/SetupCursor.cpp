/*
 * Moves a session's current item through a setup tree and copies subtrees between sessions. The
 * enter functions search below the current item and move the cursor once a match is found, so
 * searches chain: each one starts where the last one ended. A caller that has to come back sets a
 * bookmark first and ends with returnToBookmark.
 */
#include "analysis/logger/setup/SetupCursor.h"

#include "platform/zephrin5/Zephrin5Item.h"

#include <string>
#include <vector>

namespace lumo {

bool copyInto(const Zephrin5::LegacySession& from, Zephrin5::LegacySession& to)
{
    ZP5_Item* source = from.currentItem();
    ZP5_Item* target = to.currentItem();
    if (ZP5_isItemDetached(source) || ZP5_isItemDetached(target))
        return false;
    if (ZP5_copyValues(source, target) != ZP5_OK)
        return false;
    // The type list and counts are taken first: with one session the
    // target may be the source, and its new children are not copied again.
    std::vector<std::uint16_t> tids(ZP5_getTypeList(source, nullptr, 0));
    // The call without a buffer gave the size of the list; this one fills it, and the resize keeps
    // as many ids as were written.
    tids.resize(ZP5_getTypeList(source, tids.data(), static_cast<std::uint32_t>(tids.size())));
    std::vector<std::uint32_t> counts;
    for (const std::uint16_t tid : tids)
        counts.push_back(ZP5_getItemCount(source, tid));
    for (std::size_t t = 0; t < tids.size(); ++t) {
        const std::uint16_t tid = tids[t];
        // Taken before the append, because it is the index of the first copy. With two children
        // already in the target and three in the source, the copies land at indexes 2, 3 and 4.
        const std::uint32_t existing = ZP5_getItemCount(target, tid);
        if (ZP5_appendItems(target, tid, counts[t]) != ZP5_OK)
            return false;
        for (std::uint32_t i = 0; i < counts[t]; ++i) {
            ZP5_Item* child = ZP5_getItem(source, tid, i);
            ZP5_Item* copy = ZP5_getItem(target, tid, existing + i);
            if (!child || !copy || ZP5_copyContents(child, copy) != ZP5_OK)
                return false;
        }
    }
    return true;
}

namespace {

bool enterFound(Zephrin5::LegacySession& session, std::uint16_t tid, std::uint16_t vid,
                std::uint16_t value)
{
    ZP5_Item* found = ZP5_findShallow(session.currentItem(), tid, vid, &value, sizeof value);
    // A search without a result stops here, before the cursor is touched.
    return found && session.setCurrentItem(found);
}

} // namespace

bool enterByNumber(Zephrin5::LegacySession& session, std::uint16_t number)
{
    return enterFound(session, TID_SETUP_SCREEN, VID_SETUP_NUMBER, number);
}

bool enterByKey(Zephrin5::LegacySession& session, std::uint16_t key)
{
    return enterFound(session, TID_SETUP_KEYED, VID_SETUP_KEY, key);
}

bool enterByName(Zephrin5::LegacySession& session, const korr::String& name)
{
    ZP5_Item* parent = session.currentItem();
    const std::uint32_t count = ZP5_getItemCount(parent, TID_SETUP_OUTPUT);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Zephrin5::Item child(ZP5_getItem(parent, TID_SETUP_OUTPUT, i));
        // A child that cannot be reached ends the whole search; the children after it are not
        // tried.
        if (child.isDetached())
            return false;
        const std::u16string units = child.utf16(Zephrin5::VID_NAME);
        const korr::String text = korr::String::fromUtf16(units.data(), units.size());
        if (text.length() == name.length() && text.IsSameAs(name, false))
            return session.setCurrentItem(child.handle());
    }
    return false;
}

bool appendAndEnter(Zephrin5::LegacySession& session, std::uint16_t tid)
{
    ZP5_Item* parent = session.currentItem();
    if (ZP5_isItemDetached(parent) || ZP5_appendItems(parent, tid, 1) != ZP5_OK)
        return false;
    // The appended child is the last of its type id, so the last index finds it however many
    // siblings it has.
    return session.setCurrentItem(ZP5_getItem(parent, tid, ZP5_INDEX_LAST));
}

bool returnToBookmark(Zephrin5::LegacySession& session, std::int32_t bookmark)
{
    // The jump needs the bookmark, so its result is kept and the bookmark is removed afterwards. A
    // bookmark therefore serves for one return.
    const bool found = session.gotoBookmark(bookmark);
    ZP5_removeBookmark(session.handle(), bookmark);
    return found;
}

} // namespace lumo
