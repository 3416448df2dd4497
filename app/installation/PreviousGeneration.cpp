#include "app/installation/PreviousGeneration.h"

#include "app/settings/CalBrowserSettings.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"

namespace txcore {

using korr::String;

String previousGenerationDefaultFolder()
{
    return korr::combinePath(korr::programFilesX86Folder(), L"KORR/TXv3");
}

String previousGenerationFolder(int kind)
{
    if (kind != kPreviousCalibrationFolder)
        return {};
    try {
        const String dirKey = korr::RegistryKey::joinPath(kPreviousGenerationKey, L"Dir");
        korr::RegistryKey dir(korr::registry::HKEY_CURRENT_USER);
        if (dir.hasSubKey(dirKey)) {
            dir.open(dirKey);
            bool ok = false;
            const korr::RegistryValue value = dir.queryValue(L"Cal", &ok);
            if (ok) {
                String folder = value.toString(String(), &ok);
                if (ok)
                    return folder;
            }
        }
    } catch (const korr::Exception&) {
    }
    return korr::combinePath(previousGenerationDefaultFolder(), L"Calibrations");
}

bool importPreviousFolderSettings()
{
    const bool ecuBefore = korr::CalBrowserSettings::useEcuFolders();
    const bool versionBefore = korr::CalBrowserSettings::useVersionFolders();
    bool ecuFolders = ecuBefore;
    bool versionFolders = versionBefore;
    try {
        korr::RegistryKey root(korr::registry::HKEY_CURRENT_USER);
        if (root.hasSubKey(kPreviousGenerationKey)) {
            const korr::RegistryKey previous(korr::registry::HKEY_CURRENT_USER,
                                             kPreviousGenerationKey);
            if (previous.hasSubKey(L"Defaults")) {
                const korr::RegistryKey defaults = previous.subKey(L"Defaults");
                bool found = false;
                const korr::RegistryValue ecu = defaults.queryValue(L"UseECUDirectories", &found);
                if (found) {
                    ecuFolders = ecu.toBool();
                    if (ecuFolders) {
                        const korr::RegistryValue version =
                            defaults.queryValue(L"UseVersionDirectories", &found);
                        if (found)
                            versionFolders = version.toBool();
                    }
                }
            }
        }
        korr::CalBrowserSettings::setUseEcuFolders(ecuFolders);
        korr::CalBrowserSettings::setUseVersionFolders(versionFolders);
        return true;
    } catch (const korr::RegistryException&) {
        korr::CalBrowserSettings::setUseEcuFolders(ecuBefore);
        korr::CalBrowserSettings::setUseVersionFolders(versionBefore);
        return false;
    }
}

std::vector<FileCopy> calibrationCopies(const String& source, const String& destination)
{
    String folder = source;
    if (folder.length() > 1 && (folder.EndsWith(L"\\") || folder.EndsWith(L"/")))
        folder = folder.mid(0, static_cast<std::ptrdiff_t>(folder.length() - 1));
    korr::ScanFolderOptions options;
    options.folder = folder;
    options.recursive = true;
    std::vector<String> found;
    korr::scanFolder(options, L"*.cal", found);
    std::vector<FileCopy> copies;
    copies.reserve(found.size());
    for (const String& path : found) {
        // The scan answers paths that start with the folder it was given.
        if (!path.StartsWith(folder))
            continue;
        copies.push_back(
            {path, destination + path.mid(static_cast<std::ptrdiff_t>(folder.length()))});
    }
    return copies;
}

bool copyFilesAsking(const std::vector<FileCopy>& files, FileCopyHost& host)
{
    bool allCopied = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileCopy& file = files[i];
        if (!host.progress(i, files.size(), file))
            return false;
        String target = file.to;
        bool replace = false;
        if (korr::pathExists(target)) {
            switch (host.askExisting(file)) {
            case ExistingFileAnswer::Replace:
                replace = true;
                break;
            case ExistingFileAnswer::KeepBoth:
                target = korr::uniqueCopyName(target);
                break;
            case ExistingFileAnswer::Skip:
                continue;
            case ExistingFileAnswer::Cancel:
                return false;
            }
        }
        // copyFile writes beside the target and renames it over (a link at
        // the target is replaced, never followed).
        if (!korr::createDirectories(korr::parentPath(target)) ||
            !korr::copyFile(file.from, target, replace)) {
            allCopied = false;
            host.failed(file);
        }
    }
    return allCopied;
}

} // namespace txcore
