#pragma once
// The look-ups by name of the A2L import over one MODULE: for each kind of
// object a hash index from name to the first object of that name (what a
// scan in file order finds), built on first use. Switched off, every look-up
// scans its list in file order instead (the baseline the benchmark compares
// with). Names compare byte for byte. The module must outlive the index;
// single-threaded.
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/NameTable.h"

#include <string_view>

namespace vellora::loadera2l {

template <class T>
std::string_view objectName(const T& object)
{
    return object.Name.value();
}
template <>
inline std::string_view objectName<A2L::GROUP>(const A2L::GROUP& object)
{
    return object.GroupName.value();
}

template <class T>
class NameIndex
{
public:
    NameIndex(const A2L::List<T>& list, const bool& hashed) : list_(list), hashed_(hashed) {}

    // The first object of that name, or null.
    T* find(std::string_view name)
    {
        if (!hashed_) {
            for (T& object : list_)
                if (objectName(object) == name)
                    return &object;
            return nullptr;
        }
        if (!built_) {
            index_.reserve(list_.size());
            for (T& object : list_)
                index_.emplace(objectName(object), &object);
            built_ = true;
        }
        const auto* found = index_.find(name);
        return found ? found->value : nullptr;
    }

private:
    const A2L::List<T>& list_;
    const bool& hashed_;
    bool built_ = false;
    NameTable<T*> index_;
};

class ModuleIndex
{
public:
    ModuleIndex(const A2L::MODULE& module, bool hashed)
        : hashed_(hashed), compuMethods(module.COMPU_METHOD, hashed_),
          compuTabs(module.COMPU_TAB, hashed_), compuVtabs(module.COMPU_VTAB, hashed_),
          compuVtabRanges(module.COMPU_VTAB_RANGE, hashed_),
          recordLayouts(module.RECORD_LAYOUT, hashed_), units(module.UNIT, hashed_),
          measurements(module.MEASUREMENT, hashed_),
          characteristics(module.CHARACTERISTIC, hashed_), axisPts(module.AXIS_PTS, hashed_),
          functions(module.FUNCTION, hashed_), groups(module.GROUP, hashed_)
    {}
    ModuleIndex(const ModuleIndex&) = delete;
    ModuleIndex& operator=(const ModuleIndex&) = delete;

    bool enabled() const { return hashed_; }

private:
    bool hashed_;

public:
    NameIndex<A2L::COMPU_METHOD> compuMethods;
    NameIndex<A2L::COMPU_TAB> compuTabs;
    NameIndex<A2L::COMPU_VTAB> compuVtabs;
    NameIndex<A2L::COMPU_VTAB_RANGE> compuVtabRanges;
    NameIndex<A2L::RECORD_LAYOUT> recordLayouts;
    NameIndex<A2L::UNIT> units;
    NameIndex<A2L::MEASUREMENT> measurements;
    NameIndex<A2L::CHARACTERISTIC> characteristics;
    NameIndex<A2L::AXIS_PTS> axisPts;
    NameIndex<A2L::FUNCTION> functions;
    NameIndex<A2L::GROUP> groups;
};

} // namespace vellora::loadera2l
