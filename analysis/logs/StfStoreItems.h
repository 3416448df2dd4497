#pragma once
// Small operations on store items that the STF file object and the
// protected setup session share: the identifier of an item, removing items,
// the tids of an item's children and comparing two items' children.
//
// Store contents are outside input: every operation reports absence by a
// null item, false or a status code and never throws; the comparison walks
// the trees without recursion, so a deep store cannot exhaust the stack.
// One thread at a time, like the session.
#include "core/foundation/values/Uuid.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <vector>

namespace lumo::stf {

// The tid of the math variable items and the value that numbers them.
inline constexpr std::uint16_t kNumberedChildTid = 112;
inline constexpr std::uint16_t kChildNumberVid = 1052;

// The identifier of value 2005: false when it is absent or not an
// identifier. Up to 33 bytes (32 digits and a terminator) it is 32
// hexadecimal digits, two per byte in memory order; a longer value is the
// hyphenated text (braces allowed). `out` is left as it was on false.
bool readIdentifier(const Zephrin5::Item& item, korr::Uuid& out);

// Moves the session to the parent of its current item and deletes the item
// it left; false at the root or without a current item.
bool removeCurrentItem(Zephrin5::LegacySession& session);

// Deletes the first child of tid 112 whose value 1052 is the number: the
// library's status, ZP5_E_DETACHED (10) when there is no such child.
int removeChildByNumber(const Zephrin5::Item& parent, std::uint16_t number);

// The tids the item has children of, ascending; empty for a detached item.
std::vector<std::uint16_t> childTypeList(const Zephrin5::Item& item);

// Whether the two items have equal children: for every tid of the first
// item's type list both have as many children of that tid, and each pair
// (from the last child to the first) holds equal values and has equal
// children in turn. The two items' own values are left to the caller.
bool childrenEqual(const Zephrin5::Item& first, const Zephrin5::Item& second);

} // namespace lumo::stf
