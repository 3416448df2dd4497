#include "app/installation/InstalledEcuModels.h"

#include "app/installation/EcuFileType.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/install/DefinitionFiles.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace txcore {

namespace {

bool allHex(const korr::String& text)
{
    if (text.empty())
        return false;
    for (auto c : text) {
        const wchar_t w = static_cast<wchar_t>(c);
        const bool hex = (w >= L'0' && w <= L'9') || (w >= L'a' && w <= L'f') ||
                         (w >= L'A' && w <= L'F');
        if (!hex)
            return false;
    }
    return true;
}

korr::String modelText(const std::string& text)
{
    return korr::String::fromUtf8(text);
}

korr::RgbaColour grey()
{
    return korr::RgbaColour{127, 127, 127, 255};
}

} // namespace

bool helpGenerationMode()
{
    return HelpGenerationModeHook::get();
}

korr::String installedDateText(std::int64_t modified)
{
    if (modified == 0)
        return korr::String();
    if (helpGenerationMode())
        return korr::String("01/01/2044 12:00");
    return korr::formatFileTime(static_cast<std::uint64_t>(modified));
}

korr::String installedFileText(const vellora::InstalledEcu& entry)
{
    if (!entry.originalPath.empty())
        return korr::fileName(entry.originalPath);
    const korr::String name = korr::fileName(entry.installPath);
    const korr::String extension = korr::fileExtension(name);
    const korr::String stem = korr::fileStem(name);
    const int dash = stem.Find(L'-', true);
    if (dash == wxNOT_FOUND)
        return name;
    if (!allHex(stem.Mid(static_cast<std::size_t>(dash) + 1)))
        return name;
    return korr::String(stem.Left(static_cast<std::size_t>(dash))) + extension;
}

korr::String installedEcuTooltip(const vellora::InstalledEcu& entry)
{
    const vellora::EcuIdentity& id = entry.identity;
    korr::String text = korr::String("%0\n\n").arg(id.displayNameOrUnknown());
    bool wrote = false;
    if (auto type = id.stringValue("DefinitionType")) {
        text += korr::String("Type: %0").arg(modelText(*type)) + "\n";
        wrote = true;
    }
    if (auto epk = id.stringValue("EPK")) {
        text += korr::String("EPK: %0\n").arg(modelText(*epk));
        wrote = true;
    }
    if (auto build = id.stringValue("ModelBuildID")) {
        text += korr::String("BuildID: %0\n").arg(modelText(*build));
        wrote = true;
    }
    std::vector<std::pair<std::string, std::string>> versions;
    for (const auto& member : id.members()) {
        if (member.key != "ModelVersion" || !member.value.isArray())
            continue;
        for (const auto& element : member.value.elements()) {
            if (!element.isObject())
                continue;
            auto n = element.find("n");
            auto v = element.find("v");
            if (n == element.members().end() || v == element.members().end() ||
                !n->value.isString() || !v->value.isString())
                continue;
            versions.emplace_back(n->value.string(), v->value.string());
        }
        break;
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, value] : versions)
        text += korr::String("%0: %1\n").arg(modelText(name)).arg(modelText(value));
    if (wrote || !versions.empty())
        text += "\n";
    text += "Original Path:\n";
    text += korr::String("%0\n").arg(entry.originalPath);
    text += "\n";
    text += "Installed Path:\n";
    text += korr::String("%0\n").arg(entry.installPath);
    if (entry.modified != 0)
        text += korr::String("\nModified date: %0\n").arg(installedDateText(entry.modified));
    return text;
}

bool sameInstalledEcu(const vellora::InstalledEcu& a, const vellora::InstalledEcu& b)
{
    return a.installPath == b.installPath && a.originalPath == b.originalPath;
}

EcuNameTraits::EcuNameTraits()
{
    addField(korr::String("ECU")).displayTextFunction = [](const korr::String& name) {
        return name;
    };
}

EcuVersionTraits::EcuVersionTraits()
{
    auto tooltip = [](const vellora::InstalledEcu& e) { return installedEcuTooltip(e); };
    auto greyText = [](const vellora::InstalledEcu&, korr::RgbaColour& colour) {
        colour = grey();
        return true;
    };
    Field& version = addField(korr::String("Version"));
    version.displayTextFunction = [](const vellora::InstalledEcu& e) {
        return e.identity.displayNameOrUnknown();
    };
    version.secondTextFunction = tooltip;

    Field& file = addField(korr::String("File"));
    file.displayTextFunction = [](const vellora::InstalledEcu& e) { return installedFileText(e); };
    file.secondTextFunction = tooltip;
    file.colourFunctions[korr::TextColourRole] = greyText;

    Field& date = addField(korr::String("Modified Date"));
    date.displayTextFunction = [](const vellora::InstalledEcu& e) {
        return installedDateText(e.modified);
    };
    date.secondTextFunction = tooltip;
    date.colourFunctions[korr::TextColourRole] = greyText;
    date.dataFunctions[korr::SortRole] = [](const vellora::InstalledEcu& e) {
        return korr::Variant(static_cast<std::int64_t>(e.modified));
    };
}

int EcuVersionTraits::compare(const vellora::InstalledEcu& a, const vellora::InstalledEcu& b,
                              int column) const
{
    if (column == 2)
        return a.modified < b.modified ? -1 : (a.modified > b.modified ? 1 : 0);
    return korr::FieldTraits<vellora::InstalledEcu>::compare(a, b, column);
}

std::vector<korr::String> sortedEcuNames(const InstalledEcuMap& map)
{
    std::vector<korr::String> names;
    names.reserve(map.size());
    for (const auto& entry : map)
        names.push_back(modelText(entry.first));
    std::stable_sort(names.begin(), names.end(), [](const korr::String& a, const korr::String& b) {
        return a.CmpNoCase(b) < 0;
    });
    return names;
}

std::vector<vellora::InstalledEcu>
sortedEcuVersions(const std::map<std::string, vellora::InstalledEcu>& versions)
{
    std::vector<vellora::InstalledEcu> list;
    list.reserve(versions.size());
    for (const auto& entry : versions)
        list.push_back(entry.second);
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.identity.version() < b.identity.version();
    });
    return list;
}

std::vector<EcuFilterOption> filterOptionList(EcuFilterOptions options)
{
    std::vector<EcuFilterOption> list;
    for (unsigned bit = 1; bit != 0 && bit <= options.bits(); bit <<= 1)
        if (options.bits() & bit)
            list.push_back(static_cast<EcuFilterOption>(bit));
    return list;
}

korr::String filterOptionDialogText(EcuFilterOptions options)
{
    return EcuDefinitionFileFilter(options.bits() & kAllEcuFilterBits);
}

bool scanDefinitionFolder(const korr::String& folder, EcuFilterOptions options,
                          InstalledEcuMap& out, const std::atomic<bool>* cancel,
                          const ScanProgress& progress, const vellora::EcuServices& services)
{
    out.clear();
    korr::String patterns;
    for (EcuFilterOption option : filterOptionList(options)) {
        const korr::String pattern = ecuFileTypePattern(static_cast<unsigned>(option));
        if (pattern.empty())
            continue;
        if (!patterns.empty())
            patterns += ";";
        patterns += pattern;
    }
    if (patterns.empty())
        return true;
    korr::ScanFolderOptions scan;
    scan.folder = folder;
    scan.recursive = false;
    std::vector<korr::String> files;
    korr::scanFolder(scan, patterns, files);
    std::sort(files.begin(), files.end());
    std::size_t done = 0;
    for (const korr::String& file : files) {
        if (cancel && cancel->load()) {
            out.clear();
            return false;
        }
        // One status read per file: whether it is still a file, and its time.
        korr::FileInfo info;
        if (korr::getFileInfo(file, info) && !(info.attributes & korr::platform::FILE_ATTRIBUTE_DIRECTORY)) {
            const vellora::EcuIdentityList identities = vellora::identitiesOfFile(file, services);
            vellora::InstalledEcu entry(file);
            entry.installPath = file;
            entry.modified = static_cast<std::int64_t>(info.lastWrite);
            int n = 0;
            for (const vellora::EcuIdentity& identity : identities) {
                entry.identity = identity;
                std::string key = file.toUtf8();
                if (n > 0)
                    key += "#" + std::to_string(n);
                ++n;
                out[identity.name()][key] = entry;
            }
        }
        ++done;
        if (progress)
            progress(done, files.size());
    }
    return true;
}

TaskPrompt uninstallPrompt(const vellora::InstalledEcu& entry, const korr::String& fullPath,
                           bool autoInstallActive, bool readOnly)
{
    const korr::String name = entry.identity.displayNameOrUnknown();
    TaskPrompt prompt;
    prompt.title = "Uninstall ECU";
    prompt.instruction = korr::String("Uninstall %0?").arg(name);
    prompt.content = fullPath;
    prompt.icon = "question.48x48.png";
    korr::String deleteText = korr::String("Delete %0").arg(name);
    if (readOnly)
        deleteText += " (read-only)";
    const TaskCommand deleteCommand{korr::DialogAnswer::Delete, deleteText,
                                    korr::String("delete.png"),
                                    korr::String("File will be permanently deleted from the ECU "
                                                 "definition store")};
    if (autoInstallActive) {
        prompt.commands.push_back(deleteCommand);
    } else {
        prompt.commands.push_back({korr::DialogAnswer::Ok, korr::String("Uninstall %0").arg(name),
                                   korr::String("go.png"),
                                   korr::String("ECU will be removed from the installation list")});
        if (!readOnly)
            prompt.commands.push_back(deleteCommand);
    }
    prompt.cancelButton = true;
    return prompt;
}

void deleteInstalledEcuFile(vellora::EcuInstallHandler& handler,
                            const vellora::InstalledEcu& entry)
{
    const korr::String path = entry.fullInstallPath(handler);
    // A read-only file stays: the store keeps what the user protected. A
    // file that is gone already only leaves the list.
    if (korr::isReadOnlyFile(path) || (!korr::deleteFile(path) && korr::pathExists(path)))
        throw korr::Exception(korr::String("Could not delete file \"%0\".").arg(path));
    handler.remove(entry);
}

namespace {
std::mutex editCommandLock;
std::optional<korr::String> editCommandRead;
} // namespace

korr::String definitionEditCommand()
{
    std::lock_guard<std::mutex> lock(editCommandLock);
    if (!editCommandRead) {
        korr::String command;
        try {
            korr::RegistryKey key(korr::registry::HKEY_CLASSES_ROOT,
                                  "Vdf File\\shell\\edit\\command");
            bool ok = false;
            const korr::RegistryValue value = key.queryValue(nullptr, &ok);
            if (ok)
                command = value.toString(korr::String(), &ok);
        } catch (const korr::Exception&) {
            command.clear();
        }
        editCommandRead = command;
    }
    return *editCommandRead;
}

void resetDefinitionEditCommand()
{
    std::lock_guard<std::mutex> lock(editCommandLock);
    editCommandRead.reset();
}

std::vector<std::string> editCommandArguments(const korr::String& command,
                                              const korr::String& path)
{
    std::vector<std::string> argv;
    const std::string text = command.toUtf8();
    const std::string file = path.toUtf8();
    std::string current;
    bool inQuotes = false;
    bool have = false;
    auto finish = [&] {
        if (!have)
            return;
        // One pass, so a path holding "%0" or "%1" is never replaced again.
        std::string argument;
        for (std::size_t i = 0; i < current.size(); ++i) {
            if (current[i] == '%' && i + 1 < current.size() &&
                (current[i + 1] == '0' || current[i + 1] == '1')) {
                argument += file;
                ++i;
            } else {
                argument += current[i];
            }
        }
        current = argument;
        argv.push_back(current);
        current.clear();
        have = false;
    };
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            finish();
        } else {
            current += c;
            have = true;
        }
    }
    finish();
    return argv;
}

} // namespace txcore
