#pragma once
// The display unit of one user scalar, chosen by the user.
//
// fillDisplayUnits lists the units a user scalar can be shown in for an
// active base unit: every unit of the base's quantity (predefined and the
// user's, in the quantity's order) and a row "Base Unit" (unit id "@Base",
// the base's quantity), when the units know that quantity; always last a
// row "Default" (no unit) whose symbol is the id of the scalar's effective
// base unit.
//
// UserScalarSelector: a read-only combo of those units and a "..." button
// that opens UserScalarSelectorDialog. Showing a scalar records its
// selection in the preferences (an empty one when it has none); choosing a
// row stores it and emits `changed`. Applying and saving is the owner's.
//
// UserScalarSelectorDialog: the base unit overrides of the scalar at the
// ECU name, ECU version, project and calibration scopes with the one in
// force, and the display units of its quantity, where the user creates,
// edits and deletes units of their own. OK stores the four overrides (ECU
// name, ECU version, calibration, project, in that order; an empty one
// removes it) and the selection. Cancel keeps everything but the user
// units changed meanwhile.
//
// Message boxes show their texts (silent mode records them); nothing is
// thrown out of the handlers. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/UnitDefinition.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitQuantity.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <vector>

#include <wx/weakref.h>

class wxButton;
class wxStaticText;

namespace korr::gui::wx {
class ModelComboBox;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace lumo {
class CreateUnitDialog;
class UnitSelector;
} // namespace lumo

namespace vellora {
struct ChangeDetail;
class UserScalar;
} // namespace vellora

namespace txcore {

// The unit id "@Base" and the long names of the two extra rows.
inline constexpr const wchar_t* kBaseUnitRowName = L"Base Unit";
inline constexpr const wchar_t* kDefaultUnitRowName = L"Default";
// The user-scalar dialog's window geometry in the user settings.
inline constexpr const char* kUnitsDialogGeometryKey = "ConfigureUnitsDialog/geometry";

// The override of the scalar in the scope (Resolved: the one in force);
// empty without a definition.
korr::units::UnitRef scalarBaseUnit(const korr::units::UnitPreferences& preferences,
                                    const vellora::UserScalar& scalar,
                                    korr::units::BaseUnitScope scope);
// The scalar's override when set, else its own unit.
korr::units::UnitRef effectiveScalarBase(const vellora::UserScalar& scalar);

// Replaces the units of `list` as described above (its quantity id becomes
// the active base's).
void fillDisplayUnits(const korr::units::UnitPreferences& preferences,
                      const vellora::UserScalar* scalar, const korr::units::UnitRef& activeBase,
                      korr::units::UnitQuantity& list);

class UserScalarSelectorDialog;

class UserScalarSelector : public korr::gui::wx::Panel
{
public:
    // The dialog shown modally; tests answer in place of ShowModal.
    using DialogRunner = std::function<int(UserScalarSelectorDialog&)>;

    UserScalarSelector(wxWindow* parent, korr::units::UnitPreferences* preferences, long style = 0);
    ~UserScalarSelector() override;

    void setPreferences(korr::units::UnitPreferences* preferences);
    korr::units::UnitPreferences* preferences() const { return preferences_.get(); }
    void setScalar(vellora::UserScalar* scalar);
    vellora::UserScalar* scalar() const { return scalar_.get(); }
    void setCaption(const korr::String& caption) { caption_ = caption; }
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    void setUnit(const korr::units::UnitRef& unit);
    void refresh();
    // A row of the list chosen (the combo's selection).
    void chooseRow(int row);
    // The "..." button.
    void configure();

    const korr::units::UnitRef& selected() const { return selected_; }
    const korr::units::UnitRef& activeBase() const { return activeBase_; }
    const korr::units::UnitQuantity& displayUnits() const { return displayUnits_; }
    korr::String text() const;
    korr::gui::wx::ModelComboBox& combo() const { return *combo_; }
    wxButton& button() const { return *button_; }

    korr::Signal<vellora::UserScalar*> changed;

private:
    void rebuildList();
    void showText();

    korr::GuardedPtr<korr::units::UnitPreferences> preferences_;
    korr::GuardedPtr<vellora::UserScalar> scalar_;
    korr::String caption_;
    korr::gui::wx::ModelComboBox* combo_ = nullptr;
    wxButton* button_ = nullptr;
    korr::units::UnitRef activeBase_;
    korr::units::UnitRef selected_;
    korr::units::UnitQuantity displayUnits_;
    korr::units::UnitDefinition selectedInfo_;
    DialogRunner runner_;
    wxWeakRef<UserScalarSelectorDialog> dialog_;
    bool filling_ = false;
};

class UserScalarSelectorDialog : public korr::gui::wx::Dialog
{
public:
    // The unit dialog of "New..." and "Edit..."; tests answer in its place.
    using UnitDialogRunner = std::function<int(lumo::CreateUnitDialog&)>;

    UserScalarSelectorDialog(wxWindow* parent, korr::units::UnitPreferences& preferences,
                             vellora::UserScalar& scalar, const korr::String& title);
    ~UserScalarSelectorDialog() override;

    void setSelected(const korr::units::UnitRef& unit);
    const korr::units::UnitRef& selected() const { return selected_; }
    // The first override set among calibration, project, ECU version and ECU
    // name selectors, else the scalar's own unit.
    korr::units::UnitRef effectiveBase() const;
    void refresh();
    void accept() override;

    // A row of the grid chosen.
    void selectRow(int row);
    void newUnit();
    void editUnit();
    void deleteUnit();
    void setUnitDialogRunner(UnitDialogRunner runner) { unitRunner_ = std::move(runner); }

    lumo::UnitSelector& ecuNameSelector() const { return *ecuName_; }
    lumo::UnitSelector& ecuVersionSelector() const { return *ecuVersion_; }
    lumo::UnitSelector& projectSelector() const { return *project_; }
    lumo::UnitSelector& calibrationSelector() const { return *calibration_; }
    lumo::UnitSelector& activeSelector() const { return *active_; }
    // The editor of the scalar's units option; null without one.
    wxWindow* optionEditor() const { return optionEditor_; }
    korr::gui::wx::ModelGridAuto& unitsGrid() const { return *grid_; }
    const korr::units::UnitQuantity& displayUnits() const { return displayUnits_; }
    wxButton& newButton() const { return *new_; }
    wxButton& editButton() const { return *edit_; }
    wxButton& deleteButton() const { return *delete_; }

private:
    void rebuildGrid();
    int runUnitDialog(lumo::CreateUnitDialog& dialog);
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);

    korr::units::UnitPreferences& preferences_;
    vellora::UserScalar& scalar_;
    lumo::UnitSelector* ecuName_ = nullptr;
    lumo::UnitSelector* ecuVersion_ = nullptr;
    lumo::UnitSelector* calibration_ = nullptr;
    lumo::UnitSelector* project_ = nullptr;
    lumo::UnitSelector* active_ = nullptr;
    wxWindow* optionEditor_ = nullptr;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    wxButton* new_ = nullptr;
    wxButton* edit_ = nullptr;
    wxButton* delete_ = nullptr;
    korr::units::UnitQuantity displayUnits_;
    korr::units::UnitRef selected_;
    UnitDialogRunner unitRunner_;
    korr::SignalConnectionTemporary calibrationChanged_;
};

} // namespace txcore
