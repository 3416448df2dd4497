/*
 * Checks what a root key object reports about itself. A local root hands back the predefined key
 * as its own handle, the shared roots are single objects, and a named machine makes the
 * constructor throw.
 */
#include "core/runtime/system/RegistryRoot.h"

#include <gtest/gtest.h>

using korr::RegistryRoot;
namespace registry = korr::registry;

TEST(RegistryRoot, LocalMachineUsesTheRootKeyItself)
{
    const RegistryRoot root(registry::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(root.handle(), registry::HKEY_LOCAL_MACHINE);
    // KEY_READ (0x20019) combined with KEY_WRITE (0x20006) gives 0x2001F, the same access the
    // shared roots are checked for below.
    EXPECT_EQ(root.access(), 0x2001Fu);
    // A null root has nothing to connect.
    EXPECT_EQ(RegistryRoot(0, L"far").handle(), 0u);
}

TEST(RegistryRoot, TheThreeProcessWideRootsAreLocalWithReadAndWrite)
{
    struct Case
    {
        const RegistryRoot& root;
        registry::Handle key;
    };
    for (const Case& c : {Case{RegistryRoot::classesRoot(), registry::HKEY_CLASSES_ROOT},
                          Case{RegistryRoot::currentUser(), registry::HKEY_CURRENT_USER},
                          Case{RegistryRoot::localMachine(), registry::HKEY_LOCAL_MACHINE}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.root.rootKey(), c.key);
        EXPECT_EQ(c.root.handle(), c.key);
        EXPECT_EQ(c.root.access(), registry::KEY_READ | registry::KEY_WRITE);
    }
    // Comparing addresses shows that both calls return one object, not two equal ones.
    EXPECT_EQ(&RegistryRoot::currentUser(), &RegistryRoot::currentUser());
}

TEST(RegistryRoot, RemoteMachineCannotBeReached)
{
    try {
        RegistryRoot root(registry::HKEY_CURRENT_USER, L"bench-pc");
        FAIL() << "no exception";
    } catch (const korr::RegistryException& e) {
        EXPECT_TRUE(
            e.message().StartsWith("Failed to connect to the registry on machine: bench-pc"))
            << e.message();
        // Any nonzero code passes, so the test does not depend on why the connection failed.
        EXPECT_NE(e.errorCode(), 0u);
    }
}
