#pragma once
// vellora::DurazuFlashDll: holds the external flash library "DurazuFlash.dll"
// and its two exports. The library runs vendor code with the CAN link, so it
// loads only from the folder trusted for ECU vendor libraries (the
// seed-and-key folder, see vellora::XcpSeedAndKeyDLL: "DurazuFlash.so" in
// that folder), never through the system's search path. The folder the
// program uses is the ECU services' flashLibraryFolder: the seed-and-key
// default folder unless start-up sets it (applyFolderSetting).
//
// load answers false, with the reason in errorText(), when the library is
// missing or lacks one of "CreateDurazuFlash" and "DestroyDurazuFlash"; both
// functions are then null. The library is freed when the holder ends. One
// thread at a time; the static functions from any thread.
#include "core/foundation/base/String.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/system/DllHandler.h"
#include "ecu/services/EcuServices.h"
#include "ecu/xcp/DurazuFlashInterface.h"

namespace vellora {

class DurazuFlashDll : public korr::DllHandler
{
public:
    static constexpr const wchar_t* kLibraryName = L"DurazuFlash.dll";

    // The trusted folder the requests load the library from: the services'
    // folder, or the seed-and-key default folder when that is empty.
    static korr::String folder(const EcuServices& services);
    // The seed-and-key folder setting ("xcp/seed_and_key_folder") becomes the
    // services' folder.
    static void applyFolderSetting(const korr::ISettings& settings, EcuServices& services);
    // The library's file in `folder`.
    static korr::String libraryPath(const korr::String& folder);

    // Loads the library from `folder` and looks up both exports.
    bool loadFrom(const korr::String& folder);
    const korr::String& errorText() const { return error_; }

    Durazu::CreateFunction createFunction() const { return create_; }
    Durazu::DestroyFunction destroyFunction() const { return destroy_; }

private:
    Durazu::CreateFunction create_ = nullptr;
    Durazu::DestroyFunction destroy_ = nullptr;
    korr::String error_;
};

} // namespace vellora
