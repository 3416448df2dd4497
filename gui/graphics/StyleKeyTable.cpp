/*
 * Maps style key names to one shared StyleKey each, through a chained hash table and a
 * process-wide registry built on it. Style sheets use the address of a key as their map key, so a
 * name must lead to the same object each time; insert therefore searches first and hands back an
 * existing entry untouched. findStyleKey only looks, while registerStyleKey adds what it does not
 * find.
 */
#include "gui/graphics/StyleKeyTable.h"

#include <xxhash.h>

namespace korr::gui::wx {

struct StyleKeyTable::Entry
{
    std::string key;
    StyleKey value;
    Entry* next;
};

// The trailing parentheses set the buckets to null, which find and clear rely on to end their
// walks.
StyleKeyTable::StyleKeyTable() : buckets_(new Entry*[bucketCount]()) {}

StyleKeyTable::~StyleKeyTable()
{
    clear();
    delete[] buckets_;
}

std::size_t StyleKeyTable::bucketOf(std::string_view key)
{
    // The mask replaces a modulo and works only while bucketCount is a power of two: 0x12345 &
    // 0x3ff gives bucket 0x345.
    return XXH32(key.data(), key.size(), 0) & (bucketCount - 1);
}

std::pair<StyleKey*, bool> StyleKeyTable::insert(std::string_view key, const StyleKey& value)
{
    if (StyleKey* existing = find(key))
        return {existing, false};
    // A reference to the bucket slot, so the next line both links the old chain behind the new
    // entry and makes that entry the head.
    Entry*& head = buckets_[bucketOf(key)];
    head = new Entry{std::string(key), value, head};
    ++count_;
    return {&head->value, true};
}

StyleKey* StyleKeyTable::find(const char* first, const char* last) const
{
    if (first == last)
        return nullptr;
    const std::string_view key(first, std::size_t(last - first));
    for (Entry* e = buckets_[bucketOf(key)]; e; e = e->next)
        if (e->key == key)
            return &e->value;
    return nullptr;
}

void StyleKeyTable::clear()
{
    for (std::size_t i = 0; i < bucketCount; ++i) {
        Entry* e = buckets_[i];
        while (e) {
            // Read before the delete, as the link is part of the entry being freed.
            Entry* next = e->next;
            delete e;
            e = next;
        }
        buckets_[i] = nullptr;
    }
    count_ = 0;
}

StyleKeyTable& styleKeys()
{
    // The table is allocated and not deleted, so key pointers held by static objects stay valid
    // during program exit.
    static StyleKeyTable* table = [] {
        auto* t = new StyleKeyTable;
        const struct
        {
            const char* name;
            StyleKeyKind kind;
        } predefined[] = {
            {"best_width", StyleKeyKind::Length},     {"best_height", StyleKeyKind::Length},
            {"min_width", StyleKeyKind::Length},      {"min_height", StyleKeyKind::Length},
            {"max_width", StyleKeyKind::Length},      {"max_height", StyleKeyKind::Length},
            {"layout_grow_x", StyleKeyKind::Factor},  {"layout_shrink_x", StyleKeyKind::Factor},
            {"layout_grow_y", StyleKeyKind::Factor},  {"layout_shrink_y", StyleKeyKind::Factor},
            {"layout_spacing", StyleKeyKind::Length}, {"padding", StyleKeyKind::Length},
        };
        for (const auto& p : predefined)
            t->insert(p.name, StyleKey{p.name, p.kind});
        return t;
    }();
    return *table;
}

const StyleKey* findStyleKey(std::string_view name)
{
    return styleKeys().find(name);
}

const StyleKey* registerStyleKey(std::string_view name)
{
    if (name.empty())
        return nullptr;
    return styleKeys().insert(name, StyleKey{std::string(name), StyleKeyKind::Text}).first;
}

} // namespace korr::gui::wx
