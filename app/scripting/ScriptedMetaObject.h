#pragma once
// ScriptedMetaObject: the small handle through which the calibration tools'
// function scripts read and write the sites of a table or map. It is usually
// made on the stack for one scripted operation and installed in the script
// as `object` (v8/ScriptedMetaObjectScript.h); once it is gone the script's
// calls fail with the private cast's "Null internal field." exception.
//
// A site is a column and a row. A map's column is its position on the first
// axis and its row the position on the second; a table takes its position
// from whichever of the two is not 0 (a table shown as a row or as a column
// of a grid addresses the same site); an object without axes has only site
// (0, 0). Any other site, a negative index among them, is refused: writes
// answer false and reads an undefined value, without touching the object.
//
// The calibration object is held through a guarded link: an object released
// meanwhile (another definition loaded while a script runs) refuses every
// call like a site outside it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/values/Var.h"

#include <optional>

namespace txcore {

class ScriptedMetaObject : public korr::GuardedObject
{
public:
    explicit ScriptedMetaObject(vellora::MetaObject* object);
    ~ScriptedMetaObject() override;
    ScriptedMetaObject(const ScriptedMetaObject&) = delete;
    ScriptedMetaObject& operator=(const ScriptedMetaObject&) = delete;

    // The site set to the real value, recorded as changed by the user; the
    // object's answer.
    bool setValueAt(const vellora::Var& value, int column, int row);
    // The same recorded as calculated: what the tools use when they apply a
    // script's results site by site.
    bool setValueAtForTool(const vellora::Var& value, int column, int row);
    // The real value of the site.
    vellora::Var valueAt(int column, int row);

    // The calibration object; null once it was released.
    vellora::MetaObject* object() const { return object_.get(); }

private:
    std::optional<vellora::SiteIndex> siteOf(vellora::MetaObject& object, int column,
                                             int row) const;
    bool set(const vellora::Var& value, int column, int row, int kind);

    korr::GuardedPtr<vellora::MetaObject> object_;
};

} // namespace txcore
