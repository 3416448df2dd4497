#include "ecu/xcp/XcpSeedAndKeyDLL.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <string>

namespace vellora {

const wchar_t* const XcpSeedAndKeyDLL::kFolderKey = L"xcp/seed_and_key_folder";

korr::String XcpSeedAndKeyDLL::folder(const korr::ISettings& settings)
{
    const korr::String configured = settings.value(kFolderKey).toString();
    return configured.empty() ? defaultFolder() : configured;
}

korr::String XcpSeedAndKeyDLL::defaultFolder()
{
    return korr::userDataPath(L"seed_and_key", false);
}

korr::String XcpSeedAndKeyDLL::libraryPath(const korr::String& name, const korr::String& folder)
{
    const std::string text = name.toUtf8();
    if (text.empty() || folder.empty() ||
        text.find_first_of(std::string("/\\:\0", 4)) != std::string::npos ||
        text.find("..") != std::string::npos)
        return korr::String();
    const std::size_t dot = text.rfind('.');
    const std::string stem = dot == std::string::npos ? text : text.substr(0, dot);
    if (stem.empty())
        return korr::String();
    return korr::combinePath(folder, korr::String::fromUtf8(stem + ".so"));
}

std::vector<std::unique_ptr<XcpSeedAndKey>>
XcpSeedAndKeyDLL::loadLibraries(const std::vector<korr::String>& names, const korr::String& folder)
{
    std::vector<std::unique_ptr<XcpSeedAndKey>> handlers;
    for (const korr::String& name : names)
        handlers.push_back(std::make_unique<XcpSeedAndKeyDLL>(name, folder));
    return handlers;
}

XcpSeedAndKeyDLL::XcpSeedAndKeyDLL(const korr::String& name, const korr::String& folder)
    : name_(name), path_(libraryPath(name, folder))
{
    if (path_.empty()) {
        korr::logging::logWarning("XcpSeedAndKeyDLL: refused the seed & key library name \"", name_,
                                  "\"");
        return;
    }
    korr::logging::logInfo("XcpSeedAndKeyDLL: loading \"", name_, "\" from ", path_);
    if (!library_.load(path_)) {
        korr::logging::logWarning("XcpSeedAndKeyDLL: cannot load ", path_, ": ",
                                  korr::platform::libraryErrorText());
        return;
    }
    // A missing export leaves its function null; the call reports it.
    korr::platform::bindSymbol(library_.handle(), "XCP_GetAvailablePrivileges", privileges_);
    korr::platform::bindSymbol(library_.handle(), "XCP_ComputeKeyFromSeed", computeKey_);
}

std::int32_t XcpSeedAndKeyDLL::computeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength,
                                                  const std::uint8_t* seed, std::uint8_t* keyLength,
                                                  std::uint8_t* key)
{
    if (!computeKey_)
        throw korr::Exception(L"Seed & Key DLL does not contain XCP_ComputeKeyFromSeed function");
    return computeKey_(resource, seedLength, seed, keyLength, key);
}

std::int32_t XcpSeedAndKeyDLL::getAvailablePrivileges(std::uint8_t* privileges)
{
    if (!privileges_)
        throw korr::Exception(
            L"Seed & Key DLL does not contain XCP_GetAvailablePrivileges function");
    return privileges_(privileges);
}

} // namespace vellora
