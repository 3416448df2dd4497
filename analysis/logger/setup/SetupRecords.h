#pragma once
// Records that the setup fragments of the display logger and the log-rate
// models copy around:
//  - NamePair: two texts, a word and a byte; the fragment files use it as
//    their entry (name, full path, last-write time, 0 while listed);
//  - SensorRecord: a node of the item tree a fragment output draws on, its
//    sub-records the child nodes;
//  - TextRecord: an output record (enabled, selected, source, four texts,
//    statistic);
//  - KeyedValue and sortByKey: {value, key} pairs in ascending key order;
//  - SetupLookupTable: an ordered map by wide text whose insert keeps an
//    entry that is there.
// Plain values; nothing throws beyond std::bad_alloc (a SensorRecord move
// that runs out of memory copying its texts ends the program: moves are
// noexcept so that lists of records move their trees instead of copying).
#include "analysis/logs/LogSensorInfo.h"
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace lumo {

struct NamePair
{
    korr::String name;
    korr::String path;
    std::uint64_t time = 0; // the file's last-write time
    std::uint8_t flag = 0;  // 0 while the entry is listed

    // Two pairs differ when either text differs; the word and the byte do
    // not count.
    friend bool operator==(const NamePair& a, const NamePair& b)
    {
        return a.name == b.name && a.path == b.path;
    }
    friend bool operator!=(const NamePair& a, const NamePair& b) { return !(a == b); }
};

// A copy copies the whole tree, each sub-record with its own list; a move
// copies the fields and the description and takes the list over, leaving the
// source's list empty. Destruction goes from the sub-records to the
// description to the name.
class SensorRecord
{
public:
    SensorRecord() = default;
    SensorRecord(const SensorRecord&) = default;
    SensorRecord& operator=(const SensorRecord&) = default;
    SensorRecord(SensorRecord&& other) noexcept;
    // A record moved onto itself keeps its list.
    SensorRecord& operator=(SensorRecord&& other) noexcept;
    ~SensorRecord() = default;

    korr::String name;
    std::uint32_t canIdentifier = 0; // CAN fragments: 1124
    std::uint8_t flag = 0;           // CAN fragments: 6013
    std::uint8_t mask = 0;           // CAN fragments: the bit mask of 1090
    std::uint32_t maskShift = 0;     // the position of the mask's lowest set bit
    std::uint32_t maskBits = 0;      // the mask's set bits
    std::array<std::uint32_t, 3> words{};
    std::int32_t number = -1; // the serial fragment: 1029, -1 without one
    LogSensorInfo sensor;     // an output's sensor description
    std::vector<SensorRecord> children;
};

struct TextRecord
{
    std::uint8_t enabled = 0;
    std::uint8_t selected = 0;
    // 1 the base fragment, 2 the first communication fragment, 3 the
    // second, 4 and up the further fragments.
    std::uint32_t source = 0;
    korr::String name;
    korr::String label;
    korr::String channel;
    korr::String qualifier;
    std::uint32_t statistic = 0; // 0 value, 1 minimum, 2 maximum
};

struct KeyedValue
{
    std::uint32_t value = 0;
    std::uint32_t key = 0;
};

// Ascending by key; the order of equal keys is not kept.
void sortByKey(std::vector<KeyedValue>& pairs);

// An ordered map by wide text for the setup fragments' lookups.
template <class T>
class SetupLookupTable
{
public:
    // The entry of the key: the one that is there, else a new one holding
    // `value`.
    T& insert(const korr::String& key, T value = T())
    {
        return entries_.try_emplace(key, std::move(value)).first->second;
    }
    // The entry of the key, or null.
    const T* find(const korr::String& key) const
    {
        const auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const std::map<korr::String, T>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::map<korr::String, T> entries_;
};

} // namespace lumo
