/*
 * Keeps registry keys and values in one file per root key. An open handle is an entry in openKeys
 * that holds just a root, a path and access rights, with no data. Operations on keys and values
 * take storeMutex, turn the handle into a path, load the root's whole file and work on that copy;
 * those that change something write the whole file back through save. Nothing read is kept between
 * calls, so each call sees the file as it is then.
 */
#include "platform/registry/Registry.h"

#include "platform/codepage/CodePage.h"
#include "platform/errors/WinError.h"
#include "platform/folders/KnownFolders.h"
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korr::platform {
namespace {

// What a handle stands for. The key itself may be deleted while the handle is open; loadKeyRecord
// then reports ERROR_KEY_DELETED.
struct OpenKey
{
    RegKey root = 0;
    std::wstring path; // normalised, below the root
    std::uint32_t access = 0;
};

// Guards the handle table and each load, change and save as one step. The helpers below expect the
// caller to hold it. It is not recursive, so a function that takes it must not call another that
// does.
std::mutex storeMutex;
std::map<RegKey, OpenKey> openKeys;
RegKey nextHandle = 1;

// The root keys form one range of values. newHandle stays below it, so a handle is never mistaken
// for a root.
bool isRoot(RegKey key)
{
    return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS;
}

const char* rootFileName(RegKey root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT.dat";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER.dat";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE.dat";
    // Only roots accepted by isRoot get here, which leaves HKEY_USERS.
    default:
        return "HKEY_USERS.dat";
    }
}

// A relative XDG_CONFIG_HOME is ignored. The result is empty when there is no home folder either,
// and load and save then answer ERROR_PATH_NOT_FOUND.
std::string defaultFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/')
        base = config;
    else if (std::string home = homeFolder(); !home.empty())
        base = home + "/.config";
    else
        return {};
    return base + "/KORR/TXv4/registry";
}

std::string folderLocked()
{
    const std::string& replaced = RegistryFolderHook::get();
    return replaced.empty() ? defaultFolder() : replaced;
}

std::string storePath(RegKey root)
{
    std::string folder = folderLocked();
    return folder.empty() ? std::string() : folder + "/" + rootFileName(root);
}

// Splits at '\' and joins again without empty parts.
std::wstring normalise(const std::wstring& path)
{
    // "\A\\B\" becomes "A\B". A path of separators alone becomes empty, which means the root
    // itself.
    std::wstring out;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find(L'\\', i);
        if (j == std::wstring::npos)
            j = path.size();
        if (j > i) {
            if (!out.empty())
                out += L'\\';
            out.append(path, i, j - i);
        }
        i = j + 1;
    }
    return out;
}

// Resolves a parent handle and a sub-path to a root and a full path.
std::uint32_t resolve(RegKey parent, const std::wstring& subKey, OpenKey& out)
{
    if (isRoot(parent)) {
        out.root = parent;
        out.path = normalise(subKey);
        return ERROR_SUCCESS;
    }
    auto it = openKeys.find(parent);
    if (it == openKeys.end())
        return ERROR_INVALID_HANDLE;
    out.root = it->second.root;
    // An empty subKey leaves a separator at the end, which normalise drops, so the result is the
    // parent's own path.
    out.path = normalise(it->second.path + L'\\' + subKey);
    return ERROR_SUCCESS;
}

std::uint32_t load(RegKey root, RegistryStore& store)
{
    store = RegistryStore();
    std::string path = storePath(root);
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that does not exist yet counts as an empty store. Other failures are reported, so
    // that a later save cannot replace a store that could not be read.
    if (fd < 0)
        return errno == ENOENT ? ERROR_SUCCESS : winErrorFromErrno(errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Taken before close, which may change errno.
            std::uint32_t code = winErrorFromErrno(errno);
            ::close(fd);
            return code;
        }
        if (n == 0)
            break;
        // Checked before the bytes are added, so the buffer never grows past the limit.
        if (bytes.size() + std::size_t(n) > RegistryStore::kMaxFileBytes) {
            ::close(fd);
            return ERROR_BADDB;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    std::string error;
    if (!readRegistryStore(bytes.data(), bytes.size(), store, error))
        return ERROR_BADDB;
    return ERROR_SUCCESS;
}

// write may take fewer bytes than offered, so it is repeated for the rest. On failure errno is
// left for the caller.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::uint32_t makeFolders(const std::string& folder)
{
    // Makes each parent in turn: "/a/b" gives "/a" at i = 2 and "/a/b" at i = 4. Starting at 1
    // skips the empty part before the first slash.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/')
            continue;
        std::string part = folder.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return winErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

// Writes the store to a temporary file beside the old one, flushes it and
// renames it over the old one, so a crash never leaves half a store behind.
std::uint32_t save(RegKey root, const RegistryStore& store)
{
    std::vector<std::uint8_t> bytes = writeRegistryStore(store);
    // The same limit as in load: a larger file could be written but never read again.
    if (bytes.size() > RegistryStore::kMaxFileBytes)
        return ERROR_OUTOFMEMORY;
    std::string folder = folderLocked();
    if (folder.empty())
        return ERROR_PATH_NOT_FOUND;
    if (std::uint32_t code = makeFolders(folder))
        return code;
    std::string target = folder + "/" + rootFileName(root);
    // In the same folder, so the rename stays within one file system and replaces the old file in
    // one step. mkostemp writes the chosen name into this string.
    std::string temp = target + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return winErrorFromErrno(errno);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        std::uint32_t code = winErrorFromErrno(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return code;
    }
    // close can still report a failed write. The rename is then skipped and the old store stays.
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        std::uint32_t code = winErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return code;
    }
    return ERROR_SUCCESS;
}

RegKey newHandle(const OpenKey& key)
{
    // Passes over 0, which means no key, and numbers still open. On reaching the root range the
    // search starts again at 1.
    while (nextHandle == 0 || nextHandle >= HKEY_CLASSES_ROOT || openKeys.count(nextHandle))
        nextHandle = nextHandle >= HKEY_CLASSES_ROOT ? 1 : nextHandle + 1;
    RegKey handle = nextHandle++;
    openKeys[handle] = key;
    return handle;
}

// The open key behind a handle, checked for the access an operation needs.
std::uint32_t keyOf(RegKey handle, std::uint32_t needed, OpenKey& out)
{
    if (isRoot(handle)) {
        // Roots are never in openKeys; they have an empty path and full access.
        out = OpenKey{handle, std::wstring(), KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    auto it = openKeys.find(handle);
    if (it == openKeys.end())
        return ERROR_INVALID_HANDLE;
    // Every needed bit must have been asked for when the key was opened.
    if ((it->second.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    out = it->second;
    return ERROR_SUCCESS;
}

// The store of the handle's root, loaded, and the handle's key record in it,
// for an operation that needs `needed`; the caller holds storeMutex.
std::uint32_t loadKeyRecord(RegKey handle, std::uint32_t needed, OpenKey& key,
                            RegistryStore& store, RegistryKeyRecord*& record)
{
    record = nullptr;
    if (std::uint32_t code = keyOf(handle, needed, key))
        return code;
    if (std::uint32_t code = load(key.root, store))
        return code;
    // The record points into `store`, so the caller must keep the store for as long as it uses the
    // record. Changes made through it are what save writes.
    record = store.find(key.path);
    return record ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

std::uint32_t openOrCreate(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                           RegKey& result, bool create)
{
    // A failed call leaves 0, never an old handle.
    result = 0;
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    if (std::uint32_t code = resolve(parent, subKey, key))
        return code;
    key.access = access;
    RegistryStore store;
    if (std::uint32_t code = load(key.root, store))
        return code;
    // Creating a key that exists just opens it and writes nothing.
    if (!store.find(key.path)) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        store.create(key.path);
        // Saved before a handle is made, so a failed write leaves no handle behind.
        if (std::uint32_t code = save(key.root, store))
            return code;
    }
    // Opening a root without a sub-path gives back the root, which takes no entry in openKeys and
    // which regCloseKey accepts without effect.
    if (isRoot(parent) && key.path.empty())
        result = parent;
    else
        result = newHandle(key);
    return ERROR_SUCCESS;
}

// A null name and an empty one mean the same value.
std::wstring valueName(const wchar_t* name)
{
    return name ? std::wstring(name) : std::wstring();
}

} // namespace

std::uint32_t regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                         RegKey& result)
{
    return openOrCreate(parent, subKey, access, result, false);
}

std::uint32_t regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                           RegKey& result)
{
    return openOrCreate(parent, subKey, access, result, true);
}

std::uint32_t regCloseKey(RegKey key)
{
    if (isRoot(key))
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(storeMutex);
    return openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// With null `data` only the type and size are reported. A buffer that is too small gets nothing
// copied: for a 4-byte value and *size 2 the answer is ERROR_MORE_DATA with *size set to 4.
std::uint32_t regQueryValue(RegKey handle, const wchar_t* name, std::uint32_t* type,
                            std::uint8_t* data, std::uint32_t* size)
{
    {
        // Runs before the lock is taken, so the hook may call registry functions itself without a
        // deadlock.
        const RegistryQueryHook::Value hook = RegistryQueryHook::get();
        if (hook)
            hook();
    }
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    RegistryStore store;
    RegistryKeyRecord* record = nullptr;
    if (std::uint32_t code = loadKeyRecord(handle, KEY_QUERY_VALUE, key, store, record))
        return code;
    const RegistryValueRecord* value = record->findValue(valueName(name));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    auto length = static_cast<std::uint32_t>(value->data.size());
    if (data) {
        if (*size < length) {
            *size = length;
            return ERROR_MORE_DATA;
        }
        std::copy(value->data.begin(), value->data.end(), data);
    }
    if (size)
        *size = length;
    return ERROR_SUCCESS;
}

std::uint32_t regSetValue(RegKey handle, const wchar_t* name, std::uint32_t type,
                          const std::uint8_t* data, std::uint32_t size)
{
    // Null data is accepted only with size 0, which stores an empty value. A REG_DWORD must have
    // exactly four bytes.
    if ((!data && size != 0) || (type == REG_DWORD && size != 4))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    RegistryStore store;
    RegistryKeyRecord* record = nullptr;
    if (std::uint32_t code = loadKeyRecord(handle, KEY_SET_VALUE, key, store, record))
        return code;
    RegistryValueRecord value;
    value.name = valueName(name);
    value.type = type;
    if (data)
        value.data.assign(data, data + size);
    record->setValue(std::move(value));
    return save(key.root, store);
}

// Stores UTF-16 with the low byte first and a closing zero that counts in the size: "AB" becomes
// 41 00 42 00 00 00, six bytes. The lock is left to regSetValue.
std::uint32_t regSetString(RegKey key, const wchar_t* name, const std::wstring& text)
{
    std::u16string units = wideToUtf16(text.data(), text.size());
    units.push_back(u'\0');
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    return regSetValue(key, name, REG_SZ, bytes.data(), std::uint32_t(bytes.size()));
}

std::uint32_t regSetDword(RegKey key, const wchar_t* name, std::uint32_t value)
{
    // Low byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
    std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                             std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    return regSetValue(key, name, REG_DWORD, bytes, 4);
}

std::uint32_t regQueryInfoKey(RegKey handle, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLength)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    RegistryStore store;
    RegistryKeyRecord* record = nullptr;
    if (std::uint32_t code = loadKeyRecord(handle, KEY_QUERY_VALUE, key, store, record))
        return code;
    const std::vector<std::wstring> names = store.subKeyNames(key.path);
    // Counts characters without the closing zero, so a buffer for regEnumKey needs one more. It
    // stays 0 when there are no sub-keys.
    std::size_t longest = 0;
    for (const std::wstring& name : names)
        longest = std::max(longest, name.size());
    if (subKeys)
        *subKeys = static_cast<std::uint32_t>(names.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = static_cast<std::uint32_t>(longest);
    return ERROR_SUCCESS;
}

std::uint32_t regEnumKey(RegKey handle, std::uint32_t index, wchar_t* name, std::uint32_t* length)
{
    if (!name || !length)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    RegistryStore store;
    RegistryKeyRecord* record = nullptr;
    if (std::uint32_t code = loadKeyRecord(handle, KEY_ENUMERATE_SUB_KEYS, key, store, record))
        return code;
    // The list is built anew for each call, so an index may mean another key once sub-keys were
    // added or deleted in between.
    const std::vector<std::wstring> names = store.subKeyNames(key.path);
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    const std::wstring& found = names[index];
    // On entry *length is the room including the closing zero, on return the length without it. A
    // name of 5 characters needs 6; with less, *length stays as it was.
    if (*length <= found.size())
        return ERROR_MORE_DATA;
    std::copy(found.begin(), found.end(), name);
    name[found.size()] = L'\0';
    *length = static_cast<std::uint32_t>(found.size());
    return ERROR_SUCCESS;
}

std::uint32_t regDeleteValue(RegKey handle, const wchar_t* name)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    RegistryStore store;
    RegistryKeyRecord* record = nullptr;
    if (std::uint32_t code = loadKeyRecord(handle, KEY_SET_VALUE, key, store, record))
        return code;
    // A name that is not there returns before save, so the file is not rewritten.
    if (!record->removeValue(valueName(name)))
        return ERROR_FILE_NOT_FOUND;
    return save(key.root, store);
}

std::uint32_t regDeleteKey(RegKey parent, const std::wstring& subKey)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    OpenKey key;
    if (std::uint32_t code = resolve(parent, subKey, key))
        return code;
    RegistryStore store;
    if (std::uint32_t code = load(key.root, store))
        return code;
    // A root cannot be deleted, nor can a key that still has sub-keys: those must go first.
    // Handles open on the deleted key stay in openKeys until they are closed.
    if (key.path.empty())
        return ERROR_ACCESS_DENIED;
    if (!store.find(key.path))
        return ERROR_FILE_NOT_FOUND;
    if (store.hasSubKeys(key.path))
        return ERROR_ACCESS_DENIED;
    store.remove(key.path);
    return save(key.root, store);
}

std::string registryFolder()
{
    // Code that already holds the lock must use folderLocked instead.
    std::lock_guard<std::mutex> lock(storeMutex);
    return folderLocked();
}

} // namespace korr::platform
