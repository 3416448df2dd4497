#include "platform/registry/RegistryStore.h"

#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"

#include <cstring>

namespace korr::platform {
namespace {

constexpr char kMagic[4] = {'K', 'R', 'E', 'G'};
constexpr std::uint32_t kVersion = 1;

class Reader
{
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : p_(bytes), end_(bytes + size) {}

    bool u32(std::uint32_t& v)
    {
        if (remaining() < 4)
            return false;
        v = std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 | std::uint32_t(p_[2]) << 16 |
            std::uint32_t(p_[3]) << 24;
        p_ += 4;
        return true;
    }
    bool bytes(std::size_t n, const std::uint8_t*& out)
    {
        if (remaining() < n)
            return false;
        out = p_;
        p_ += n;
        return true;
    }
    std::size_t remaining() const { return std::size_t(end_ - p_); }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const std::wstring& text)
{
    std::string utf8 = wideToMultiByte(CP_UTF8, text.data(), text.size());
    putU32(out, std::uint32_t(utf8.size()));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

// A length-prefixed UTF-8 text without NULs; false when it is cut short or
// not valid UTF-8 (decoding and encoding again must give the same bytes).
bool readText(Reader& in, std::wstring& text)
{
    std::uint32_t length = 0;
    const std::uint8_t* bytes = nullptr;
    if (!in.u32(length) || !in.bytes(length, bytes))
        return false;
    const char* chars = reinterpret_cast<const char*>(bytes);
    if (std::memchr(chars, 0, length))
        return false;
    text = multiByteToWide(CP_UTF8, chars, length);
    std::string again = wideToMultiByte(CP_UTF8, text.data(), text.size());
    return again.size() == length && std::memcmp(again.data(), chars, length) == 0;
}

bool isNormalisedPath(const std::wstring& path)
{
    if (path.empty())
        return true;
    if (path.front() == L'\\' || path.back() == L'\\')
        return false;
    return path.find(L"\\\\") == std::wstring::npos;
}

bool fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

} // namespace

RegistryValueRecord* RegistryKeyRecord::findValue(const std::wstring& name)
{
    std::wstring folded = RegistryStore::fold(name);
    for (RegistryValueRecord& v : values)
        if (RegistryStore::fold(v.name) == folded)
            return &v;
    return nullptr;
}

bool RegistryKeyRecord::removeValue(const std::wstring& name)
{
    RegistryValueRecord* v = findValue(name);
    if (!v)
        return false;
    values.erase(values.begin() + (v - values.data()));
    return true;
}

void RegistryKeyRecord::setValue(RegistryValueRecord value)
{
    if (RegistryValueRecord* v = findValue(value.name)) {
        v->type = value.type;
        v->data = std::move(value.data);
    } else {
        values.push_back(std::move(value));
    }
}

RegistryStore::RegistryStore()
{
    keys_.emplace(std::wstring(), RegistryKeyRecord{});
}

std::wstring RegistryStore::fold(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return folded;
}

RegistryKeyRecord* RegistryStore::find(const std::wstring& path)
{
    auto it = keys_.find(fold(path));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryKeyRecord& RegistryStore::create(const std::wstring& path)
{
    if (RegistryKeyRecord* key = find(path))
        return *key;
    if (!path.empty())
        create(parentRegistryPath(path));
    RegistryKeyRecord& key = keys_[fold(path)];
    key.path = path;
    return key;
}

bool RegistryStore::hasSubKeys(const std::wstring& path) const
{
    if (path.empty())
        return keys_.size() > 1;
    std::wstring prefix = fold(path) + L'\\';
    auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::wstring> RegistryStore::subKeyNames(const std::wstring& path) const
{
    std::vector<std::wstring> names;
    const std::wstring prefix = path.empty() ? std::wstring() : fold(path) + L'\\';
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        if (it->first.size() == prefix.size() ||
            it->first.find(L'\\', prefix.size()) != std::wstring::npos)
            continue;
        // The folded path and the one as created have the same length.
        names.push_back(it->second.path.substr(prefix.size()));
    }
    return names;
}

void RegistryStore::remove(const std::wstring& path)
{
    if (!path.empty())
        keys_.erase(fold(path));
}

std::wstring parentRegistryPath(const std::wstring& path)
{
    std::size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool readRegistryStore(const std::uint8_t* bytes, std::size_t size, RegistryStore& store,
                       std::string& error)
{
    store = RegistryStore();
    if (size > RegistryStore::kMaxFileBytes)
        return fail(error, "store file too large");
    Reader in(bytes, size);
    const std::uint8_t* magic = nullptr;
    std::uint32_t version = 0, keyCount = 0;
    if (!in.bytes(4, magic) || std::memcmp(magic, kMagic, 4) != 0)
        return fail(error, "not a store file");
    if (!in.u32(version) || version != kVersion)
        return fail(error, "unknown store version");
    if (!in.u32(keyCount))
        return fail(error, "store file cut short");
    bool rootSeen = false;
    // Every key takes at least 8 bytes, so the count cannot outrun the file
    // by more than the checks below catch.
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        std::wstring path;
        std::uint32_t valueCount = 0;
        if (!readText(in, path) || !in.u32(valueCount))
            return fail(error, "damaged key record");
        if (!isNormalisedPath(path))
            return fail(error, "damaged key path");
        RegistryKeyRecord* key = nullptr;
        if (path.empty()) {
            if (rootSeen)
                return fail(error, "duplicate key");
            rootSeen = true;
            key = store.find(path);
        } else {
            if (store.find(path))
                return fail(error, "duplicate key");
            if (!store.find(parentRegistryPath(path)))
                return fail(error, "key before its parent");
            key = &store.create(path);
        }
        for (std::uint32_t v = 0; v < valueCount; ++v) {
            RegistryValueRecord value;
            std::uint32_t dataLength = 0;
            const std::uint8_t* data = nullptr;
            if (!readText(in, value.name) || !in.u32(value.type) || !in.u32(dataLength) ||
                !in.bytes(dataLength, data))
                return fail(error, "damaged value record");
            if (value.type == REG_DWORD && dataLength != 4)
                return fail(error, "damaged number value");
            if (key->findValue(value.name))
                return fail(error, "duplicate value");
            value.data.assign(data, data + dataLength);
            key->values.push_back(std::move(value));
        }
    }
    if (in.remaining() != 0)
        return fail(error, "data after the last key");
    return true;
}

std::vector<std::uint8_t> writeRegistryStore(const RegistryStore& store)
{
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    putU32(out, kVersion);
    putU32(out, std::uint32_t(store.keys().size()));
    // Folded paths sort every parent before its children.
    for (const auto& [folded, key] : store.keys()) {
        putText(out, key.path);
        putU32(out, std::uint32_t(key.values.size()));
        for (const RegistryValueRecord& value : key.values) {
            putText(out, value.name);
            putU32(out, value.type);
            putU32(out, std::uint32_t(value.data.size()));
            out.insert(out.end(), value.data.begin(), value.data.end());
        }
    }
    return out;
}

} // namespace korr::platform
