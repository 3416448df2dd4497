/*
 * Fills a list of units from the active base unit and lets a combo and a modal dialog pick one for
 * a user scalar. The selector resolves the base through the preferences, rebuilds its rows, then
 * records the selection and shows its text; the dialog works from its own override controls, so
 * edits there reshape its grid before anything is stored. Both keep the rows in a member list that
 * their control uses as its model, so the control is detached before the rows change or go away.
 * On OK the dialog writes overrides and selection first, and the selector then reads the result
 * back and emits its signal.
 */
#include "app/dashboard/UserScalarSelector.h"

#include "app/analysis_views/windows/UnitSelector.h"
#include "app/help/HelpIdRegistry.h"
#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "core/units/UnitQuantity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/UserScalar.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace txcore {

using korr::String;
using korr::translate;
using korr::units::BaseUnitScope;
using korr::units::UnitDefinition;
using korr::units::UnitPreferences;
using korr::units::UnitQuantity;
using korr::units::UnitRef;

namespace {

// Compares the unit id alone and ignores the quantity, because the "Base Unit" row carries the
// marker together with the base's real quantity.
bool isBaseMarker(const UnitRef& unit)
{
    return unit.unit == String(korr::units::kBaseUnitMarker);
}

// Name "Miles per Hour" and symbol "mph" give "Miles per Hour [mph]". An empty symbol still leaves
// the brackets.
String unitText(const String& name, const String& symbol)
{
    return name + String(" [") + symbol + String("]");
}

// The row's unit as a selection: the "Default" row (no quantity) is none.
UnitRef rowUnit(const UnitQuantity& list, int row)
{
    const UnitDefinition* unit = list.unitAt(row);
    if (!unit || unit->id.quantity.empty())
        return UnitRef();
    return unit->id;
}

} // namespace

// Overrides are looked up by definition and the scalar's index in it, whereas display selections
// are stored under the scalar's name. The two must not be mixed up when either is changed.
UnitRef scalarBaseUnit(const UnitPreferences& preferences, const vellora::UserScalar& scalar,
                       BaseUnitScope scope)
{
    const vellora::Vdf* definition = scalar.vdf();
    if (!definition)
        return UnitRef();
    return preferences.baseUnit(*definition, scalar.vdfIndex(), scope);
}

UnitRef effectiveScalarBase(const vellora::UserScalar& scalar)
{
    return scalar.overrideUnits().isEmpty() ? scalar.ownUnitsRecord() : scalar.overrideUnits();
}

// With a quantity holding km/h and mph and an active base of mph, the rows become km/h, mph, "Base
// Unit" (symbol of mph) and "Default". With an unknown quantity only "Default" remains. A null
// scalar leaves the "Default" row without a symbol.
void fillDisplayUnits(const UnitPreferences& preferences, const vellora::UserScalar* scalar,
                      const UnitRef& activeBase, UnitQuantity& list)
{
    list.units.clear();
    list.id = activeBase.quantity;
    if (const UnitQuantity* quantity = preferences.unitsModel().quantity(activeBase.quantity)) {
        list.units = quantity->units;
        // The exact match is tried first, then the looser lookup, then the quantity's first unit,
        // so a known quantity with at least one unit gets a "Base Unit" row even when the base's
        // own id is not found.
        const UnitDefinition* match = quantity->findUnitExact(activeBase.unit);
        if (!match)
            match = quantity->findUnit(activeBase.unit);
        if (!match)
            match = quantity->unitAt(0);
        if (match) {
            // A copy of the real unit, so its symbol stays while name and id are replaced. The
            // match points into the preferences' quantity, not into the list, so the push below
            // does not disturb it.
            UnitDefinition base = *match;
            base.longName = String(kBaseUnitRowName);
            base.id.unit = String(korr::units::kBaseUnitMarker);
            // rowUnit reads a row without a quantity as no selection, so the "Base Unit" row needs
            // one to be told apart from "Default".
            if (base.id.quantity.empty())
                base.id.quantity = quantity->id;
            // The copied unit may be one of the user's; the flag is cleared because the dialog
            // enables Delete and shows "Edit..." from it, and this row is not a unit that can be
            // removed.
            base.user = false;
            list.units.push_back(std::move(base));
        }
    }
    // The id stays empty on purpose: an empty reference is how "no unit chosen" is stored, and it
    // is what showText matches for this row.
    UnitDefinition fallback;
    fallback.longName = String(kDefaultUnitRowName);
    if (scalar)
        fallback.displayUnit = effectiveScalarBase(*scalar).unit;
    list.units.push_back(std::move(fallback));
}

// ---- UserScalarSelector ----

UserScalarSelector::UserScalarSelector(wxWindow* parent, UnitPreferences* preferences, long style)
    : korr::gui::wx::Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                           wxString("UserScalarSelector")),
      preferences_(preferences)
{
    combo_ = new korr::gui::wx::ModelComboBox(this, wxCB_READONLY);
    button_ = new wxButton(this, wxID_ANY, wxString("..."), wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT);
    // At least 18 by 12 at 100 %, grown with the display's scale so that
    // the dots stay whole.
    button_->SetMinSize(
        wxSize(korr::gui::wx::scaleByDpiValue(this, 18), korr::gui::wx::scaleByDpiValue(this, 12)));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(combo_, 1, wxEXPAND);
    sizer->Add(button_, 0, wxEXPAND);
    SetSizer(sizer);
    // The handler goes through a guarded pointer, so a signal that arrives after the panel is gone
    // does nothing. Changes made by the code itself are held back by filling_; without it, each
    // rebuild would count as a choice by the user and emit changed.
    korr::GuardedPtr<UserScalarSelector> self(this);
    combo_->currentChanged.connect([self](const korr::ModelIndex& index) {
        if (UserScalarSelector* selector = self.get(); selector && !selector->filling_)
            selector->chooseRow(index.isValid() ? index.row() : -1);
    });
    button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { configure(); });
    rebuildList();
}

UserScalarSelector::~UserScalarSelector()
{
    // The rows are a member and are destroyed before the base window deletes its child controls,
    // so the combo must let go of them here.
    combo_->setModel(nullptr);
}

void UserScalarSelector::setPreferences(UnitPreferences* preferences)
{
    // Only the rows are rebuilt. The active base and the selection keep their values until refresh
    // or setScalar computes them again.
    preferences_ = preferences;
    rebuildList();
}

void UserScalarSelector::setScalar(vellora::UserScalar* scalar)
{
    scalar_ = scalar;
    refresh();
}

// Starts from a blank state, finds the active base, rebuilds the rows and only then applies the
// stored selection, since setUnit looks for its row in the new list. It does not emit changed.
void UserScalarSelector::refresh()
{
    selectedInfo_ = UnitDefinition();
    activeBase_ = UnitRef();
    selected_ = UnitRef();
    UnitPreferences* preferences = preferences_.get();
    vellora::UserScalar* scalar = scalar_.get();
    if (scalar && preferences) {
        activeBase_ = scalarBaseUnit(*preferences, *scalar, BaseUnitScope::Resolved);
        // A base without a quantity would list no units. The scalar's own unit id is then searched
        // across the quantities, and just the quantity of the match is taken over;
        // fillDisplayUnits picks the base row from it.
        if (activeBase_.quantity.empty()) {
            const korr::units::UnitLookup found =
                preferences->unitsModel().find(UnitRef(scalar->ownUnitsRecord().unit));
            if (found && found.quantity)
                activeBase_ = UnitRef(String(), found.quantity->id);
        }
    }
    rebuildList();
    // The conditional makes a copy of the stored unit, so setUnit can write the selection back
    // without its argument changing underneath it.
    const korr::units::UnitSelection* selection =
        scalar && preferences ? preferences->findSelection(scalar->name()) : nullptr;
    setUnit(selection ? selection->unit : UnitRef());
}

// The model is detached while the rows are replaced and attached again after the reset, so the
// combo never reads a half-filled list. Without a scalar or preferences the list is empty.
void UserScalarSelector::rebuildList()
{
    filling_ = true;
    combo_->setModel(nullptr);
    if (scalar_.get() && preferences_.get())
        fillDisplayUnits(*preferences_, scalar_.get(), activeBase_, displayUnits_);
    else
        displayUnits_.units.clear();
    displayUnits_.emitReset();
    combo_->setModel(&displayUnits_);
    // Cleared before showText, which raises and drops the same flag itself; the flag is a plain
    // bool and does not nest.
    filling_ = false;
    showText();
}

// Stores the selection and looks up the details that text() shows. The write to the preferences
// happens at once, also when called from refresh, but the signal is left to the callers that act
// for the user.
void UserScalarSelector::setUnit(const UnitRef& unit)
{
    selected_ = unit;
    UnitPreferences* preferences = preferences_.get();
    vellora::UserScalar* scalar = scalar_.get();
    if (preferences) {
        if (!isBaseMarker(unit)) {
            const UnitDefinition* found = preferences->unitsModel().findUnitExact(unit);
            selectedInfo_ = found ? *found : UnitDefinition();
        } else {
            // The marker is no unit of its own, so the details come from the base in force now.
            // The selection itself stays the marker and therefore follows later changes of the
            // base.
            const UnitRef base =
                scalar ? scalarBaseUnit(*preferences, *scalar, BaseUnitScope::Resolved) : UnitRef();
            const UnitDefinition* found = preferences->findUnit(base);
            selectedInfo_ = found ? *found : UnitDefinition();
            // Set even when the base is not found: the non-empty name keeps text() from reporting
            // the choice as invalid.
            selectedInfo_.longName = String(kBaseUnitRowName);
        }
        if (scalar)
            preferences->setSelection(scalar->name(), selected_);
    } else {
        selectedInfo_ = UnitDefinition();
    }
    showText();
}

korr::String UserScalarSelector::text() const
{
    UnitPreferences* preferences = preferences_.get();
    vellora::UserScalar* scalar = scalar_.get();
    // A stored unit the units no longer know reads as the units dialog
    // shows it, not as empty brackets.
    if (!selected_.quantity.empty() && selectedInfo_.id.isEmpty() && selectedInfo_.longName.empty())
        return unitText(translate(String("Invalid")), selected_.scriptId());
    // Units without a display symbol show their id in the brackets instead.
    if (!selected_.quantity.empty())
        return unitText(selectedInfo_.longName, selectedInfo_.displayUnit.empty()
                                                    ? selectedInfo_.id.unit
                                                    : selectedInfo_.displayUnit);
    if (scalar && preferences)
        return unitText(translate(String(kDefaultUnitRowName)),
                        preferences->unitSymbol(effectiveScalarBase(*scalar)));
    return String();
}

// Selects the row equal to the selection in both unit and quantity; an empty selection finds
// "Default". A stored unit that is not in the list clears the index.
void UserScalarSelector::showText()
{
    filling_ = true;
    int row = -1;
    for (int i = 0; i < int(displayUnits_.units.size()); ++i)
        if (rowUnit(displayUnits_, i) == selected_) {
            row = i;
            break;
        }
    combo_->setCurrentIndex(row >= 0 ? displayUnits_.index(row, 0) : korr::ModelIndex());
    // Comes after the index change so that the composed text replaces whatever the combo shows for
    // the row, and so that a selection without a row still has a text.
    combo_->SetText(text());
    filling_ = false;
}

void UserScalarSelector::chooseRow(int row)
{
    if (!scalar_.get())
        return;
    // Drops the -1 that a cleared combo index produces as well as rows past the end.
    if (row < 0 || row >= int(displayUnits_.units.size()))
        return;
    // The selection is stored before the signal, so a listener that reads the preferences or
    // selected() finds the new unit.
    setUnit(rowUnit(displayUnits_, row));
    changed(scalar_.get());
}

// Runs the dialog and takes over its result. An empty caption is replaced by a title with the
// scalar's name and its effective base unit.
void UserScalarSelector::configure()
{
    UnitPreferences* preferences = preferences_.get();
    vellora::UserScalar* scalar = scalar_.get();
    if (!preferences || !scalar)
        return;
    String title = caption_;
    if (title.empty())
        title = translate(String("Configure %0 [%1]"))
                    .arg(scalar->name())
                    .arg(effectiveScalarBase(*scalar).scriptId());
    UserScalarSelectorDialog dialog(this, *preferences, *scalar, title);
    dialog_ = &dialog;
    dialog.setSelected(selected_);
    const int answer = runner_ ? runner_(dialog) : dialog.ShowModal();
    korr::GuardedPtr<UserScalarSelector> self(this);
    if (answer == wxID_OK) {
        // The dialog has already stored the overrides when it returns OK. The rows must be rebuilt
        // for the new base before setUnit, which searches them for the chosen unit.
        activeBase_ = dialog.effectiveBase();
        rebuildList();
        setUnit(dialog.selected());
        changed(scalar);
    } else {
        // User units created, edited or deleted in the dialog stay changed after Cancel, so the
        // list is refilled although the selection is kept.
        rebuildList();
    }
}

// ---- UserScalarSelectorDialog ----

UserScalarSelectorDialog::UserScalarSelectorDialog(wxWindow* parent, UnitPreferences& preferences,
                                                   vellora::UserScalar& scalar, const String& title)
    : korr::gui::wx::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY,
                            wxString("UserScalarSelectorDialog")),
      preferences_(preferences), scalar_(scalar)
{
    const korr::units::UnitsModel* units = &preferences.unitsModel();
    const vellora::Vdf* definition = scalar.vdf();
    auto* overrides =
        new wxStaticBoxSizer(wxVERTICAL, this, translate(String("Base Unit Overrides")));
    wxWindow* box = overrides->GetStaticBox();
    auto* rows = new wxFlexGridSizer(2, 5, 5);
    rows->AddGrowableCol(1, 1);
    const String fileTip =
        translate(String("Stored in user settings file: %0")).arg(UnitPreferences::userFile());
    // Builds one label and selector pair, filled with the override stored at that scope. The
    // controls are children of the static box, as wxWidgets expects for a static box sizer.
    auto addRow = [&](const String& label, const String& tip, BaseUnitScope scope) {
        auto* text = new wxStaticText(box, wxID_ANY, label);
        text->SetToolTip(tip);
        auto* selector = new lumo::UnitSelector(box, units);
        selector->setUnit(scalarBaseUnit(preferences, scalar, scope));
        rows->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        rows->Add(selector, 1, wxEXPAND);
        return selector;
    };
    ecuName_ =
        addRow(definition ? definition->ecuName() : String(), fileTip, BaseUnitScope::EcuName);
    ecuVersion_ = addRow(definition ? definition->ecuVersion() : String(), fileTip,
                         BaseUnitScope::EcuVersion);
    project_ = addRow(translate(String("Project (Layout)")),
                      translate(String("Base Unit Override, stored in the project / layout file.  "
                                       "Allows a different unit quantity to be selected.")),
                      BaseUnitScope::Project);
    calibration_ = addRow(
        translate(String("Calibration (External)")),
        translate(String("Stored in the calibration *file* (not in the ECU).  Consider using the "
                         "'open-matching calibration' option when connecting to ECUs if using "
                         "this feature.")),
        BaseUnitScope::Calibration);
    vellora::MetaObject* option = scalar.dynamicUnitsOptionObject();
    if (option) {
        auto* text = new wxStaticText(box, wxID_ANY, translate(String("Calibration Option")));
        text->SetToolTip(translate(String("Stored in the calibration within the ECU.  This is the "
                                          "best option to use if available.")));
        // The option's own editor writes the calibration; an option that
        // cannot be edited shows its name.
        if (vellora::ComType* type = option->asComType())
            optionEditor_ = korr::CreateComTypeEditor(type, box, {}, nullptr, 0, String(),
                                                      wxBORDER_THEME, scalar.calibration());
        if (!optionEditor_) {
            optionEditor_ = new wxStaticText(box, wxID_ANY, option->name());
            optionEditor_->Enable(false);
        }
        rows->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        rows->Add(optionEditor_, 1, wxEXPAND);
    }
    active_ = addRow(translate(String("Active")), String(), BaseUnitScope::Resolved);
    // Display only: refresh writes the result of effectiveBase into it.
    active_->Enable(false);
    const wxSize minimum(korr::gui::wx::scaleByDpiValue(this, 200), active_->GetBestSize().y);
    for (lumo::UnitSelector* selector : {ecuName_, ecuVersion_, project_, calibration_, active_})
        selector->SetMinSize(minimum);
    if (optionEditor_)
        optionEditor_->SetMinSize(minimum);
    overrides->Add(rows, 0, wxEXPAND | wxALL, 5);
    // Connected after the initial values are set, because refresh needs the grid and the buttons,
    // which are created further down. The active selector is left out since refresh itself sets
    // it.
    for (lumo::UnitSelector* selector : {ecuName_, ecuVersion_, project_, calibration_})
        selector->unitChanged.connect(this, [this](const UnitRef&) { refresh(); });

    auto* display =
        new wxStaticBoxSizer(wxVERTICAL, this, translate(String("Display Units (Global)")));
    grid_ = new korr::gui::wx::ModelGridAuto(display->GetStaticBox(), wxBORDER_THEME);
    grid_->SetMinSize(wxSize(200, korr::gui::wx::scaleByDpiValue(this, 120)));
    display->Add(grid_, 1, wxEXPAND | wxALL, 5);
    auto* unitButtons = new wxBoxSizer(wxHORIZONTAL);
    new_ = new wxButton(display->GetStaticBox(), wxID_ANY, translate(String("New...")));
    edit_ = new wxButton(display->GetStaticBox(), wxID_ANY, translate(String("Info...")));
    delete_ = new wxButton(display->GetStaticBox(), wxID_ANY, translate(String("Delete")));
    unitButtons->Add(new_, 0, wxRIGHT, 5);
    unitButtons->Add(edit_, 0, wxRIGHT, 5);
    unitButtons->Add(delete_, 0);
    display->Add(unitButtons, 0, wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK);
    auto* cancel = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(ok);
    buttons->AddButton(cancel);
    buttons->Realize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(overrides, 0, wxEXPAND | wxALL, 5);
    sizer->Add(display, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    const auto& ids = korr::helpIdRegistry.UserScalarSelectorDialog;
    korr::AssignHelpId(*ids.baseUnitsEcuName, ecuName_);
    korr::AssignHelpId(*ids.baseUnitsEcuVersion, ecuVersion_);
    korr::AssignHelpId(*ids.baseUnitsProject, project_);
    korr::AssignHelpId(*ids.baseUnitsExternalCal, calibration_);
    if (optionEditor_)
        korr::AssignHelpId(*ids.baseUnitsEcuOption, optionEditor_);
    korr::AssignHelpId(*ids.baseUnitsActive, active_);
    korr::AssignHelpId(*ids.unitsGrid, grid_);
    korr::AssignHelpId(*ids.newUnit, new_);
    korr::AssignHelpId(*ids.editUnit, edit_);
    korr::AssignHelpId(*ids.deleteUnit, delete_);
    korr::AssignHelpId(*ids.okButton, ok);
    korr::AssignHelpId(*ids.cancelButton, cancel);

    korr::GuardedPtr<UserScalarSelectorDialog> self(this);
    // The row is read from the grid rather than from the signal's argument, so a cleared selection
    // reaches selectRow through the same path as a chosen row.
    grid_->selectionChanged.connect([self](const korr::ModelSelection&) {
        if (UserScalarSelectorDialog* dialog = self.get())
            dialog->selectRow(dialog->unitsGrid().currentRow());
    });
    // The clicked index is ignored; accept stores selected_, which the selection handler keeps up
    // to date.
    grid_->doubleClicked.connect([self](korr::ModelIndex) {
        if (UserScalarSelectorDialog* dialog = self.get())
            dialog->accept();
    });
    new_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { newUnit(); });
    edit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editUnit(); });
    delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { deleteUnit(); });

    if (optionEditor_ && optionEditor_->IsEnabled())
        optionEditor_->SetFocus();
    else
        project_->SetFocus();
    // 200 by 500 pixels (DPI-scaled), never less than the rows need.
    SetMinSize(GetBestSize());
    const wxSize wanted = korr::gui::wx::scaleByDpi(this, 200, 500);
    SetSize(wxSize(std::max(wanted.x, GetMinSize().x), std::max(wanted.y, GetMinSize().y)));
    Centre(wxBOTH);
    // The first fill needs every control above to exist. Restoring the geometry afterwards lets a
    // stored size replace the default one.
    refresh();
    if (korr::ISettings* settings = korr::installedUserSettings())
        korr::gui::wx::restoreGeometry(*this, *settings, String(kUnitsDialogGeometryKey));

    // A new value of the units option in the calibration may change the
    // base unit in force.
    if (vellora::ICalibration* calibration = option ? scalar.calibration() : nullptr)
        calibrationChanged_ =
            calibration->changed.connect([self](const std::vector<vellora::ChangeDetail>& changes) {
                if (UserScalarSelectorDialog* dialog = self.get())
                    dialog->onCalibrationChanged(changes);
            });
}

UserScalarSelectorDialog::~UserScalarSelectorDialog()
{
    // Cut first so that a calibration change during teardown does not start a refresh.
    calibrationChanged_.disconnect();
    if (korr::ISettings* settings = korr::installedUserSettings())
        korr::gui::wx::saveGeometry(*this, *settings, String(kUnitsDialogGeometryKey));
    // As in the selector, the grid is a child window that outlives the member holding its rows.
    grid_->detachModel();
}

void UserScalarSelectorDialog::onCalibrationChanged(
    const std::vector<vellora::ChangeDetail>& changes)
{
    vellora::MetaObject* option = scalar_.dynamicUnitsOptionObject();
    if (!option)
        return;
    // Only changes that overlap the option's own data trigger a refresh; other edits of the
    // calibration leave the grid and its selection alone.
    vellora::DataRangeList ranges;
    ranges.addObject(*option);
    if (ranges.touches(changes))
        refresh();
}

// The unit may not survive the call: refresh replaces it with the active base when their
// quantities differ.
void UserScalarSelectorDialog::setSelected(const UnitRef& unit)
{
    selected_ = unit;
    refresh();
}

// Reads the selectors, not the preferences, so an override counts before OK is pressed. With km/h
// at the ECU name and mph at the project, the loop meets the project first and returns mph. When
// all four are empty the definition's base unit applies, and without a definition the result is
// empty.
UnitRef UserScalarSelectorDialog::effectiveBase() const
{
    for (const lumo::UnitSelector* selector : {calibration_, project_, ecuVersion_, ecuName_})
        if (!selector->unit().isEmpty())
            return selector->unit();
    const vellora::Vdf* definition = scalar_.vdf();
    return definition ? preferences_.definitionBaseUnit(*definition, scalar_.vdfIndex())
                      : UnitRef();
}

void UserScalarSelectorDialog::refresh()
{
    const UnitRef active = effectiveBase();
    active_->setUnit(active);
    grid_->detachModel();
    fillDisplayUnits(preferences_, &scalar_, active, displayUnits_);
    displayUnits_.emitReset();
    grid_->setModel(&displayUnits_);
    // Changing an override can switch the quantity. If a speed unit was selected and the base is
    // now a pressure, the selection becomes that base unit. An empty selection is replaced in the
    // same way once the base has a quantity.
    if (selected_.quantity != active.quantity)
        selected_ = active;
    int row = -1;
    if (preferences_.unitsModel().quantity(selected_.quantity))
        row = displayUnits_.indexOfUnit(selected_.unit);
    grid_->selectRow(row);
    // Called directly as well, so that the buttons match the row even if the grid reports no
    // change of selection.
    selectRow(row);
    // The unit dialog locks the quantity to that of the base, so there must be one.
    new_->Enable(!active.quantity.empty());
}

void UserScalarSelectorDialog::selectRow(int row)
{
    const UnitDefinition* unit = displayUnits_.unitAt(row);
    // Without a unit in the row the buttons go off, but selected_ keeps its value.
    if (!unit) {
        delete_->Enable(false);
        edit_->Enable(false);
        edit_->SetLabel(translate(String("Info...")));
        return;
    }
    selected_ = unit->id;
    delete_->Enable(unit->user);
    // "Default" has no quantity and so cannot be opened. Predefined units can, under the label
    // "Info...".
    edit_->Enable(!selected_.quantity.empty() &&
                  preferences_.unitsModel().findUnitExact(selected_) != nullptr);
    edit_->SetLabel(translate(String(unit->user ? "Edit..." : "Info...")));
}

int UserScalarSelectorDialog::runUnitDialog(lumo::CreateUnitDialog& dialog)
{
    return unitRunner_ ? unitRunner_(dialog) : dialog.ShowModal();
}

// The new unit goes into the preferences at once, not on OK of this dialog. Exceptions from
// building or adding it end in a message box.
void UserScalarSelectorDialog::newUnit()
{
    try {
        lumo::CreateUnitDialog dialog(this, preferences_.unitsModel());
        // The preset comes before the lock, so the quantity that gets fixed is the one of the
        // effective base.
        dialog.model().presetSourceUnit(effectiveBase());
        dialog.model().lockQuantity();
        if (runUnitDialog(dialog) != wxID_OK)
            return;
        korr::units::UserUnitDefinition unit;
        dialog.model().buildUnit(unit);
        preferences_.addUserUnit(unit);
        rebuildGrid();
    } catch (const korr::Exception& error) {
        korr::gui::wx::showError(error.message(), wxOK, this);
    }
}

// Opens the selected unit, or the scalar's effective base when nothing is selected. Predefined
// units can be looked at, but their result is dropped.
void UserScalarSelectorDialog::editUnit()
{
    try {
        UnitRef unit = selected_;
        if (unit.isEmpty()) {
            unit = effectiveScalarBase(scalar_);
            // A unit recorded without a quantity borrows the one of the list, so that the lookup
            // below has a full reference.
            if (unit.quantity.empty())
                unit.quantity = displayUnits_.id;
        }
        const UnitDefinition* found = preferences_.findUnit(unit);
        if (!found)
            return;
        // Copied because the pointer refers to a unit held by the preferences, while the record is
        // still needed after the dialog has run.
        const UnitDefinition record = *found;
        lumo::CreateUnitDialog dialog(this, preferences_.unitsModel(),
                                      translate(String("Edit Unit")));
        if (!dialog.model().loadUnit(record, !record.user)) {
            korr::gui::wx::showError(
                translate(String(record.id.quantity.empty()
                                     ? "This unit can't be edited.\n\nThe unit does not belong "
                                       "to a unit quantity group."
                                     : "This unit can't be edited.")),
                wxOK, this);
            return;
        }
        if (runUnitDialog(dialog) != wxID_OK || !record.user)
            return;
        korr::units::UserUnitDefinition edited;
        dialog.model().buildUnit(edited);
        preferences_.replaceUserUnit(edited);
        // Takes the id from the edited unit, so the rebuilt grid looks for the unit under the id
        // it has now.
        selected_ = edited.id;
        rebuildGrid();
    } catch (const korr::Exception& error) {
        korr::gui::wx::showError(error.message(), wxOK, this);
    }
}

void UserScalarSelectorDialog::deleteUnit()
{
    const UnitDefinition* unit = preferences_.findUnit(selected_);
    if (!unit || !unit->user)
        return;
    // Units defined in terms of this one would lose their source, so deletion is refused and the
    // message lists them by name and symbol.
    const std::vector<const UnitDefinition*> derived = preferences_.unitsDerivedFrom(selected_);
    if (!derived.empty()) {
        String text = translate(String("Unit Can't be Deleted\n\nThe unit is referenced by:"));
        for (const UnitDefinition* other : derived)
            text += String("\n") + unitText(other->longName, other->displayUnit);
        korr::gui::wx::showError(text, wxOK, this);
        return;
    }
    // A copy, because selected_ is cleared before the removal and the reference is still needed
    // for the question and the removal itself.
    const UnitRef doomed = selected_;
    const int answer = korr::gui::wx::AppMessageBox(
        translate(String("Delete user unit [%1]?")).arg(doomed.scriptId()),
        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxID_YES)
        return;
    // Cleared so that the refresh in rebuildGrid does not look for the removed unit and falls back
    // to the active base if that has a quantity.
    selected_ = UnitRef();
    preferences_.removeUserUnit(doomed);
    rebuildGrid();
}

void UserScalarSelectorDialog::rebuildGrid()
{
    // The grid lets go of the rows before they are cleared; refresh then fills and attaches them
    // again.
    grid_->detachModel();
    displayUnits_.units.clear();
    refresh();
}

// Reached by double click in the grid too. Without a definition there is nothing to attach
// overrides to, and only the selection is stored.
void UserScalarSelectorDialog::accept()
{
    const vellora::Vdf* definition = scalar_.vdf();
    if (definition) {
        const int index = scalar_.vdfIndex();
        preferences_.setBaseUnitOverride(*definition, index, ecuName_->unit(),
                                         BaseUnitScope::EcuName);
        preferences_.setBaseUnitOverride(*definition, index, ecuVersion_->unit(),
                                         BaseUnitScope::EcuVersion);
        preferences_.setBaseUnitOverride(*definition, index, calibration_->unit(),
                                         BaseUnitScope::Calibration);
        preferences_.setBaseUnitOverride(*definition, index, project_->unit(),
                                         BaseUnitScope::Project);
    }
    // Stored under the scalar's name, so it is not tied to one definition as the overrides are.
    preferences_.setSelection(scalar_.name(), selected_);
    // Last, because configure reads the stored base again as soon as the modal loop returns.
    endModal(wxID_OK);
}

} // namespace txcore
