// The server's entries in the user's registry store and the procedures that
// write and remove them; the factory's counts and the class-object table.
#include "app/automation/TypeCatalogue.h"
#include "app/automation/server/ComApplicationFactory.h"
#include "app/automation/server/ComServerRegistration.h"
#include "core/runtime/system/RegistryKey.h"
#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace korr;

namespace {

// Both paths are relative to the classes root. The braced lower-case text in kClassKey is what
// comGuidText gives for CLSID_Application.
const std::wstring kClassKey = L"CLSID\\{8b176ecf-7613-4956-8021-630bd559c710}";
const std::wstring kLibraryKey = L"TypeLib\\{2e9d4eaf-b05f-4826-b893-243eef29594d}";

bool hasKey(const std::wstring& path)
{
    return RegistryKey(registry::HKEY_CLASSES_ROOT).hasSubKey(String(path));
}

// The default value (or the value `name`) of the key, "<none>" without one.
std::wstring valueOf(const std::wstring& path, const wchar_t* name = nullptr)
{
    if (!hasKey(path))
        return L"<none>";
    bool ok = false;
    const RegistryValue value =
        RegistryKey(registry::HKEY_CLASSES_ROOT, String(path)).queryValue(name, &ok);
    return ok ? value.toString().ToStdWstring() : L"<none>";
}

// The order of the members matters: the registry scope takes its folder from dir, so dir is built
// first, and the scope ends before dir does.
class ComServerRegistrationTest : public ::testing::Test
{
protected:
    korr::testing::TempDir dir;
    platform::RegistryFolderScope registry{(dir.path() / "registry").string()};
};

TEST_F(ComServerRegistrationTest, GuidsAreBracedLowerCaseText)
{
    EXPECT_EQ(comGuidText(CLSID_Application), L"{8b176ecf-7613-4956-8021-630bd559c710}");
    // The first three fields are padded to eight, four and four digits. Of the eight bytes, the
    // first two form the fourth group, 0102, and the other six the last one, 0304050607ff.
    EXPECT_EQ(comGuidText(Guid{0xA, 0xB, 0xC, {1, 2, 3, 4, 5, 6, 7, 0xFF}}),
              L"{0000000a-000b-000c-0102-0304050607ff}");
}

TEST_F(ComServerRegistrationTest, TheServersKeysFollowTheModulesKind)
{
    struct Case
    {
        const char* module;
        const wchar_t* serverKey;
        const wchar_t* threading;
    };
    // A module without an ending and one ending in .EXE both count as programs and get no
    // ThreadingModel; the .so is loaded into its client and gets "Both".
    for (const Case& c : {Case{"/opt/txv4/bin/txv4", L"LocalServer32", L"<none>"},
                          Case{"/opt/txv4/TXV4.EXE", L"LocalServer32", L"<none>"},
                          Case{"/opt/txv4/libtxv4.so", L"InProcServer32", L"Both"}}) {
        SCOPED_TRACE(c.module);
        // The cases share one store. Without this, the LocalServer32 key of the second case could
        // still be there when the third one expects only InProcServer32.
        comUnregisterServer();
        ASSERT_EQ(comRegisterServer(std::filesystem::path(c.module)), S_OK);
        const std::wstring module = std::filesystem::path(c.module).wstring();
        EXPECT_EQ(valueOf(kClassKey), L"TXv4 Application object");
        EXPECT_EQ(valueOf(kClassKey + L"\\" + c.serverKey), module);
        EXPECT_EQ(valueOf(kClassKey + L"\\" + c.serverKey, L"ThreadingModel"), c.threading);
        // The other kind's key must be absent. For the .so this looks for LocalServer32, for the
        // two programs for InProcServer32.
        EXPECT_FALSE(hasKey(kClassKey + (std::wstring(c.serverKey) == L"LocalServer32"
                                             ? L"\\InProcServer32"
                                             : L"\\LocalServer32")));
        EXPECT_EQ(valueOf(kClassKey + L"\\ProgID"), L"TXv4.Application.1");
        EXPECT_EQ(valueOf(kClassKey + L"\\VersionIndependentProgID"), L"TXv4.Application");
        EXPECT_EQ(valueOf(kClassKey + L"\\TypeLib"), L"{2e9d4eaf-b05f-4826-b893-243eef29594d}");
        EXPECT_EQ(valueOf(L"TXv4.Application"), L"TXv4 Application object");
        EXPECT_EQ(valueOf(L"TXv4.Application\\CLSID"), L"{8b176ecf-7613-4956-8021-630bd559c710}");
        // CurVer leads from the name without a version to the one with it, and both names carry
        // the CLSID themselves.
        EXPECT_EQ(valueOf(L"TXv4.Application\\CurVer"), L"TXv4.Application.1");
        EXPECT_EQ(valueOf(L"TXv4.Application.1\\CLSID"),
                  L"{8b176ecf-7613-4956-8021-630bd559c710}");
        EXPECT_EQ(valueOf(kLibraryKey), L"");
        EXPECT_EQ(valueOf(kLibraryKey + L"\\1.0"), L"TXv4 Application object");
        EXPECT_EQ(valueOf(kLibraryKey + L"\\1.0\\0"), L"");
        // Below the library's key come its version, the locale 0 and the platform, and the
        // platform's key holds the module's path.
        EXPECT_EQ(valueOf(kLibraryKey + L"\\1.0\\0\\win32"), module);
    }
    // Without a module path the server's step fails, although the store still holds the keys of
    // the last case.
    EXPECT_EQ(comRegisterServer(std::nullopt), E_UNEXPECTED);
}

// The library's step adds its interfaces; unregistering takes the four
// trees whole and leaves what is not the server's; over an empty store it
// succeeds all the same.
TEST_F(ComServerRegistrationTest, UnregisteringTakesEveryKeyOfTheServerAndNothingElse)
{
    EXPECT_EQ(comUnregisterServer(), S_OK);
    EXPECT_EQ(comUnRegisterTypeLib(std::filesystem::path("/opt/txv4/txv4")), S_OK);
    RegistryKey other(registry::HKEY_CLASSES_ROOT);
    // A foreign class under the same CLSID parent, with a subkey named like the server's own. It
    // shows that the removal goes by the class's GUID and spares the parent.
    other.create(String(L"CLSID\\{00000000-0000-0000-0000-000000000001}\\LocalServer32"));

    const std::filesystem::path module("/opt/txv4/txv4");
    ASSERT_EQ(comRegisterServer(module), S_OK);
    ASSERT_EQ(comRegisterTypeLib(module), S_OK);
    const std::wstring face = L"Interface\\" + comGuidText(IID_ITXv4Application);
    EXPECT_EQ(valueOf(face), L"ITXv4Application");
    EXPECT_EQ(valueOf(face + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-c000-000000000046}");
    EXPECT_EQ(valueOf(face + L"\\TypeLib"), L"{2e9d4eaf-b05f-4826-b893-243eef29594d}");
    EXPECT_EQ(valueOf(face + L"\\TypeLib", L"Version"), L"1.0");
    // The help folder is the module's path without its last part: /opt/txv4/txv4 gives /opt/txv4.
    EXPECT_EQ(valueOf(kLibraryKey + L"\\1.0\\HELPDIR"), L"/opt/txv4");
    EXPECT_EQ(valueOf(kLibraryKey + L"\\1.0\\FLAGS"), L"0");

    EXPECT_EQ(comUnregisterServer(), S_OK);
    EXPECT_EQ(comUnRegisterTypeLib(module), S_OK);
    // Only the top key of each tree is asked for, as no subkey can outlive it. Narrowing the names
    // character by character for the message works because they are plain ASCII.
    for (const std::wstring& gone :
         {kClassKey, std::wstring(L"TXv4.Application"), std::wstring(L"TXv4.Application.1"),
          kLibraryKey, face})
        EXPECT_FALSE(hasKey(gone)) << std::string(gone.begin(), gone.end());
    EXPECT_TRUE(hasKey(L"CLSID\\{00000000-0000-0000-0000-000000000001}\\LocalServer32"));
    // The library's step needs a module path even when nothing is left to remove; with a path, the
    // same call over an empty store succeeded above.
    EXPECT_EQ(comUnRegisterTypeLib(std::nullopt), HRESULT(0x80070002u));
}

// A store that cannot be written (its folder is a file) ends the server's
// step at the first key; the procedure names the failure and stops.
TEST_F(ComServerRegistrationTest, TheProceduresWriteALineAStep)
{
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(comRegserver(std::filesystem::path("/opt/txv4/txv4"), out, err), S_OK);
    EXPECT_EQ(out.str(),
              "Registering COM server...\nComRegisterServer succeeded\n"
              "ComRegisterTypeLib succeeded\n");
    EXPECT_EQ(err.str(), "");
    out.str("");
    // The server's step needs no module path and succeeds, the library's fails. The result is the
    // failing step's code, and each stream gets only its own kind of line.
    EXPECT_EQ(comUnregserver(std::nullopt, out, err), HRESULT(0x80070002u));
    EXPECT_EQ(out.str(), "Unregistering COM server...\nComUnregisterServer succeeded\n");
    EXPECT_EQ(err.str(), "ComUnRegisterTypeLib failed!\n");

    const std::filesystem::path notAFolder = dir.path() / "file";
    std::ofstream(notAFolder) << "x";
    // Declared after the fixture's scope, so it takes over for the rest of the test and is undone
    // first.
    const platform::RegistryFolderScope blocked(notAFolder.string());
    out.str("");
    err.str("");
    EXPECT_EQ(comRegserver(std::filesystem::path("/opt/txv4/txv4"), out, err),
              HRESULT(0x80070005u));
    // No line about the library in either stream: after the failed first step the second one is
    // not tried.
    EXPECT_EQ(out.str(), "Registering COM server...\n");
    EXPECT_EQ(err.str(), "ComRegisterServer failed!\n");
}

TEST(ComApplicationFactory, CountsLocksAndAnswersAsAClassFactory)
{
    // The factory lives on the stack, so a Release that deleted it at zero would break the test;
    // its count stays at one or above.
    ComApplicationFactory factory;
    void* asked = nullptr;
    ASSERT_EQ(factory.QueryInterface(IID_IClassFactory, &asked), S_OK);
    // The pointer comes back as void*, so it is compared with the address of the base that carries
    // the interface, which need not be the address of the whole object.
    EXPECT_EQ(asked, static_cast<ComClassFactoryBase*>(&factory));
    // asked still holds the factory from the query before, so the null below shows that a refused
    // query clears it.
    EXPECT_EQ(factory.QueryInterface(IID_IDispatch, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    // The construction's reference and the query's; never below the first.
    EXPECT_EQ(factory.Release(), 1u);
    // The count goes from 2 to 1 and then stays there. The AddRef that follows gives 2, which
    // proves that this release did not take it to 0 unseen.
    EXPECT_EQ(factory.Release(), 1u);
    EXPECT_EQ(factory.AddRef(), 2u);

    // Unlocking at zero fails and must not change the count: had it dropped to -1, the two locks
    // below would give 1 instead of 2.
    EXPECT_EQ(factory.LockServer(false), E_FAIL);
    EXPECT_EQ(factory.LockServer(true), S_OK);
    EXPECT_EQ(factory.LockServer(true), S_OK);
    EXPECT_EQ(factory.lockCount(), 2);
    EXPECT_EQ(factory.LockServer(false), S_OK);
    EXPECT_EQ(factory.LockServer(false), S_OK);
    EXPECT_EQ(factory.LockServer(false), E_FAIL);
    EXPECT_EQ(factory.lockCount(), 0);
}

TEST(ComClassObjects, RegisteredUntilRevokedOnce)
{
    // The table stands outside the inner block because the registration still uses it when it ends
    // there.
    ComClassObjects table;
    {
        ComClassRegistration registration(table);
        EXPECT_EQ(registration.revoke(), S_OK) << "not registered: nothing to do";
        ASSERT_EQ(registration.registerApplication(), S_OK);
        EXPECT_TRUE(registration.registered());
        EXPECT_NE(registration.cookie(), 0u);
        // The table hands out the one shared factory itself, so the pointers are compared.
        EXPECT_EQ(table.find(CLSID_Application), &ComApplicationFactory::instance());
        EXPECT_EQ(table.find(IID_IUnknown), nullptr);
        EXPECT_EQ(registration.revoke(), S_OK);
        EXPECT_FALSE(registration.registered());
        EXPECT_EQ(table.find(CLSID_Application), nullptr);
        EXPECT_EQ(registration.revoke(), S_OK);
        // Registered again after a revoke and left so, which gives the end of the block something
        // to revoke.
        ASSERT_EQ(registration.registerApplication(), S_OK);
    }
    EXPECT_EQ(table.find(CLSID_Application), nullptr) << "the registration's end revokes it";
    // Starts at 7 so that the 0 below can only come from the refused call.
    std::uint32_t cookie = 7;
    EXPECT_EQ(table.registerClassObject(CLSID_Application, nullptr, 0, 0, &cookie), E_INVALIDARG);
    EXPECT_EQ(cookie, 0u);
    // The table is empty by now, so no cookie is valid. The table refuses an unknown one, whereas
    // a registration that holds none answers S_OK.
    EXPECT_EQ(table.revokeClassObject(12345), E_INVALIDARG);
}

} // namespace
