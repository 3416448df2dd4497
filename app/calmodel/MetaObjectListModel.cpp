#include "app/calmodel/MetaObjectListModel.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"

namespace korr {

MetaObjectListModel::MetaObjectListModel(vellora::Vdf* definition) : definition_(definition) {}

MetaObjectListModel::~MetaObjectListModel() = default;

vellora::MetaObject* MetaObjectListModel::findByName(const String& name) const
{
    const int index = indexOfName(name);
    return index < 0 ? nullptr : objects_[std::size_t(index)];
}

vellora::MetaObject* MetaObjectListModel::objectAt(int index) const
{
    return index >= 0 && index < int(objects_.size()) ? objects_[std::size_t(index)] : nullptr;
}

int MetaObjectListModel::indexOfName(const String& name) const
{
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] && objects_[i]->name() == name)
            return int(i);
    return -1;
}

int MetaObjectListModel::indexOf(const vellora::MetaObject* object) const
{
    if (!object)
        return -1;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object)
            return int(i);
    return -1;
}

} // namespace korr
