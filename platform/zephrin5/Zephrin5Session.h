#pragma once
// Thin wrappers over the handles of the zephrin5 structured-storage library, in
// which calibration files, STF logs and logger setups are kept: a session, a
// session with a current item, and typed value reads of the current item.
#include "platform/zephrin5/Zephrin5.h"

#include <cstdint>
#include <stdexcept>
#include <string>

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

// Holds one reference on a library session.
class Session
{
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

    // Releases the session reference, if any: the library's answer, else 0.
    virtual int close();
    // Replaces the held session by a new, empty one; throws
    // Zephrin5::Exception "Failed to create session" when the library refuses.
    virtual void create();

    ZP5_Session* handle() const { return handle_; }

private:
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
};

// A session that walks its tree through a current item; it starts at the root.
class LegacySession : public Session, public ReadWriteValueMixin<LegacySession>
{
public:
    LegacySession();

    int close() override;

    // The current item; null when there is none.
    ZP5_Item* currentItem() const { return item_; }
    ZP5_Item* valueItem() const { return item_; }

    // Makes the bookmarked item current; false, leaving the current item, when
    // the bookmark gives none (removed, or its item deleted).
    bool gotoBookmark(std::int32_t bookmark);
    // Makes the root current; false, with no current item, when there is no root.
    bool gotoRoot();

private:
    ZP5_Item* item_ = nullptr;
};

} // namespace Zephrin5
