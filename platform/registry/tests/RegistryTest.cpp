#include "platform/registry/Registry.h"

#include "platform/errors/WinError.h"
#include "platform/folders/KnownFolders.h"
#include "platform/registry/RegistryStore.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace korr::platform;

namespace {

std::vector<std::uint8_t> sampleImage()
{
    RegistryStore store;
    store.create(L"Software\\KORR\\Vellora")
        .values.push_back({L"current", REG_SZ, {'4', 0, '.', 0, '1', 0, 0, 0}});
    store.create(L"Software\\KORR").values.push_back({L"", REG_DWORD, {1, 0, 0, 0}});
    store.create(L"").values.push_back({L"bin", REG_BINARY, {}});
    return writeRegistryStore(store);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// A store image built record by record, for damaged variants.
struct Image
{
    std::vector<std::uint8_t> bytes{'K', 'R', 'E', 'G', 1, 0, 0, 0};
    Image& count(std::uint32_t n)
    {
        putU32(bytes, n);
        return *this;
    }
    Image& text(const std::string& t)
    {
        putU32(bytes, std::uint32_t(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    Image& key(const std::string& path, std::uint32_t values)
    {
        text(path);
        return count(values);
    }
    Image& value(const std::string& name, std::uint32_t type, std::vector<std::uint8_t> data)
    {
        text(name);
        putU32(bytes, type);
        putU32(bytes, std::uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
};

// The reader's complaint about an image; empty when it reads.
std::string damage(const std::vector<std::uint8_t>& bytes)
{
    RegistryStore store;
    std::string error;
    return readRegistryStore(bytes.data(), bytes.size(), store, error) ? std::string() : error;
}

} // namespace

TEST(RegistryStore, WrittenStoreReadsBackEqual)
{
    std::vector<std::uint8_t> image = sampleImage();
    RegistryStore store;
    std::string error;
    ASSERT_TRUE(readRegistryStore(image.data(), image.size(), store, error)) << error;
    EXPECT_EQ(writeRegistryStore(store), image);
    // Paths and names match without regard to case; parents exist.
    RegistryKeyRecord* key = store.find(L"software\\korr\\VELLORA");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->path, L"Software\\KORR\\Vellora");
    ASSERT_NE(key->findValue(L"CURRENT"), nullptr);
    EXPECT_TRUE(store.hasSubKeys(L"software"));
    EXPECT_FALSE(store.hasSubKeys(L"Software\\KORR\\Vellora"));
}

TEST(RegistryStore, DamagedImagesAreRefused)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* damage;
    };
    std::vector<std::uint8_t> good = sampleImage();
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<std::uint8_t> badVersion = good;
    badVersion[4] = 2;
    const Case cases[] = {
        {{}, "not a store file"},
        {badMagic, "not a store file"},
        {badVersion, "unknown store version"},
        {trailing, "data after the last key"},
        {Image().count(1000).bytes, "damaged key record"},
        {Image().count(1).count(0xFFFFFFF0u).bytes, "damaged key record"},
        {Image().count(1).key("a\\b", 0).bytes, "key before its parent"},
        {Image().count(2).key("Key", 0).key("KEY", 0).bytes, "duplicate key"},
        {Image().count(2).key("", 0).key("", 0).bytes, "duplicate key"},
        {Image().count(2).key("a", 0).key("a\\\\b", 0).bytes, "damaged key path"},
        {Image().count(1).key("\\a", 0).bytes, "damaged key path"},
        {Image().count(1).key("a", 2).value("v", 3, {}).value("V", 3, {1}).bytes,
         "duplicate value"},
        {Image().count(1).key("a", 1).value("n", REG_DWORD, {1, 2, 3}).bytes,
         "damaged number value"},
        {Image().count(1).key("\xC3", 0).bytes, "damaged key record"},
        {Image().count(1).key("\xC0\xAF", 0).bytes, "damaged key record"},
        {Image().count(1).key("a", 1).value(std::string("x\0y", 3), 3, {}).bytes,
         "damaged value record"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(damage(c.bytes), c.damage);
    // Every cut-short image is refused too.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(damage(std::vector<std::uint8_t>(good.begin(), good.begin() + n)), "") << n;
    EXPECT_EQ(damage(good), "");
}

class Registry : public ::testing::Test
{
protected:
    std::filesystem::path file() const { return dir_ / "HKEY_CURRENT_USER.dat"; }

    korr::testing::TempDir dir_;
    const RegistryFolderScope registry_{dir_.path().string()};
};

TEST_F(Registry, ValuesAreStoredAndQueriedLikeTheSystemRegistry)
{
    RegKey key = 0;
    ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, L"Software\\KORR\\Vellora", KEY_ALL_ACCESS, key),
              ERROR_SUCCESS);
    EXPECT_EQ(regSetString(key, L"current", L"4.1"), ERROR_SUCCESS);
    EXPECT_EQ(regSetDword(key, L"runs", 0x01020304u), ERROR_SUCCESS);
    EXPECT_EQ(regCloseKey(key), ERROR_SUCCESS);

    RegKey read = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, L"software\\korr\\vellora", KEY_READ, read),
              ERROR_SUCCESS);
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(regQueryValue(read, L"CURRENT", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u); // UTF-16LE with its NUL

    std::uint8_t buffer[8] = {};
    std::uint32_t small = 4;
    EXPECT_EQ(regQueryValue(read, L"current", nullptr, buffer, &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, 8u);
    ASSERT_EQ(regQueryValue(read, L"current", nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8),
              (std::vector<std::uint8_t>{'4', 0, '.', 0, '1', 0, 0, 0}));

    std::uint8_t number[4] = {};
    size = 4;
    ASSERT_EQ(regQueryValue(read, L"runs", &type, number, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(std::vector<std::uint8_t>(number, number + 4),
              (std::vector<std::uint8_t>{4, 3, 2, 1}));

    EXPECT_EQ(regQueryValue(read, L"missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regSetDword(read, L"runs", 1), ERROR_ACCESS_DENIED); // opened for reading
    EXPECT_EQ(regSetValue(key, L"runs", REG_DWORD, number, 3), ERROR_INVALID_PARAMETER);
    RegKey missing = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, L"Software\\Other", KEY_READ, missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(regCloseKey(read), ERROR_SUCCESS);
    EXPECT_EQ(regCloseKey(read), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, KeysOpenBelowOpenKeysAndDeleteLikeTheSystemRegistry)
{
    RegKey top = 0, child = 0;
    ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, L"A", KEY_ALL_ACCESS, top), ERROR_SUCCESS);
    ASSERT_EQ(regCreateKey(top, L"B\\C", KEY_ALL_ACCESS, child), ERROR_SUCCESS);
    RegKey again = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, L"a\\b\\c", KEY_READ, again), ERROR_SUCCESS);
    EXPECT_EQ(regSetDword(child, L"n", 7), ERROR_SUCCESS);

    // A key with sub-keys stays; the root key gives itself for an empty path.
    EXPECT_EQ(regDeleteKey(HKEY_CURRENT_USER, L"A\\B"), ERROR_ACCESS_DENIED);
    RegKey root = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, L"", KEY_READ, root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_CURRENT_USER);

    EXPECT_EQ(regDeleteValue(child, L"n"), ERROR_SUCCESS);
    EXPECT_EQ(regDeleteValue(child, L"n"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regDeleteKey(top, L"B\\C"), ERROR_SUCCESS);
    EXPECT_EQ(regDeleteKey(top, L"B\\C"), ERROR_FILE_NOT_FOUND);
    std::uint32_t size = 0;
    EXPECT_EQ(regQueryValue(again, L"n", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(regSetDword(child, L"n", 1), ERROR_KEY_DELETED);
    for (RegKey k : {top, child, again})
        regCloseKey(k);
}

TEST_F(Registry, SubKeysEnumerateDirectChildrenByNameWithoutCase)
{
    RegKey ecu = 0;
    ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, L"Software\\KORR\\Vellora\\ECU", KEY_ALL_ACCESS, ecu),
              ERROR_SUCCESS);
    RegKey child = 0;
    for (const wchar_t* path : {L"beta\\one", L"Alpha", L"beta\\two\\deep", L"Gamma-long"}) {
        ASSERT_EQ(regCreateKey(ecu, path, KEY_ALL_ACCESS, child), ERROR_SUCCESS);
        regCloseKey(child);
    }
    std::uint32_t count = 0, longest = 0;
    ASSERT_EQ(regQueryInfoKey(ecu, &count, &longest), ERROR_SUCCESS);
    EXPECT_EQ(count, 3u); // Alpha, beta, Gamma-long: not the keys below beta
    EXPECT_EQ(longest, 10u);

    std::vector<std::wstring> names;
    wchar_t buffer[16];
    std::uint32_t index = 0, length = 16;
    for (; regEnumKey(ecu, index, buffer, &length) == ERROR_SUCCESS; ++index, length = 16)
        names.emplace_back(buffer, length);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"Gamma-long"}));
    length = 16;
    EXPECT_EQ(regEnumKey(ecu, 3, buffer, &length), ERROR_NO_MORE_ITEMS);
    length = 10; // no room for the NUL
    EXPECT_EQ(regEnumKey(ecu, 2, buffer, &length), ERROR_MORE_DATA);

    RegKey beta = 0;
    ASSERT_EQ(regOpenKey(ecu, L"BETA", KEY_READ, beta), ERROR_SUCCESS);
    ASSERT_EQ(regQueryInfoKey(beta, &count, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(count, 2u);
    RegKey leaf = 0;
    ASSERT_EQ(regOpenKey(beta, L"two\\deep", KEY_READ, leaf), ERROR_SUCCESS);
    ASSERT_EQ(regQueryInfoKey(leaf, &count, &longest), ERROR_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(longest, 0u);
    RegKey valuesOnly = 0;
    ASSERT_EQ(regOpenKey(ecu, L"Alpha", KEY_QUERY_VALUE, valuesOnly), ERROR_SUCCESS);
    length = 16;
    EXPECT_EQ(regEnumKey(valuesOnly, 0, buffer, &length), ERROR_ACCESS_DENIED);
    for (RegKey key : {ecu, beta, leaf, valuesOnly})
        regCloseKey(key);
}

TEST_F(Registry, SavesReplaceTheStoreFileWhole)
{
    RegKey key = 0;
    ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, L"Software\\KORR\\Vellora", KEY_ALL_ACCESS, key),
              ERROR_SUCCESS);
    ASSERT_EQ(regSetString(key, L"current", L"4.1"), ERROR_SUCCESS);
    regCloseKey(key);
    // One file for the root and no temporary files left over.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"HKEY_CURRENT_USER.dat"});

    std::ifstream in(file(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    RegistryStore store;
    std::string error;
    ASSERT_TRUE(readRegistryStore(bytes.data(), bytes.size(), store, error)) << error;
    ASSERT_NE(store.find(L"Software\\KORR\\Vellora"), nullptr);
    EXPECT_NE(store.find(L"Software\\KORR\\Vellora")->findValue(L"current"), nullptr);
}

TEST_F(Registry, DamagedStoreIsReportedAndLeftAlone)
{
    {
        std::ofstream out(file(), std::ios::binary);
        out << "KREG\x01\0\0\0garbage";
    }
    auto before = std::filesystem::file_size(file());
    RegKey key = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, L"Software", KEY_READ, key), ERROR_BADDB);
    EXPECT_EQ(regCreateKey(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS, key), ERROR_BADDB);
    EXPECT_EQ(regSetDword(HKEY_CURRENT_USER, L"n", 1), ERROR_BADDB);
    EXPECT_EQ(std::filesystem::file_size(file()), before);
    // Other roots have files of their own.
    EXPECT_EQ(regCreateKey(HKEY_LOCAL_MACHINE, L"Software", KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    regCloseKey(key);
}

TEST(RegistryFolder, LiesInTheUsersConfigurationFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(registryFolder(), "/tmp/cfg/KORR/TXv4/registry");
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(registryFolder(), homeFolder() + "/.config/KORR/TXv4/registry");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
