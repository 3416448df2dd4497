#include "app/calmodel/UserLogMap.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/definition/Vdf.h"

namespace korr {

UserLogMap::UserLogMap(ISession& session)
    : vellora::LogMap(String(), session.vdf()), session_(&session)
{
    std::vector<vellora::MetaObject*> objects;
    if (ModelManager* manager = session.modelManager())
        manager->userObjects(objects);
    auto taken = [&objects](const String& name) {
        for (vellora::MetaObject* object : objects)
            if (typeid(*object) == typeid(UserLogMap) && object->name() == name)
                return true;
        return false;
    };
    for (int n = 1;; ++n) {
        const String candidate = String(String("LogMap %0").arg(n));
        if (!taken(candidate)) {
            setName(candidate);
            break;
        }
    }
}

template <class T>
const TMetaObjectID<T>& UserLogMap::cached(CachedId<T>& cache, T* current)
{
    if (!cache.refreshed || cache.madeFrom != current) {
        cache.id = TMetaObjectID<T>::fromObject(current);
        cache.id.resolve(vdf());
        cache.madeFrom = current;
        cache.refreshed = true;
    }
    return cache.id;
}

const TMetaObjectID<vellora::Map>& UserLogMap::baseMapId()
{
    return cached(baseMapId_, baseMap());
}

const TMetaObjectID<vellora::Parameter>& UserLogMap::loggedParameterId()
{
    return cached(loggedId_, loggedParameter());
}

const TMetaObjectID<vellora::Parameter>& UserLogMap::secondaryParameterId()
{
    return cached(secondaryId_, secondaryParameter());
}

const TMetaObjectID<vellora::Parameter>& UserLogMap::tertiaryParameterId()
{
    return cached(tertiaryId_, tertiaryParameter());
}

std::int32_t UserLogMap::indexOfId(vellora::VdfObjectId kind, const String& name) const
{
    vellora::Vdf* definition = vdf();
    if (!definition || name.empty())
        return -1;
    return definition->indexOf(kind, name);
}

void UserLogMap::setBaseMapId(const TMetaObjectID<vellora::Map>& id)
{
    setBaseMapIndex(indexOfId(vellora::VdfObjectId::Map, id.name()));
}

void UserLogMap::setLoggedParameterId(const TMetaObjectID<vellora::Parameter>& id)
{
    setLoggedParameterIndex(indexOfId(vellora::VdfObjectId::Parameter, id.name()));
}

void UserLogMap::setSecondaryParameterId(const TMetaObjectID<vellora::Parameter>& id)
{
    vellora::Vdf* definition = vdf();
    vellora::MetaObject* object = definition && !id.name().empty()
                                      ? definition->find(vellora::VdfObjectId::Parameter, id.name())
                                      : nullptr;
    // Enabled exactly when the index is not -1.
    setSecondaryParameter(object);
}

void UserLogMap::setTertiaryParameterId(const TMetaObjectID<vellora::Parameter>& id)
{
    vellora::Vdf* definition = vdf();
    vellora::MetaObject* object = definition && !id.name().empty()
                                      ? definition->find(vellora::VdfObjectId::Parameter, id.name())
                                      : nullptr;
    // Enabled exactly when the index is not -1.
    setTertiaryParameter(object);
}

void UserLogMap::serialize(Archive& archive)
{
    const String before = name();
    vellora::LogMap::serialize(archive);
    if (archive.loading() && name() != before)
        nameChanged();
    if (!baseMap())
        archive.report(
            String(translate(String("Invalid base map for user log map '%0'"))).arg(name()));
}

} // namespace korr
