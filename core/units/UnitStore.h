#pragma once
// Unit data kept in the items of a zephrin5 structured store: enumerations
// written for an ECU object, and the unit quantity of a logged sensor.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace Zephrin5 {
class Item;
} // namespace Zephrin5

namespace korr::units {

class UnitQuantity;
class UnitsModel;

// One entry of an enumeration in the order it is stored.
struct EnumerationEntry
{
    std::uint16_t position = 0;
    std::uint64_t value = 0;
    String name;
};

// The layout of an enumeration item: one child item per entry, in entry
// order, holding the position (2 bytes), the value (8 bytes), both
// little-endian, and the name as UTF-16 text.
inline constexpr std::uint16_t kTidEnumerationEntry = 186;
inline constexpr std::uint16_t kVidEnumerationPosition = 6101;
inline constexpr std::uint16_t kVidEnumerationValue = 6102;
inline constexpr std::uint16_t kVidEnumerationName = 1002;

// Makes `item` the enumeration item of the entries, replacing the entries it
// held. Throws korr::Exception when the store refuses a step.
void writeEnumeration(const Zephrin5::Item& item, const std::vector<EnumerationEntry>& entries);

// The unit reference text of a sensor item.
inline constexpr std::uint16_t kVidSensorUnit = 1004;

// The quantity of a sensor's unit, as its item names it in its unit
// reference (a unit script id): the quantity it names, else the quantity of
// the unit it names; null when the model knows neither or the item has no
// unit.
const UnitQuantity* quantityFromItem(const Zephrin5::Item& item, const UnitsModel& model);

} // namespace korr::units
