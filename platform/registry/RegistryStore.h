#pragma once
// The key store behind platform/registry/Registry.h: one root's keys and
// values in memory, and the file form they are kept in.
//
// File form (all numbers unsigned 32-bit little-endian, texts UTF-8):
//   "KREG", version 1, key count, then per key:
//     path length, path, value count, then per value:
//       name length, name, type, data length, data
// Key paths are '\'-separated without empty parts; the root key is the empty
// path. Keys come parent first (the writer sorts them); a REG_DWORD holds 4
// bytes. Anything else is a damaged store.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korr::platform {

struct RegistryValueRecord
{
    std::wstring name; // empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValueRecord&) const = default;
};

struct RegistryKeyRecord
{
    std::wstring path; // as created, '\'-separated; empty for the root
    std::vector<RegistryValueRecord> values;

    // The value whose name matches without regard to ASCII case, or null.
    RegistryValueRecord* findValue(const std::wstring& name);
    bool removeValue(const std::wstring& name);
    void setValue(RegistryValueRecord value);

    bool operator==(const RegistryKeyRecord&) const = default;
};

class RegistryStore
{
public:
    // Files larger than this are not read.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    RegistryStore();

    // Key paths and value names compare without regard to ASCII case.
    static std::wstring fold(const std::wstring& text);

    // The key at a normalised path ("" is the root, which always exists), or null.
    RegistryKeyRecord* find(const std::wstring& path);
    // The key at a normalised path, created with its missing parents.
    RegistryKeyRecord& create(const std::wstring& path);
    bool hasSubKeys(const std::wstring& path) const;
    // The names of the direct sub-keys of a normalised path, as created, in
    // the order of their folded names (the enumeration order).
    std::vector<std::wstring> subKeyNames(const std::wstring& path) const;
    // Removes one key (not its sub-keys); the root stays.
    void remove(const std::wstring& path);

    const std::map<std::wstring, RegistryKeyRecord>& keys() const { return keys_; }

    bool operator==(const RegistryStore&) const = default;

private:
    std::map<std::wstring, RegistryKeyRecord> keys_; // by folded path
};

// Reads a store file. False, with the damage described in `error`, when the
// bytes are not one whole, well-formed store; `store` is then unspecified.
bool readRegistryStore(const std::uint8_t* bytes, std::size_t size, RegistryStore& store,
                       std::string& error);

std::vector<std::uint8_t> writeRegistryStore(const RegistryStore& store);

// The parent path of a normalised path ("" for a top-level key).
std::wstring parentRegistryPath(const std::wstring& path);

} // namespace korr::platform
