/*
 * Writes enumerations into structured-store items and finds the quantity behind a sensor item's
 * unit text. A write runs in a fixed order: clear the old entry children, append all new ones in
 * one call, then fill each by its index. The results of these store calls pass through one check
 * that turns anything but ZP5_OK into an exception. The lookup answers null for a detached item or
 * an empty text.
 */
#include "core/units/UnitStore.h"

#include "core/foundation/base/Exception.h"
#include "core/units/UnitQuantity.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <string>

namespace korr::units {

namespace {

void check(int result, const Zephrin5::Item& item)
{
    if (result != ZP5_OK)
        throw Exception(String(translate("Failed to write the enumeration: %1"))
                            .arg(String::fromUtf8(item.lastErrorText())));
}

// Shifts instead of copying memory, so the byte order does not depend on the host: the 16-bit
// value 0x0102 becomes the bytes 02 01.
template <class T>
std::array<std::uint8_t, sizeof(T)> littleEndian(T value)
{
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

} // namespace

void writeEnumeration(const Zephrin5::Item& item, const std::vector<EnumerationEntry>& entries)
{
    if (item.isDetached())
        throw Exception(translate("Failed to write the enumeration: the item is gone"));
    if (item.childCount(kTidEnumerationEntry) > 0)
        check(item.deleteChildren(kTidEnumerationEntry), item);
    // The old entries are already gone here, so an empty list leaves an item without entries.
    if (entries.empty())
        return;
    check(item.appendChildren(kTidEnumerationEntry, static_cast<std::uint32_t>(entries.size())),
          item);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Zephrin5::Item entry =
            item.child(kTidEnumerationEntry, static_cast<std::uint32_t>(i));
        if (!entry.handle())
            check(item.lastError(), item);
        const auto position = littleEndian(entries[i].position);
        const auto value = littleEndian(entries[i].value);
        check(entry.setBytes(kVidEnumerationPosition, position.data(), position.size()), item);
        check(entry.setBytes(kVidEnumerationValue, value.data(), value.size()), item);
        check(entry.setUtf16(kVidEnumerationName, entries[i].name.toUtf16()), item);
    }
}

const UnitQuantity* quantityFromItem(const Zephrin5::Item& item, const UnitsModel& model)
{
    if (item.isDetached())
        return nullptr;
    const std::u16string text = item.utf16(kVidSensorUnit);
    if (text.empty())
        return nullptr;
    const UnitRef unit = UnitRef::fromScriptId(String::fromUtf16(text.data(), text.size()));
    // "pressure:psi" is answered by its quantity alone, even if the model does not know psi; a
    // bare "psi" has to be found as a unit.
    if (!unit.quantity.empty())
        return model.quantity(unit.quantity);
    return model.find(unit).quantity;
}

} // namespace korr::units
