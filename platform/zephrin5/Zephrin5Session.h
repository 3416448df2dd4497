#pragma once
// Thin wrappers over the handles of the zephrin5 structured-storage library, in
// which calibration files, STF logs and logger setups are kept: a session, a
// session with a current item, and typed value reads of the current item.
#include "platform/hooks/GlobalHook.h"
#include "platform/zephrin5/Zephrin5.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zephrin5 {

// A failure of the library. Not of the program's own exception family, so
// handlers that catch only that family let it pass.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The format version of an item: five bytes, not text.
inline constexpr std::uint16_t VID_VERSION = 1003;
// The name of an item, as text.
inline constexpr std::uint16_t VID_NAME = 1002;

// Where a store is opened from or saved to: a file path, or a memory buffer
// with its size (for a save, the room it has; ZP5_saveSize gives the image's).
struct Location
{
    static Location path(std::u16string path)
    {
        Location l;
        l.filePath = std::move(path);
        l.isPath = true;
        return l;
    }
    static Location memory(void* buffer, std::uint64_t size)
    {
        Location l;
        l.buffer = buffer;
        l.size = size;
        return l;
    }
    static Location memory(const void* image, std::uint64_t size)
    {
        return memory(const_cast<void*>(image), size);
    }

    // The library's descriptor of it; valid while this location lives.
    ZP5_IoOptions options() const;

    bool isPath = false;
    std::u16string filePath;
    void* buffer = nullptr;
    std::uint64_t size = 0;
};

// Tests only: while a guard holds the switch, the library refuses every new
// session, as it does when it runs out of memory.
struct SessionFailureSwitch
{};
inline constexpr SessionFailureSwitch kFailSessions{};
using SessionFailureHook = korr::GlobalHook<SessionFailureSwitch, const SessionFailureSwitch*>;

// Holds one reference on a library session; a new one is empty.
class Session
{
public:
    // Throws Zephrin5::Exception "Failed to create session" when the library
    // refuses.
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

    // Releases the session reference, if any: the library's answer, else 0.
    virtual int close();
    // Replaces the held session by a new, empty one; throws
    // Zephrin5::Exception "Failed to create session" when the library refuses.
    virtual void reset();
    void create() { reset(); }
    // Resets, then reads the store: the library's result, ZP5_OK on success.
    virtual int open(const Location& source);
    // Writes the store: the library's result, ZP5_OK on success.
    virtual int save(const Location& target);
    // The size of the image that a save into memory writes.
    std::uint64_t saveSize() const;
    // The whole image in memory; false when the library refuses.
    bool saveToMemory(std::vector<std::uint8_t>& image);

    ZP5_Session* handle() const { return handle_; }

private:
    void newSession();

    ZP5_Session* handle_ = nullptr;
};

// Value reads of the item that Derived::valueItem() names.
template <class Derived>
class ReadWriteValueMixin
{
public:
    // The value as UTF-8 text, up to its first NUL. True when the value exists
    // (text may then be empty); false with an empty text when it does not.
    // Throws std::domain_error for VID_VERSION, which is not text.
    bool getUtf8(std::uint16_t valueId, std::string& text) const
    {
        if (valueId == VID_VERSION)
            throw std::domain_error("getUtf8(VID_VERSION) not allowed");
        ZP5_Item* item = derived().valueItem();
        text.resize(text.capacity());
        std::size_t needed = ZP5_getUtf8(item, valueId, text.data(), text.size());
        if (needed > text.size()) {
            text.resize(needed);
            needed = ZP5_getUtf8(item, valueId, text.data(), text.size());
        }
        if (needed == 0) {
            text.clear();
            return ZP5_valueHandle(item, valueId) != nullptr;
        }
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        return true;
    }

    // Whether the item holds a value under the id (of any kind, empty too);
    // false without a current item.
    bool hasValue(std::uint16_t valueId) const
    {
        ZP5_Item* item = derived().valueItem();
        return item && ZP5_valueHandle(item, valueId) != nullptr;
    }

    // The value as UTF-8 text; empty when it is absent or empty.
    std::string utf8Value(std::uint16_t valueId) const
    {
        std::string text;
        getUtf8(valueId, text);
        return text;
    }

    // The value as UTF-16 text, up to its first NUL; the same answers as
    // getUtf8. Throws std::domain_error for VID_VERSION.
    bool getUtf16(std::uint16_t valueId, std::u16string& text) const
    {
        if (valueId == VID_VERSION)
            throw std::domain_error("getUtf16(VID_VERSION) not allowed");
        ZP5_Item* item = derived().valueItem();
        text.resize(text.capacity());
        std::size_t needed = ZP5_getUtf16(item, valueId, text.data(), text.size());
        if (needed > text.size()) {
            text.resize(needed);
            needed = ZP5_getUtf16(item, valueId, text.data(), text.size());
        }
        if (needed == 0) {
            text.clear();
            return ZP5_valueHandle(item, valueId) != nullptr;
        }
        if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos)
            text.resize(nul);
        return true;
    }

    // The value as text; empty when it is absent or empty.
    std::u16string getString(std::uint16_t valueId) const
    {
        std::u16string text;
        getUtf16(valueId, text);
        return text;
    }
    std::string getUtf8String(std::uint16_t valueId) const { return utf8Value(valueId); }

    // The five bytes of the item's format version; empty when it holds no
    // value of that size.
    std::string versionText() const
    {
        std::string bytes(5, '\0');
        if (ZP5_getValue(derived().valueItem(), VID_VERSION, bytes.data(), bytes.size()) != 5)
            bytes.clear();
        return bytes;
    }

    // The five bytes of the item's format version up to the first NUL: blanks
    // that pad it stay, a shorter or absent value gives what stands before
    // its end.
    std::string versionValue() const
    {
        char bytes[6] = {};
        ZP5_getValue(derived().valueItem(), VID_VERSION, bytes, 5);
        return std::string(bytes);
    }

    // Fixed-width values: true when the library stored them.
    bool setUInt8(std::uint16_t valueId, std::uint8_t value) { return setRaw(valueId, &value, 1); }
    bool setUInt16(std::uint16_t valueId, std::uint16_t value)
    {
        return setRaw(valueId, &value, 2);
    }
    bool setUInt32(std::uint16_t valueId, std::uint32_t value)
    {
        return setRaw(valueId, &value, 4);
    }
    bool setDouble(std::uint16_t valueId, double value) { return setRaw(valueId, &value, 8); }

    // Writes the text under the value id as UTF-16; an empty text deletes the
    // value instead. The library's answer (ZP5_OK on success).
    int setString(std::uint16_t valueId, const std::u16string& text)
    {
        ZP5_Item* item = derived().valueItem();
        if (text.empty())
            return ZP5_deleteValue(item, valueId);
        return ZP5_setUtf16(item, valueId, text.c_str());
    }

private:
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
    bool setRaw(std::uint16_t valueId, const void* bytes, std::uint64_t size)
    {
        return ZP5_setValue(derived().valueItem(), valueId, bytes, size) == ZP5_OK;
    }
};

// A session that walks its tree through a current item; it starts at the root.
class LegacySession : public Session, public ReadWriteValueMixin<LegacySession>
{
public:
    LegacySession();

    int close() override;
    void reset() override;
    int open(const Location& source) override;
    // Opens the store file at the path for reading: the library's result,
    // ZP5_OK on success; the current item is then the root.
    int openForRead(const std::u16string& path);
    // The same: any previous store is closed first.
    int open(const std::u16string& path) { return openForRead(path); }

    // The current item; null when there is none.
    ZP5_Item* currentItem() const { return item_; }
    ZP5_Item* valueItem() const { return item_; }

    // Moves to the child of the type id at index; false, staying, when there
    // is none.
    bool enterItem(std::uint16_t tid, std::uint32_t index);
    // Moves to the parent; false at the root.
    bool leaveItem();
    // Moves to the sibling of the same type id before or after the current
    // item; false, staying, when there is none.
    bool previousItem();
    bool nextItem();
    bool previousSibling() { return previousItem(); }
    bool nextSibling() { return nextItem(); }
    // Moves to the sibling of the same type id at the index; false, staying,
    // at the root and for an index outside the siblings.
    bool goToSibling(std::uint32_t index);
    // Moves to the first child of the type id whose name (value 1002) is the
    // text; false, staying, when there is none.
    bool findChild(std::uint16_t tid, const std::u16string& name);
    // Follows the current item's reference; false, staying, when it leads
    // nowhere.
    bool followReference(std::uint16_t referenceId);

    // The current item's value; false, with no bytes, when it is absent.
    bool getValue(std::uint16_t valueId, std::vector<std::uint8_t>& bytes) const;
    // The current item's children of the type id; throws Zephrin5::Exception
    // with the library's text when it cannot count them.
    std::uint32_t childCount(std::uint16_t tid) const;
    // The current item's children of the type id into `count`; false when the
    // library reports an error (count is then its answer, cut to 16 bits) or
    // when there are more than a 16-bit count holds (count is then 0).
    bool itemCount(std::uint16_t tid, std::uint16_t& count) const;

    // Writes a value of the current item. The stand-in library keeps no
    // widths by value id, so the caller gives the value's size (0: a
    // NUL-terminated 8-bit text).
    bool setValue(std::uint16_t valueId, const void* data, std::uint64_t size);
    // Writes a text value of the current item as UTF-16.
    bool setUtf16(std::uint16_t valueId, const std::u16string& text);
    // Deletes a value of the current item (an absent one too); false when the
    // library refuses.
    bool deleteValue(std::uint16_t valueId);
    // Appends `count` empty children of the type id to the current item; the
    // count is taken as 16 bits, as the library's callers always gave it.
    bool appendItems(std::uint16_t tid, std::uint32_t count);
    // Deletes the current item's child of type id 105 (list entries) at the
    // index; false when there is none.
    bool removeChildAt(std::uint32_t index);

    // Makes the bookmarked item current; false, leaving the current item, when
    // the bookmark gives none (removed, or its item deleted).
    bool gotoBookmark(std::int32_t bookmark);
    // Makes the root current; false, with no current item, when there is no root.
    bool gotoRoot();
    // Makes the item current: an attached item of this session only; false,
    // leaving the current item, for any other.
    bool setCurrentItem(ZP5_Item* item);

private:
    ZP5_Item* item_ = nullptr;
};

} // namespace Zephrin5
