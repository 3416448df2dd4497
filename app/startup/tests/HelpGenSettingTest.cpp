// The help-generation switch from the environment.
#include "app/startup/HelpGenSetting.h"

#include <gtest/gtest.h>
#include <string>

using korr::String;
using txcore::readHelpGenSetting;

namespace {

TEST(HelpGenSetting, theLockWinsAndTheVariableIsReadAsABool)
{
    const struct
    {
        const char* value;
        bool lockHeld;
        bool on;
        bool ignored;
    } cases[] = {
        {nullptr, false, false, false}, {"no", false, false, false},
        {"0", false, false, false},     {"1", false, true, false},
        {"yes", false, true, false},    {" TRUE ", false, true, false},
        {"42", false, true, false},     {"maybe", false, false, true},
        {"", false, false, true},       {"no", true, true, false},
        {nullptr, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + (c.lockHeld ? " held" : ""));
        const auto setting = readHelpGenSetting(c.value, c.lockHeld);
        EXPECT_EQ(setting.on, c.on);
        EXPECT_EQ(setting.ignored.has_value(), c.ignored);
    }
}

} // namespace
