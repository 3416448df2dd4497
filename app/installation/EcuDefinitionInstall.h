#pragma once
// The definition installation flow: every request for an ECU definition
// ends in a loaded definition, installing the file into the definition
// store first where that is needed. An identity request finds the installed
// definition (offering to re-install it when its original file is newer),
// creates one from the identity where the identity allows it, or offers to
// search, choose or install a file; the user's choice of a file is loaded
// first and then copied into the store under a modal progress.
//
// The prompts (InstallPrompts) stand for the parent window. The choices of
// the base definition ("Use base ECU definition file") are kept for the run
// of the program and never saved. Everything runs on the main thread;
// LoadEcuDefinition raises korr::InternalException "Must be only executed
// from main thread" elsewhere. A second search while one is open raises
// vellora::EcuInstallationInProgress.
#include "app/installation/EcuFileType.h"
#include "app/installation/InstallPrompts.h"
#include "app/installation/LocalEcuLoadPolicy.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/install/EcuInstallHandler.h"

#include <memory>

namespace vellora {
class Vdf;
}

namespace txcore {

using VdfPtr = std::shared_ptr<vellora::Vdf>;

// vellora::InstallEcuAccept: 0 installs quietly, 1 also announces it.
enum InstallEcuAccept : int
{
    InstallQuietly = 0,
    InstallAndAnnounce = 1,
};

VdfPtr LoadEcuDefinition(LocalEcuLoadPolicy& policy, const vellora::EcuIdentity& identity,
                         const VdfPtr& current);
VdfPtr SelectEcuDefinitionFile(LocalEcuLoadPolicy& policy, const vellora::EcuIdentity& identity,
                               const VdfPtr& current);
VdfPtr InstallEcuDefinitionFor(LocalEcuLoadPolicy& policy, const vellora::EcuIdentity& identity);
VdfPtr PromptInstallEcuDefinition(LocalEcuLoadPolicy& policy,
                                  const vellora::EcuIdentity& identity, bool noAutoBase);
bool ChooseAndInstallEcuDefinition(const vellora::EcuIdentity& identity, InstallPrompts& parent,
                                   vellora::InstalledEcu* out, bool announce);
VdfPtr ChooseInstallAndLoad(LocalEcuLoadPolicy& policy);
bool InstallEcuWithProgress(InstallPrompts& parent, const korr::String& source,
                            vellora::InstalledEcu* out, InstallEcuAccept accept);
// The definition of the file through a path identity (a policy of `parent`
// with the default A2L loader and no temporary folder of its own).
VdfPtr LoadVdfFromPath(InstallPrompts& parent, const korr::String& path);
VdfPtr LoadVdfFromPath(LocalEcuLoadPolicy& policy, const korr::String& path);
bool PromptReinstallModifiedEcu(LocalEcuLoadPolicy& policy, const vellora::InstalledEcu& installed);

bool CanCreateVdfFromIdentity(const vellora::EcuIdentity& identity);
VdfPtr CreateVdfFromIdentity(const vellora::EcuIdentity& identity);

// The definition of the identity loaded through the policy without any
// prompt (the store's installation, or the path of a path identity); none
// when it cannot be loaded.
VdfPtr loadInstalledDefinition(LocalEcuLoadPolicy& policy, const vellora::EcuIdentity& identity);

// The definition extension files of the "edx" folders (the user's roaming
// data folder first, then the all-users one) for a definition without an
// extension yet: the first file named after the definition with an
// extension ending in "edx". Only file names in the two folders are
// compared, so the lookup never leaves them.
void LoadExtensionFiles(vellora::Vdf& vdf);

// The base-definition choices of this run.
bool isBaseDefinitionChoice(const vellora::EcuIdentity& identity);
void addBaseDefinitionChoice(const vellora::EcuIdentity& identity);
// Forgets them (tests).
void clearBaseDefinitionChoices();

} // namespace txcore
