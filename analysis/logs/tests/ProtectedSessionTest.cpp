#include "analysis/logs/ProtectedSession.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

korr::String storePath(const std::filesystem::path& path)
{
    return korr::String(path.string());
}

// Saves a store with a list under the root, protected with the key.
void saveProtected(const std::filesystem::path& path, const std::string& key)
{
    test::StfBuilder builder(28);
    builder.root().child(TID_ACL).set<std::uint16_t>(VID_ACL_VERSION, 0);
    const std::u16string file = path.u16string();
    const ZP5_Option options[] = {{ZP5_OPTION_ACCESS_KEY, key.size(), key.data()},
                                  {ZP5_OPTION_PROTECTED, 1, nullptr}};
    ZP5_IoOptions target{};
    target.flags = ZP5_IO_PATH;
    target.path = file.c_str();
    target.optionCount = 2;
    target.options = options;
    ASSERT_EQ(ZP5_save(builder.session().handle(), &target), ZP5_OK);
}

TEST(ProtectedSession, OpensAndSavesProtectedStoresWithTheStorePassword)
{
    korr::testing::TempDir dir;
    saveProtected(dir / "setup.stf", stf::stfStorePassword());

    ProtectedSession session;
    ASSERT_EQ(session.open(storePath(dir / "setup.stf"), StoreOpenMode::Update), ZP5_OK);
    EXPECT_TRUE(session.openedProtected());
    EXPECT_TRUE(session.hasAccessList());
    EXPECT_FALSE(session.isGranted(kRightExtractSetup));

    // Saved as it was opened: protected, and it opens again.
    ASSERT_EQ(session.saveAs(storePath(dir / "copy.stf")), ZP5_OK);
    ProtectedSession copy;
    ASSERT_EQ(copy.open(storePath(dir / "copy.stf"), StoreOpenMode::ReadOnly), ZP5_OK);
    EXPECT_TRUE(copy.openedProtected());
    EXPECT_TRUE(copy.hasAccessList());
    // A read-only session saves nothing.
    EXPECT_NE(copy.saveAs(storePath(dir / "again.stf")), ZP5_OK);
    EXPECT_FALSE(std::filesystem::exists(dir / "again.stf"));

    copy.close();
    EXPECT_FALSE(copy.hasAccessList());
    EXPECT_TRUE(copy.isGranted(kRightExtractSetup));
}

TEST(ProtectedSession, AnotherPasswordDoesNotOpen)
{
    korr::testing::TempDir dir;
    saveProtected(dir / "foreign.stf", "another key");
    ProtectedSession session;
    EXPECT_NE(session.open(storePath(dir / "foreign.stf"), StoreOpenMode::ReadOnly), ZP5_OK);
    EXPECT_FALSE(session.hasAccessList());
    StoreAccessOptions options;
    options.password = "another key";
    EXPECT_EQ(session.open(storePath(dir / "foreign.stf"), StoreOpenMode::ReadOnly, options), ZP5_OK);
    EXPECT_TRUE(session.hasAccessList());
}

} // namespace
} // namespace lumo
