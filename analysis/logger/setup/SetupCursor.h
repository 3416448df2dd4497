#pragma once
// Cursor operations of a logger setup's store: a Zephrin5::LegacySession
// whose current item moves through the tree as the setup editors and the
// WB10 assembly read and write it. Each operation that fails leaves the
// current item where it was. Nothing throws; one thread at a time, like the
// session.
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>

namespace lumo {

// The children that the cursor operations enter.
inline constexpr std::uint16_t TID_SETUP_SCREEN = 105;  // by number, vid 1029
inline constexpr std::uint16_t TID_SETUP_KEYED = 152;   // by key, vid 1139
inline constexpr std::uint16_t TID_SETUP_OUTPUT = 107;  // by name, vid 1002
inline constexpr std::uint16_t VID_SETUP_NUMBER = 1029; // uint16
inline constexpr std::uint16_t VID_SETUP_KEY = 1139;    // uint16

// Copies the values of `from`'s current item into `to`'s current item, then
// each of its children (values and subtrees), type id by type id, after the
// children that `to`'s item already has, at the same positions among the
// copies. The sessions may be one. False when the library refuses a step
// (what was copied before stays).
bool copyInto(const Zephrin5::LegacySession& from, Zephrin5::LegacySession& to);

// The first screen child (105) whose number (1029) is `number` becomes
// current; false when there is none.
bool enterByNumber(Zephrin5::LegacySession& session, std::uint16_t number);
// The first child 152 whose key (1139) is `key` becomes current.
bool enterByKey(Zephrin5::LegacySession& session, std::uint16_t key);
// The first output child (107) whose name (1002) is the text, ignoring case
// (the same length: "LOGGER" for "Logger", never "LOGGER2"), becomes
// current; false when there is none or a child cannot be entered.
bool enterByName(Zephrin5::LegacySession& session, const korr::String& name);
// Appends a child of the type id to the current item and enters it; false
// when the library refuses.
bool appendAndEnter(Zephrin5::LegacySession& session, std::uint16_t tid);
// Makes the bookmarked item current and removes the bookmark; whether the
// item was found (the bookmark is removed either way).
bool returnToBookmark(Zephrin5::LegacySession& session, std::int32_t bookmark);

// Remembers the current item and makes it current again when the guard
// ends, unless it was none or has been deleted meanwhile.
class CurrentItemGuard
{
public:
    explicit CurrentItemGuard(Zephrin5::LegacySession& session)
        : session_(session), item_(session.currentItem())
    {}
    CurrentItemGuard(const CurrentItemGuard&) = delete;
    CurrentItemGuard& operator=(const CurrentItemGuard&) = delete;
    ~CurrentItemGuard() { session_.setCurrentItem(item_); }

    ZP5_Item* item() const { return item_; }

private:
    Zephrin5::LegacySession& session_;
    ZP5_Item* item_;
};

} // namespace lumo
