#include "ecu/xcp/DurazuFlashDll.h"

#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "platform/dynlib/DynamicLibrary.h"

namespace vellora {

korr::String DurazuFlashDll::folder(const EcuServices& services)
{
    return services.flashLibraryFolder.empty() ? XcpSeedAndKeyDLL::defaultFolder()
                                               : services.flashLibraryFolder;
}

void DurazuFlashDll::applyFolderSetting(const korr::ISettings& settings, EcuServices& services)
{
    services.flashLibraryFolder = XcpSeedAndKeyDLL::folder(settings);
}

korr::String DurazuFlashDll::libraryPath(const korr::String& folder)
{
    return XcpSeedAndKeyDLL::libraryPath(korr::String(kLibraryName), folder);
}

bool DurazuFlashDll::loadFrom(const korr::String& folder)
{
    create_ = nullptr;
    destroy_ = nullptr;
    error_ = korr::String();
    const korr::String path = libraryPath(folder);
    if (path.empty()) {
        error_ = korr::translate("No folder for vendor libraries is set");
        return false;
    }
    if (!load(path)) {
        error_ = korr::String(korr::translate("Cannot load %0: %1"))
                     .arg(path)
                     .arg(korr::String::fromUtf8(korr::platform::libraryErrorText()))
                     .str();
        return false;
    }
    const bool hasCreate = korr::platform::bindSymbol(handle(), Durazu::kCreateExport, create_);
    const bool hasDestroy = korr::platform::bindSymbol(handle(), Durazu::kDestroyExport, destroy_);
    if (!hasCreate || !hasDestroy) {
        error_ = korr::String(korr::translate("%0 lacks the export %1"))
                     .arg(path)
                     .arg(hasCreate ? Durazu::kDestroyExport : Durazu::kCreateExport)
                     .str();
        create_ = nullptr;
        destroy_ = nullptr;
        free();
        return false;
    }
    return true;
}

} // namespace vellora
