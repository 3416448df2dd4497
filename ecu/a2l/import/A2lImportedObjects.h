#pragma once
// vellora::A2lImportedObjects: the objects of one kind (MEASUREMENT,
// CHARACTERISTIC or AXIS_PTS) that an A2L import has imported, by name, and
// the find-or-import that imports each at most once. The name's entry is
// made (null) before the object's import starts, so a reference back to an
// object being imported finds null and ends there; the entry then keeps the
// new object, or null when the import refused it. A new object gets the
// property "_f" of its source position and the kind's fixed category.
// refused() tells a null entry whose import is over from one under way.
// Single-threaded.
#include <map>
#include <optional>
#include <string>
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
        auto entry = objects_.lower_bound(name);
        if (entry != objects_.end() && entry->first == name)
            return entry->second;
        // The placeholder ends a reference back to this object; it goes
        // where the search ended.
        entry = objects_.emplace_hint(entry, std::string(name), nullptr);
        EcuObject* created = nullptr;
        {
            const UnderWay current(underWay_, entry->first);
            created = import(object);
        }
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

    // Whether the entry of that name is null and its import is over: the
    // object was refused, or removed after it was made.
    bool refused(std::string_view name) const
    {
        const auto found = objects_.find(name);
        if (found == objects_.end() || found->second)
            return false;
        for (const std::string* current : underWay_)
            if (current == &found->first)
                return false;
        return true;
    }

    // Every entry, by name.
    Map& objects() { return objects_; }
    const Map& objects() const { return objects_; }

private:
    // Marks a name as under way for the life of the guard.
    struct UnderWay
    {
        UnderWay(std::vector<const std::string*>& names, const std::string& name) : names_(names)
        {
            names_.push_back(&name);
        }
        ~UnderWay() { names_.pop_back(); }
        UnderWay(const UnderWay&) = delete;
        UnderWay& operator=(const UnderWay&) = delete;
        std::vector<const std::string*>& names_;
    };

    // "_f" and the kind's category.
    void placeNew(EcuObject& created, const A2L::Object& object);

    A2lSourcePositions& positions_;
    Category* category_;
    Map objects_;
    // The names whose import is under way, innermost last (references
    // between objects nest a few levels deep at most).
    std::vector<const std::string*> underWay_;
};

} // namespace vellora
