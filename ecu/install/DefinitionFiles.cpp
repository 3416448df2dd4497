/*
 * Sorts definition files into kinds by their extension and gets the identities they declare from
 * the reader for that kind. Matching a file against a requested identity builds on both steps.
 * Failures that arrive as korr::Exception become empty results here, so callers see no difference
 * between an unreadable file and one that declares nothing.
 */
#include "ecu/install/DefinitionFiles.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/FileHash.h"
#include "core/runtime/system/RegistryKey.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"

namespace vellora {
namespace {

korr::String lowerExtension(const korr::String& path)
{
    return korr::extensionText(path).lower();
}

} // namespace

bool isVdfFile(const korr::String& path)
{
    return lowerExtension(path) == "vdf";
}

bool isA2lFile(const korr::String& path)
{
    return lowerExtension(path) == "a2l";
}

bool isEcuDefArchiveFile(const korr::String& path, const EcuServices& services)
{
    const korr::String ext = lowerExtension(path);
    // A path without an extension is refused before the comparison, since it would otherwise match
    // an empty edition setting.
    return ext == "ecudef" || ext == "nuvecudef" || ext == "jevecudef" ||
           (!ext.empty() && ext == services.definitionArchiveExtension.lower());
}

bool isDefinitionFile(const korr::String& path, const EcuServices& services)
{
    return isVdfFile(path) || isA2lFile(path) || isEcuDefArchiveFile(path, services);
}

EcuIdentityList identitiesOfFile(const korr::String& path, const EcuServices& services)
{
    EcuIdentityList out;
    try {
        if (isVdfFile(path)) {
            EcuIdentity identity = readVdfFileIdentity(path);
            if (!identity.empty())
                out.push_back(identity);
        } else if (isEcuDefArchiveFile(path, services)) {
            out = EcuDefArchive(path, services.definitionArchiveKeys).identities();
        } else if (isA2lFile(path)) {
            // A reader that reports failure may already have added entries, so the list is emptied
            // rather than returned half filled.
            if (services.readA2lIdentities && !services.readA2lIdentities(path, out))
                out.clear();
        }
    } catch (const korr::Exception&) {
        out.clear();
    }
    return out;
}

bool fileMatchesIdentity(const korr::String& path, const EcuIdentity& identity,
                         const EcuServices& services)
{
    if (!isDefinitionFile(path, services))
        return false;
    // One match is enough: an archive with three identities fits when its third one does.
    for (const EcuIdentity& own : identitiesOfFile(path, services))
        if (EcuIdentity::matches(own, identity))
            return true;
    return false;
}

std::string fileSha1Text(const korr::String& path)
{
    try {
        const auto digest = korr::FileHash::sha1File(path);
        return korr::bytesToHex(digest.data(), digest.size());
    } catch (const korr::Exception&) {
        return {};
    }
}

std::string fileFingerprint(const EcuIdentity& identity, const korr::String& path)
{
    // A declared value is returned as it stands, without opening the file.
    if (auto sha1 = identity.stringValue("FileSha1"))
        return *sha1;
    return fileSha1Text(path);
}

korr::String registryDefinitionFolder()
{
    bool ok = false;
    try {
        korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER, "Software\\KORR\\Vellora");
        const korr::RegistryValue value = key.queryValue(L"Dir", &ok);
        // A missing value is reported through ok, while a failure to open the key arrives as an
        // exception; both give an empty folder.
        if (!ok)
            return {};
        return value.toString(korr::String(), &ok);
    } catch (const korr::Exception&) {
        return {};
    }
}

} // namespace vellora
