#include "analysis/logdata/SetupAclPasswordModel.h"

#include "analysis/logs/SetupAccessList.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace lumo
