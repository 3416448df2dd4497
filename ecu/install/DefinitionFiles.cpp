#include "ecu/install/DefinitionFiles.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/FileHash.h"
#include "core/runtime/system/RegistryKey.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"

#include <mutex>

namespace vellora {
namespace {

struct DefinitionFileSettings
{
    std::mutex lock;
    korr::String archiveExtension = "ecudef";
    korr::String makerName = "KORR";
    A2lIdentityReader a2lReader;
};

DefinitionFileSettings& fileSettings()
{
    static DefinitionFileSettings settings;
    return settings;
}

korr::String lowerExtension(const korr::String& path)
{
    return korr::extensionText(path).lower();
}

} // namespace

korr::String definitionArchiveExtension()
{
    std::lock_guard guard(fileSettings().lock);
    return fileSettings().archiveExtension;
}

void setDefinitionArchiveExtension(const korr::String& extension)
{
    std::lock_guard guard(fileSettings().lock);
    fileSettings().archiveExtension = extension;
}

korr::String definitionMakerName()
{
    std::lock_guard guard(fileSettings().lock);
    return fileSettings().makerName;
}

void setDefinitionMakerName(const korr::String& name)
{
    std::lock_guard guard(fileSettings().lock);
    fileSettings().makerName = name;
}

bool isVdfFile(const korr::String& path)
{
    return lowerExtension(path) == "vdf";
}

bool isA2lFile(const korr::String& path)
{
    return lowerExtension(path) == "a2l";
}

bool isEcuDefArchiveFile(const korr::String& path)
{
    const korr::String ext = lowerExtension(path);
    return ext == "ecudef" || ext == "nuvecudef" || ext == "jevecudef" ||
           (!ext.empty() && ext == definitionArchiveExtension().lower());
}

bool isDefinitionFile(const korr::String& path)
{
    return isVdfFile(path) || isA2lFile(path) || isEcuDefArchiveFile(path);
}

void setA2lIdentityReader(A2lIdentityReader reader)
{
    std::lock_guard guard(fileSettings().lock);
    fileSettings().a2lReader = std::move(reader);
}

EcuIdentityList identitiesOfFile(const korr::String& path)
{
    EcuIdentityList out;
    try {
        if (isVdfFile(path)) {
            EcuIdentity identity = readVdfFileIdentity(path);
            if (!identity.empty())
                out.push_back(identity);
        } else if (isEcuDefArchiveFile(path)) {
            out = EcuDefArchive(path).identities();
        } else if (isA2lFile(path)) {
            A2lIdentityReader reader;
            {
                std::lock_guard guard(fileSettings().lock);
                reader = fileSettings().a2lReader;
            }
            if (reader && !reader(path, out))
                out.clear();
        }
    } catch (const korr::Exception&) {
        out.clear();
    }
    return out;
}

bool fileMatchesIdentity(const korr::String& path, const EcuIdentity& identity)
{
    if (!isDefinitionFile(path))
        return false;
    for (const EcuIdentity& own : identitiesOfFile(path))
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
        if (!ok)
            return {};
        return value.toString(korr::String(), &ok);
    } catch (const korr::Exception&) {
        return {};
    }
}

} // namespace vellora
