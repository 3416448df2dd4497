#include "core/foundation/Zephrin5Session.h"

#include "core/foundation/Exception.h"

namespace Zephrin5 {

Session::~Session()
{
    Session::close();
}

void Session::close()
{
    if (handle_) {
        ZP5_remRefCount(handle_);
        handle_ = nullptr;
    }
}

void Session::create()
{
    close();
    ZP5_Session* session = ZP5_newSession();
    if (!session)
        throw korr::Exception("Failed to create session");
    ZP5_addRefCount(session);
    handle_ = session;
}

LegacySession::LegacySession()
{
    create();
    gotoRoot();
}

void LegacySession::close()
{
    // The item handles die with the session.
    item_ = nullptr;
    Session::close();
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
