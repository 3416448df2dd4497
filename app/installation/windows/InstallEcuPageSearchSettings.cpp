#include "app/installation/windows/InstallEcuPageSearchSettings.h"

#include "app/installation/windows/InstallEcuSearchFlow.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace {

korr::String lastDefinitionFolder(korr::Settings* settings)
{
    if (!settings)
        return korr::String();
    try {
        return settings->getLastFolder(L"vdf");
    } catch (const korr::Exception&) {
        // A store without remembered folders has none.
        return korr::String();
    }
}

} // namespace

InstallEcuPageSearchSettings::InstallEcuPageSearchSettings(InstallEcuSearchFlow* flow)
    : korr::gui::wx::WizardPage(flow)
{
    using namespace korr::gui::wx;
    auto* heading = new Label(this, korr::translate("Search for ECU definition file"));
    heading->SetFont(heading->GetFont().Bold().Scaled(1.2f));
    useDefault_ = new CheckBox(this, korr::translate("Use default search paths"));
    useDefault_->SetValue(true);
    folder_ = new DirBrowseEdit(this, korr::String(L"..."));
    folder_->setValue(lastDefinitionFolder(flow->settings()));
    subFolders_ = new CheckBox(this, korr::translate("Search sub-folders"));
    subFolders_->SetValue(true);

    const int border = FromDIP(8);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(heading, 0, wxEXPAND | wxALL, border);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(useDefault_, 0, wxEXPAND | wxALL, border);
    column->Add(folder_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(subFolders_, 0, wxEXPAND | wxALL, border);
    SetSizer(column);

    useDefault_->changed.connect(this, [this] { updateEnabled(); });
    subFolders_->changed.connect(this, [this] { updateEnabled(); });
    folder_->textEdit()->textChanged.connect(
        this, [this](const korr::String& text) { onFolderTextChanged(text); });
    updateEnabled();
}

InstallEcuSearchFlow* InstallEcuPageSearchSettings::flow() const
{
    return static_cast<InstallEcuSearchFlow*>(wizard());
}

korr::String InstallEcuPageSearchSettings::searchFolder() const
{
    return useDefaultFolders() ? flow()->storeFolder() : folder_->text();
}

bool InstallEcuPageSearchSettings::useDefaultFolders() const
{
    return useDefault_->GetValue();
}

bool InstallEcuPageSearchSettings::recursive() const
{
    return subFolders_->GetValue();
}

bool InstallEcuPageSearchSettings::isNextEnabled()
{
    const korr::String folder = searchFolder();
    return (!folder.empty() && korr::pathExists(folder)) || useDefaultFolders();
}

void InstallEcuPageSearchSettings::onFolderTextChanged(const korr::String& text)
{
    const korr::String folder = text.trimmed();
    korr::Settings* settings = flow()->settings();
    if (!settings || !korr::directoryExists(folder))
        return;
    // Two names that differ in letter case are two folders here.
    if (korr::pathsEqual(folder, lastDefinitionFolder(settings)))
        return;
    try {
        settings->setLastFolder(L"vdf", folder);
        settings->save();
    } catch (const korr::Exception&) {
        // The folder is still searched; only remembering it failed.
    }
    updateWizardButtons();
}

void InstallEcuPageSearchSettings::updateEnabled()
{
    folder_->Enable(!useDefaultFolders());
    updateWizardButtons();
}

} // namespace txcore
