#pragma once
// The unit widgets of the analysis dialogs, over the wx-free models of the
// math library:
//
// lumo::UnitSelector: an editable combo box offering the completion rows of
// its lumo::UnitSelectorModel for the typed text (a case-blind prefix of the
// unit id, the quantity id or the long name; the empty row first), a "..."
// button that opens the selection dialog, and unitChanged when the unit
// changes (the same unit twice emits nothing). A committed text that names
// no unit shows the current unit again; an empty one clears it. The tooltip
// is set on the control and both of its children.
//
// lumo::UnitSelectorDialog: the quantity list (without a quantity filter)
// and the unit list of lumo::UnitSelectorDialogModel; OK returns the chosen
// unit. Its geometry is kept under "UnitSelectorDialog/geometry".
//
// lumo::CreateUnitDialog: a new unit of a quantity as a scaling of a source
// unit, through lumo::CreateUnitModel; OK ends the dialog only when the
// model validates, the message of the first failing check is shown
// otherwise. Its geometry is kept under "CreateUnitDialog".
//
// Main thread only.
#include "analysis/math/CreateUnitModel.h"
#include "analysis/math/UnitSelectorModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/dialog.h>
#include <wx/panel.h>

class wxButton;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

namespace korr::gui::wx {
class HtmlPrintFrame;
}

namespace lumo {

class UnitSelector : public wxPanel, public korr::GuardedObject
{
public:
    explicit UnitSelector(wxWindow* parent, const korr::units::UnitsModel* units = nullptr);
    ~UnitSelector() override;

    UnitSelectorModel& model() { return *model_; }
    const korr::units::UnitRef& unit() const { return model_->unit(); }
    void setUnit(const korr::units::UnitRef& unit);
    void setQuantityFilter(const korr::String& quantityId);

    wxComboBox& edit() const { return *edit_; }
    wxButton& browseButton() const { return *browse_; }
    // The rows the list offers now (rows of the model's completion list).
    const std::vector<int>& offeredRows() const { return offered_; }

    // Offers the rows that match the text.
    void offerFor(const korr::String& typed);
    // An entry of the offered list chosen.
    void chooseOffered(int position);
    void commit(const korr::String& text);
    // The selection dialog (modal; the runner is for tests and answers in
    // place of ShowModal).
    void browse();
    using DialogRunner = std::function<int(class UnitSelectorDialog&)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    void setToolTipAll(const korr::String& text);

    korr::Signal<const korr::units::UnitRef&> unitChanged;

private:
    void showModel();

    std::unique_ptr<UnitSelectorModel> model_;
    wxComboBox* edit_ = nullptr;
    wxButton* browse_ = nullptr;
    std::vector<int> offered_;
    DialogRunner runner_;
    bool showing_ = false;
};

class UnitSelectorDialog : public wxDialog
{
public:
    UnitSelectorDialog(wxWindow* parent, const korr::units::UnitsModel& units,
                       const korr::String& quantityFilter, const korr::units::UnitRef& unit,
                       const korr::String& title = korr::String());
    ~UnitSelectorDialog() override;

    UnitSelectorDialogModel& model() { return model_; }
    wxListBox* quantityList() const { return quantities_; }
    wxListBox& unitList() const { return *units_; }
    void pickQuantity(int row);
    void pickUnit(int row);
    wxButton& infoButton() const { return *info_; }
    // The information button's overview of every unit, in a window of its
    // own (it outlives the dialog) titled "Unit Info - <application>":
    // shown in the system colours, printed and saved without colours.
    korr::gui::wx::HtmlPrintFrame* showUnitsOverview();

private:
    void fillUnits();
    void showSelection();

    const korr::units::UnitsModel& unitsModel_;
    UnitSelectorDialogModel model_;
    wxListBox* quantities_ = nullptr;
    wxListBox* units_ = nullptr;
    wxButton* info_ = nullptr;
};

class CreateUnitDialog : public wxDialog
{
public:
    CreateUnitDialog(wxWindow* parent, const korr::units::UnitsModel& units,
                     const korr::String& title = korr::String());
    ~CreateUnitDialog() override;

    CreateUnitModel& model() { return model_; }
    // The selected source unit, or one shared empty unit for every choice
    // that names none (no quantity, no row, a row past the quantity's
    // units).
    const korr::units::UnitDefinition& selectedSourceUnit() const;

    wxChoice& quantityChoice() const { return *quantity_; }
    wxTextCtrl& longNameEdit() const { return *longName_; }
    wxTextCtrl& displayUnitEdit() const { return *displayUnit_; }
    wxTextCtrl& idNameEdit() const { return *idName_; }
    wxTextCtrl& aliasesEdit() const { return *aliases_; }
    wxChoice& sourceUnitChoice() const { return *source_; }
    wxSpinCtrlDouble& multiplierEdit() const { return *multiplier_; }
    wxSpinCtrlDouble& offsetEdit() const { return *offset_; }
    wxStaticText& infoLabel() const { return *info_; }
    wxTextCtrl& descriptionEdit() const { return *description_; }
    wxButton& okButton() const { return *ok_; }
    // The windows with help ids, in the order of their ids.
    std::vector<wxWindow*> helpWindows() const;

    // Validates; true (and the dialog ends with OK when modal) when valid.
    bool accept();
    const korr::String& message() const { return message_; }

private:
    void showModel();

    const korr::units::UnitsModel& units_;
    CreateUnitModel model_;
    wxChoice* quantity_ = nullptr;
    wxTextCtrl* longName_ = nullptr;
    wxTextCtrl* displayUnit_ = nullptr;
    wxTextCtrl* idName_ = nullptr;
    wxTextCtrl* aliases_ = nullptr;
    wxChoice* source_ = nullptr;
    wxSpinCtrlDouble* multiplier_ = nullptr;
    wxSpinCtrlDouble* offset_ = nullptr;
    wxStaticText* info_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    korr::String message_;
    bool showing_ = false;
};

} // namespace lumo
