/*
 * Turns a script's column and row into a site index and passes the read or write on to the
 * calibration object. Both writes share one path and differ only in the kind recorded with the
 * value, while reads resolve the site in the same way. Each call fetches the guarded pointer
 * afresh and stops before the object is touched when it is null or the site does not fit.
 */
#include "app/scripting/ScriptedMetaObject.h"

namespace txcore {

ScriptedMetaObject::ScriptedMetaObject(vellora::MetaObject* object) : object_(object) {}

ScriptedMetaObject::~ScriptedMetaObject() = default;

std::optional<vellora::SiteIndex> ScriptedMetaObject::siteOf(vellora::MetaObject& object,
                                                             int column, int row) const
{
    if (column < 0 || row < 0)
        return std::nullopt;
    vellora::SiteIndex site;
    switch (object.axisCount()) {
    case 0:
        if (column != 0 || row != 0)
            return std::nullopt;
        break;
    // On one axis either argument may carry the position: (5, 0) and (0, 5) both give index 5, and
    // (0, 0) gives index 0. With both nonzero, as in (2, 3), the position would be ambiguous.
    case 1:
        if (column != 0 && row != 0)
            return std::nullopt;
        site.count = 1;
        site.index[0] = std::uint32_t(column != 0 ? column : row);
        break;
    case 2:
        site.count = 2;
        site.index[0] = std::uint32_t(column);
        site.index[1] = std::uint32_t(row);
        break;
    default:
        return std::nullopt; // two indices cannot name a site of more axes
    }
    return site;
}

bool ScriptedMetaObject::set(const vellora::Var& value, int column, int row, int kind)
{
    vellora::MetaObject* object = object_.get();
    if (!object)
        return false;
    const std::optional<vellora::SiteIndex> site = siteOf(*object, column, row);
    return site && object->setSiteValue(value, *site, kind);
}

bool ScriptedMetaObject::setValueAt(const vellora::Var& value, int column, int row)
{
    return set(value, column, row, vellora::MetaObject::ChangedValue);
}

bool ScriptedMetaObject::setValueAtForTool(const vellora::Var& value, int column, int row)
{
    return set(value, column, row, vellora::MetaObject::CalculatedValue);
}

vellora::Var ScriptedMetaObject::valueAt(int column, int row)
{
    vellora::MetaObject* object = object_.get();
    if (!object)
        return vellora::Var();
    const std::optional<vellora::SiteIndex> site = siteOf(*object, column, row);
    return site ? object->siteValue(*site, vellora::MetaObject::RealValue) : vellora::Var();
}

} // namespace txcore
