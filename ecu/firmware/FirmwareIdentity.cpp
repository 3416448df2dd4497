#include "ecu/firmware/FirmwareIdentity.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "ecu/firmware/FirmwareImage.h"
#include "ecu/firmware/PgmPackage.h"

#include <exception>

namespace vellora {

namespace {
// The extension after the last dot of the file name, lower case; empty
// without one.
korr::String firmwareExtension(const korr::String& path)
{
    const std::wstring text = path.toStdWString();
    const std::size_t slash = text.find_last_of(L"/\\");
    const std::size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return korr::String();
    return korr::String(text.substr(dot + 1)).lower();
}
} // namespace

bool readFinIdentity(const korr::String& path, EcuIdentity& identity)
{
    identity = EcuIdentity();
    // Opening throws "Failed to open file '%0'" for a missing or unreadable file.
    korr::MemoryMappedFile file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                                          korr::TFileStream::ModeOpenRead);
    const std::uint64_t size = file.size();
    if (size == 0)
        return false;
    const void* view = file.mapAll();
    if (!view)
        throw korr::Exception(
            korr::String(korr::translate("Failed to read firmware file '%0'")).arg(path).str());
    identity = findEmbeddedIdentity(static_cast<const std::uint8_t*>(view), std::size_t(size));
    file.unmap(const_cast<void*>(view));
    return !identity.empty();
}

bool readFirmwareIdentity(const korr::String& path, EcuIdentity& identity)
{
    identity = EcuIdentity();
    const korr::String extension = firmwareExtension(path);
    if (extension == "bin") {
        identity = identifyFirmwareImage(path).identity;
        return !identity.empty();
    }
    if (extension == "finx") {
        try {
            PgmPackage package;
            package.open(path);
            identity = package.identity();
        } catch (const std::exception&) {
            identity = EcuIdentity();
        }
        return !identity.empty();
    }
    return readFinIdentity(path, identity);
}

} // namespace vellora
