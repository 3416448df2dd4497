/*
 * Builds the two-row dialog and keeps its radio buttons, fields and OK button in step. An edit in
 * either field first selects that row's radio button and then goes through updateOkButton, which
 * looks at the selected row alone. The signals are connected last, after the controls have their
 * first contents and the OK button has been found. The command list comes from a free function
 * that needs no dialog.
 */
#include "app/workspace/AddButtonDialog.h"

#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

// Wizard ids "b" and "a" with the action "open" give the rows "wizard/a", "wizard/b", "open".
// Duplicates are kept. The box is a child of parent, which deletes it.
gw::ComboBox* createCommandComboBox(wxWindow* parent, const String& text, long style,
                                    const std::vector<std::string>& wizardIds,
                                    const std::vector<std::string>& actionIds)
{
    auto* combo = new gw::ComboBox(parent, style);
    std::vector<std::string> wizards;
    wizards.reserve(wizardIds.size());
    for (const std::string& id : wizardIds)
        wizards.push_back("wizard/" + id);
    // Byte order of UTF-8 is the order of the character codes.
    std::sort(wizards.begin(), wizards.end());
    std::vector<String> items;
    for (const std::string& w : wizards)
        items.push_back(String::fromUtf8(w));
    for (const std::string& id : actionIds)
        items.push_back(String::fromUtf8(id));
    combo->append(items);
    combo->setText(text);
    return combo;
}

AddButtonDialog::AddButtonDialog(wxWindow* parent, const std::vector<std::string>& wizardIds,
                                 const std::vector<std::string>& actionIds)
    : gw::Dialog(parent, String(korr::translate("Add Button")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // wxRB_GROUP starts a new group and the Action button, made without it, joins, so selecting
    // one clears the other. The edit handlers rely on this.
    labelRadio_ = new gw::RadioButton(this, String(korr::translate("Label")), wxRB_GROUP);
    labelEdit_ = new gw::TextEdit(this, String());
    commandRadio_ = new gw::RadioButton(this, String(korr::translate("Action")));
    commandCombo_ = createCommandComboBox(this, String(), 0, wizardIds, actionIds);
    // Gaps and the least width follow the program's display scale.
    const int gap = gw::scaleByDpiValue(this, 5);
    const int margin = gw::scaleByDpiValue(this, 8);
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    // Extra width goes to the column of fields; the radio buttons keep theirs.
    grid->AddGrowableCol(1, 1);
    grid->Add(labelRadio_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(labelEdit_, 1, wxEXPAND);
    grid->Add(commandRadio_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(commandCombo_, 1, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxEXPAND | wxALL, margin);
    wxSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    SetSizerAndFit(outer);
    // Must follow SetSizerAndFit, which sets the size read here. At 100 % a fitted width of 300 is
    // raised to 360, while 400 stays; the height stays as fitted.
    SetMinSize(wxSize(std::max(GetSize().x, gw::scaleByDpiValue(this, 360)), GetSize().y));
    SetSize(GetMinSize());
    // The button was made by the standard button sizer above, so it can be found by its id only
    // from here on.
    okButton_ = FindWindow(wxID_OK);

    // Connected after the combo box received its first text, so building the dialog cannot switch
    // the choice to Action.
    labelRadio_->clicked.connect(this, [this] { updateOkButton(); });
    commandRadio_->clicked.connect(this, [this] { updateOkButton(); });
    labelEdit_->textChanged.connect(this, [this](const String&) { onLabelEdited(); });
    commandCombo_->textChanged.connect(this, [this](String) { onCommandEdited(); });
    // The combo box announces only a chosen row: a typed command counts too.
    commandCombo_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        onCommandEdited();
        event.Skip();
    });

    // updateOkButton is left out here on purpose of the starting state: with an empty label it
    // would turn OK off.
    labelRadio_->SetValue(true);
    labelEdit_->SetFocus();
    CentreOnParent(wxBOTH);
}

bool AddButtonDialog::labelChosen() const
{
    return labelRadio_->GetValue();
}

bool AddButtonDialog::commandChosen() const
{
    return commandRadio_->GetValue();
}

String AddButtonDialog::label() const
{
    return String(labelEdit_->GetValue());
}

String AddButtonDialog::command() const
{
    return commandCombo_->text();
}

bool AddButtonDialog::okEnabled() const
{
    return okButton_ && okButton_->IsEnabled();
}

// Label with "" turns OK off, and Action with "wizard/a" turns it on. With neither selected it is
// off. A single space counts as text.
void AddButtonDialog::updateOkButton()
{
    bool on = false;
    if (labelChosen())
        on = !label().empty();
    else if (commandChosen())
        on = !command().empty();
    if (okButton_)
        okButton_->Enable(on);
}

// The radio button is set first because updateOkButton reads it to decide which field counts.
void AddButtonDialog::onLabelEdited()
{
    labelRadio_->SetValue(true);
    updateOkButton();
}

void AddButtonDialog::onCommandEdited()
{
    commandRadio_->SetValue(true);
    updateOkButton();
}

} // namespace txcore
