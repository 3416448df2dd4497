#include "core/runtime/system/RegistryKey.h"

#include "platform/errors/WinError.h"
#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <cwchar>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using korr::RegistryKey;
using korr::RegistryValue;
using korr::String;
namespace platform = korr::platform;

TEST(RegistryKey, NormaliseAndJoinPaths)
{
    const std::pair<const wchar_t*, const wchar_t*> normalised[] = {
        {L" /Software//Vendor/App/", L"Software\\Vendor\\App"},
        {L"", L""},
        {L"/ \\", L""},
        {L"\\\\a\\\\\\b\\\\", L"a\\b"},
        {L"a b ", L"a b "},
    };
    for (auto [in, out] : normalised)
        EXPECT_EQ(RegistryKey::normalisePath(in), out) << String(in);

    EXPECT_EQ(RegistryKey::joinPath(L"", L"a//b"), L"a\\b");
    EXPECT_EQ(RegistryKey::joinPath(L"", L"Vdf File//shell/edit/"), L"Vdf File\\shell\\edit");
    EXPECT_EQ(RegistryKey::joinPath(L"Software", L"KORR"), L"Software\\KORR");
    EXPECT_EQ(RegistryKey::joinPath(L"Software\\", L"/KORR/"), L"Software\\KORR");
}

namespace {

class RegistryKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RegKey key = 0;
        ASSERT_EQ(platform::regCreateKey(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora",
                                         platform::KEY_ALL_ACCESS, key),
                  0u);
        platform::regSetString(key, L"current", L"4.1");
        platform::regSetDword(key, L"runs", 3);
        platform::regCloseKey(key);
    }
    static void setCurrent(const std::wstring& text)
    {
        platform::RegKey key = 0;
        platform::regOpenKey(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora",
                             platform::KEY_ALL_ACCESS, key);
        platform::regSetString(key, L"current", text);
        platform::regCloseKey(key);
    }

    korr::testing::TempDir dir_;
    const platform::RegistryFolderScope registry_{dir_.path().string()};
};

String systemText(std::uint32_t code)
{
    return korr::winErrorText(code);
}

} // namespace

TEST_F(RegistryKeys, SubKeysAndCopiesOpenTheirOwnHandles)
{
    RegistryKey korr(platform::HKEY_CURRENT_USER, L"Software\\KORR");
    EXPECT_TRUE(korr.hasSubKey(L"Vellora"));
    EXPECT_TRUE(korr.hasSubKey(L"/vellora/"));
    EXPECT_FALSE(korr.hasSubKey(L"Other"));

    RegistryKey vellora = korr.subKey(L"Vellora");
    EXPECT_EQ(vellora.path(), L"Software\\KORR\\Vellora");
    EXPECT_EQ(vellora.access(), platform::KEY_READ);
    EXPECT_EQ(vellora.queryValue(L"current").toString(), L"4.1");

    auto copy = std::make_unique<RegistryKey>(vellora);
    EXPECT_NE(copy->handle(), vellora.handle());
    EXPECT_EQ(copy->path(), vellora.path());
    RegistryKey survivor = *copy;
    copy.reset(); // closes only the copy's own handle
    EXPECT_EQ(survivor.queryValue(L"current").toString(), L"4.1");
    EXPECT_EQ(vellora.queryValue(L"runs").type, platform::REG_DWORD);
}

TEST_F(RegistryKeys, FailuresNameThePathAndCarryTheCode)
{
    RegistryKey key(platform::HKEY_CURRENT_USER, L"Software\\KORR");
    try {
        key.open(L"Software\\Missing");
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_EQ(e.errorCode(), platform::ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(e.message(), L"Failed to open registry path: Software\\Missing\r\n\r\n" +
                                   systemText(platform::ERROR_FILE_NOT_FOUND));
    }
    // The message names the path as it was looked up.
    try {
        key.open(L" /Software//Missing/");
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Failed to open registry path: Software\\Missing\r\n"))
            << e.message();
    }
    // The failed open left the key as it was.
    EXPECT_EQ(key.path(), L"Software\\KORR");
    EXPECT_TRUE(key.hasSubKey(L"Vellora"));

    bool ok = true;
    RegistryValue missing = key.queryValue(L"missing", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(missing.data.empty());
    try {
        key.queryValue(L"missing");
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_EQ(e.errorCode(), platform::ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(e.message(), L"Failed to query value: Software\\KORR\\missing\r\n\r\n" +
                                   systemText(platform::ERROR_FILE_NOT_FOUND));
    }
    try {
        key.queryValue(nullptr);
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_EQ(e.message(), L"Failed to query value for key Software\\KORR\r\n\r\n" +
                                   systemText(platform::ERROR_FILE_NOT_FOUND));
    }
}

TEST_F(RegistryKeys, ValueChangedBetweenTheQueriesIsReadAsItIsNow)
{
    RegistryKey key(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora");
    for (const wchar_t* replacement : {L"4.12.0.1234-long-build-name", L"4"}) {
        int calls = 0;
        std::optional<platform::RegistryQueryHook::Scope> changeBetween;
        changeBetween.emplace([&] {
            if (++calls == 2) // after the size was asked, before the read
                setCurrent(replacement);
        });
        bool ok = false;
        RegistryValue value = key.queryValue(L"current", &ok);
        changeBetween.reset();
        EXPECT_TRUE(ok);
        EXPECT_EQ(value.data.size(), (std::wcslen(replacement) + 1) * 2) << String(replacement);
        EXPECT_EQ(value.toString(), replacement);
        setCurrent(L"4.1");
    }
}

TEST(RegistryValue, TextIsBoundedByTheStoredData)
{
    struct Case
    {
        std::vector<std::uint8_t> data;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{'4', 0, '.', 0, '1', 0, 0, 0}, L"4.1"},
        {{'a', 0, 'b', 0, 'c', 0}, L"abc"},   // no terminating NUL
        {{'a', 0, 'b', 0, 'c'}, L"ab"},       // odd size: the last byte is no unit
        {{'a', 0, 0, 0, 'b', 0, 0, 0}, L"a"}, // ends at the first NUL
        {{}, L""},
        {{0x3D, 0xD8, 0x00, 0xDE, 0, 0}, L"\U0001F600"}, // surrogate pair
    };
    for (const Case& c : cases) {
        RegistryValue value{platform::REG_SZ, c.data};
        bool ok = false;
        EXPECT_EQ(value.toString(L"fallback", &ok), c.text);
        EXPECT_TRUE(ok);
    }
}

TEST(RegistryValue, OtherTypesGiveTheFallbackOrRaise)
{
    RegistryValue number{platform::REG_DWORD, {1, 0, 0, 0}};
    bool ok = true;
    EXPECT_EQ(number.toString(L"fallback", &ok), L"fallback");
    EXPECT_FALSE(ok);
    platform::setLastError(0);
    try {
        number.toString();
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Incorrect type for conversion\r\n\r\n"));
    }
}

TEST(RegistryException, TextAloneTakesTheLastError)
{
    platform::setLastError(platform::ERROR_ACCESS_DENIED);
    korr::RegistryException e(String(L"Cannot read key"));
    EXPECT_EQ(e.errorCode(), platform::ERROR_ACCESS_DENIED);
    EXPECT_EQ(e.message(), L"Cannot read key\r\n\r\n" + systemText(platform::ERROR_ACCESS_DENIED));
    EXPECT_EQ(korr::RegistryException(platform::ERROR_MORE_DATA).message(),
              systemText(platform::ERROR_MORE_DATA));
    platform::setLastError(0);
}

TEST_F(RegistryKeys, ParentPathAndParent)
{
    const std::pair<const wchar_t*, const wchar_t*> parents[] = {
        {L"Software", L"Software"},
        {L"Software\\KORR\\Vellora", L"Software\\KORR"},
        {L"", L""},
    };
    for (auto [path, parent] : parents) {
        RegistryKey key(platform::HKEY_CURRENT_USER);
        if (*path)
            key.open(path);
        EXPECT_EQ(key.parentPath(), parent) << String(path);
    }

    RegistryKey vellora(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora");
    RegistryKey parent = vellora.openParent();
    EXPECT_EQ(parent.path(), L"Software\\KORR");
    EXPECT_EQ(parent.access(), korr::registry::KEY_READ | korr::registry::KEY_WRITE);
    EXPECT_TRUE(parent.hasSubKey(L"Vellora"));

    RegistryKey unopened(platform::HKEY_CURRENT_USER);
    try {
        unopened.openParent();
        ADD_FAILURE() << "no exception";
    } catch (const korr::RegistryException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"No parent item\r\n\r\n")) << e.message();
    }
}

TEST_F(RegistryKeys, HasValueOnlyForValuesNeverForSubKeys)
{
    platform::RegKey key = 0;
    ASSERT_EQ(platform::regCreateKey(platform::HKEY_CURRENT_USER,
                                     L"Software\\KORR\\Vellora\\InstallDir",
                                     platform::KEY_ALL_ACCESS, key),
              0u);
    platform::regCloseKey(key);
    ASSERT_EQ(platform::regOpenKey(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora",
                                   platform::KEY_ALL_ACCESS, key),
              0u);
    ASSERT_EQ(platform::regSetValue(key, L"AppPath", platform::REG_SZ, nullptr, 0), 0u);
    platform::regCloseKey(key);

    const RegistryKey vellora(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora");
    struct Case
    {
        const wchar_t* name;
        bool present;
    };
    const Case cases[] = {
        {L"current", true},
        {L"runs", true},
        // Empty data is still a value.
        {L"AppPath", true},
        // A sub-key of that name is no value.
        {L"InstallDir", false},
        {L"missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name));
        EXPECT_EQ(vellora.hasValue(String(c.name)), c.present);
    }
    // A key that is not open answers false rather than raising.
    EXPECT_FALSE(RegistryKey(platform::HKEY_CURRENT_USER).hasValue(String(L"current")));
}

TEST(RegistryValue, ConstructorsGiveTheStoredBytes)
{
    using Bytes = std::vector<std::uint8_t>;
    const struct
    {
        RegistryValue value;
        std::uint32_t type;
        Bytes data;
    } cases[] = {
        {RegistryValue(String(L"ab")), korr::registry::REG_SZ, {'a', 0, 'b', 0, 0, 0}},
        {RegistryValue(String()), korr::registry::REG_SZ, {0, 0}},
        {RegistryValue(String(L"\u00e9\u20ac")),
         korr::registry::REG_SZ,
         {0xE9, 0, 0xAC, 0x20, 0, 0}},
        {RegistryValue(std::int32_t(0x12345678)),
         korr::registry::REG_DWORD,
         {0x78, 0x56, 0x34, 0x12}},
        {RegistryValue(std::int32_t(-2)), korr::registry::REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
        {RegistryValue(true), korr::registry::REG_DWORD, {1, 0, 0, 0}},
        {RegistryValue(false), korr::registry::REG_DWORD, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.type, c.type);
        EXPECT_EQ(c.value.data, c.data);
    }
    RegistryValue raw(String(L"x"));
    const std::uint8_t bytes[] = {1, 2, 3};
    raw.assign(std::begin(bytes), std::end(bytes));
    EXPECT_EQ(raw.type, korr::registry::REG_SZ);
    EXPECT_EQ(raw.data, (Bytes{1, 2, 3}));
}

TEST_F(RegistryKeys, CreateJoinsThePathAndSetValueWrites)
{
    // An empty path: the sub-path itself below the root.
    RegistryKey key(platform::HKEY_CURRENT_USER);
    key.create(L"Software\\KORR\\Sim", korr::registry::KEY_ALL_ACCESS);
    EXPECT_EQ(key.path(), L"Software\\KORR\\Sim");
    EXPECT_EQ(key.access(), korr::registry::KEY_ALL_ACCESS);
    key.create(L"/Memory/");
    EXPECT_EQ(key.path(), L"Software\\KORR\\Sim\\Memory");

    key.setValue(L"name", RegistryValue(String(L"ab")));
    key.setValue(L"size", RegistryValue(std::int32_t(4096)));
    key.setValue(L"flag", RegistryValue(std::int32_t(2)));
    key.setValue(L"off", RegistryValue(false));

    const RegistryKey read(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Sim\\Memory");
    EXPECT_EQ(read.queryValue(L"name").data, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(read.queryValue(L"name").toString(), L"ab");

    const struct
    {
        const wchar_t* name;
        std::uint32_t dword;
        bool flag;
    } reads[] = {
        {L"size", 4096, true}, {L"flag", 2, true},  // any number but 0 is true
        {L"off", 0, false},    {L"name", 77, true}, // a string: the defaults
        {L"none", 77, true},                        // missing: the defaults
    };
    for (const auto& r : reads) {
        EXPECT_EQ(read.dwordValue(r.name, 77), r.dword) << String(r.name);
        EXPECT_EQ(read.boolValue(r.name, true), r.flag) << String(r.name);
    }
    EXPECT_FALSE(read.boolValue(L"name", false));
}

TEST_F(RegistryKeys, FailedCreateAndSetKeepTheKey)
{
    RegistryKey key(platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora",
                    korr::registry::KEY_ALL_ACCESS);
    const auto handle = key.handle();

    // A damaged store file refuses every change.
    const auto file = dir_.path() / "HKEY_CURRENT_USER.dat";
    const std::string saved = korr::testing::readFile(file);
    korr::testing::writeFile(file, std::string_view("KREG\x01\0\0\0garbage", 15));
    try {
        key.create(L"Sub");
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_EQ(e.errorCode(), platform::ERROR_BADDB);
        EXPECT_EQ(e.message(),
                  L"Failed to create registry path: Software\\KORR\\Vellora\\Sub\r\n\r\n" +
                      systemText(platform::ERROR_BADDB));
    }
    try {
        key.setValue(L"runs", RegistryValue(std::int32_t(4)));
        FAIL();
    } catch (const korr::RegistryException& e) {
        EXPECT_EQ(e.errorCode(), platform::ERROR_BADDB);
        EXPECT_EQ(e.message(), L"Failed to set value: Software\\KORR\\Vellora\\runs\r\n\r\n" +
                                   systemText(platform::ERROR_BADDB));
    }
    EXPECT_EQ(key.handle(), handle);
    EXPECT_EQ(key.path(), L"Software\\KORR\\Vellora");
    EXPECT_EQ(key.access(), korr::registry::KEY_ALL_ACCESS);

    // The held key still works once the store is sound again.
    korr::testing::writeFile(file, saved);
    EXPECT_EQ(key.dwordValue(L"runs", 0), 3u);
    key.setValue(L"runs", RegistryValue(std::int32_t(5)));
    EXPECT_EQ(key.dwordValue(L"runs", 0), 5u);
}

TEST_F(RegistryKeys, ExistsAndSubkeyPathBelowARootAndBelowAKey)
{
    RegistryKey root(platform::HKEY_CURRENT_USER);
    EXPECT_EQ(root.subkeyPath(L"/Software//KORR/"), L"Software\\KORR");
    EXPECT_TRUE(root.exists(L"Software//KORR/Vellora/"));
    EXPECT_FALSE(root.exists(L"Software/KORR/Other"));

    RegistryKey korr(platform::HKEY_CURRENT_USER, L"Software/KORR/");
    EXPECT_EQ(korr.path(), L"Software\\KORR");
    EXPECT_EQ(korr.subkeyPath(L"Vellora"), L"Software\\KORR\\Vellora");
    EXPECT_TRUE(korr.exists(L"Vellora", platform::KEY_READ));
    // A test opens and closes its own handle: the key held stays as it was.
    const auto held = korr.handle();
    EXPECT_TRUE(korr.exists(L"Vellora"));
    EXPECT_EQ(korr.handle(), held);
}
