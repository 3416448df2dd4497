#include "app/file_operations/UserScalarTransfer.h"

#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace txcore {

using vellora::ComType;
using vellora::MetaObject;
using vellora::UserScalar;
using vellora::Vdf;

namespace {

// The objects of one kind, in definition order.
std::vector<MetaObject*> objectsOfKind(const Vdf& vdf, int kind)
{
    std::vector<MetaObject*> out;
    const auto take = [&out](int count, const std::function<MetaObject*(int)>& at) {
        out.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            if (MetaObject* object = at(i))
                out.push_back(object);
    };
    switch (kind) {
    case 0:
        take(vdf.mapCount(), [&vdf](int i) -> MetaObject* { return vdf.mapAt(i); });
        break;
    case 1:
        take(vdf.tableCount(), [&vdf](int i) -> MetaObject* { return vdf.tableAt(i); });
        break;
    case 2:
        take(vdf.optionCount(), [&vdf](int i) -> MetaObject* { return vdf.optionAt(i); });
        break;
    default:
        take(vdf.parameterCount(), [&vdf](int i) -> MetaObject* { return vdf.parameterAt(i); });
        break;
    }
    return out;
}

// The value-object index in `to` of the object that `index` names in
// `from`, found by name; -1 when `to` has none of that name.
std::int32_t valueObjectIndexByName(const Vdf& from, std::int32_t index, const Vdf& to)
{
    if (index < 0)
        return -1;
    const ComType* named = from.valueObjectAt(index);
    if (!named)
        return -1;
    const ComType* found = to.findValueObject(named->name());
    if (!found)
        found = to.findValueObject(named->name(), Vdf::kIgnoreCase);
    for (int i = 0; found && i < to.valueObjectCount(); ++i)
        if (to.valueObjectAt(i) == found)
            return i;
    return -1;
}

// The user scalar index in `to` of the user scalar that `index` names in
// `from`, found by name; -1 when `to` has none of that name.
std::int32_t userScalarIndexByName(const Vdf& from, std::int32_t index, const Vdf& to)
{
    const UserScalar* named = index >= 0 ? from.userScalarAt(index) : nullptr;
    const UserScalar* found = named ? to.findUserScalar(named->name()) : nullptr;
    return found ? found->vdfIndex() : -1;
}

// Whether `carried` (of `to`) already scales as a copy of `scalar` (of
// `from`) would: then the transfer leaves it, and the source's converters,
// alone.
bool sameScaling(const UserScalar& carried, const UserScalar& scalar, const Vdf& from,
                 const Vdf& to)
{
    return carried.name() == scalar.name() && carried.m() == scalar.m() &&
           carried.c() == scalar.c() && carried.units() == scalar.units() &&
           carried.scaled() == scalar.scaled() &&
           carried.floatingPointFlag() == scalar.floatingPointFlag() &&
           carried.formatString() == scalar.formatString() &&
           carried.hasFunctionTable() == scalar.hasFunctionTable() &&
           carried.sharedFunctionTable() == scalar.sharedFunctionTable() &&
           carried.hidden() == scalar.hidden() &&
           carried.scaleOptionFactor() == scalar.scaleOptionFactor() &&
           carried.scaleOptionAddend() == scalar.scaleOptionAddend() &&
           carried.offsetOptionFactor() == scalar.offsetOptionFactor() &&
           carried.offsetOptionAddend() == scalar.offsetOptionAddend() &&
           carried.scaleOptionMultiplies() == scalar.scaleOptionMultiplies() &&
           carried.offsetOptionMultiplies() == scalar.offsetOptionMultiplies() &&
           carried.defaultScale() == scalar.defaultScale() &&
           carried.defaultOffset() == scalar.defaultOffset() &&
           carried.scaleOption() == valueObjectIndexByName(from, scalar.scaleOption(), to) &&
           carried.offsetOption() == valueObjectIndexByName(from, scalar.offsetOption(), to) &&
           carried.dynamicUnitsOption() ==
               valueObjectIndexByName(from, scalar.dynamicUnitsOption(), to) &&
           carried.parent() == userScalarIndexByName(from, scalar.parent(), to);
}

// A copy of `scalar` (of the destination's definition) added to `to`, its
// references renamed into `to`.
UserScalar* addCopy(const UserScalar& scalar, const Vdf& from, Vdf& to)
{
    UserScalar* copy = to.createUserScalar();
    try {
        *copy = scalar;
    } catch (const vellora::RecursiveUserScalarException&) {
        // The parent index read in the wrong definition; set below.
    }
    copy->setScaleOption(valueObjectIndexByName(from, scalar.scaleOption(), to));
    copy->setOffsetOption(valueObjectIndexByName(from, scalar.offsetOption(), to));
    copy->setDynamicUnitsOption(valueObjectIndexByName(from, scalar.dynamicUnitsOption(), to));
    try {
        copy->setParent(userScalarIndexByName(from, scalar.parent(), to));
    } catch (const vellora::RecursiveUserScalarException&) {
        copy->setParent(-1);
    }
    return copy;
}

} // namespace

bool ownsDefinitionAlone(const vellora::ICalibration& source,
                         const vellora::ICalibration& destination)
{
    const Vdf* vdf = source.vdf();
    return vdf && vdf != destination.vdf() && vdf->calibration() == &source;
}

int transferUserScalars(vellora::ICalibration& destination, vellora::ICalibration& source)
{
    Vdf* to = source.vdf();
    const Vdf* from = destination.vdf();
    if (!from || !ownsDefinitionAlone(source, destination))
        return 0;
    int transferred = 0;
    vellora::VdfNameMatcher matcher;
    // One copy of each destination user scalar, however many objects carry
    // it; a source user scalar is removed once (the objects that shared it
    // carry none after it), and a copy of this pass never.
    std::map<const UserScalar*, UserScalar*> copies;
    std::set<const UserScalar*> made;
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<MetaObject*> candidates;
        bool prepared = false;
        for (MetaObject* object : objectsOfKind(*from, kind)) {
            const UserScalar* scalar = object->scalingSource();
            if (!scalar)
                continue;
            if (!prepared) {
                candidates = objectsOfKind(*to, kind);
                matcher.prepare(&candidates);
                prepared = true;
            }
            MetaObject* partner = matcher.firstMatch(object, candidates);
            ComType* target = partner ? partner->asComType() : nullptr;
            if (!target)
                continue;
            UserScalar* carried = target->scalingSource();
            const bool own = carried && to->userScalarAt(carried->vdfIndex()) == carried;
            UserScalar*& copy = copies[scalar];
            // A copy an earlier transfer made, still alike: kept (a refresh
            // that changes nothing leaves the source's scaling as it is).
            if (own && (!copy || copy == carried) && sameScaling(*carried, *scalar, *from, *to)) {
                copy = carried;
                made.insert(carried);
                ++transferred;
                continue;
            }
            if (own && !made.count(carried))
                to->removeUserScalar(carried->vdfIndex());
            if (!copy) {
                copy = addCopy(*scalar, *from, *to);
                made.insert(copy);
            }
            target->setUserScalar(nullptr);
            target->setUserScalarIndex(copy->vdfIndex());
            ++transferred;
        }
        matcher.prepare(nullptr);
    }
    return transferred;
}

} // namespace txcore
