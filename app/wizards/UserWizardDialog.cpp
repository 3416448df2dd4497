#include "app/wizards/UserWizardDialog.h"

#include "app/wizards/UserWizardUI.h"
#include "gui/widgets/GeometrySetting.h"

namespace txcore {

namespace gw = korr::gui::wx;

UserWizardDialog::UserWizardDialog(wxWindow* parent, const korr::String& title, UserWizardUI& ui)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), ui_(ui)
{}

UserWizardDialog::~UserWizardDialog() = default;

korr::SettingsPropertyList UserWizardDialog::getSettingsProperties()
{
    korr::SettingsPropertyList list;
    if (!ui_.panel())
        return list;
    if (ui_.mode() == UserWizardMode::EditInDialog) {
        list.push_back(gw::GeometrySetting(korr::String("UserWizardDialogEditor/geometry"), this));
        return list;
    }
    const korr::String key =
        korr::String("UserWizardUI/") + korr::String::fromUtf8(ui_.wizard().script_id);
    if (ui_.wizard().save_geometry && ui_.mode() == UserWizardMode::RunInDialog)
        list.push_back(gw::GeometrySetting(key + korr::String("/geometry"), this));
    return list;
}

void UserWizardDialog::saveSettings()
{
    getSettingsProperties().saveToApp();
}

void UserWizardDialog::loadSettings()
{
    getSettingsProperties().loadFromApp();
}

} // namespace txcore
