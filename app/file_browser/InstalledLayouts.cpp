/*
 * Builds the file names an ECU's default layout may have from the identity's name and version,
 * most specific first, and returns the path of the first that is a regular file in the base
 * folder. The files are only looked for, not opened, and nothing is kept between calls, so a
 * layout installed later is found by the next call. When none matches, the plain default's path is
 * returned unchecked.
 */
#include "app/file_browser/InstalledLayouts.h"

#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/IdentityFileNames.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace txcore {

korr::String installedDefaultLayoutPath(const vellora::EcuIdentity& identity,
                                        const korr::String& folder)
{
    const korr::String base =
        folder.empty() ? korr::commonDataPath(korr::String("tabs/default"), true) : folder;
    const auto inBase = [&](const korr::String& name) { return base + korr::String("/") + name; };
    // The error_code overload does not throw: a folder that is missing or cannot be read counts as
    // "not there", and the next candidate is tried.
    const auto exists = [](const korr::String& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(korr::native_path::toPath(path), error);
    };
    const korr::String name = korr::String::fromUtf8(identity.name());
    const korr::String version = korr::String::fromUtf8(identity.version());
    // Only the two newer names use the trimmed version; the older ones are built from the version
    // as it stands. Name "ECU1" with version " v2 " gives "default.ECU1v2.qxt", then
    // "defaultv2.qxt".
    const korr::String trimmed = version.trimmed();
    std::vector<korr::String> candidates;
    // The names the installer writes, "default.NAMEVERSION.qxt" and
    // "defaultVERSION.qxt", then those of older installations.
    candidates.push_back(korr::String("default.") + name + trimmed + korr::String(".qxt"));
    candidates.push_back(korr::String("default") + trimmed + korr::String(".qxt"));
    if (!version.empty()) {
        const korr::String named = vellora::fileNameFor(identity, korr::String(".qxt"));
        // A name that is nothing but the extension says nothing of the ECU, so it is not tried.
        if (named != korr::String("qxt"))
            candidates.push_back(named);
        candidates.push_back(
            vellora::composeFileName(korr::String(), version, korr::String(".qxt")));
    }
    // The order of the list is the precedence: a file with the ECU's name wins over one with the
    // version alone.
    for (const korr::String& candidate : candidates)
        if (exists(inBase(candidate)))
            return inBase(candidate);
    return inBase(korr::String("default.qxt"));
}

} // namespace txcore
