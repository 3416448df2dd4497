#include "platform/zephrin5/Zephrin5Item.h"

namespace Zephrin5 {

bool Item::isDetached() const
{
    return ZP5_isItemDetached(handle_) != 0;
}

int Item::remove()
{
    if (isDetached()) {
        handle_ = nullptr;
        return 5;
    }
    const int result = ZP5_deleteItem(handle_);
    handle_ = nullptr;
    return result;
}

std::uint32_t Item::childCount(std::uint16_t tid) const
{
    return ZP5_getItemCount(handle_, tid);
}

Item Item::child(std::uint16_t tid, std::uint32_t index) const
{
    return Item(ZP5_getItem(handle_, tid, index));
}

Item Item::childAt(std::uint16_t tid, std::uint32_t index) const
{
    if (index >= childCount(tid))
        return Item();
    return child(tid, index);
}

Item Item::appendChild(std::uint16_t tid) const
{
    if (ZP5_appendItems(handle_, tid, 1) != ZP5_OK)
        return Item();
    const std::uint32_t count = childCount(tid);
    return count == 0 ? Item() : child(tid, count - 1);
}

std::uint32_t Item::valueUInt32(std::uint16_t vid, std::uint32_t fallback) const
{
    std::uint32_t value = 0;
    return ZP5_getValue(handle_, vid, &value, sizeof value) == sizeof value ? value : fallback;
}

std::uint32_t Item::getUInt32(std::uint16_t vid, std::uint32_t fallback, bool* read) const
{
    std::uint32_t value = 0;
    const bool ok = ZP5_getValue(handle_, vid, &value, sizeof value) == sizeof value;
    if (read)
        *read = ok;
    return ok ? value : fallback;
}

bool Item::hasValue(std::uint16_t vid) const
{
    return handle_ && ZP5_valueHandle(handle_, vid) != nullptr;
}

int Item::insertData(const void* bytes, std::uint64_t size) const
{
    ZP5_DataSource source{};
    source.kind = ZP5_DATA_MEMORY;
    source.size = size;
    source.data = bytes;
    return ZP5_insertData(handle_, &source, 0, size);
}

std::uint64_t Item::readValueRange(ZP5_Value* value, std::uint64_t offset, void* bytes,
                                   std::uint64_t size) const
{
    return ZP5_readValue(ZP5_getItemSession(handle_), value, offset, bytes, size);
}

int Item::appendChildren(std::uint16_t tid, std::uint32_t count) const
{
    return ZP5_appendItems(handle_, tid, count);
}

int Item::deleteChildren(std::uint16_t tid) const
{
    return ZP5_deleteItems(handle_, tid);
}

int Item::setBytes(std::uint16_t vid, const void* data, std::uint64_t size) const
{
    return ZP5_setValue(handle_, vid, data, size);
}

int Item::setUtf8(std::uint16_t vid, const std::string& text) const
{
    return ZP5_setUtf8(handle_, vid, text.c_str());
}

int Item::setUtf16(std::uint16_t vid, const std::u16string& text) const
{
    return ZP5_setUtf16(handle_, vid, text.c_str());
}

std::u16string Item::utf16(std::uint16_t vid) const
{
    // The first call gives the length with the terminator; the second fills
    // the text only when that length still holds.
    std::u16string text(ZP5_getUtf16(handle_, vid, nullptr, 0), u'\0');
    if (text.empty())
        return text;
    ZP5_getUtf16(handle_, vid, text.data(), text.size());
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}

int Item::lastError() const
{
    return ZP5_lastError(ZP5_getItemSession(handle_));
}

std::string Item::lastErrorText() const
{
    return ZP5_lastErrorString(ZP5_getItemSession(handle_));
}

} // namespace Zephrin5
