/*
 * Finds, loads and, where needed, installs the definition for an ECU identity. LoadEcuDefinition
 * tries the installed file, then a definition built from the identity itself, then the install
 * flow, which searches, prompts and loads again from the store. Installing first loads the source
 * by a path identity; such an identity never enters the install flow, so the two do not call each
 * other endlessly. Load failures are logged and become null, which sends the caller on to the next
 * way. The remembered choices of a base definition are shared by the whole process and have no
 * lock, in keeping with the main thread rule.
 */
#include "app/installation/EcuDefinitionInstall.h"

#include "app/installation/ArchiveExtraction.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WildcardList.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/foundation/xml/XmlTextWriter.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace txcore {

using korr::DialogAnswer;

namespace {

using vellora::EcuIdentity;
using vellora::EcuIdentityList;
using vellora::InstalledEcu;
namespace fs = std::filesystem;

// Created on first use and kept for the life of the process, until clearBaseDefinitionChoices
// empties it.
std::vector<EcuIdentity>& baseChoices()
{
    static std::vector<EcuIdentity> choices;
    return choices;
}

// The pointer leads into the identity's own members, so it must not outlive the identity or a
// change to it.
const korr::JsonValue* memberValue(const EcuIdentity& identity, std::string_view key)
{
    for (const korr::JsonMember& member : identity.members())
        if (member.key == key)
            return &member.value;
    return nullptr;
}

// A member that is there and not the boolean false.
bool hasFlag(const EcuIdentity& identity, std::string_view key)
{
    // Only a boolean false counts as unset: a member holding 0, an empty string or null still sets
    // the flag.
    const korr::JsonValue* value = memberValue(identity, key);
    return value != nullptr && !(value->isBool() && !value->boolValue());
}

// A member's text as a user reads it: a string as it is, anything else in
// its JSON form.
korr::String memberText(const EcuIdentity& identity, std::string_view key)
{
    const korr::JsonValue* value = memberValue(identity, key);
    if (value == nullptr)
        return korr::String();
    if (value->isString())
        return korr::String::fromUtf8(value->string());
    return korr::String::fromUtf8(value->toText());
}

// Turns a policy without a parent into an exception here, before the pointer is used.
vellora::EcuInstallHandler& storeOf(LocalEcuLoadPolicy& policy)
{
    if (policy.parent == nullptr)
        throw korr::InternalException(L"LocalEcuLoadPolicy: no parent");
    return policy.parent->store();
}

bool isInstalledIn(vellora::EcuInstallHandler& store, const EcuIdentity& identity)
{
    return store.isInstalled(EcuIdentityList{identity});
}

// "edx" below the program's folder of a special folder kind.
korr::String edxFolder(int kind)
{
    // An empty base must stay empty: joined with "edx" it could become a relative path and lead
    // firstMatchIn into the current folder.
    const korr::String base = korr::specialFolderPath(kind, false);
    return base.empty() ? korr::String() : korr::combinePath(base, L"edx");
}

// The first file directly in `folder` whose name matches `pattern`, in the
// order of the names. Only names are matched, so the lookup never leaves
// the folder whatever the definition's name holds.
korr::String firstMatchIn(const korr::String& folder, const korr::String& pattern)
{
    if (folder.empty() || !korr::directoryExists(folder))
        return korr::String();
    korr::ScanFolderOptions options;
    options.folder = folder;
    std::vector<korr::String> files;
    korr::scanFolder(options, L"*", files);
    // Sorting makes the choice independent of the order in which the folder is scanned, so the
    // same file wins each time.
    std::sort(files.begin(), files.end());
    for (const korr::String& file : files) {
        const korr::String name = korr::fileName(file);
        if (korr::WildcardList::matchWildcard(name.wc_str(), pattern.wc_str()) &&
            korr::isRegularFile(file))
            return file;
    }
    return korr::String();
}

korr::String findExtensionFile(const korr::String& searchName)
{
    if (searchName.empty())
        return korr::String();
    // The star may also match nothing: for the name "Engine" both "Engine.edx" and "Engine.v2.edx"
    // fit "Engine.*edx".
    const korr::String pattern = searchName + korr::String(L".*edx");
    // The order matters, as a match below the first kind hides any match below the second.
    for (int kind : {1, 3}) {
        const korr::String found = firstMatchIn(edxFolder(kind), pattern);
        if (!found.empty())
            return found;
    }
    return korr::String();
}

void addExtension(vellora::Vdf& vdf, std::shared_ptr<const vellora::ExtensionFileSource> source)
{
    // Extends its own copy of the list and hands the whole list back through the setter, leaving
    // earlier sources in front.
    auto sources = vdf.extensionSources();
    sources.push_back(std::move(source));
    vdf.setExtensionSources(std::move(sources));
}

// "Extension" items of an archive: the plain items named "*.edx".
bool isExtensionItem(const vellora::EcuDefItem& item)
{
    return item.kind == std::uint16_t(vellora::EcuDefItemKind::Other) &&
           korr::WildcardList::matchWildcard(item.name.wc_str(), L"*.edx");
}

void LoadArchiveExtensions(const LocalEcuLoadPolicy& policy, vellora::Vdf& vdf,
                           const vellora::EcuDefArchive& archive, const vellora::EcuDefKey& key)
{
    for (std::size_t i = 0; i < archive.items().size(); ++i) {
        const vellora::EcuDefItem& item = archive.items()[i];
        if (!isExtensionItem(item) || !archive.keyOpens(i, key))
            continue;
        // The handler sits inside the loop, so an item that is refused or cannot be read is
        // logged, the remaining items are still tried and the definition is kept.
        try {
            const EcuLoadSource source = ExtractArchiveItem(policy, archive, key, i);
            std::string content;
            if (source.inMemory())
                content.assign(source.buffer->begin(), source.buffer->end());
            else
                content = korr::readTextFile(source.path);
            if (content.empty())
                continue;
            // For an encrypted item source.path is the bare item name, so the id is made from that
            // name and not from a file on disk.
            addExtension(vdf, vellora::ExtensionFileSource::restore(
                                  vellora::ExtensionFileSource::idForPath(source.path),
                                  std::move(content), source.path));
        } catch (const korr::Exception& e) {
            korr::logging::logError(e.message());
        }
    }
}

VdfPtr loadSource(const LocalEcuLoadPolicy& policy, const EcuLoadSource& source)
{
    // A2L needs the loader supplied by the policy, and without one the result is null. Any other
    // kind is read as VDF, from the buffer when there is one, else from the path.
    if (source.kind == EcuFileA2l) {
        if (!policy.a2lLoader)
            return nullptr;
        return policy.a2lLoader(source);
    }
    if (source.inMemory()) {
        VdfPtr vdf(vellora::loadVdfBytes(source.buffer->data(), source.buffer->size()));
        return vdf;
    }
    return VdfPtr(vellora::loadVdfFile(source.path));
}

struct LoadedFile
{
    VdfPtr vdf;
    bool fromArchive = false;
};

// Opens the archive with the candidate keys, or the default key, and loads
// its definition item; adds the archive's extension items.
VdfPtr loadArchive(const LocalEcuLoadPolicy& policy, const vellora::EcuServices& services,
                   const korr::String& path, const EcuIdentity& identity)
{
    std::unique_ptr<vellora::EcuDefArchive> archive;
    vellora::EcuDefKey key{};
    // With a key provider only its candidates count: there is no falling back to the default key,
    // and no match means no definition. The candidates are tried in the provider's order and the
    // first that opens a definition item wins.
    if (policy.keyProvider) {
        for (const ArchiveKeyCandidate& candidate : policy.keyProvider(identity)) {
            // The candidate replaces the key of the same id in a copy, so the services' shared
            // keys are untouched. The key set is passed when the archive is constructed, hence a
            // new archive object for each candidate.
            vellora::EcuDefKeys keys = services.definitionArchiveKeys;
            keys[candidate.id] = candidate.key;
            auto opened = std::make_unique<vellora::EcuDefArchive>(path, keys);
            bool opens = false;
            // A plain item opens with any key: the key must open a definition.
            for (std::size_t i = 0; i < opened->items().size() && !opens; ++i)
                opens = isDefinitionItem(opened->items()[i]) && opened->keyOpens(i, candidate.key);
            if (opens) {
                archive = std::move(opened);
                key = candidate.key;
                break;
            }
        }
        if (!archive)
            return nullptr;
    } else {
        archive = std::make_unique<vellora::EcuDefArchive>(path, services.definitionArchiveKeys);
        key = archive->key(archive->defaultKeyId());
    }
    const std::optional<EcuLoadSource> source = OpenArchiveDefinition(policy, *archive, key);
    if (!source)
        return nullptr;
    VdfPtr vdf = loadSource(policy, *source);
    if (vdf) {
        // A definition that arrives without a path of its own takes the archive's, so that it can
        // still be traced to a file.
        if (vdf->filePath().empty())
            vdf->setFilePath(path);
        LoadArchiveExtensions(policy, *vdf, *archive, key);
    }
    return vdf;
}

// Tests for an archive first, then VDF, then A2L. Both handlers turn a failure into a log entry
// and a null definition, so callers treat a broken file like one that is not there.
LoadedFile loadFile(const LocalEcuLoadPolicy& policy, const vellora::EcuServices& services,
                    const korr::String& path, const EcuIdentity& identity)
{
    LoadedFile result;
    try {
        if (vellora::isEcuDefArchiveFile(path, services)) {
            result.fromArchive = true;
            result.vdf = loadArchive(policy, services, path, identity);
        } else if (vellora::isVdfFile(path)) {
            // A policy with a key provider accepts nothing but an archive that one of its keys
            // opens; a plain VDF then gives null. The A2L branch keeps the same rule.
            if (!policy.keyProvider)
                result.vdf = VdfPtr(vellora::loadVdfFile(path));
        } else if (vellora::isA2lFile(path) && policy.a2lLoader) {
            if (!policy.keyProvider)
                result.vdf = policy.a2lLoader(EcuLoadSource{path, nullptr, EcuFileA2l});
        }
    } catch (const korr::Exception& e) {
        korr::logging::logError(korr::String(L"Failed to load ECU definition file ") + path +
                                korr::String(L": ") + e.message());
        result.vdf = nullptr;
    } catch (const std::exception& e) {
        korr::logging::logError(korr::String(L"Failed to load ECU definition file ") + path +
                                korr::String(L": ") + korr::String(e.what()));
        result.vdf = nullptr;
    }
    return result;
}

// Loads the file of the identity's installation (or of a path identity)
// without any prompt; `installation` tells the installation used.
VdfPtr loadWithoutPrompt(LocalEcuLoadPolicy& policy, const EcuIdentity& identity,
                         bool offerReinstall)
{
    vellora::EcuInstallHandler& store = storeOf(policy);
    korr::String file;
    if (identity.isPathIdentity())
        file = korr::String::fromUtf8(identity.stringValue("Path").value_or(std::string()));
    InstalledEcu installation;
    bool installed = store.findInstallation(EcuIdentityList{identity}, installation);
    // An installation found for the identity takes precedence over the path that a path identity
    // names.
    if (installed) {
        file = installation.fullInstallPath(store);
        // Here the user can be asked after all, but only when offerReinstall is set. Reinstalling
        // may change the record and its path, so both are looked up again before the file is
        // loaded.
        if (offerReinstall && !identity.isPathIdentity() &&
            PromptReinstallModifiedEcu(policy, installation)) {
            installed = store.findInstallation(EcuIdentityList{identity}, installation);
            if (installed)
                file = installation.fullInstallPath(store);
        }
    }
    if (file.empty() || !korr::isRegularFile(file))
        return nullptr;
    LoadedFile loaded = loadFile(policy, *store.services(), file, identity);
    if (!loaded.vdf)
        return nullptr;
    // The digest recorded at installation saves hashing the file; without an installation or a
    // recorded value it is computed from the file.
    const std::optional<std::string> recorded =
        installed ? installation.identity.stringValue("FileSha1") : std::nullopt;
    loaded.vdf->fileSha1 = recorded ? *recorded : vellora::fileSha1Text(file);
    LoadExtensionFiles(*loaded.vdf);
    return loaded.vdf;
}

VdfPtr loadBase(LocalEcuLoadPolicy& policy, const EcuIdentity& identity)
{
    // Goes by way of loadInstalledDefinition, so loading a base never offers to reinstall it.
    return loadInstalledDefinition(policy, identity.baseIdentity());
}

bool baseIsInstalled(LocalEcuLoadPolicy& policy, const EcuIdentity& identity)
{
    // Only an identity with a "ModelBuildID" is considered to have a separate base; for others the
    // store is not even asked.
    return identity.has("ModelBuildID") && isInstalledIn(storeOf(policy), identity.baseIdentity());
}

korr::String displayName(const EcuIdentity& identity)
{
    return identity.displayNameOrUnknown();
}

// Runs the search flow for the identity and installs the chosen file; the
// installation made, when there is one.
bool searchAndInstall(InstallPrompts& prompts, const EcuIdentity& identity, bool skipSettings,
                      InstalledEcu& installed)
{
    korr::String chosen;
    // An Ok answer without a chosen path counts as cancelled. The flag skipSettings is true for
    // the automatic search of InstallEcuDefinitionFor and false when the user picks the search in
    // the prompt.
    if (prompts.runSearchFlow(identity, skipSettings, chosen) != DialogAnswer::Ok || chosen.empty())
        return false;
    return InstallEcuWithProgress(prompts, chosen, &installed, InstallQuietly);
}

} // namespace

// ---------------------------------------------------------------------------

bool isBaseDefinitionChoice(const EcuIdentity& identity)
{
    // Compares whole identities, so a choice made for one identity does not carry over to another
    // that shares the same base.
    const auto& choices = baseChoices();
    return std::find(choices.begin(), choices.end(), identity) != choices.end();
}

void addBaseDefinitionChoice(const EcuIdentity& identity)
{
    // Keeps the list free of duplicates when the same choice is made again.
    if (!isBaseDefinitionChoice(identity))
        baseChoices().push_back(identity);
}

void clearBaseDefinitionChoices()
{
    baseChoices().clear();
}

bool CanCreateVdfFromIdentity(const EcuIdentity& identity)
{
    // Only the boolean true forbids it; the text "true" or the number 1 does not.
    const korr::JsonValue* disable = memberValue(identity, "DisableCreateFromIdentity");
    if (disable != nullptr && disable->isBool() && disable->boolValue())
        return false;
    const std::optional<std::string> qls = identity.stringValue("QlsVersion");
    if (!qls || qls->empty())
        return false;
    // Starts at -1, which fails the final test, so a missing, non-numeric or unconvertible
    // "ConnectReason" refuses the creation.
    double reason = -1;
    if (const korr::JsonValue* value = memberValue(identity, "ConnectReason");
        value != nullptr && value->isNumber()) {
        try {
            reason = value->number().asDouble();
        } catch (const std::exception&) {
            reason = -1;
        }
    }
    return reason == 1 || reason == 8;
}

VdfPtr CreateVdfFromIdentity(const EcuIdentity& identity)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    EcuIdentity copy = identity;
    // Marks a copy, so the caller's identity does not gain the flag. A missing "Name" or "Version"
    // leaves the respective text empty.
    copy.setBool("CreatedFromIdentity", true);
    vdf->setName(korr::String::fromUtf8(identity.stringValue("Name").value_or(std::string())));
    vdf->setVersion(
        korr::String::fromUtf8(identity.stringValue("Version").value_or(std::string())));
    vdf->setIdentity(copy);
    return vdf;
}

void LoadExtensionFiles(vellora::Vdf& vdf)
{
    // Extensions that came with an archive take precedence over the "edx" folders. It also means
    // that a second call does not add the same file twice.
    if (!vdf.extensionSources().empty())
        return;
    korr::String found;
    const korr::String display = korr::String::fromUtf8(vdf.identity().displayName());
    if (display.Find(L'\\') != wxNOT_FOUND || display.Find(L'/') != wxNOT_FOUND)
        found = findExtensionFile(display);
    if (found.empty())
        found = findExtensionFile(vdf.name());
    if (found.empty())
        return;
    try {
        auto source = vellora::ExtensionFileSource::fromFile(found);
        if (!source->content.empty())
            addExtension(vdf, std::move(source));
    } catch (const korr::Exception& e) {
        // A faulty extension file costs only the extension; the definition stays loaded.
        korr::logging::logError(e.message());
    }
}

VdfPtr loadInstalledDefinition(LocalEcuLoadPolicy& policy, const EcuIdentity& identity)
{
    // Passing false leaves out the reinstall question, so the install flow can load what it has
    // just installed without asking again.
    return loadWithoutPrompt(policy, identity, false);
}

VdfPtr LoadEcuDefinition(LocalEcuLoadPolicy& policy, const EcuIdentity& identity,
                         const VdfPtr& current)
{
    if (!korr::isMainThread())
        throw korr::InternalException(L"Must be only executed from main thread");
    // Both flags are needed: the ECU is connected but cannot be identified, so the user has to
    // pick. This is the only use of current; the lookup below ignores it.
    if (hasFlag(identity, "IsXcpIdentityNotSupported") && hasFlag(identity, "IsXcpConnect"))
        return SelectEcuDefinitionFile(policy, identity, current);

    VdfPtr vdf = loadWithoutPrompt(policy, identity, true);
    if (!vdf) {
        // Nothing to load: the identity may describe the definition itself.
        vellora::EcuInstallHandler& store = storeOf(policy);
        InstalledEcu installation;
        // An identity that names a file or has an installation is not replaced by a definition
        // made from the identity, even though its file failed to load. It goes on to the install
        // flow, or ends with null if it is a path identity.
        const bool hasFile = identity.isPathIdentity() ||
                             store.findInstallation(EcuIdentityList{identity}, installation);
        if (!hasFile && CanCreateVdfFromIdentity(identity))
            vdf = CreateVdfFromIdentity(identity);
    }
    if (!vdf && !identity.isPathIdentity()) {
        // The user may have picked a file for some other ECU, so the offer must match the
        // identity. A match with the base identity is accepted too, since the prompt offers the
        // base definition as a choice.
        VdfPtr offered = InstallEcuDefinitionFor(policy, identity);
        if (offered && (offered->identity().matches(identity) ||
                        offered->identity().matches(identity.baseIdentity())))
            vdf = offered;
    }
    // Also without a definition: the messages of an import that failed
    // tell the user why.
    if (policy.loaded)
        policy.loaded(vdf);
    return vdf;
}

VdfPtr SelectEcuDefinitionFile(LocalEcuLoadPolicy& policy, const EcuIdentity& identity,
                               const VdfPtr& current)
{
    InstallPrompts& prompts = *policy.parent;
    // A cancelled file dialog, a failed installation or a definition that does not load brings the
    // question back. The loop ends with a loaded definition, the current one, or null for any
    // other answer.
    for (;;) {
        TaskPrompt prompt;
        prompt.title = prompts.appDisplayName();
        prompt.instruction = L"Select ECU Definition File";
        prompt.content =
            L"The ECU does not support automatic identification.\nIt is important to select the "
            L"correct ecu definition\nfile for the connected ECU or data corruption may occur.";
        prompt.icon = L"ecu.48x48.png";
        prompt.commands.push_back({DialogAnswer::Index, L"Choose from Installed", L"package.png",
                                   L"Select an installed ECU definition file"});
        prompt.commands.push_back(
            {DialogAnswer::Open, L"Load from file", L"folder-open.png",
             L"The ECU definition file will be installed and used for the connection."});
        // Only a current definition that came from an A2L file is offered again.
        if (current && current->isFromA2l)
            prompt.commands.push_back(
                {DialogAnswer::Last,
                 korr::String(L"Use %0").arg(current->identity().displayNameOrUnknown()),
                 L"history.png", L"This is the currently loaded ECU Definition."});
        prompt.cancelButton = true;

        const DialogAnswer answer = prompts.askTask(prompt);
        if (answer == DialogAnswer::Last && current)
            return current;
        InstalledEcu installed;
        if (answer == DialogAnswer::Open) {
            // Loads by the identity of the installed file, as the ECU's own identity is not able
            // to find it.
            if (ChooseAndInstallEcuDefinition(identity, prompts, &installed, false))
                if (VdfPtr vdf = LoadEcuDefinition(policy, installed.identity, nullptr))
                    return vdf;
            continue;
        }
        if (answer == DialogAnswer::Index) {
            // Hands the current definition's identity to the list of installed ones for
            // preselection; null when nothing is loaded.
            const EcuIdentity* preselect = current ? &current->identity() : nullptr;
            if (prompts.pickInstalled(preselect, installed))
                if (VdfPtr vdf = LoadEcuDefinition(policy, installed.identity, nullptr))
                    return vdf;
            continue;
        }
        return nullptr;
    }
}

VdfPtr InstallEcuDefinitionFor(LocalEcuLoadPolicy& policy, const EcuIdentity& identity)
{
    InstallPrompts& prompts = *policy.parent;
    // A base choice made earlier for this identity answers at once, without a dialog. It stands
    // before the test for an open search, so such a request is served even while a search is
    // running.
    if (identity.has("ModelBuildID") && baseIsInstalled(policy, identity) &&
        isBaseDefinitionChoice(identity))
        if (VdfPtr base = loadBase(policy, identity))
            return base;
    // A request that comes in while a search is already open is refused by an exception instead of
    // starting a second flow.
    if (prompts.searchFlowOpen())
        throw vellora::EcuInstallationInProgress();
    VdfPtr vdf;
    InstalledEcu installed;
    // A file can install well and still belong to another ECU. It then stays in the store, but is
    // loaded only if the store now serves the requested identity; otherwise the prompt follows.
    if (searchAndInstall(prompts, identity, true, installed) &&
        isInstalledIn(storeOf(policy), identity))
        vdf = loadInstalledDefinition(policy, identity);
    if (!vdf)
        vdf = PromptInstallEcuDefinition(policy, identity, false);
    return vdf;
}

VdfPtr PromptInstallEcuDefinition(LocalEcuLoadPolicy& policy, const EcuIdentity& identity,
                                  bool noAutoBase)
{
    // An empty identity names no ECU, so there is nothing to search for or match, and only the
    // plain file choice remains.
    if (identity.empty())
        return ChooseInstallAndLoad(policy);
    InstallPrompts& prompts = *policy.parent;
    // Read once before the loop, so that the wording, the base button and the handling of its
    // answer agree in every round.
    const bool baseInstalled = baseIsInstalled(policy, identity);
    const EcuIdentity base = identity.baseIdentity();
    for (;;) {
        // With noAutoBase set the dialog appears even when a base choice is remembered. If the
        // base does not load, the dialog appears as well.
        if (!noAutoBase && baseInstalled && isBaseDefinitionChoice(identity))
            if (VdfPtr vdf = loadBase(policy, identity))
                return vdf;

        TaskPrompt prompt;
        prompt.title = prompts.appDisplayName();
        prompt.instruction = L"Install ECU Definition File";
        prompt.icon = L"cog.48x48.png";
        prompt.content =
            korr::String(baseInstalled
                             ? L"A fully compatible ECU definition file is not installed for %0."
                             : L"An ECU definition file is not installed for %0.")
                .arg(displayName(identity));
        static const std::pair<const char*, const wchar_t*> kLines[] = {
            {"XcpStationID", L"\nXCP Station ID: %0"},
            {"EPK", L"\nEPK: %0"},
            {"ECU", L"\nECU: %0"},
            {"URL", L"\nURL: %0"},
            {"FileName", L"\nFile: %0"},
            {"POD", L"\nPOD: %0"},
        };
        korr::String details;
        // Shows a line only for a member that is present, in the table's order: an "EPK" of "A1"
        // adds "EPK: A1" on a line of its own.
        for (const auto& [key, line] : kLines)
            if (identity.has(key))
                details += korr::String(line).arg(memberText(identity, key));
        // Each detail starts with its own line break, so this extra one leaves a blank line below
        // the sentence.
        if (!details.empty())
            prompt.content += korr::String(L"\n") + details;

        prompt.commands.push_back({DialogAnswer::Open, L"Choose file", L"folder-open.png",
                                   L"Select an ECU definition file from a folder"});
        prompt.commands.push_back(
            {DialogAnswer::Find,
             korr::String(L"Search for %0 definitions").arg(displayName(identity)), L"search.png",
             L"Search for compatible ECU definition file"});
        if (baseInstalled)
            prompt.commands.push_back(
                {DialogAnswer::Ignore,
                 korr::String(L"Use base ECU definition file (%0)").arg(displayName(base)),
                 L"arrow-forward.png", L"Extended model signals/data will not be available"});
        if (hasFlag(identity, "IsXcpConnect"))
            prompt.commands.push_back({DialogAnswer::Reset, L"Force load (Not Recommended)",
                                       L"warning.png",
                                       L"Choose and force loading definition file, you must be "
                                       L"certain of binary compatibility."});
        prompt.cancelButton = true;

        const DialogAnswer answer = prompts.askTask(prompt);
        InstalledEcu installed;
        VdfPtr vdf;
        switch (answer) {
        case DialogAnswer::Ignore: // "Use base ECU definition file"
            // Repeats the condition under which the button was added; without an installed base
            // the answer ends the prompt like a cancel.
            if (!baseInstalled)
                return nullptr;
            // Remembered before loading, so later requests for this identity take the base without
            // asking until the choices are cleared.
            addBaseDefinitionChoice(identity);
            vdf = loadBase(policy, identity);
            break;
        case DialogAnswer::Open: // "Choose file"
            // Announces the installation even when the file turns out not to serve the identity;
            // in that case nothing is loaded and the dialog comes back.
            if (ChooseAndInstallEcuDefinition(identity, prompts, &installed, true) &&
                isInstalledIn(storeOf(policy), identity))
                vdf = loadInstalledDefinition(policy, identity);
            break;
        case DialogAnswer::Reset: // "Force load"
            if (!hasFlag(identity, "IsXcpConnect"))
                return nullptr;
            // Unlike "Choose file" this does not ask whether the store serves the identity: it
            // loads whatever was installed, by that file's own identity.
            if (ChooseAndInstallEcuDefinition(identity, prompts, &installed, true)) {
                vdf = loadInstalledDefinition(policy, installed.identity);
                if (vdf) {
                    // The flag is set on a copy and put back through setIdentity, so it marks the
                    // loaded definition while this step writes nothing to the store.
                    EcuIdentity forced = vdf->identity();
                    forced.setBool("ForceMatch", true);
                    vdf->setIdentity(forced);
                }
            }
            break;
        case DialogAnswer::Find: // "Search for ... definitions"
            // Loads by the identity of the file found, not the one asked for; LoadEcuDefinition
            // still compares the two before it accepts the result.
            if (searchAndInstall(prompts, identity, false, installed))
                vdf = loadInstalledDefinition(policy, installed.identity);
            break;
        default:
            return nullptr;
        }
        // Null here means the step was cancelled or failed, and the user is asked again.
        if (vdf)
            return vdf;
    }
}

bool ChooseAndInstallEcuDefinition(const EcuIdentity& identity, InstallPrompts& parent,
                                   InstalledEcu* out, bool announce)
{
    FilePrompt prompt;
    prompt.title = identity.empty()
                       ? korr::String(L"Install ECU Definition")
                       : korr::String(korr::String(L"Install ECU Definition for %0")
                                          .arg(identity.displayNameOrUnknown()));
    prompt.folder = parent.lastFolder(L"vdf");
    prompt.filter = EcuDefinitionFileFilter(EcuFileAll);
    FileChoice choice;
    if (!parent.chooseFile(prompt, choice) || choice.path.empty())
        return false;
    // Stored before the installation, so the folder is remembered even if the file then fails to
    // install. It is the same "vdf" entry that the default search folders read.
    if (!choice.folder.empty())
        parent.storeLastFolder(L"vdf", choice.folder);
    InstalledEcu installed;
    if (!InstallEcuWithProgress(parent, choice.path, &installed,
                                announce ? InstallAndAnnounce : InstallQuietly))
        return false;
    // Written only on success; after a false return the caller's record is as it was.
    if (out != nullptr)
        *out = installed;
    return true;
}

VdfPtr ChooseInstallAndLoad(LocalEcuLoadPolicy& policy)
{
    InstalledEcu installed;
    if (!ChooseAndInstallEcuDefinition(EcuIdentity(), *policy.parent, &installed, true))
        return nullptr;
    return loadInstalledDefinition(policy, installed.identity);
}

bool InstallEcuWithProgress(InstallPrompts& parent, const korr::String& source,
                            InstalledEcu* out, InstallEcuAccept accept)
{
    // Loads the file as a trial, so nothing that fails to load as a definition reaches the store.
    // The path identity used for it raises neither the reinstall question nor the install prompt.
    if (!LoadVdfFromPath(parent, source))
        return false;
    vellora::EcuInstallHandler& store = parent.store();
    InstalledEcu installed(source);
    korr::String error;
    bool failed = false;
    std::unique_ptr<InstallProgress> progress = parent.openProgress();
    // The callback catches exceptions itself and leaves them in failed and error, so that they can
    // be shown in the progress window afterwards. The result decides only whether that window can
    // still take lines; a failure is returned either way.
    const bool open = progress->run(
        korr::String(L"Installing %0...").arg(korr::fileName(source)), [&] {
            try {
                installed.install(store);
            } catch (const korr::Exception& e) {
                failed = true;
                error = e.message();
            } catch (const std::exception& e) {
                failed = true;
                error = korr::String(e.what());
            }
        });
    const korr::String name = installed.identity.displayNameOrUnknown();
    if (open) {
        progress->addLine(korr::String(L"Source: %0").arg(source));
        // A failure keeps the window up until the user has seen the message, while a success
        // closes it at once.
        if (failed) {
            progress->addLine(L"Installation Failed", true);
            progress->addLine(error, true);
            progress->setFull();
            progress->waitForUser();
        } else {
            progress->addLine(korr::String(L"Successfully installed %0.").arg(name));
            progress->setFull();
            progress->close();
        }
    }
    if (failed)
        return false;
    if (accept == InstallAndAnnounce) {
        Announcement announcement;
        announcement.title = L"Installed ECU Definition";
        announcement.message = name;
        // This text is markup, so the name is escaped; a "<" in it would otherwise be read as the
        // start of a tag.
        announcement.hostText = korr::String(L"Installed ECU Definition<br/>%0")
                                    .arg(korr::XmlTextWriter::escapeHtmlText(name));
        announcement.icon = L"tick.png";
        announcement.milliseconds = 5000;
        parent.announce(announcement);
    }
    if (out != nullptr)
        *out = installed;
    return true;
}

VdfPtr LoadVdfFromPath(LocalEcuLoadPolicy& policy, const korr::String& path)
{
    EcuIdentity identity;
    // The path travels as the UTF-8 "Path" member, which loadWithoutPrompt converts back into a
    // file name.
    identity.setString("Path", path.toUtf8());
    return LoadEcuDefinition(policy, identity, nullptr);
}

VdfPtr LoadVdfFromPath(InstallPrompts& parent, const korr::String& path)
{
    LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::forParent(parent);
    return LoadVdfFromPath(policy, path);
}

bool PromptReinstallModifiedEcu(LocalEcuLoadPolicy& policy, const InstalledEcu& installed)
{
    // False means that the caller goes on with the copy it has, whether the question was not due,
    // was declined or the installation failed.
    if (!policy.checkOriginals || !installed.askWhenModified)
        return false;
    vellora::EcuInstallHandler& store = storeOf(policy);
    const korr::String installedPath =
        installed.installPath.empty() ? korr::String() : installed.fullInstallPath(store);
    const korr::String& original = installed.originalPath;
    // Both files must exist before their times can be compared; an original that was moved or
    // deleted raises no question.
    if (installedPath.empty() || original.empty() || !korr::pathExists(installedPath) ||
        !korr::pathExists(original))
        return false;
    // Equal times count as unchanged. The step below that gives the copy the original's time
    // relies on this.
    if (korr::fileLastWriteTime(original) <= korr::fileLastWriteTime(installedPath))
        return false;

    TaskPrompt prompt;
    prompt.title = L"Update Installed ECU Definition";
    prompt.instruction = L"Re-install ECU definition file?";
    prompt.content =
        korr::String(L"Original file:\n%0\nhas been modified since it was installed.").arg(original);
    prompt.icon = L"question.48x48.png";
    prompt.commands = {
        {DialogAnswer::Ok, L"Re-install", L"tick.png",
         L"The original file will be installed over the top\nof the old one."},
        {DialogAnswer::Cancel, L"Do not install this time", L"cross.png",
         L"The file will not be re-installed but you will be asked again\nnext time it is "
         L"loaded."},
        {DialogAnswer::Abort, L"Do not install or ask again.", L"delete.png",
         L"The file will not be installed and you will never be asked\nagain unless you "
         L"re-install the file manually."},
    };
    const DialogAnswer answer = policy.parent->askTask(prompt);
    if (answer == DialogAnswer::Ok) {
        try {
            const InstalledEcu renewed = vellora::installEcuFromPath(store, original);
            // The store keeps its copy when the content is the same; the copy
            // then takes the original's time, or the same file would be
            // offered again at every load.
            const korr::String copy = renewed.fullInstallPath(store);
            // Suppose the original is from 12:00 and the kept copy from 11:00: the copy is set to
            // 12:00, and the comparison above then finds nothing newer at the next load.
            if (korr::fileLastWriteTime(original) > korr::fileLastWriteTime(copy)) {
                std::error_code ec;
                // The error_code forms do not throw, so a time that cannot be read or set is
                // logged and the reinstallation still counts as done.
                const auto time = fs::last_write_time(fs::path(original.ToStdWstring()), ec);
                if (!ec)
                    fs::last_write_time(fs::path(copy.ToStdWstring()), time, ec);
                if (ec)
                    korr::logging::logError(
                        korr::String(L"Cannot set the time of %0: %1").arg(copy).arg(ec.message()));
            }
            InstalledEcu readBack;
            store.findByNameVersion(renewed.identity.name(), renewed.identity.version(), readBack);
            // Tells loadWithoutPrompt to look the installation up again, as its record may be out
            // of date.
            return true;
        } catch (const korr::Exception& e) {
            korr::logging::logError(e.message());
            return false;
        }
    }
    // Only this answer changes the store's record; after Cancel the flag stays set and the
    // question returns at the next load.
    if (answer == DialogAnswer::Abort)
        store.clearAskWhenModified(installed);
    return false;
}

} // namespace txcore
