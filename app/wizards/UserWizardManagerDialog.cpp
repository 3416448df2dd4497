#include "app/wizards/UserWizardManagerDialog.h"

#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardImport.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"

#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

void collect(const UserWizardNode& node, const String& path,
             std::vector<std::shared_ptr<UserWizard>>& rows, std::vector<String>& texts)
{
    for (const auto& child : node.children) {
        if (child->wizard) {
            rows.push_back(child->wizard);
            texts.push_back(path + child->wizard->title + String(L" (") +
                            String::fromUtf8(child->wizard->script_id) + String(L")"));
        } else {
            collect(*child, path + child->name + String(L" / "), rows, texts);
        }
    }
}

UserWizardNode* nodeOf(UserWizardNode& node, const UserWizard* wizard)
{
    for (auto& child : node.children) {
        if (child->wizard.get() == wizard)
            return child.get();
        if (UserWizardNode* found = nodeOf(*child, wizard))
            return found;
    }
    return nullptr;
}

} // namespace

UserWizardManagerDialog::UserWizardManagerDialog(wxWindow* parent, UserWizardModel& model)
    : Dialog(parent, String(korr::translate("Manage Wizards")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(model)
{
    runConfigDialog = [](UserWizardConfigDialog& dialog) { return dialog.ShowModal(); };
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(360, 240)), 0,
                          nullptr, wxLB_SINGLE);
    const auto button = [this](const char* icon, const char* text) {
        return new gw::Button(this, gw::loadIcon(icon), String(korr::translate(text)));
    };
    add_ = button("plus.png", "Add Wizard");
    configure_ = button("properties.png", "Configure");
    edit_ = button("pencil.png", "Edit");
    run_ = button("play.png", "Run");
    remove_ = button("delete.png", "Remove");
    import_ = button("folder-open.png", "Import");
    auto* close = new gw::Button(this, String(korr::translate("Close")), 0, wxID_CLOSE);
    add_->clicked.connect(this, [this] { addWizard(); });
    configure_->clicked.connect(this, [this] { configureWizard(); });
    edit_->clicked.connect(this, [this] { editWizard(); });
    run_->clicked.connect(this, [this] { runWizard(); });
    remove_->clicked.connect(this, [this] { removeWizard(); });
    import_->clicked.connect(this, [this] {
        if (IUserWizardHost* host = userWizardHost())
            if (auto* settings = dynamic_cast<korr::Settings*>(&host->wizardSettings()))
                importUserWizards(this, model_, *settings);
    });
    close->clicked.connect(this, [this] { Close(); });
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { updateButtons(); });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { runWizard(); });

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (gw::Button* b : {add_, configure_, edit_, run_, remove_, import_})
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, FromDIP(5));
    buttons->AddStretchSpacer(1);
    buttons->Add(close, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(list_, 1, wxEXPAND | wxRIGHT, FromDIP(8));
    row->Add(buttons, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(column);
    model_.changed.connect(this, [this] { refill(); });
    refill();
    Centre();
}

UserWizardManagerDialog::~UserWizardManagerDialog() = default;

void UserWizardManagerDialog::refill()
{
    const std::shared_ptr<UserWizard> selected = selectedWizard();
    rows_.clear();
    std::vector<String> texts;
    collect(model_.root(), String(), rows_, texts);
    list_->Clear();
    for (const String& text : texts)
        list_->Append(text);
    selectWizard(selected.get());
    updateButtons();
}

std::shared_ptr<UserWizard> UserWizardManagerDialog::selectedWizard() const
{
    const int row = list_->GetSelection();
    if (row == wxNOT_FOUND || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

void UserWizardManagerDialog::selectWizard(const UserWizard* wizard)
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == wizard && wizard) {
            list_->SetSelection(static_cast<int>(i));
            updateButtons();
            return;
        }
    list_->SetSelection(wxNOT_FOUND);
    updateButtons();
}

void UserWizardManagerDialog::updateButtons()
{
    std::vector<UserWizardSelectedRow> rows;
    if (const std::shared_ptr<UserWizard> wizard = selectedWizard())
        rows.push_back({true, !wizard->script_id.empty()});
    const UserWizardManagerButtons state = userWizardManagerButtons(rows);
    remove_->Enable(state.remove);
    configure_->Enable(state.configure);
    edit_->Enable(state.edit);
    run_->Enable(state.run);
}

void UserWizardManagerDialog::addWizard()
{
    UserWizardConfigDialog dialog(this, String(korr::translate("New Wizard")));
    if (runConfigDialog(dialog) != korr::dialogAnswerId(korr::DialogAnswer::Ok))
        return;
    std::shared_ptr<UserWizard> wizard = dialog.createWizard();
    model_.addWizard(wizard);
    selectWizard(wizard.get());
    wizard->edit();
}

void UserWizardManagerDialog::configureWizard()
{
    const std::shared_ptr<UserWizard> wizard = selectedWizard();
    if (!wizard)
        return;
    UserWizardConfigDialog dialog(this, String(korr::translate("Wizard Properties")));
    dialog.loadFrom(*wizard);
    if (runConfigDialog(dialog) != korr::dialogAnswerId(korr::DialogAnswer::Ok))
        return;
    dialog.applyTo(*wizard);
    model_.changed();
    model_.refreshWizardWindows();
}

void UserWizardManagerDialog::editWizard()
{
    if (const std::shared_ptr<UserWizard> wizard = selectedWizard())
        wizard->edit();
}

void UserWizardManagerDialog::runWizard()
{
    if (const std::shared_ptr<UserWizard> wizard = selectedWizard())
        wizard->run();
}

void UserWizardManagerDialog::removeWizard()
{
    const std::shared_ptr<UserWizard> wizard = selectedWizard();
    if (!wizard)
        return;
    if (UserWizardNode* node = nodeOf(model_.root(), wizard.get()))
        model_.removeNode(node);
}

} // namespace txcore
