#include "app/calmodel/AbstractMetaObjectListModel.h"

#include "ecu/objects/MetaObject.h"

#include <algorithm>
#include <functional>

namespace korr {

int compareObjectNames(vellora::MetaObject* a, vellora::MetaObject* b)
{
    if (!a || !b) {
        if (a == b)
            return 0;
        return std::less<const void*>()(a, b) ? -1 : 1;
    }
    return a->displayName().CmpNoCase(b->displayName());
}

void AbstractMetaObjectListModel::ensureRows() const
{
    if (!rowOfSource_.empty())
        return;
    const int count = std::max(0, objectCount());
    rowOfSource_.assign(std::size_t(count), -1);
    sourceOfRow_.clear();
    sourceOfRow_.reserve(std::size_t(count));
    for (int j = 0; j < count; ++j) {
        vellora::MetaObject* object = objectAt(j);
        if (!object || object->isHidden())
            continue;
        rowOfSource_[std::size_t(j)] = int(sourceOfRow_.size());
        sourceOfRow_.push_back(j);
    }
}

void AbstractMetaObjectListModel::invalidateRows()
{
    rowOfSource_.clear();
    sourceOfRow_.clear();
}

int AbstractMetaObjectListModel::sourceIndexOfRow(int row) const
{
    ensureRows();
    const int shown = noneRow_ ? row - 1 : row;
    if (shown < 0 || shown >= int(sourceOfRow_.size()))
        return -1;
    return sourceOfRow_[std::size_t(shown)];
}

int AbstractMetaObjectListModel::rowCount(const ModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    ensureRows();
    return int(sourceOfRow_.size()) + (noneRow_ ? 1 : 0);
}

ModelIndex AbstractMetaObjectListModel::rowOf(const vellora::MetaObject* object) const
{
    if (!object)
        return ModelIndex::invalid();
    const int source = indexOf(object);
    ensureRows();
    if (source < 0 || source >= int(rowOfSource_.size()))
        return ModelIndex::invalid();
    const int row = rowOfSource_[std::size_t(source)];
    if (row < 0)
        return ModelIndex::invalid();
    return index(row + (noneRow_ ? 1 : 0), 0);
}

vellora::MetaObject* AbstractMetaObjectListModel::objectForRow(const ModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const int source = sourceIndexOfRow(index.row());
    return source < 0 ? nullptr : objectAt(source);
}

String AbstractMetaObjectListModel::text(const ModelIndex& index, int role) const
{
    vellora::MetaObject* object = objectForRow(index);
    return object ? object->displayName() : String();
}

ModelFlags AbstractMetaObjectListModel::flags(const ModelIndex& index) const
{
    return ModelFlags::fromBits(7);
}

int AbstractMetaObjectListModel::compare(const ModelIndex& a, const ModelIndex& b) const
{
    return compareObjectNames(objectForRow(a), objectForRow(b));
}

} // namespace korr
