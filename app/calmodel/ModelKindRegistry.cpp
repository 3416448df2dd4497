/*
 * Keeps two maps, one from run-time type to kind name and one from kind name to callbacks, and
 * answers lookups through them. An object leads to its kind name by typeid, and that name leads to
 * the callbacks that find, create, archive or compare objects of the kind; the free functions at
 * the end walk this path for callers. The built-in kinds are entered when instance() is first
 * called. createModel does not use the maps but goes through the creator hook.
 */
#include "app/calmodel/ModelKindRegistry.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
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

using vellora::VdfObjectId;

// Finds an item of one kind in the session's definition by its display
// name, exactly.
template <class T>
ModelKindCallbacks definitionKind(VdfObjectId kind)
{
    // Only findByName is set. For these kinds findObject therefore ignores a uuid, createObject
    // gives null and serializeUserObject refuses to write them.
    ModelKindCallbacks callbacks;
    callbacks.findByName = [kind](ISession& session, const String& name) -> vellora::MetaObject* {
        vellora::Vdf* vdf = session.vdf();
        if (!vdf || name.empty())
            return nullptr;
        // The cast also gives null when the item found is not a T, so a caller never gets an
        // object of the wrong class.
        return dynamic_cast<T*>(vdf->find(kind, name, vellora::Vdf::kExactDisplayName));
    };
    return callbacks;
}

} // namespace

ModelKindRegistry::ModelKindRegistry()
{
    using namespace vellora;
    // This runs inside the initialisation of the static in instance(), so kinds are entered
    // through the member registerKind. Calling instance() from here would re-enter that
    // initialisation; the user kinds below use ModelManager::userObjectKind, which builds
    // callbacks without registering them.
    registerKind(typeid(Option), "Option", definitionKind<Option>(VdfObjectId::Option));
    registerKind(typeid(Enumeration), "Enumeration",
                 definitionKind<Enumeration>(VdfObjectId::Enumeration));
    registerKind(typeid(Table), "Table", definitionKind<Table>(VdfObjectId::Table));
    registerKind(typeid(Map), "Map", definitionKind<Map>(VdfObjectId::Map));
    registerKind(typeid(LogMap), "LogMap", definitionKind<LogMap>(VdfObjectId::LogMap));
    registerKind(typeid(LogMapTarget), "LogMapTarget",
                 definitionKind<LogMapTarget>(VdfObjectId::LogMapTarget));
    registerKind(typeid(Parameter), "Parameter", definitionKind<Parameter>(VdfObjectId::Parameter));
    registerKind(typeid(ParameterTable), "ParameterTable",
                 definitionKind<ParameterTable>(VdfObjectId::ParameterTable));
    registerKind(typeid(UserScalar), "UserScalar",
                 definitionKind<UserScalar>(VdfObjectId::UserScalar));
    // The session's user objects, each in its own archive form.
    registerKind(typeid(korr::UserLogMap), "UserLogMap",
                 ModelManager::userObjectKind(
                     typeid(korr::UserLogMap),
                     [](ISession& session) -> MetaObject* { return new korr::UserLogMap(session); },
                     [](Archive& archive, MetaObject& object) {
                         static_cast<korr::UserLogMap&>(object).serialize(archive);
                     }));
    // Held in a variable so that its equivalent callback, which by default compares written forms,
    // can be replaced before it is registered.
    ModelKindCallbacks functions = ModelManager::userObjectKind(
        typeid(korr::FxObject),
        [](ISession& session) -> MetaObject* { return new korr::FxObject(session); },
        [](Archive& archive, MetaObject& object) {
            static_cast<korr::FxObject&>(object).serialize(archive);
        });
    // Function objects are the same when their names and scripts are.
    functions.equivalent = [](MetaObject& a, MetaObject& b) {
        auto* first = dynamic_cast<korr::FxObject*>(&a);
        auto* second = dynamic_cast<korr::FxObject*>(&b);
        return first && second && first->isEquivalent(*second);
    };
    registerKind(typeid(korr::FxObject), "FxObject", std::move(functions));
}

ModelKindRegistry& ModelKindRegistry::instance()
{
    // Built on first use, so callers that run during static initialisation already find the
    // built-in kinds.
    static ModelKindRegistry registry;
    return registry;
}

void ModelKindRegistry::registerKind(const std::type_info& type, const String& name,
                                     ModelKindCallbacks callbacks)
{
    // The two maps are updated separately. Giving a type a second name leaves the callbacks under
    // the first one, so archives that carry the earlier name still reach them.
    names_.insert_or_assign(std::type_index(type), name);
    kinds_.insert_or_assign(name, std::move(callbacks));
}

String ModelKindRegistry::kindName(const std::type_info& type) const
{
    // The match is on the exact type: an object of a derived class does not get the name of its
    // base.
    const auto it = names_.find(std::type_index(type));
    return it == names_.end() ? String() : it->second;
}

const ModelKindCallbacks* ModelKindRegistry::callbacks(const String& name) const
{
    const auto it = kinds_.find(name);
    // The pointer leads into a std::map node, so registering other kinds later does not invalidate
    // it.
    return it == kinds_.end() ? nullptr : &it->second;
}

String kindName(const std::type_info& type)
{
    return ModelKindRegistry::instance().kindName(type);
}

String kindNameOf(const vellora::MetaObject* object)
{
    // typeid on a dereferenced null pointer throws, so null is answered first.
    return object ? kindName(typeid(*object)) : String();
}

vellora::MetaObject* findObject(ISession& session, const ModelIdentity& identity)
{
    const ModelKindCallbacks* kind = ModelKindRegistry::instance().callbacks(identity.type);
    if (!kind)
        return nullptr;
    vellora::MetaObject* object = nullptr;
    if (!identity.uuid.empty() && kind->findByUuid)
        object = kind->findByUuid(session, identity.uuid);
    // A uuid that matches nothing falls back to the name, so a reference may resolve to another
    // object of the same kind that bears that name.
    if (!object && !identity.name.empty() && kind->findByName)
        object = kind->findByName(session, identity.name);
    return object;
}

vellora::MetaObject* createObject(const String& kind, ISession& session)
{
    const ModelKindCallbacks* entry = ModelKindRegistry::instance().callbacks(kind);
    return entry && entry->create ? entry->create(session) : nullptr;
}

IMetaObjectModel* createModel(ISession& session, vellora::MetaObject& object)
{
    const ModelCreator& creator = ModelCreatorHook::get();
    return creator ? creator(session, object) : nullptr;
}

} // namespace korr
