/*
 * Builds the default search list in three layers: the overload without arguments fetches the
 * process-wide store and settings, the next one reads the last folder and the registry's, and the
 * first merges the three.
 */
#include "app/installation/DefaultSearchFolders.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuInstallHandler.h"

#include <algorithm>

namespace txcore {

std::vector<korr::String> defaultSearchFolders(const korr::String& storeFolder,
                                               const korr::String& lastFolder,
                                               const korr::String& registryFolder)
{
    // The store's folder goes in unchecked, so the result has at least one entry.
    std::vector<korr::String> folders{storeFolder};
    for (const korr::String& folder : {lastFolder, registryFolder}) {
        if (folder.empty())
            continue;
        // Compares with everything listed so far: a registry folder equal to either the store's or
        // the last folder is dropped.
        if (std::none_of(folders.begin(), folders.end(), [&](const korr::String& listed) {
                return korr::pathsEqual(listed, folder);
            }))
            folders.push_back(folder);
    }
    return folders;
}

std::vector<korr::String> defaultSearchFolders(const korr::String& storeFolder,
                                               korr::Settings* settings)
{
    korr::String lastFolder;
    if (settings) {
        try {
            lastFolder = settings->getLastFolder(L"vdf");
        } catch (const korr::Exception&) {
            // A store without remembered folders has no last folder.
        }
    }
    return defaultSearchFolders(storeFolder, lastFolder, vellora::registryDefinitionFolder());
}

std::vector<korr::String> defaultSearchFolders()
{
    // The cast gives null for settings of another type, which the called overload treats as no
    // last folder.
    return defaultSearchFolders(vellora::EcuInstallHandler::instance().folder(),
                                dynamic_cast<korr::Settings*>(korr::installedUserSettings()));
}

} // namespace txcore
