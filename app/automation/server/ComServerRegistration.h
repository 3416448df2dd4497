#pragma once
// The automation server's entries in the classes root of the registry
// store, and the two procedures the command line's "regserver" and
// "unregister" run. The store is the user's own (no administrator rights
// are needed or asked for), and nothing outside this process reads it: the
// entries say what a client would find, the server is reached only from
// inside the program.
//
// Registering writes, in this order: CLSID\<class id> (the description;
// LocalServer32 with the module path for a program without an extension or
// with ".exe" in any case, else InProcServer32 with "ThreadingModel"
// "Both"; ProgID; VersionIndependentProgID; TypeLib), "TXv4.Application"
// (CLSID, CurVer), "TXv4.Application.1" (CLSID), TypeLib\<library id>\1.0\0\win32.
// The first key or value that cannot be written ends it with
// E_ACCESSDENIED; what was written stays. The type library's steps check the
// built-in type catalogue (it is the program's type library) and add, or
// remove, its version key's FLAGS and HELPDIR and an Interface\<id> key per
// interface (name, the automation marshaller as proxy, the library and its
// version). Unregistering deletes the four trees and always succeeds.
//
// Main thread; the store itself may be used from any thread.
#include "app/scripting/ComTypes.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace korr {

inline constexpr const wchar_t* kComVersionIndependentProgId = L"TXv4.Application";
inline constexpr const wchar_t* kComProgId = L"TXv4.Application.1";
inline constexpr const wchar_t* kComDescription = L"TXv4 Application object";

// A GUID as the registry writes it: 8-4-4-4-12 lower-case hexadecimal
// digits in braces.
std::wstring comGuidText(const Guid& guid);

// The running program's full path (none when it cannot be found).
std::optional<std::filesystem::path> comModulePath();

// Each gives its HRESULT (see above); no module path: E_UNEXPECTED for the
// server, the Win32 "file not found" as an HRESULT for the library.
HRESULT comRegisterServer(const std::optional<std::filesystem::path>& module);
HRESULT comRegisterTypeLib(const std::optional<std::filesystem::path>& module);
HRESULT comUnregisterServer();
HRESULT comUnRegisterTypeLib(const std::optional<std::filesystem::path>& module);

// The two procedures: their first line and one line a step on `out` (a
// failure's on `err`); the server step's failure skips the library step.
// The result is the last step's HRESULT.
HRESULT comRegserver(const std::optional<std::filesystem::path>& module, std::ostream& out,
                     std::ostream& err);
HRESULT comUnregserver(const std::optional<std::filesystem::path>& module, std::ostream& out,
                       std::ostream& err);

} // namespace korr
