/*
 * Moves sensor trees by handing over their child lists, and orders key pairs.
 */
#include "analysis/logger/setup/SetupRecords.h"

#include <algorithm>

namespace lumo {

// Both moves name the fields one by one, so a new field of the class has to be added to each of
// them or it is lost in a move.
SensorRecord::SensorRecord(SensorRecord&& other) noexcept
    : name(other.name), canIdentifier(other.canIdentifier), flag(other.flag), mask(other.mask),
      maskShift(other.maskShift), maskBits(other.maskBits), words(other.words),
      number(other.number), sensor(other.sensor), children(std::move(other.children))
{
    other.children.clear();
}

SensorRecord& SensorRecord::operator=(SensorRecord&& other) noexcept
{
    // Without this check the clear below would empty the record's own list.
    if (this == &other)
        return *this;
    name = other.name;
    canIdentifier = other.canIdentifier;
    flag = other.flag;
    mask = other.mask;
    maskShift = other.maskShift;
    maskBits = other.maskBits;
    words = other.words;
    number = other.number;
    sensor = other.sensor;
    children = std::move(other.children);
    // After a move assignment a vector's content is unspecified; clearing it makes the source's
    // list surely empty.
    other.children.clear();
    return *this;
}

void sortByKey(std::vector<KeyedValue>& pairs)
{
    std::sort(pairs.begin(), pairs.end(),
              [](const KeyedValue& a, const KeyedValue& b) { return a.key < b.key; });
}

} // namespace lumo
