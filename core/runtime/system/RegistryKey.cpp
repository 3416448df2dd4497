/*
 * Wraps the platform's registry store in a key object and a typed value. A key combines a root and
 * a normalised path with an open handle and its access mask. Opening, creating and finding
 * sub-keys start from the root with the full path, while values are read and written through the
 * handle that open or create obtained. Both replace the old handle only once they have the new
 * one, so a failure leaves the key where it was. Values hold raw bytes, low byte first, which the
 * constructors encode and the conversions decode.
 */
#include "core/runtime/system/RegistryKey.h"

#include "platform/errors/WinError.h"
#include "platform/registry/Registry.h"

#include <type_traits>
#include <utility>

namespace korr {

// The header's copies of the store's constants must keep the store's values.
static_assert(std::is_same_v<registry::Handle, platform::RegKey>);
static_assert(registry::HKEY_CLASSES_ROOT == platform::HKEY_CLASSES_ROOT);
static_assert(registry::HKEY_CURRENT_USER == platform::HKEY_CURRENT_USER);
static_assert(registry::HKEY_LOCAL_MACHINE == platform::HKEY_LOCAL_MACHINE);
static_assert(registry::HKEY_USERS == platform::HKEY_USERS);
// These type numbers travel both ways: setValue hands them to the store, and queryValue takes them
// back for the conversions to compare.
static_assert(registry::REG_NONE == platform::REG_NONE);
static_assert(registry::REG_SZ == platform::REG_SZ);
static_assert(registry::REG_EXPAND_SZ == platform::REG_EXPAND_SZ);
static_assert(registry::REG_BINARY == platform::REG_BINARY);
static_assert(registry::REG_DWORD == platform::REG_DWORD);
static_assert(registry::REG_MULTI_SZ == platform::REG_MULTI_SZ);
static_assert(registry::REG_QWORD == platform::REG_QWORD);
static_assert(registry::KEY_QUERY_VALUE == platform::KEY_QUERY_VALUE);
static_assert(registry::KEY_SET_VALUE == platform::KEY_SET_VALUE);
static_assert(registry::KEY_CREATE_SUB_KEY == platform::KEY_CREATE_SUB_KEY);
static_assert(registry::KEY_ENUMERATE_SUB_KEYS == platform::KEY_ENUMERATE_SUB_KEYS);
static_assert(registry::KEY_READ == platform::KEY_READ);
static_assert(registry::KEY_WRITE == platform::KEY_WRITE);
static_assert(registry::KEY_ALL_ACCESS == platform::KEY_ALL_ACCESS);

String RegistryValue::toString(const String& fallback, bool* ok) const
{
    // Only REG_SZ converts; REG_EXPAND_SZ is refused too. A caller that passes `ok` gets false and
    // the fallback, one that passes null gets an exception.
    if (type != registry::REG_SZ) {
        if (!ok)
            throw RegistryException(translate("Incorrect type for conversion"));
        *ok = false;
        return fallback;
    }
    if (ok)
        *ok = true;
    // Bounded by the stored size: a trailing odd byte is dropped.
    std::u16string units;
    // Joins two bytes into each UTF-16 unit, low byte first, and stops at the first zero unit or
    // at the end of the data, so a missing terminator does no harm. The bytes 41 00 42 00 00 00
    // give "AB".
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return String::fromUtf16(units.data(), units.size());
}

RegistryValue::RegistryValue(std::int32_t number) : type(registry::REG_DWORD)
{
    // Shifting the unsigned form gives the same bytes on any host: -2 is 0xFFFFFFFE and is stored
    // as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(number);
    data = {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
            std::uint8_t(bits >> 24)};
}

RegistryValue::RegistryValue(bool flag) : RegistryValue(std::int32_t(flag ? 1 : 0)) {}

RegistryValue::RegistryValue(const String& text) : type(registry::REG_SZ)
{
    const std::u16string units = text.toUtf16();
    // Two bytes for each unit and two for the terminator, which counts as part of the stored size:
    // "AB" takes (2 + 1) * 2 = 6 bytes.
    data.reserve((units.size() + 1) * 2);
    for (char16_t unit : units) {
        data.push_back(std::uint8_t(unit & 0xFF));
        data.push_back(std::uint8_t(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
}

RegistryKey::RegistryKey(Handle root) : root_(root) {}

RegistryKey::RegistryKey(Handle root, const String& path, std::uint32_t access) : root_(root)
{
    open(path, access);
}

// A copy opens a handle of its own, so that two keys never close the same one. That can fail, and
// then the copy throws.
RegistryKey::RegistryKey(const RegistryKey& other)
    : root_(other.root_), access_(other.access_), path_(other.path_)
{
    if (other.handle_)
        open(path_, access_);
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : root_(other.root_), handle_(std::exchange(other.handle_, 0)), access_(other.access_),
      path_(std::move(other.path_))
{}

// Takes its argument by value, so a copy that throws does so before this key is touched. After the
// swaps `other` holds the old handle and its destructor closes it.
RegistryKey& RegistryKey::operator=(RegistryKey other) noexcept
{
    std::swap(root_, other.root_);
    std::swap(handle_, other.handle_);
    std::swap(access_, other.access_);
    path_.swap(other.path_);
    return *this;
}

RegistryKey::~RegistryKey()
{
    close();
}

void RegistryKey::close()
{
    // The handle can be the root itself, which this key does not own. Clearing the handle
    // afterwards makes a second call harmless.
    if (handle_ && handle_ != root_)
        platform::regCloseKey(handle_);
    handle_ = 0;
}

// Gives the one spelling that the other methods store and join: "/Software//App/" becomes
// "Software\App". Leading spaces and separators go, runs of separators shrink to one, and a path
// of separators alone becomes empty, which stands for the root.
String RegistryKey::normalisePath(const String& path)
{
    std::wstring p = path.toStdWString();
    for (wchar_t& c : p)
        if (c == L'/')
            c = L'\\';
    std::size_t start = p.find_first_not_of(L" \\");
    p.erase(0, start == std::wstring::npos ? p.size() : start);
    std::wstring out;
    for (wchar_t c : p)
        if (!(c == L'\\' && !out.empty() && out.back() == L'\\'))
            out += c;
    if (!out.empty() && out.back() == L'\\')
        out.pop_back();
    return String(out);
}

String RegistryKey::joinPath(const String& base, const String& child)
{
    if (base.empty())
        return normalisePath(child);
    return normalisePath(base + L"\\" + child);
}

void RegistryKey::open(const String& path, std::uint32_t access)
{
    const String normalised = normalisePath(path);
    Handle opened = 0;
    std::uint32_t code = platform::regOpenKey(root_, normalised.toStdWString(), access, opened);
    if (code != platform::ERROR_SUCCESS)
        throw RegistryException(
            String(translate("Failed to open registry path: %1")).arg(normalised), code);
    // The old handle is closed only now, after the last step that reports failure by a code.
    // `normalised` is a separate string, so callers may pass path_ itself.
    close();
    handle_ = opened;
    access_ = access;
    path_ = normalised;
}

String RegistryKey::parentPath() const
{
    const auto last = path_.rfind(L'\\');
    return last == String::npos ? path_ : String(path_.substr(0, last));
}

RegistryKey RegistryKey::openParent() const
{
    if (root_ == 0 || path_.empty())
        throw RegistryException(translate("No parent item"));
    // Asks for read and write access whatever this key was opened with; a refusal throws from the
    // constructor.
    return RegistryKey(root_, parentPath(), registry::KEY_READ | registry::KEY_WRITE);
}

bool RegistryKey::hasSubKey(const String& name, std::uint32_t access) const
{
    Handle opened = 0;
    // Looks from the root by full path, so this key needs no open handle. An empty name tests the
    // key's own path.
    if (platform::regOpenKey(root_, joinPath(path_, name).toStdWString(), access, opened) !=
        platform::ERROR_SUCCESS)
        return false;
    if (opened != root_)
        platform::regCloseKey(opened);
    return true;
}

RegistryKey RegistryKey::subKey(const String& name) const
{
    RegistryKey key(root_);
    // The sub-key is opened with this key's own access mask, and a failure throws.
    key.open(joinPath(path_, name), access_);
    return key;
}

bool RegistryKey::hasValue(const String& name) const
{
    if (handle_ == 0)
        return false;
    const std::wstring wide = name.ToStdWstring();
    // With no buffers passed, the query only tells whether the value exists.
    return platform::regQueryValue(handle_, wide.c_str(), nullptr, nullptr, nullptr) ==
           platform::ERROR_SUCCESS;
}

namespace {

// The number of a REG_DWORD value of exactly four bytes.
bool dwordOf(const RegistryValue& value, std::uint32_t& out)
{
    if (value.type != registry::REG_DWORD || value.data.size() < 4)
        return false;
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // run into a sign bit.
    out = std::uint32_t(value.data[0]) | std::uint32_t(value.data[1]) << 8 |
          std::uint32_t(value.data[2]) << 16 | std::uint32_t(value.data[3]) << 24;
    return true;
}

} // namespace

bool RegistryValue::toBool(bool* ok) const
{
    std::uint32_t number = 0;
    if (!dwordOf(*this, number)) {
        if (!ok)
            throw RegistryException(translate("Incorrect type for conversion"));
        *ok = false;
        return false;
    }
    if (ok)
        *ok = true;
    return number != 0;
}

std::uint32_t RegistryKey::dwordValue(const String& name, std::uint32_t fallback) const
{
    const std::wstring wide = name.ToStdWstring();
    bool ok = false;
    // Passing `ok` makes a missing value come back as false instead of an exception; a wrong type
    // or fewer than four bytes also ends in the fallback.
    const RegistryValue value = queryValue(wide.c_str(), &ok);
    std::uint32_t number = 0;
    return ok && dwordOf(value, number) ? number : fallback;
}

bool RegistryKey::boolValue(const String& name, bool fallback) const
{
    const std::wstring wide = name.ToStdWstring();
    bool ok = false;
    const RegistryValue value = queryValue(wide.c_str(), &ok);
    std::uint32_t number = 0;
    return ok && dwordOf(value, number) ? number != 0 : fallback;
}

// Moves this object to the created key: after create("App") on "Software" its path is
// "Software\App", and a second create works below that.
void RegistryKey::create(const String& subPath, std::uint32_t access)
{
    const String joined = joinPath(path_, subPath);
    Handle created = 0;
    const std::uint32_t code =
        platform::regCreateKey(root_, joined.toStdWString(), access, created);
    if (code != platform::ERROR_SUCCESS)
        throw RegistryException(String(translate("Failed to create registry path: %1")).arg(joined),
                                code);
    close();
    handle_ = created;
    access_ = access;
    path_ = joined;
}

namespace {

// Keys nested deeper than any of ours are left where they are (with their
// parents): the walk's depth stays bounded whatever the store holds.
constexpr int kDeepestDeletion = 64;

void deleteKeyTree(registry::Handle root, const std::wstring& key, int depth)
{
    platform::RegKey open = 0;
    if (depth > kDeepestDeletion ||
        platform::regOpenKey(root, key, platform::KEY_ALL_ACCESS, open) != platform::ERROR_SUCCESS)
        return;
    for (;;) {
        wchar_t name[256];
        std::uint32_t length = 256;
        // Index 0 each time, because deleting a child moves the next one to the front; a rising
        // index would skip keys. `length` goes in as the buffer's size and comes back as the
        // name's length.
        if (platform::regEnumKey(open, 0, name, &length) != platform::ERROR_SUCCESS)
            break;
        const std::wstring child = key + L"\\" + std::wstring(name, length);
        deleteKeyTree(root, child, depth + 1);
        // A sub-key that would not go ends the walk rather than loop on it.
        platform::RegKey still = 0;
        // The recursive call reports nothing, so the child is looked up again. A key left at depth
        // 65 is found here by its parent, and each parent above stops in the same way.
        if (platform::regOpenKey(root, child, platform::KEY_READ, still) == platform::ERROR_SUCCESS) {
            platform::regCloseKey(still);
            break;
        }
    }
    platform::regCloseKey(open);
    platform::regDeleteKey(root, key);
}

} // namespace

void RegistryKey::deleteTree(Handle root, const String& path)
{
    const std::wstring key = normalisePath(path).toStdWString();
    if (!key.empty()) // never a root
        deleteKeyTree(root, key, 0);
}

void RegistryKey::setValue(const String& name, const RegistryValue& value)
{
    const std::wstring wide = name.ToStdWstring();
    const std::uint32_t code =
        platform::regSetValue(handle_, wide.c_str(), value.type, value.data.data(),
                              static_cast<std::uint32_t>(value.data.size()));
    if (code != platform::ERROR_SUCCESS)
        throw RegistryException(
            String(translate("Failed to set value: %1\\%2")).arg(path_).arg(name), code);
}

RegistryValue RegistryKey::queryValue(const wchar_t* name, bool* ok) const
{
    RegistryValue value;
    std::uint32_t size = 0;
    // The first query passes no buffer and learns only the type and the size in bytes.
    std::uint32_t code = platform::regQueryValue(handle_, name, &value.type, nullptr, &size);
    if (code != platform::ERROR_SUCCESS) {
        if (ok) {
            *ok = false;
            return value;
        }
        if (name)
            throw RegistryException(
                String(translate("Failed to query value: %1\\%2")).arg(path_).arg(String(name)),
                code);
        throw RegistryException(String(translate("Failed to query value for key %1")).arg(path_),
                                code);
    }
    // The value may change between the queries (another writer): one more
    // try with the size then reported.
    value.data.resize(size);
    std::uint32_t capacity = size;
    code = platform::regQueryValue(handle_, name, &value.type, value.data.data(), &size);
    // An empty vector may give a null data pointer, which turns the second query into another size
    // query; success with a size above the capacity therefore also means the bytes are still to be
    // read. A value that grew from 4 to 10 bytes is read again with room for 10.
    if (code == platform::ERROR_MORE_DATA || (code == platform::ERROR_SUCCESS && size > capacity)) {
        value.data.resize(size);
        capacity = size;
        code = platform::regQueryValue(handle_, name, &value.type, value.data.data(), &size);
    }
    if (code != platform::ERROR_SUCCESS) {
        value.data.clear();
        if (ok) {
            *ok = false;
            return value;
        }
        throw RegistryException(code);
    }
    // Only what was read: a value that shrank leaves no stale bytes behind.
    value.data.resize(std::min(size, capacity));
    if (ok)
        *ok = true;
    return value;
}

} // namespace korr
