/*
 * Implements a unit field with a browse button, the dialog that button opens to pick a unit from
 * lists, and a dialog to define a new unit. Each window keeps its state in a model object:
 * handlers pass the input to the model, then the controls are filled again from it. In the field
 * and the definition dialog, showing_ is set while code writes to the text controls, so that such
 * writes are not taken for typing. Both dialogs restore their geometry as the last step of
 * construction and save it in the destructor.
 */
#include "app/analysis_views/windows/UnitSelector.h"

#include "app/help/HelpIdRegistry.h"
#include "core/runtime/settings/Settings.h"
#include "core/units/UnitSystem.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace lumo {

namespace {

using korr::String;
using korr::units::UnitRef;

const String kUnitSelectorGeometry("UnitSelectorDialog/geometry");
const String kCreateUnitGeometry("CreateUnitDialog");

// A bold caption over a divider line.
void unitHeading(wxWindow* parent, wxSizer* sizer, const wxString& caption)
{
    // The caption keeps its own width and the line, with proportion 1, takes the rest of the row.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(parent, wxID_ANY, caption);
    label->SetFont(label->GetFont().Bold());
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticLine(parent), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, parent->FromDIP(6));
    sizer->Add(row, 0, wxEXPAND | wxTOP, parent->FromDIP(6));
}

} // namespace

// ---- UnitSelector ----

UnitSelector::UnitSelector(wxWindow* parent, const korr::units::UnitsModel* units)
    : wxPanel(parent, wxID_ANY)
{
    // Without given units the model is built by its constructor that takes the unit alone. The
    // unit starts as an empty reference in both cases.
    model_ = units ? std::make_unique<UnitSelectorModel>(UnitRef(), *units)
                   : std::make_unique<UnitSelectorModel>(UnitRef());
    // Without wxTE_PROCESS_ENTER the control sends no wxEVT_TEXT_ENTER, and Enter would not commit
    // the text.
    edit_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxTE_PROCESS_ENTER);
    // The button is a square as high as the field: a best height of 24 gives 24 by 24.
    const int side = edit_->GetBestSize().GetHeight();
    browse_ =
        new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxSize(side, side), wxBU_EXACTFIT);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(edit_, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(browse_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(2));
    SetSizer(sizer);
    // The field is updated before the signal goes out, so a listener that looks at the selector
    // already sees the new unit.
    model_->unitChanged.connect(this, [this](const UnitRef& unit) {
        showModel();
        unitChanged.emit(unit);
    });
    edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!showing_)
            offerFor(String(edit_->GetValue()));
    });
    edit_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { chooseOffered(event.GetInt()); });
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { commit(String(edit_->GetValue())); });
    // Focus events have to be skipped so that the native control can finish its own handling. A
    // text equal to the model's is not committed, so merely passing through the field changes
    // nothing.
    edit_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (String(edit_->GetValue()) != model_->editText())
            commit(String(edit_->GetValue()));
    });
    browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { browse(); });
    // Comes last, since it writes to the field and the button, which must both exist by then.
    showModel();
}

UnitSelector::~UnitSelector() = default;

void UnitSelector::setUnit(const UnitRef& unit)
{
    model_->setUnit(unit);
    showModel();
}

void UnitSelector::setQuantityFilter(const String& quantityId)
{
    model_->setQuantityFilter(quantityId);
    showModel();
}

void UnitSelector::showModel()
{
    // The flag is cleared again before offerFor(), which sets and clears the same flag itself;
    // called in between, it would end the guard early.
    showing_ = true;
    edit_->ChangeValue(wxString(model_->editText()));
    showing_ = false;
    setToolTipAll(model_->toolTip());
    offerFor(String());
}

void UnitSelector::offerFor(const String& typed)
{
    // offered_ holds the model row behind each list entry, in the same order as the texts added
    // below. chooseOffered() relies on that: if rows 4 and 9 match, entry 1 leads to row 9.
    offered_ = model_->matchingRows(typed);
    const UnitsAutoCompleteModel& rows = model_->completionItems();
    wxArrayString texts;
    for (int row : offered_) {
        const UnitsAutoCompleteModelItem& item = rows.at(row);
        texts.Add(item.isEmptyRow() ? wxString()
                                    : wxString(unitToolTipText(*item.quantity, *item.unit)));
    }
    // Replacing the list keeps what is typed and where the caret stands.
    const wxString text = edit_->GetValue();
    const long caret = edit_->GetInsertionPoint();
    showing_ = true;
    edit_->Set(texts);
    edit_->ChangeValue(text);
    edit_->SetInsertionPoint(caret);
    showing_ = false;
}

void UnitSelector::chooseOffered(int position)
{
    // Covers the -1 that wxWidgets uses for no selection as well as a position past the present
    // list.
    if (position < 0 || position >= static_cast<int>(offered_.size()))
        return;
    model_->chooseRow(offered_[static_cast<std::size_t>(position)]);
    showModel();
}

void UnitSelector::commit(const String& text)
{
    // Shown again whatever the model made of the text, so the field ends up with the model's
    // wording and not with what was typed.
    model_->commitText(text.trimmed());
    showModel();
}

void UnitSelector::browse()
{
    auto* dialog = new UnitSelectorDialog(this, model_->units(), model_->quantityFilter(),
                                          model_->dialogUnit(), model_->dialogTitle());
    // Guarded: a runner or modal loop that destroys the dialog leaves
    // nothing for this call to destroy again.
    wxWeakRef<wxDialog> alive(dialog);
    // runner_, when set, takes the place of ShowModal() and supplies the answer, so the dialog can
    // run without a modal loop. The choice is read before Destroy(), as it lives in the dialog's
    // model; any answer but OK leaves the unit alone.
    const int answer = runner_ ? runner_(*dialog) : dialog->ShowModal();
    if (alive && answer == wxID_OK)
        model_->setUnit(dialog->model().chosen());
    if (alive)
        dialog->Destroy();
    showModel();
}

void UnitSelector::setToolTipAll(const String& text)
{
    // Set on all three windows, because the field and the button lie over the panel and show their
    // own tooltips, not the panel's.
    SetToolTip(wxString(text));
    edit_->SetToolTip(wxString(text));
    browse_->SetToolTip(wxString(text));
}

// ---- UnitSelectorDialog ----

UnitSelectorDialog::UnitSelectorDialog(wxWindow* parent, const korr::units::UnitsModel& units,
                                       const String& quantityFilter, const UnitRef& unit,
                                       const String& title)
    : wxDialog(parent, wxID_ANY, title.empty() ? wxString("Select Unit") : wxString(title),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      unitsModel_(units), model_(units, quantityFilter)
{
    SetName("UnitSelectorDialog");
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    // Without a quantity list quantities_ stays null, which showSelection() tests for. Otherwise
    // the entries follow the order of the units model, so a list position is also the quantity
    // row.
    if (model_.hasQuantityList()) {
        quantities_ = new wxListBox(this, wxID_ANY);
        for (int row = 0; row < units.rowCount(); ++row)
            quantities_->Append(wxString(units.at(row).shownName()));
        lists->Add(quantities_, 1, wxEXPAND | wxRIGHT, FromDIP(4));
        quantities_->Bind(wxEVT_LISTBOX,
                          [this](wxCommandEvent& event) { pickQuantity(event.GetSelection()); });
    }
    units_ = new wxListBox(this, wxID_ANY);
    lists->Add(units_, 1, wxEXPAND);
    units_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { pickUnit(event.GetSelection()); });
    units_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
        // Picked before the dialog ends, since browse() reads the choice from the model
        // afterwards.
        pickUnit(event.GetSelection());
        EndModal(wxID_OK);
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(lists, 1, wxEXPAND | wxALL, FromDIP(8));
    // The information button at the left, OK and Cancel at the right.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The information picture of the theme, at the window's scale.
    info_ = new wxBitmapButton(this, wxID_ANY, korr::gui::wx::loadIconBundle("info.png"));
    info_->SetToolTip(korr::translate("Unit Info"));
    info_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showUnitsOverview(); });
    buttons->Add(info_, 0, wxALIGN_CENTRE_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTRE_VERTICAL);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizer(sizer);
    SetSize(korr::gui::wx::scaleByDpi(this, model_.initialWidth(), model_.initialHeight()));
    // The order matters: fillUnits() lists the units of the model's current quantity, so the unit
    // is set first, and a row can be selected only once the list is filled.
    model_.setUnit(unit);
    fillUnits();
    showSelection();
    // Restored after the default size, which it is meant to override. Without installed user
    // settings the default size stays.
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::restoreGeometry(*this, *user, kUnitSelectorGeometry);
}

korr::gui::wx::HtmlPrintFrame* UnitSelectorDialog::showUnitsOverview()
{
    const String application = korr::gui::wx::appName();
    const UnitsOverviewPages pages = unitsOverviewPages(unitsModel_, application);
    // Not a child of the dialog, which is gone when its run ends.
    auto* frame = new korr::gui::wx::HtmlPrintFrame(wxGetTopLevelParent(GetParent()),
                                                    unitsOverviewTitle(application));
    frame->setPage(pages.coloured, pages.plain);
    frame->Show();
    // The window belongs to wxWidgets; the caller must not delete the returned pointer.
    return frame;
}

UnitSelectorDialog::~UnitSelectorDialog()
{
    // The wxDialog destructor runs after this body, so the window still has its position and size
    // to save.
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::saveGeometry(*this, *user, kUnitSelectorGeometry);
}

void UnitSelectorDialog::fillUnits()
{
    // With no current quantity the list stays empty. Otherwise entry n is unit row n, which is
    // what pickUnit() passes on to the model.
    units_->Clear();
    if (const korr::units::UnitQuantity* quantity = model_.currentQuantity())
        for (int row = 0; row < quantity->rowCount(); ++row)
            units_->Append(wxString(quantity->text(quantity->index(row, 0), korr::DisplayRole)));
}

void UnitSelectorDialog::showSelection()
{
    if (quantities_) {
        // A selected row wins; the highlighted one is the fallback while nothing is selected:
        // selected -1 and highlighted 3 mark entry 3. A row that is negative or past the end
        // leaves the list untouched.
        const int row = model_.selectedQuantityRow() >= 0 ? model_.selectedQuantityRow()
                                                          : model_.highlightedQuantityRow();
        // SetSelection() sends no event, so this does not lead back into pickQuantity().
        if (row >= 0 && row < static_cast<int>(quantities_->GetCount()))
            quantities_->SetSelection(row);
    }
    const int unit =
        model_.selectedUnitRow() >= 0 ? model_.selectedUnitRow() : model_.highlightedUnitRow();
    if (unit >= 0 && unit < static_cast<int>(units_->GetCount()))
        units_->SetSelection(unit);
}

void UnitSelectorDialog::pickQuantity(int row)
{
    // Another quantity brings other units, so the unit list is refilled before a row is marked.
    // pickUnit() keeps the quantity's list and needs only the marking.
    model_.pickQuantity(row);
    fillUnits();
    showSelection();
}

void UnitSelectorDialog::pickUnit(int row)
{
    model_.pickUnit(row);
    showSelection();
}

// ---- CreateUnitDialog ----

CreateUnitDialog::CreateUnitDialog(wxWindow* parent, const korr::units::UnitsModel& units,
                                   const String& title)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      units_(units), model_(units, title)
{
    SetName("CreateUnitDialog");
    SetTitle(wxString(model_.title()));
    const int gap = FromDIP(4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Two columns of which only the second grows: the captions keep their width and the fields
    // take what a wider dialog adds.
    auto grid = [&] {
        auto* g = new wxFlexGridSizer(2, gap, gap * 2);
        g->AddGrowableCol(1);
        return g;
    };
    auto label = [&](wxFlexGridSizer* g, const char* text, wxWindow* field) {
        g->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
        g->Add(field, 1, wxEXPAND);
    };

    unitHeading(this, sizer, "Quantity");
    quantity_ = new wxChoice(this, wxID_ANY);
    for (int row = 0; row < units.rowCount(); ++row)
        quantity_->Append(wxString(units.at(row).shownName()));
    sizer->Add(quantity_, 0, wxEXPAND | wxTOP, gap);

    unitHeading(this, sizer, "Unit");
    auto* unit = grid();
    longName_ = new wxTextCtrl(this, wxID_ANY);
    displayUnit_ = new wxTextCtrl(this, wxID_ANY);
    idName_ = new wxTextCtrl(this, wxID_ANY);
    aliases_ = new wxTextCtrl(this, wxID_ANY);
    aliases_->SetHint("Semicolon separated list");
    label(unit, "Long Name", longName_);
    label(unit, "Display Unit", displayUnit_);
    label(unit, "ID Name", idName_);
    label(unit, "Aliases", aliases_);
    sizer->Add(unit, 1, wxEXPAND | wxTOP, gap);

    unitHeading(this, sizer, "Scaling");
    auto* scaling = new wxBoxSizer(wxHORIZONTAL);
    source_ = new wxChoice(this, wxID_ANY);
    // The row reads as source unit x multiplier + offset. The starting values 1 and 0 would leave
    // a number unchanged (5 x 1 + 0 = 5); showModel() at the end of the constructor puts the
    // model's values in their place.
    multiplier_ = new wxSpinCtrlDouble(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, -1e12, 1e12, 1.0, 0.1);
    multiplier_->SetDigits(6);
    multiplier_->SetMinSize(wxSize(korr::gui::wx::scaleByDpiValue(this, 110), -1));
    offset_ = new wxSpinCtrlDouble(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, -1e12, 1e12, 0.0, 0.1);
    offset_->SetDigits(6);
    offset_->SetMinSize(wxSize(korr::gui::wx::scaleByDpiValue(this, 110), -1));
    scaling->Add(new wxStaticText(this, wxID_ANY, "Source Unit"), 0, wxALIGN_CENTER_VERTICAL);
    scaling->Add(source_, 1, wxEXPAND | wxLEFT, gap);
    scaling->Add(new wxStaticText(this, wxID_ANY, "x"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    scaling->Add(multiplier_, 1, wxEXPAND | wxLEFT, gap);
    scaling->Add(new wxStaticText(this, wxID_ANY, "+"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    scaling->Add(offset_, 1, wxEXPAND | wxLEFT, gap);
    sizer->Add(scaling, 0, wxEXPAND | wxTOP, gap);

    info_ = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(info_, 0, wxEXPAND | wxTOP, gap * 2);

    unitHeading(this, sizer, "Description");
    description_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                  FromDIP(wxSize(-1, 60)), wxTE_MULTILINE);
    sizer->Add(description_, 1, wxEXPAND | wxTOP, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    ok_ = new wxButton(this, wxID_OK, "&Ok");
    // An empty cancelLabel() means the standard caption; the button keeps wxID_CANCEL with either,
    // so it still cancels the dialog.
    cancel_ = new wxButton(this, wxID_CANCEL,
                           model_.cancelLabel().empty() ? wxString("&Cancel")
                                                        : wxString(model_.cancelLabel()));
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxTOP, gap * 2);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(outer);

    const auto& ids = korr::helpIdRegistry.CreateUnitDialog;
    // Runs parallel to helpWindows(): handle i belongs to window i. A control added to one list
    // has to go into the other at the same place, or the ids shift to wrong controls; with more
    // windows than handles, the loop would read past this array.
    const korr::HelpIdHandle* handles[] = {&ids.quantitySelect, &ids.longName, &ids.displayUnit,
                                           &ids.idName,         &ids.aliases,  &ids.sourceUnit,
                                           &ids.multiplier,     &ids.offset,   &ids.infoLabel,
                                           &ids.description,    &ids.okButton, &ids.cancelButton};
    const std::vector<wxWindow*> windows = helpWindows();
    for (std::size_t i = 0; i < windows.size(); ++i)
        korr::AssignHelpId(**handles[i], windows[i]);

    quantity_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        model_.selectQuantity(event.GetSelection());
        showModel();
    });
    source_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        model_.selectSourceUnit(event.GetSelection());
        showModel();
    });
    // Gives the text fields a common handler; setter is a pointer to the model's member function
    // for that field. Field and setter are captured by value, because the handler runs long after
    // this constructor has returned.
    const auto onText = [this](wxTextCtrl* edit, auto setter) {
        edit->Bind(wxEVT_TEXT, [this, edit, setter](wxCommandEvent&) {
            if (showing_)
                return;
            (model_.*setter)(String(edit->GetValue()));
            showModel();
        });
    };
    onText(longName_, &CreateUnitModel::setLongName);
    onText(displayUnit_, &CreateUnitModel::setDisplayUnit);
    onText(idName_, &CreateUnitModel::editIdName);
    onText(aliases_, &CreateUnitModel::setAliases);
    onText(description_, &CreateUnitModel::setDescription);
    multiplier_->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent& event) {
        model_.setMultiplier(event.GetValue());
        showModel();
    });
    offset_->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent& event) {
        model_.setOffset(event.GetValue());
        showModel();
    });
    // The event is not skipped, so the default OK handling cannot close the dialog when accept()
    // finds the input invalid.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });
    showModel();
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::restoreGeometry(*this, *user, kCreateUnitGeometry);
}

CreateUnitDialog::~CreateUnitDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        korr::gui::wx::saveGeometry(*this, *user, kCreateUnitGeometry);
}

std::vector<wxWindow*> CreateUnitDialog::helpWindows() const
{
    return {quantity_,   longName_, displayUnit_, idName_,      aliases_, source_,
            multiplier_, offset_,   info_,        description_, ok_,      cancel_};
}

const korr::units::UnitDefinition& CreateUnitDialog::selectedSourceUnit() const
{
    // Stands for "no unit", so that a reference can be returned even without a quantity or with a
    // row out of range. It is static, so the reference outlives the call.
    static const korr::units::UnitDefinition empty;
    const korr::units::UnitQuantity* quantity = model_.selectedQuantity();
    const int row = model_.sourceUnitRow();
    if (quantity && row >= 0 && row < quantity->rowCount())
        if (const korr::units::UnitDefinition* unit = quantity->unitAt(row))
            return *unit;
    return empty;
}

void CreateUnitDialog::showModel()
{
    // Runs after each change to the model and writes the whole window, so a control whose value
    // the model adjusted as a result of another input follows at once.
    showing_ = true;
    if (quantity_->GetSelection() != model_.quantityRow())
        quantity_->SetSelection(model_.quantityRow());
    const korr::units::UnitQuantity* quantity = model_.selectedQuantity();
    const int sourceRows = quantity ? quantity->rowCount() : 0;
    if (static_cast<int>(source_->GetCount()) != sourceRows ||
        (quantity && sourceRows > 0 &&
         source_->GetString(0) !=
             wxString(quantity->text(quantity->index(0, 0), korr::DisplayRole)))) {
        source_->Clear();
        for (int row = 0; row < sourceRows; ++row)
            source_->Append(wxString(quantity->text(quantity->index(row, 0), korr::DisplayRole)));
    }
    // Has to come after the refill above, because Clear() drops the selection. wxChoice takes -1
    // as nothing selected.
    source_->SetSelection(model_.sourceUnitRow());
    // Writes only when the texts differ. The field being typed in normally matches the model
    // already, and setting it again would move the caret at each key.
    const auto sync = [](wxTextCtrl* edit, const String& text) {
        if (String(edit->GetValue()) != text)
            edit->ChangeValue(wxString(text));
    };
    sync(longName_, model_.longName());
    sync(displayUnit_, model_.displayUnit());
    sync(idName_, model_.idName());
    sync(aliases_, model_.aliases());
    sync(description_, model_.description());
    // The numbers are also written only on a difference, which leaves a spin control alone while
    // its value agrees with the model.
    if (multiplier_->GetValue() != model_.multiplier())
        multiplier_->SetValue(model_.multiplier());
    if (offset_->GetValue() != model_.offset())
        offset_->SetValue(model_.offset());
    info_->SetLabel(wxString(model_.infoText()));
    quantity_->Enable(model_.quantityEnabled());
    source_->Enable(model_.sourceUnitEnabled());
    ok_->Show(model_.okButtonShown());
    showing_ = false;
}

bool CreateUnitDialog::accept()
{
    // An empty message means the input is valid. Any other message takes the place of the info
    // text and stays until the next showModel() writes infoText() there again.
    message_ = model_.validate();
    if (!message_.empty()) {
        info_->SetLabel(wxString(message_));
        return false;
    }
    // EndModal() is allowed only in a modal run. Without one, the return code alone records the OK
    // and the window stays open.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
    return true;
}

} // namespace lumo
