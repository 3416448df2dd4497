#include "analysis/logdata/SetupAclPasswordModel.h"

#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/testsupport/StfBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumo {
namespace {

// Grants "view_log" to the password "secret"; its credentials carry a third
// text only when `withToken` is set.
class PasswordAccess : public SetupAclInterface
{
public:
    bool withToken = true;
    mutable std::vector<std::string> typed;

    bool hasAccessControl() const override { return true; }
    bool grantsByDefault(const std::string&) const override { return false; }
    SetupAclGroup groupEntry(const korr::String&) const override { return {}; }
    bool grantsToGroup(const std::string&, const korr::String&) const override { return false; }
    bool hasGroup(const korr::String&) const override { return false; }
    bool currentUserListed() const override { return false; }
    bool isGranted(const std::string&) const override { return false; }
    void removeAccessControl() override {}
    bool copyAccessControlFrom(SetupAclInterface&) override { return false; }
    bool copyAccessControlTo(SetupAclInterface&) const override { return false; }
    bool sameAccessControl(const SetupAclInterface&) const override { return false; }

    SetupCredentials makeCredentials(const std::string& password) const override
    {
        typed.push_back(password);
        SetupCredentials c;
        c.texts = {"user", "key:" + password, withToken ? "token" : ""};
        return c;
    }
    bool isGrantedWith(const std::string& right, const SetupCredentials& c) const override
    {
        return right == "view_log" && c.texts[1] == "key:secret";
    }
};

struct SetupAclPasswordModelTest : ::testing::Test
{
    PasswordAccess access;
    SetupAclPasswordModel model{access, "view_log"};

    void SetUp() override { forgetCredentials(); }
    void TearDown() override { forgetCredentials(); }
};

TEST_F(SetupAclPasswordModelTest, OkIsEnabledExactlyWithAPassword)
{
    EXPECT_FALSE(model.okEnabled());
    model.setPassword(korr::String("a"));
    EXPECT_TRUE(model.okEnabled());
    model.setPassword(korr::String(""));
    EXPECT_FALSE(model.okEnabled());
}

TEST_F(SetupAclPasswordModelTest, MasksUnlessShowPasswordIsTicked)
{
    EXPECT_TRUE(model.masked());
    model.setShowPassword(true);
    EXPECT_FALSE(model.masked());
    model.setShowPassword(false);
    EXPECT_TRUE(model.masked());
}

TEST_F(SetupAclPasswordModelTest, ARefusalShowsTheErrorAndSelectsTheText)
{
    model.setPassword(korr::String::fromUtf8("wr\xC3\xB6ng"));
    EXPECT_FALSE(model.tryPassword());
    EXPECT_EQ(access.typed, std::vector<std::string>{"wr\xC3\xB6ng"});
    EXPECT_FALSE(model.errorShown());
    model.showRefusal();
    EXPECT_TRUE(model.errorShown());
    EXPECT_STREQ(SetupAclPasswordModel::errorText(), "Invalid password");
    EXPECT_EQ(model.attentionRequested(), SetupAclPasswordModel::kAttentionError);
    EXPECT_EQ(model.layoutCount(), 1);
    EXPECT_TRUE(model.passwordSelected());
    EXPECT_TRUE(model.passwordFocused());
    EXPECT_TRUE(rememberedCredentials().empty());

    // The error line stays; each try makes new credentials from the text.
    model.setPassword(korr::String("secret"));
    EXPECT_TRUE(model.errorShown());
    EXPECT_TRUE(model.tryPassword());
    EXPECT_EQ(model.credentials().texts[1], "key:secret");
    ASSERT_EQ(rememberedCredentials().size(), 1u);
    EXPECT_EQ(rememberedCredentials()[0].texts[2], "token");
}

TEST_F(SetupAclPasswordModelTest, CredentialsWithoutAThirdTextAreNotRemembered)
{
    access.withToken = false;
    model.setPassword(korr::String("secret"));
    EXPECT_TRUE(model.tryPassword());
    EXPECT_TRUE(rememberedCredentials().empty());
}

TEST(SetupCredentialsTest, WipeEmptiesTheTexts)
{
    SetupCredentials c;
    c.texts = {"a", "b", "c"};
    c.wipe();
    EXPECT_TRUE(c.empty());
}

TEST(SetupAclPasswordDialog, Texts)
{
    EXPECT_STREQ(SetupAclPasswordModel::kTitleText, "Password Required");
    EXPECT_STREQ(SetupAclPasswordModel::kMessageText,
                 "A password is required to access this file.");
    EXPECT_STREQ(SetupAclPasswordModel::kPasswordLabel, "Password");
    EXPECT_STREQ(SetupAclPasswordModel::kShowPasswordLabel, "Show Password");
    EXPECT_STREQ(SetupAclPasswordModel::kLockImage, "lock.png");
    EXPECT_STREQ(SetupAclPasswordModel::kErrorImage, "error.png");
}

// A protected setup with the group "Engineers" (password "secret", granted
// extract_setup) and "Viewers" (password "look", no right); the prompt runs
// the dialog's steps with the passwords typed in turn, then cancels.
struct SetupAccessRequest : ::testing::Test
{
    SetupAccessRequest()
    {
        forgetCredentials();
        test::StfItemBuilder acl = builder.root().child(TID_ACL);
        acl.set<std::uint16_t>(VID_ACL_VERSION, 0);
        test::StfItemBuilder engineers = acl.child(TID_ACL_GROUP);
        engineers.utf8(VID_ACL_NAME, "Engineers")
            .utf8(VID_ACL_PASSWORD, makeSetupPasswordRecord("s1", "secret"));
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightExtractSetup)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        acl.child(TID_ACL_GROUP)
            .utf8(VID_ACL_NAME, "Viewers")
            .utf8(VID_ACL_PASSWORD, makeSetupPasswordRecord("s2", "look"));
        access.attachAccessControl(builder.session().handle());
        prompt = [this](SetupAclInterface& acl, const std::string& right, const korr::String&) {
                ++shown;
                SetupAclPasswordModel dialog(acl, right);
                for (const char* password : typed) {
                    dialog.setPassword(korr::String(password));
                    if (dialog.ok())
                        break;
                    EXPECT_TRUE(dialog.errorShown());
                }
                if (!dialog.ended())
                    dialog.cancel();
                return dialog.endedWithOk();
            };
    }
    ~SetupAccessRequest() override
    {
        prompt = nullptr;
        forgetCredentials();
    }

    test::StfBuilder builder{28};
    StoreAccessControl access;
    AccessPrompt prompt;
    std::vector<const char*> typed;
    int shown = 0;
};

TEST_F(SetupAccessRequest, AskedOnceAndRememberedForTheRun)
{
    // A store without a list asks nothing.
    test::StfBuilder plain(28);
    StoreAccessControl open(plain.session().handle());
    EXPECT_TRUE(requestSetupAccess(prompt, &open, kRightExtractSetup));
    EXPECT_TRUE(requestSetupAccess(prompt, nullptr, kRightExtractSetup));
    EXPECT_EQ(shown, 0);

    // A wrong password, then the right one of a group without the right:
    // both refused and the dialog stays open until cancelled.
    typed = {"wrong", "look"};
    EXPECT_FALSE(requestSetupAccess(prompt, &access, kRightExtractSetup));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rememberedCredentials().empty());

    typed = {"look", "secret"};
    EXPECT_TRUE(requestSetupAccess(prompt, &access, kRightExtractSetup));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(rememberedCredentials().size(), 1u);
    EXPECT_EQ(rememberedCredentials()[0].group(), "Engineers");

    // Later checks in this run pass without the dialog.
    EXPECT_TRUE(requestSetupAccess(prompt, &access, kRightExtractSetup));
    EXPECT_EQ(shown, 2);
    // A new run remembers nothing: the dialog comes again.
    forgetCredentials();
    typed = {};
    EXPECT_FALSE(requestSetupAccess(prompt, &access, kRightExtractSetup));
    EXPECT_EQ(shown, 3);
}

TEST_F(SetupAclPasswordModelTest, OkDoesNothingWithoutAPasswordAndEndsOnlyWhenGranted)
{
    EXPECT_FALSE(model.ok());
    EXPECT_TRUE(access.typed.empty());
    model.setPassword(korr::String("wrong"));
    EXPECT_FALSE(model.ok());
    EXPECT_TRUE(model.errorShown());
    EXPECT_FALSE(model.ended());
    EXPECT_EQ(model.answer(), korr::DialogAnswer::Cancel);
    model.setPassword(korr::String("secret"));
    EXPECT_TRUE(model.ok());
    EXPECT_TRUE(model.endedWithOk());
    EXPECT_EQ(model.answer(), korr::DialogAnswer::Ok);
}

} // namespace
} // namespace lumo
