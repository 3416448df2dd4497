#include "ecu/a2l/import/A2lImportedObjects.h"

#include "ecu/a2l/import/A2lSourcePositions.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuObject.h"

namespace vellora {

void A2lImportedObjects::placeNew(EcuObject& created, const A2L::Object& object)
{
    positions_.setSourcePosition(created, object);
    if (category_)
        created.addCategory(category_->vdfIndex());
}

} // namespace vellora
