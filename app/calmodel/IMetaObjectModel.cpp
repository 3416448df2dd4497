#include "app/calmodel/IMetaObjectModel.h"

#include <algorithm>

namespace korr {

double IMetaObjectModel::getMaximum() const
{
    vellora::MetaObject* object = getObject();
    if (!object)
        return 0.0;
    vellora::Var minimum;
    vellora::Var maximum;
    object->realRange(minimum, maximum, 1);
    return maximum.toDouble();
}

double IMetaObjectModel::getMinimum() const
{
    vellora::MetaObject* object = getObject();
    if (!object)
        return 0.0;
    vellora::Var minimum;
    vellora::Var maximum;
    object->realRange(minimum, maximum, 1);
    return minimum.toDouble();
}

void IMetaObjectModel::collectObjects(MetaObjectList& list) const
{
    if (vellora::MetaObject* object = getObject())
        list.push_back(object);
}

String IMetaObjectModel::formatScaled(const vellora::Var& value) const
{
    vellora::MetaObject* object = getObject();
    return object ? object->formatReal(value) : String();
}

vellora::Var IMetaObjectModel::parseScaled(const String& text, bool& ok) const
{
    ok = false;
    vellora::MetaObject* object = getObject();
    if (!object)
        return vellora::Var();
    return object->parseReal(text, ok);
}

bool IMetaObjectModel::isLogMap() const
{
    vellora::MetaObject* object = getObject();
    return object && object->asLogMap();
}

void IMetaObjectModel::indexToAxes(const ModelIndex& index, vellora::SiteIndex& axes) const
{
    const int count = std::min(getDimensionCount(), 3);
    axes = vellora::SiteIndex();
    if (count <= 0)
        return;
    axes.count = count;
    axes.index[0] = std::uint32_t(std::max(index.column(), 0));
    if (count > 1)
        axes.index[1] = std::uint32_t(std::max(index.row(), 0));
}

ModelIndex IMetaObjectModel::axesToIndex(const vellora::SiteIndex& axes) const
{
    const int column = axes.count > 0 ? int(axes.index[0]) : 0;
    const int row = axes.count > 1 ? int(axes.index[1]) : 0;
    return makeIndex(row, column);
}

} // namespace korr
