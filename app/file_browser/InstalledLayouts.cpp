#include "app/file_browser/InstalledLayouts.h"

#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/IdentityFileNames.h"

#include <filesystem>
#include <system_error>

namespace txcore {

korr::String installedDefaultLayoutPath(const vellora::EcuIdentity& identity,
                                        const korr::String& folder)
{
    const korr::String base =
        folder.empty() ? korr::commonDataPath(korr::String("tabs/default"), false) : folder;
    const auto inBase = [&](const korr::String& name) { return base + korr::String("/") + name; };
    const auto exists = [](const korr::String& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(korr::native_path::toPath(path), error);
    };
    const korr::String version = korr::String::fromUtf8(identity.version());
    const korr::String named = vellora::fileNameFor(identity, korr::String(".qxt"));
    if (!version.empty() && named != korr::String("qxt") && exists(inBase(named)))
        return inBase(named);
    const korr::String byVersion =
        vellora::composeFileName(korr::String(), version, korr::String(".qxt"));
    if (!version.empty() && exists(inBase(byVersion)))
        return inBase(byVersion);
    return inBase(korr::String("default.qxt"));
}

} // namespace txcore
