#pragma once
// Registry keys and values (see platform/registry for the store behind them).
#include "core/foundation/base/String.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <vector>

namespace korr {

struct RegistryValue
{
    std::uint32_t type = platform::REG_NONE;
    std::vector<std::uint8_t> data;

    // A REG_SZ value's text: UTF-16LE up to its first NUL, never reading past
    // the stored data (a value need not end in a NUL). Any other type gives
    // `fallback` with ok = false when `ok` is given, else raises
    // RegistryException "Incorrect type for conversion".
    String toString(const String& fallback = String(), bool* ok = nullptr) const;
};

// An open key below a root (a predefined root or another open key), with the
// path it was opened at. Copies open the path again and own their handle.
class RegistryKey
{
public:
    using Handle = platform::RegKey;

    explicit RegistryKey(Handle root = platform::HKEY_CURRENT_USER);
    // Opens `path` below `root` (errors as open()).
    RegistryKey(Handle root, const String& path, std::uint32_t access = platform::KEY_READ);
    RegistryKey(const RegistryKey& other);
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey other) noexcept;
    ~RegistryKey();

    // '/' becomes '\'; leading blanks and separators go, runs of '\' become
    // one, one trailing '\' goes.
    static String normalisePath(const String& path);
    // The child alone when the base is empty, else base\child normalised.
    static String joinPath(const String& base, const String& child);

    // Opens `path` below the root, replacing the open handle. Raises
    // RegistryException "Failed to open registry path: %1" on failure.
    void open(const String& path, std::uint32_t access = platform::KEY_READ);
    // Whether the sub-key `name` of this key's path can be opened.
    bool hasSubKey(const String& name, std::uint32_t access = platform::KEY_READ) const;
    // The sub-key `name`, opened with this key's root and access.
    RegistryKey subKey(const String& name) const;

    // A value (name null: the key's default value). Failures raise
    // RegistryException unless `ok` is given, which then reports them.
    RegistryValue queryValue(const wchar_t* name, bool* ok = nullptr) const;

    Handle root() const { return root_; }
    Handle handle() const { return handle_; }
    std::uint32_t access() const { return access_; }
    const String& path() const { return path_; }

private:
    void close();

    Handle root_;
    Handle handle_ = 0;
    std::uint32_t access_ = platform::KEY_READ;
    String path_;
};

} // namespace korr
