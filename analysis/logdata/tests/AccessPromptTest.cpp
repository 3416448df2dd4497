// Asking for a right on a protected log: granted without asking, refused
// without a prompt, else the prompt's answer.
#include "analysis/logdata/AccessPrompt.h"

#include "analysis/logs/SetupAccessList.h"

#include <gtest/gtest.h>

#include <string>

namespace accessprompttest {

// Stands in for a protected log: hasAccessControl is true, and isGranted gives the constructor's
// flag for whatever right is asked. The remaining answers are fixed at false or empty, so the two
// instances in the test differ in that flag alone.
class Access : public lumo::SetupAclInterface
{
public:
    explicit Access(bool grants) : grants_(grants) {}
    bool hasAccessControl() const override { return true; }
    bool grantsByDefault(const std::string&) const override { return false; }
    lumo::SetupAclGroup groupEntry(const korr::String&) const override { return {}; }
    bool grantsToGroup(const std::string&, const korr::String&) const override { return false; }
    bool hasGroup(const korr::String&) const override { return false; }
    bool currentUserListed() const override { return false; }
    bool isGranted(const std::string&) const override { return grants_; }
    void removeAccessControl() override {}
    bool copyAccessControlFrom(SetupAclInterface&) override { return false; }
    bool copyAccessControlTo(SetupAclInterface&) const override { return false; }
    bool sameAccessControl(const SetupAclInterface&) const override { return false; }

private:
    bool grants_;
};

TEST(AccessPrompt, AskedOnlyForARightTheLogDoesNotGrant)
{
    Access granting(true);
    Access refusing(false);
    // An AccessPrompt without a target stands for a caller that cannot ask. A null access object
    // is a log without protection, so it is granted, while the refusing one ends in a refusal
    // because nobody can be asked.
    const lumo::AccessPrompt none;
    EXPECT_TRUE(lumo::promptForAccess(none, nullptr, "view_log", "?")) << "an unprotected log";
    EXPECT_TRUE(lumo::promptForAccess(none, &granting, "view_log", "?"));
    EXPECT_FALSE(lumo::promptForAccess(none, &refusing, "view_log", "?")) << "no prompt";

    int asked = 0;
    std::string right;
    bool answer = true;
    {
        // The lambda captures by reference, so setting answer between calls changes what the same
        // prompt replies, and asked and right can be read after each call.
        const lumo::AccessPrompt prompt =
            [&](lumo::SetupAclInterface& access, const std::string& r, const korr::String& text) {
                ++asked;
                right = r;
                EXPECT_EQ(&access, &refusing);
                EXPECT_EQ(text, "Open it?");
                return answer;
            };
        EXPECT_TRUE(lumo::promptForAccess(prompt, &granting, "view_log", "Open it?"));
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(lumo::promptForAccess(prompt, &refusing, "view_log", "Open it?"));
        answer = false;
        EXPECT_FALSE(lumo::promptForAccess(prompt, &refusing, "view_log", "Open it?"));
        // The granting call left the count at 0; the two refusing calls, answered true and then
        // false, bring it to 2.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(right, "view_log");
        // A setup's request asks the same prompt, without a prompt text.
        answer = true;
        // The right is already granted, so the count stays at 2 although a prompt is at hand.
        EXPECT_TRUE(lumo::requestSetupAccess(prompt, &granting, "extract_setup"));
        EXPECT_EQ(asked, 2);
    }
    {
        const lumo::AccessPrompt prompt = [&](lumo::SetupAclInterface&, const std::string& r,
                                              const korr::String& text) {
            ++asked;
            EXPECT_EQ(r, "extract_setup");
            EXPECT_TRUE(text.empty());
            return true;
        };
        // Here the right is refused, so the prompt runs and the count goes from 2 to 3; the lambda
        // checks that the text reached it empty.
        EXPECT_TRUE(lumo::requestSetupAccess(prompt, &refusing, "extract_setup"));
        EXPECT_EQ(asked, 3);
    }
    EXPECT_FALSE(lumo::requestSetupAccess(none, &refusing, "extract_setup"));
}

} // namespace accessprompttest
