/*
 * Checks the walk over a key's direct subkeys and the conversion of registry values to bool. The
 * walk runs on a registry kept in a temporary folder, and the names are compared as a list, so
 * their order counts too. The conversion test puts each value through two forms of the call, one
 * that reports through a flag and one that throws.
 */
#include "core/runtime/system/RegistrySubKeys.h"

#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using korr::RegistryKey;
using korr::RegistrySubKeys;
using korr::RegistryValue;
using korr::String;
namespace platform = korr::platform;
namespace registry = korr::registry;

namespace {

// The RegistrySubKeys temporary is the loop's range and so lives until the loop ends; a temporary
// key passed in lives until the caller's full expression ends.
std::vector<String> namesOf(const RegistryKey& key)
{
    std::vector<String> names;
    for (const String& name : RegistrySubKeys(key))
        names.push_back(name);
    return names;
}

TEST(RegistrySubKeys, DirectSubKeysInEnumerationOrderAndNoneForALeaf)
{
    korr::testing::TempDir dir;
    // Declared after dir, so it is destroyed first, while the folder object still exists.
    const platform::RegistryFolderScope store(dir.path().string());
    RegistryKey ecu(registry::HKEY_CURRENT_USER);
    ecu.create(L"Software\\KORR\\Vellora\\ECU");
    // The paths are created out of order and share parents: b-unit is reached twice but must be
    // listed once, and x lies too deep to appear among the names of ecu.
    for (const wchar_t* path : {L"b-unit\\v1", L"a-unit\\v1", L"b-unit\\v2", L"a-unit\\v1\\x"}) {
        RegistryKey child(ecu);
        child.create(path);
    }
    EXPECT_EQ(namesOf(ecu), (std::vector<String>{L"a-unit", L"b-unit"}));
    EXPECT_EQ(namesOf(ecu.subKey(L"b-unit")), (std::vector<String>{L"v1", L"v2"}));
    EXPECT_TRUE(namesOf(ecu.subKey(L"b-unit\\v2")).empty());
    EXPECT_TRUE(namesOf(RegistryKey(registry::HKEY_CURRENT_USER, L"Software")).size() == 1);

    // Ended iterators compare equal; a running one carries its index and name.
    RegistrySubKeys keys(ecu);
    auto it = keys.begin();
    ASSERT_NE(it, keys.end());
    EXPECT_EQ(*it, L"a-unit");
    EXPECT_EQ(it.index(), 0u);
    EXPECT_EQ(++it, ++RegistrySubKeys(ecu).begin());
    EXPECT_EQ(++it, keys.end());
    // Stepping an iterator that has already ended leaves it ended.
    EXPECT_EQ(++it, keys.end());
    // An unopened key iterates nothing.
    EXPECT_EQ(RegistrySubKeys(RegistryKey(0)).begin(), RegistrySubKeys(RegistryKey(0)).end());
}

TEST(RegistryValue, BoolNeedsADwordAndIsTrueWhenNotZero)
{
    struct Case
    {
        RegistryValue value;
        bool ok;
        bool result;
    };
    const Case cases[] = {
        {RegistryValue(std::uint32_t(0)), true, false},
        {RegistryValue(std::uint32_t(2)), true, true},
        {RegistryValue(std::uint32_t(0x80000000u)), true, true},
        {RegistryValue(String(L"1")), false, false},
        {RegistryValue(registry::REG_BINARY, {1, 0, 0, 0}), false, false},
        {RegistryValue(registry::REG_DWORD, {1, 0}), false, false}, // too short
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a call that never writes it fails the
        // check.
        bool ok = !c.ok;
        EXPECT_EQ(c.value.toBool(&ok), c.result);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(c.value.toBool(), c.result);
        } else {
            try {
                c.value.toBool();
                ADD_FAILURE() << "no exception";
            } catch (const korr::RegistryException& e) {
                EXPECT_TRUE(e.message().StartsWith(L"Incorrect type for conversion"));
            }
        }
    }
}

} // namespace
