#include "analysis/logs/ProtectedSession.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"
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
    EXPECT_EQ(session.open(storePath(dir / "foreign.stf"), StoreOpenMode::ReadOnly, options),
              ZP5_OK);
    EXPECT_TRUE(session.hasAccessList());
}

// A streamed open leaves the large values in the file; the session still
// saves every value, to another file and over the one it reads from, in
// either mode.
TEST(ProtectedSession, StreamedStoresSaveEveryValue)
{
    korr::testing::TempDir dir;
    std::vector<std::uint8_t> block(256 * 1024);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
    const auto readBlock = [&](const std::filesystem::path& path) {
        ProtectedSession check;
        EXPECT_EQ(check.open(storePath(path), StoreOpenMode::ReadOnly), ZP5_OK);
        ZP5_Item* data =
            ZP5_getItem(ZP5_getItem(ZP5_getRoot(check.handle()), 28, 0), stf::TID_DATA, 0);
        std::vector<std::uint8_t> bytes(block.size() + 1);
        bytes.resize(std::size_t(ZP5_getValue(data, stf::VID_DATA, bytes.data(), bytes.size())));
        return bytes;
    };
    struct Case
    {
        StoreOpenMode mode;
        bool streamed;
    };
    for (const Case c : {Case{StoreOpenMode::Update, true}, Case{StoreOpenMode::Update, false},
                         Case{StoreOpenMode::ReadOnly, true}}) {
        SCOPED_TRACE(testing::Message() << "read-only " << (c.mode == StoreOpenMode::ReadOnly)
                                        << ", streamed " << c.streamed);
        const std::filesystem::path path = dir / "log.stf";
        test::StfBuilder builder(28);
        builder.loggerRoot().child(stf::TID_DATA).data(block);
        ASSERT_TRUE(builder.save(storePath(path)));

        ProtectedSession session;
        StoreAccessOptions options;
        options.streamed = c.streamed;
        ASSERT_EQ(session.open(storePath(path), c.mode, options), ZP5_OK);
        EXPECT_EQ(ZP5_isStreamed(session.handle()), c.streamed ? 1 : 0);
        if (c.mode == StoreOpenMode::ReadOnly) {
            EXPECT_NE(session.saveAs(storePath(dir / "copy.stf"), options), ZP5_OK);
            continue;
        }
        ASSERT_EQ(session.saveAs(storePath(dir / "copy.stf"), options), ZP5_OK);
        EXPECT_EQ(readBlock(dir / "copy.stf"), block);
        ASSERT_EQ(session.saveAs(storePath(path), options), ZP5_OK);
        EXPECT_EQ(readBlock(path), block);
        // The session reads on from the file it replaced.
        ZP5_Item* data =
            ZP5_getItem(ZP5_getItem(ZP5_getRoot(session.handle()), 28, 0), stf::TID_DATA, 0);
        std::uint8_t last = 0;
        ASSERT_EQ(ZP5_readValue(session.handle(), ZP5_valueHandle(data, stf::VID_DATA),
                                block.size() - 1, &last, 1),
                  1u);
        EXPECT_EQ(last, block.back());
    }
}

// A list of a newer format refuses the file: the session is closed again.
TEST(ProtectedSession, ANewerListFormatIsRefused)
{
    korr::testing::TempDir dir;
    for (const std::uint16_t version : {std::uint16_t(0), std::uint16_t(1)}) {
        SCOPED_TRACE(version);
        test::StfBuilder builder(28);
        builder.root()
            .child(TID_ACL)
            .set<std::uint16_t>(VID_ACL_RESERVED, 0)
            .set<std::uint16_t>(VID_ACL_VERSION, version);
        ASSERT_TRUE(builder.save(storePath(dir / "setup.stf")));
        ProtectedSession session;
        if (version == 0) {
            EXPECT_EQ(session.open(storePath(dir / "setup.stf"), StoreOpenMode::Update), ZP5_OK);
            EXPECT_TRUE(session.hasAccessList());
            continue;
        }
        try {
            session.open(storePath(dir / "setup.stf"), StoreOpenMode::Update);
            ADD_FAILURE() << "opened";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message().toUtf8().rfind(
                          "This file can only be opened with a more recent version of ", 0),
                      0u)
                << e.message();
        }
        EXPECT_FALSE(session.hasAccessList());
        EXPECT_TRUE(session.isGranted(kRightExtractSetup));
        EXPECT_NE(session.saveAs(storePath(dir / "copy.stf")), ZP5_OK);
    }
}

} // namespace
} // namespace lumo
