#pragma once
// The two unit views of the dashboard.
//
// UnitSelectorView holds one unit for the layout's scripts: a unit picker
// with no link to the ECU; the property "units" is the unit's script id and
// a change fires the script event "change" with it.
//
// UnitPreferenceView controls the display unit of one user scalar of the
// session's definition, named by the property "unit_preference_name" (a
// name, so that one layout serves several ECU types; a name the definition
// lacks leaves the view empty and raises nothing) or chosen among the
// definition's user scalars with "unit_preference" (offered while the view
// has a session with a definition). A unit chosen there is
// applied to the definition at once (every object the scalar scales shows
// it) and written to the user's "units.qxu"; the choice is not kept in the
// layout. "units" reads and sets the selection by script id; setting the
// unit already shown fires nothing.
//
// Both are 120 by 30 pixels (DPI-scaled) at their best and neither grows
// nor shrinks vertically in a layout. Main thread only.
#include "app/calmodel/MetaObjectID.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/UnitRef.h"

namespace lumo {
class UnitSelector;
}

namespace korr::units {
class UnitPreferences;
}

namespace vellora {
class UserScalar;
}

namespace txcore {

class UserScalarSelector;

class UnitSelectorView : public AppViewPanel
{
public:
    explicit UnitSelectorView(wxWindow* parent);

    lumo::UnitSelector& selector() const { return *selector_; }
    korr::units::UnitRef unit() const;
    void setUnit(const korr::units::UnitRef& unit);
    korr::String unitScriptId() const { return unit().scriptId(); }
    void setUnitScriptId(const korr::String& text);

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::String defaultTitle() override;
    void updateTitle() override;

private:
    void onUnitChanged(const korr::units::UnitRef& unit);

    lumo::UnitSelector* selector_ = nullptr;
};

class UnitPreferenceView : public AppViewPanel
{
public:
    explicit UnitPreferenceView(wxWindow* parent);

    UserScalarSelector& selector() const { return *selector_; }
    korr::units::UnitPreferences* preferences() const;
    // The resolved user scalar, or null.
    vellora::UserScalar* userScalar() const;
    const korr::String& userScalarName() const { return name_; }
    void setUserScalarName(const korr::String& name);
    // The reference to the user scalar: its name and the object it was
    // resolved to (none while unresolved or missing).
    korr::TMetaObjectID<vellora::UserScalar> userScalarRef() const;
    // Takes the reference and resolves it, unless it names the same object
    // under the same name already.
    void setUserScalarRef(const korr::TMetaObjectID<vellora::UserScalar>& ref);
    korr::units::UnitRef unit() const;
    void setUnit(const korr::units::UnitRef& unit);
    korr::String unitScriptId() const { return unit().scriptId(); }
    void setUnitScriptId(const korr::String& text);

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void refresh() override;
    korr::String defaultTitle() override;
    void updateTitle() override;

private:
    void resolve();
    void onSelectorChanged();

    UserScalarSelector* selector_ = nullptr;
    korr::String name_;
    bool resolved_ = false;
    korr::SignalConnectionTemporary calibrationChanged_;
};

// Registers both view classes ("UnitSelectorView", "UnitPreferenceView").
void registerUnitViews();

} // namespace txcore
