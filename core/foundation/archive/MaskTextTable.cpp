#include "core/foundation/archive/MaskTextTable.h"

#include "core/foundation/archive/Archive.h"

#include <algorithm>

namespace korr {

void MaskTextItem::serialize(Archive& archive)
{
    transferAttribute(archive, L"priority", priority);
    transferAttribute(archive, L"mask", mask);
    transferAttribute(archive, L"string", text);
}

void MaskTextTable::clear()
{
    items.clear();
    sortedItems.clear();
}

void MaskTextTable::sort()
{
    sortedItems = items;
    // Stable, so items of equal priority keep the order they were added in.
    std::stable_sort(
        sortedItems.begin(), sortedItems.end(),
        [](const MaskTextItem& a, const MaskTextItem& b) { return a.priority < b.priority; });
}

const String* MaskTextTable::find(std::uint64_t value) const
{
    if (mask != 0)
        value &= mask;
    for (const MaskTextItem& item : sortedItems) {
        const bool matches = matchOnValue ? value == item.mask : (value & item.mask) == item.mask;
        if (matches)
            return &item.text;
    }
    return nullptr;
}

String MaskTextTable::textFor(std::uint64_t value) const
{
    const String* text = find(value);
    return text ? *text : String();
}

void MaskTextTable::serialize(Archive& archive)
{
    transferAttribute(archive, L"match_on_value", matchOnValue);
    transferAttribute(archive, L"mask", mask);
    {
        ArchiveElement element(L"items", archive);
        // The binary archive has no elements but still carries the sequence.
        if (element || archive.binary())
            transferSequence(archive, items);
    }
    if (archive.loading())
        sort();
}

} // namespace korr
