/*
 * Builds small stores in memory and checks what StoreAccessControl answers about rights, groups,
 * passwords and logins. The access list is written as items under the session's root and read when
 * a StoreAccessControl is built on the session handle or attached to it, so the items have to
 * exist first. A login turns a password into credentials that name a group and carry a token, and
 * later checks test that token against the list. The current user's groups and the remembered
 * credentials live outside the store objects and are seen by all of them. The two fixtures
 * therefore clear that state in their destructors, and a plain test that remembers credentials has
 * to forget them itself.
 */
#include "analysis/logs/SetupAccessList.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "platform/files/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace lumo {
namespace {

// A store with a list: an "Engineers" group granted "extract_setup" (and
// "view_log" refused), and an Everyone group granted "view_log".
struct ProtectedStore
{
    // Version 0 is the format the list can read. A test passes another number to get the same
    // groups and rights in a list that must not be interpreted.
    explicit ProtectedStore(std::uint16_t version = 0)
    {
        test::StfItemBuilder acl = builder.root().child(TID_ACL);
        acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, version);
        test::StfItemBuilder engineers = acl.child(TID_ACL_GROUP);
        engineers.utf8(VID_ACL_NAME, "Engineers").utf8(VID_ACL_PASSWORD, "0$salt$digest");
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightExtractSetup)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        // A right with flag 0 is stored but refused, which differs from a right the group does not
        // mention at all.
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightViewLog)
            .set<std::uint8_t>(VID_ACL_FLAG, 0);
        // The Everyone group has no password. What it grants is what grantsByDefault answers for
        // users in no other group.
        test::StfItemBuilder everyone = acl.child(TID_ACL_GROUP);
        everyone.utf8(VID_ACL_NAME, kEveryoneGroup);
        everyone.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightViewLog)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        // Attached last, once the groups and rights are written, because access starts without a
        // session and reads the list here.
        access.attachAccessControl(builder.session().handle());
    }
    // The groups of the current user are static state. Without this an "Engineers" entry added by
    // one test would make currentUserListed() true in the next.
    ~ProtectedStore() { SetupAccessList::clearCurrentUserGroups(); }

    // Declared before access, so the session exists when access is attached and is destroyed after
    // it.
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
    // The group is reported as present, yet it has no entry: without a list the answers are
    // permissive defaults and not the result of a search.
    EXPECT_TRUE(access.groupEntry(korr::String("Nobody")).isEmpty());
}

// Asks the same list in three ways: what Everyone gets, what a named group gets, and what the
// current user gets through the groups added for them.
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
    // No right of this name is stored, so the answer follows from the group being Administrator
    // and not from a right item.
    EXPECT_TRUE(access.grantsToGroup("anything", korr::String(kAdministratorGroup)));
    EXPECT_FALSE(access.hasGroup(korr::String("Nobody")));

    EXPECT_FALSE(access.currentUserListed());
    EXPECT_FALSE(access.isGranted(kRightExtractSetup));
    // The access object is not attached again afterwards, so the check has to look up the user's
    // groups when it is asked.
    SetupAccessList::addCurrentUserGroup(korr::String("Engineers"));
    EXPECT_TRUE(access.currentUserListed());
    EXPECT_TRUE(access.isGranted(kRightExtractSetup));
    // Engineers stores view_log with flag 0, but Everyone grants it. A refusal in one group does
    // not take away what another grants.
    EXPECT_TRUE(access.hasRight(kRightViewLog));
}

// An unreadable list is the opposite of a missing one. The list object exists, but even the stored
// Everyone group is not found and its view_log right is refused.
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

    // The target had no list and granted everything. That it now refuses extract_setup by default
    // shows that the rights were copied along with the list.
    ASSERT_TRUE(store.access.copyAccessControlTo(plain));
    EXPECT_TRUE(plain.hasAccessControl());
    EXPECT_FALSE(plain.grantsByDefault(kRightExtractSetup));
    EXPECT_TRUE(store.access.sameAccessControl(plain));

    // Removal also deletes the TID_ACL item from the store. With no list left, the checks go back
    // to granting everything.
    plain.removeAccessControl();
    EXPECT_FALSE(plain.hasAccessControl());
    EXPECT_EQ(Zephrin5::Item(ZP5_getRoot(plainBuilder.session().handle())).childCount(TID_ACL), 0u);
    EXPECT_TRUE(plain.isGranted(kRightExtractSetup));

    // The same copy asked for from the receiving side, into a store whose list has just been
    // removed.
    ASSERT_TRUE(plain.copyAccessControlFrom(store.access));
    EXPECT_TRUE(plain.hasAccessControl());
    EXPECT_TRUE(plain.sameAccessControl(store.access));
    EXPECT_TRUE(plain.grantsToGroup(kRightExtractSetup, korr::String("Engineers")));
}

// ---- Passwords, logins and remembered credentials ----

// The record of salt "salt" and password "secret".
constexpr const char* kSecretRecord = "0$salt$4NqufdymEXuuX2QtGCv0xFahb+GV50zL";

// A record has three parts divided by "$": version, salt and digest. Matching requires exactly
// this shape as well as the right digest.
TEST(SetupAccessList, PasswordRecords)
{
    EXPECT_EQ(makeSetupPasswordRecord("salt", "secret"), kSecretRecord);
    // A "$" inside the salt would give the record a fourth part, so no record is made and the
    // result is empty.
    EXPECT_EQ(makeSetupPasswordRecord("a$b", "secret"), "");
    // The refused records each break one rule: a missing digest, a "$" too many, a changed last
    // character, empty parts, and "00", which equals 0 as a number but not as text.
    const struct
    {
        const char* record;
        const char* password;
        bool matches;
    } cases[] = {
        {kSecretRecord, "secret", true},
        {kSecretRecord, "Secret", false},
        {kSecretRecord, "", false},
        {"", "secret", false},
        // The first part must be 0: version 1 records match no password.
        {"1$salt$4NqufdymEXuuX2QtGCv0xFahb+GV50zL", "secret", false},
        {"0$salt", "secret", false},
        {"0$salt$4NqufdymEXuuX2QtGCv0xFahb+GV50zL$", "secret", false},
        {"0$salt$4NqufdymEXuuX2QtGCv0xFahb+GV50zM", "secret", false},
        {"0$$", "x", false},
        {"00$salt$4NqufdymEXuuX2QtGCv0xFahb+GV50zL", "secret", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setupPasswordMatches(c.record, c.password), c.matches)
            << c.record << " / " << c.password;
}

// A store with an "Engineers" group (password "secret": extract_setup), a
// "Viewers" group (password "look": view_log) and an Administrator group
// (password "boss").
struct LoginStore : ::testing::Test
{
    LoginStore()
    {
        test::StfItemBuilder acl = builder.root().child(TID_ACL);
        acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, 0);
        group(acl, "Engineers", makeSetupPasswordRecord("salt", "secret"), kRightExtractSetup);
        group(acl, "Viewers", makeSetupPasswordRecord("pepper", "look"), kRightViewLog);
        // The empty right name makes group() add no right item. This group's rights come from
        // being Administrator.
        group(acl, kAdministratorGroup, makeSetupPasswordRecord("x", "boss"), "");
        access.attachAccessControl(builder.session().handle());
    }
    // Remembered credentials outlast the store, so they would still count in the next test.
    ~LoginStore() override { forgetCredentials(); }
    // Static, so that tests without this fixture can build the same groups in a store of their
    // own.
    static void group(test::StfItemBuilder& acl, const char* name, const std::string& record,
                      const char* right)
    {
        test::StfItemBuilder g = acl.child(TID_ACL_GROUP);
        g.utf8(VID_ACL_NAME, name).utf8(VID_ACL_PASSWORD, record);
        if (*right)
            g.child(TID_ACL_RIGHT).utf8(VID_ACL_NAME, right).set<std::uint8_t>(VID_ACL_FLAG, 1);
    }

    test::StfBuilder builder{28};
    StoreAccessControl access;
};

TEST_F(LoginStore, LoginGivesCredentialsOfTheMatchingGroup)
{
    // A failed login is reported through empty credentials and not through an exception. An empty
    // password is refused in the same way.
    EXPECT_TRUE(access.login("wrong").empty());
    EXPECT_TRUE(access.login("").empty());

    const SetupCredentials engineer = access.login("secret");
    ASSERT_EQ(engineer.nonce().size(), 16u);
    // login() is given no group name: the group is the one whose record matches the password.
    EXPECT_EQ(engineer.group(), "Engineers");
    // The token: nonce, group, then 24 digest bytes as 32 characters.
    ASSERT_EQ(engineer.token().size(), 16u + 9u + 32u);
    EXPECT_EQ(engineer.token().substr(0, 25), engineer.nonce() + "Engineers");
    // The token depends on nothing but the nonce, the group, the user id and the group's record,
    // so a check can compute it again from the store and compare.
    EXPECT_EQ(engineer.token(), makeSetupToken(engineer.nonce(), "Engineers", setupUserId(),
                                               makeSetupPasswordRecord("salt", "secret")));
    // Each login draws a new nonce, so two logins with the same password give different tokens.
    EXPECT_NE(access.login("secret").nonce(), engineer.nonce());

    EXPECT_TRUE(access.credentialHasRight(kRightExtractSetup, engineer));
    // Credentials speak for their own group, and the view_log right stored in Viewers does not
    // help Engineers.
    EXPECT_FALSE(access.credentialHasRight(kRightViewLog, engineer));
    EXPECT_FALSE(access.credentialIsAdministrator(engineer));

    const SetupCredentials boss = access.login("boss");
    EXPECT_EQ(boss.group(), kAdministratorGroup);
    EXPECT_TRUE(access.credentialIsAdministrator(boss));
    EXPECT_TRUE(access.credentialHasRight("anything", boss));
}

// Credentials hold only with the token their own texts, the user and the
// group's record give.
TEST_F(LoginStore, ForgedOrForeignCredentialsMatchNoGroup)
{
    // The four copies each change one thing: the group, one nonce character, the token's last
    // character, or the whole token.
    const SetupCredentials engineer = access.login("secret");
    SetupCredentials renamed = engineer;
    renamed.texts[1] = "Viewers";
    SetupCredentials otherNonce = engineer;
    // Picks a letter that surely differs from the present one: "A" becomes "B" and anything else
    // becomes "A".
    otherNonce.texts[0][0] = otherNonce.texts[0][0] == 'A' ? 'B' : 'A';
    SetupCredentials cut = engineer;
    cut.texts[2].pop_back();
    SetupCredentials noToken = engineer;
    noToken.texts[2].clear();
    for (const SetupCredentials* c : {&renamed, &otherNonce, &cut, &noToken})
        EXPECT_FALSE(access.credentialHasRight(kRightExtractSetup, *c));

    // Another user: the same credentials prove nothing.
    {
        // The hook replaces the user lookup until the end of the block. The user id is part of the
        // token, so the token computed for "4242" differs from the one given at login.
        const SetupUserIdLookupHook::Scope otherUser(
            []() -> std::optional<std::string> { return std::string("4242"); });
        EXPECT_FALSE(access.credentialHasRight(kRightExtractSetup, engineer));
    }
    // With the real user back the same credentials hold again, so the refusal above came from the
    // user id alone.
    EXPECT_TRUE(access.credentialHasRight(kRightExtractSetup, engineer));
}

TEST_F(LoginStore, UserIdIsTheUserNumberOrOneStandInPerRun)
{
    EXPECT_EQ(setupUserId(), std::to_string(korr::platform::currentUserId()));

    // Collects log lines in a vector owned by the test, so they can still be read after the logger
    // and this policy are destroyed.
    struct Lines : korr::logging::LoggerPolicy
    {
        std::vector<std::string>* lines;
        explicit Lines(std::vector<std::string>* l) : lines(l) {}
        void write(const std::string& line) override { lines->push_back(line); }
        void flush() override {}
    };
    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
    logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<Lines>(&lines)));
    // An empty lookup result means the user id could not be found, which makes setupUserId() fall
    // back to an id of its own.
    const SetupUserIdLookupHook::Scope unknownUser(
        []() -> std::optional<std::string> { return std::nullopt; });
    const std::string standIn = setupUserId();
    // Login and check both put the fallback id into the token. If it were drawn anew on each call,
    // the check would fail.
    const SetupCredentials engineer = access.login("secret");
    const bool stillValid = access.credentialHasRight(kRightExtractSetup, engineer);
    const std::string again = setupUserId();
    // Ends the capture before the assertions. The values they compare were taken while the logger
    // and the hook were in place.
    logger.reset();

    EXPECT_EQ(standIn.size(), 38u);
    EXPECT_EQ(again, standIn);
    EXPECT_TRUE(stillValid);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("<Warning> :Could not access SID"), std::string::npos) << lines[0];
    // The trace log holds no password, record or token.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("4NqufdymEXuu"), std::string::npos) << line;
        EXPECT_EQ(line.find(engineer.token()), std::string::npos) << line;
    }
}

TEST_F(LoginStore, RememberedCredentialsGrantTheirGroupsRights)
{
    EXPECT_FALSE(access.hasRight(kRightExtractSetup));
    EXPECT_FALSE(access.isAdministrator());

    const SetupCredentials viewer = access.login("look");
    rememberCredentials(viewer);
    rememberCredentials(viewer); // kept once
    SetupCredentials tokenless = viewer;
    tokenless.texts[2].clear();
    rememberCredentials(tokenless); // not kept
    // Three calls leave one entry: the repeated credentials are dropped as duplicates and the ones
    // without a token are refused.
    EXPECT_EQ(rememberedCredentials().size(), 1u);
    EXPECT_TRUE(access.hasRight(kRightViewLog));
    EXPECT_FALSE(access.hasRight(kRightExtractSetup));
    // The first remembered credentials that match decide: Viewers.
    rememberCredentials(access.login("boss"));
    EXPECT_EQ(rememberedCredentials().size(), 2u);
    EXPECT_FALSE(access.isAdministrator());
    // hasRight() is not bound to the first match. Viewers lacks extract_setup, but the
    // Administrator credentials remembered after it grant the right.
    EXPECT_TRUE(access.hasRight(kRightExtractSetup));

    // In a store whose Viewers group has another password the Viewers
    // credentials match nothing, so the Administrator login decides.
    test::StfBuilder other(28);
    test::StfItemBuilder acl = other.root().child(TID_ACL);
    // Group name and salt are the same as before. The other password changes the record, and with
    // it the token the group expects.
    group(acl, "Viewers", makeSetupPasswordRecord("pepper", "changed"), kRightViewLog);
    group(acl, kAdministratorGroup, makeSetupPasswordRecord("x", "boss"), "");
    StoreAccessControl otherAccess(other.session().handle());
    EXPECT_TRUE(otherAccess.isAdministrator());

    forgetCredentials();
    EXPECT_FALSE(access.hasRight(kRightViewLog));
}

// Without a list there is nothing to log in to, and every check passes.
TEST(SetupAccessList, WithoutAListLoginGivesNothingAndChecksPass)
{
    test::StfBuilder builder(28);
    StoreAccessControl access(builder.session().handle());
    const SetupCredentials none = access.login("secret");
    EXPECT_TRUE(none.empty());
    // Even empty credentials pass, because without a list there is nothing to check them against.
    EXPECT_TRUE(access.credentialHasRight(kRightExtractSetup, none));
    EXPECT_TRUE(access.credentialIsAdministrator(none));
    EXPECT_TRUE(access.isAdministrator());
}

TEST(SetupAccessList, AnUnknownFormatVersionRefusesLogins)
{
    test::StfBuilder builder(28);
    test::StfItemBuilder acl = builder.root().child(TID_ACL);
    acl.set<std::uint16_t>(VID_ACL_VERSION, 1);
    LoginStore::group(acl, kAdministratorGroup, makeSetupPasswordRecord("x", "boss"), "");
    StoreAccessControl access(builder.session().handle());
    EXPECT_TRUE(access.login("boss").empty());
    // Reads the item directly to show that the group and its password record are intact: the login
    // above was refused for the version and not for the password.
    SetupAccessList list(acl.item());
    ASSERT_EQ(list.groups().size(), 2u);
    ASSERT_TRUE(list.groups()[0]->checkPassword("boss"));
    // The refused login gave empty credentials, and handing those on must not make the user an
    // administrator.
    rememberCredentials(access.login("boss"));
    EXPECT_FALSE(access.isAdministrator());
    // A plain test has no fixture destructor to do this.
    forgetCredentials();
}

TEST(SetupAccessList, ProtectingAStoreAddsTheBuiltInGroups)
{
    test::StfBuilder builder(28);
    StoreAccessControl access(builder.session().handle());
    ASSERT_TRUE(access.createAccessControl());
    ASSERT_TRUE(access.hasAccessControl());
    const Zephrin5::Item acl =
        stf::attachedChild(Zephrin5::Item(ZP5_getRoot(builder.session().handle())), TID_ACL);
    // The default 9 is a value the test does not accept, so a missing value cannot pass for a
    // stored 0.
    EXPECT_EQ(stf::valueOr<std::uint16_t>(acl, VID_ACL_RESERVED, 9), 0);
    EXPECT_EQ(stf::valueOr<std::uint16_t>(acl, VID_ACL_VERSION, 9), 0);
    const std::deque<korr::RCPtr<SetupAclGroup>>& groups = access.accessList()->groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0]->isAdministrator());
    EXPECT_TRUE(groups[1]->isEveryone());
    for (const korr::RCPtr<SetupAclGroup>& g : groups) {
        // Here both built-in groups are written to the store, each with an item of its own.
        ASSERT_TRUE(g->item.handle());
        EXPECT_EQ(stf::valueOr<std::uint8_t>(g->item, VID_ACL_FLAG, 9), 1);
    }
    // The new Everyone group has no rights. Until some are given, protecting a store locks out
    // everyone but the Administrator.
    EXPECT_FALSE(access.everyoneHasRight(kRightViewLog));
    EXPECT_FALSE(access.hasRight(kRightExtractSetup));
    EXPECT_TRUE(access.grantsToGroup("anything", korr::String(kAdministratorGroup)));
    // Protecting again keeps the list.
    ASSERT_TRUE(access.createAccessControl());
    EXPECT_EQ(Zephrin5::Item(ZP5_getRoot(builder.session().handle())).childCount(TID_ACL), 1u);
}

TEST(SetupAccessList, BuiltInGroupsRefuseEdits)
{
    ProtectedStore store;
    SetupAccessList& list = *store.access.accessList();
    ASSERT_EQ(list.groups().size(), 3u); // Engineers, Everyone, Administrator added
    // Indexes 1 and 2 are the built-in groups and 3 lies past the end. All three are refused with
    // the same exception.
    for (std::size_t index : {std::size_t(1), std::size_t(2), std::size_t(3)}) {
        SCOPED_TRACE(index);
        // Written as try and catch because the message is checked too. ADD_FAILURE reports a
        // missing exception and lets the loop go on.
        try {
            list.renameGroup(index, korr::String("Renamed"));
            ADD_FAILURE() << "renamed";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String("Invalid operation"));
        }
        EXPECT_THROW(list.setGroupEnabled(index, false), korr::Exception);
    }
    list.renameGroup(0, korr::String("Designers"));
    list.setGroupEnabled(0, false);
    EXPECT_EQ(list.groups()[0]->name, korr::String("Designers"));
    EXPECT_EQ(stf::readUtf8(list.groups()[0]->item, VID_ACL_NAME), "Designers");
    EXPECT_EQ(stf::valueOr<std::uint8_t>(list.groups()[0]->item, VID_ACL_FLAG, 9), 0);
    // Reads the list from the store's items again, so the disabled flag seen afterwards must have
    // been written there.
    store.access.rebuildAccessControl();
    EXPECT_FALSE(store.access.accessList()->groups()[0]->enabled);
}

// Threads remember and check credentials at once: each scan holds the lock,
// the list stays unique.
TEST_F(LoginStore, RememberedListIsSharedBetweenThreads)
{
    const SetupCredentials viewer = access.login("look");
    const SetupCredentials engineer = access.login("secret");
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Odd threads remember the Viewers credentials and even ones the Engineers
                // credentials: 200 calls in all, which may leave no more than two entries.
                rememberCredentials(t % 2 ? viewer : engineer);
                // The exact count depends on how the threads interleave. The two Viewers threads
                // have view_log from their first round on, so some rounds are sure to be granted.
                if (access.hasRight(kRightViewLog) || access.isAdministrator())
                    ++granted;
                // The result is dropped: the call adds a reader that copes with other threads
                // changing the list.
                rememberedCredentials();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(rememberedCredentials().size(), 2u);
    EXPECT_GT(granted.load(), 0);
    EXPECT_TRUE(access.hasRight(kRightExtractSetup));
}

} // namespace
} // namespace lumo
