#pragma once
// The item models of the installed-ECU panel and what the panel shows of
// one installed definition: the names model (one column "ECU") and the
// versions model ("Version", "File", "Modified Date"), the "File" text, the
// row tooltip and the date text; the kinds of definition file a scan takes,
// the scan of the definition folder, the uninstall choices and the delete
// step, and the edit command of the definition file type as an argument
// vector. Headless; the models are touched on the main thread only, the
// scan runs on any thread.
#include "app/installation/InstallPrompts.h"
#include "core/foundation/base/Flags.h"
#include "core/foundation/base/String.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/install/EcuInstallHandler.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace txcore {

// The help-generation mode of the program: every date reads
// "01/01/2044 12:00" so that generated pictures do not change. On while a
// guard of HelpGenerationModeHook holds true (start-up holds one for the
// program's life in help-generation mode); read on any thread.
bool helpGenerationMode();
struct HelpGenerationModeTag;
using HelpGenerationModeHook = korr::GlobalHook<HelpGenerationModeTag, bool>;
using HelpGenerationModeScope = HelpGenerationModeHook::Scope;

// The modification time (a file time) as the user's short date and the time
// without seconds joined by a blank; empty for 0.
korr::String installedDateText(std::int64_t modified);
// The file name of the original path when it is set; otherwise the
// installed file's name without a last "-" + hexadecimal suffix of its stem.
korr::String installedFileText(const vellora::InstalledEcu& entry);
// The row tooltip of an installed definition.
korr::String installedEcuTooltip(const vellora::InstalledEcu& entry);
// The same installed definition: both paths equal (case and length).
bool sameInstalledEcu(const vellora::InstalledEcu& a, const vellora::InstalledEcu& b);

struct EcuNameTraits : korr::FieldTraits<korr::String>
{
    EcuNameTraits();
};

struct EcuVersionTraits : korr::FieldTraits<vellora::InstalledEcu>
{
    EcuVersionTraits();
    // Column 2 by the exact time, the others by their texts ignoring case.
    int compare(const vellora::InstalledEcu& a, const vellora::InstalledEcu& b,
                int column) const;
};

using EcuNameModel = korr::DequeModel<korr::String, EcuNameTraits>;
using EcuVersionModel = korr::DequeModel<vellora::InstalledEcu, EcuVersionTraits>;

// ECU name -> key -> installed definition.
using InstalledEcuMap = std::map<std::string, std::map<std::string, vellora::InstalledEcu>>;

// The names of a map in ascending order ignoring case.
std::vector<korr::String> sortedEcuNames(const InstalledEcuMap& map);
// The definitions of one inner map ascending by their version text.
std::vector<vellora::InstalledEcu>
sortedEcuVersions(const std::map<std::string, vellora::InstalledEcu>& versions);

// The kinds of definition file a scan or a file dialog takes.
enum class EcuFilterOption : unsigned
{
    Archive = 1,
    Vdf = 2,
    A2l = 4,
};
using EcuFilterOptions = korr::Flags<EcuFilterOption>;
inline constexpr unsigned kAllEcuFilterBits = 7;
// The set flags from the lowest bit upwards.
std::vector<EcuFilterOption> filterOptionList(EcuFilterOptions options);
// The file-dialog filter of the set ("ECU Definition Files (%0)|%0" ...).
korr::String filterOptionDialogText(EcuFilterOptions options);

// Progress of a scan: files done, files listed.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;
// Lists the files directly in `folder` (never its sub-folders) of the kinds
// in `options` and reads each file's identities into `out` by ECU name, one
// installed definition per identity with both paths the file's. `cancel`
// is checked before each file: a cancelled scan clears `out` and answers
// false.
bool scanDefinitionFolder(const korr::String& folder, EcuFilterOptions options,
                          InstalledEcuMap& out, const std::atomic<bool>* cancel = nullptr,
                          const ScanProgress& progress = nullptr,
                          const vellora::EcuServices& services = *vellora::EcuServices::defaults());

// ---- Uninstall ----
// The uninstall task dialog of an installed definition whose file exists:
// "Delete %0" (Delete) alone while the store's automatic installation runs,
// otherwise "Uninstall %0" (Ok) and, for a writable file, "Delete %0".
TaskPrompt uninstallPrompt(const vellora::InstalledEcu& entry, const korr::String& fullPath,
                           bool autoInstallActive, bool readOnly);
// Deletes the entry's file, then removes the entry from the store's list;
// korr::Exception when the file cannot be deleted (the entry stays).
void deleteInstalledEcuFile(vellora::EcuInstallHandler& handler,
                            const vellora::InstalledEcu& entry);

// ---- Editing ----
// The edit command of the definition file type: the default value of
// "Vdf File\shell\edit\command" under the classes root, read once per run;
// empty when not set.
korr::String definitionEditCommand();
// Forgets the command read (tests).
void resetDefinitionEditCommand();
// The command split into its arguments (blanks separate, double quotes
// group), with "%1" (or "%0") inside an argument replaced by the path: the
// path is always one argument and never read by a shell. Empty for an
// empty command.
std::vector<std::string> editCommandArguments(const korr::String& command,
                                              const korr::String& path);

} // namespace txcore
