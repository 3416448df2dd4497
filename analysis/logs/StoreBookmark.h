#pragma once
// A bookmark on one item of a zephrin5 store, for an object that mirrors the
// item: the bookmark id and the item's session, which the bookmark keeps
// alive (one reference of its own) until it is let go.
//
// A new bookmark holds nothing. Setting it lets the previous one go, takes
// the item's session and bookmarks the item; item() then finds the item
// again wherever it has moved among its siblings, and gives no item once the
// item is deleted or the bookmark released. Not copyable: one owner per
// bookmark. One thread at a time, like the session.
#include "platform/zephrin5/Zephrin5.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>

namespace lumo {

class StoreBookmark
{
public:
    StoreBookmark() = default;
    StoreBookmark(const StoreBookmark&) = delete;
    StoreBookmark& operator=(const StoreBookmark&) = delete;
    // Releases the bookmark, then the session.
    ~StoreBookmark();

    // Bookmarks the item (none for a null or detached item; the previous
    // bookmark is let go either way); false when the library refuses.
    bool set(const Zephrin5::Item& item);
    // The bookmarked item; no item without a session or a bookmark, or once
    // the item is gone.
    Zephrin5::Item item() const;
    // Whether item() gives an item that is not detached.
    bool resolves() const { return !item().isDetached(); }
    // Removes the bookmark (the id becomes -1); the session stays held.
    void release();
    // Removes the bookmark and lets the session go.
    void releaseSession();
    // Deletes the bookmarked item from the store when it still resolves, and
    // releases the bookmark.
    void deleteItem();

    std::int32_t id() const { return id_; }
    ZP5_Session* session() const { return session_; }

private:
    ZP5_Session* session_ = nullptr;
    std::int32_t id_ = -1;
};

} // namespace lumo
