#pragma once
// txcore::InstallEcuSearchFlow: the "Install ECU" wizard that searches
// folders for a definition of one ECU identity and hands back the file the
// user picks (its Finish button reads "&Install"). Its pages: where to
// search (InstallEcuPageSearchSettings), then the search and its matches
// (InstallEcuPageSearch). In automatic mode (runForIdentity) it opens on the
// search page, cancels itself when nothing is found and finishes by itself
// when every match is the same file.
//
// Only one install wizard exists at a time: while one lives,
// currentInstallEcuSearchFlow names it, and the installation flow refuses a
// second search with vellora::EcuInstallationInProgress. Main thread only.
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"
#include "gui/windows/Wizard.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {
class Settings;
}

namespace vellora {
class Vdf;
}

namespace txcore {

class InstallEcuPageSearch;
class InstallPrompts;
class InstallEcuPageSearchSettings;

class InstallEcuSearchFlow : public korr::gui::wx::Wizard
{
public:
    // `settings`: the store of the last folder "vdf" (the installed user
    // settings when null); `storeFolder`: the definition store's folder (the
    // process-wide store's when empty); `services`: what the search reads
    // files with (the defaults when null).
    explicit InstallEcuSearchFlow(wxWindow* parent, korr::Settings* settings = nullptr,
                                  const korr::String& storeFolder = korr::String(),
                                  vellora::EcuServicesPtr services = nullptr);
    ~InstallEcuSearchFlow() override;

    // Stores the identity (for both pages) and titles the wizard
    // "Install ECU: %0" with its display name.
    void setIdentity(const vellora::EcuIdentity& identity);
    const vellora::EcuIdentity& identity() const { return identity_; }
    // Automatic mode: the identity, the search page first, shown modally;
    // the wizard's result (5100 for OK).
    int runForIdentity(const vellora::EcuIdentity& identity);
    // Opens on the first page (the search page in automatic mode).
    void showFirstPage();

    bool skipSettings() const { return skipSettings_; }
    void setSkipSettings(bool on) { skipSettings_ = on; }
    // The path the user selected on the search page.
    korr::String selectedFile() const;
    // Installs the selected file under the modal progress, without the
    // announcement, and loads the definition of the installed ECU's
    // identity; none when the installation failed. The prompts' form is
    // the installation flow's; the window's uses the windows prompts.
    std::shared_ptr<vellora::Vdf> installSelected(InstallPrompts& prompts);
    std::shared_ptr<vellora::Vdf> installSelected(wxWindow* parent);

    korr::String finishLabel() const override;

    InstallEcuPageSearchSettings* settingsPage() const { return settingsPage_; }
    InstallEcuPageSearch* searchPage() const { return searchPage_; }
    korr::Settings* settings() const;
    const korr::String& storeFolder() const { return storeFolder_; }
    const vellora::EcuServicesPtr& services() const { return services_; }

    // The default folders of a search; defaultSearchFolders of the store
    // folder and the settings unless a test sets another.
    std::function<std::vector<korr::String>()> defaultFolders;

private:
    korr::Settings* settings_;
    korr::String storeFolder_;
    vellora::EcuServicesPtr services_;
    vellora::EcuIdentity identity_;
    bool skipSettings_ = false;
    InstallEcuPageSearchSettings* settingsPage_ = nullptr;
    InstallEcuPageSearch* searchPage_ = nullptr;
};

// The install wizard that is open now, or null.
InstallEcuSearchFlow* currentInstallEcuSearchFlow();

// The search runner of WxInstallPrompts that runs this wizard for the
// installation flow's searches, reading files with `services` (the defaults
// when null); start-up installs it through a guard of
// DefinitionSearchRunnerHook with the program's services.
DefinitionSearchRunner definitionSearchWizardRunner(vellora::EcuServicesPtr services = nullptr);

} // namespace txcore
