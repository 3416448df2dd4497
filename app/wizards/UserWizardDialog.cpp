/*
 * Hosts a wizard's page in a top-level window, either to run it or to edit its layout. The
 * UserWizardUI in ui_ holds the page; this class adds the caption, the stored geometry, the
 * registration with UserWizardModel and the closing sequence. A window made by open stays until
 * onClose, which asks about changes, saves, closes the page and destroys the window.
 */
#include "app/wizards/UserWizardDialog.h"

#include "app/wizards/IUserWizardHost.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/AppMessageBox.h"

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {


String captionFor(const UserWizard& wizard, UserWizardMode mode)
{
    return mode == UserWizardMode::EditInDialog ? UserWizardDialog::editCaption(wizard)
                                                : wizard.title;
}

} // namespace

// The wizard must not be null, as the caption is read from it before ui_ exists. loadSettings has
// to follow create, because getSettingsProperties lists nothing until there is a panel.
UserWizardDialog::UserWizardDialog(wxWindow* parent, std::shared_ptr<UserWizard> wizard,
                                   UserWizardMode mode)
    : Dialog(parent, captionFor(*wizard, mode), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      ui_(std::make_unique<UserWizardUI>(wizard, mode))
{
    // The editor's size at 96 DPI, grown with the display's scale.
    SetSize(gw::scaleByDpi(this, 1024, 600));
    IUserWizardHost* host = userWizardHost();
    ui_->create(this, host ? host->wizardViewServices() : ViewServices{},
                host ? host->wizardPageScripts() : WorkPageScriptMaker{});
    Centre();
    loadSettings();
    if (UserWizardModel* model = UserWizardModel::instance())
        model->addWindow(this);
}

// Also runs after onClose, so removeWindow and closePanel must bear a second call.
UserWizardDialog::~UserWizardDialog()
{
    if (UserWizardModel* model = UserWizardModel::instance())
        model->removeWindow(this);
    // The page goes before the UI it reports to.
    if (ui_)
        ui_->closePanel();
}

// wxWidgets owns the window: onClose ends in Destroy, so callers must not delete the pointer.
UserWizardDialog* UserWizardDialog::open(wxWindow* parent, std::shared_ptr<UserWizard> wizard,
                                         UserWizardMode mode)
{
    auto* dialog = new UserWizardDialog(parent, std::move(wizard), mode);
    dialog->Show();
    return dialog;
}

String UserWizardDialog::editCaption(const UserWizard& wizard)
{
    return String(korr::translate("Editing Wizard: %0 (%1)"))
        .arg(wizard.title)
        .arg(String::fromUtf8(wizard.script_id));
}

// The editor has one geometry for all wizards. A running wizard gets its own, and only with
// save_geometry set: script id "setup" uses "UserWizardUI/setup/geometry". An empty list means
// nothing is kept.
korr::SettingsPropertyList UserWizardDialog::getSettingsProperties()
{
    korr::SettingsPropertyList list;
    if (!ui_ || !ui_->panel())
        return list;
    if (ui_->mode() == UserWizardMode::EditInDialog) {
        list.push_back(gw::GeometrySetting(String("UserWizardDialogEditor/geometry"), this));
        return list;
    }
    const String key = String("UserWizardUI/") + String::fromUtf8(ui_->wizard().script_id);
    if (ui_->wizard().save_geometry && ui_->mode() == UserWizardMode::RunInDialog)
        list.push_back(gw::GeometrySetting(key + String("/geometry"), this));
    return list;
}

void UserWizardDialog::saveSettings()
{
    if (IUserWizardHost* host = userWizardHost())
        getSettingsProperties().save(host->wizardSettings());
    else
        getSettingsProperties().saveToApp();
}

void UserWizardDialog::loadSettings()
{
    if (IUserWizardHost* host = userWizardHost())
        getSettingsProperties().load(host->wizardSettings());
    else
        getSettingsProperties().loadFromApp();
}

void UserWizardDialog::refreshWizard()
{
    if (ui_ && ui_->panel()) {
        if (ui_->mode() == UserWizardMode::EditInDialog)
            SetTitle(editCaption(ui_->wizard()));
        ui_->rebuildStrip();
    }
}

// A close that cannot be vetoed skips the question and leaves the stored layout as it was.
// Otherwise Cancel stops the close, Yes stores the layout and No goes on without it.
void UserWizardDialog::onClose(wxCloseEvent& event)
{
    if (!ui_->handleClose(event.CanVeto())) {
        event.Veto();
        return;
    }
    if (ui_->mode() == UserWizardMode::EditInDialog && event.CanVeto() && ui_->isModified()) {
        const int answer =
            gw::AppMessageBox(String(korr::translate("Save changes?\n\nThe layout has been modified.")),
                              wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == korr::dialogAnswerId(korr::DialogAnswer::Cancel)) {
            event.Veto();
            return;
        }
        if (answer == korr::dialogAnswerId(korr::DialogAnswer::Yes)) {
            ui_->wizard().storeLayout(*ui_);
            ui_->setModified(false);
            if (IUserWizardHost* host = userWizardHost())
                (void)host->saveWizardLayout();
        }
    }
    // Must come before closePanel: without a panel there are no settings to save.
    saveSettings();
    if (UserWizardModel* model = UserWizardModel::instance())
        model->removeWindow(this);
    ui_->closePanel();
    Destroy();
}

} // namespace txcore
