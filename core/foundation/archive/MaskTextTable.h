#pragma once
// A table that turns a raw 64-bit value (a status word, an enumeration, a set
// of flag bits) into a display text: the text of the first item, in order of
// priority, that matches the value.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace korr {

class Archive;

struct MaskTextItem
{
    std::uint16_t priority = 0; // lower numbers are tried first
    std::uint64_t mask = 0;     // the item's bit pattern
    String text;                // shown when the item matches

    // The attributes "priority", "mask" and "string".
    void serialize(Archive& archive);
};

class MaskTextTable
{
public:
    // In the order they were added or read.
    std::vector<MaskTextItem> items;
    // A copy of `items` by ascending priority, made by sort(); lookups use it.
    std::vector<MaskTextItem> sortedItems;
    // False: an item matches when every bit of its mask is set in the value
    // (so a mask of 0 matches everything and serves as the default). True: an
    // item matches when the value equals its mask.
    bool matchOnValue = false;
    // Applied to every value before matching; 0 means no masking.
    std::uint64_t mask = 0;

    // Appends to `items`; lookups see it after the next sort().
    void addItem(MaskTextItem item) { items.push_back(std::move(item)); }
    void clear();
    void sort();

    // The text of the first sorted item that matches, or null.
    const String* find(std::uint64_t value) const;
    // The text found by find(), or an empty String.
    String textFor(std::uint64_t value) const;

    // Attributes "match_on_value" and "mask" of the element the caller opened,
    // then the element "items" with the item sequence (a binary archive
    // carries only the item count). Sorts after loading.
    void serialize(Archive& archive);
};

} // namespace korr
