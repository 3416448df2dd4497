#include "app/object_views/SessionModels.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/session/Session.h"
#include "ecu/definition/Vdf.h"

namespace korr {

IMetaObjectModel* sessionObjectModel(txcore::Session& session, const ModelIdentity& identity)
{
    ModelManager* manager = session.modelManager();
    if (!manager)
        return nullptr;
    vellora::MetaObject* object = manager->findObject(identity.name, identity.type);
    if (!object && session.vdf())
        object = session.vdf()->findItem(identity.name);
    return object ? session.metaObjectModel(object) : nullptr;
}

} // namespace korr
