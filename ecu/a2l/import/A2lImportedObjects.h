#pragma once
// vellora::A2lImportedObjects: the objects of one kind (MEASUREMENT,
// CHARACTERISTIC or AXIS_PTS) that an A2L import has imported, by name, and
// the find-or-import that imports each at most once. The name's entry is
// made (null) before the object's import starts, so a reference back to an
// object being imported finds null and ends there; the entry then keeps the
// new object, or null when the import refused it. A new object gets the
// property "_f" of its source position and the kind's fixed category.
// refused() tells a null entry whose import is over from one under way.
// The names are hashed (a module holds tens of thousands, and an ordered
// search compares their long common beginnings again at every level); their
// bytes are copied into a buffer of the table's own. byName() gives the
// entries in name order. Single-threaded.
#include "ecu/a2l/import/NameTable.h"

#include <cstring>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

namespace A2L {
class Object;
} // namespace A2L

namespace vellora {

class A2lSourcePositions;
class Category;
class EcuObject;

class A2lImportedObjects
{
public:
    using Map = NameTable<EcuObject*>;
    using Entry = Map::Entry;

    // `category` (may be null) is the fixed category of the kind.
    A2lImportedObjects(A2lSourcePositions& positions, Category* category)
        : positions_(positions), category_(category)
    {}
    A2lImportedObjects(const A2lImportedObjects&) = delete;
    A2lImportedObjects& operator=(const A2lImportedObjects&) = delete;

    // The entry of `object`'s name, else `import(object)` (an EcuObject* or
    // null) under a new entry.
    template <class T, class Import>
    EcuObject* findOrImport(const T& object, Import&& import)
    {
        const std::string_view name = object.Name.value();
        const std::uint64_t hash = hashName(name);
        if (const Entry* found = objects_.find(name, hash))
            return found->value;
        // The placeholder ends a reference back to this object.
        Entry& entry = *objects_.emplace(ownName(name), nullptr, hash).first;
        EcuObject* created = nullptr;
        {
            const UnderWay current(underWay_, entry);
            created = import(object);
        }
        if (created)
            placeNew(*created, object);
        // The table may have grown meanwhile; its entries stay where they are.
        entry.value = created;
        return created;
    }

    // The entry of that name (possibly null); none when there is no entry.
    std::optional<EcuObject*> find(std::string_view name) const
    {
        if (const Entry* found = objects_.find(name))
            return found->value;
        return std::nullopt;
    }

    // Whether the entry of that name is null and its import is over: the
    // object was refused, or removed after it was made.
    bool refused(std::string_view name) const
    {
        const Entry* found = objects_.find(name);
        if (!found || found->value)
            return false;
        for (const Entry* current : underWay_)
            if (current == found)
                return false;
        return true;
    }

    // Enters `object` (may be null) under that name, replacing its entry.
    void assign(std::string_view name, EcuObject* object)
    {
        if (Entry* found = objects_.find(name))
            found->value = object;
        else
            objects_.emplace(ownName(name), object);
    }

    // Room for `count` entries.
    void reserve(std::size_t count) { objects_.reserve(count); }
    // Every entry, in name order.
    std::vector<const Entry*> byName() const;

private:
    // Marks a name as under way for the life of the guard.
    struct UnderWay
    {
        UnderWay(std::vector<const Entry*>& entries, const Entry& entry) : entries_(entries)
        {
            entries_.push_back(&entry);
        }
        ~UnderWay() { entries_.pop_back(); }
        UnderWay(const UnderWay&) = delete;
        UnderWay& operator=(const UnderWay&) = delete;
        std::vector<const Entry*>& entries_;
    };

    // A copy of the name in the table's own buffer.
    std::string_view ownName(std::string_view name)
    {
        if (name.empty())
            return {};
        char* copy = static_cast<char*>(names_.allocate(name.size(), 1));
        std::memcpy(copy, name.data(), name.size());
        return {copy, name.size()};
    }

    // "_f" and the kind's category.
    void placeNew(EcuObject& created, const A2L::Object& object);

    A2lSourcePositions& positions_;
    Category* category_;
    std::pmr::monotonic_buffer_resource names_;
    Map objects_;
    // The entries whose import is under way, innermost last (references
    // between objects nest a few levels deep at most).
    std::vector<const Entry*> underWay_;
};

} // namespace vellora
