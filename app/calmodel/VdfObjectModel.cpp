#include "app/calmodel/VdfObjectModel.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

namespace korr {

namespace {

using vellora::Vdf;
using vellora::VdfObjectId;

template <class T>
struct VdfKindTraits;

#define KORR_VDF_KIND(Type, Id, At, Count)                                                         \
    template <>                                                                                    \
    struct VdfKindTraits<vellora::Type>                                                            \
    {                                                                                              \
        static constexpr VdfObjectId id = VdfObjectId::Id;                                         \
        static vellora::MetaObject* at(const Vdf& vdf, int i) { return vdf.At(i); }                \
        static int count(const Vdf& vdf) { return vdf.Count(); }                                   \
    }

KORR_VDF_KIND(Parameter, Parameter, parameterAt, parameterCount);
KORR_VDF_KIND(Option, Option, optionAt, optionCount);
KORR_VDF_KIND(Table, Table, tableAt, tableCount);
KORR_VDF_KIND(Map, Map, mapAt, mapCount);
KORR_VDF_KIND(ParameterTable, ParameterTable, parameterTableAt, parameterTableCount);
KORR_VDF_KIND(LogMap, LogMap, logMapAt, logMapCount);
KORR_VDF_KIND(LogMapTarget, LogMapTarget, logMapTargetAt, logMapCount);
KORR_VDF_KIND(UserScalar, UserScalar, userScalarAt, userScalarCount);
#undef KORR_VDF_KIND

// The index an item has in its kind's list: a log-map target stands at its
// log map's index.
int listIndex(const vellora::VdfItem& item)
{
    if (const auto* target = dynamic_cast<const vellora::LogMapTarget*>(&item)) {
        vellora::LogMap* logMap = const_cast<vellora::LogMapTarget*>(target)->logMap();
        return logMap ? logMap->vdfIndex() : -1;
    }
    return item.vdfIndex();
}

} // namespace

template <class T>
vellora::MetaObject* VdfObjectModel<T>::objectAt(int index) const
{
    const Vdf* vdf = definition();
    return vdf ? VdfKindTraits<T>::at(*vdf, index) : nullptr;
}

template <class T>
int VdfObjectModel<T>::objectCount() const
{
    const Vdf* vdf = definition();
    return vdf ? VdfKindTraits<T>::count(*vdf) : 0;
}

template <class T>
int VdfObjectModel<T>::indexOfName(const String& name) const
{
    const Vdf* vdf = definition();
    if (!vdf)
        return -1;
    vellora::VdfItem* item = vdf->find(VdfKindTraits<T>::id, name);
    return item ? indexOf(item) : -1;
}

template <class T>
int VdfObjectModel<T>::indexOf(const vellora::MetaObject* object) const
{
    const Vdf* vdf = definition();
    const vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
    if (!vdf || !item || item->vdf() != vdf)
        return -1;
    const int index = listIndex(*item);
    return index >= 0 && VdfKindTraits<T>::at(*vdf, index) == object ? index : -1;
}

template class VdfObjectModel<vellora::Parameter>;
template class VdfObjectModel<vellora::Option>;
template class VdfObjectModel<vellora::Table>;
template class VdfObjectModel<vellora::Map>;
template class VdfObjectModel<vellora::ParameterTable>;
template class VdfObjectModel<vellora::LogMap>;
template class VdfObjectModel<vellora::LogMapTarget>;
template class VdfObjectModel<vellora::UserScalar>;

RCPtr<VdfObjectModel<vellora::Parameter>> sharedParameterModel(vellora::Vdf* definition)
{
    struct Shared
    {
        RCPtr<VdfObjectModel<vellora::Parameter>> list;
        GuardedPtr<vellora::Vdf> madeFor;
        bool madeForNull = false;
    };
    static Shared shared;
    const bool same =
        shared.list && (definition ? shared.madeFor.get() == definition : shared.madeForNull);
    if (!same) {
        shared.list.reset();
        shared.madeFor.reset();
        shared.list = makeRC<VdfObjectModel<vellora::Parameter>>(definition);
        shared.madeFor = definition;
        shared.madeForNull = definition == nullptr;
    }
    return shared.list;
}

} // namespace korr
