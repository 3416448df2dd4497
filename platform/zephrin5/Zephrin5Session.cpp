#include "platform/zephrin5/Zephrin5Session.h"

namespace Zephrin5 {

Session::~Session()
{
    Session::close();
}

int Session::close()
{
    if (!handle_)
        return 0;
    const int result = ZP5_remRefCount(handle_);
    handle_ = nullptr;
    return result;
}

void Session::create()
{
    close();
    ZP5_Session* session = ZP5_newSession();
    if (!session)
        throw Exception("Failed to create session");
    ZP5_addRefCount(session);
    handle_ = session;
}

LegacySession::LegacySession()
{
    create();
    gotoRoot();
}

int LegacySession::close()
{
    // The item handles die with the session.
    item_ = nullptr;
    return Session::close();
}

bool LegacySession::gotoBookmark(std::int32_t bookmark)
{
    ZP5_Item* item = ZP5_getBookmark(handle(), bookmark);
    if (!item)
        return false;
    item_ = item;
    return true;
}

bool LegacySession::gotoRoot()
{
    item_ = ZP5_getRoot(handle());
    return item_ != nullptr;
}

} // namespace Zephrin5
