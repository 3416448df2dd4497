#pragma once
// vellora::A2lImportedObjects: the objects of one kind (MEASUREMENT,
// CHARACTERISTIC or AXIS_PTS) that an A2L import has imported, by name, and
// the find-or-import that imports each at most once. The name's entry is
// made (null) before the object's import starts, so a reference back to an
// object being imported finds null and ends there; the entry then keeps the
// new object, or null when the import refused it. A new object gets the
// property "_f" of its source position and the kind's fixed category.
// Single-threaded.
#include <map>
#include <optional>
#include <string>
#include <string_view>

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
    using Map = std::map<std::string, EcuObject*, std::less<>>;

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
        if (auto found = objects_.find(name); found != objects_.end())
            return found->second;
        // The placeholder ends a reference back to this object.
        auto entry = objects_.emplace(std::string(name), nullptr).first;
        EcuObject* created = import(object);
        if (created)
            placeNew(*created, object);
        // The map may have grown meanwhile; its entries stay where they are.
        entry->second = created;
        return created;
    }

    // The entry of that name (possibly null); none when there is no entry.
    std::optional<EcuObject*> find(std::string_view name) const
    {
        const auto found = objects_.find(name);
        if (found == objects_.end())
            return std::nullopt;
        return found->second;
    }

    // Every entry, by name.
    Map& objects() { return objects_; }
    const Map& objects() const { return objects_; }

private:
    // "_f" and the kind's category.
    void placeNew(EcuObject& created, const A2L::Object& object);

    A2lSourcePositions& positions_;
    Category* category_;
    Map objects_;
};

} // namespace vellora
