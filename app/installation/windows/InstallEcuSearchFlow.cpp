#include "app/installation/windows/InstallEcuSearchFlow.h"

#include "app/installation/DefaultSearchFolders.h"
#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/LocalEcuLoadPolicy.h"
#include "app/installation/windows/InstallEcuPageSearch.h"
#include "app/installation/windows/InstallEcuPageSearchSettings.h"
#include "app/installation/windows/VdfSearchList.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/windows/ModalLoop.h"

#include <memory>

namespace txcore {

namespace {

korr::GuardedPtr<InstallEcuSearchFlow>& currentFlow()
{
    static korr::GuardedPtr<InstallEcuSearchFlow> flow;
    return flow;
}

} // namespace

InstallEcuSearchFlow::InstallEcuSearchFlow(wxWindow* parent, korr::Settings* settings,
                                           const korr::String& storeFolder,
                                           vellora::EcuServicesPtr services)
    : korr::gui::wx::Wizard(parent, korr::translate("Install ECU"),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings), storeFolder_(storeFolder),
      services_(vellora::servicesOrDefaults(services))
{
    if (storeFolder_.empty())
        storeFolder_ = vellora::EcuInstallHandler::instance().folder();
    defaultFolders = [this] { return defaultSearchFolders(storeFolder_, this->settings()); };
    settingsPage_ = new InstallEcuPageSearchSettings(this);
    searchPage_ = new InstallEcuPageSearch(this);
    addPage(settingsPage_);
    addPage(searchPage_);
    settingsPage_->chain(searchPage_);
    buildLayout();
    currentFlow() = korr::GuardedPtr<InstallEcuSearchFlow>(this);
}

InstallEcuSearchFlow::~InstallEcuSearchFlow()
{
    // No signal of the search may reach a page that is going.
    if (searchPage_)
        searchPage_->stopSearch();
}

void InstallEcuSearchFlow::setIdentity(const vellora::EcuIdentity& identity)
{
    identity_ = identity;
    settingsPage_->setIdentity(identity);
    SetTitle(korr::String(korr::translate("Install ECU: %0")).arg(identity.displayNameOrUnknown()));
}

void InstallEcuSearchFlow::showFirstPage()
{
    setPage(skipSettings_ ? static_cast<korr::gui::wx::WizardPage*>(searchPage_)
                          : static_cast<korr::gui::wx::WizardPage*>(settingsPage_));
}

int InstallEcuSearchFlow::runForIdentity(const vellora::EcuIdentity& identity)
{
    setSkipSettings(true);
    setIdentity(identity);
    showFirstPage();
    return korr::gui::wx::runModalLoop(*this, [this] { return ShowModal(); });
}

korr::String InstallEcuSearchFlow::selectedFile() const
{
    return searchPage_->list()->selectedPath();
}

std::shared_ptr<vellora::Vdf> InstallEcuSearchFlow::installSelected(InstallPrompts& prompts)
{
    const korr::String file = selectedFile();
    if (file.empty())
        return nullptr;
    vellora::InstalledEcu installed;
    if (!InstallEcuWithProgress(prompts, file, &installed, InstallQuietly))
        return nullptr;
    LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::forParent(prompts);
    return loadInstalledDefinition(policy, installed.identity);
}

std::shared_ptr<vellora::Vdf> InstallEcuSearchFlow::installSelected(wxWindow* parent)
{
    WxInstallPrompts prompts(parent);
    return installSelected(prompts);
}

korr::String InstallEcuSearchFlow::finishLabel() const
{
    return korr::translate("&Install");
}

korr::Settings* InstallEcuSearchFlow::settings() const
{
    return settings_ ? settings_ : dynamic_cast<korr::Settings*>(korr::installedUserSettings());
}

InstallEcuSearchFlow* currentInstallEcuSearchFlow()
{
    return currentFlow().get();
}

DefinitionSearchRunner definitionSearchWizardRunner(vellora::EcuServicesPtr services)
{
    DefinitionSearchRunner runner;
    runner.isOpen = [] { return currentInstallEcuSearchFlow() != nullptr; };
    runner.run = [services](wxWindow* parent, const vellora::EcuIdentity& identity,
                            bool skipSettings, korr::String& chosenFile) {
        // Deleted at once rather than later, so that the next request finds
        // no wizard open.
        std::unique_ptr<InstallEcuSearchFlow> flow(
            new InstallEcuSearchFlow(parent, nullptr, korr::String(), services));
        int result = 0;
        if (skipSettings) {
            result = flow->runForIdentity(identity);
        } else {
            flow->setIdentity(identity);
            flow->showFirstPage();
            result = korr::gui::wx::runModalLoop(*flow, [&] { return flow->ShowModal(); });
        }
        if (result == wxID_OK)
            chosenFile = flow->selectedFile();
        return result;
    };
    return runner;
}

} // namespace txcore
