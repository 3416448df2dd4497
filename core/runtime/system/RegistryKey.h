#pragma once
// Registry keys and values (see platform/registry for the store behind them).
// Failures raise RegistryException as each call says. A key belongs to one
// thread at a time; the store behind it may be used from any thread.
#include "core/foundation/base/String.h"
#include "core/foundation/base/WinApiException.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace korr {

// The store's key handles, predefined roots, value types and access rights,
// with the store's own values (RegistryKey.cpp checks that they agree), so
// that callers need not see the store's interface.
namespace registry {

// An open key, or one of the roots below; 0 is no key.
using Handle = std::uint32_t;

inline constexpr Handle HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr Handle HKEY_CURRENT_USER = 0x80000001u;
inline constexpr Handle HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr Handle HKEY_USERS = 0x80000003u;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

} // namespace registry

struct RegistryValue
{
    std::uint32_t type = registry::REG_NONE;
    std::vector<std::uint8_t> data;

    RegistryValue() = default;
    RegistryValue(std::uint32_t type_, std::vector<std::uint8_t> data_)
        : type(type_), data(std::move(data_))
    {}
    // REG_DWORD: the four bytes of the number, least significant first.
    explicit RegistryValue(std::int32_t number);
    explicit RegistryValue(std::uint32_t number) : RegistryValue(std::int32_t(number)) {}
    // REG_DWORD 0 or 1.
    explicit RegistryValue(bool flag);
    // REG_SZ: the text's UTF-16LE code units and one NUL unit.
    explicit RegistryValue(const String& text);
    explicit RegistryValue(const wchar_t* text) : RegistryValue(String(text)) {}

    // Replaces the bytes, keeping the type.
    template <typename It>
    RegistryValue& assign(It first, It last)
    {
        data.assign(first, last);
        return *this;
    }

    // A REG_SZ value's text: UTF-16LE up to its first NUL, never reading past
    // the stored data (a value need not end in a NUL). Any other type gives
    // `fallback` with ok = false when `ok` is given, else raises
    // RegistryException "Incorrect type for conversion".
    String toString(const String& fallback = String(), bool* ok = nullptr) const;
    // A REG_DWORD value's number != 0. Any other type (or a DWORD shorter
    // than four bytes) gives false with ok = false when `ok` is given, else
    // raises RegistryException "Incorrect type for conversion".
    bool toBool(bool* ok = nullptr) const;
};

// An open key below a root (a predefined root or another open key), with the
// path it was opened at. Copies open the path again and own their handle.
class RegistryKey
{
public:
    using Handle = registry::Handle;

    explicit RegistryKey(Handle root = registry::HKEY_CURRENT_USER);
    // Opens `path` below `root` (errors as open()).
    RegistryKey(Handle root, const String& path, std::uint32_t access = registry::KEY_READ);
    RegistryKey(const RegistryKey& other);
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey other) noexcept;
    ~RegistryKey();

    // '/' becomes '\'; leading blanks and separators go, runs of '\' become
    // one, one trailing '\' goes.
    static String normalisePath(const String& path);
    // base\child normalised; the child alone, normalised, when the base is
    // empty ("Vdf File//shell/edit/" gives "Vdf File\shell\edit").
    static String joinPath(const String& base, const String& child);
    // joinPath(path(), sub).
    String subkeyPath(const String& sub) const { return joinPath(path_, sub); }

    // Opens the normalised `path` below the root, replacing the open handle.
    // Raises RegistryException "Failed to open registry path: %1" (the
    // normalised path) with the store's code on failure; the key held stays.
    void open(const String& path, std::uint32_t access = registry::KEY_READ);
    // Whether the key at subkeyPath(name) can be opened with `access`; a key
    // it opens is closed again at once. Raises nothing.
    bool hasSubKey(const String& name, std::uint32_t access = registry::KEY_READ) const;
    bool exists(const String& sub, std::uint32_t access = registry::KEY_READ) const
    {
        return hasSubKey(sub, access);
    }
    // The sub-key `name`, opened with this key's root and access.
    RegistryKey subKey(const String& name) const;

    // The path up to, not including, its last '\'; a path without one whole.
    String parentPath() const;
    // The key at parentPath() below the same root, opened for reading and
    // writing. Raises RegistryException "No parent item" without a root or
    // with an empty path (and as open() when the key cannot be opened).
    RegistryKey openParent() const;

    // A value (name null: the key's default value). Failures raise
    // RegistryException unless `ok` is given, which then reports them.
    RegistryValue queryValue(const wchar_t* name, bool* ok = nullptr) const;
    // True when the key holds a value of that name (empty data counts; a
    // sub-key of that name does not). Reads no data and raises nothing: any
    // failure of the query, an unopened key included, answers false.
    bool hasValue(const String& name) const;

    // The value's number when it exists as a REG_DWORD, else `fallback`.
    std::uint32_t dwordValue(const String& name, std::uint32_t fallback) const;
    // A REG_DWORD's number != 0; any other type, or no value, `fallback`.
    bool boolValue(const String& name, bool fallback) const;

    // Creates (or opens) joinPath(path(), subPath) below the root with
    // `access`, then holds it instead of the key held so far. Raises
    // RegistryException "Failed to create registry path: %1" and keeps the
    // held key open and unchanged when that fails.
    void create(const String& subPath, std::uint32_t access = registry::KEY_ALL_ACCESS);
    // Writes `value` under `name` (empty: the default value) in the held
    // key. Raises RegistryException "Failed to set value: %1\%2".
    void setValue(const String& name, const RegistryValue& value);

    // Deletes the key at the normalised `path` below `root` with all its
    // sub-keys, depth first (each key's first sub-key until none is left,
    // then the key). Errors are ignored: a key that is not there, or cannot
    // be opened, stays as it is, and so do keys nested more than 64 levels
    // below `path` (with the keys above them).
    static void deleteTree(Handle root, const String& path);

    Handle root() const { return root_; }
    Handle handle() const { return handle_; }
    std::uint32_t access() const { return access_; }
    const String& path() const { return path_; }

private:
    void close();

    Handle root_;
    Handle handle_ = 0;
    std::uint32_t access_ = registry::KEY_READ;
    String path_;
};

} // namespace korr
