#pragma once
// Fixed names for the values of an enumeration, so that a text archive
// stores the name rather than the number. Each enumeration keeps one table,
// built on first use (function-local static).
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace korr {

template <class E>
struct EnumNameTable
{
    using Entry = std::pair<String, E>;

    E defaultValue{};
    std::map<String, E> byName; // names compare exactly: case matters
    std::map<E, String> byValue;
    std::vector<Entry> entries; // in the order of definition

    EnumNameTable() = default;
    EnumNameTable(E defaultValue_, std::initializer_list<Entry> list) : defaultValue(defaultValue_)
    {
        for (const Entry& entry : list)
            add(entry.first, entry.second);
    }

    void add(const String& name, E value)
    {
        byName.emplace(name, value);
        byValue.emplace(value, name);
        entries.emplace_back(name, value);
    }

    // The value's name and true when the value has a non-empty name; an
    // empty text and false otherwise.
    bool nameOf(E value, String& name) const
    {
        const auto it = byValue.find(value);
        if (it == byValue.end() || it->second.empty()) {
            name = String();
            return false;
        }
        name = it->second;
        return true;
    }

    // The value of that exact name and true; the default value and false for
    // a text that is no name.
    bool valueOf(const String& name, E& value) const
    {
        const auto it = byName.find(name);
        if (it == byName.end()) {
            value = defaultValue;
            return false;
        }
        value = it->second;
        return true;
    }

    // A binary archive carries the value as a 32-bit integer; a text archive
    // its name (empty for a value without one), an unknown or empty name
    // loading as the default value.
    void transfer(Archive& archive, E& value) const
    {
        if (archive.binary()) {
            auto number = static_cast<std::int32_t>(value);
            if (archive.loading()) {
                archive.readInt32(number);
                value = static_cast<E>(number);
            } else {
                archive.writeInt32(number);
            }
            return;
        }
        String name;
        if (archive.loading()) {
            archive.readText(name);
            if (name.empty())
                value = defaultValue;
            else
                valueOf(name, value);
        } else {
            nameOf(value, name);
            archive.writeText(name);
        }
    }
};

} // namespace korr
