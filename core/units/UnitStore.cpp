#include "core/units/UnitStore.h"

#include "core/foundation/base/Exception.h"
#include "core/units/UnitQuantity.h"

#include <array>
#include <string>

namespace korr::units {

namespace {

void check(int result, ZP5_Item* item)
{
    if (result != ZP5_OK)
        throw Exception(String(translate("Failed to write the enumeration: %1"))
                            .arg(String::fromUtf8(ZP5_lastErrorString(ZP5_getItemSession(item)))));
}

template <class T>
std::array<std::uint8_t, sizeof(T)> littleEndian(T value)
{
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

} // namespace

void writeEnumeration(ZP5_Item* item, const std::vector<EnumerationEntry>& entries)
{
    if (ZP5_isItemDetached(item))
        throw Exception(translate("Failed to write the enumeration: the item is gone"));
    if (ZP5_getItemCount(item, kTidEnumerationEntry) > 0)
        check(ZP5_deleteItems(item, kTidEnumerationEntry), item);
    if (entries.empty())
        return;
    check(ZP5_appendItems(item, kTidEnumerationEntry, static_cast<std::uint32_t>(entries.size())),
          item);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ZP5_Item* entry = ZP5_getItem(item, kTidEnumerationEntry, static_cast<std::uint32_t>(i));
        if (!entry)
            check(ZP5_lastError(ZP5_getItemSession(item)), item);
        const auto position = littleEndian(entries[i].position);
        const auto value = littleEndian(entries[i].value);
        check(ZP5_setValue(entry, kVidEnumerationPosition, position.data(), position.size()), item);
        check(ZP5_setValue(entry, kVidEnumerationValue, value.data(), value.size()), item);
        const std::u16string name = entries[i].name.toUtf16();
        check(ZP5_setUtf16(entry, kVidEnumerationName, name.c_str()), item);
    }
}

const UnitQuantity* quantityFromItem(ZP5_Item* item, const UnitsModel& model)
{
    if (ZP5_isItemDetached(item))
        return nullptr;
    std::u16string text(ZP5_getUtf16(item, kVidSensorUnit, nullptr, 0), u'\0');
    if (text.empty())
        return nullptr;
    ZP5_getUtf16(item, kVidSensorUnit, text.data(), text.size());
    const std::size_t end = text.find(u'\0');
    const UnitRef unit = UnitRef::fromScriptId(
        String::fromUtf16(text.data(), end == std::u16string::npos ? text.size() : end));
    if (!unit.quantity.empty())
        return model.quantity(unit.quantity);
    return model.find(unit).quantity;
}

} // namespace korr::units
