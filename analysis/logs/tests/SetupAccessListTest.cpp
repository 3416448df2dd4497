#include "analysis/logs/SetupAccessList.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

// A store with a list: an "Engineers" group granted "extract_setup" (and
// "view_log" refused), and an Everyone group granted "view_log".
struct ProtectedStore
{
    explicit ProtectedStore(std::uint16_t version = 0)
    {
        test::StfItemBuilder acl = builder.root().child(TID_ACL);
        acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, version);
        test::StfItemBuilder engineers = acl.child(TID_ACL_GROUP);
        engineers.utf8(VID_ACL_NAME, "Engineers").utf8(VID_ACL_PASSWORD, "0$salt$digest");
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightExtractSetup)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightViewLog)
            .set<std::uint8_t>(VID_ACL_FLAG, 0);
        test::StfItemBuilder everyone = acl.child(TID_ACL_GROUP);
        everyone.utf8(VID_ACL_NAME, kEveryoneGroup);
        everyone.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightViewLog)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        access.attachAccessControl(builder.session().handle());
    }
    ~ProtectedStore() { SetupAccessList::clearCurrentUserGroups(); }

    test::StfBuilder builder{28};
    StoreAccessControl access;
};

TEST(SetupAccessList, WithoutAListEveryCheckIsTrue)
{
    test::StfBuilder builder(28);
    StoreAccessControl access(builder.session().handle());
    EXPECT_FALSE(access.hasAccessControl());
    EXPECT_TRUE(access.isGranted(kRightExtractSetup));
    EXPECT_TRUE(access.grantsByDefault("anything"));
    EXPECT_TRUE(access.grantsToGroup("anything", korr::String("Nobody")));
    EXPECT_TRUE(access.hasGroup(korr::String("Nobody")));
    EXPECT_TRUE(access.currentUserListed());
    EXPECT_TRUE(access.groupEntry(korr::String("Nobody")).isEmpty());
}

TEST(SetupAccessList, GrantsByDefaultByGroupAndToTheCurrentUser)
{
    ProtectedStore store;
    const StoreAccessControl& access = store.access;
    ASSERT_TRUE(access.hasAccessControl());
    EXPECT_TRUE(access.isProtected());
    EXPECT_TRUE(access.grantsByDefault(kRightViewLog));
    EXPECT_FALSE(access.grantsByDefault(kRightExtractSetup));
    EXPECT_TRUE(access.grantsToGroup(kRightExtractSetup, korr::String("Engineers")));
    EXPECT_FALSE(access.grantsToGroup(kRightViewLog, korr::String("Engineers")));
    // The Administrator group the list lacked is added and has every right.
    EXPECT_TRUE(access.hasGroup(korr::String(kAdministratorGroup)));
    EXPECT_TRUE(access.grantsToGroup("anything", korr::String(kAdministratorGroup)));
    EXPECT_FALSE(access.hasGroup(korr::String("Nobody")));

    EXPECT_FALSE(access.currentUserListed());
    EXPECT_FALSE(access.isGranted(kRightExtractSetup));
    SetupAccessList::addCurrentUserGroup(korr::String("Engineers"));
    EXPECT_TRUE(access.currentUserListed());
    EXPECT_TRUE(access.isGranted(kRightExtractSetup));
    EXPECT_TRUE(access.hasRight(kRightViewLog));
}

TEST(SetupAccessList, AnUnknownFormatVersionGrantsNothing)
{
    ProtectedStore store(1);
    ASSERT_TRUE(store.access.accessList());
    EXPECT_FALSE(store.access.accessList()->isReadableVersion());
    EXPECT_FALSE(store.access.isGranted(kRightViewLog));
    EXPECT_FALSE(store.access.hasGroup(korr::String(kEveryoneGroup)));
}

TEST(SetupAccessList, RemoveCopyAndCompare)
{
    ProtectedStore store;
    test::StfBuilder plainBuilder(28);
    StoreAccessControl plain(plainBuilder.session().handle());
    EXPECT_FALSE(store.access.sameAccessControl(plain));

    ASSERT_TRUE(store.access.copyAccessControlTo(plain));
    EXPECT_TRUE(plain.hasAccessControl());
    EXPECT_FALSE(plain.grantsByDefault(kRightExtractSetup));
    EXPECT_TRUE(store.access.sameAccessControl(plain));

    plain.removeAccessControl();
    EXPECT_FALSE(plain.hasAccessControl());
    EXPECT_EQ(Zephrin5::Item(ZP5_getRoot(plainBuilder.session().handle())).childCount(TID_ACL), 0u);
    EXPECT_TRUE(plain.isGranted(kRightExtractSetup));

    ASSERT_TRUE(plain.copyAccessControlFrom(store.access));
    EXPECT_TRUE(plain.hasAccessControl());
    EXPECT_TRUE(plain.sameAccessControl(store.access));
    EXPECT_TRUE(plain.grantsToGroup(kRightExtractSetup, korr::String("Engineers")));
}

} // namespace
} // namespace lumo
