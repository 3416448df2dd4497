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
    bool isEmpty() const { return isDetached(); }
    // Deletes the item and empties the handle: the library's answer, 5 for an
    // empty handle.
    int remove();

    // The children of one type id.
    std::uint32_t childCount(std::uint16_t tid) const;
    // The child of that type id at index, or no item.
    Item child(std::uint16_t tid, std::uint32_t index) const;
    // The child of that type id at index; no item beyond the count (the
    // library's "last child" index included).
    Item childAt(std::uint16_t tid, std::uint32_t index) const;
    Item firstChild(std::uint16_t tid) const { return childAt(tid, 0); }
    // Appends one empty child of the type id: the new child, or no item.
    Item appendChild(std::uint16_t tid) const;
    // Appends `count` empty children of the type id.
    int appendChildren(std::uint16_t tid, std::uint32_t count) const;
    // Deletes every child of the type id.
    int deleteChildren(std::uint16_t tid) const;

    // The 4-byte value `vid`, or the default when it is absent or of another
    // size.
    std::uint32_t valueUInt32(std::uint16_t vid, std::uint32_t fallback) const;
    // The same, reporting whether the value was read.
    std::uint32_t getUInt32(std::uint16_t vid, std::uint32_t fallback, bool* read = nullptr) const;
    // Whether the item holds a value `vid` (an empty one too).
    bool hasValue(std::uint16_t vid) const;
    // Stores the bytes as the item's data block (value 1063, its size in
    // 1066).
    int insertData(const void* bytes, std::uint64_t size) const;
    // Up to `size` bytes of a value from the offset: the bytes read, fewer at
    // the value's end, 0 for a deleted value or an offset beyond it.
    std::uint64_t readValueRange(ZP5_Value* value, std::uint64_t offset, void* bytes,
                                 std::uint64_t size) const;

    // Stores the bytes as the value `vid`.
    int setBytes(std::uint16_t vid, const void* data, std::uint64_t size) const;
    // Stores the text as the value `vid`, in UTF-8.
    int setUtf8(std::uint16_t vid, const std::string& text) const;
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

// The name older callers know the item by.
using ItemHandle = Item;

// An item that exists: a handle, not detached.
inline bool isValidItem(ZP5_Item* item)
{
    return item != nullptr && ZP5_isItemDetached(item) == 0;
}

// The children of one type id in order, for range-for; a missing or deleted
// child ends the walk.
class ItemChildren
{
public:
    ItemChildren(Item item, std::uint16_t tid)
        : item_(item), tid_(tid), count_(item.childCount(tid))
    {}

    class iterator
    {
    public:
        iterator(const ItemChildren* owner, std::uint32_t position)
            : owner_(owner), position_(position)
        {
            settle();
        }
        Item operator*() const { return current_; }
        iterator& operator++()
        {
            ++position_;
            settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return position_ == other.position_; }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }

    private:
        void settle()
        {
            if (position_ >= owner_->count_)
                return;
            current_ = owner_->item_.childAt(owner_->tid_, position_);
            if (current_.isDetached())
                position_ = owner_->count_;
        }

        const ItemChildren* owner_;
        std::uint32_t position_;
        Item current_;
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count_); }

private:
    Item item_;
    std::uint16_t tid_;
    std::uint32_t count_;
};

} // namespace Zephrin5
