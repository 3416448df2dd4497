#pragma once
// korr::FuelMapTools: the tools of fuel maps. Least form: the test whether a
// model shows a fuel map (its object is a definition item the definition
// marks "fuel" or "fuel throttle"); rescaling and optimising come with the
// fuel tools.
#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/objects/VdfItem.h"

namespace korr {

class FuelMapTools
{
public:
    static bool isFuelMap(const IMetaObjectModel* model)
    {
        vellora::MetaObject* object = model ? model->getObject() : nullptr;
        vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
        return item && item->isFuelMap();
    }
};

} // namespace korr
