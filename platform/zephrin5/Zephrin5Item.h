#pragma once
// A thin value over one item handle of the zephrin5 structured-storage library:
// copies name the same item, and the item lives as long as its session. The
// calls answer as the library does (its result codes, null items, 0 counts);
// nothing throws. Like its session, an item is used by one thread at a time.
#include "platform/zephrin5/Zephrin5.h"

#include <cstdint>
#include <string>

namespace Zephrin5 {

class Item
{
public:
    Item() = default;
    explicit Item(ZP5_Item* handle) : handle_(handle) {}

    ZP5_Item* handle() const { return handle_; }

    // True for a deleted item and for no item.
    bool isDetached() const;

    // The children of one type id.
    std::uint32_t childCount(std::uint16_t tid) const;
    // The child of that type id at index, or no item.
    Item child(std::uint16_t tid, std::uint32_t index) const;
    // Appends `count` empty children of the type id.
    int appendChildren(std::uint16_t tid, std::uint32_t count) const;
    // Deletes every child of the type id.
    int deleteChildren(std::uint16_t tid) const;

    // Stores the bytes as the value `vid`.
    int setBytes(std::uint16_t vid, const void* data, std::uint64_t size) const;
    // Stores the text as the value `vid`.
    int setUtf16(std::uint16_t vid, const std::u16string& text) const;
    // The value `vid` as UTF-16 text, up to its first NUL; empty when the
    // value is absent or empty.
    std::u16string utf16(std::uint16_t vid) const;

    // The outcome of the last call on the item's session (ZP5_OK after
    // success), and its text.
    int lastError() const;
    std::string lastErrorText() const;

private:
    ZP5_Item* handle_ = nullptr;
};

} // namespace Zephrin5
