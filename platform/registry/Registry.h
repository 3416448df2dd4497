#pragma once
// Stands in for the Win32 registry calls (RegOpenKeyExW, RegCreateKeyExW,
// RegQueryValueExW, RegSetValueExW, RegDeleteValueW, RegDeleteKeyW,
// RegCloseKey): a small key store of our own with one file per root in
// $XDG_CONFIG_HOME (or ~/.config) below KORR/TXv4/registry. Key paths and
// value names compare without regard to ASCII case. Results are Windows error
// codes: ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA for
// a buffer too small, ERROR_BADDB for a damaged store file (which is then
// left as it is). Every change is saved at once, through a temporary file
// that is flushed and renamed over the old one. Safe to call from any thread.
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korr::platform {

// An open key, or one of the roots below; 0 is no key.
using RegKey = std::uint32_t;

inline constexpr RegKey HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr RegKey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegKey HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr RegKey HKEY_USERS = 0x80000003u;

enum RegType : std::uint32_t
{
    REG_NONE = 0,
    REG_SZ = 1, // UTF-16LE with its terminating NUL
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4, // 4 bytes, little-endian
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum RegAccess : std::uint32_t
{
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

// Opens the key at `subKey` below `parent` ('\'-separated). An empty path
// below a root gives the root itself.
std::uint32_t regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                         RegKey& result);
// Opens the key, creating it and its missing parents.
std::uint32_t regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                           RegKey& result);
std::uint32_t regCloseKey(RegKey key);

// Reads a value (name null or empty: the key's default value). `type` may be
// null. With `data` null only the size is reported; with a buffer of *size
// bytes that is too small the result is ERROR_MORE_DATA and *size the size
// needed. On success *size is the value's size.
std::uint32_t regQueryValue(RegKey key, const wchar_t* name, std::uint32_t* type,
                            std::uint8_t* data, std::uint32_t* size);

std::uint32_t regSetValue(RegKey key, const wchar_t* name, std::uint32_t type,
                          const std::uint8_t* data, std::uint32_t size);
// A REG_SZ value: the text as UTF-16LE with its NUL.
std::uint32_t regSetString(RegKey key, const wchar_t* name, const std::wstring& text);
std::uint32_t regSetDword(RegKey key, const wchar_t* name, std::uint32_t value);

// Stands in for RegQueryInfoKeyW: the number of direct sub-keys of the key
// and the length of the longest sub-key name in characters (no NUL). Either
// pointer may be null. Needs KEY_QUERY_VALUE.
std::uint32_t regQueryInfoKey(RegKey key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLength);
// Stands in for RegEnumKeyExW: the name of the direct sub-key at `index`
// (from 0, in the order of the names without regard to case) into `name`, a
// buffer of *length characters that takes the name and its NUL; on success
// *length is the name's length without the NUL. ERROR_NO_MORE_ITEMS past the
// last sub-key, ERROR_MORE_DATA (nothing written) for a buffer too small.
// Needs KEY_ENUMERATE_SUB_KEYS.
std::uint32_t regEnumKey(RegKey key, std::uint32_t index, wchar_t* name, std::uint32_t* length);

std::uint32_t regDeleteValue(RegKey key, const wchar_t* name);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
std::uint32_t regDeleteKey(RegKey parent, const std::wstring& subKey);

// The folder of the store files: the default above, or the folder a guard of
// RegistryFolderHook puts in its place for its life (empty: the default):
//   const korr::platform::RegistryFolderScope registry(folder);
// Read by every call above on any thread: a guard ends only when no other
// thread may still use the store.
std::string registryFolder();
struct RegistryFolderTag;
using RegistryFolderHook = korr::GlobalHook<RegistryFolderTag, std::string>;
using RegistryFolderScope = RegistryFolderHook::Scope;

// Called at the start of every regQueryValue, outside the store's lock (tests
// use it to change a value between a caller's two queries, as another process
// could), while a guard holds it; read before the call.
struct RegistryQueryTag;
using RegistryQueryHook = korr::GlobalHook<RegistryQueryTag, void()>;

} // namespace korr::platform
