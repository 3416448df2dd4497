/*
 * Builds the form in which a wizard's properties are edited and moves values between it and a
 * UserWizard. The constructor makes the controls and restores the saved window layout; loadFrom
 * fills the form from an existing wizard, while applyTo and createWizard write it out. Nothing
 * reaches a wizard until one of those two is called: the steps are edited in steps_, and the
 * picked icon waits in icon_ and iconName_. The six strip toggles are matched to the wizard's
 * flags by position, so the arrays in the constructor, loadFrom and applyTo must keep one order.
 */
#include "app/wizards/UserWizardConfigDialog.h"

#include "app/docking/ITabDialogHost.h"
#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"
#include "app/workspace/AddButtonDialog.h"
#include "app/workspace/ViewKinds.h"

#include "core/foundation/ui/DialogAnswer.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/help/HelpId.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>
#include <wx/stattext.h>
#include <wx/statline.h>
#include <wx/tglbtn.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

void help(wxWindow* window, const char* id)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

wxStaticText* label(wxWindow* parent, const char* text, const char* id)
{
    auto* l = new wxStaticText(parent, wxID_ANY, String(korr::translate(text)));
    help(l, id);
    return l;
}

wxCheckBox* checkBox(wxWindow* parent, const char* text, const char* id)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, String(korr::translate(text)));
    help(box, id);
    return box;
}

// The steps editor whose Add asks for the new step's name.
class StepsEditor : public gw::GenericModelEditor
{
public:
    explicit StepsEditor(UserWizardConfigDialog& dialog) : dialog_(dialog) {}
    // Replaces the editor's own Add, so a new step enters the list through addStep, with a name
    // and a script id.
    void onAdd() override { dialog_.addStep(); }

private:
    UserWizardConfigDialog& dialog_;
};

} // namespace

// Order matters here: the controls are created and filled, then the handlers are bound, then the
// two update calls bring the dependent controls into line, and last the stored geometry is loaded.
// wxWidgets deletes the child windows with their parents.
UserWizardConfigDialog::UserWizardConfigDialog(wxWindow* parent, const String& caption)
    : Dialog(parent, caption, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    askStepName = [this] {
        return gw::msgbox::AppGetTextFromUser(String(korr::translate("Step Name")),
                                              String(korr::translate("Add Step")),
                                              gw::loadIcon("plus.png"), this);
    };
    splitter_ = new gw::Splitter(this);
    // The properties scroll when the dialog is shorter than they are.
    auto* left = new wxScrolledWindow(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxVSCROLL);
    left->SetScrollRate(0, FromDIP(10));
    auto* right = new wxPanel(splitter_);
    auto* grid = new wxFlexGridSizer(2, FromDIP(5), FromDIP(8));
    grid->AddGrowableCol(1, 1);
    // Fills one row of the two-column grid: label, then control. The sizer places items purely by
    // count, so each row must add exactly two cells; one too few would push the later labels into
    // the control column.
    const auto row = [&](wxWindow* l, wxWindow* control, int proportion = 0) {
        grid->Add(l, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, proportion, wxEXPAND);
    };

    title_ = new gw::TextEdit(left, String(korr::translate("New Wizard")));
    help(title_, "UserWizardConfigDialog/title");
    row(label(left, "Title", "UserWizardConfigDialog/titleLabel"), title_);

    auto* idRow = new wxBoxSizer(wxHORIZONTAL);
    scriptId_ = new gw::TextEdit(left, String());
    help(scriptId_, "UserWizardConfigDialog/scriptID");
    auto_ = checkBox(left, "Auto", "UserWizardConfigDialog/autoUpdateScriptID");
    auto_->SetToolTip(String(korr::translate("Auto Update Script ID")));
    auto_->SetValue(true);
    idRow->Add(scriptId_, 1, wxEXPAND | wxRIGHT, FromDIP(5));
    idRow->Add(auto_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(label(left, "Script ID", "UserWizardConfigDialog/scriptIDLabel"), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(idRow, 0, wxEXPAND);

    pickIcon_ = new gw::Button(left, gw::loadIcon("wizard.png"), String(korr::translate("Pick Icon")));
    help(pickIcon_, "UserWizardConfigDialog/pickIcon");
    pickIcon_->clicked.connect(this, [this] { pickIcon(); });
    grid->Add(label(left, "Icon", "UserWizardConfigDialog/iconLabel"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(pickIcon_, 0);

    showInMenu_ = checkBox(left, "Show in Menu", "UserWizardConfigDialog/showInMenu");
    showSidebar_ = checkBox(left, "Show Steps Sidebar", "UserWizardConfigDialog/showStepsSidebar");
    allowStepSelect_ = checkBox(left, "Allow Step Select", "UserWizardConfigDialog/allowStepSelect");
    allowStepSelect_->SetToolTip(String(korr::translate("Allow Step Selection from the steps sidebar.")));
    showStrip_ = checkBox(left, "Show Button Strip", "UserWizardConfigDialog/showButtonStrip");
    for (wxCheckBox* box : {showInMenu_, showSidebar_, allowStepSelect_, showStrip_}) {
        grid->AddSpacer(0);
        grid->Add(box, 0);
    }

    strip_ = new wxPanel(left);
    help(strip_, "UserWizardConfigDialog/buttonSelectorStrip");
    // The six buttons wrap onto a second row when the pane is narrow.
    auto* stripRow = new wxWrapSizer(wxHORIZONTAL);
    // Position links a caption to its tip, its window id in kStripIds and its flag in loadFrom and
    // applyTo: index 4 is Help in all of them. A button added or moved here has to be changed in
    // each list.
    const char* captions[6] = {"Back", "Next", "Finish", "Cancel", "Help", "Custom"};
    const char* tips[6] = {"Go to previous step", "Go to next step", "Finish wizard",
                           "Cancel wizard",       "Show help",       "Custom Button"};
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        toggles_[i] = new wxToggleButton(strip_, wxID_ANY, String(korr::translate(captions[i])),
                                         wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        toggles_[i]->SetToolTip(String(korr::translate(tips[i])));
        stripRow->Add(toggles_[i], 0, wxRIGHT | wxBOTTOM, FromDIP(2));
    }
    strip_->SetSizer(stripRow);
    grid->AddSpacer(0);
    grid->Add(strip_, 0, wxEXPAND);

    finishText_ = new gw::TextEdit(left, String());
    finishText_->SetHint(String(korr::translate("Leave blank to use default text")));
    help(finishText_, "UserWizardConfigDialog/finishButtonText");
    row(label(left, "Finish Button Text", "UserWizardConfigDialog/finishButtonTextLabel"),
        finishText_);

    auto* divider = new wxBoxSizer(wxHORIZONTAL);
    divider->Add(label(left, "Custom Button", "UserWizardConfigDialog/customButtonDiv"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(5));
    divider->Add(new wxStaticLine(left), 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(divider, 0, wxEXPAND);
    grid->AddSpacer(0);

    customCaption_ = new gw::TextEdit(left, String());
    help(customCaption_, "UserWizardConfigDialog/customButtonCaption");
    row(label(left, "Caption", "UserWizardConfigDialog/customButtonLabel"), customCaption_);
    // Both the host and the model may be null; the action list then lacks their entries. A wizard
    // with the script id "setup" is offered as "wizard/setup", the form in which actions name
    // wizards.
    IUserWizardHost* host = userWizardHost();
    UserWizardModel* model = UserWizardModel::instance();
    std::vector<std::string> wizards;
    if (model)
        for (const std::string& id : model->wizardIds())
            wizards.push_back("wizard/" + id);
    customAction_ = createCommandComboBox(left, String(), 0, wizards,
                                          host ? host->wizardActionIds() : std::vector<std::string>());
    help(customAction_, "UserWizardConfigDialog/customButtonAction");
    row(label(left, "Action", "UserWizardConfigDialog/customButtonLabelAction"), customAction_);

    helpUrl_ = new gw::TextEdit(left, String());
    help(helpUrl_, "UserWizardConfigDialog/helpURL");
    row(label(left, "Help URL", "UserWizardConfigDialog/helpURLLabel"), helpUrl_);
    helpHtml_ = new gw::TextEdit(left, String(), wxTE_MULTILINE);
    helpHtml_->SetMinSize(gw::scaleByDpi(this, -1, 60));
    helpHtml_->SetName("text");
    help(helpHtml_, "UserWizardConfigDialog/helpHtml");
    row(label(left, "Help HTML", "UserWizardConfigDialog/helpHtmlLabel"), helpHtml_, 1);
    description_ = new gw::TextEdit(left, String(), wxTE_MULTILINE);
    description_->SetMinSize(gw::scaleByDpi(this, -1, 60));
    description_->SetName("text");
    help(description_, "UserWizardConfigDialog/description");
    row(label(left, "Description", "UserWizardConfigDialog/descriptionLabel"), description_, 1);
    // The two growing rows are found by counting back from the end, so Help HTML and Description
    // must be the last rows added before this point. With the present 30 cells there are 15 rows,
    // and indexes 13 and 14 share the spare height.
    grid->AddGrowableRow(grid->GetEffectiveRowsCount() - 2, 1);
    grid->AddGrowableRow(grid->GetEffectiveRowsCount() - 1, 1);
    auto* leftBox = new wxBoxSizer(wxVERTICAL);
    leftBox->Add(grid, 1, wxEXPAND | wxALL, FromDIP(5));
    left->SetSizer(leftBox);

    auto* rightBox = new wxBoxSizer(wxVERTICAL);
    rightBox->Add(label(right, "Steps", "UserWizardConfigDialog/stepsLabel"), 0, wxALL, FromDIP(5));
    stepsEditor_ = std::make_unique<StepsEditor>(*this);
    stepsEditor_->setIcons(gw::loadIcon("plus.png"), gw::loadIcon("delete.png"));
    wxBoxSizer* editor = stepsEditor_->createControls(
        right, gw::GenericModelEditor::kAdd | gw::GenericModelEditor::kRemove |
                   gw::GenericModelEditor::kUp | gw::GenericModelEditor::kDown |
                   gw::GenericModelEditor::kHeaderView |
                   gw::GenericModelEditor::kStretchLastColumn);
    // The editor works directly on steps_, so adding, removing and reordering change the dialog's
    // copy and not the wizard it was loaded from.
    stepsEditor_->setModel(&steps_);
    help(stepsEditor_->grid(), "UserWizardConfigDialog/stepsGrid");
    rightBox->Add(editor, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    right->SetSizer(rightBox);
    splitter_->setWindows(left, right, true);
    splitter_->setPaneSizes(gw::scaleByDpiValue(this, 430), -1);
    left->FitInside();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    gw::Button* ok = gw::makeOkButton(this);
    gw::Button* cancel = gw::makeCancelButton(this);
    help(ok, "UserWizardConfigDialog/ok");
    help(cancel, "UserWizardConfigDialog/cancel");
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0, wxRIGHT, FromDIP(5));
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(splitter_, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizer(column);

    // Skip lets the control's own handling of the event go on. The handler is bound after the
    // title got its first text, so the explicit updateScriptId call below is what forms the id for
    // the starting title.
    title_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        event.Skip();
        updateScriptId();
    });
    // Ticking the box replaces the id at once with one formed from the current title; unticking
    // leaves the id as it is.
    auto_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateScriptId(); });
    showStrip_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateStripEnabled(); });
    updateScriptId();
    updateStripEnabled();

    // The size at 96 DPI, grown with the display's scale.
    SetSize(gw::scaleByDpi(this, 750, 400));
    Centre();
    // Loaded after SetSize and Centre so that a remembered geometry wins over the default, and
    // after the splitter and grid exist because their states are restored too. The three names
    // must match those in the destructor, or what is saved is not found again. Without a host the
    // defaults stay.
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String("UserWizardConfigDialog/geometry"), this));
    settings.push_back(splitter_->stateSetting(String("UserWizardConfigDialog/splitter")));
    settings.push_back(stepsEditor_->stateSetting(String("UserWizardConfigDialog/steps")));
    if (host)
        settings.load(host->wizardSettings());
    title_->SetFocus();
    title_->SelectAll();
}

// Saves the window layout however the dialog ended, with OK or Cancel. The child windows are still
// alive in this body, since the base class destroys them afterwards, so the splitter and the grid
// can still be asked for their state.
UserWizardConfigDialog::~UserWizardConfigDialog()
{
    if (IUserWizardHost* host = userWizardHost()) {
        korr::SettingsPropertyList settings;
        settings.push_back(gw::GeometrySetting(String("UserWizardConfigDialog/geometry"), this));
        settings.push_back(splitter_->stateSetting(String("UserWizardConfigDialog/splitter")));
        settings.push_back(stepsEditor_->stateSetting(String("UserWizardConfigDialog/steps")));
        settings.save(host->wizardSettings());
    }
}

// Runs on each edit of the title, so an id typed by hand while Auto is ticked lasts only until the
// title changes next. ChangeValue sets the text without sending a text event.
void UserWizardConfigDialog::updateScriptId()
{
    if (auto_ && auto_->GetValue() && scriptId_)
        scriptId_->ChangeValue(String::fromUtf8(Views::toScriptId(String(title_->GetValue()))));
}

// Disabling the panel disables the toggles inside it but leaves their values, so applyTo still
// stores which buttons were chosen while the strip is off.
void UserWizardConfigDialog::updateStripEnabled()
{
    strip_->Enable(showStrip_->GetValue());
}

// Overwrites the whole form. ChangeValue and the check boxes' SetValue send no events, so the
// title handler does not run and the wizard's stored id is shown unchanged; for the same reason
// updateStripEnabled has to be called at the end.
void UserWizardConfigDialog::loadFrom(const UserWizard& w)
{
    SetTitle(String(korr::translate("Wizard Properties")));
    auto_->SetValue(false);
    title_->ChangeValue(w.title);
    scriptId_->ChangeValue(String::fromUtf8(w.script_id));
    icon_ = w.icon;
    iconName_ = w.icon_name;
    if (!icon_.isEmpty())
        pickIcon_->SetBitmap(icon_.bundle());
    description_->ChangeValue(w.description);
    showInMenu_->SetValue(w.show_in_menu);
    steps_.assign(w.steps);
    showSidebar_->SetValue(w.show_steps_sidebar);
    allowStepSelect_->SetValue(w.allow_step_select);
    showStrip_->SetValue(w.show_button_strip);
    finishText_->ChangeValue(w.finish_text);
    helpUrl_->ChangeValue(w.help_url);
    helpHtml_->ChangeValue(w.help_html);
    customCaption_->ChangeValue(w.custom_button_text);
    customAction_->setText(w.custom_button_action);
    const bool shown[6] = {w.show_back_button,   w.show_next_button, w.show_finish_button,
                           w.show_cancel_button, w.show_help_button, w.show_custom_button};
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        toggles_[i]->SetValue(shown[i]);
    updateStripEnabled();
}

// Counterpart of loadFrom: a property added to one has to be added to the other, or editing would
// lose it. Members without a control here, such as save_geometry and the stored layout, keep the
// values w already has, so applying the form to an existing wizard leaves its page alone.
void UserWizardConfigDialog::applyTo(UserWizard& w) const
{
    w.title = String(title_->GetValue());
    w.script_id = String(scriptId_->GetValue()).toUtf8();
    w.icon = icon_;
    w.icon_name = iconName_;
    w.description = String(description_->GetValue());
    w.show_in_menu = showInMenu_->GetValue();
    w.steps.assign(steps_);
    w.finish_text = String(finishText_->GetValue());
    w.help_url = String(helpUrl_->GetValue());
    w.help_html = String(helpHtml_->GetValue());
    w.custom_button_text = String(customCaption_->GetValue());
    w.custom_button_action = customAction_->text();
    w.show_steps_sidebar = showSidebar_->GetValue();
    w.allow_step_select = allowStepSelect_->GetValue();
    w.show_button_strip = showStrip_->GetValue();
    // Pointers to the flags in toggle order, so that the loop can write each one: toggles_[5],
    // Custom, sets show_custom_button.
    bool* shown[6] = {&w.show_back_button,   &w.show_next_button, &w.show_finish_button,
                      &w.show_cancel_button, &w.show_help_button, &w.show_custom_button};
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        *shown[i] = toggles_[i]->GetValue();
}

// make_shared is required here: showWindow raises std::bad_weak_ptr for a wizard that no shared
// pointer holds. Each call gives a separate wizard, with no layout and save_geometry false.
std::shared_ptr<UserWizard> UserWizardConfigDialog::createWizard() const
{
    auto wizard = std::make_shared<UserWizard>();
    applyTo(*wizard);
    return wizard;
}

// Every early return leaves the current icon, its name and the button as they were: no host, no
// icon dialog, a cancelled choice or an empty icon.
void UserWizardConfigDialog::pickIcon()
{
    IUserWizardHost* host = userWizardHost();
    ITabDialogHost* dialogs = host ? host->wizardViewServices().tabDialogs : nullptr;
    if (!dialogs)
        return;
    std::unique_ptr<IIconDialog> dialog =
        dialogs->createIconDialog(this, String(korr::translate("Select Wizard Icon")));
    if (!dialog)
        return;
    if (!icon_.isEmpty())
        dialog->setIcon(icon_);
    if (dialog->showModal() != korr::DialogAnswer::Ok)
        return;
    const gw::Icon chosen = dialog->icon();
    if (chosen.isEmpty())
        return;
    icon_ = chosen;
    iconName_ = chosen.name();
    pickIcon_->SetBitmap(icon_.bundle());
    Layout();
}

// An unset askStepName counts as an empty answer, so nothing is appended. The step's id comes from
// its name by the same conversion as the wizard's own id, but it is formed once, here, and does
// not depend on Auto.
void UserWizardConfigDialog::addStep()
{
    const String name = askStepName ? askStepName() : String();
    if (name.empty())
        return;
    UserWizardStep step;
    step.title = name;
    step.script_id = Views::toScriptId(name);
    steps_.append(step);
}

} // namespace txcore
