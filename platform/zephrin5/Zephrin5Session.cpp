#include "platform/zephrin5/Zephrin5Session.h"

namespace Zephrin5 {

ZP5_IoOptions Location::options() const
{
    ZP5_IoOptions o{};
    if (isPath) {
        o.flags = ZP5_IO_PATH;
        o.path = filePath.c_str();
    } else {
        o.flags = ZP5_IO_MEMORY;
        o.buffer = buffer;
        o.size = size;
    }
    return o;
}

Session::Session()
{
    newSession();
}

Session::~Session()
{
    Session::close();
}

void Session::newSession()
{
    close();
    ZP5_Session* session = SessionFailureHook::get() ? nullptr : ZP5_newSession();
    if (!session)
        throw Exception("Failed to create session");
    ZP5_addRefCount(session);
    handle_ = session;
}

void Session::reset()
{
    newSession();
}

int Session::open(const Location& source)
{
    reset();
    const ZP5_IoOptions options = source.options();
    return ZP5_open(handle_, &options);
}

int Session::save(const Location& target)
{
    const ZP5_IoOptions options = target.options();
    return ZP5_save(handle_, &options);
}

std::uint64_t Session::saveSize() const
{
    return ZP5_saveSize(handle_);
}

bool Session::saveToMemory(std::vector<std::uint8_t>& image)
{
    image.assign(saveSize(), 0);
    if (image.empty() || save(Location::memory(image.data(), image.size())) != ZP5_OK) {
        image.clear();
        return false;
    }
    return true;
}

int Session::close()
{
    if (!handle_)
        return 0;
    const int result = ZP5_remRefCount(handle_);
    handle_ = nullptr;
    return result;
}

LegacySession::LegacySession()
{
    gotoRoot();
}

void LegacySession::reset()
{
    item_ = nullptr;
    Session::reset();
    gotoRoot();
}

int LegacySession::open(const Location& source)
{
    const int result = Session::open(source);
    gotoRoot();
    return result;
}

int LegacySession::openForRead(const std::u16string& path)
{
    return open(Location::path(path));
}

bool LegacySession::enterItem(std::uint16_t tid, std::uint32_t index)
{
    // The library reads ZP5_INDEX_LAST as "the last one": a plain index only.
    if (index >= ZP5_getItemCount(item_, tid))
        return false;
    ZP5_Item* child = ZP5_getItem(item_, tid, index);
    if (!child)
        return false;
    item_ = child;
    return true;
}

bool LegacySession::leaveItem()
{
    ZP5_Item* parent = ZP5_getParent(item_);
    if (!parent)
        return false;
    item_ = parent;
    return true;
}

namespace {

// The sibling `step` places from the item among its parent's children of
// its type id, or null.
ZP5_Item* zephrin5Sibling(ZP5_Item* item, int step)
{
    ZP5_Item* parent = ZP5_getParent(item);
    if (!parent)
        return nullptr;
    std::uint32_t index = 0;
    const std::uint16_t tid = ZP5_getTid(item, &index);
    if (step < 0 && index == 0)
        return nullptr;
    const std::uint32_t target = step < 0 ? index - 1 : index + 1;
    if (target >= ZP5_getItemCount(parent, tid))
        return nullptr;
    return ZP5_getItem(parent, tid, target);
}

} // namespace

bool LegacySession::previousItem()
{
    ZP5_Item* sibling = zephrin5Sibling(item_, -1);
    if (!sibling)
        return false;
    item_ = sibling;
    return true;
}

bool LegacySession::nextItem()
{
    ZP5_Item* sibling = zephrin5Sibling(item_, 1);
    if (!sibling)
        return false;
    item_ = sibling;
    return true;
}

bool LegacySession::goToSibling(std::uint32_t index)
{
    ZP5_Item* parent = ZP5_getParent(item_);
    if (!parent)
        return false;
    const std::uint16_t tid = ZP5_getTid(item_, nullptr);
    if (index >= ZP5_getItemCount(parent, tid))
        return false;
    ZP5_Item* sibling = ZP5_getItem(parent, tid, index);
    if (!sibling)
        return false;
    item_ = sibling;
    return true;
}

bool LegacySession::setValue(std::uint16_t valueId, const void* data, std::uint64_t size)
{
    return ZP5_setValue(item_, valueId, data, size) == ZP5_OK;
}

bool LegacySession::setUtf16(std::uint16_t valueId, const std::u16string& text)
{
    return ZP5_setUtf16(item_, valueId, text.c_str()) == ZP5_OK;
}

bool LegacySession::deleteValue(std::uint16_t valueId)
{
    return ZP5_deleteValue(item_, valueId) == ZP5_OK;
}

bool LegacySession::appendItems(std::uint16_t tid, std::uint32_t count)
{
    return ZP5_appendItems(item_, tid, static_cast<std::uint16_t>(count)) == ZP5_OK;
}

bool LegacySession::removeChildAt(std::uint32_t index)
{
    constexpr std::uint16_t kListEntry = 105;
    if (index >= ZP5_getItemCount(item_, kListEntry))
        return false;
    return ZP5_deleteItem(ZP5_getItem(item_, kListEntry, index)) == ZP5_OK;
}

bool LegacySession::findChild(std::uint16_t tid, const std::u16string& name)
{
    ZP5_Item* child = ZP5_findShallowUtf16(item_, tid, VID_NAME, name.c_str());
    if (!child)
        return false;
    item_ = child;
    return true;
}

bool LegacySession::followReference(std::uint16_t referenceId)
{
    ZP5_Item* target = ZP5_getReference(item_, referenceId);
    if (!target)
        return false;
    item_ = target;
    return true;
}

bool LegacySession::getValue(std::uint16_t valueId, std::vector<std::uint8_t>& bytes) const
{
    bytes.assign(ZP5_getValueSize(item_, valueId), 0);
    if (bytes.empty())
        return false;
    // The whole value or nothing.
    const std::uint64_t size = ZP5_getValue(item_, valueId, bytes.data(), bytes.size());
    if (size != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

std::uint32_t LegacySession::childCount(std::uint16_t tid) const
{
    const std::uint32_t count = ZP5_getItemCount(item_, tid);
    if (ZP5_lastError(handle()) != ZP5_OK)
        throw Exception(ZP5_lastErrorString(handle()));
    return count;
}

bool LegacySession::itemCount(std::uint16_t tid, std::uint16_t& count) const
{
    const std::uint32_t children = ZP5_getItemCount(item_, tid);
    if (ZP5_lastError(handle()) != ZP5_OK) {
        count = static_cast<std::uint16_t>(children);
        return false;
    }
    // A count cut to 16 bits would drop children without a word.
    if (children > 0xFFFF) {
        count = 0;
        return false;
    }
    count = static_cast<std::uint16_t>(children);
    return true;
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

bool LegacySession::setCurrentItem(ZP5_Item* item)
{
    if (ZP5_isItemDetached(item) || ZP5_getItemSession(item) != handle())
        return false;
    item_ = item;
    return true;
}

} // namespace Zephrin5
