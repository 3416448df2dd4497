#pragma once
// A seed-and-key algorithm in an ECU vendor's shared library, named by the
// A2L file (SEED_AND_KEY_EXTERNAL_FUNCTION), exporting the two C functions
// "XCP_GetAvailablePrivileges" and "XCP_ComputeKeyFromSeed".
//
// The name comes from an untrusted file, so libraries load only from the
// seed-and-key folder (the setting "xcp/seed_and_key_folder", by default
// "seed_and_key" in the user's data folder), never through the system's
// search path. An A2L name maps to a file of that folder by its stem: the
// name without its last extension, plus ".so" ("SeedNKey.dll" and
// "SeedNKey" both load "<folder>/SeedNKey.so"; case is kept). A name that is
// empty, holds a path separator ('/' or '\'), a drive colon, a zero byte or
// "..", or whose stem is empty, is refused without touching the file system.
// The resolved path, the refusal, or why the library did not load is
// written to the trace log.
//
// A library that did not load, or was refused, leaves isLoaded() false and
// both functions null; an export that is missing leaves its function null.
// Nothing is reported at construction. Calling a missing function raises
// korr::Exception "Seed & Key DLL does not contain XCP_ComputeKeyFromSeed
// function" (or "... XCP_GetAvailablePrivileges function"). Destruction
// frees the library when one was loaded. One thread at a time.
#include "ecu/xcp/XcpSeedAndKey.h"

#include "core/foundation/base/String.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/system/DllHandler.h"

#include <memory>
#include <vector>

namespace vellora {

class XcpSeedAndKeyDLL : public XcpSeedAndKey
{
public:
    // The setting that holds the seed-and-key folder.
    static const wchar_t* const kFolderKey;

    // The configured folder, or defaultFolder() when none is set.
    static korr::String folder(const korr::ISettings& settings);
    // "seed_and_key" in the user's data folder (not created).
    static korr::String defaultFolder();
    // The file `name` stands for in `folder`; empty when the name is refused.
    static korr::String libraryPath(const korr::String& name, const korr::String& folder);
    // One handler per name, in order, each loaded from `folder`: the
    // seed-and-key libraries an ECU definition names, as the XCP master loads
    // them when it first unlocks a resource.
    static std::vector<std::unique_ptr<XcpSeedAndKey>>
    loadLibraries(const std::vector<korr::String>& names, const korr::String& folder);

    XcpSeedAndKeyDLL(const korr::String& name, const korr::String& folder);
    ~XcpSeedAndKeyDLL() override = default;
    XcpSeedAndKeyDLL(const XcpSeedAndKeyDLL&) = delete;
    XcpSeedAndKeyDLL& operator=(const XcpSeedAndKeyDLL&) = delete;

    // The name as the A2L file gives it, and the file it resolved to (empty
    // when refused).
    const korr::String& name() const { return name_; }
    const korr::String& path() const { return path_; }

    bool isLoaded() const override { return library_.handle() != nullptr; }
    std::int32_t computeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength,
                                    const std::uint8_t* seed, std::uint8_t* keyLength,
                                    std::uint8_t* key) override;
    std::int32_t getAvailablePrivileges(std::uint8_t* privileges) override;

private:
    // The C calling convention of the exports.
    using GetAvailablePrivilegesFunction = std::int32_t (*)(std::uint8_t* privileges);
    using ComputeKeyFromSeedFunction = std::int32_t (*)(std::uint8_t resource,
                                                        std::uint8_t seedLength,
                                                        const std::uint8_t* seed,
                                                        std::uint8_t* keyLength, std::uint8_t* key);

    korr::String name_;
    korr::String path_;
    korr::DllHandler library_;
    GetAvailablePrivilegesFunction privileges_ = nullptr;
    ComputeKeyFromSeedFunction computeKey_ = nullptr;
};

} // namespace vellora
