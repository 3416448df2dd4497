/*
 * Keeps one bookmark id together with one counted reference on its session. Each lookup and
 * removal goes through that session, so the id is given up while the session is still held.
 */
#include "analysis/logs/StoreBookmark.h"

namespace lumo {

StoreBookmark::~StoreBookmark()
{
    releaseSession();
}

bool StoreBookmark::set(const Zephrin5::Item& item)
{
    release();
    if (item.isDetached())
        return false;
    ZP5_Session* session = ZP5_getItemSession(item.handle());
    if (!session)
        return false;
    // The new session gains its reference before the old one loses its own; an item of the same
    // session leaves the count alone.
    if (session != session_) {
        ZP5_addRefCount(session);
        if (session_)
            ZP5_remRefCount(session_);
        session_ = session;
    }
    id_ = ZP5_createBookmark(item.handle());
    return id_ >= 0;
}

Zephrin5::Item StoreBookmark::item() const
{
    if (!session_ || id_ < 0)
        return Zephrin5::Item();
    return Zephrin5::Item(ZP5_getBookmark(session_, id_));
}

void StoreBookmark::release()
{
    if (session_ && id_ >= 0)
        ZP5_removeBookmark(session_, id_);
    id_ = -1;
}

void StoreBookmark::releaseSession()
{
    release();
    if (session_)
        ZP5_remRefCount(session_);
    session_ = nullptr;
}

void StoreBookmark::deleteItem()
{
    // Looked up first, because release() forgets the id that item() needs.
    const Zephrin5::Item target = item();
    release();
    if (!target.isDetached())
        ZP5_deleteItem(target.handle());
}

} // namespace lumo
